/*
 * Turns the byte colours of geo sets into float colours when the action's flags equal
 * kCustomizeGeometryFloatColors. The Shape handler dispatches the geometry, and each geo-set
 * handler clears the action's replacement slot and dispatches the set's colour set. When the
 * byte-colour handler fills the slot with a new float set, the geo set takes it in place of its
 * colour set. The replacement slot is the only state the handlers share, so it must be cleared
 * before each colour dispatch. Strip, fan and line-strip sets run the plain or indexed geo-set
 * handler and fold success codes into S_OK.
 */
#include "ZCustomizeGeometryAction.h"

#include "IZuvmo.h"
#include "ZDefaultTraversal.h"
#include "ZGeoSet.h"
#include "ZScnUnit.h"
#include "ZShape.h"

// The action also answers for IZActionSettings.
ZUV_IMPLEMENT_ACTION_RECORD(ZCustomizeGeometryAction, ZAction, CLSID_ZCustomizeGeometryAction,
                            g_ZScnUnit, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZCustomizeGeometryAction)
  ZUV_INTERFACE_ENTRY(IZCustomizeGeometryAction)
  ZUV_INTERFACE_ENTRY(IZActionSettings)
  ZUV_INTERFACE_ENTRY_IID(IID_IZAction, IZCustomizeGeometryAction)
  ZUV_INTERFACE_ENTRY_IID(IID_IZTypedObject, IZCustomizeGeometryAction)
ZUV_END_INTERFACE_MAP()

namespace {

ZCustomizeGeometryAction* Self(ZActionBase* action) {
  return static_cast<ZCustomizeGeometryAction*>(action);
}

// A strip or fan set goes the way of its plain or indexed base.
HRESULT AsBase(HRESULT hr) { return FAILED(hr) ? hr : S_OK; }

}  // namespace

HRESULT ZuvCustomizeGeometryShape(ZActionBase* action, ZContainer* container) {
  // The result of the geometry dispatch is ignored, so one shape never stops the traversal.
  action->Dispatch(static_cast<ZShape*>(container)->GetGeometry());
  return S_OK;
}

HRESULT ZuvCustomizeGeometryGeoSet(ZActionBase* action, ZContainer* container) {
  ZCustomizeGeometryAction* self = Self(action);
  auto* set = static_cast<ZGeoSet*>(container);
  ZColorSet* colors = set->GetColorSet();
  // Only that exact flag value enables the conversion, so any other flags, or a missing colour
  // set, leave the set unchanged.
  if (self->GetFlags() != kCustomizeGeometryFloatColors || !colors) return S_OK;
  // Clears any replacement left by an earlier geo set so that it cannot be installed here.
  self->SetReplacement(nullptr);
  action->Dispatch(colors);
  // Only a colour set class can have made it.
  if (ZContainer* replacement = self->GetReplacement())
    set->SetColorSet(static_cast<ZColorSet*>(replacement));
  return S_OK;
}

// Indexed sets take the same path as plain ones.
HRESULT ZuvCustomizeGeometryIndexedGeoSet(ZActionBase* action, ZContainer* container) {
  return ZuvCustomizeGeometryGeoSet(action, container);
}

HRESULT ZuvCustomizeGeometryTriangleFanSet(ZActionBase* action, ZContainer* container) {
  return AsBase(ZuvCustomizeGeometryGeoSet(action, container));
}

HRESULT ZuvCustomizeGeometryTriangleStripSet(ZActionBase* action, ZContainer* container) {
  return AsBase(ZuvCustomizeGeometryGeoSet(action, container));
}

HRESULT ZuvCustomizeGeometryLineStripSet(ZActionBase* action, ZContainer* container) {
  return AsBase(ZuvCustomizeGeometryGeoSet(action, container));
}

HRESULT ZuvCustomizeGeometryIndexedTriangleFanSet(ZActionBase* action, ZContainer* container) {
  return AsBase(ZuvCustomizeGeometryIndexedGeoSet(action, container));
}

