#include "frontend/FontKerningTable.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "ZFile.h"
#include "ZuvLog.h"

namespace {
// No kerning file is larger: it bounds what is read for a row length that
// a damaged file gives.
constexpr uint64_t kMaxKerningFileSize = 1u << 20;

// The signed low byte of the little-endian word at the index.
int8_t LowByte(const std::vector<uint8_t>& words, uint64_t index) {
  return static_cast<int8_t>(words[index * 4]);
}

// Up to `wanted` bytes of the file into bytes; false when it fails before
// the end.
bool ReadUpTo(ZFile& file, uint64_t wanted, std::vector<uint8_t>& bytes) {
  bytes.resize(static_cast<size_t>(wanted));
  size_t got = 0;
  while (got < bytes.size()) {
    const uint32_t ask = static_cast<uint32_t>(std::min<size_t>(bytes.size() - got, 65536));
    uint32_t done = 0;
    const HRESULT hr = file.Read(bytes.data() + got, ask, &done);
    got += done;
    if (hr == kZuvEndOfData || done == 0) break;
    if (FAILED(hr)) return false;
  }
  bytes.resize(got);
  return true;
}
}  // namespace

void FontKerningTable::Clear() {
  std::memset(pairs, 0, sizeof pairs);
  std::memset(widths, 0, sizeof widths);
}

bool LoadKerningTable(const char* fileName, int8_t* pairs, int8_t* widths, int glyphCount) {
  auto fail = [fileName] {
    g_GlobalApp_LogContext.Info() << "Failed to load kerning table: " << (fileName ? fileName : "")
                                  << "\n";
    return false;
  };
  if (!fileName || !pairs || !widths || glyphCount <= 0) return fail();
  ZFile file;
  if (FAILED(file.Open(fileName, kZuvModeRead))) return fail();

  std::vector<uint8_t> header;
  if (!ReadUpTo(file, 4, header) || header.size() < 4) return fail();
  const int32_t rowLength = static_cast<int32_t>(
      header[0] | header[1] << 8 | header[2] << 16 | static_cast<uint32_t>(header[3]) << 24);
  if (rowLength < glyphCount) return fail();
  const uint64_t n = static_cast<uint64_t>(glyphCount);
  const uint64_t words = n * static_cast<uint64_t>(rowLength) + n;
  if (4 + words * 4 > kMaxKerningFileSize) return fail();

  // The words after S: the rows, then the widths.
  std::vector<uint8_t> body;
  if (!ReadUpTo(file, words * 4, body) || body.size() < words * 4) return fail();
  for (uint64_t row = 0; row < n; ++row) {
    for (uint64_t column = 0; column < n; ++column) {
      pairs[row * n + column] = LowByte(body, row * static_cast<uint64_t>(rowLength) + column);
    }
  }
  const uint64_t firstWidth = n * static_cast<uint64_t>(rowLength);
  for (uint64_t glyph = 0; glyph < n; ++glyph) widths[glyph] = LowByte(body, firstWidth + glyph);
  return true;
}
