// Engine objects as the game's code makes and inspects them: objects made
// by class id with one of their interfaces (CreateByClassId.h), new
// containers of a class, and the class test of a container; each made
// object is held by the caller's pointer.
#pragma once

#include "ZContainer.h"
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
