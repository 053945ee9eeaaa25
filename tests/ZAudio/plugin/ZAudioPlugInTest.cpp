// The sound library is a plug-in: nothing links against it. Asking the
// object manager for the audio manager's class id finds ZAudioDLL through
// the class database of the engine's home and loads it; the program knows
// the manager only through the header of its interface.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "IZAudioManager.h"
#include "IZuvmo.h"
#include "ZUnit.h"
#include "ZuvConfig.h"
#include "ZuvEngine.h"
#include "ZuvPtr.h"

namespace {

TEST(ZAudioPlugIn, TheAudioManagerLoadsItsLibraryByClassId) {
  std::string pattern = (std::filesystem::temp_directory_path() / "zaudio-home-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path home = pattern;
  std::filesystem::create_directories(home / "bin");
  std::filesystem::create_symlink(std::string(ZUV_AUDIO_PLUGIN_BIN) + "/ZAudioDLL.so",
                                  home / "bin" / "ZAudioDLL.so");

  ASSERT_EQ(ZuvInitialize(0), S_OK);
  ASSERT_EQ(ZuvSetConfigVar("HOME", ZString(home.string().c_str())), S_OK);
  ASSERT_EQ(ZUnit::FindUnit("ZAudio"), nullptr);
  {
    IZAudioManager* raw = nullptr;
    ASSERT_EQ(ZuvGetZuvmo()->CreateInstance(CLSID_ZAudioManager, IID_IZAudioManager,
                                            reinterpret_cast<void**>(&raw)),
              S_OK);
    ZuvPtr<IZAudioManager> manager;
    manager.Attach(raw);
    ZUnit* unit = ZUnit::FindUnit("ZAudio");
    ASSERT_NE(unit, nullptr);
    EXPECT_TRUE(unit->IsInitialized());
    EXPECT_TRUE(unit->IsLoadedByClassDb());

    // Without devices the manager starts on any machine.
    int32_t off = 0;
    EXPECT_EQ(manager->SetProperty(kAudioPropertySamples, &off), 1);
    EXPECT_EQ(manager->SetProperty(kAudioPropertyMusic, &off), S_OK);
    EXPECT_EQ(manager->Initialize(), S_OK);
    EXPECT_EQ(manager->PlaySoundByName("Anything"), nullptr);
    EXPECT_EQ(manager->Shutdown(), S_OK);
  }
  ZuvCleanup();
  std::error_code ignored;
  std::filesystem::remove_all(home, ignored);
}

}  // namespace
