// Library-internal: the start-up modules' functions and shared helpers of
// the container library.
#pragma once

#include <cstdint>

#include "ZComponentRegistry.h"
#include "ZContainer.h"
#include "ZContainerClass.h"
#include "ZContainerLoops.h"
#include "ZuvClass.h"
#include "win/types.h"

class ZFieldDescriptor;
struct ZFieldInfo;

// "MFImpl": the array-field storages.
HRESULT ZuvMFImplInit();
HRESULT ZuvMFImplCleanup();
// "ZMFieldArena" and "ZContainerArena": the arenas' statistics at cleanup.
HRESULT ZuvMFArenaCleanup();
HRESULT ZuvContainerArenaCleanup();
// "MathTypeConverters" and "BaseTypeConverters": the container library's
// conversions, registered with the type converter.
HRESULT ZuvRegisterMathTypeConverters();
HRESULT ZuvRegisterBaseTypeConverters();

// Calls fn(container, record) for every live instance of every initialised
// container class whose category is 2 (and 3 when withAttributes). fn must
// not destroy containers (callers defer their releases); no collection of
// loops runs meanwhile (one that falls due runs when the walk ends).
template <class F>
void ZuvForEachContainer(bool withAttributes, F&& fn) {
  const ZContainerLoops::WalkScope walking;
  for (ZuvClass* record = ZuvClass::GetFirstInitClass(); record; record = record->GetNext()) {
    if (!record->IsInitialized()) continue;
    ComponentCategoryEnum category = record->GetCategory();
    if (category != kComponentCategoryContainer &&
        !(withAttributes && category == kComponentCategoryAttributeContainer))
      continue;
    if (!record->IsKindOf(&ZContainer::c_class)) continue;
    auto* containerClass = static_cast<ZContainerClass*>(record);
    for (void* object = record->GetFirstInstance(); object;
         object = record->GetNextInstance(object))
      fn(static_cast<ZContainer*>(object), containerClass);
  }
}

// The container's IZReferenceHolder, with one reference: an object of its
// own that holds the container (the 32-byte header has no room for another
// interface); null when the heap cannot give it.
IZReferenceHolder* ZuvNewContainerReferences(ZContainer* container);

// A descriptor made from a field-info record (single or array kind).
ZFieldDescriptor* ZuvNewFieldDescriptor(const ZFieldInfo& info);
