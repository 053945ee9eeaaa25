// The process-wide handle table and the kernel objects behind HANDLE values.
//
// Where the system keeps a 32-bit value that names an object (a game value,
// a message parameter, a device handle stored in a scene field, a token
// value), it stores a handle from this table, never a pointer cast to an
// integer: pointers are 64 bits here.
#pragma once

#include <memory>

#include "win/types.h"

// A 32-bit name for an object. 0 is never a valid handle, and neither is
// 0xFFFFFFFF, so both stay free for "none" markers.
using ZwinHandle = uint32_t;

// Type tags keep a handle of one kind from being read as another. Tag 0 is
// for untyped use; the kernel reserves the tags from 0x7A000000 on.
constexpr uint32_t kZwinHandleTypeAny = 0;
constexpr uint32_t kZwinHandleTypeKernelObject = 0x7A000001;

// Registers an object (non-null) under a type tag and returns its handle.
// Registering a pointer that is already registered under the same tag
// returns the handle it already has. Returns 0 when the table is full or the
// object is null.
ZwinHandle ZwinHandleRegister(void* object, uint32_t type = kZwinHandleTypeAny);

// The object of a handle, or null when the handle is 0, was never issued, has
// been released (a stale handle from a reused slot is detected by the slot's
// generation) or was registered under another type tag.
void* ZwinHandleLookup(ZwinHandle handle, uint32_t type = kZwinHandleTypeAny);

// The handle of a registered object, or 0 when it is not registered.
ZwinHandle ZwinHandleFind(const void* object, uint32_t type = kZwinHandleTypeAny);

// Forgets a handle. Returns false for an invalid or stale handle or a type
// mismatch. The object itself is not touched.
bool ZwinHandleRelease(ZwinHandle handle, uint32_t type = kZwinHandleTypeAny);

// The number of live handles (diagnostics and tests).
uint32_t ZwinHandleCount();

// Base of every object behind a HANDLE (files, directory searches, and the
// mutexes, processes and mappings of other services). CloseHandle destroys
// it once the last user has let go of it.
class ZwinKernelObject {
 public:
  virtual ~ZwinKernelObject();
};

// Takes ownership of the object and returns the HANDLE that names it; null
// when the table is full.
HANDLE ZwinCreateKernelHandle(std::shared_ptr<ZwinKernelObject> object);

// The object behind a HANDLE, or empty for null, INVALID_HANDLE_VALUE, a
// closed handle or a value that never was a kernel handle. The returned
// pointer keeps the object alive while it is used, also if another thread
// closes the handle meanwhile.
std::shared_ptr<ZwinKernelObject> ZwinKernelObjectFromHandle(HANDLE handle);

template <class T>
std::shared_ptr<T> ZwinKernelObjectAs(HANDLE handle) {
  return std::dynamic_pointer_cast<T>(ZwinKernelObjectFromHandle(handle));
}

// Closes a kernel handle. FALSE (ERROR_INVALID_HANDLE) for anything that is
// not an open kernel handle.
BOOL CloseHandle(HANDLE handle);