HRESULT ZuvCustomizeGeometryIndexedTriangleStripSet(ZActionBase* action, ZContainer* container) {
  return AsBase(ZuvCustomizeGeometryIndexedGeoSet(action, container));
}

HRESULT ZuvCustomizeGeometryIndexedLineStripSet(ZActionBase* action, ZContainer* container) {
  return AsBase(ZuvCustomizeGeometryIndexedGeoSet(action, container));
}

// Float colours are already in the target form.
HRESULT ZuvCustomizeColor4fSet(ZActionBase*, ZContainer*) { return S_OK; }

HRESULT ZuvCustomizeColor4ubSet(ZActionBase* action, ZContainer* container) {
  ZCustomizeGeometryAction* self = Self(action);
  // Checked again here because this handler can also be reached by dispatching a colour set
  // directly.
  if (self->GetFlags() != kCustomizeGeometryFloatColors) return S_OK;
  const ZMField<ZColor4ub>& bytes = static_cast<ZColor4ubSet*>(container)->m_Color;
  auto* floats =
      static_cast<ZColor4fSet*>(ZuvContainerOf(ZuvInternalCreateInstance(CLSID_ZColor4fSet)));
  // If creation fails, no replacement is set and the geo set keeps its byte colours.
  if (!floats) return S_OK;
  self->SetReplacement(floats);
  const uint32_t n = bytes.GetCount();
  // The float array is sized to the same count as the byte array.
  ZColor4f* out = floats->m_Color.Edit(n, kZMFDiscard);
  // The single-precision 1/255 times each byte, as the target expects it.
  constexpr float kScale = 1.0f / 255.0f;
  for (uint32_t i = 0; i < n; ++i) {
    const ZColor4ub& c = bytes[i];
    // For example, byte 255 gives 1.0 and byte 0 gives 0.0; alpha is scaled like the colour
    // channels.
    out[i] = ZColor4f(c.r * kScale, c.g * kScale, c.b * kScale, c.a * kScale);
  }
  return S_OK;
}

// Maps each geo-set variant to its handler; the indexed variants go through the indexed geo-set
// path.
ZUV_BEGIN_ACTION_METHODS(ZCustomizeGeometryAction, CLSID_ZCustomizeGeometryAction)
  ZUV_ACTION_METHOD(CLSID_ZShape, ZuvCustomizeGeometryShape, 1)
  ZUV_ACTION_METHOD(CLSID_ZGeoSet, ZuvCustomizeGeometryGeoSet, 1)
  ZUV_ACTION_METHOD(CLSID_ZIndexedGeoSet, ZuvCustomizeGeometryIndexedGeoSet, 1)
  ZUV_ACTION_METHOD(CLSID_ZColor4fSet, ZuvCustomizeColor4fSet, 1)
  ZUV_ACTION_METHOD(CLSID_ZColor4ubSet, ZuvCustomizeColor4ubSet, 1)
  ZUV_ACTION_METHOD(CLSID_ZTriangleFanSet, ZuvCustomizeGeometryTriangleFanSet, 1)
  ZUV_ACTION_METHOD(CLSID_ZTriangleStripSet, ZuvCustomizeGeometryTriangleStripSet, 1)
  ZUV_ACTION_METHOD(CLSID_ZLineStripSet, ZuvCustomizeGeometryLineStripSet, 1)
  ZUV_ACTION_METHOD(CLSID_ZIndexedTriangleFanSet, ZuvCustomizeGeometryIndexedTriangleFanSet, 1)
  ZUV_ACTION_METHOD(CLSID_ZIndexedTriangleStripSet, ZuvCustomizeGeometryIndexedTriangleStripSet,
                    1)
  ZUV_ACTION_METHOD(CLSID_ZIndexedLineStripSet, ZuvCustomizeGeometryIndexedLineStripSet, 1)
  ZUV_ACTION_METHOD(CLSID_ZCore, ZuvActionCore, 1)
ZUV_END_ACTION_METHODS(ZCustomizeGeometryAction)
