// Class records, object roots and interface maps, with classes declared the
// way every engine class is.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "IZuvmo.h"
#include "ZKernUnit.h"
#include "ZuvObject.h"

namespace {

// Three test interfaces with one method each; the implementations return fixed values (1, 2, 3, 10
// and 4) so a test can tell which object or subobject answered a query.
struct IZAlpha : public IUnknown {
  virtual int Alpha() = 0;
};
struct IZBeta : public IUnknown {
  virtual int Beta() = 0;
};
struct IZGamma : public IUnknown {
  virtual int Gamma() = 0;
};
// Distinct interface ids; IID_IZMissing appears in none of the interface maps below, so queries
// for it run to the end of a map.
inline constexpr IID IID_IZAlpha = ZuvGuid("1E0D5A61-0000-4000-8000-000000000001");
inline constexpr IID IID_IZBeta = ZuvGuid("1E0D5A61-0000-4000-8000-000000000002");
inline constexpr IID IID_IZGamma = ZuvGuid("1E0D5A61-0000-4000-8000-000000000003");
inline constexpr IID IID_IZMissing = ZuvGuid("1E0D5A61-0000-4000-8000-0000000000FF");

// CLSID_ZTestShape belongs to an abstract record, so creation by that id yields nullptr, while the
// other ids create instances.
inline constexpr CLSID CLSID_ZTestBase = ZuvGuid("2E0D5A61-0000-4000-8000-000000000001");
inline constexpr CLSID CLSID_ZTestDerived = ZuvGuid("2E0D5A61-0000-4000-8000-000000000002");
inline constexpr CLSID CLSID_ZTestOther = ZuvGuid("2E0D5A61-0000-4000-8000-000000000003");
inline constexpr CLSID CLSID_ZTestShape = ZuvGuid("2E0D5A61-0000-4000-8000-000000000004");
inline constexpr CLSID CLSID_ZTestSquare = ZuvGuid("2E0D5A61-0000-4000-8000-000000000005");

// Shared by every test in this file, so tests compare it with a value taken before they start
// rather than with zero.
int c_destroyed = 0;

// A root class with two interfaces.
class ZTestBase : public ZuvObjectRootBase, public IZAlpha, public IZBeta {
  ZUV_DECLARE_CLASS(ZTestBase)
  int Alpha() override { return 1; }
  int Beta() override { return 2; }

 protected:
  // The tests never construct this class directly; objects come from creation by class id and die
  // when their last reference is released.
  ZTestBase() = default;
  // Counts every destruction of a ZTestBase or ZTestDerived; the creation test expects exactly one
  // increment per object whose count reaches zero.
  virtual ~ZTestBase() { ++c_destroyed; }
};

// Derived: one more interface, the base's map through a chain.
class ZTestDerived final : public ZTestBase, public IZGamma {
  // Its map lists IZGamma before chaining ZTestBase's map, so IUnknown resolves to the IZGamma
  // subobject and IZAlpha and IZBeta are found only through the chain.
  ZUV_DECLARE_CLASS(ZTestDerived)
  int Gamma() override { return 3; }
};

// An unrelated root.
class ZTestOther final : public ZuvObjectRootBase, public IZAlpha {
  // Shares IZAlpha with ZTestBase but no record ancestry, so IsKindOf between the two hierarchies
  // is false.
  ZUV_DECLARE_CLASS(ZTestOther)
  int Alpha() override { return 10; }
};

// An abstract class and a concrete one below it.
class ZTestShape : public ZuvObjectRootBase, public IZAlpha {
  // The abstract record has no creator (GetCreator returns nullptr), but it is still ZTestSquare's
  // parent record and the map ZTestSquare chains to.
  ZUV_DECLARE_ABSTRACT_CLASS(ZTestShape)
  int Alpha() override { return Corners(); }
  // Pure virtual, so Alpha on a ZTestSquare dispatches here and returns 4.
  virtual int Corners() = 0;

 protected:
  virtual ~ZTestShape() = default;
};

class ZTestSquare final : public ZTestShape {
  // Its map holds only the chain, so every answer, IUnknown included, comes from ZTestShape's map.
  ZUV_DECLARE_CLASS(ZTestSquare)
  int Corners() override { return 4; }
};

// Members without initialisers and a defaulted constructor: an instance
// starts all zero, as `new T()` makes it.
class ZTestPlain final : public ZuvObjectRootBase, public IZAlpha {
  ZUV_DECLARE_CLASS(ZTestPlain)
  int Alpha() override { return value; }

