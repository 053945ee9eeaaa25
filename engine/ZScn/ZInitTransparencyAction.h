// ZInitTransparencyAction: prepares every simple shader of a graph to draw
// as transparent as its textures are. Apply first runs an update-
// transparency action over the graph (ZUpdateTransparencyAction.h), then
// walks it again and gives each simple shader the attributes of its
// textures' mode: blending with source alpha and no depth writes for
// blended textures, an alpha test (greater than 0.5) for cut-out ones,
// nothing for opaque ones. An attribute takes the place of the shader's
// attribute of the same class, so applying the action again adds nothing.
//
// The three attributes are made once per action and offered to the
// resource manager's ShareGraph, so every init action (and every shader it
// touches) holds the same instances. OpenGL texture maps (fonts) are not
// looked into: their images do not count here.
#pragma once

#include "IZActionSettings.h"
#include "ZAttribute.h"
#include "ZScnActionOperations.h"
#include "ZScnApi.h"
#include "ZuvPtr.h"

inline constexpr CLSID CLSID_ZInitTransparencyAction = ZuvGuid("23611ED7-085E-44CD-B528-9766F46DD6A4");
inline constexpr IID IID_IZInitTransparencyAction = ZuvGuid("7BA59416-CF29-4436-82DD-EC07127D3D9F");

struct IZInitTransparencyAction : public IZAction {
  // Keeps a reference to the object (the walk does not use it); 0.
  virtual HRESULT SetContext(IUnknown* context) = 0;
  // The object, no reference added.
  virtual IUnknown* GetContext() = 0;

 protected:
  ~IZInitTransparencyAction() = default;
};

class ZSCN_API ZInitTransparencyAction : public ZAction, public IZInitTransparencyAction {
  ZUV_DECLARE_ACTION_CLASS(ZInitTransparencyAction)
  ZSCN_ACTION_OPERATIONS_OF_ZACTION()
  // The update action over the container, then the usual Apply.
  HRESULT Apply(ZContainer* container) override;
  HRESULT PreApply(ZContainer*) override { return S_OK; }
  HRESULT PostApply(ZContainer*) override { return S_OK; }

  HRESULT SetContext(IUnknown* context) override;
  IUnknown* GetContext() override { return m_context; }

  // The mode register of the walk, and the shared attributes.
  uint32_t m_mode = 0;
  ZBlendModeGL* GetBlend() const { return m_blend; }
  ZZBufferWriteEnable* GetZWrite() const { return m_zWrite; }
  ZAlphaTest* GetAlphaTest() const { return m_alphaTest; }

 protected:
  ZInitTransparencyAction();
  ~ZInitTransparencyAction() override;

 private:
  ZuvPtr<IUnknown> m_context;
  ZuvPtr<ZBlendModeGL> m_blend;
  ZuvPtr<ZZBufferWriteEnable> m_zWrite;
  ZuvPtr<IZAction> m_update;
  ZuvPtr<ZAlphaTest> m_alphaTest;
};

ZSCN_API HRESULT ZuvInitTransparencyImage(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvInitTransparencyOglTextureMap(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvInitTransparencySimpleShader(ZActionBase* action, ZContainer* container);
