// Helpers of the scene library's tests: containers held by the test,
// archive round trips through the object archive streams, and field text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "IZObjectStream.h"
#include "ZContainer.h"
#include "ZContainerClass.h"
#include "ZFieldDescriptor.h"
#include "ZuvPtr.h"

template <class T>
using Held = ZuvPtr<T>;

// A new container of class T that the returned pointer holds.
template <class T>
Held<T> Make() {
  Held<T> held;
  T* object = ZuvCreateContainer<T>();
  object->AddRef();
  held.Attach(object);
  return held;
}

using Bytes = std::vector<uint8_t>;

class ZGroup;
// A group named "root" under a transform (translation 1, 2, 3, rotate order
// YXZ) with a shape (flags 2) of two indexed triangles (alpha-tested over
// flags 0x10; index handle 99), a shape of one strip of 4, the two sharing
// one coordinate set of 4 points, and a point light (quadratic attenuation
// 0.25).
Held<ZGroup> SmallSceneGraph();

// The archive of the graph below root.
Bytes SaveArchive(IZTypedObject* root);
// An archive whose one object is of the class, with an empty payload: what
// a file that names an action (which never writes itself) holds.
Bytes ArchiveNamingClass(ZuvClass* record);
// The root object read back from an archive (null on failure), held.
ZuvPtr<IZTypedObject> LoadObject(const Bytes& bytes, HRESULT* result = nullptr);
// The same for a container root.
Held<ZContainer> LoadArchive(const Bytes& bytes, HRESULT* result = nullptr);

// The text the descriptor prints for the container's field.
std::string FieldText(const ZFieldDescriptor* field, const ZContainer* container);
// The flattened descriptor of the container's class with this name (a test
// failure when there is none).
const ZFieldDescriptor* FieldOf(const ZContainer* container, const char* name);
// The element count of an array field.
uint32_t ArrayCount(const ZFieldDescriptor* field, const ZContainer* container);
