#include "ZCallbackAction.h"

#include <array>
#include <utility>

#include "ZuvLog.h"

ZUV_IMPLEMENT_ACTION_RECORD(ZCallbackAction, ZAction, CLSID_ZCallbackAction, g_ZScnUnit,
                            &ZCallbackAction::BuildEntryPoints)
ZUV_BEGIN_INTERFACE_MAP(ZCallbackAction)
  ZUV_INTERFACE_ENTRY(IZCallbackAction)
  ZUV_INTERFACE_ENTRY_IID(IID_IZAction, IZCallbackAction)
  ZUV_INTERFACE_ENTRY_IID(IID_IZTypedObject, IZCallbackAction)
ZUV_END_INTERFACE_MAP()

HRESULT ZCallbackAction::PreApply(ZContainer*) { return S_OK; }

HRESULT ZCallbackAction::PostApply(ZContainer*) { return S_OK; }

HRESULT ZCallbackAction::SetPreCallback(ZCallbackFunc callback) {
  m_pre = callback;
  return S_OK;
}

HRESULT ZCallbackAction::SetPostCallback(ZCallbackFunc callback) {
  m_post = callback;
  return S_OK;
}

HRESULT ZCallbackAction::SetUserData(void* user) {
  m_user = user;
  return S_OK;
}

HRESULT ZuvCallbackContainer(ZActionBase* base, ZContainer* container) {
  auto* action = static_cast<ZCallbackAction*>(base);
  const uint32_t index = action->m_dispatchIndex;
  if (action->m_pre) {
    HRESULT hr = action->m_pre(action, container, action->m_user);
    if (FAILED(hr)) return hr;
  }
  // ZAction's handlers dispatch below through this action's table, so every
  // container reached comes back through an entry point.
  ZActionMethod method = ZAction::c_class.GetMethod(index);
  HRESULT hr = method ? method(base, container) : S_OK;
  if (FAILED(hr) || !action->m_post) return hr;
  // The children overwrote the index: the post-callback sees this call's.
  action->m_dispatchIndex = index;
  return action->m_post(action, container, action->m_user);
}

// Entry point `Index`: records the index, then the common handler.
template <uint32_t Index>
HRESULT ZuvCallbackEntryPoint(ZActionBase* base, ZContainer* container) {
  static_cast<ZCallbackAction*>(base)->m_dispatchIndex = Index;
  return ZuvCallbackContainer(base, container);
}

// The entry of classes beyond the entry points: the container's own class.
HRESULT ZuvCallbackOwnClass(ZActionBase* base, ZContainer* container) {
  static_cast<ZCallbackAction*>(base)->m_dispatchIndex = container->GetClassIndex();
  return ZuvCallbackContainer(base, container);
}

namespace {

// The warning about classes beyond the entry points is given once per
// start of the unit.
bool c_warnedBeyondEntryPoints = false;

// The unit's "ZCallbackAction" module: nothing to set up; its cleanup lets
// a unit that starts again warn again. The entry points are functions the
// compiler made, so there is nothing to free.
HRESULT CleanupCallbackAction() {
  c_warnedBeyondEntryPoints = false;
  return S_OK;
}

ZAutoInit c_callbackActionModule("ZCallbackAction", nullptr, &CleanupCallbackAction, 0,
                                 &g_ZScnUnit);

template <uint32_t... I>
constexpr std::array<ZActionMethod, sizeof...(I)> MakeEntryPoints(
    std::integer_sequence<uint32_t, I...>) {
  return {&ZuvCallbackEntryPoint<I>...};
}

constexpr std::array<ZActionMethod, kCallbackEntryPointCount> c_entryPoints =
    MakeEntryPoints(std::make_integer_sequence<uint32_t, kCallbackEntryPointCount>());

}  // namespace

void ZCallbackAction::BuildEntryPoints(ZActionClass* record) {
  uint32_t count = record->GetMethodCount();
  if (count == 0) return;
  // Every entry becomes unbound (entry 0 held ZuvCallbackContainer from the
  // row), then each index is bound to its own entry point; binding a class
  // passes its entry point on to subclasses not yet bound, which their own
  // binding then replaces.
  record->UnbindMethod(0, record->GetMethod(0));
  for (uint32_t i = 0; i < count; ++i) {
    if (i < kCallbackEntryPointCount) {
      record->BindMethod(i, c_entryPoints[i]);
    } else {
      if (!c_warnedBeyondEntryPoints) {
        LogWarningStream() << "ZCallbackAction: " << count << " container classes, entry points for "
                           << kCallbackEntryPointCount << "\n";
        c_warnedBeyondEntryPoints = true;
      }
      record->BindMethod(i, &ZuvCallbackOwnClass);
    }
  }
}

ZUV_BEGIN_ACTION_METHODS(ZCallbackAction, CLSID_ZCallbackAction)
  ZUV_ACTION_METHOD(CLSID_ZContainer, ZuvCallbackContainer, 1)
ZUV_END_ACTION_METHODS(ZCallbackAction)
