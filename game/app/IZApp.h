// IZApp: the application object as the engine and the game see it. One
// application exists per process; it lives on the stack of the program's
// main function, so its AddRef and Release do nothing and answer 1.
//
// ZuvAppBase implements these operations; Zuv3dAppBase and GameApp add the
// 3D program's operations after them (ZuvAppBase.h, Zuv3dAppBase.h).
#pragma once

#include <cstdint>

#include "ZuvGuid.h"
#include "win/types.h"

class ZString;
class ZuvClass;
struct IZStorage;

inline constexpr IID IID_IZApp = ZuvGuid("01767CA9-3712-46E1-BB94-21D41712A559");

struct IZApp : public IUnknown {
  // Opens the sub-storage `name` of the base storage and adds it to the
  // application's multi-storage.
  virtual HRESULT MountFolder(const ZString& name) = 0;
  // Adds the storage to the multi-storage (mount) or removes it.
  virtual HRESULT MountStorage(IZStorage* storage, bool mount) = 0;
  virtual ZuvClass* GetClass() = 0;
  virtual ~IZApp() = default;
  // The main loop; returns when the application stops running.
  virtual int32_t Run() = 0;
  // The end of ZuvAppBase::Create: the application's own start-up.
  virtual HRESULT OnCreate() = 0;
  // After the main loop.
  virtual HRESULT Shutdown() = 0;
};
