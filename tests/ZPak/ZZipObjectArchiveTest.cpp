// An object archive packed in a zip file loads straight from the entry
// stream, which cannot seek but tells its size.
#include <gtest/gtest.h>

#include "IZObjectStream.h"
#include "IZTypedObject.h"
#include "ZKernUnit.h"
#include "ZString.h"
#include "ZZipArchive.h"
#include "ZZipManager.h"
#include "ZipTestSupport.h"
#include "ZuvObject.h"

namespace {

inline constexpr CLSID CLSID_ZPakTestThing = ZuvGuid("DC5E530A-88AA-4060-9E3A-F4743D7DF1FE");

// A typed object whose Write stores the value and then the name; Read takes them back in that same
// order, so the two must change together.
class ZPakTestThing final : public ZuvObjectRootBase, public IZTypedObject {
  ZUV_DECLARE_CLASS(ZPakTestThing)

  ZuvClass* GetClass() override { return &c_class; }
  // Stops at the first failing write and returns its result; on success the string write's result
  // is returned.
  HRESULT Write(IZObjectOutputStream* stream) override {
    HRESULT hr = stream->WriteInt32(value);
    return SUCCEEDED(hr) ? stream->WriteString(name) : hr;
  }
  HRESULT Read(IZObjectInputStream* stream) override {
    HRESULT hr = stream->ReadInt32(&value);
    return SUCCEEDED(hr) ? stream->ReadString(name) : hr;
  }

  int32_t value = 0;
  ZString name;

 private:
  // Construction and destruction are private, so the test makes it through ZuvClassAccess::New and
  // ends it with Release.
  ZPakTestThing() = default;
  ~ZPakTestThing() = default;
};

}  // namespace

ZUV_IMPLEMENT_CLASS(ZPakTestThing, ZPakTestThing, CLSID_ZPakTestThing, g_ZKernUnit,
                    kComponentCategoryClass, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZPakTestThing)
  ZUV_INTERFACE_ENTRY(IZTypedObject)
ZUV_END_INTERFACE_MAP()

namespace {

TEST(ZZipObjectArchive, AnArchiveInAZipLoadsFromItsEntryStream) {
  ZuvPtr<ZPakTestThing> thing(ZuvClassAccess::New<ZPakTestThing>());
  thing->value = 1234;
  thing->name = "packed";
  // The object goes to a memory stream first; its buffer's first stats.size bytes become the bytes
  // of the zip entry.
  ZuvPtr<IZMemoryMappedStream> memory(ZuvCreateMemoryStream(false));
  ZuvPtr<IZObjectOutputStream> writer(ZuvCreateBinaryObjectOutputStream());
  ASSERT_EQ(writer->SetStream(memory), S_OK);
  ASSERT_EQ(writer->WriteObject(thing, 0), S_OK);
  ZStreamStats stats{};
  memory->Stat(&stats);
  ZStreamBuffer buffer{};
  memory->GetBuffer(&buffer);
  std::string archive(reinterpret_cast<const char*>(buffer.data), stats.size);

  // Method 8 packs the entry deflated and 0 packs it stored, so both kinds of entry stream feed
  // the reader.
  for (uint16_t method : {uint16_t{8}, uint16_t{0}}) {
    ZuvPtr<IZStream> source = StreamOf(BuildZip({{"scene.zuv", archive, method}}));
    ZZipArchive* raw = nullptr;
    ASSERT_EQ(ZZipManager::GetInstance()->OpenArchive(source, &raw), S_OK);
    ZuvPtr<ZZipArchive> zip;
    zip.Attach(raw);
    IZStream* entry = nullptr;
    // Upper case still finds "scene.zuv", since lookups ignore letter case.
    ASSERT_EQ(zip->OpenStream("SCENE.ZUV", kZuvModeRead, &entry), S_OK);
    ZuvPtr<IZObjectInputStream> reader(ZuvCreateBinaryObjectInputStream());
    ASSERT_EQ(reader->SetStream(entry), S_OK);
    // Only the test's own reference is dropped here; from now on the entry is read through the
    // reader.
    entry->Release();
    IZTypedObject* root = nullptr;
    ASSERT_EQ(reader->ReadObject(&root, 0), S_OK) << method;
    // The cast holds because the one object written was a ZPakTestThing.
    auto* loaded = static_cast<ZPakTestThing*>(root);
    EXPECT_EQ(loaded->value, 1234);
    EXPECT_EQ(loaded->name, "packed");
    root->Release();
  }
}

}  // namespace
