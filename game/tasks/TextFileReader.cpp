#include "tasks/TextFileReader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ZuvLog.h"
#include "ZuvMemory.h"
#include "tasks/GameFileReader.h"

namespace {

bool HasByteOrderMark(const uint8_t* bytes, uint32_t size) {
  return size >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) ||
                       (bytes[0] == 0xFE && bytes[1] == 0xFF));
}

// Writes a UTF-16 unit (or a Latin-1 byte) as UTF-8: one byte below 0x80,
// two below 0x800, else three.
char* PutUtf8(char* at, unsigned unit) {
  if (unit < 0x80) {
    *at++ = static_cast<char>(unit);
  } else if (unit < 0x800) {
    *at++ = static_cast<char>(0xC0 | unit >> 6);
    *at++ = static_cast<char>(0x80 | (unit & 0x3F));
  } else {
    *at++ = static_cast<char>(0xE0 | unit >> 12);
    *at++ = static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
    *at++ = static_cast<char>(0x80 | (unit & 0x3F));
  }
  return at;
}

unsigned Utf16Unit(uint8_t first, uint8_t second, bool swapped) {
  return swapped ? (static_cast<unsigned>(first) << 8 | second) : (first | static_cast<unsigned>(second) << 8);
}

// Room for the reader's window: the text kept past the position, a chunk
// of the file converted behind it (Latin-1 takes at most two bytes a byte,
// UTF-16 three bytes a unit of two bytes) and the zero.
constexpr size_t kWindowBytes = TextFileReader::kWindowAhead + 2 * size_t{TextFileReader::kChunk} + 16;

}  // namespace

char* Utf16ToUtf8(const uint16_t* text, unsigned byteCount) {
  if (!text || byteCount < 2) return nullptr;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text);
  // The first unit, read little-endian: FEFF is a little-endian file, FFFE
  // one whose units are all byte-swapped.
  const uint16_t mark = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
  if (mark != 0xFEFF && mark != 0xFFFE) return nullptr;
  const bool swapped = mark == 0xFFFE;
  const unsigned units = byteCount / 2;  // a lone last byte is dropped
  auto* out = static_cast<char*>(ZuvAllocTemporary(static_cast<size_t>(units) * 3 + 16));
  char* at = out;
  for (unsigned i = 1; i < units; ++i) at = PutUtf8(at, Utf16Unit(bytes[2 * i], bytes[2 * i + 1], swapped));
  *at = '\0';
  return out;
}

char* Latin1ToUtf8(const char* text) {
  if (!text) text = "";
  const size_t length = std::strlen(text);
  auto* out = static_cast<char*>(ZuvAllocTemporary(2 * length + 18));
  char* at = out;
  for (const char* c = text; *c; ++c) at = PutUtf8(at, static_cast<uint8_t>(*c));
  *at = '\0';
  return out;
}

namespace {

// Reads the rest of the open file and converts it; the file stays open.
HRESULT ReadOpenFileAsUtf8(ZFile& file, char** text, uint32_t* fileSize) {
  std::vector<uint8_t> bytes;
  if (!ReadRestOfFile(file, TextFileReader::kMaxFileSize, bytes)) return E_FAIL;
  const auto size = static_cast<uint32_t>(bytes.size());
  // Zero bytes after the text end it as Latin-1 and as UTF-16.
  bytes.resize(bytes.size() + 2, 0);
  *text = HasByteOrderMark(bytes.data(), size)
              ? Utf16ToUtf8(reinterpret_cast<uint16_t*>(bytes.data()), size)
              : Latin1ToUtf8(reinterpret_cast<char*>(bytes.data()));
  *fileSize = size;
  return S_OK;
}

}  // namespace

HRESULT TextFileReader::LoadUtf8(const char* path, uint32_t mode, char** text, uint32_t* fileSize) {
  *text = nullptr;
  uint32_t size = 0;
  ZFile file;
  HRESULT hr = file.Open(path, mode);
  if (SUCCEEDED(hr)) hr = ReadOpenFileAsUtf8(file, text, &size);
  if (fileSize) *fileSize = size;
  return hr;
}

