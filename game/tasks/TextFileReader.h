// TextFileReader: the one reader of the game's tab-separated text sources
// (the data tables of the converters, missions, map nodes and routes). It
// reads a whole file into memory as UTF-8 and hands it out field by field.
//
// Encoding: a file that begins with a byte-order mark (FF FE or FE FF) is
// UTF-16 in that byte order; every other file is ISO 8859-1, so a UTF-8
// file without a mark reads as Latin-1 (the data set is written as ASCII, or
// as UTF-16 with a mark where it needs other characters). Each UTF-16 unit
// is encoded on its own: surrogate pairs are not combined.
//
//   TextFileReader reader;
//   if (SUCCEEDED(reader.Open("boats.txt", kZuvModeRead))) {
//     ZString field;
//     while (reader.ReadField(&field) != '\n') ...   // skip the header
//     int32_t id;
//     while (reader.ScanFields("%d\t", &id) == 1) ...
//   }
//
// Changes from the plain design:
// - A UTF-16 file of an odd size drops its lone last byte instead of
//   pairing it with the terminating zero.
// - Files larger than kMaxFileSize are refused (E_FAIL).
// - A field longer than a ZString can hold is cut at ZString::kMaxLength;
//   the reading goes on after the whole field.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ZFile.h"
#include "ZString.h"
#include "win/types.h"

class TextFileReader : public ZFile {
 public:
  // The largest file Open reads.
  static constexpr uint32_t kMaxFileSize = 16u << 20;
  // What ReadField returns when the end had already been reached.
  static constexpr int kEnd = -1;

  TextFileReader() = default;
  // Closes.
  ~TextFileReader() override;

  // Loads the whole file as UTF-8, closing a text loaded before. 0; the
  // open failure code when the file cannot be opened; E_FAIL when it cannot
  // be read whole or is too large. The reader is closed after a failure.
  HRESULT Open(const char* path, uint32_t mode);
  // Frees the text and closes the file; E_FAIL when nothing was open.
  HRESULT Close();

  // Reads one field into out and returns what ended it: '\t', '\n', the
  // character after a carriage return (so CR LF gives '\n'), 0 when the
  // text ended inside the field, or kEnd when the end had already been
  // reached (out is then left as it was).
  int ReadField(ZString* out);

  // Converts up to three values at the position with sscanf (one target
  // when second is null, two when third is null), then steps over a field
  // per converted value: nothing when the position is at a tab or a line
  // feed, else past the next tab or line feed. Returns the number converted,
  // or -1 at the end of the text, when nothing was converted (the position
  // stays), or when the step reached the terminating zero (the values are
  // stored all the same: a last line without a line end gives -1).
  int ScanFields(const char* format, void* first, void* second = nullptr,
                 void* third = nullptr);

  // The loaded text (null while closed) and the file's size in bytes.
  const char* GetText() const { return m_pText; }
  // Where the next read starts, in bytes of the text (0 while closed). A
  // scan that starts at a tab or a line feed steps over nothing, so a
  // reader that only scans compares it to tell that a row moved on.
  size_t GetOffset() const { return m_pText ? static_cast<size_t>(m_pPosition - m_pText) : 0; }
  uint32_t GetSize() const { return m_size; }

  // Reads a whole file and converts it as Open does; the text is
  // ZuvAllocTemporary memory that the caller frees with ZuvFreeTemporary.
  // The game-mode loader reads its scripts this way.
  static HRESULT LoadUtf8(const char* path, uint32_t mode, char** text, uint32_t* fileSize);

 private:
  uint32_t m_size = 0;
  char* m_pText = nullptr;      // UTF-8, terminated; ZuvAllocTemporary
  char* m_pPosition = nullptr;  // where the next read starts
  char* m_pEnd = nullptr;       // one past the terminating zero
};

// A new UTF-8 text (ZuvAllocTemporary) of the UTF-16 text of byteCount bytes
// that begins with a byte-order mark; null when it has none. The units are
// read in the mark's byte order; an odd last byte is dropped.
char* Utf16ToUtf8(const uint16_t* text, unsigned byteCount);
// A new UTF-8 text (ZuvAllocTemporary) of the ISO 8859-1 text up to its
// first zero byte.
char* Latin1ToUtf8(const char* text);