  // No initialisers: the test reads these right after creation on a heap dirtied with a fill byte,
  // so only the clear before construction can make them zero.
  int value;
  double weights[5];
  void* pointers[7];
  char text[29];
};

// A class with its own memory: its instances come from its operator new and
// go back through its operator delete.
int c_ownNews = 0;
int c_ownDeletes = 0;
class ZTestOwnMemory final : public ZuvObjectRootBase, public IZAlpha {
  ZUV_DECLARE_CLASS(ZTestOwnMemory)
  int Alpha() override { return value; }

  // Declaring only the nothrow form hides the global operator new for this class, so creation must
  // use new (std::nothrow); the test expects one call per _CreateInstance.
  static void* operator new(size_t size, const std::nothrow_t&) noexcept {
    ++c_ownNews;
    return std::malloc(size);
  }
  // Reached when the last Release deletes the object; the test expects one call after a single
  // AddRef and Release pair.
  static void operator delete(void* p) noexcept {
    ++c_ownDeletes;
    std::free(p);
  }

  int value;
};

}  // namespace

// Registered without a class id; the tests create these two classes through ZuvClassAccess::New or
// the record's _CreateInstance instead of by id.
ZUV_IMPLEMENT_CLASS_NO_CLSID(ZTestPlain, ZTestPlain, g_ZKernUnit, kComponentCategoryClass, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZTestPlain)
  ZUV_INTERFACE_ENTRY(IZAlpha)
ZUV_END_INTERFACE_MAP()

ZUV_IMPLEMENT_CLASS_NO_CLSID(ZTestOwnMemory, ZTestOwnMemory, g_ZKernUnit, kComponentCategoryClass,
                             nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZTestOwnMemory)
  ZUV_INTERFACE_ENTRY(IZAlpha)
ZUV_END_INTERFACE_MAP()

ZUV_IMPLEMENT_ABSTRACT_CLASS(ZTestShape, ZTestShape, CLSID_ZTestShape, g_ZKernUnit,
                             kComponentCategoryClass, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZTestShape)
  ZUV_INTERFACE_ENTRY(IZAlpha)
ZUV_END_INTERFACE_MAP()

ZUV_IMPLEMENT_CLASS(ZTestSquare, ZTestShape, CLSID_ZTestSquare, g_ZKernUnit,
                    kComponentCategoryClass, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZTestSquare)
  ZUV_CHAIN_INTERFACE_MAP(ZTestShape)
ZUV_END_INTERFACE_MAP()

ZUV_IMPLEMENT_CLASS(ZTestBase, ZTestBase, CLSID_ZTestBase, g_ZKernUnit, kComponentCategoryClass, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZTestBase)
  ZUV_INTERFACE_ENTRY(IZAlpha)
  ZUV_INTERFACE_ENTRY(IZBeta)
ZUV_END_INTERFACE_MAP()

ZUV_IMPLEMENT_CLASS(ZTestDerived, ZTestBase, CLSID_ZTestDerived, g_ZKernUnit,
                    kComponentCategoryClass, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZTestDerived)
  ZUV_INTERFACE_ENTRY(IZGamma)
  ZUV_CHAIN_INTERFACE_MAP(ZTestBase)
ZUV_END_INTERFACE_MAP()

ZUV_IMPLEMENT_CLASS(ZTestOther, ZTestOther, CLSID_ZTestOther, g_ZKernUnit, kComponentCategoryClass,
                    nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZTestOther)
  ZUV_INTERFACE_ENTRY(IZAlpha)
ZUV_END_INTERFACE_MAP()

