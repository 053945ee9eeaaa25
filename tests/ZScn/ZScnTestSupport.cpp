#include "ZScnTestSupport.h"

#include <gtest/gtest.h>

#include "IZStream.h"
#include "ZMField.h"
#include "ZMemoryStream.h"
#include "ZString.h"
#include "ZStringStream.h"
#include "ZTextStream.h"

Bytes SaveArchive(IZTypedObject* root) {
  ZuvPtr<IZMemoryMappedStream> memory(ZuvCreateMemoryStream(false));
  ZuvPtr<IZObjectOutputStream> writer(ZuvCreateBinaryObjectOutputStream());
  writer->SetStream(memory);
  EXPECT_EQ(writer->WriteObject(root, 0), S_OK);
  ZStreamStats stats{};
  memory->Stat(&stats);
  ZStreamBuffer buffer{};
  memory->GetBuffer(&buffer);
  return Bytes(buffer.data, buffer.data + stats.size);
}

ZuvPtr<IZTypedObject> LoadObject(const Bytes& bytes, HRESULT* result) {
  ZuvPtr<IZMemoryMappedStream> memory(
      ZuvCreateMemoryStream(bytes.data(), static_cast<uint32_t>(bytes.size())));
  ZuvPtr<IZObjectInputStream> reader(ZuvCreateBinaryObjectInputStream());
  reader->SetStream(memory);
  IZTypedObject* root = nullptr;
  HRESULT hr = reader->ReadObject(&root, 0);
  if (result) *result = hr;
  ZuvPtr<IZTypedObject> held;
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
  return std::string(result.GetText());
}

const ZFieldDescriptor* FieldOf(const ZContainer* container, const char* name) {
  const ZFieldDescriptor* field = container->GetContainerClass()->FindField(name);
  EXPECT_NE(field, nullptr) << name;
  return field;
}

uint32_t ArrayCount(const ZFieldDescriptor* field, const ZContainer* container) {
  const auto* countWord = *static_cast<const ZM<uint8_t>* const*>(field->FieldAddress(container));
  return countWord->GetCount();
}
