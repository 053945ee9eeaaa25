// HANDLE values of kernel objects: a handle-table value widened to a
// pointer. The table here keeps each object alive until CloseHandle and
// until the last caller that looked it up lets go of it.
#include <mutex>
#include <unordered_map>

#include "win/kernel.h"

ZwinKernelObject::~ZwinKernelObject() = default;

namespace {
class KernelObjects {
 public:
  HANDLE Add(std::shared_ptr<ZwinKernelObject> object) {
    if (!object) return nullptr;
    std::lock_guard<std::mutex> lock(m_mutex);
    ZwinHandle handle = ZwinHandleRegister(object.get(), kZwinHandleTypeKernelObject);
    if (handle == 0) return nullptr;
    m_objects[handle] = std::move(object);
    return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(handle));
  }

  std::shared_ptr<ZwinKernelObject> Get(HANDLE h) {
    ZwinHandle handle = 0;
    if (!ToHandle(h, handle)) return nullptr;
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_objects.find(handle);
    return found == m_objects.end() ? nullptr : found->second;
  }

  bool Close(HANDLE h) {
    ZwinHandle handle = 0;
    if (!ToHandle(h, handle)) return false;
    std::shared_ptr<ZwinKernelObject> object;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      auto found = m_objects.find(handle);
      if (found == m_objects.end()) return false;
      object = std::move(found->second);
      m_objects.erase(found);
      ZwinHandleRelease(handle, kZwinHandleTypeKernelObject);
    }
    // The object goes (unless another thread still uses it) outside the lock.
    return true;
  }

 private:
  static bool ToHandle(HANDLE h, ZwinHandle& handle) {
    uintptr_t value = reinterpret_cast<uintptr_t>(h);
    if (value == 0 || value > 0xFFFFFFFFu) return false;
    handle = static_cast<ZwinHandle>(value);
    return true;
  }

  std::mutex m_mutex;
  std::unordered_map<ZwinHandle, std::shared_ptr<ZwinKernelObject>> m_objects;
};

KernelObjects& Objects() {
  static KernelObjects* objects = new KernelObjects();
  return *objects;
}
}  // namespace

HANDLE ZwinCreateKernelHandle(std::shared_ptr<ZwinKernelObject> object) {
  HANDLE h = Objects().Add(std::move(object));
  if (!h) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return h;
}

std::shared_ptr<ZwinKernelObject> ZwinKernelObjectFromHandle(HANDLE handle) {
  return Objects().Get(handle);
}

BOOL CloseHandle(HANDLE handle) {
  if (!Objects().Close(handle)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
