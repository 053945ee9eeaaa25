// Helpers for the region allocator tests: a discipline that counts what it
// hands out and records exception events, and a capture of a file
// descriptor's output.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "region/ZRegion.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define REGION_TEST_POISON(p, n) __asan_poison_memory_region((p), (n))
#define REGION_TEST_UNPOISON(p, n) __asan_unpoison_memory_region((p), (n))
#else
#define REGION_TEST_POISON(p, n) ((void)(p), (void)(n))
#define REGION_TEST_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

// Hands out segments from the heap, each reserved at `reserve` bytes so that
// it can grow in place up to that; the part beyond a segment's current size is
// poisoned under AddressSanitizer, so the allocator may not touch it.
struct CountingDiscipline {
  ZRegionDiscipline disc;  // first member: the callbacks find the object from it
  size_t reserve;
  size_t budget;           // total bytes it may hand out
  bool allowResize = true;
  int exceptionResult = 0; // answer to every event
  std::function<int(ZRegion*, int, void*)> onEvent;  // answers instead when set
  size_t live = 0;         // bytes handed out now
  int newCalls = 0, releaseCalls = 0, resizeCalls = 0;
  std::vector<std::pair<int, uintptr_t>> events;
  std::map<char*, size_t> segments;  // start -> current size

  explicit CountingDiscipline(size_t increment = 0, size_t reserveBytes = 1 << 20,
                              size_t budgetBytes = SIZE_MAX, bool withHandler = true)
      : disc{Memory, withHandler ? Exception : nullptr, increment}, reserve(reserveBytes), budget(budgetBytes) {}
  ~CountingDiscipline() {
    for (auto& [p, size] : segments) {
      REGION_TEST_UNPOISON(p, reserve);
      free(p);
    }
  }
  CountingDiscipline(const CountingDiscipline&) = delete;
  CountingDiscipline& operator=(const CountingDiscipline&) = delete;

  int EventCount(int event) const {
    int n = 0;
    for (auto& e : events) n += e.first == event;
    return n;
  }

  static void* Memory(ZRegion*, void* oldAddr, size_t oldSize, size_t newSize, ZRegionDiscipline* d) {
    auto* self = reinterpret_cast<CountingDiscipline*>(d);
    char* old = static_cast<char*>(oldAddr);
    if (oldSize == 0) {
      ++self->newCalls;
      if (newSize > self->reserve || self->live + newSize > self->budget) return nullptr;
      char* p = static_cast<char*>(calloc(1, self->reserve));
      if (!p) return nullptr;
      REGION_TEST_POISON(p + newSize, self->reserve - newSize);
      self->segments[p] = newSize;
      self->live += newSize;
      return p;
    }
    auto it = self->segments.find(old);
    if (it == self->segments.end() || it->second != oldSize) {
      ADD_FAILURE() << "memory function called with an unknown segment";
      return nullptr;
    }
    if (newSize == 0) {
      ++self->releaseCalls;
      self->live -= oldSize;
      REGION_TEST_UNPOISON(old, self->reserve);
      free(old);
      self->segments.erase(it);
      return oldAddr;
    }
    ++self->resizeCalls;
    if (!self->allowResize || newSize > self->reserve) return nullptr;
    if (newSize > oldSize && self->live + newSize - oldSize > self->budget) return nullptr;
    if (newSize > oldSize)
      REGION_TEST_UNPOISON(old + oldSize, newSize - oldSize);
    else
      REGION_TEST_POISON(old + newSize, oldSize - newSize);
    self->live = self->live - oldSize + newSize;
    it->second = newSize;
    return oldAddr;
  }

  static int Exception(ZRegion* r, int event, void* arg, ZRegionDiscipline* d) {
    auto* self = reinterpret_cast<CountingDiscipline*>(d);
    self->events.emplace_back(event, reinterpret_cast<uintptr_t>(arg));
    if (self->onEvent) return self->onEvent(r, event, arg);
    return self->exceptionResult;
  }
};

// Redirects a file descriptor into a temporary file while it lives.
class FdCapture {
 public:
  explicit FdCapture(int fd) : m_fd(fd) {
    fflush(nullptr);
    char name[] = "/tmp/region-capture-XXXXXX";
    m_file = mkstemp(name);
    unlink(name);
    m_saved = dup(fd);
    dup2(m_file, fd);
  }
  ~FdCapture() {
    Restore();
    close(m_file);
  }
  FdCapture(const FdCapture&) = delete;
  FdCapture& operator=(const FdCapture&) = delete;
  // Stops capturing and returns what was written.
  std::string Text() {
    Restore();
    std::string text;
    lseek(m_file, 0, SEEK_SET);
    char buf[4096];
    for (ssize_t n; (n = read(m_file, buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
    return text;
  }

 private:
  void Restore() {
    if (m_saved < 0) return;
    dup2(m_saved, m_fd);
    close(m_saved);
    m_saved = -1;
  }
  int m_fd;
  int m_file = -1;
  int m_saved = -1;
};

inline std::string Hex(const void* p) {
  char buf[32];
  snprintf(buf, sizeof buf, "0x%" PRIxPTR, reinterpret_cast<uintptr_t>(p));
  return buf;
}

// All blocks a stat walk reports.
struct WalkedBlock {
  void* addr;
  size_t size;
  bool isFree;
};
inline std::vector<WalkedBlock> WalkBlocks(ZRegion* r, ZRegionStat* st = nullptr) {
  std::vector<WalkedBlock> blocks;
  ZRegionStat local{};
  ZuvRegionStat(
      r, st ? st : &local,
      [](ZRegion*, void* addr, size_t size, bool isFree, void* ctx) {
        static_cast<std::vector<WalkedBlock>*>(ctx)->push_back({addr, size, isFree});
      },
      &blocks);
  return blocks;
}
