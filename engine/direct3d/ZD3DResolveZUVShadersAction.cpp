/*
 * Resolves a scene's custom shaders, streams and index sets for a Direct3D 8 device through a
 * table of per-class handlers. For a custom shader without techniques, the shader handler reads
 * its effect file, keeps the vertex shaders its passes name, drops techniques the device cannot
 * draw in one pass, and shares the shader's attributes with its attribute passes. On every visit
 * it then copies the shader's declarators to the action and rebuilds the required-stream list.
 * SetDevice must come first for validation or device objects to happen; without a device every
 * technique stays and nothing is made on the device. The IZAction and IZResolveZUVShadersAction
 * calls are handed unchanged to the library base class.
 */
#include "ZD3DResolveZUVShadersAction.h"

#include <algorithm>
#include <vector>

#include "ZAttribute.h"
#include "ZCustomShader.h"
#include "ZCustomTriangleSet.h"
#include "ZD3DAttributeHandlers.h"
#include "ZD3DDeviceObjects.h"
#include "ZD3DShaderHandlers.h"
#include "ZDataStream.h"
#include "ZEffectFileParser.h"
#include "ZIndexSet.h"
#include "ZRenderUnit.h"
#include "ZStateManager.h"
#include "ZTechnique.h"
#include "ZuvLog.h"

ZUV_IMPLEMENT_ACTION_RECORD(ZD3DResolveZUVShadersAction, ZAction,
                            CLSID_ZD3DResolveZUVShadersAction, g_ZRenderUnit, nullptr)
// Every action face of the object is the IZD3DResolveZUVShadersAction one.
ZUV_BEGIN_INTERFACE_MAP(ZD3DResolveZUVShadersAction)
  ZUV_INTERFACE_ENTRY(IZD3DResolveZUVShadersAction)
  ZUV_INTERFACE_ENTRY_IID(IID_IZResolveZUVShadersAction, IZD3DResolveZUVShadersAction)
  ZUV_INTERFACE_ENTRY_IID(IID_IZAction, IZD3DResolveZUVShadersAction)
  ZUV_INTERFACE_ENTRY_IID(IID_IZTypedObject, IZD3DResolveZUVShadersAction)
ZUV_END_INTERFACE_MAP()

namespace {

// Handlers bound in this action's method table receive this class, which is what makes the cast
// hold.
ZD3DResolveZUVShadersAction* ActionOf(ZActionBase* base) {
  return static_cast<ZD3DResolveZUVShadersAction*>(base);
}

// Every resolve step together; the constructor starts with all of them on, and SetResolveMask can
// clear some.
constexpr uint32_t kAllSteps = kResolveCreateStreams | kResolveLoadEffect |
                               kResolveDropTempStreams | kResolvePruneStreams |
                               kResolveIndexBuffers;

// The effect a shader is named after: the Name without its two-character
// prefix ("C_"), up to the first "_" after it.
ZString EffectName(const ZString& shaderName) {
  const char* text = shaderName.GetText();
  const size_t length = shaderName.GetLength();
  // Null text, or a Name of two characters or fewer, gives the empty name, so skipping the prefix
  // never reads past the text.
  if (!text || length <= 2) return ZString("");
  std::string name(text + 2, length - 2);
  // Example: "C_Water_High" loses "C_" to become "Water_High" and is cut at the "_" to "Water";
  // "C_Glass" has no "_" and stays "Glass".
  const size_t cut = name.find('_');
  if (cut != std::string::npos) name.resize(cut);
  return ZString(name.c_str());
}

// The first of the shader's vertex shaders with the code, or null.
ZVertexShader* FindVertexShader(ZCustomShader* shader, uint32_t code) {
  // Null entries are skipped, and a later shader with the same code is never returned.
  for (ZVertexShader* candidate : shader->m_VertexShaders)
    if (candidate && candidate->GetFourCC() == code) return candidate;
  return nullptr;
}

// Whether some pass of some technique names the vertex shader.
bool IsNamedByAPass(ZCustomShader* shader, uint32_t code) {
  // Null techniques and passes are skipped; the answer is true at the first match.
  for (const ZTechnique* technique : shader->m_Techniques) {
    if (!technique) continue;
    for (const ZPass* pass : technique->m_Passes)
      if (pass && pass->GetVertexShaderFourCC() == code) return true;
  }
  return false;
}

bool IsKindOf(ZContainer* container, const ZContainerClass& record) {
  // A null container is of no kind, so callers can pass empty pass slots.
  return container && container->GetClass()->IsKindOf(&record);
}

// Each attribute pass gets the shader's attributes of the states it lacks.
void ShareShaderAttributes(ZCustomShader* shader) {
  // With no shader attributes there is nothing to share, so the passes are not walked.
  if (shader->m_Attributes.GetCount() == 0) return;
  for (ZTechnique* technique : shader->m_Techniques) {
    if (!technique) continue;
    for (ZPass* pass : technique->m_Passes) {
      // Table passes and other kinds are left alone; only attribute passes take shared attributes.
      if (!IsKindOf(pass, ZAttrPass::c_class)) continue;
      auto* attrPass = static_cast<ZAttrPass*>(pass);
      for (ZAttribute* attribute : shader->m_Attributes) {
        if (!attribute) continue;
        // Attributes are matched by the state manager's id for their class, not by object, so a
        // pass's own attribute for a state wins over the shader's.
        const uint8_t id = ZStateManagerSingleton::GetAttributeId(attribute->GetClassIndex());
        bool lacking = true;
        for (const ZAttribute* own : attrPass->m_Attributes) {
          if (own && ZStateManagerSingleton::GetAttributeId(own->GetClassIndex()) == id) {
            lacking = false;
            break;
          }
        }
        // Appended attributes join the list the inner check scans, so when the shader holds two
        // attributes for the same state only the first is added.
        if (lacking) attrPass->m_Attributes.Append(attribute);
      }
    }
  }
}

}  // namespace

