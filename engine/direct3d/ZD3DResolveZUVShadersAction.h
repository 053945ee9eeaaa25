// ZD3DResolveZUVShadersAction: the shader-resolution action of the
// Direct3D renderer (IZD3DResolveZUVShadersAction.h). It derives from the
// effects library's ZResolveZUVShadersAction for its members and its two
// stream handlers, and binds "ZD3DResolveZUVShadersAction_Methods":
//
//   ZCustomShader   loads the effect of a shader without techniques (mask
//                   bit 2): the name is the shader's Name without its first
//                   two characters, cut at the first "_" after them, read as
//                   "<effect directory><name>.zef" with the Direct3D import;
//                   makes the vertex shaders its passes name and drops the
//                   others; keeps the techniques the device validates (a
//                   working technique drops those its INVALIDATE lines name)
//                   and logs each one it removes; gives every attribute pass
//                   the shader's attributes of the states it lacks. Always:
//                   the shader's declarators become the action's, and the
//                   required streams are rebuilt (TEMP, the streams of each
//                   pass's vertex shader, each technique's USESTREAM codes).
//   ZVertexShader   its Direct3D vertex shader
//   ZVertexStream   the stream resolved, then its vertex buffer from Data
//   ZSystemStream,  the effects library's stream handler
//   ZDataStream
//   ZIndexSet       a new index buffer from Index (mask bit 16)
//   ZStreamSet      the effects library's stream-set handler
//   attributes      the draw action's validate handlers
//
// Table passes, ValidateDevice and SetVertexShader go to the action's
// device; the attribute validate handlers to the library's current device
// (the game has the two equal). The parse result is not checked: a missing
// or damaged file leaves the shader without techniques, which then draws
// nothing.
//
// Changes from the original behaviour:
// - vertex shaders, vertex buffers and index buffers are tied to their
//   containers (ZD3DDeviceObjects.h), checked and made again when missing
//   or stale; an index set resolved a second time therefore lets its first
//   buffer go instead of leaking it;
// - without a device nothing is validated or made: the techniques stay and
//   the draw handlers make the device objects on first use (the original
//   calls a null device);
// - a shader Name shorter than its two-character prefix names the empty
//   effect rather than reading before the text.
#pragma once

#include <cstdint>

#include "IZD3DResolveZUVShadersAction.h"
#include "ZDrawAction.h"
#include "ZRenderApi.h"
#include "ZResolveZUVShadersAction.h"
#include "ZuvPtr.h"

class ZCustomShader;
class ZPass;

class ZRENDER_API ZD3DResolveZUVShadersAction final : public ZResolveZUVShadersAction,
                                                      public IZD3DResolveZUVShadersAction {
  ZUV_DECLARE_ACTION_CLASS(ZD3DResolveZUVShadersAction)

  // IZTypedObject and IZAction: the effects library's action.
  HRESULT Write(IZObjectOutputStream* stream) override;
  HRESULT Read(IZObjectInputStream* stream) override;
  HRESULT Apply(ZContainer* container) override;
  HRESULT PreApply(ZContainer* container) override;
  HRESULT PostApply(ZContainer* container) override;
  HRESULT SetOption(uint32_t bit, bool on) override;
  bool TestOption(uint32_t bit) override;

  // IZResolveZUVShadersAction: the effects library's action.
  HRESULT SetContext(IUnknown* context) override;
  IUnknown* GetContext() override;
  HRESULT SetResourceManager(IZResourceManager* manager) override;
  HRESULT RegisterMethod(const ZString& name, IZProceduralMethod* method) override;
  HRESULT SetEffectDirectory(const ZString& directory) override;
  ZString GetEffectDirectory() override;
  HRESULT SetResolveMask(uint32_t mask) override;
  uint32_t GetResolveMask() override;
  HRESULT SetAttributeOptimiser(IUnknown* optimiser) override;

  // IZD3DResolveZUVShadersAction.
  HRESULT SetDevice(IDirect3DDevice8* device) override;
  HRESULT SetDrawAction(IZDrawAction* drawAction) override;

  IDirect3DDevice8* GetDevice() const { return m_pDevice.Get(); }
  IZDrawAction* GetDrawAction() const { return m_pDrawAction.Get(); }

  // The custom shader's steps (for its handler).
  // Keeps the techniques whose every pass the device validates, logging
  // and removing the others; E_NOTIMPL when none is left.
  HRESULT ValidateTechniques(ZCustomShader* shader);
  // Whether the device can draw the pass.
  bool ValidatePass(ZCustomShader* shader, ZPass* pass);
  // TEMP, the streams of each pass's vertex shader and each technique's
  // required streams.
  void RebuildRequiredStreams(ZCustomShader* shader);

 private:
  // Resolve mask 31, option bits 1.
  ZD3DResolveZUVShadersAction();
  ~ZD3DResolveZUVShadersAction() override = default;

  ZuvPtr<IDirect3DDevice8> m_pDevice;
  ZuvPtr<IZDrawAction> m_pDrawAction;
};

// The handlers of "ZD3DResolveZUVShadersAction_Methods" beside the effects
// library's two.
ZRENDER_API HRESULT ZuvD3DResolveZUVShadersCustomShader(ZActionBase* action, ZContainer* container);
ZRENDER_API HRESULT ZuvD3DResolveZUVShadersVertexShader(ZActionBase* action, ZContainer* container);
ZRENDER_API HRESULT ZuvD3DResolveZUVShadersVertexStream(ZActionBase* action, ZContainer* container);
ZRENDER_API HRESULT ZuvD3DResolveZUVShadersSystemStream(ZActionBase* action, ZContainer* container);
ZRENDER_API HRESULT ZuvD3DResolveZUVShadersIndexSet(ZActionBase* action, ZContainer* container);
