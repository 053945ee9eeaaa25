// The loader and the performance register their classes with COM when the
// library loads.
#include "Loader.h"
#include "Performance.h"
#include "win/objbase.h"

namespace zwin::dmusic {
namespace {

template <class T>
HRESULT Make(REFIID riid, void** ppv) {
  auto* object = new T();
  const HRESULT hr = object->QueryInterface(riid, ppv);
  object->Release();
  return hr;
}

const bool kRegistered = [] {
  ZwinRegisterComClass(CLSID_DirectMusicLoader, &Make<Loader>);
  ZwinRegisterComClass(CLSID_DirectMusicPerformance, &Make<Performance>);
  return true;
}();

}  // namespace
}  // namespace zwin::dmusic
