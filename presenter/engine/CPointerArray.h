// The growable pointer array under the program's tables (id tables, member
// tables, zone lists). It owns its block of pointers, never the elements.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>

template <class T>
class CPointerArray {
 public:
  CPointerArray() = default;
  CPointerArray(const CPointerArray&) = delete;
  CPointerArray& operator=(const CPointerArray&) = delete;

  int32_t GetSize() const { return m_size; }
  int32_t GetCapacity() const { return m_capacity; }
  int32_t GetGrowStep() const { return m_growStep; }

  // The element at index, or null outside the array.
  T* GetAt(int32_t index) const {
    return (index >= 0 && index < m_size) ? m_data[index] : nullptr;
  }

  // Sets the size to count; new elements are null. A grow step other than -1
  // is kept for later growth. A negative count does nothing; 0 frees the block.
  void SetSize(int32_t count, int32_t growStep = -1) {
    if (count < 0) return;
    if (growStep != -1) m_growStep = growStep;
    if (count == 0) {
      m_data.reset();
      m_size = m_capacity = 0;
      return;
    }
    if (m_data && m_capacity >= count) {
      for (int32_t i = m_size; i < count; ++i) m_data[i] = nullptr;
      m_size = count;
      return;
    }
    int64_t wanted = m_data ? std::max<int64_t>(int64_t{m_capacity} + std::max(m_growStep, 0), count)
                            : count;
    if (wanted > INT32_MAX) wanted = count;
    auto block = std::make_unique<T*[]>(static_cast<size_t>(wanted));  // zero-filled
    for (int32_t i = 0; i < m_size; ++i) block[i] = m_data[i];
    m_data = std::move(block);
    m_capacity = static_cast<int32_t>(wanted);
    m_size = count;
  }

  // Makes room for count elements without changing the size: storing below
  // count never moves the block again.
  void Reserve(int32_t count) {
    if (count <= m_capacity) return;
    auto block = std::make_unique<T*[]>(static_cast<size_t>(count));  // zero-filled
    for (int32_t i = 0; i < m_size; ++i) block[i] = m_data[i];
    m_data = std::move(block);
    m_capacity = count;
  }

  // Stores the pointer at index, growing the array to index + 1 when needed.
  void SetAt(int32_t index, T* element) {
    if (index < 0 || index == INT32_MAX) return;
    if (index >= m_size) SetSize(index + 1);
    m_data[index] = element;
  }

  int32_t Add(T* element) {
    SetAt(m_size, element);
    return m_size - 1;
  }

  // Inserts count copies of the pointer at index, moving the later elements
  // up; at or past the end the array grows to index + count.
  void InsertAt(int32_t index, T* element, int32_t count = 1) {
    if (index < 0 || count <= 0) return;
    if (int64_t{index} + count > INT32_MAX || int64_t{m_size} + count > INT32_MAX) return;
    if (index >= m_size) {
      SetSize(index + count);
    } else {
      int32_t oldSize = m_size;
      SetSize(m_size + count);
      for (int32_t i = oldSize - 1; i >= index; --i) m_data[i + count] = m_data[i];
    }
    for (int32_t i = index; i < index + count; ++i) m_data[i] = element;
  }

  // Removes count elements from index; the capacity stays. An index or count
  // that does not lie inside the array does nothing.
  void RemoveAt(int32_t index, int32_t count = 1) {
    if (index < 0 || count <= 0 || index >= m_size || count > m_size - index) return;
    for (int32_t i = index + count; i < m_size; ++i) m_data[i - count] = m_data[i];
    m_size -= count;
  }

  // Index of the first element equal to the pointer, or -1.
  int32_t Find(const T* element) const {
    for (int32_t i = 0; i < m_size; ++i)
      if (m_data[i] == element) return i;
    return -1;
  }

  void RemoveAll() { SetSize(0); }

 private:
  std::unique_ptr<T*[]> m_data;
  int32_t m_size = 0;
  int32_t m_capacity = 0;
  int32_t m_growStep = 0;
};