namespace {

// The root sits right behind the primary virtual table pointer, which is
// what GetFirstInstance relies on.
static_assert(ZuvClassAccess::RootSitsBehindVtable<ZTestBase>());
static_assert(ZuvClassAccess::RootSitsBehindVtable<ZTestDerived>());

TEST(ZuvClass, IsKindOfWalksTheParentsAndStopsAtTheRoot) {
  EXPECT_TRUE(ZTestDerived::c_class.IsKindOf(&ZTestDerived::c_class));
  EXPECT_TRUE(ZTestDerived::c_class.IsKindOf(&ZTestBase::c_class));
  EXPECT_FALSE(ZTestBase::c_class.IsKindOf(&ZTestDerived::c_class));
  EXPECT_FALSE(ZTestDerived::c_class.IsKindOf(&ZTestOther::c_class));
  // A null target never matches.
  EXPECT_FALSE(ZTestDerived::c_class.IsKindOf(nullptr));
  // ZuvClass is its own superclass (see RecordAccessors), so the parent walk must stop at a record
  // that points to itself instead of looping.
  EXPECT_TRUE(ZuvClass::c_class.IsKindOf(&ZuvClass::c_class));
}

TEST(ZuvClass, RecordAccessors) {
  int major = -1, minor = -1, build = -1;
  ZTestBase::c_class.GetVersion(major, minor, build);
  EXPECT_EQ(major, 0);
  EXPECT_EQ(minor, 0);
  EXPECT_EQ(build, 1);
  EXPECT_STREQ(ZTestDerived::c_class.GetClassName(), "ZTestDerived");
  EXPECT_EQ(ZTestDerived::c_class.GetSuperClass(), &ZTestBase::c_class);
  EXPECT_EQ(ZuvClass::c_class.GetSuperClass(), &ZuvClass::c_class);
  EXPECT_EQ(ZuvClass::c_class.GetCategory(), kComponentCategoryMeta);
  EXPECT_EQ(ZuvClass::c_class.GetUnit(), &g_ZKernUnit);
  EXPECT_EQ(ZuvClass::c_class.GetClass(), &ZuvClass::c_class);
  // Records are static: counting them does nothing.
  EXPECT_EQ(ZuvClass::c_class.AddRef(), 1u);
  // Release also returns 1, so the record's count never changes.
  EXPECT_EQ(ZuvClass::c_class.Release(), 1u);
}

TEST(ZuvClass, ARecordAnswersItsPublisherInterfaces) {
  void* out = nullptr;
  EXPECT_EQ(ZuvClass::c_class.QueryInterface(IID_IZPublisher, &out), S_OK);
  EXPECT_EQ(out, static_cast<IZPublisher*>(&ZuvClass::c_class));
  EXPECT_EQ(ZuvClass::c_class.QueryInterface(IID_IZCallbackPublisher, &out), S_OK);
  // A failed query clears out, which still held the record's address from the previous call.
  EXPECT_EQ(ZuvClass::c_class.QueryInterface(IID_IZAlpha, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(ZuvClass::c_class.HandleRequest("x", nullptr), E_FAIL);
  EXPECT_EQ(ZuvClass::c_class.GetPublisherInfo(), nullptr);
}

TEST(ZuvClass, CreateCountsAndTheLastReleaseUnregisters) {
  ZuvClass& record = ZTestDerived::c_class;
  int destroyedBefore = c_destroyed;
  // Creation links and counts the instance in the record but leaves its reference count at zero;
  // the first AddRef below returns 0.
  IUnknown* a = ZuvInternalCreateInstance(CLSID_ZTestDerived);
  IUnknown* b = ZuvInternalCreateInstance(CLSID_ZTestDerived);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(record.IsInitialized());
  EXPECT_EQ(record.GetInstanceCount(), 2u);
  // Newest first; the walk gives object addresses.
  auto* objectA = static_cast<ZTestDerived*>(static_cast<IZGamma*>(a));
  auto* objectB = static_cast<ZTestDerived*>(static_cast<IZGamma*>(b));
  EXPECT_EQ(record.GetFirstInstance(), static_cast<void*>(objectB));
  EXPECT_EQ(record.GetNextInstance(objectB), static_cast<void*>(objectA));
  EXPECT_EQ(record.GetNextInstance(objectA), nullptr);

  // AddRef returns the count before, Release the count after.
  EXPECT_EQ(a->AddRef(), 0u);
  EXPECT_EQ(a->AddRef(), 1u);
  EXPECT_EQ(a->Release(), 1u);
  EXPECT_EQ(c_destroyed, destroyedBefore);
  // Count 1 to 0: the object is destroyed and unlinked, leaving b alone in the list.
  EXPECT_EQ(a->Release(), 0u);
  EXPECT_EQ(c_destroyed, destroyedBefore + 1);
  EXPECT_EQ(record.GetInstanceCount(), 1u);
  EXPECT_EQ(record.GetFirstInstance(), static_cast<void*>(objectB));
  EXPECT_EQ(record.GetNextInstance(objectB), nullptr);
  // b still holds zero references, so this pair raises its count to 1 and drops it to 0,
  // destroying it.
  b->AddRef();
  b->Release();
  EXPECT_EQ(record.GetInstanceCount(), 0u);
  EXPECT_EQ(record.GetFirstInstance(), nullptr);
}

TEST(ZuvClass, QueryInterfaceThroughOffsetsAndChains) {
  IUnknown* unknown = ZuvInternalCreateInstance(CLSID_ZTestDerived);
  ASSERT_NE(unknown, nullptr);
  // Count 0 to 1; each successful query below raises it to 2 and the matching Release brings it
  // back.
  unknown->AddRef();
  auto* object = static_cast<ZTestDerived*>(static_cast<IZGamma*>(unknown));
  char* base = reinterpret_cast<char*>(object);

  // IUnknown is the first entry's interface, with one more reference.
  void* out = nullptr;
  ASSERT_EQ(unknown->QueryInterface(IID_IUnknown, &out), S_OK);
  EXPECT_EQ(out, static_cast<void*>(static_cast<IZGamma*>(object)));
  EXPECT_EQ(object->m_refCount, 2);
  static_cast<IUnknown*>(out)->Release();

  // Each case pairs an id with the subobject pointer the query must return.
  struct Case {
    const IID* iid;
    void* expected;
    int value;
  } cases[] = {
      {&IID_IZGamma, static_cast<IZGamma*>(object), 3},
      {&IID_IZAlpha, static_cast<IZAlpha*>(object), 1},  // through the chain
      {&IID_IZBeta, static_cast<IZBeta*>(object), 2},
  };
  for (const Case& c : cases) {
    out = nullptr;
    ASSERT_EQ(unknown->QueryInterface(*c.iid, &out), S_OK);
    EXPECT_EQ(out, c.expected);
    // Every subobject lies at or after the object's start, so map offsets are non-negative.
    EXPECT_GE(reinterpret_cast<char*>(out) - base, 0);
    static_cast<IUnknown*>(out)->Release();
  }
  EXPECT_EQ(static_cast<IZBeta*>(object)->Beta(), 2);

  // The chain falls through to the end of the map.
  out = &out;
  EXPECT_EQ(unknown->QueryInterface(IID_IZMissing, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(unknown->QueryInterface(IID_IZAlpha, nullptr), E_POINTER);
  // None of the failed queries added a reference.
  EXPECT_EQ(object->m_refCount, 1);
  unknown->Release();
}

// Function entries: a failure of an entry with an id ends the walk; an entry
// without an id that fails lets it go on.
HRESULT AnswerFive(void* object, REFIID, void** out, intptr_t data) {
  *out = static_cast<char*>(object) + data;
  return S_OK;
}
// Always fails; with no id it is called for any query, with an id only for that id, going by the
// comment above.
HRESULT Refuse(void*, REFIID, void**, intptr_t) { return E_ACCESSDENIED; }

TEST(ZuvClass, FunctionEntries) {
  // Used only as a base address; AnswerFive adds the entry's data to it.
  char object[64] = {};
  // Traces: IZBeta passes the id-less Refuse, then hits its own Refuse, which stops the walk with
  // E_ACCESSDENIED; IZGamma passes both refusals and AnswerFive returns object + 5; IZMissing
  // matches no id and ends with E_NOINTERFACE and a cleared out.
  const _ZUV_INTMAP_ENTRY map[] = {
      {&IID_IZAlpha, 8, ZuvOffsetEntryKind()},
      {nullptr, 0, &Refuse},
      {&IID_IZBeta, 0, &Refuse},
      {&IID_IZGamma, 5, &AnswerFive},
      {nullptr, 0, &_ZUV_NoInterface},
      {nullptr, 0, nullptr},
  };
  void* out = nullptr;
  EXPECT_EQ(ZuvInternalQueryInterface(object, map, IID_IZBeta, &out), E_ACCESSDENIED);
  EXPECT_EQ(ZuvInternalQueryInterface(object, map, IID_IZGamma, &out), S_OK);
  EXPECT_EQ(out, object + 5);
  EXPECT_EQ(ZuvInternalQueryInterface(object, map, IID_IZMissing, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
}

TEST(ZuvClass, AnAbstractClassCreatesNothingAndItsSubclassChainsToIt) {
  EXPECT_EQ(ZTestShape::c_class.GetCreator(), nullptr);
  EXPECT_EQ(ZuvInternalCreateInstance(CLSID_ZTestShape), nullptr);
  void* out = nullptr;
  // Creation through an interface hands back exactly one reference.
  ASSERT_EQ(ZuvGetZuvmo()->CreateInstance(CLSID_ZTestSquare, IID_IZAlpha, &out), S_OK);
  auto* alpha = static_cast<IZAlpha*>(out);
  EXPECT_EQ(alpha->Alpha(), 4);
  // The map starts with its chain: IUnknown is the base map's first entry.
  void* unknown = nullptr;
  ASSERT_EQ(alpha->QueryInterface(IID_IUnknown, &unknown), S_OK);
  // The IUnknown pointer equals the IZAlpha pointer, since IZAlpha is the chained map's first
  // entry.
  EXPECT_EQ(unknown, static_cast<void*>(alpha));
  // Releases the reference taken by the IUnknown query; one remains.
  alpha->Release();
  EXPECT_EQ(ZTestSquare::c_class.GetInstanceCount(), 1u);
  // Instances are counted only on the concrete record, never on its parent.
  EXPECT_EQ(ZTestShape::c_class.GetInstanceCount(), 0u);
  EXPECT_TRUE(ZTestShape::c_class.IsInitialized());  // initialised as the parent
  // The last reference: the count drops to 0 and the instance is unregistered.
  EXPECT_EQ(alpha->Release(), 0u);
  EXPECT_EQ(ZTestSquare::c_class.GetInstanceCount(), 0u);
}

TEST(ZuvClass, NewInstancesStartZeroAndUseTheClassesOwnMemory) {
  // Blocks of the same size, dirtied and freed first, so that the heap has
  // dirty memory to hand out again.
  for (int i = 0; i < 8; ++i) {
    void* dirty = std::malloc(sizeof(ZTestPlain));
    std::memset(dirty, 0xAB, sizeof(ZTestPlain));
    std::free(dirty);
    // New clears the block before construction, so every member without an initialiser reads zero
    // despite the dirty fill.
    ZTestPlain* object = ZuvClassAccess::New<ZTestPlain>();
    ASSERT_NE(object, nullptr);
    object->AddRef();
    EXPECT_EQ(object->Alpha(), 0);
    EXPECT_EQ(object->m_refCount, 1);
    for (double w : object->weights) EXPECT_EQ(w, 0.0);
    for (void* p : object->pointers) EXPECT_EQ(p, nullptr);
    for (char c : object->text) EXPECT_EQ(c, 0);
    // New links the instance in the record; the newest one comes first.
    EXPECT_EQ(ZTestPlain::c_class.GetFirstInstance(), static_cast<void*>(object));
    // Count 1 to 0 destroys it each round, so the record is empty after the loop.
    object->Release();
  }
  EXPECT_EQ(ZTestPlain::c_class.GetInstanceCount(), 0u);

  IUnknown* own = ZTestOwnMemory::c_class._CreateInstance();
  ASSERT_NE(own, nullptr);
  // Nothing else in this file creates a ZTestOwnMemory, so the counters start at zero here.
  EXPECT_EQ(c_ownNews, 1);
  own->AddRef();
  own->Release();
  EXPECT_EQ(c_ownDeletes, 1);
}

TEST(ZuvObjectRoot, CountConventions) {
  ZuvObjectRootBase root;
  // InternalAddRef returns the count before the increment; InternalRelease returns the count
  // after.
  EXPECT_EQ(root.InternalAddRef(), 0u);
  EXPECT_EQ(root.m_refCount, 1);
  EXPECT_EQ(root.InternalRelease(), 0u);
  // The id given at construction is stored; counting follows the same convention.
  ZuvIdObjectRootBase idRoot(7);
  EXPECT_EQ(idRoot.m_id, 7);
  EXPECT_EQ(idRoot.InternalAddRef(), 0u);
  EXPECT_EQ(idRoot.InternalAddRef(), 1u);
  EXPECT_EQ(idRoot.InternalRelease(), 1u);
}

}  // namespace
