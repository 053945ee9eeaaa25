// A growable array of reference-counted pointers: every element is null or
// holds exactly one reference taken by the array. ZuvRefArrayBase holds
// interfaces; the container library's twin holds containers.
//
// The element block carries its slot count in a prefix in front of the first
// slot, so that it can be freed without the array. Capacity and growth step
// are 32-bit; the step starts at 4 and doubles with every growth.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "ZuvLog.h"
#include "ZuvMemory.h"
#include "ZuvPtr.h"
#include "win/types.h"

template <class T>
class ZuvRefArrayT {
 public:
  using Element = ZuvPtr<T>;
  static_assert(sizeof(Element) == sizeof(T*), "an element is one pointer");

  constexpr ZuvRefArrayT() = default;
  ZuvRefArrayT(const ZuvRefArrayT& other) { CopyFrom(other); }
  ~ZuvRefArrayT() { ReleaseData(); }

  ZuvRefArrayT& operator=(const ZuvRefArrayT& other) {
    if (this != &other) CopyFrom(other);
    return *this;
  }

  // A new array on the heap holding new references to the same elements.
  ZuvRefArrayT* CreateCopy() const { return new ZuvRefArrayT(*this); }

  // Releases every element (last slot first), frees the block and returns
  // to the empty state.
  void ReleaseData() {
    if (m_pData) {
      for (uint32_t i = m_capacity; i > 0; --i) m_pData[i - 1].~Element();
      FreeBlock(m_pData);
    }
    m_pData = nullptr;
    m_count = 0;
    m_capacity = 0;
    m_growStep = kInitialStep;
  }

  // Grows to exactly n slots (new elements null) or releases the elements
  // from n on, keeping the capacity; count becomes n.
  void SetSize(int32_t n) {
    if (n < 0) n = 0;
    if (static_cast<uint32_t>(n) > m_capacity) {
      Reallocate(static_cast<uint32_t>(n));
    } else {
      for (int32_t i = n; i < m_count; ++i) m_pData[i].Release();
    }
    m_count = n;
  }

  // Reallocates the block to exactly count slots.
  void Shrink() {
    if (static_cast<uint32_t>(m_count) != m_capacity) Reallocate(static_cast<uint32_t>(m_count));
  }

  // Makes room for n elements: the capacity becomes the smallest multiple of
  // the growth step above n, and the step doubles. Count is kept.
  void Grow(int32_t n) {
    if (n < 0 || static_cast<uint32_t>(n) <= m_capacity) return;
    uint64_t step = m_growStep;
    uint64_t target = (static_cast<uint64_t>(n) / step + 1) * step;
    if (target > kMaxCapacity) target = kMaxCapacity;
    int32_t count = m_count;
    SetSize(static_cast<int32_t>(target));
    m_count = count;
    if (m_growStep < kMaxStep) m_growStep *= 2;
  }

  // Releases the elements of [first, last), closes the gap and nulls the
  // slots freed at the end.
  void Erase(Element* first, Element* last) {
    if (!m_pData || first >= last) return;
    Element* end = m_pData + m_count;
    if (first < m_pData) first = m_pData;
    if (last > end) last = end;
    if (first >= last) return;
    for (Element* p = first; p < last; ++p) p->Release();
    Element* to = first;
    for (Element* from = last; from < end; ++from, ++to) to->Attach(from->Detach());
    m_count -= static_cast<int32_t>(last - first);
  }

  // Inserts the element (with a new reference; null stays null) before the
  // position; the position keeps its index when the block moves.
  void Insert(Element* position, T* element) {
    ptrdiff_t index = m_pData ? position - m_pData : 0;
    if (index < 0) index = 0;
    if (index > m_count) index = m_count;
    Grow(m_count + 1);
    for (ptrdiff_t i = m_count; i > index; --i) m_pData[i].Attach(m_pData[i - 1].Detach());
    m_pData[index] = element;
    ++m_count;
  }

  // Appends an element with a new reference.
  void Add(T* element) { Insert(m_pData + m_count, element); }

  int32_t GetCount() const { return m_count; }
  uint32_t GetCapacity() const { return m_capacity; }
  uint32_t GetGrowStep() const { return m_growStep; }
  Element* GetData() const { return m_pData; }
  Element* begin() const { return m_pData; }
  Element* end() const { return m_pData + m_count; }
  Element& operator[](int32_t i) const { return m_pData[i]; }

 private:
  static constexpr uint32_t kInitialStep = 4;
  static constexpr uint32_t kMaxStep = 1u << 28;
  static constexpr uint64_t kMaxCapacity = 0x7FFFFFFF;
  // The prefix keeps the slots 16-aligned and holds the slot count.
  static constexpr size_t kPrefix = 16;

  static Element* AllocBlock(uint32_t slots) {
    auto* block = static_cast<unsigned char*>(ZuvAlloc(kPrefix + size_t{slots} * sizeof(Element)));
    if (!block) return nullptr;
    *reinterpret_cast<uint32_t*>(block) = slots;
    auto* data = reinterpret_cast<Element*>(block + kPrefix);
    for (uint32_t i = 0; i < slots; ++i) new (data + i) Element();
    return data;
  }
  static void FreeBlock(Element* data) { ZuvFree(reinterpret_cast<unsigned char*>(data) - kPrefix); }

  // Moves the elements that fit into a block of exactly `slots` slots; the
  // references move with them.
  void Reallocate(uint32_t slots) {
    Element* data = slots ? AllocBlock(slots) : nullptr;
    if (slots && !data) ZuvFatalErrorExit("Out of memory growing a reference array", slots);
    uint32_t keep = static_cast<uint32_t>(m_count) < slots ? static_cast<uint32_t>(m_count) : slots;
    for (uint32_t i = 0; i < keep; ++i) data[i].Attach(m_pData[i].Detach());
    if (m_pData) {
      for (uint32_t i = m_capacity; i > 0; --i) m_pData[i - 1].~Element();
      FreeBlock(m_pData);
    }
    m_pData = data;
    m_capacity = slots;
  }

  void CopyFrom(const ZuvRefArrayT& other) {
    SetSize(other.m_count);
    for (int32_t i = 0; i < other.m_count; ++i) m_pData[i] = other.m_pData[i].Get();
  }

  int32_t m_count = 0;
  uint32_t m_capacity = 0;
  uint32_t m_growStep = kInitialStep;
  Element* m_pData = nullptr;
};

using ZuvRefArrayBase = ZuvRefArrayT<IUnknown>;
