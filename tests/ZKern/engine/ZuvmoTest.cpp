// The object manager: the class map, creation by class id, singletons.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "IZuvmo.h"
#include "ZKernUnit.h"
#include "ZString.h"
#include "ZuvEngine.h"
#include "ZuvLogCapture.h"
#include "ZuvObject.h"

namespace {

struct IZWidget : public IUnknown {
  virtual int Size() = 0;
};
// IID_IZNotOffered is in no map here, and no class registers CLSID_ZNobody.
inline constexpr IID IID_IZWidget = ZuvGuid("4E0D5A61-0000-4000-8000-000000000001");
inline constexpr IID IID_IZNotOffered = ZuvGuid("4E0D5A61-0000-4000-8000-000000000002");
inline constexpr CLSID CLSID_ZWidget = ZuvGuid("5E0D5A61-0000-4000-8000-000000000001");
inline constexpr CLSID CLSID_ZTheOne = ZuvGuid("5E0D5A61-0000-4000-8000-000000000002");
inline constexpr CLSID CLSID_ZNobody = ZuvGuid("5E0D5A61-0000-4000-8000-0000000000FF");

// Read in the death test's child process after the manager is cleaned up.
int c_theOneDestroyed = 0;

class ZWidget final : public ZuvObjectRootBase, public IZWidget {
  ZUV_DECLARE_CLASS(ZWidget)
  int Size() override { return 4; }
};

class ZTheOne final : public ZuvObjectRootBase, public IZWidget {
  ZUV_DECLARE_SINGLETON_CLASS(ZTheOne)
  int Size() override { return 1; }

 private:
  // Private, so instances come only through the record, which the manager uses to create the
  // single instance.
  ZTheOne() = default;
  ~ZTheOne() {
    ++c_theOneDestroyed;
    // Reported to a death test's parent: the manager released it.
    fprintf(stderr, "ZTheOne destroyed\n");
  }
};

}  // namespace

ZUV_IMPLEMENT_CLASS(ZWidget, ZWidget, CLSID_ZWidget, g_ZKernUnit, kComponentCategoryClass, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZWidget)
  ZUV_INTERFACE_ENTRY(IZWidget)
ZUV_END_INTERFACE_MAP()

ZUV_IMPLEMENT_SINGLETON_CLASS(ZTheOne, ZTheOne, CLSID_ZTheOne, g_ZKernUnit, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZTheOne)
  ZUV_INTERFACE_ENTRY(IZWidget)
ZUV_END_INTERFACE_MAP()

