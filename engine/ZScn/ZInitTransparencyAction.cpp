/*
 * Registers the init-transparency action with its per-class walk methods and builds the three
 * shared attributes it gives to shaders. Apply runs the update action over the container first and
 * ignores its result, then the ordinary walk dispatches by class. The action's m_mode field is the
 * only state passed between methods: the shader method resets it to opaque, and an image method
 * overwrites it. So an image counts for a shader only if it is reached while that shader's
 * ZuvActionSimpleShader call runs, and the shader then reads the mode that is left.
 */
#include "ZInitTransparencyAction.h"

#include "IZuvmo.h"
#include "ZDefaultTraversal.h"
#include "ZImage.h"
#include "ZSimpleShader.h"
#include "ZTextureStage.h"
#include "ZUpdateTransparencyAction.h"
#include "ZuvResourceManagerAccess.h"

ZUV_IMPLEMENT_ACTION_RECORD(ZInitTransparencyAction, ZAction, CLSID_ZInitTransparencyAction,
                            g_ZScnUnit, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZInitTransparencyAction)
  ZUV_INTERFACE_ENTRY(IZInitTransparencyAction)
  ZUV_CHAIN_INTERFACE_MAP(ZAction)
ZUV_END_INTERFACE_MAP()

ZUV_BEGIN_ACTION_METHODS(ZInitTransparencyAction, CLSID_ZInitTransparencyAction)
  ZUV_ACTION_METHOD(CLSID_ZCore, ZuvActionCore, 1)
  ZUV_ACTION_METHOD(CLSID_ZSimpleShader, ZuvInitTransparencySimpleShader, 1)
  ZUV_ACTION_METHOD(CLSID_ZImage, ZuvInitTransparencyImage, 1)
  ZUV_ACTION_METHOD(CLSID_ZOglTextureMap, ZuvInitTransparencyOglTextureMap, 1)
ZUV_END_ACTION_METHODS(ZInitTransparencyAction)

namespace {

ZInitTransparencyAction* Self(ZActionBase* base) {
  return static_cast<ZInitTransparencyAction*>(base);
}

// The attribute the resource manager keeps for it (an equal one made
// earlier, else this one); the attribute itself without a manager.
template <class T>
T* Share(IZResourceManager* resources, T* attribute) {
  // Without a resource manager nothing is shared, so each action keeps the attribute it just made.
  if (!resources) return attribute;
  ZContainer* shared = resources->ShareGraph(attribute);
  // A shared container replaces the offered one only when it has the same class, which keeps the
  // static_cast to T sound; a null result or one of another class leaves the new attribute in
  // place.
  return shared && shared->GetClass() == attribute->GetClass() ? static_cast<T*>(shared)
                                                                : attribute;
}

}  // namespace

ZInitTransparencyAction::ZInitTransparencyAction() {
  IZResourceManager* resources = ZuvGetResourceManager();

  // Each new attribute is held while it is offered, so that one the
  // manager does not keep goes when the shared one replaces it.
  ZuvPtr<ZBlendModeGL> blend = ZuvCreateContainer<ZBlendModeGL>();
  blend->SetSourceFactor(kBlendFactorSrcAlpha);
  blend->SetDestFactor(kBlendFactorOneMinusSrcAlpha);
  m_blend = Share(resources, blend.Get());

  ZuvPtr<ZAlphaTest> alpha = ZuvCreateContainer<ZAlphaTest>();
  alpha->SetEnable(true);
  alpha->SetRefValue(0.5f);
  alpha->SetCompareFunction(kCompareFunctionGreater);
  m_alphaTest = Share(resources, alpha.Get());

  ZuvPtr<ZZBufferWriteEnable> zWrite = ZuvCreateContainer<ZZBufferWriteEnable>();
  zWrite->SetEnable(false);
  m_zWrite = Share(resources, zWrite.Get());

  IZAction* update = nullptr;
  // If CreateInstance fails, m_update stays empty and Apply skips the update walk, so images are
  // read with whatever flags they already have.
  if (SUCCEEDED(ZuvGetZuvmo()->CreateInstance(CLSID_ZUpdateTransparencyAction, IID_IZAction,
                                               reinterpret_cast<void**>(&update))))
    m_update.Attach(update);

  // Releases the manager reference from ZuvGetResourceManager only after all three offers have
  // been made; the attributes stay held by the ZuvPtr members.
  if (resources) resources->Release();
}

ZInitTransparencyAction::~ZInitTransparencyAction() = default;

HRESULT ZInitTransparencyAction::Apply(ZContainer* container) {
  // The update walk's HRESULT is dropped, so only this action's own walk decides the result Apply
  // returns.
  if (m_update && container) m_update->Apply(container);
  return ZAction::Apply(container);
}

HRESULT ZInitTransparencyAction::SetContext(IUnknown* context) {
  m_context = context;
  return S_OK;
}

HRESULT ZuvInitTransparencyImage(ZActionBase* action, ZContainer* container) {
  // The image's flags overwrite the mode instead of combining with it, so when a shader reaches
  // several images, the last one reached decides.
  Self(action)->m_mode = ZuvGetTransparencyMode(static_cast<ZImage*>(container)->GetFlags());
  return S_OK;
}

HRESULT ZuvInitTransparencyOglTextureMap(ZActionBase*, ZContainer*) { return S_OK; }

HRESULT ZuvInitTransparencySimpleShader(ZActionBase* action, ZContainer* container) {
  ZInitTransparencyAction* self = Self(action);
  // The reset comes before the shader's traversal, so a shader that reaches no image stays opaque
  // and a mode from an earlier shader does not carry over.
  self->m_mode = kTransparencyOpaque;
  const HRESULT hr = ZuvActionSimpleShader(action, container);
  // When the traversal fails, the error is returned and the shader keeps its current attributes.
  if (FAILED(hr)) return hr;
  auto* shader = static_cast<ZSimpleShader*>(container);
  // Blended mode needs two attributes, source-alpha blending and disabled depth writes, while
  // alpha-tested mode needs only one; any other mode value adds nothing.
  if (self->m_mode == kTransparencyBlended) {
    shader->ReplaceAttributes(self->GetBlend());
    shader->ReplaceAttributes(self->GetZWrite());
  } else if (self->m_mode == kTransparencyAlphaTested) {
    shader->ReplaceAttributes(self->GetAlphaTest());
  }
  return S_OK;
}
