// An archive whose strings or objects the "ZString" or "ZContainer" arena
// cannot hold fails its load with E_OUTOFMEMORY and a line naming the arena,
// keeping nothing, instead of ending the process; it loads once there is
// room. And strings the table holds 65535 times over cost one copy, not one
// for each further holder, in an array and in a graph set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ArenaBlocks.h"
#include "IZuvmo.h"
#include "ZGraphSet.h"
#include "ZNode.h"
#include "ZPositionData.h"
#include "ZScnTestSupport.h"
#include "ZuvLogCapture.h"

namespace {

bool Logged(const ZuvLogCapture& log, const std::string& text) {
  for (const std::string& line : log.Lines())
    if (line.find(text) != std::string::npos) return true;
  return false;
}

// A graph set holding three named groups.
Bytes SetOfGroups() {
  ZuvPtr<IZGraphSet> set;
  EXPECT_EQ(ZuvGetZuvmo()->CreateInstance(CLSID_ZGraphSet, IID_IZGraphSet,
                                          reinterpret_cast<void**>(&set)),
            S_OK);
  for (const char* name : {"first", "second", "third"}) {
    Held<ZGroup> group = Make<ZGroup>();
    group->SetName(ZString(name));
    ZString text(name);
    EXPECT_EQ(set->Add(&kGraphSetKindGeometryGraph, group, &text), S_OK);
  }
  return SaveArchive(set);
}

// A graph set of that many entries without an object, each named "same"
// (the archive's one string).
Bytes SetOfNamesAlike(uint32_t entries) {
  ZuvPtr<IZGraphSet> set;
  EXPECT_EQ(ZuvGetZuvmo()->CreateInstance(CLSID_ZGraphSet, IID_IZGraphSet,
                                          reinterpret_cast<void**>(&set)),
            S_OK);
  ZString name("same");
  for (uint32_t i = 0; i < entries; ++i) {
    if (i % 60000 == 0) name = ZString("same");  // a new text before the count limit
    EXPECT_EQ(set->Add(&kGraphSetKindGeometryGraph, nullptr, &name), S_OK);
  }
  return SaveArchive(set);
}

}  // namespace

TEST(ZArchiveArena, AFullArenaFailsTheLoadWithItsNameAndTheLoadGoesOnceThereIsRoom) {
  const Bytes bytes = SetOfGroups();
  LoadObject(bytes);  // what a first load leaves for good
  for (const char* arena : {"ZString", "ZContainer"}) {
    SCOPED_TRACE(arena);
    const ArenaBlocks before;
    {
      FullArena full(arena);
      ASSERT_TRUE(full.Ready());
      ZuvLogCapture log;
      HRESULT hr = S_OK;
      EXPECT_FALSE(LoadObject(bytes, &hr));
      EXPECT_EQ(hr, E_OUTOFMEMORY);
      EXPECT_TRUE(Logged(log, std::string("refused: the '") + arena + "' arena is full"));
    }
    EXPECT_EQ(ArenaBlocks(), before);
    HRESULT hr = E_FAIL;
    ZuvPtr<IZGraphSet> set;
    ZuvPtr<IZTypedObject> root = LoadObject(bytes, &hr);
    ASSERT_EQ(hr, S_OK);
    ASSERT_TRUE(root);
    root->QueryInterface(IID_IZGraphSet, reinterpret_cast<void**>(&set));
    ASSERT_TRUE(set);
    EXPECT_EQ(set->GetCount(), 3u);
  }
}