// --- The action ------------------------------------------------------------------------

ZD3DResolveZUVShadersAction::ZD3DResolveZUVShadersAction() { m_ResolveMask = kAllSteps; }

// These forwarders, down to SetAttributeOptimiser, hand each call unchanged to the library's
// ZResolveZUVShadersAction.
HRESULT ZD3DResolveZUVShadersAction::Write(IZObjectOutputStream* stream) {
  return ZResolveZUVShadersAction::Write(stream);
}
HRESULT ZD3DResolveZUVShadersAction::Read(IZObjectInputStream* stream) {
  return ZResolveZUVShadersAction::Read(stream);
}
HRESULT ZD3DResolveZUVShadersAction::Apply(ZContainer* container) {
  return ZResolveZUVShadersAction::Apply(container);
}
HRESULT ZD3DResolveZUVShadersAction::PreApply(ZContainer* container) {
  return ZResolveZUVShadersAction::PreApply(container);
}
HRESULT ZD3DResolveZUVShadersAction::PostApply(ZContainer* container) {
  return ZResolveZUVShadersAction::PostApply(container);
}
HRESULT ZD3DResolveZUVShadersAction::SetOption(uint32_t bit, bool on) {
  return ZResolveZUVShadersAction::SetOption(bit, on);
}
bool ZD3DResolveZUVShadersAction::TestOption(uint32_t bit) {
  return ZResolveZUVShadersAction::TestOption(bit);
}
HRESULT ZD3DResolveZUVShadersAction::SetContext(IUnknown* context) {
  return ZResolveZUVShadersAction::SetContext(context);
}
IUnknown* ZD3DResolveZUVShadersAction::GetContext() {
  return ZResolveZUVShadersAction::GetContext();
}
HRESULT ZD3DResolveZUVShadersAction::SetResourceManager(IZResourceManager* manager) {
  return ZResolveZUVShadersAction::SetResourceManager(manager);
}
HRESULT ZD3DResolveZUVShadersAction::RegisterMethod(const ZString& name,
                                                    IZProceduralMethod* method) {
  return ZResolveZUVShadersAction::RegisterMethod(name, method);
}
HRESULT ZD3DResolveZUVShadersAction::SetEffectDirectory(const ZString& directory) {
  return ZResolveZUVShadersAction::SetEffectDirectory(directory);
}
ZString ZD3DResolveZUVShadersAction::GetEffectDirectory() {
  return ZResolveZUVShadersAction::GetEffectDirectory();
}
HRESULT ZD3DResolveZUVShadersAction::SetResolveMask(uint32_t mask) {
  return ZResolveZUVShadersAction::SetResolveMask(mask);
}
uint32_t ZD3DResolveZUVShadersAction::GetResolveMask() {
  return ZResolveZUVShadersAction::GetResolveMask();
}
HRESULT ZD3DResolveZUVShadersAction::SetAttributeOptimiser(IUnknown* optimiser) {
  return ZResolveZUVShadersAction::SetAttributeOptimiser(optimiser);
}

