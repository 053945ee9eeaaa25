// An archive that names a class no loaded library registers: the reader
// creates it through the object manager, which finds the plug-in ZArcPlugDLL
// in the class database of a temporary engine home and loads it while the
// archive is being read. Runs in a fresh process, since a loaded plug-in
// stays loaded.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../engine/ArchiveBytes.h"
#include "../engine/StreamTestSupport.h"
#include "IZObjectStream.h"
#include "StartupTestSupport.h"
#include "ZArcPlug.h"
#include "ZMemoryStream.h"
#include "ZUnit.h"
#include "ZuvConfig.h"
#include "ZuvEngine.h"
#include "ZuvPtr.h"

namespace {

void AClassOfAPlugInLoadsWhileAnArchiveIsReadScenario() {
  TempFolder home;
  std::filesystem::create_directories(home.PathOf("bin"));
  std::filesystem::create_symlink(std::string(ZUV_KERN_PLUGIN_BIN) + "/ZArcPlugDLL.so",
                                  home.PathOf("bin/ZArcPlugDLL.so"));
  ASSERT_EQ(ZuvInitialize(0), S_OK);
  ASSERT_EQ(ZuvSetConfigVar("HOME", ZString(home.Path().c_str())), S_OK);
  ASSERT_EQ(ZUnit::FindUnit("ZArcPlug"), nullptr);

  // Two objects of the plug-in's class; the second (the root) is the one
  // the object manager creates, the first comes from its class record.
  ArchiveImage image;
  image.types = {{CLSID_ZArcPlugThing, "ZArcPlugThing", 2}};
  image.root = 2;
  image.strings = {"", "first", "second"};
  PutU32(image.payload, 41);
  PutCount(image.payload, 1);
  PutU32(image.payload, 42);
  PutCount(image.payload, 2);
  Bytes bytes = image.Build();

  {
    ZuvPtr<IZMemoryMappedStream> memory(
        ZuvCreateMemoryStream(bytes.data(), static_cast<uint32_t>(bytes.size())));
    ZuvPtr<IZObjectInputStream> reader(ZuvCreateBinaryObjectInputStream());
    ASSERT_EQ(reader->SetStream(memory), S_OK);
    void* out = nullptr;
    ASSERT_EQ(reader->ReadInterface(&out, IID_IZArcPlugThing), S_OK);
    ZuvPtr<IZArcPlugThing> thing;
    thing.Attach(static_cast<IZArcPlugThing*>(out));
    EXPECT_EQ(thing->Value(), 42);
    EXPECT_EQ(thing->Name(), "second");
  }
  ZUnit* unit = ZUnit::FindUnit("ZArcPlug");
  ASSERT_NE(unit, nullptr);
  EXPECT_TRUE(unit->IsInitialized());
  EXPECT_TRUE(unit->IsLoadedByClassDb());
  ZuvCleanup();
}

TEST(ObjectArchive, AClassOfAPlugInLoadsWhileAnArchiveIsRead) {
  RunInFreshProcess(&AClassOfAPlugInLoadsWhileAnArchiveIsReadScenario);
}

}  // namespace