// 200,000 names alike in an array (the table's one string, 1 byte a
// reference) share the table's string: one copy for every 65535 holders,
// not one for each holder past the first 65535.
TEST(ZArchiveArena, AStringHeldBeyondItsCountLimitIsCopiedOnceForTheHoldersAfter) {
  constexpr uint32_t kNames = 200000;
  Bytes bytes;
  {
    Held<ZPositionData> positions = Make<ZPositionData>();
    ZString* names = positions->m_Name.Edit(kNames, kZMFDiscard);
    names[0] = ZString("same");
    for (uint32_t i = 1; i < kNames; ++i) names[i] = names[i - 1];
    bytes = SaveArchive(positions);
  }
  const ArenaUse before = UseOf(ArenaNamed("ZString"));
  HRESULT hr = E_FAIL;
  Held<ZContainer> loaded = LoadArchive(bytes, &hr);
  ASSERT_EQ(hr, S_OK);
  ASSERT_TRUE(loaded);
  const auto* positions = static_cast<ZPositionData*>(loaded.Get());
  ASSERT_EQ(positions->m_Name.GetCount(), kNames);
  EXPECT_STREQ(positions->m_Name[kNames - 1].GetText(), "same");
  // The table's strings and four copies.
  EXPECT_LE(UseOf(ArenaNamed("ZString")).blocks, before.blocks + 8);
}

// A set of 200,000 entries of one name keeps sharing it as its entries are
// read, moved down by a removal and moved as the set grows: a few copies of
// the name, not one for every entry past the first 65535. Released, it
// gives every block back.
TEST(ZArchiveArena, AGraphSetSharesANameHeldBeyondItsCountLimit) {
  constexpr uint32_t kEntries = 200000;
  const Bytes bytes = SetOfNamesAlike(kEntries);
  const ArenaUse before = UseOf(ArenaNamed("ZString"));
  {
    HRESULT hr = E_FAIL;
    ZuvPtr<IZTypedObject> root = LoadObject(bytes, &hr);
    ASSERT_EQ(hr, S_OK);
    ZuvPtr<IZGraphSet> set;
    ASSERT_TRUE(root);
    root->QueryInterface(IID_IZGraphSet, reinterpret_cast<void**>(&set));
    ASSERT_TRUE(set);
    ASSERT_EQ(set->GetCount(), kEntries);
    EXPECT_LE(UseOf(ArenaNamed("ZString")).blocks, before.blocks + 8) << "read";
    EXPECT_EQ(set->RemoveAt(0), S_OK);
    EXPECT_LE(UseOf(ArenaNamed("ZString")).blocks, before.blocks + 8) << "moved down";
    ZString other("other");
    EXPECT_EQ(set->Add(&kGraphSetKindGraphSet, nullptr, &other), S_OK);
    EXPECT_LE(UseOf(ArenaNamed("ZString")).blocks, before.blocks + 9) << "grown";
    ZuvPtr<IZTypedObject> found;
    EXPECT_EQ(set->FindByName(&kGraphSetKindGraphSet, "other", &found), S_OK);
    EXPECT_EQ(set->CountOfKind(&kGraphSetKindGeometryGraph), kEntries - 1);
  }
  EXPECT_EQ(UseOf(ArenaNamed("ZString")), before);
}

// When the arena has room for the table's string but not for the copy its
// 65536th holder needs, the load fails with the arena's name, keeps
// nothing, and goes once there is room.
TEST(ZArchiveArena, ACopyOfASharedNameThatTheArenaRefusesFailsTheLoad) {
  const Bytes bytes = SetOfNamesAlike(70000);
  LoadObject(bytes);  // what a first load leaves for good
  const ArenaBlocks before;
  {
    // Room for the table's two strings ("same" and the empty one).
    FullArena full("ZString", sizeof(ZStringRep) + sizeof("same"), 2);
    ASSERT_TRUE(full.Ready());
    ZuvLogCapture log;
    HRESULT hr = S_OK;
    EXPECT_FALSE(LoadObject(bytes, &hr));
    EXPECT_EQ(hr, E_OUTOFMEMORY);
    EXPECT_TRUE(Logged(log, "held 65535 times, refused a copy for its next holder: the 'ZString' "
                            "arena is full"));
  }
  EXPECT_EQ(ArenaBlocks(), before);
  HRESULT hr = E_FAIL;
  EXPECT_TRUE(LoadObject(bytes, &hr));
  EXPECT_EQ(hr, S_OK);
}
