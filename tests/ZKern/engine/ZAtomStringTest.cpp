// Atom strings: interning, counts, the free list, saturation, a full table
// and atoms used while no manager exists.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ZAtomString.h"
#include "ZString.h"

namespace {

// EXPECT_NE only records a null manager; the reference that follows still needs one, so the test
// that clears the manager puts it back before these helpers run again.
ZAtomStringManager& Manager() {
  ZAtomStringManager* manager = ZAtomStringManager::GetManager();
  EXPECT_NE(manager, nullptr);
  return *manager;
}

// An entry's count as it stands; a handle that GetEntry finds no entry for, such as one past the
// table, reads as 0.
uint16_t CountOf(uint16_t handle) {
  const ZAtomStringManager::Entry* entry = Manager().GetEntry(handle);
  return entry ? entry->refCount : 0;
}

// The text goes through ZString, so an atom made while no manager exists reads here as "".
std::string TextOf(const ZAtomString& atom) { return ZString(atom).GetText(); }

TEST(ZAtomString, EqualTextsShareOneCountedEntryThatTheLastReleaseFrees) {
  uint16_t handle;
  {
    // Two atoms made from equal texts intern once: one handle, counted twice.
    ZAtomString first(ZString("atom-shared"));
    ZAtomString second(ZString("atom-shared"));
    handle = first.GetHandle();
    EXPECT_NE(handle, 0);
    EXPECT_EQ(second.GetHandle(), handle);
    EXPECT_EQ(CountOf(handle), 2);
    EXPECT_EQ(TextOf(second), "atom-shared");
    EXPECT_EQ(Manager().GetAtomString(handle), "atom-shared");

    // Copying adds a reference to the same entry rather than interning again: 2 becomes 3.
    ZAtomString copy(first);
    EXPECT_EQ(CountOf(handle), 3);
  }
  // Freed: the text is gone and the entry heads the free list.
  EXPECT_EQ(Manager().GetAtomString(handle), "");
  // The entry is still in the table after its last release, which is why GetEntry still finds it,
  // but its text has been cleared.
  EXPECT_EQ(Manager().GetEntry(handle)->text, "");
}

TEST(ZAtomString, TheEmptyTextIsHandleZero) {
  // The empty text never takes an entry: it is handle 0, like Null and a default atom.
  ZAtomString empty(ZString(""));
  EXPECT_EQ(empty.GetHandle(), 0);
  EXPECT_EQ(ZAtomString::Null.GetHandle(), 0);
  EXPECT_EQ(ZAtomString().GetHandle(), 0);
  EXPECT_EQ(TextOf(empty), "");
  EXPECT_TRUE(empty == ZAtomString::Null);
}

TEST(ZAtomString, FreedHandlesAreReusedBeforeTheTableGrows) {
  // Take every free entry that earlier atoms left, until a text lands at
  // the end of the table.
  std::vector<ZAtomString> drain;
  // The vector keeps every drained atom alive, so none goes back to the free list; the loop ends
  // once a new atom's handle equals the entry count, that is, once it was added at the end and
  // nothing free was left.
  do {
    drain.emplace_back(ZString(("atom-drain-" + std::to_string(drain.size())).c_str()));
  } while (drain.back().GetHandle() != Manager().GetAtomCount());

  // Held through a pointer so that it can be destroyed mid-test: reset drops its count to 0 and
  // puts its handle at the head of the free list.
  auto released = std::make_unique<ZAtomString>(ZString("atom-reuse-old"));
  uint16_t freed = released->GetHandle();
  released.reset();
  uint32_t entries = Manager().GetAtomCount();

  ZAtomString reused(ZString("atom-reuse-new"));
  EXPECT_EQ(reused.GetHandle(), freed);
  EXPECT_EQ(TextOf(reused), "atom-reuse-new");
  EXPECT_EQ(CountOf(freed), 1);
  EXPECT_EQ(Manager().GetAtomCount(), entries);

  // With the free list empty, the next text takes a new entry at the end.
  ZAtomString fresh(ZString("atom-reuse-third"));
  // Handles start at 1, so a table of n entries ends at handle n; with n = 50 the new text gets 51
  // and the count becomes 51.
  EXPECT_EQ(fresh.GetHandle(), entries + 1);
  EXPECT_EQ(Manager().GetAtomCount(), entries + 1);
}

TEST(ZAtomString, HandlesBeyondTheTableReadAsEmpty) {
  // The first handle past the last entry.
  uint32_t end = Manager().GetAtomCount() + 1;
  EXPECT_EQ(Manager().GetAtomString(static_cast<uint16_t>(end)), "");
  EXPECT_EQ(Manager().GetAtomString(0xFFFF), "");
  EXPECT_EQ(Manager().GetEntry(0xFFFF), nullptr);
}

TEST(ZAtomString, AssignmentsKeepCountsRight) {
  ZAtomString a(ZString("atom-assign-a"));
  ZAtomString b(ZString("atom-assign-b"));
  uint16_t ha = a.GetHandle();
  uint16_t hb = b.GetHandle();

  ZAtomString& self = a;
  // Assigning an atom to itself must not release the only reference first: the count stays at 1.
  a = self;
  EXPECT_EQ(CountOf(ha), 1);
  // Re-interning its own text gives the same handle, and the count stays at 1 rather than going to
  // 2 or 0.
  a = ZString("atom-assign-a");  // its own text
  EXPECT_EQ(a.GetHandle(), ha);
  EXPECT_EQ(CountOf(ha), 1);

  // Dropping a's only reference to ha frees that entry while hb gains one.
  a = b;
  EXPECT_EQ(a.GetHandle(), hb);
  EXPECT_EQ(CountOf(hb), 2);
  EXPECT_EQ(Manager().GetAtomString(ha), "");  // released to 0

  b = ZString("atom-assign-c");
  EXPECT_EQ(CountOf(hb), 1);
  EXPECT_EQ(TextOf(b), "atom-assign-c");
}

TEST(ZAtomString, ACountThatReachesItsLimitStaysThere) {
  ZAtomString first(ZString("atom-saturated"));
  uint16_t handle = first.GetHandle();
  {
    // The count is a uint16_t, so 70000 copies go past what it can hold; it stops at kMaxRefCount
    // instead of wrapping.
    std::vector<ZAtomString> holders(70000, first);
    EXPECT_EQ(CountOf(handle), ZAtomStringManager::kMaxRefCount);
  }
  // The holders no longer know how many they were: the entry stays.
  EXPECT_EQ(CountOf(handle), ZAtomStringManager::kMaxRefCount);
  EXPECT_EQ(TextOf(first), "atom-saturated");
}

TEST(ZAtomString, AtomsWithoutAManagerAreEmptyAndHarmless) {
  ZAtomString held(ZString("atom-held"));
  uint16_t handle = held.GetHandle();
  ZAtomStringManager* manager = ZAtomStringManager::GetManager();
  // With no manager, atoms get handle 0 and copies or assignments touch no entry; held's count
  // must read 1 once the manager is back.
  ZAtomStringManager::SetManager(nullptr);
  {
    ZAtomString made(ZString("atom-no-manager"));
    EXPECT_EQ(made.GetHandle(), 0);
    EXPECT_EQ(TextOf(made), "");
    ZAtomString copy(held);
    copy = ZString("other");
    EXPECT_EQ(copy.GetHandle(), 0);
  }
  ZAtomStringManager::SetManager(manager);
  EXPECT_EQ(CountOf(handle), 1);
  EXPECT_EQ(TextOf(held), "atom-held");
}

TEST(ZAtomStringDeathTest, AFullTableIsAFatalError) {
  // The threadsafe style runs the death test in a freshly started child process; the exit code is
  // compared after masking to 8 bits, as a process exit status keeps only its low byte.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Reserving first means the vector never reallocates while the table fills; the distinct texts
  // "0", "1", … ask for kMaxEntries new entries, which must end the process with that message.
  EXPECT_EXIT(
      {
        std::vector<ZAtomString> atoms;
        atoms.reserve(ZAtomStringManager::kMaxEntries);
        for (uint32_t i = 0; i < ZAtomStringManager::kMaxEntries; ++i)
          atoms.emplace_back(ZString(std::to_string(i).c_str()));
      },
      ::testing::ExitedWithCode(999 & 0xFF), "Atom string table full");
}

}  // namespace
