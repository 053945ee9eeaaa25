// Engine objects as the game's code makes and inspects them: objects made
// by class id with one of their interfaces (CreateByClassId.h), new
// containers of a class, and the class test of a container; each made
// object is held by the caller's pointer.
#pragma once

#include "IZResourceManager.h"
#include "IZTypedObject.h"
#include "ZContainer.h"
#include "ZContainerClass.h"
#include "ZuvClass.h"
#include "ZuvPtr.h"
#include "app/CreateByClassId.h"

// A new container of class T, held.
template <class T>
ZuvPtr<T> MakeContainer() {
  return ZuvPtr<T>(ZuvCreateContainer<T>());
}

// Whether the container is of class T or of a class derived from it (false
// for null).
template <class T>
bool IsA(const ZContainer* container) {
  return container && container->GetContainerClass()->IsKindOf(&T::c_class);
}

// The container behind a typed object (an entry of a bundle or an archive),
// or null when it is something else.
inline ZContainer* ContainerOf(IZTypedObject* object) {
  ZuvClass* record = object ? object->GetClass() : nullptr;
  return record && record->IsKindOf(&ZContainer::c_class) ? static_cast<ZContainer*>(object) : nullptr;
}

// The engine's resource manager singleton, held; null without one.
inline ZuvPtr<IZResourceManager> EngineResourceManager() {
  return CreateByClassId<IZResourceManager>(CLSID_ZResourceManager, IID_IZResourceManager);
}
