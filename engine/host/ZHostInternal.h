// Helpers the library's own sources share.
#pragma once

#include "win/types.h"

// Keeps an object alive while it calls out: a callback may drop the last
// other reference to it.
class ZHoldWhileCalling {
 public:
  explicit ZHoldWhileCalling(IUnknown* object) : m_pObject(object) { m_pObject->AddRef(); }
  ~ZHoldWhileCalling() { m_pObject->Release(); }
  ZHoldWhileCalling(const ZHoldWhileCalling&) = delete;
  ZHoldWhileCalling& operator=(const ZHoldWhileCalling&) = delete;

 private:
  IUnknown* m_pObject;
};
