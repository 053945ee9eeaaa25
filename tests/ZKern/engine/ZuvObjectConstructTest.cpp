// A new engine object starts all zero: the members that neither an
// initialiser nor the constructor sets read 0 on heap memory that held
// something else, in classes with an implicit constructor and in classes with
// one of their own, also where the optimiser sees the clear right before the
// constructor (an inline clear here; inlining or link-time optimisation of
// the library's clear elsewhere). This file is built at -O2 without the
// undefined-behaviour checks, whose null checks between the clear and the
// constructor would keep the optimiser from treating the clear as dead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "ZKernUnit.h"
#include "ZuvObject.h"

namespace {

struct IZProbe : public IUnknown {
  virtual int Probe() = 0;
};
inline constexpr IID IID_IZProbe = ZuvGuid("5B3C1E20-7A41-4E6D-9C0B-3F2A8D6E1C01");

// The members every probe class leaves to the clear.
struct Untouched {
  int value;
  double weights[5];
  void* pointers[7];
  char text[29];
};

// An implicit constructor.
class ZProbeImplicit final : public ZuvObjectRootBase, public IZProbe {
  ZUV_DECLARE_CLASS(ZProbeImplicit)
  int Probe() override { return 0; }
  Untouched left;
};

// A constructor of its own that sets one member and leaves the others.
class ZProbeOwn : public ZuvObjectRootBase, public IZProbe {
  ZUV_DECLARE_CLASS(ZProbeOwn)
  int Probe() override { return set; }
  int set;
  Untouched left;

 protected:
  ZProbeOwn() { set = 7; }
  virtual ~ZProbeOwn() = default;
};

// A derived class whose constructor also leaves members of its own.
class ZProbeDerived final : public ZProbeOwn {
  ZUV_DECLARE_CLASS(ZProbeDerived)
  int Probe() override { return set + more; }
  int more;
  Untouched alsoLeft;

 private:
  ZProbeDerived() { more = 5; }
  ~ZProbeDerived() override = default;
};

// The library's clear, as the optimiser would see it once inlined.
inline void VisibleClear(void* block, size_t size) { std::memset(block, 0, size); }

// Blocks of the object's size, dirtied and freed, so that the heap hands
// dirty memory out again (the sanitizers' heap fills new blocks anyway).
template <class T>
void DirtyTheHeap() {
  for (int i = 0; i < 4; ++i) {
    void* dirty = std::malloc(sizeof(T));
    ASSERT_NE(dirty, nullptr);
    std::memset(dirty, 0xA5, sizeof(T));
    asm volatile("" : : "r"(dirty) : "memory");  // the fill is not dead either
    std::free(dirty);
  }
}

template <class A>
bool IsZero(const A& members) {
  static const A c_zero{};
  return std::memcmp(&members, &c_zero, sizeof members) == 0;
}

void ExpectZero(const Untouched& u, const char* what) {
  EXPECT_EQ(u.value, 0) << what;
  EXPECT_TRUE(IsZero(u.weights)) << what << ": weights";
  EXPECT_TRUE(IsZero(u.pointers)) << what << ": pointers";
  EXPECT_TRUE(IsZero(u.text)) << what << ": text";
}

void ExpectStartsZero(ZProbeImplicit* o) {
  ExpectZero(o->left, "implicit constructor");
  EXPECT_EQ(o->m_refCount, 0);
}
void ExpectStartsZero(ZProbeOwn* o) {
  EXPECT_EQ(o->set, 7);
  ExpectZero(o->left, "own constructor");
}
void ExpectStartsZero(ZProbeDerived* o) {
  EXPECT_EQ(o->set, 7);
  EXPECT_EQ(o->more, 5);
  ExpectZero(o->left, "the base's constructor");
  ExpectZero(o->alsoLeft, "the derived constructor");
}

// Made with the clear in sight, and through the class record (the library's
// clear); each instance checked and released.
template <class T>
void MakeAndCheck() {
  for (int i = 0; i < 4 && !::testing::Test::HasFailure(); ++i) {
    DirtyTheHeap<T>();
    T* seen = ZuvClassAccess::Construct<T, &VisibleClear>();
    ASSERT_NE(seen, nullptr);
    ExpectStartsZero(seen);
    // Linked and counted as the record's create function does, then released.
    T::c_class.RegisterInstance(seen);
    T::c_class.IncInstanceCount();
    seen->AddRef();
    seen->Release();

    DirtyTheHeap<T>();
    IUnknown* unknown = T::c_class._CreateInstance();
    ASSERT_NE(unknown, nullptr);
    T* made = static_cast<T*>(T::c_class.GetFirstInstance());
    ExpectStartsZero(made);
    unknown->AddRef();
    unknown->Release();
  }
  EXPECT_EQ(T::c_class.GetInstanceCount(), 0u);
}

}  // namespace

ZUV_IMPLEMENT_CLASS_NO_CLSID(ZProbeImplicit, ZProbeImplicit, g_ZKernUnit, kComponentCategoryClass,
                             nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZProbeImplicit)
  ZUV_INTERFACE_ENTRY(IZProbe)
ZUV_END_INTERFACE_MAP()

ZUV_IMPLEMENT_CLASS_NO_CLSID(ZProbeOwn, ZProbeOwn, g_ZKernUnit, kComponentCategoryClass, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZProbeOwn)
  ZUV_INTERFACE_ENTRY(IZProbe)
ZUV_END_INTERFACE_MAP()

ZUV_IMPLEMENT_CLASS_NO_CLSID(ZProbeDerived, ZProbeOwn, g_ZKernUnit, kComponentCategoryClass,
                             nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZProbeDerived)
  ZUV_CHAIN_INTERFACE_MAP(ZProbeOwn)
ZUV_END_INTERFACE_MAP()

TEST(ZuvObjectConstruct, MembersLeftToTheClearStartZeroOnDirtyMemory) {
  MakeAndCheck<ZProbeImplicit>();
  MakeAndCheck<ZProbeOwn>();
  MakeAndCheck<ZProbeDerived>();
}
