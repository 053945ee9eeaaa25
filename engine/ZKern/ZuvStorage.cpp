#include "ZuvStorage.h"

#include "ZWin32Storage.h"

namespace {

IZStorage* c_pDefaultStorage = nullptr;

// At library unload a default storage still set (the process ended without
// ZuvCleanup) is released. This file links after the storage classes, so
// their records are still there.
struct DefaultStorageRelease {
  DefaultStorageRelease() = default;
  DefaultStorageRelease(const DefaultStorageRelease&) = delete;
  DefaultStorageRelease& operator=(const DefaultStorageRelease&) = delete;
  ~DefaultStorageRelease() { ZuvSetDefaultStorage(nullptr); }
} c_defaultStorageRelease;

}  // namespace

IZStorage* ZuvGetDefaultStorage() {
  if (c_pDefaultStorage) return c_pDefaultStorage;
  IZStorage* root = ZWin32RootStorage::GetRoot();
  if (!root) root = ZWin32RootStorage::Create();
  if (root) {
    root->AddRef();
    c_pDefaultStorage = root;
  }
  return c_pDefaultStorage;
}

void ZuvSetDefaultStorage(IZStorage* storage) {
  if (storage) storage->AddRef();
  IZStorage* old = c_pDefaultStorage;
  c_pDefaultStorage = storage;
  if (old) old->Release();
}