// Held as a counted reference; while it is null, ValidateTechniques keeps every technique and the
// stream, shader and index handlers make nothing.
HRESULT ZD3DResolveZUVShadersAction::SetDevice(IDirect3DDevice8* device) {
  m_pDevice = device;
  return S_OK;
}

// Used only to mark the draw action's attributes dirty before validation changes the device's
// states.
HRESULT ZD3DResolveZUVShadersAction::SetDrawAction(IZDrawAction* drawAction) {
  m_pDrawAction = drawAction;
  return S_OK;
}

bool ZD3DResolveZUVShadersAction::ValidatePass(ZCustomShader* shader, ZPass* pass) {
  // Validation works by applying the pass to the device and asking Direct3D whether it can draw
  // the result, so the device keeps the states the last tried pass set.
  IDirect3DDevice8* device = m_pDevice.Get();
  if (IsKindOf(pass, ZTablePass::c_class)) {
    // Each render state and texture-stage state of the table goes straight to the device,
    // bypassing any cache.
    ZD3DForEachPassOperation(
        static_cast<ZTablePass*>(pass),
        [device](uint32_t state, uint32_t value) {
          device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(state), value);
        },
        [device](uint32_t stage, uint32_t state, uint32_t value) {
          device->SetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(state), value);
        });
  } else if (IsKindOf(pass, ZAttrPass::c_class)) {
    // Attributes go through this action's method table, which holds the draw action's validate
    // handlers; the first one not answering S_OK rejects the pass.
    for (ZAttribute* attribute : static_cast<ZAttrPass*>(pass)->m_Attributes)
      if (Dispatch(attribute) != S_OK) return false;
  }
  DWORD passes = 0;
  // A failing ValidateDevice, or one that needs more than one pass for the current states, rejects
  // the pass.
  if (FAILED(device->ValidateDevice(&passes)) || passes > 1) return false;
  // A pass naming no vertex shader that the shader holds is judged by ValidateDevice alone.
  if (ZVertexShader* vertexShader = FindVertexShader(shader, pass->GetVertexShaderFourCC())) {
    if (FAILED(device->SetVertexShader(ZD3DVertexShaderOf(vertexShader, device)))) return false;
  }
  return true;
}

HRESULT ZD3DResolveZUVShadersAction::ValidateTechniques(ZCustomShader* shader) {
  // Without a device nothing can be checked, so every technique stays and S_OK is returned.
  if (!m_pDevice) return S_OK;
  // Every attribute is applied again after the validation changed the
  // device's states.
  if (m_pDrawAction) m_pDrawAction->DirtyAttributes();
  // FourCCs named in the invalidate lists of techniques already kept; a later technique with one
  // of these codes is removed without its passes being tried.
  std::vector<uint32_t> invalidated;
  // i advances only when the technique stays, because Remove shifts the next one into slot i.
  // Example: techniques A, B, C where A works and invalidates B's code: A stays, B goes, and C is
  // tried in B's old slot.
  for (uint32_t i = 0; i < shader->m_Techniques.GetCount();) {
    ZTechnique* technique = shader->m_Techniques[i];
    // Null slots are kept and skipped.
    if (!technique) {
      ++i;
      continue;
    }
    bool valid = std::find(invalidated.begin(), invalidated.end(), technique->GetFourCC()) ==
                 invalidated.end();
    // Stops at the first failing pass; null passes count as valid.
    for (uint32_t p = 0; valid && p < technique->m_Passes.GetCount(); ++p) {
      ZPass* pass = technique->m_Passes[p];
      if (pass && !ValidatePass(shader, pass)) valid = false;
    }
    if (valid) {
      // Only a kept technique can invalidate others, and only those after it in the list.
      invalidated.insert(invalidated.end(), technique->m_InvalidateOther.begin(),
                         technique->m_InvalidateOther.end());
      ++i;
      continue;
    }
    LogInfoStream() << "Removing invalid technique:\n"
                    << shader->GetName() << "\n"
                    << technique->GetFourCC() << "\n";
    shader->m_Techniques.Remove(i, 1);
  }
  // E_NOTIMPL means no technique is left; the shader handler ignores this result.
  return shader->m_Techniques.GetCount() ? S_OK : E_NOTIMPL;
}

