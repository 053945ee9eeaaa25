/*
 * Checks how locale names of the kind found in LANG become Windows locale identifiers, and which
 * environment variable decides the system locale. Each case gives the expected primary language
 * and sublanguage, read back through the standard LANGID macros. A helper class puts LC_ALL,
 * LC_MESSAGES and LANG back after the test that changes them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "win/kernel.h"

namespace {

TEST(Locale, LocaleNamesGiveTheLanguageAndSublanguage) {
  struct Case {
    const char* name;
    WORD primary;
    WORD sub;
  };
  const Case cases[] = {
      {"fr_CH.UTF-8", LANG_FRENCH, 4},      {"fr_FR.UTF-8", LANG_FRENCH, 1}, {"fr_BE", LANG_FRENCH, 2},
      {"de_AT.ISO-8859-1", LANG_GERMAN, 3}, {"de_CH", LANG_GERMAN, 2},      {"it_CH.utf8", LANG_ITALIAN, 2},
      {"it_IT", LANG_ITALIAN, 1},           {"nl_BE.UTF-8", LANG_DUTCH, 2}, {"nl_NL.UTF-8", LANG_DUTCH, 1},
      {"es_MX", LANG_SPANISH, 2},           {"ja_JP.UTF-8", LANG_JAPANESE, 1},
      {"pl_PL.UTF-8", LANG_POLISH, 1},      {"en_GB.UTF-8", LANG_ENGLISH, 2},
      // A modifier, no territory, an unknown territory: the default sublanguage.
      {"de_DE@euro", LANG_GERMAN, 1},       {"fr", LANG_FRENCH, 1},          {"fr_XX", LANG_FRENCH, 1},
      // Nothing known: English of the United States.
      {"C", LANG_ENGLISH, 1},               {"POSIX", LANG_ENGLISH, 1},      {"C.UTF-8", LANG_ENGLISH, 1},
      {"xx_YY", LANG_ENGLISH, 1},           {"", LANG_ENGLISH, 1},
  };
  for (const Case& c : cases) {
    const LCID lcid = ZwinLcidFromLocaleName(c.name);
    EXPECT_EQ(PRIMARYLANGID(LANGIDFROMLCID(lcid)), c.primary) << c.name;
    EXPECT_EQ(SUBLANGID(LANGIDFROMLCID(lcid)), c.sub) << c.name;
    // The sort bits above the language identifier stay zero, so each result is a bare LANGID.
    EXPECT_EQ(lcid >> 16, 0u) << c.name;
  }
  // Sublanguage 4 shifted up ten bits gives 0x1000, and French's primary 0x0C fills the low bits,
  // so the result is 0x100C.
  EXPECT_EQ(ZwinLcidFromLocaleName("fr_CH.UTF-8"), 0x100Cu);
  // A null name falls back like an unknown one: English 0x09 with sublanguage 1 gives 0x0409.
  EXPECT_EQ(ZwinLcidFromLocaleName(nullptr), 0x0409u);
}

// Puts the three locale variables back as they were.
class SavedLocaleVariables {
 public:
  // Records, for each variable, whether it was set at all, so the destructor can unset one that
  // was absent rather than set it to an empty string.
  SavedLocaleVariables() {
    for (int i = 0; i < 3; ++i) {
      const char* value = std::getenv(kNames[i]);
      m_set[i] = value != nullptr;
      if (value) m_values[i] = value;
    }
  }
  ~SavedLocaleVariables() {
    for (int i = 0; i < 3; ++i) {
      if (m_set[i]) setenv(kNames[i], m_values[i].c_str(), 1);
      else unsetenv(kNames[i]);
    }
  }
  static constexpr const char* kNames[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};

 private:
  bool m_set[3] = {};
  std::string m_values[3];
};

TEST(Locale, TheFirstOfLcAllLcMessagesAndLangThatIsSetIsTheSystemLocale) {
  SavedLocaleVariables saved;
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  unsetenv("LANG");
  EXPECT_EQ(GetSystemDefaultLCID(), 0x0409u);  // no variable at all
  setenv("LANG", "ja_JP.UTF-8", 1);
  EXPECT_EQ(GetSystemDefaultLCID(), 0x0411u);
  // LC_MESSAGES outranks LANG: Italian 0x10 with sublanguage 2 gives 0x0810.
  setenv("LC_MESSAGES", "it_CH.UTF-8", 1);
  EXPECT_EQ(GetSystemDefaultLCID(), 0x0810u);
  setenv("LC_ALL", "", 1);  // empty counts as not set
  EXPECT_EQ(GetSystemDefaultLCID(), 0x0810u);
  setenv("LC_ALL", "nl_BE.UTF-8", 1);
  EXPECT_EQ(GetSystemDefaultLCID(), 0x0813u);
  setenv("LC_ALL", "C", 1);
  EXPECT_EQ(GetSystemDefaultLCID(), 0x0409u);
}

}  // namespace
