// Component data filed by category, and records that leave with their
// library.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ZComponentRegistry.h"
#include "ZuvGuid.h"

namespace {

// Two owner ids let the test check that the iterator yields only the records of the owner it was
// given.
inline constexpr GUID kOwner = ZuvGuid("7E0D5A61-0000-4000-8000-000000000001");
inline constexpr GUID kOtherOwner = ZuvGuid("7E0D5A61-0000-4000-8000-000000000002");

// Counts calls to the init callback; the test zeroes it just before InitComponentData so only that
// filing is counted.
int c_inits = 0;
HRESULT CountInit(const ZComponentData*) {
  ++c_inits;
  return S_OK;
}

// Builds an event-category record whose init callback is CountInit; passing next links records
// into a chain that one registration files together.
ZComponentData Record(const char* name, const GUID* owner, ZComponentData* next = nullptr) {
  return {next, kComponentCategoryEvent, 0, owner, name, &CountInit, nullptr, 0};
}

// Joins the names the owner-filtered iterator yields, so the filing order can be compared as a
// string.
std::string Names(const GUID* owner) {
  std::string names;
  for (ZComponentRegistry::DerivedComponentIterator it(kComponentCategoryEvent, owner);
       !it.AtEnd(); ++it)
    names += (*it)->name;
  return names;
}

// A and B form one chained registration, C and O are single ones, and G's registration is
// destroyed before filing, so four records are expected.
TEST(ZComponentRegistry, FiledLastAddedFirstAndTakenOutWithTheirLibrary) {
  uint32_t before = ZComponentRegistry::GetCount(kComponentCategoryEvent);
  ZComponentData b = Record("B", &kOwner);
  ZComponentData a = Record("A", &kOwner, &b);
  ZComponentData c = Record("C", &kOwner);
  ZComponentData other = Record("O", &kOtherOwner);
  ZComponentData gone = Record("G", &kOwner);
  std::optional<ZComponentDataRegistration> chain(&a);
  std::optional<ZComponentDataRegistration> single(&c);
  std::optional<ZComponentDataRegistration> foreign(&other);
  std::optional<ZComponentDataRegistration> unloaded(&gone);
  unloaded.reset();  // its library left before the records were filed
  c_inits = 0;
  ZComponentRegistry::InitComponentData();
  // A, B, C and O each ran CountInit once; G, whose registration was already gone, did not.
  EXPECT_EQ(c_inits, 4);
  EXPECT_EQ(ZComponentRegistry::GetCount(kComponentCategoryEvent), before + 4);
  // C was registered after the chain, so it comes first; inside the chain A still precedes B as
  // linked.
  EXPECT_EQ(Names(&kOwner), "CAB");
  EXPECT_EQ(Names(&kOtherOwner), "O");
  EXPECT_EQ(Names(&GUID_NULL), "");

  // Filed once only.
  ZComponentRegistry::InitComponentData();
  // The second call runs no init again, so the count stays at four.
  EXPECT_EQ(c_inits, 4);

  // Destroying the chain's registration removes A and B together, leaving only C for this owner.
  chain.reset();
  EXPECT_EQ(Names(&kOwner), "C");
  single.reset();
  foreign.reset();
  EXPECT_EQ(ZComponentRegistry::GetCount(kComponentCategoryEvent), before);
}

TEST(ZComponentRegistry, IteratorsAreSafeAtTheEnd) {
  // An iterator over kComponentCategoryCount starts at its end; dereferencing gives nullptr and
  // incrementing leaves it at the end.
  ZComponentRegistry::ComponentIterator it(kComponentCategoryCount);
  EXPECT_TRUE(it.AtEnd());
  EXPECT_EQ(*it, nullptr);
  ++it;
  EXPECT_TRUE(it.AtEnd());
}

}  // namespace
