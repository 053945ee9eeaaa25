// Class records' lists, lazy initialisation and observers, on records made
// by the tests themselves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IZuvmo.h"
#include "ZKernUnit.h"
#include "ZuvLogCapture.h"
#include "ZuvObject.h"

namespace {

// The class id lets this record be registered with, and found in, the object manager.
inline constexpr CLSID CLSID_ZLateRecord = ZuvGuid("3E0D5A61-0000-4000-8000-000000000001");

// FailOnce fails on its first call and succeeds after that, so tests reset c_initCalls before
// using it.
int c_initCalls = 0;
HRESULT FailOnce(ZuvClass*) { return c_initCalls++ == 0 ? E_FAIL : S_OK; }

// Walks a record list through GetNext.
bool InList(ZuvClass* head, const ZuvClass* record) {
  for (ZuvClass* r = head; r; r = r->GetNext())
    if (r == record) return true;
  return false;
}

TEST(ZuvClassLists, ARecordStartsPendingAndLeavesItsListWhenDestroyed) {
  // Each record made here goes on the pending list c_pFirstClass, so these tests need that list to
  // start empty.
  ASSERT_EQ(ZuvClass::c_pFirstClass, nullptr);  // the engine took every pending record
  {
    ZuvClass only("Only", nullptr, nullptr, nullptr, &g_ZKernUnit, 1, kComponentCategoryClass,
                  nullptr);
    EXPECT_EQ(ZuvClass::c_pFirstClass, &only);
  }
  EXPECT_EQ(ZuvClass::c_pFirstClass, nullptr);
}

TEST(ZuvClassLists, InitClassesRegistersOnlyRecordsWithAClassId) {
  IZuvmo* zuvmo = ZuvGetZuvmo();
  uint32_t before = zuvmo->GetClassCount();
  {
    ZuvClass withId("WithId", nullptr, nullptr, &CLSID_ZLateRecord, &g_ZKernUnit, 1,
                    kComponentCategoryClass, nullptr);
    ZuvClass withoutId("WithoutId", nullptr, nullptr, nullptr, &g_ZKernUnit, 1,
                       kComponentCategoryClass, nullptr);
    // InitClasses moves every pending record to the uninitialised list, but registers only records
    // with a class id, raising the count by 1.
    ASSERT_EQ(ZuvClass::InitClasses(), S_OK);
    EXPECT_EQ(ZuvClass::c_pFirstClass, nullptr);
    EXPECT_TRUE(InList(ZuvClass::GetFirstUninitClass(), &withId));
    EXPECT_TRUE(InList(ZuvClass::GetFirstUninitClass(), &withoutId));
    EXPECT_EQ(zuvmo->GetClassCount(), before + 1);
    EXPECT_EQ(zuvmo->FindClass(CLSID_ZLateRecord), &withId);
  }
  // Destroyed records leave the object manager and their lists.
  EXPECT_EQ(zuvmo->FindClass(CLSID_ZLateRecord), nullptr);
  EXPECT_EQ(zuvmo->GetClassCount(), before);
}

TEST(ZuvClassInit, ParentFirstAndAFailingInitIsRetried) {
  ZuvClass parent("TParent", nullptr, nullptr, nullptr, &g_ZKernUnit, 1, kComponentCategoryClass,
                  &FailOnce);
  ZuvClass child("TChild", &parent, nullptr, nullptr, &g_ZKernUnit, 1,
                 kComponentCategoryContainer, nullptr);
  c_initCalls = 0;

  ZuvLogCapture log;
  // The parent is initialised first. Its failure stops the child, whose line is never logged.
  EXPECT_EQ(ZuvClass::InitClass(&child), E_FAIL);
  EXPECT_EQ(log.Lines(),
            std::vector<std::string>{"+ ZKern      | Initialising class TParent category = 0"});
  // The failed record sits in the initialised list without its flag.
  EXPECT_TRUE(InList(ZuvClass::GetFirstInitClass(), &parent));
  EXPECT_FALSE(parent.IsInitialized());
  EXPECT_FALSE(child.IsInitialized());

  log.Clear();
  EXPECT_EQ(ZuvClass::InitClass(&child), S_OK);
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                             "+ ZKern      | Initialising class TParent category = 0",
                             "+ ZKern      | Initialising class TChild category = 2"}));
  // FailOnce ran twice: once failing, once succeeding.
  EXPECT_EQ(c_initCalls, 2);
  EXPECT_TRUE(parent.IsInitialized());
  EXPECT_TRUE(child.IsInitialized());
  // Initialised children of a record.
  ZuvClass::ChildIterator it = parent.ChildBegin();
  EXPECT_EQ(*it, &child);
  ++it;
  EXPECT_TRUE(it == parent.ChildEnd());
  EXPECT_TRUE(child.ChildBegin() == child.ChildEnd());
  // Initialised once: nothing more is logged.
  log.Clear();
  // An initialised record is not initialised again, so nothing is logged.
  EXPECT_EQ(ZuvClass::InitClass(&child), S_OK);
  EXPECT_EQ(log.Text(), "");
}

// An observer that counts notifications and its own references.
class ZCountingObserver final : public ZuvObjectRootBase, public IZuvClassObserver {
 public:
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return InternalAddRef(); }
  ULONG Release() override { return InternalRelease(); }
  HRESULT OnClassInitialized(ZuvClass* record) override {
    last = record;
    ++count;
    return S_OK;
  }
  HRESULT OnClassChanged(ZuvClass*) override { return S_OK; }
  ZuvClass* last = nullptr;
  int count = 0;
};

TEST(ZuvClassInit, ObserversHearOfEveryInitialisedClass) {
  ZCountingObserver observer;
  ZuvClass::AddObserver(&observer);
  // AddObserver holds one reference, which RemoveObserver releases.
  EXPECT_EQ(observer.m_refCount, 1);
  {
    ZuvClass record("Observed", nullptr, nullptr, nullptr, &g_ZKernUnit, 1,
                    kComponentCategoryClass, nullptr);
    EXPECT_EQ(ZuvClass::InitClass(&record), S_OK);
    EXPECT_EQ(observer.count, 1);
    EXPECT_EQ(observer.last, &record);
  }
  ZuvClass::RemoveObserver(&observer);
  EXPECT_EQ(observer.m_refCount, 0);
  {
    ZuvClass record("Unobserved", nullptr, nullptr, nullptr, &g_ZKernUnit, 1,
                    kComponentCategoryClass, nullptr);
    ZuvClass::InitClass(&record);
  }
  // After removal no further notice reaches the observer, so count stays at 1.
  EXPECT_EQ(observer.count, 1);
}

}  // namespace
