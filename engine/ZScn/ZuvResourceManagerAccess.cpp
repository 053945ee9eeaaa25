/*
 * Reaches the object manager, fetches its resource-manager singleton and asks it for
 * IZResourceManager, returning null at the first step that fails.
 */
#include "ZuvResourceManagerAccess.h"

#include "IZuvmo.h"

IZResourceManager* ZuvGetResourceManager() {
  IZuvmo* zuvmo = ZuvPeekZuvmo();
  if (!zuvmo) return nullptr;
  IUnknown* unknown = zuvmo->GetSingleton(CLSID_ZResourceManager);
  IZResourceManager* manager = nullptr;
  if (!unknown ||
      FAILED(unknown->QueryInterface(IID_IZResourceManager, reinterpret_cast<void**>(&manager))))
    return nullptr;
  return manager;
}
