// The game's configuration export as the engine reads it (the test program
// exports the game's table), the television standard switching its two
// values, and the platform settings' setters.
#include <gtest/gtest.h>

#include <cstring>

#include "ZuvConfig.h"
#include "app/ConfigExport.h"
#include "app/PlatformSettings.h"

namespace {

// Puts the program-wide settings back after a test that changes them.
class PlatformSettingsTest : public ::testing::Test {
 protected:
  // Restores the copy taken when the fixture was built, before the test body ran.
  void TearDown() override { g_PlatformSettings = m_saved; }

 private:
  // Initialised when the fixture object is constructed, so it holds the settings as they were
  // before the test.
  PlatformSettings m_saved = g_PlatformSettings;
};

TEST(ConfigExport, TheEngineFindsEveryPairOfTheTableIgnoringCase) {
  // The expected names and values, in the order the exported table must hold them.
  const struct {
    const char* name;
    uint32_t value;
  } table[] = {
      {"ZUV.NTSC", 0},
      {"ps2gl.ScreenWidth", 640},
      {"ps2gl.ScreenHeight", 512},
      {"ps2gl.ScreenDepth", 24},
      {"ps2gl.ZBufferDepth", 16},
      {"ps2gl.fieldmode", 1},
      {"ps2gl.2circuit", 1},
      {"ps2gl.DMA.ArenaSize", 1065536},
      {"ps2gl.DList.ArenaSize", 10000},
      {"ps2gl.MaxDmaPacketSize", 16384},
      {"ps2gl.ImmVertexBufferSize", 64},
      {"ZScnPS2.TempGeomBufferSize", 262144},
      {"ps2.keyboard", 0},
      {"ps2.mouse", 0},
      {"GameModes.ArenaSize", 256000},
      {"BaseEntity.ArenaSize", 786432},
      {"ZString.ArenaSize", 512000},
      {"ZContainer.ArenaSize", 6000000},
      {"MField.ArenaSize", 80000000},
  };
  // The table itself, in order, ended by a pair without a name.
  const ZuvConfigVarEntry* pairs = ZuvGetHostConfigTable();
  // The host table and the one the client export returns are the same array; a null argument is
  // accepted.
  ASSERT_EQ(pairs, ZuvClientExportConfigVars(nullptr));
  // Names are compared here by position; the values are checked through the lookup below.
  for (int i = 0; i < kGameConfigPairCount; ++i) EXPECT_STREQ(pairs[i].name, table[i].name);
  // The end is marked by a pair whose name and value are both null, right after the last game
  // pair.
  EXPECT_EQ(pairs[kGameConfigPairCount].name, nullptr);
  EXPECT_EQ(pairs[kGameConfigPairCount].value, nullptr);

  for (const auto& row : table) {
    // Seeded with a value none of the rows has, so a lookup that answered S_OK without writing
    // would fail.
    uint32_t value = 0xDEADBEEF;
    EXPECT_EQ(ZuvGetInternalConfigVar(row.name, value), S_OK) << row.name;
    EXPECT_EQ(value, row.value) << row.name;
    std::string upper = row.name;
    // The cast to unsigned char keeps std::toupper defined for bytes above 127.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    value = 0xDEADBEEF;
    EXPECT_EQ(ZuvGetInternalConfigVar(upper.c_str(), value), S_OK) << upper;
    EXPECT_EQ(value, row.value) << upper;
  }
  // A failed lookup answers E_FAIL and leaves the output as it was.
  uint32_t untouched = 7;
  EXPECT_EQ(ZuvGetInternalConfigVar("Nothing.ArenaSize", untouched), E_FAIL);
  EXPECT_EQ(untouched, 7u);
}

TEST_F(PlatformSettingsTest, NtscSwitchesTheTwoValuesAtEveryCall) {
  // Seeded with 9 so an unanswered lookup shows.
  uint32_t ntsc = 9, height = 9;
  ASSERT_EQ(g_PlatformSettings.SetTvStandard("NTSC"), 0);
  ZuvGetInternalConfigVar("ZUV.NTSC", ntsc);
  ZuvGetInternalConfigVar("ps2gl.ScreenHeight", height);
  // NTSC sets the flag to 1 and the height to 448; PAL puts back 0 and 512, the values in the
  // table.
  EXPECT_EQ(ntsc, 1u);
  EXPECT_EQ(height, 448u);
  g_PlatformSettings.SetTvStandard("PAL");
  ZuvGetInternalConfigVar("ZUV.NTSC", ntsc);
  ZuvGetInternalConfigVar("ps2gl.ScreenHeight", height);
  EXPECT_EQ(ntsc, 0u);
  EXPECT_EQ(height, 512u);
}

TEST_F(PlatformSettingsTest, TheSettersTakeExactNamesAndLeaveEmptyTextAlone) {
  PlatformSettings& settings = g_PlatformSettings;
  settings.SetTvStandard("NTSC");
  // Empty and null text leave the standard as set.
  settings.SetTvStandard("");
  settings.SetTvStandard(nullptr);
  EXPECT_TRUE(settings.IsNtsc());
  // A name that does not match exactly, here in small letters, is taken as not NTSC rather than
  // ignored.
  settings.SetTvStandard("ntsc");
  EXPECT_FALSE(settings.IsNtsc()) << "the comparison is exact";

  const struct {
    const char* name;
    int code;
  } languages[] = {{"JAPANESE", 9}, {"FRENCH", 2}, {"GERMAN", 3},  {"ITALIAN", 4}, {"SPANISH", 5},
                   {"GERMANY", 1},  {"german", 1}, {"ENGLISH", 1}, {"", 1},        {nullptr, 1}};
  for (const auto& language : languages) {
    // Setting FRENCH before each name shows that the code-1 cases reset the language instead of
    // keeping the earlier one.
    settings.SetLanguage("FRENCH");
    // Any name outside the five exact capitals gives 1, and unlike SetTvStandard, empty and null
    // text give 1 too.
    settings.SetLanguage(language.name);
    EXPECT_EQ(settings.GetLanguage(), language.code) << (language.name ? language.name : "null");
  }

  // Kept so the text can be compared after the empty and null calls, which must leave it.
  const char* before = "SLES-12345";
  settings.SetProductCode(before);
  settings.SetProductCode("");
  settings.SetProductCode(nullptr);
  EXPECT_STREQ(settings.GetProductCode(), before);
  // 26 letters go in; only the first 15 are kept.
  settings.SetProductCode("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  EXPECT_STREQ(settings.GetProductCode(), "ABCDEFGHIJKLMNO") << "cut at 15 characters";
  EXPECT_EQ(std::strlen(settings.GetProductCode()), 15u);
}

}  // namespace
