/*
 * Hands out page-rounded segments under one lock. Sizes up to kKeptLargest come first from a free
 * list for that size, and otherwise are carved downwards from the top of the current mapped chunk;
 * larger sizes are mapped on their own. Give either pushes a segment onto its size's list or
 * unmaps it, and Trim empties the lists. The figures count map and unmap calls and the bytes
 * mapped, handed out and kept.
 */
#include "region/ZRegionSystemStore.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define STORE_POISON(p, n) __asan_poison_memory_region((p), (n))
#define STORE_UNPOISON(p, n) __asan_unpoison_memory_region((p), (n))
#else
#define STORE_POISON(p, n) ((void)(p), (void)(n))
#define STORE_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

// A kept segment links to the next of its size through its first word.
struct ZRegionSystemStore::Kept {
  Kept* next;
};

ZRegionSystemStore::ZRegionSystemStore(size_t keptLimit) : m_keptLimit(keptLimit) {
  long page = sysconf(_SC_PAGESIZE);
  // When sysconf fails it returns -1, and the page size falls back to 4096 bytes.
  m_page = page > 0 ? static_cast<size_t>(page) : 4096;
}

ZRegionSystemStore::~ZRegionSystemStore() {
  Trim();
  if (m_high > m_low) Unmap(m_low, static_cast<size_t>(m_high - m_low));
}

ZRegionSystemStore& ZRegionSystemStore::Process() {
  alignas(ZRegionSystemStore) static unsigned char storage[sizeof(ZRegionSystemStore)];
  // Placement new into static storage registers no destructor, so the store outlives static
  // destructors that still give segments back.
  static ZRegionSystemStore* store = new (storage) ZRegionSystemStore(kProcessKeptLimit);
  return *store;
}

void* ZRegionSystemStore::Map(size_t bytes) {
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  ++m_figures.mapCalls;
  m_figures.mapped += bytes;
  return p;
}

void ZRegionSystemStore::Unmap(void* p, size_t bytes) {
  // The shadow of memory given back must be clean for whoever maps it next.
  STORE_UNPOISON(p, bytes);
  munmap(p, bytes);
  ++m_figures.unmapCalls;
  m_figures.mapped -= bytes;
}

void* ZRegionSystemStore::Carve(size_t bytes) {
  // Example: 8 KiB are left and 12 KiB are asked for. A chunk of max(m_nextChunk, 12 KiB) is
  // mapped, the 8 KiB rest is unmapped only once that mapping succeeds, and the next chunk size
  // doubles up to 16 MiB.
  if (static_cast<size_t>(m_high - m_low) < bytes) {
    // A new chunk; the old one's rest was never touched and goes back.
    size_t size = std::max(m_nextChunk, bytes);
    char* chunk = static_cast<char*>(Map(size));
    if (!chunk) return nullptr;
    if (m_high > m_low) Unmap(m_low, static_cast<size_t>(m_high - m_low));
    m_low = chunk;
    m_high = chunk + size;
    m_nextChunk = std::min(m_nextChunk * 2, kLargestChunk);
  }
  m_high -= bytes;
  return m_high;
}

void* ZRegionSystemStore::Take(size_t bytes) {
  // This bound keeps the page rounding below from overflowing.
  if (bytes == 0 || bytes > SIZE_MAX / 2) return nullptr;
  // With 4096-byte pages, 5000 bytes become 8192 and use list index 1.
  bytes = (bytes + m_page - 1) / m_page * m_page;
  std::lock_guard<std::mutex> hold(m_lock);
  void* p = nullptr;
  if (bytes > kKeptLargest) {
    p = Map(bytes);
  } else {
    Kept*& list = m_kept[bytes / m_page - 1];
    if (Kept* k = list) {
      STORE_UNPOISON(k, bytes);
      list = k->next;
      k->next = nullptr;  // every reused byte but this one is as its last user left it
      m_figures.kept -= bytes;
      p = k;
    } else {
      p = Carve(bytes);
    }
  }
  if (p) m_figures.handedOut += bytes;
  return p;
}

void ZRegionSystemStore::Give(void* segment, size_t bytes) {
  if (!segment || bytes == 0) return;
  bytes = (bytes + m_page - 1) / m_page * m_page;
  std::lock_guard<std::mutex> hold(m_lock);
  m_figures.handedOut -= bytes;
  if (bytes > kKeptLargest || m_figures.kept + bytes > m_keptLimit) {
    Unmap(segment, bytes);
    return;
  }
  Kept*& list = m_kept[bytes / m_page - 1];
  auto* k = static_cast<Kept*>(segment);
  k->next = list;
  list = k;
  m_figures.kept += bytes;
  // Poisoning comes after the link is written, because the link lives inside the segment.
  STORE_POISON(segment, bytes);
}

void ZRegionSystemStore::Trim() {
  std::lock_guard<std::mutex> hold(m_lock);
  for (size_t i = 0; i < kKeptClasses; ++i) {
    const size_t bytes = (i + 1) * m_page;
    while (Kept* k = m_kept[i]) {
      // Only the link word is unpoisoned, which is enough to read next; Unmap then unpoisons the
      // whole segment.
      STORE_UNPOISON(k, sizeof(Kept));
      m_kept[i] = k->next;
      m_figures.kept -= bytes;
      Unmap(k, bytes);
    }
  }
}

ZRegionSystemStore::Figures ZRegionSystemStore::GetFigures() {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_figures;
}