namespace {

TEST(Zuvmo, CreatesRegisteredClassesByClassId) {
  IZuvmo* zuvmo = ZuvGetZuvmo();
  EXPECT_EQ(zuvmo->FindClass(CLSID_ZWidget), &ZWidget::c_class);
  IUnknown* unknown = zuvmo->CreateInstance(CLSID_ZWidget);
  ASSERT_NE(unknown, nullptr);
  // A fresh instance has count zero; the caller's AddRef is its first reference.
  EXPECT_EQ(static_cast<ZWidget*>(static_cast<IZWidget*>(unknown))->m_refCount, 0);
  unknown->AddRef();
  unknown->Release();

  // Unknown ids give nothing.
  EXPECT_EQ(zuvmo->CreateInstance(CLSID_ZNobody), nullptr);
  void* out = &out;
  // The interface form reports E_FAIL for an unknown id and clears out, which was preset to
  // non-null.
  EXPECT_EQ(zuvmo->CreateInstance(CLSID_ZNobody, IID_IZWidget, &out), E_FAIL);
  EXPECT_EQ(out, nullptr);
}

TEST(Zuvmo, CreateThroughAnInterfaceHoldsOneReferenceOrNothing) {
  IZuvmo* zuvmo = ZuvGetZuvmo();
  void* out = nullptr;
  // out holds exactly one reference, so one Release destroys the widget.
  ASSERT_EQ(zuvmo->CreateInstance(CLSID_ZWidget, IID_IZWidget, &out), S_OK);
  auto* widget = static_cast<IZWidget*>(out);
  EXPECT_EQ(widget->Size(), 4);
  EXPECT_EQ(ZWidget::c_class.GetInstanceCount(), 1u);
  EXPECT_EQ(widget->Release(), 0u);
  EXPECT_EQ(ZWidget::c_class.GetInstanceCount(), 0u);

  // An interface the class does not offer: the fresh object is destroyed.
  out = &out;
  EXPECT_EQ(zuvmo->CreateInstance(CLSID_ZWidget, IID_IZNotOffered, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(ZWidget::c_class.GetInstanceCount(), 0u);
  // A null out pointer is rejected with E_POINTER.
  EXPECT_EQ(zuvmo->CreateInstance(CLSID_ZWidget, IID_IZWidget, nullptr), E_POINTER);
}

TEST(Zuvmo, ClassesByIndexInClassIdOrder) {
  IZuvmo* zuvmo = ZuvGetZuvmo();
  uint32_t count = zuvmo->GetClassCount();
  ASSERT_GE(count, 3u);  // ZuvClass, and this program's classes
  for (uint32_t i = 0; i + 1 < count; ++i) {
    const CLSID* a = zuvmo->GetClassByIndex(i)->GetClsId();
    const CLSID* b = zuvmo->GetClassByIndex(i + 1)->GetClsId();
    // Neighbours compare strictly less by memcmp, so ids are sorted by bytes and unique.
    EXPECT_LT(std::memcmp(a, b, sizeof(GUID)), 0) << "at index " << i;
  }
  // An index equal to the count yields nullptr.
  EXPECT_EQ(zuvmo->GetClassByIndex(count), nullptr);
  EXPECT_EQ(zuvmo->FindClass(CLSID_ZuvClass), &ZuvClass::c_class);
}

TEST(Zuvmo, ASingletonIsCreatedOnceAndHeldByTheManager) {
  IZuvmo* zuvmo = ZuvGetZuvmo();
  IUnknown* first = zuvmo->GetSingleton(CLSID_ZTheOne);
  ASSERT_NE(first, nullptr);
  // Repeat lookups, and creation by the singleton's id, return the same object.
  EXPECT_EQ(zuvmo->GetSingleton(CLSID_ZTheOne), first);
  EXPECT_EQ(zuvmo->CreateInstance(CLSID_ZTheOne), first);
  EXPECT_EQ(ZTheOne::c_class.GetInstanceCount(), 1u);
  // The manager's one reference; none for the callers.
  EXPECT_EQ(static_cast<ZTheOne*>(static_cast<IZWidget*>(first))->m_refCount, 1);
}

TEST(ZuvmoDeathTest, TheManagersDestructionReleasesItsSingletons) {
  // The threadsafe style re-runs the test binary for the child, so the child starts from a fresh
  // process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child exits 0 only if cleanup destroyed the singleton once and left no manager; stderr
  // must show the manager's dying message before the destructor's.
  EXPECT_EXIT(
      {
        ZuvGetZuvmo()->GetSingleton(CLSID_ZTheOne);
        ZuvCleanup();
        std::exit(c_theOneDestroyed == 1 && ZuvPeekZuvmo() == nullptr ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "ZUVMO is dying...\n(.|\n)*ZTheOne destroyed");
}

// A counted stand-in for singletons registered by hand.
class ZCounted final : public ZuvObjectRootBase, public IUnknown {
 public:
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  // Plain counting with no deletion, so stack objects can be registered and their counts read
  // afterwards.
  ULONG AddRef() override { return InternalAddRef(); }
  ULONG Release() override { return InternalRelease(); }
};

TEST(Zuvmo, RegisteringASingletonReleasesWhatItReplaces) {
  IZuvmo* zuvmo = ZuvGetZuvmo();
  const CLSID id = ZuvGuid("6E0D5A61-0000-4000-8000-000000000001");
  ZCounted a, b, stranger;
  // The manager takes one reference.
  EXPECT_EQ(zuvmo->RegisterSingleton(id, &a), S_OK);
  EXPECT_EQ(a.m_refCount, 1);
  // Replacing a registration releases the object it held.
  EXPECT_EQ(zuvmo->RegisterSingleton(id, &b), S_OK);
  EXPECT_EQ(a.m_refCount, 0);
  EXPECT_EQ(b.m_refCount, 1);
  EXPECT_EQ(zuvmo->GetSingleton(id), &b);
  // Unregistering releases what the manager holds, not what is passed in.
  EXPECT_EQ(zuvmo->UnregisterSingleton(id, &stranger), S_OK);
  EXPECT_EQ(b.m_refCount, 0);
  EXPECT_EQ(stranger.m_refCount, 0);
  // Nothing is registered under the id any more, so the second call fails and touches nothing.
  EXPECT_EQ(zuvmo->UnregisterSingleton(id, &stranger), E_FAIL);
  EXPECT_EQ(stranger.m_refCount, 0);
  // A null object is rejected with E_POINTER.
  EXPECT_EQ(zuvmo->RegisterSingleton(id, nullptr), E_POINTER);
}

TEST(Zuvmo, HostName) {
  IZuvmo* zuvmo = ZuvGetZuvmo();
  ZString name;
  EXPECT_EQ(zuvmo->GetHostName(name), S_OK);
  EXPECT_FALSE(name.IsEmpty());  // the machine's name
  ZuvLogCapture log;
  EXPECT_EQ(zuvmo->SetHostName(ZString("render-farm")), S_OK);
  // Setting the host name logs exactly one line naming the new value.
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"+ ZKern      | Host name set to 'render-farm'"});
  zuvmo->GetHostName(name);
  EXPECT_EQ(name, "render-farm");
  // Unregistering with a null record fails.
  EXPECT_EQ(zuvmo->UnregisterClass(nullptr, &CLSID_ZNobody), E_FAIL);
}

TEST(Zuvmo, QueryInterface) {
  IZuvmo* zuvmo = ZuvGetZuvmo();
  void* out = nullptr;
  // A successful query returns the manager itself and adds a reference, released on the next line.
  ASSERT_EQ(zuvmo->QueryInterface(IID_IZuvmo, &out), S_OK);
  EXPECT_EQ(out, zuvmo);
  zuvmo->Release();
  EXPECT_EQ(zuvmo->QueryInterface(IID_IZWidget, &out), E_NOINTERFACE);
}

}  // namespace