void ZD3DResolveZUVShadersAction::RebuildRequiredStreams(ZCustomShader* shader) {
  // Rebuilt from scratch on each call, so streams of removed techniques drop out; the TEMP code
  // always comes first.
  ClearRequiredStreams();
  AddRequiredStream(kTempStreamFourCC);
  for (const ZTechnique* technique : shader->m_Techniques) {
    if (!technique) continue;
    for (const ZPass* pass : technique->m_Passes) {
      if (!pass) continue;
      // The stream codes come from the vertex shader that the pass names, found by FourCC.
      if (const ZVertexShader* vertexShader =
              FindVertexShader(shader, pass->GetVertexShaderFourCC())) {
        for (uint32_t code : vertexShader->m_StreamFourCCs) AddRequiredStream(code);
      }
    }
    for (uint32_t code : technique->m_RequiredStreamFourCCs) AddRequiredStream(code);
  }
}

// --- Handlers ------------------------------------------------------------------------------

HRESULT ZuvD3DResolveZUVShadersCustomShader(ZActionBase* base, ZContainer* container) {
  ZD3DResolveZUVShadersAction* action = ActionOf(base);
  auto* shader = static_cast<ZCustomShader*>(container);

  // The effect is loaded only when the mask asks for it and the shader has no techniques yet, so a
  // shader resolved again keeps what it has.
  if ((action->GetResolveMask() & kResolveLoadEffect) && shader->m_Techniques.GetCount() == 0) {
    ZString path = action->GetEffectDirectory();
    // Example: effect directory "fx/" and Name "C_Water_High" give "fx/Water.zef".
    path += EffectName(shader->GetName()).GetText();
    path += ".zef";
    {
      // The parser lives only in this block; it takes the action's attribute optimiser before
      // parsing into the shader.
      ZEffectFileParser parser;
      parser.Initialize(action->GetAttributeOptimiser());
      parser.ParseEffectFileForImportD3D(path, shader);
    }
    // The freshly parsed declarators reach the action before any vertex shader is dispatched.
    action->SetDeclarators(shader->m_DataStreamDecl.GetData(), shader->m_DataStreamDecl.GetCount());

    // The vertex shaders the passes name are made; the others go.
    for (uint32_t i = 0; i < shader->m_VertexShaders.GetCount();) {
      ZVertexShader* vertexShader = shader->m_VertexShaders[i];
      if (vertexShader && IsNamedByAPass(shader, vertexShader->GetFourCC())) {
        // Dispatch runs this action's ZVertexShader row, which makes the Direct3D vertex shader
        // when a device is set.
        base->Dispatch(vertexShader);
        ++i;
      } else {
        shader->m_VertexShaders.Remove(i, 1);
      }
    }
    // Techniques are pruned after the vertex shaders have been made, and attributes are shared
    // only afterwards, so shared attributes take no part in validation.
    action->ValidateTechniques(shader);
    ShareShaderAttributes(shader);
  }

  // Runs on every visit, loaded or not, so the action holds the declarators of the last custom
  // shader it visited.
  action->SetDeclarators(shader->m_DataStreamDecl.GetData(), shader->m_DataStreamDecl.GetCount());
  action->RebuildRequiredStreams(shader);
  return S_OK;
}

HRESULT ZuvD3DResolveZUVShadersVertexShader(ZActionBase* base, ZContainer* container) {
  // Without a device nothing is made here; the vertex shader is made when it is first used.
  if (IDirect3DDevice8* device = ActionOf(base)->GetDevice())
    ZD3DVertexShaderOf(static_cast<ZVertexShader*>(container), device);
  return S_OK;
}

