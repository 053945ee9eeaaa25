// Configuration variables: the store and its typed reads, the host's table
// (EngineTestHost.cpp) and the engine's home folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "IZuvmo.h"
#include "ZConfigDb.h"
#include "ZuvConfig.h"

namespace {

// Sets a variable for one test and removes it again.
class ScopedVar {
 public:
  // Stores the value through ZuvSetConfigVar and expects S_OK; only the name pointer is kept for
  // the destructor, and every caller here passes a string literal.
  ScopedVar(const char* name, const char* value) : m_name(name) {
    EXPECT_EQ(ZuvSetConfigVar(name, ZString(value)), S_OK);
  }
  // Removes the variable straight from the store so no later test sees it.
  ~ScopedVar() { ZConfigDb::GetStore()->Remove(m_name); }
  ScopedVar(const ScopedVar&) = delete;
  ScopedVar& operator=(const ScopedVar&) = delete;

 private:
  const char* m_name;
};

// A missing name reads as an empty string; each typed read returns E_FAIL without touching its
// output, and removing it also gives E_FAIL.
TEST(ZuvConfig, AMissingVariableIsEmptyAndLeavesTypedOutputsAlone) {
  EXPECT_EQ(ZuvGetConfigVar("Missing"), "");
  float f = 1.5f;
  bool b = true;
  uint32_t u = 7;
  int32_t i = -7;
  EXPECT_EQ(ZuvGetConfigVar("Missing", f), E_FAIL);
  EXPECT_EQ(ZuvGetConfigVar("Missing", b), E_FAIL);
  EXPECT_EQ(ZuvGetConfigVar("Missing", u), E_FAIL);
  EXPECT_EQ(ZuvGetConfigVar("Missing", i), E_FAIL);
  EXPECT_EQ(f, 1.5f);
  EXPECT_TRUE(b);
  EXPECT_EQ(u, 7u);
  EXPECT_EQ(i, -7);
  EXPECT_EQ(ZConfigDb::GetStore()->Remove("Missing"), E_FAIL);
}

TEST(ZuvConfig, TypedReads) {
  // True and false match in any letter case; other text reads as a number, nonzero being true, so
  // "-1" and " 3" are true while "abc" and "" are false.
  struct BoolCase {
    const char* text;
    bool value;
  } bools[] = {{"true", true}, {"TrUe", true}, {"FALSE", false}, {"false", false},
               {"2", true},    {"0", false},   {"abc", false},   {"", false},
               {"-1", true},   {" 3", true}};
  for (const BoolCase& c : bools) {
    ScopedVar var("flag", c.text);
    // Starting from the opposite value makes a read that left the output unchanged fail the check.
    bool value = !c.value;
    EXPECT_EQ(ZuvGetConfigVar("flag", value), S_OK) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }

  // Each read succeeds even on poor text: "-1" wraps to 0xFFFFFFFF unsigned, trailing text after
  // "12" is ignored, integer reads stop at the point of "2.5", and "abc" gives zero.
  struct NumberCase {
    const char* text;
    uint32_t unsignedValue;
    int32_t signedValue;
    float floatValue;
  } numbers[] = {{"42", 42, 42, 42.0f},
                 {"-1", 0xFFFFFFFFu, -1, -1.0f},
                 {"12abc", 12, 12, 12.0f},
                 {"2.5", 2, 2, 2.5f},
                 {"abc", 0, 0, 0.0f}};
  for (const NumberCase& c : numbers) {
    ScopedVar var("number", c.text);
    // 99 is a sentinel that no expected value equals, so an unset output shows up.
    uint32_t u = 99;
    int32_t i = 99;
    float f = 99;
    EXPECT_EQ(ZuvGetConfigVar("number", u), S_OK);
    EXPECT_EQ(ZuvGetConfigVar("number", i), S_OK);
    EXPECT_EQ(ZuvGetConfigVar("number", f), S_OK);
    EXPECT_EQ(u, c.unsignedValue) << c.text;
    EXPECT_EQ(i, c.signedValue) << c.text;
    EXPECT_FLOAT_EQ(f, c.floatValue) << c.text;
  }
}

// Names differing only in case are separate variables, and a third casing finds neither.
TEST(ZuvConfig, TheStoreIsCaseSensitive) {
  ScopedVar upper("Volume", "loud");
  ScopedVar lower("volume", "soft");
  EXPECT_EQ(ZuvGetConfigVar("Volume"), "loud");
  EXPECT_EQ(ZuvGetConfigVar("volume"), "soft");
  EXPECT_EQ(ZuvGetConfigVar("VOLUME"), "");
}

// The values come from the host's table in EngineTestHost.cpp.
TEST(ZuvConfig, TheStoreTakesEveryPairOfTheHostTable) {
  EXPECT_EQ(ZuvGetConfigVar("ZString.ArenaSize"), "4194304");
  EXPECT_EQ(ZuvGetConfigVar("Medium.ArenaSize"), "262144");
  // The text read keeps the leading spaces and trailing letters, while the integer read skips the
  // spaces and stops at "xyz", giving 42.
  EXPECT_EQ(ZuvGetConfigVar("Spaced.Value"), "  42xyz");  // the last pair, as text
  EXPECT_EQ(ZuvGetConfigVar("spaced.value"), "");
  int32_t value = 0;
  EXPECT_EQ(ZuvGetConfigVar("Spaced.Value", value), S_OK);
  EXPECT_EQ(value, 42);
}

TEST(ZuvConfig, HomeIsTheVariableElseZuvElseTheWorkingFolder) {
  // The environment's ZUV is copied so the end of the test can put it back as it was.
  const char* saved = std::getenv("ZUV");
  std::string savedZuv = saved ? saved : "";
  ZConfigDb* store = ZConfigDb::GetStore();
  ASSERT_NE(store, nullptr);

  // Neither set: "." (the user's HOME never counts), stored for later.
  unsetenv("ZUV");
  store->Remove("HOME");
  EXPECT_EQ(ZuvGetHome(), ".");
  EXPECT_EQ(ZuvGetConfigVar("HOME"), ".");
  // Once HOME is stored, changing ZUV has no effect until HOME is removed.
  setenv("ZUV", "/elsewhere", 1);
  EXPECT_EQ(ZuvGetHome(), ".");

  store->Remove("HOME");
  EXPECT_EQ(ZuvGetHome(), "/elsewhere");
  EXPECT_EQ(ZuvGetConfigVar("HOME"), "/elsewhere");
  // A HOME set directly in the store overrides the value taken from ZUV.
  EXPECT_EQ(ZuvSetConfigVar("HOME", ZString("/games/home")), S_OK);
  EXPECT_EQ(ZuvGetHome(), "/games/home");

  // Removes the stored HOME and restores ZUV, so other tests start from the environment they had.
  store->Remove("HOME");
  if (saved) {
    setenv("ZUV", savedZuv.c_str(), 1);
  } else {
    unsetenv("ZUV");
  }
}

// The store is one object, reached through GetStore and the object manager, and its Load and Save
// return E_NOTIMPL.
TEST(ZConfigDb, IsTheObjectManagersSingleton) {
  ZConfigDb* store = ZConfigDb::GetStore();
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(ZConfigDb::GetStore(), store);
  EXPECT_EQ(ZuvGetZuvmo()->GetSingleton(CLSID_ZConfigDb), static_cast<IUnknown*>(store));
  EXPECT_EQ(store->GetClass(), &ZConfigDb::c_class);
  EXPECT_EQ(ZConfigDb::c_class.GetCategory(), kComponentCategorySingleton);
  EXPECT_STREQ(ZConfigDb::c_class.GetClassName(), "ZConfigDb");
  EXPECT_EQ(store->Load(nullptr), E_NOTIMPL);
  EXPECT_EQ(store->Save(nullptr), E_NOTIMPL);
}

}  // namespace
