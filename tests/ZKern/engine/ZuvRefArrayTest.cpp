// Reference arrays: growth, and exactly one reference per element.
#include <gtest/gtest.h>

#include <memory>

#include "ZuvRefArray.h"

namespace {

// Counts every AddRef and Release it gets.
class Counted final : public IUnknown {
 public:
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  // Post-increment returns the count before the increment and Release returns the count after, the
  // engine's convention.
  ULONG AddRef() override {
    ++addRefs;
    return static_cast<ULONG>(refs++);
  }
  ULONG Release() override {
    ++releases;
    return static_cast<ULONG>(--refs);
  }
  int refs = 0;
  // Call tallies kept apart from refs, so a test can zero them and count only later calls.
  int addRefs = 0;
  int releases = 0;
};

TEST(ZuvRefArray, GrowthStepDoubles) {
  ZuvRefArrayBase array;
  Counted item;
  struct Expect {
    int element;
    uint32_t capacity;
  } table[] = {{1, 4}, {4, 4}, {5, 8}, {8, 8}, {9, 16}, {16, 16}, {17, 32}};
  int n = 0;
  for (const Expect& e : table) {
    while (n < e.element) {
      array.Grow(array.GetCount() + 1);
      array.Insert(array.end(), &item);
      ++n;
    }
    EXPECT_EQ(array.GetCapacity(), e.capacity) << "at element " << e.element;
  }
  EXPECT_EQ(array.GetCount(), 17);
  EXPECT_EQ(item.refs, 17);
  // Releases all 17 references and frees the storage; the step reads 4 again afterwards.
  array.ReleaseData();
  EXPECT_EQ(item.refs, 0);
  EXPECT_EQ(array.GetGrowStep(), 4u);
  EXPECT_EQ(array.GetCapacity(), 0u);
}

TEST(ZuvRefArray, TheStepAndCapacityAreWideEnoughForLargeArrays) {
  ZuvRefArrayBase array;
  // Each call asks for one past capacity, so the step doubles fifteen times to 4 << 15 = 131072,
  // beyond what 16 bits hold.
  for (int i = 0; i < 15; ++i) array.Grow(static_cast<int32_t>(array.GetCapacity()) + 1);
  EXPECT_EQ(array.GetGrowStep(), 4u << 15);
  EXPECT_GT(array.GetCapacity(), 65535u);
  EXPECT_EQ(array.GetCount(), 0);
}

TEST(ZuvRefArray, SetSizeReleasesTheSurplusAndKeepsTheCapacity) {
  Counted items[5];
  ZuvRefArrayBase array;
  for (Counted& item : items) array.Add(&item);
  uint32_t capacity = array.GetCapacity();
  // Releases elements 2 to 4 and nulls their slots but keeps the storage.
  array.SetSize(2);
  EXPECT_EQ(array.GetCount(), 2);
  EXPECT_EQ(array.GetCapacity(), capacity);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(items[i].refs, i < 2 ? 1 : 0) << i;
  EXPECT_EQ(array.GetData()[2].Get(), nullptr);
  array.SetSize(10);  // grows to exactly 10 null slots beyond the two
  EXPECT_EQ(array.GetCapacity(), 10u);
  EXPECT_EQ(array[0].Get(), &items[0]);
  EXPECT_EQ(array[9].Get(), nullptr);
  // Count equals capacity, so nothing is trimmed; after SetSize(3) Shrink cuts capacity to 3.
  array.Shrink();
  EXPECT_EQ(array.GetCapacity(), 10u);
  array.SetSize(3);
  array.Shrink();
  EXPECT_EQ(array.GetCapacity(), 3u);
  EXPECT_EQ(items[0].refs, 1);
  EXPECT_EQ(items[1].refs, 1);
}

TEST(ZuvRefArray, EraseAndInsertKeepOrderAndReferences) {
  Counted a, b, c, x;
  ZuvRefArrayBase array;
  array.Add(&a);
  array.Add(&b);
  array.Add(&c);
  // The half-open range [1, 2) removes b, c moves down, and the slot it left is nulled.
  array.Erase(array.begin() + 1, array.begin() + 2);
  EXPECT_EQ(array.GetCount(), 2);
  EXPECT_EQ(array[0].Get(), &a);
  EXPECT_EQ(array[1].Get(), &c);
  EXPECT_EQ(array.GetData()[2].Get(), nullptr);
  EXPECT_EQ(b.refs, 0);

  array.Insert(array.begin(), &x);
  EXPECT_EQ(array.GetCount(), 3);
  EXPECT_EQ(array[0].Get(), &x);
  EXPECT_EQ(array[1].Get(), &a);
  EXPECT_EQ(array[2].Get(), &c);
  // A null element holds no reference and still shifts the later elements up.
  array.Insert(array.begin() + 1, nullptr);
  EXPECT_EQ(array.GetCount(), 4);
  EXPECT_EQ(array[1].Get(), nullptr);
  EXPECT_EQ(array[2].Get(), &a);
  for (Counted* item : {&a, &c, &x}) EXPECT_EQ(item->refs, 1);
}

TEST(ZuvRefArray, CopiesHoldTheirOwnReferencesAndEveryElementIsReleasedOnce) {
  Counted a, b;
  {
    ZuvRefArrayBase array;
    array.Add(&a);
    array.Add(&b);
    array.Add(&a);
    ZuvRefArrayBase copy(array);
    // array holds a twice and the copy takes its own two references: 4.
    EXPECT_EQ(a.refs, 4);
    std::unique_ptr<ZuvRefArrayBase> heapCopy(array.CreateCopy());
    EXPECT_EQ(a.refs, 6);
    ZuvRefArrayBase assigned;
    assigned.Add(&b);
    // Assignment releases assigned's b and takes array's elements: b is held once each by array,
    // copy, heapCopy and assigned, so 4.
    assigned = array;
    EXPECT_EQ(b.refs, 4);
    // Self-assignment leaves every count unchanged.
    assigned = assigned;
    EXPECT_EQ(b.refs, 4);
    // Zeroed so that only the releases at scope end are counted.
    a.addRefs = a.releases = 0;
  }
  // Four arrays held a twice each.
  EXPECT_EQ(a.refs, 0);
  EXPECT_EQ(a.releases, 8);
  EXPECT_EQ(a.addRefs, 0);
  EXPECT_EQ(b.refs, 0);
}

}  // namespace
