// ZExternalizeAction: prepares a graph for saving with its textures kept
// apart. With flags bit 0 (the default), the image of every texture map is
// replaced by an external reference named after the image (its Name) whose
// target is the image, so that an archive of the graph stores only the
// name; the image itself is not visited. With flags bit 1, every external
// reference met lets go of its resolved target (its name stays). With bit
// 0 clear, texture maps are only walked into.
//
// A texture map that already holds an external reference gets a second
// reference of the same name around it: the action does not look at what
// it wraps. So does a map met again in the same walk (a shader shared by
// several shapes is visited once per shape). An archive stores only the
// outermost name either way. Texture maps without a Texture are left
// alone.
#pragma once

#include <cstdint>

#include "IZActionSettings.h"
#include "ZContextAction.h"
#include "ZScnApi.h"

inline constexpr CLSID CLSID_ZExternalizeAction = ZuvGuid("00B181F4-3D1F-468E-9631-10BA63ACB78A");
inline constexpr IID IID_IZExternalizeAction = ZuvGuid("11A8F7C7-9227-49B1-865B-29426DC3425A");

// The flags: images become external references; references drop their
// targets.
inline constexpr uint32_t kExternalizeTextureImages = 1u << 0;
inline constexpr uint32_t kExternalizeDropTargets = 1u << 1;

struct IZExternalizeAction : public IZAction {
  // Keeps a reference to the object (the walk does not use it); 0.
  virtual HRESULT SetContext(IUnknown* context) = 0;
  virtual IUnknown* GetContext() = 0;
  // The flags above; 0.
  virtual HRESULT SetFlags(uint32_t flags) = 0;

 protected:
  ~IZExternalizeAction() = default;
};

class ZSCN_API ZExternalizeAction final : public ZContextAction<IZExternalizeAction>,
                                          public IZActionSettings {
  ZUV_DECLARE_ACTION_CLASS(ZExternalizeAction)
  HRESULT SetContext(IUnknown* context) override { return ZContextAction::SetContext(context); }
  IUnknown* GetContext() override { return ZContextAction::GetContext(); }
  HRESULT SetFlags(uint32_t flags) override {
    m_flags = flags;
    return S_OK;
  }
  // Only the settings interface offers it.
  uint32_t GetFlags() override { return m_flags; }

 private:
  ZExternalizeAction() = default;
  ~ZExternalizeAction() override = default;

  uint32_t m_flags = kExternalizeTextureImages;
};

// The handlers of "ZExternalizeAction_Methods".
// With flags bit 1 the reference's ResolvedTarget becomes null. 0.
ZSCN_API HRESULT ZuvExternalizeExternalReference(ZActionBase* action, ZContainer* container);
// With flags bit 0 the Texture is wrapped in a new external reference (0);
// else the Texture is dispatched and its result returned.
ZSCN_API HRESULT ZuvExternalizeTextureMap(ZActionBase* action, ZContainer* container);
