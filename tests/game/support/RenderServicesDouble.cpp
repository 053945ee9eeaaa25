#include "RenderServicesDouble.h"

#include "IZuvmo.h"
#include "ZTextureStage.h"
#include "app/EngineObjects.h"
#include "app/ZuvHelpUnit.h"

namespace {

inline constexpr CLSID CLSID_RecordingCompileAction =
    ZuvGuid("15CF5EC5-91D9-4D6A-AAB7-264C8CF847D9");
inline constexpr CLSID CLSID_RecordingResolveAction =
    ZuvGuid("B9AF10A8-68FD-48C2-BCA8-6BECA3302E4B");
inline constexpr CLSID CLSID_RecordingDrawAction = ZuvGuid("526FE9C1-6A33-45BE-BB92-FDEA8F0C57A0");

}  // namespace

ZUV_IMPLEMENT_ACTION_CLASS(RecordingCompileAction, ZAction, CLSID_RecordingCompileAction,
                           g_ZuvHelpUnit, nullptr)

ZUV_IMPLEMENT_ACTION_RECORD(RecordingResolveAction, ZAction, CLSID_RecordingResolveAction,
                            g_ZuvHelpUnit, nullptr)
ZUV_BEGIN_INTERFACE_MAP(RecordingResolveAction)
  ZUV_INTERFACE_ENTRY(IZResolveZUVShadersAction)
  ZUV_CHAIN_INTERFACE_MAP(ZAction)
ZUV_END_INTERFACE_MAP()

ZUV_IMPLEMENT_ACTION_CLASS(RecordingDrawAction, ZDrawAction, CLSID_RecordingDrawAction,
                           g_ZuvHelpUnit, nullptr)

bool RecordingResolveAction::WasApplied(const ZContainer* container) const {
  for (const Application& application : m_applied)
    if (application.container == container) return true;
  return false;
}

IZProceduralMethod* RecordingResolveAction::FindMethod(const std::string& name) const {
  for (const auto& [registered, method] : m_methods)
    if (registered == name) return method.Get();
  return nullptr;
}

HRESULT RecordingDrawAction::PrepareTextureMap(ZTextureMap* map) {
  m_calls.push_back("PrepareTextureMap");
  if (map && map->GetApiHandle() == 0) map->SetApiHandle(kTextureHandle);
  return S_OK;
}

HRESULT ViewportContext::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IZD3DContext)) {
    *out = static_cast<IZD3DContext*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

ULONG ViewportContext::Release() {
  const int left = --m_refs;
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

HRESULT ViewportContext::GetViewport(uint32_t* x, uint32_t* y, uint32_t* width,
                                     uint32_t* height) {
  if (x) *x = m_viewport[0];
  if (y) *y = m_viewport[1];
  if (width) *width = m_viewport[2];
  if (height) *height = m_viewport[3];
  return S_OK;
}

namespace {

// A new action of class T made through its record (with a count of 0),
// held: the object lies its map's first offset before its IUnknown.
template <class T>
ZuvPtr<T> MakeAction() {
  IUnknown* unknown = T::c_class._CreateInstance();
  ZuvPtr<T> held;
  if (unknown)
    held = reinterpret_cast<T*>(reinterpret_cast<char*>(unknown) -
                                ZuvUnknownOffset(T::_GetEntries()));
  return held;
}

}  // namespace

RenderServicesDouble::RenderServicesDouble() {
  compile = MakeAction<RecordingCompileAction>();
  resolve = MakeAction<RecordingResolveAction>();
  draw = MakeAction<RecordingDrawAction>();
  geometry = CreateByClassId<IZGeomHelper>(CLSID_ZGeomHelper, IID_IZGeomHelper);
  services.Set(compile.Get(), resolve.Get(), draw.Get(), geometry.Get());
}

RenderServicesDouble::~RenderServicesDouble() { services.Clear(); }