TextFileReader::~TextFileReader() { Close(); }

HRESULT TextFileReader::Open(const char* path, uint32_t mode) {
  if (m_pText || GetStream()) Close();
  HRESULT hr = ZFile::Open(path, mode);
  if (FAILED(hr)) return hr;
  // The first chunk tells the encoding by its first two bytes.
  std::vector<uint8_t> first(kChunk);
  uint32_t count = 0;
  bool ended = false;
  if (!ReadRaw(first.data(), &count, &ended)) {
    ZFile::Close();
    return E_FAIL;
  }
  ZStreamStats stats{};
  m_size = SUCCEEDED(Stat(&stats)) ? stats.size : 0;
  m_path = path;
  m_refusedFields = 0;
  m_pText = static_cast<char*>(ZuvAllocTemporary(kWindowBytes));
  m_pPosition = m_pLimit = m_pText;
  m_base = 0;
  m_inputDone = false;
  m_oddByte = -1;
  m_utf16 = HasByteOrderMark(first.data(), count);
  // The mark read little-endian: FFFE is a file whose units are all
  // byte-swapped.
  m_swapped = m_utf16 && first[0] == 0xFE;
  const uint32_t skip = m_utf16 ? 2 : 0;
  Append(first.data() + skip, count - skip);
  if (ended) m_inputDone = true;
  FillAhead();
  return S_OK;
}

HRESULT TextFileReader::Close() {
  const bool wasOpen = m_pText || GetStream();
  if (m_pText) ZuvFreeTemporary(m_pText);
  m_pText = m_pPosition = m_pLimit = m_pEnd = nullptr;
  m_size = 0;
  m_base = 0;
  m_inputDone = false;
  if (GetStream()) ZFile::Close();
  return wasOpen ? S_OK : E_FAIL;
}

bool TextFileReader::ReadRaw(uint8_t* into, uint32_t* count, bool* ended) {
  *count = 0;
  *ended = false;
  while (*count < kChunk) {
    uint32_t done = 0;
    const HRESULT hr = Read(into + *count, kChunk - *count, &done);
    *count += std::min(done, kChunk - *count);
    if (hr == kZuvEndOfData || (SUCCEEDED(hr) && done == 0)) {
      *ended = true;
      return true;
    }
    if (FAILED(hr)) return false;
  }
  return true;
}

void TextFileReader::Append(const uint8_t* bytes, uint32_t count) {
  char* at = m_pLimit;
  const uint8_t* in = bytes;
  const uint8_t* const stop = bytes + count;
  if (m_utf16) {
    for (;;) {
      unsigned unit = 0;
      if (m_oddByte >= 0 && in != stop) {
        unit = Utf16Unit(static_cast<uint8_t>(m_oddByte), *in++, m_swapped);
        m_oddByte = -1;
      } else if (m_oddByte < 0 && stop - in >= 2) {
        unit = Utf16Unit(in[0], in[1], m_swapped);
        in += 2;
      } else {
        // A lone byte waits for the next chunk (the last one of an odd
        // file is dropped).
        if (in != stop) m_oddByte = *in;
        break;
      }
      if (unit == 0) {
        m_inputDone = true;
        break;
      }
      at = PutUtf8(at, unit);
    }
  } else {
    for (; in != stop; ++in) {
      if (*in == 0) {
        m_inputDone = true;
        break;
      }
      at = PutUtf8(at, *in);
    }
  }
  m_pLimit = at;
  *m_pLimit = '\0';
  m_pEnd = m_pLimit + 1;
}

bool TextFileReader::ReadMore() {
  if (!m_pText || m_inputDone) return false;
  // The text before the position is done with: the rest moves to the start.
  const size_t kept = static_cast<size_t>(m_pLimit - m_pPosition);
  m_base += static_cast<uint64_t>(m_pPosition - m_pText);
  std::memmove(m_pText, m_pPosition, kept);
  m_pPosition = m_pText;
  m_pLimit = m_pText + kept;
  std::vector<uint8_t> chunk(kChunk);
  uint32_t count = 0;
  bool ended = false;
  const bool read = ReadRaw(chunk.data(), &count, &ended);
  Append(chunk.data(), count);
  if (!read) {
    g_GlobalApp_LogContext.Error() << "*** " << m_path.GetText()
                                   << ": the file could not be read to its end - the rest of it is not read\n";
  }
  if (ended || !read) m_inputDone = true;
  return true;
}

