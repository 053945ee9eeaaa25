// The string table of an object archive being written: every distinct
// text gets an index, in order of first use; the empty string is always
// index 0.
#pragma once

#include <cstdint>
#include <map>

#include "ZKernApi.h"
#include "ZString.h"

class ZKERN_API ZStringIndexTable {
 public:
  ZStringIndexTable() { Clear(); }

  // The text's index; a new text gets the next one.
  uint32_t IndexOf(const ZString& text);
  // The text's index, or -1 when the table does not hold it.
  int32_t Find(const ZString& text) const;
  // Back to the empty string alone (index 0).
  void Clear();

  uint32_t GetCount() const { return m_nextIndex; }
  // Texts in byte-wise order (unsigned bytes) with their indices.
  const std::map<ZString, uint32_t>& GetMap() const { return m_map; }

 private:
  std::map<ZString, uint32_t> m_map;
  uint32_t m_nextIndex = 0;
};
