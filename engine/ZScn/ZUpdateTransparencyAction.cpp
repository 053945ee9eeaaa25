/*
 * Classifies each shape, shader and geo set as opaque, alpha-tested or blended, working from the
 * leaves upward. The action's m_mode acts as a shared register. The shape, shader and geo-set
 * handlers reset it to opaque, traverse their children and write the resulting mode into their own
 * flags. Image and colour-set handlers overwrite m_mode instead of combining with it, so when one
 * container holds several of them the last one visited decides.
 */
#include "ZUpdateTransparencyAction.h"

#include "ZDefaultTraversal.h"
#include "ZGeoSet.h"
#include "ZImage.h"
#include "ZShape.h"
#include "ZSimpleShader.h"
#include "ZVertexDataSet.h"

ZUV_IMPLEMENT_ACTION_RECORD(ZUpdateTransparencyAction, ZAction, CLSID_ZUpdateTransparencyAction,
                            g_ZScnUnit, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZUpdateTransparencyAction)
  ZUV_INTERFACE_ENTRY(IZUpdateTransparencyAction)
  ZUV_INTERFACE_ENTRY(IZActionSettings)
  ZUV_CHAIN_INTERFACE_MAP(ZAction)
ZUV_END_INTERFACE_MAP()

ZUV_BEGIN_ACTION_METHODS(ZUpdateTransparencyAction, CLSID_ZUpdateTransparencyAction)
  ZUV_ACTION_METHOD(CLSID_ZCore, ZuvActionCore, 1)
  ZUV_ACTION_METHOD(CLSID_ZSimpleShader, ZuvUpdateTransparencySimpleShader, 1)
  ZUV_ACTION_METHOD(CLSID_ZImage, ZuvUpdateTransparencyImage, 1)
  ZUV_ACTION_METHOD(CLSID_ZGeoSet, ZuvUpdateTransparencyGeoSet, 1)
  ZUV_ACTION_METHOD(CLSID_ZColor4fSet, ZuvUpdateTransparencyColor4fSet, 1)
  ZUV_ACTION_METHOD(CLSID_ZColor4ubSet, ZuvUpdateTransparencyColor4ubSet, 1)
  ZUV_ACTION_METHOD(CLSID_ZShape, ZuvUpdateTransparencyShape, 1)
ZUV_END_ACTION_METHODS(ZUpdateTransparencyAction)

namespace {

ZUpdateTransparencyAction* Self(ZActionBase* base) {
  return static_cast<ZUpdateTransparencyAction*>(base);
}

// The mode of a list of alphas: 1 at the first that is neither opaque nor
// 0, else 2 when one is 0, else 0.
template <class Color, class Opaque>
uint32_t AlphaMode(const ZMField<Color>& colors, Opaque isOpaque) {
  // Example: alphas 255, 0, 128 set cutOut at the 0 and then return blended at the 128. Alphas
  // 255, 0 give alpha-tested.
  bool cutOut = false;
  for (const Color& color : colors) {
    if (color.a == 0) {
      cutOut = true;
    } else if (!isOpaque(color.a)) {
      return kTransparencyBlended;
    }
  }
  return cutOut ? kTransparencyAlphaTested : kTransparencyOpaque;
}

}  // namespace

ZUpdateTransparencyAction::~ZUpdateTransparencyAction() = default;

HRESULT ZUpdateTransparencyAction::SetContext(IUnknown* context) {
  m_context = context;
  return S_OK;
}

HRESULT ZuvUpdateTransparencyImage(ZActionBase* action, ZContainer* container) {
  // The image's mode comes from its own flags, which the image loader sets.
  Self(action)->m_mode = ZuvGetTransparencyMode(static_cast<ZImage*>(container)->GetFlags());
  return S_OK;
}

HRESULT ZuvUpdateTransparencySimpleShader(ZActionBase* action, ZContainer* container) {
  Self(action)->m_mode = kTransparencyOpaque;
  const HRESULT hr = ZuvActionSimpleShader(action, container);
  // On a failed traversal the shader's flags are left unchanged.
  if (FAILED(hr)) return hr;
  auto* shader = static_cast<ZSimpleShader*>(container);
  shader->SetFlags(ZuvSetTransparencyMode(shader->GetFlags(), Self(action)->m_mode));
  return hr;
}

HRESULT ZuvUpdateTransparencyGeoSet(ZActionBase* action, ZContainer* container) {
  Self(action)->m_mode = kTransparencyOpaque;
  const HRESULT hr = ZuvActionGeoSet(action, container);
  auto* set = static_cast<ZGeoSet*>(container);
  // Unlike the shader, the geo set writes its flags even when the traversal failed, and then
  // passes that result on.
  set->SetFlags(ZuvSetTransparencyMode(set->GetFlags(), Self(action)->m_mode));
  return hr;
}

// An empty colour set counts as opaque.
HRESULT ZuvUpdateTransparencyColor4fSet(ZActionBase* action, ZContainer* container) {
  // Only exactly 1.0 is opaque; -0.0 counts as 0.
  Self(action)->m_mode = AlphaMode(static_cast<ZColor4fSet*>(container)->m_Color,
                                   [](float a) { return a == 1.0f; });
  return S_OK;
}

HRESULT ZuvUpdateTransparencyColor4ubSet(ZActionBase* action, ZContainer* container) {
  Self(action)->m_mode = AlphaMode(static_cast<ZColor4ubSet*>(container)->m_Color,
                                   [](uint8_t a) { return a == 255; });
  return S_OK;
}

HRESULT ZuvUpdateTransparencyShape(ZActionBase* action, ZContainer* container) {
  Self(action)->m_mode = kTransparencyOpaque;
  // The traversal result is ignored: the shape always writes its flags and returns S_OK.
  ZuvActionShape(action, container);
  auto* shape = static_cast<ZShape*>(container);
  shape->SetFlags(ZuvSetTransparencyMode(shape->GetFlags(), Self(action)->m_mode));
  return S_OK;
}
