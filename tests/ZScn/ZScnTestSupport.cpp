/*
 * Provides the helpers shared by the scene tests. SaveArchive writes an object graph through the
 * binary object writer into a memory stream and copies out its bytes, and LoadObject reads such
 * bytes back through the binary reader. ArchiveNamingClass passes the writer a stack object that
 * reports only a class. The field helpers reach a container's fields through its class's
 * descriptors, and SmallSceneGraph builds one fixed scene.
 */
#include "ZScnTestSupport.h"

#include <gtest/gtest.h>

#include "IZStream.h"
#include "ZGeoSet.h"
#include "ZLight.h"
#include "ZMatrix.h"
#include "ZMField.h"
#include "ZMemoryStream.h"
#include "ZShape.h"
#include "ZString.h"
#include "ZStringStream.h"
#include "ZTextStream.h"

Bytes SaveArchive(IZTypedObject* root) {
  ZuvPtr<IZMemoryMappedStream> memory(ZuvCreateMemoryStream(false));
  ZuvPtr<IZObjectOutputStream> writer(ZuvCreateBinaryObjectOutputStream());
  writer->SetStream(memory);
  // A failed write becomes a test failure, but the bytes written so far are still returned.
  EXPECT_EQ(writer->WriteObject(root, 0), S_OK);
  ZStreamStats stats{};
  memory->Stat(&stats);
  ZStreamBuffer buffer{};
  memory->GetBuffer(&buffer);
  // The copy's length comes from the stream's Stat size, not from the buffer.
  return Bytes(buffer.data, buffer.data + stats.size);
}

Bytes ArchiveNamingClass(ZuvClass* record) {
  // Stands in for an object of the class: the writer asks only its class
  // and its payload.
  class StandIn final : public IZTypedObject {
   public:
    explicit StandIn(ZuvClass* record) : m_record(record) {}
    // Every interface id is answered with the object itself.
    HRESULT QueryInterface(REFIID, void** out) override {
      *out = this;
      return S_OK;
    }
    // The counts are fixed because the object lives on this function's stack and is never freed
    // through Release.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    ZuvClass* GetClass() override { return m_record; }
    HRESULT Write(IZObjectOutputStream*) override { return S_OK; }
    HRESULT Read(IZObjectInputStream*) override { return E_NOTIMPL; }

   private:
    ZuvClass* m_record;
  } standIn(record);
  return SaveArchive(&standIn);
}

ZuvPtr<IZTypedObject> LoadObject(const Bytes& bytes, HRESULT* result) {
  ZuvPtr<IZMemoryMappedStream> memory(
      ZuvCreateMemoryStream(bytes.data(), static_cast<uint32_t>(bytes.size())));
  ZuvPtr<IZObjectInputStream> reader(ZuvCreateBinaryObjectInputStream());
  reader->SetStream(memory);
  IZTypedObject* root = nullptr;
  HRESULT hr = reader->ReadObject(&root, 0);
  // The read's result is passed out even on failure, and root stays null unless the reader set it.
  if (result) *result = hr;
  ZuvPtr<IZTypedObject> held;
  // Attach adopts the reference the reader returned without adding another.
  held.Attach(root);
  return held;
}

Held<ZContainer> LoadArchive(const Bytes& bytes, HRESULT* result) {
  return Held<ZContainer>(ZuvContainerOf(LoadObject(bytes, result)));
}

std::string FieldText(const ZFieldDescriptor* field, const ZContainer* container) {
  ZString result;
  ZStringStream out(&result);
  ZTextStream text(&out);
  field->Write(text, container);
  // The descriptor writes its text form through the text stream into result.
  return std::string(result.GetText());
}

const ZFieldDescriptor* FieldOf(const ZContainer* container, const char* name) {
  const ZFieldDescriptor* field = container->GetContainerClass()->FindField(name);
  EXPECT_NE(field, nullptr) << name;
  return field;
}

uint32_t ArrayCount(const ZFieldDescriptor* field, const ZContainer* container) {
  // Reads the field's storage as a pointer to a ZM array, where the uint8_t element type serves
  // only to reach GetCount.
  const auto* countWord = *static_cast<const ZM<uint8_t>* const*>(field->FieldAddress(container));
  return countWord->GetCount();
}

Held<ZGroup> SmallSceneGraph() {
  Held<ZGroup> root = Make<ZGroup>();
  root->SetName(ZString("root"));
  Held<ZTransform> transform = Make<ZTransform>();
  transform->SetTranslate(ZVector3(1, 2, 3));
  transform->SetRotateOrder(kRotateOrderYXZ);
  root->SetCore(transform);

  Held<ZCoord3fSet> coords = Make<ZCoord3fSet>();
  const ZVector3 points[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  coords->m_Coord.Insert(0, points, 4);
  Held<ZIndexSet> indices = Make<ZIndexSet>();
  // Indices 0,1,2 and 2,1,3 make two triangles over the four corners of the unit square, matching
  // the primitive count of 2 set below.
  const uint16_t index[] = {0, 1, 2, 2, 1, 3};
  indices->m_Index.Insert(0, index, 6);
  indices->SetIndexAPIHandle(99);

  Held<ZIndexedTriangleSet> triangles = Make<ZIndexedTriangleSet>();
  triangles->SetCoordSet(coords);
  triangles->SetIndexSet(indices);
  triangles->SetPrimitiveCount(2);
  triangles->SetFlags(ZuvSetTransparencyMode(0x10, kTransparencyAlphaTested));
  Held<ZTriangleStripSet> strip = Make<ZTriangleStripSet>();
  strip->SetCoordSet(coords);
  // A single strip of length 4 uses all four shared points.
  const uint16_t lengths[] = {4};
  strip->m_StripLength.Insert(0, lengths, 1);

  Held<ZShape> shape = Make<ZShape>();
  shape->SetGeometry(triangles);
  shape->SetFlags(2);
  Held<ZShape> other = Make<ZShape>();
  other->SetGeometry(strip);
  Held<ZPointLight> light = Make<ZPointLight>();
  light->SetQuadraticAttenuation(0.25f);
  // The order here fixes the children: the triangle shape, then the strip shape, then the light.
  ZNode* const children[] = {shape, other, light};
  root->m_Children.Insert(0, children, 3);
  return root;
}