void TextFileReader::FillAhead() {
  while (!m_inputDone && static_cast<size_t>(m_pLimit - m_pPosition) < kWindowAhead) ReadMore();
}

int TextFileReader::ReadField(ZString* out) {
  if (!m_pText) return kEnd;
  FillAhead();
  if (m_pPosition >= m_pEnd) return kEnd;
  if (*m_pPosition == '\0') {
    // Less than the window was left, so the whole text is in: the end.
    m_pPosition = m_pEnd;
    return kEnd;
  }
  char c = *m_pPosition++;
  if (c == '\t') {
    out->MakeEmpty();
    return '\t';
  }
  // The field runs up to the character that ends it; the window's zero
  // always ends the scan, so it stays inside the window. Where more of the
  // text is to come, the field so far is kept aside (up to a ZString's
  // length) and the scan goes on in the next part.
  std::string spilled;
  bool spilt = false;
  const char* start = m_pPosition - 1;
  const char* stop = start;
  auto spill = [&] {
    const size_t room = ZString::kMaxLength - std::min<size_t>(spilled.size(), ZString::kMaxLength);
    spilled.append(start, std::min(room, static_cast<size_t>(stop - start)));
    spilt = true;
  };
  auto nextPart = [&] {
    spill();
    m_pPosition = m_pLimit;
    ReadMore();
    start = stop = m_pPosition;
  };
  int result = 0;
  for (;;) {
    if (c == '\0' && m_pPosition - 1 == m_pLimit && !m_inputDone) {
      nextPart();
      c = *m_pPosition++;
      if (c == '\t') {
        result = '\t';
        break;
      }
      continue;
    }
    if (c == '\0' || c == '\n') {
      result = static_cast<unsigned char>(c);
      break;
    }
    if (c == '\r') {
      // The character after the carriage return is taken too.
      if (AtWindowEnd()) nextPart();
      result = static_cast<unsigned char>(*m_pPosition++);
      break;
    }
    stop = m_pPosition;
    c = *m_pPosition++;
    if (c == '\t') {
      result = '\t';
      break;
    }
  }
  if (spilt) spill();
  const char* text = spilt ? spilled.data() : start;
  const size_t length = spilt ? spilled.size() : std::min<size_t>(static_cast<size_t>(stop - start), ZString::kMaxLength);
  if (!out->TrySet(text, static_cast<uint32_t>(length))) {
    // The file's texts fill the text arena: the field reads as empty, and
    // the reader's caller learns it from the count.
    out->MakeEmpty();
    if (m_refusedFields++ == 0) {
      g_GlobalApp_LogContext.Error() << "*** " << m_path.GetText()
                                     << ": a field is too long for the room left in the text arena (ZString) - it "
                                        "is read as empty\n";
    }
  }
  return result;
}

int TextFileReader::ScanFields(const char* format, void* first, void* second, void* third) {
  if (!m_pText) return -1;
  FillAhead();
  if (m_pPosition >= m_pEnd || *m_pPosition == '\0') return -1;
  int converted = 0;
  if (!second) {
    converted = std::sscanf(m_pPosition, format, first);
  } else if (!third) {
    converted = std::sscanf(m_pPosition, format, first, second);
  } else {
    converted = std::sscanf(m_pPosition, format, first, second, third);
  }
  if (converted <= 0) return -1;
  char last = *m_pPosition;
  for (int i = 0; i < converted; ++i) {
    last = *m_pPosition;
    if (last == '\t' || last == '\n') continue;
    for (;;) {
      if (last == '\0' && AtWindowEnd()) {
        ReadMore();
        last = *m_pPosition;
        continue;
      }
      if (last == '\0' || last == '\t' || last == '\n') break;
      last = *++m_pPosition;
    }
    if (last != '\0') ++m_pPosition;
  }
  return last == '\0' ? -1 : converted;
}