HRESULT ZuvD3DResolveZUVShadersVertexStream(ZActionBase* base, ZContainer* container) {
  // The library resolves the stream first; its result is not checked.
  ZuvResolveZUVShadersDataStream(base, container);
  auto* stream = static_cast<ZVertexStream*>(container);
  IDirect3DDevice8* device = ActionOf(base)->GetDevice();
  // A stream with no data gets no vertex buffer.
  if (device && stream->m_Data.GetCount()) ZD3DVertexBufferOf(stream, device);
  return S_OK;
}

HRESULT ZuvD3DResolveZUVShadersSystemStream(ZActionBase* base, ZContainer* container) {
  // System streams are resolved by the library only and get no Direct3D buffer.
  return ZuvResolveZUVShadersDataStream(base, container);
}

HRESULT ZuvD3DResolveZUVShadersIndexSet(ZActionBase* base, ZContainer* container) {
  ZD3DResolveZUVShadersAction* action = ActionOf(base);
  IDirect3DDevice8* device = action->GetDevice();
  // Both the mask bit and a device are needed.
  if ((action->GetResolveMask() & kResolveIndexBuffers) && device)
    ZD3DMakeIndexBuffer(static_cast<ZIndexSet*>(container), device);
  return S_OK;
}

// Binds each class to its handler: data streams and stream sets use the library's handlers
// directly, and the attribute rows reuse the draw action's validate handlers (ZLineWidth its draw
// handler), which is what ValidatePass reaches through Dispatch.
ZUV_BEGIN_ACTION_METHODS(ZD3DResolveZUVShadersAction, CLSID_ZD3DResolveZUVShadersAction)
  ZUV_ACTION_METHOD(CLSID_ZCustomShader, ZuvD3DResolveZUVShadersCustomShader, 1)
  ZUV_ACTION_METHOD(CLSID_ZVertexShader, ZuvD3DResolveZUVShadersVertexShader, 1)
  ZUV_ACTION_METHOD(CLSID_ZVertexStream, ZuvD3DResolveZUVShadersVertexStream, 1)
  ZUV_ACTION_METHOD(CLSID_ZSystemStream, ZuvD3DResolveZUVShadersSystemStream, 1)
  ZUV_ACTION_METHOD(CLSID_ZDataStream, ZuvResolveZUVShadersDataStream, 1)
  ZUV_ACTION_METHOD(CLSID_ZIndexSet, ZuvD3DResolveZUVShadersIndexSet, 1)
  ZUV_ACTION_METHOD(CLSID_ZStreamSet, ZuvResolveZUVShadersStreamSet, 1)
  ZUV_ACTION_METHOD(CLSID_ZShadeMode, ZuvD3DValidateShadeMode, 1)
  ZUV_ACTION_METHOD(CLSID_ZCullFace, ZuvD3DValidateCullFace, 1)
  ZUV_ACTION_METHOD(CLSID_ZFillMode, ZuvD3DValidateFillMode, 1)
  ZUV_ACTION_METHOD(CLSID_ZPointSize, ZuvD3DValidatePointSize, 1)
  ZUV_ACTION_METHOD(CLSID_ZLineWidth, ZuvD3DDrawLineWidth, 1)
  ZUV_ACTION_METHOD(CLSID_ZLineStipple, ZuvD3DValidateLineStipple, 1)
  ZUV_ACTION_METHOD(CLSID_ZMaterial, ZuvD3DValidateMaterial, 1)
  ZUV_ACTION_METHOD(CLSID_ZAlphaTest, ZuvD3DValidateAlphaTest, 1)
  ZUV_ACTION_METHOD(CLSID_ZStencilTest, ZuvD3DValidateStencilTest, 1)
  ZUV_ACTION_METHOD(CLSID_ZDepthTest, ZuvD3DValidateDepthTest, 1)
  ZUV_ACTION_METHOD(CLSID_ZZBufferWriteEnable, ZuvD3DValidateZBufferWriteEnable, 1)
  ZUV_ACTION_METHOD(CLSID_ZLightingEnable, ZuvD3DValidateLightingEnable, 1)
  ZUV_ACTION_METHOD(CLSID_ZBlendModeGL, ZuvD3DValidateBlendModeGL, 1)
ZUV_END_ACTION_METHODS(ZD3DResolveZUVShadersAction)
