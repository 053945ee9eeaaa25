// The scene library's resource manager as the targets that reach it see it:
// the object manager's singleton, which keeps its cached images and graphs
// and its shared list (every attribute offered to ShareGraph that was new)
// for the rest of the process. A target whose input reaches it collects
// after the input, once it has released what the input made, so that the
// next input meets the manager as the engine's start left it.
#pragma once

#include <cstdlib>

#include "IZResourceManager.h"
#include "IZuvmo.h"

namespace zuvfuzz {

// The manager, without a reference for the caller (the object manager
// keeps it alive); the process aborts when there is none.
inline IZResourceManager* ResourceManager() {
  static IZResourceManager* c_manager = [] {
    IUnknown* unknown = ZuvGetZuvmo()->GetSingleton(CLSID_ZResourceManager);
    IZResourceManager* manager = nullptr;
    if (!unknown ||
        FAILED(unknown->QueryInterface(IID_IZResourceManager, reinterpret_cast<void**>(&manager))))
      std::abort();
    manager->Release();
    return manager;
  }();
  return c_manager;
}

}  // namespace zuvfuzz
