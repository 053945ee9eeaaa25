#include "tasks/TextFileReader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "ZuvMemory.h"
#include "tasks/GameFileReader.h"

namespace {

bool HasByteOrderMark(const uint8_t* bytes, uint32_t size) {
  return size >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) ||
                       (bytes[0] == 0xFE && bytes[1] == 0xFF));
}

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
  for (unsigned i = 1; i < units; ++i) {
    const uint8_t first = bytes[2 * i];
    const uint8_t second = bytes[2 * i + 1];
    const unsigned unit = swapped ? (first << 8 | second) : (first | second << 8);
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
  }
  *at = '\0';
  return out;
}

char* Latin1ToUtf8(const char* text) {
  if (!text) text = "";
  const size_t length = std::strlen(text);
  auto* out = static_cast<char*>(ZuvAllocTemporary(2 * length + 18));
  char* at = out;
  for (const char* c = text; *c; ++c) {
    const auto byte = static_cast<uint8_t>(*c);
    if (byte < 0x80) {
      *at++ = static_cast<char>(byte);
    } else {
      *at++ = static_cast<char>(0xC0 | byte >> 6);
      *at++ = static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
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
  char* text = nullptr;
  uint32_t size = 0;
  hr = ReadOpenFileAsUtf8(*this, &text, &size);
  if (FAILED(hr)) {
    ZFile::Close();
    return hr;
  }
  m_size = size;
  m_pText = text;
  m_pPosition = text;
  m_pEnd = text + std::strlen(text) + 1;
  return S_OK;
}

HRESULT TextFileReader::Close() {
  const bool wasOpen = m_pText || GetStream();
  if (m_pText) ZuvFreeTemporary(m_pText);
  m_pText = m_pPosition = m_pEnd = nullptr;
  m_size = 0;
  if (GetStream()) ZFile::Close();
  return wasOpen ? S_OK : E_FAIL;
}

int TextFileReader::ReadField(ZString* out) {
  if (!m_pText || m_pPosition >= m_pEnd) return kEnd;
  if (*m_pPosition == '\0') {
    m_pPosition = m_pEnd;
    return kEnd;
  }
  const char* start = m_pPosition;
  char c = *m_pPosition++;
  if (c == '\t') {
    out->MakeEmpty();
    return '\t';
  }
  // The field runs up to the character that ends it; the terminating zero
  // always ends it, so the scan stays inside the text.
  const char* stop = start;
  int result = 0;
  for (;;) {
    if (c == '\0' || c == '\n') {
      result = static_cast<unsigned char>(c);
      break;
    }
    if (c == '\r') {
      // The character after the carriage return is taken too.
      c = *m_pPosition++;
      result = static_cast<unsigned char>(c);
      break;
    }
    stop = m_pPosition;
    c = *m_pPosition++;
    if (c == '\t') {
      result = '\t';
      break;
    }
  }
  const size_t length = std::min<size_t>(static_cast<size_t>(stop - start), ZString::kMaxLength);
  out->Set(start, static_cast<int>(length));
  return result;
}

int TextFileReader::ScanFields(const char* format, void* first, void* second, void* third) {
  if (!m_pText || m_pPosition >= m_pEnd || *m_pPosition == '\0') return -1;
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
    while (last != '\0' && last != '\t' && last != '\n') last = *++m_pPosition;
    if (last != '\0') ++m_pPosition;
  }
  return last == '\0' ? -1 : converted;
}
