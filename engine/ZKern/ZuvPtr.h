// A smart pointer that holds one reference to an interface or object.
#pragma once

#include <memory>

#include "win/types.h"

template <class T>
class ZuvPtr {
 public:
  ZuvPtr() = default;
  ZuvPtr(T* p) : m_p(p) {  // NOLINT: converts like the raw pointer
    if (m_p) m_p->AddRef();
  }
  ZuvPtr(const ZuvPtr& other) : ZuvPtr(other.m_p) {}
  ZuvPtr(ZuvPtr&& other) noexcept : m_p(other.m_p) { other.m_p = nullptr; }
  ~ZuvPtr() {
    if (m_p) m_p->Release();
  }

  // Takes a reference to the new object before releasing the old one, so
  // assigning an object to itself is safe.
  ZuvPtr& operator=(T* p) {
    if (p) p->AddRef();
    T* old = m_p;
    m_p = p;
    if (old) old->Release();
    return *this;
  }
  ZuvPtr& operator=(const ZuvPtr& other) { return *this = other.m_p; }
  ZuvPtr& operator=(ZuvPtr&& other) noexcept {
    if (this != std::addressof(other)) {  // operator& is the out-pointer form
      T* old = m_p;
      m_p = other.m_p;
      other.m_p = nullptr;
      if (old) old->Release();
    }
    return *this;
  }

  // Takes over a reference the caller already holds.
  void Attach(T* p) {
    T* old = m_p;
    m_p = p;
    if (old) old->Release();
  }
  // Gives the reference to the caller.
  T* Detach() {
    T* p = m_p;
    m_p = nullptr;
    return p;
  }
  void Release() {
    T* old = m_p;
    m_p = nullptr;
    if (old) old->Release();
  }

  T* Get() const { return m_p; }
  operator T*() const { return m_p; }
  T* operator->() const { return m_p; }
  T& operator*() const { return *m_p; }
  // For out parameters; the pointer must be empty.
  T** operator&() { return &m_p; }

 private:
  T* m_p = nullptr;
};
