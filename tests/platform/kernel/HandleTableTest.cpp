/*
 * Tests a table that maps nonzero 32-bit handles to object pointers under a tag. The tests cover
 * lookup both ways, one handle per object and tag, release only with the matching tag, stale
 * handles that stay dead after their slots are reused, and use from eight threads at once. They
 * also check that kernel handles made from shared objects close at once but destroy the object
 * only when the last shared owner lets go.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "win/kernel.h"

TEST(HandleTable, MapsValuesToObjectsAndBack) {
  int a = 0, b = 0;
  const uint32_t kDevice = 17;
  // With no tag given, a registration uses the default tag, which is kept apart from kDevice.
  ZwinHandle ha = ZwinHandleRegister(&a);
  ZwinHandle hb = ZwinHandleRegister(&b, kDevice);
  ASSERT_NE(ha, 0u);
  ASSERT_NE(hb, 0u);
  EXPECT_NE(ha, hb);
  EXPECT_EQ(ZwinHandleLookup(ha), &a);
  EXPECT_EQ(ZwinHandleLookup(hb, kDevice), &b);
  EXPECT_EQ(ZwinHandleFind(&a), ha);
  EXPECT_EQ(ZwinHandleRegister(&a), ha);  // one handle per object and tag
  // A handle of one kind is not one of another.
  EXPECT_EQ(ZwinHandleLookup(hb), nullptr);
  EXPECT_EQ(ZwinHandleLookup(ha, kDevice), nullptr);
  // Release with the wrong tag fails and leaves b registered; Find also works per tag, so it does
  // not see b under the default tag.
  EXPECT_FALSE(ZwinHandleRelease(hb));
  EXPECT_EQ(ZwinHandleFind(&b), 0u);

  EXPECT_TRUE(ZwinHandleRelease(ha));
  EXPECT_EQ(ZwinHandleLookup(ha), nullptr);
  EXPECT_FALSE(ZwinHandleRelease(ha));
  EXPECT_EQ(ZwinHandleFind(&a), 0u);
  EXPECT_TRUE(ZwinHandleRelease(hb, kDevice));

  // A null object gets no handle, and 0 and 0xFFFFFFFF never resolve.
  EXPECT_EQ(ZwinHandleRegister(nullptr), 0u);
  EXPECT_EQ(ZwinHandleLookup(0), nullptr);
  EXPECT_EQ(ZwinHandleLookup(0xFFFFFFFFu), nullptr);
}

TEST(HandleTable, StaleHandlesNeverFindANewObject) {
  // Enough churn that released slots are reused, several times over.
  constexpr int kObjects = 3000;
  std::vector<int> objects(kObjects);
  std::vector<ZwinHandle> stale;
  for (int round = 0; round < 4; ++round) {
    std::vector<ZwinHandle> live;
    for (int& object : objects) live.push_back(ZwinHandleRegister(&object));
    for (ZwinHandle old : stale) ASSERT_EQ(ZwinHandleLookup(old), nullptr);
    for (size_t i = 0; i < live.size(); ++i) {
      ASSERT_NE(live[i], 0u);
      ASSERT_NE(live[i], 0xFFFFFFFFu);
      ASSERT_EQ(ZwinHandleLookup(live[i]), &objects[i]);
      ASSERT_TRUE(ZwinHandleRelease(live[i]));
    }
    stale.insert(stale.end(), live.begin(), live.end());
  }
}

TEST(HandleTable, IsSafeToUseFromManyThreads) {
  // An equal count before and after shows that each thread's 200 * 64 registrations under tag 5
  // were all released.
  const uint32_t before = ZwinHandleCount();
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&mismatches] {
      std::vector<int> objects(64);
      for (int round = 0; round < 200; ++round) {
        std::vector<ZwinHandle> handles;
        for (int& object : objects) handles.push_back(ZwinHandleRegister(&object, 5));
        for (size_t i = 0; i < objects.size(); ++i) {
          if (ZwinHandleLookup(handles[i], 5) != &objects[i]) ++mismatches;
          if (!ZwinHandleRelease(handles[i], 5)) ++mismatches;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches.load(), 0);
  EXPECT_EQ(ZwinHandleCount(), before);
}

namespace {
// Sets a flag when destroyed, so the test can see exactly when the object dies.
struct Probe : ZwinKernelObject {
  explicit Probe(bool* destroyed) : destroyed(destroyed) {}
  ~Probe() override { *destroyed = true; }
  bool* destroyed;
};
}  // namespace

TEST(KernelHandles, CloseHandleDestroysTheObjectOnceNoCallerUsesIt) {
  bool destroyed = false;
  HANDLE handle = ZwinCreateKernelHandle(std::make_shared<Probe>(&destroyed));
  ASSERT_NE(handle, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  // This shared pointer keeps the object alive past CloseHandle.
  std::shared_ptr<Probe> inUse = ZwinKernelObjectAs<Probe>(handle);
  ASSERT_NE(inUse, nullptr);
  EXPECT_TRUE(CloseHandle(handle));
  EXPECT_FALSE(destroyed);  // still used
  // The closed handle no longer resolves, even though the object still exists.
  EXPECT_EQ(ZwinKernelObjectFromHandle(handle), nullptr);
  inUse.reset();
  EXPECT_TRUE(destroyed);

  int notAnObject = 0;
  ZwinHandle untyped = ZwinHandleRegister(&notAnObject);
  // Each value must fail with ERROR_INVALID_HANDLE: null, INVALID_HANDLE_VALUE, the handle already
  // closed, a table handle whose object is not a kernel object, and a raw pointer.
  for (HANDLE bogus : {HANDLE(nullptr), INVALID_HANDLE_VALUE, handle,
                       reinterpret_cast<HANDLE>(static_cast<uintptr_t>(untyped)),
                       static_cast<HANDLE>(&notAnObject)}) {
    SetLastError(0);
    EXPECT_FALSE(CloseHandle(bogus));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  }
  // The untyped registration is released so it does not stay in the table.
  ZwinHandleRelease(untyped);
}
