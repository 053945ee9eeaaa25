// TextFileReader: the one reader of the game's tab-separated text sources
// (the data tables of the converters, missions, map nodes and routes). It
// reads a file as UTF-8 and hands it out field by field.
//
// Encoding: a file that begins with a byte-order mark (FF FE or FE FF) is
// UTF-16 in that byte order; every other file is ISO 8859-1, so a UTF-8
// file without a mark reads as Latin-1 (the data set is written as ASCII, or
// as UTF-16 with a mark where it needs other characters). Each UTF-16 unit
// is encoded on its own: surrogate pairs are not combined. A zero byte (a
// zero unit in UTF-16) ends the text.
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
// - The text is read and converted as the reading goes, in a window of
//   kWindowAhead bytes of text past the position (with the converted chunk
//   that follows), not as one block of the whole file: a file of any size
//   is read row by row in the same bounded memory, and a scan runs over the
//   window, not over the rest of the file. A field longer than the window
//   is read whole all the same.
// - A UTF-16 file of an odd size drops its lone last byte instead of
//   pairing it with the terminating zero.
// - A read that fails after the start ends the text there (with a line in
//   the log); the rows before it are read.
// - A field longer than a ZString can hold is cut at ZString::kMaxLength;
//   the reading goes on after the whole field.
// - A field that the "ZString" arena cannot hold reads as empty, with one
//   line in the log for the file and a count (GetRefusedFields), instead of
//   ending the process.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ZFile.h"
#include "ZString.h"
#include "win/types.h"

class TextFileReader : public ZFile {
 public:
  // The largest file LoadUtf8 reads whole.
  static constexpr uint32_t kMaxFileSize = 16u << 20;
  // The text kept in memory past the position (when the file has that
  // much), and the bytes of the file read at a time.
  static constexpr uint32_t kWindowAhead = 64u << 10;
  static constexpr uint32_t kChunk = 64u << 10;
  // What ReadField returns when the end had already been reached.
  static constexpr int kEnd = -1;

  TextFileReader() = default;
  // Closes.
  ~TextFileReader() override;

  // Opens the file and reads the start of its text as UTF-8, closing a
  // text loaded before. 0; the open failure code when the file cannot be
  // opened; E_FAIL when its first bytes cannot be read. The reader is closed
  // after a failure.
  HRESULT Open(const char* path, uint32_t mode);
  // Frees the text and closes the file; E_FAIL when nothing was open.
  HRESULT Close();

  // Reads one field into out and returns what ended it: '\t', '\n', the
  // character after a carriage return (so CR LF gives '\n'), 0 when the
  // text ended inside the field, or kEnd when the end had already been
  // reached (out is then left as it was). A field the text arena cannot
  // hold is read past and left empty, and counted.
  int ReadField(ZString* out);
  // The fields of the file open that read as empty because the text arena
  // could not hold them.
  uint64_t GetRefusedFields() const { return m_refusedFields; }

  // Converts up to three values at the position with sscanf (one target
  // when second is null, two when third is null), then steps over a field
  // per converted value: nothing when the position is at a tab or a line
  // feed, else past the next tab or line feed. Returns the number converted,
  // or -1 at the end of the text, when nothing was converted (the position
  // stays), or when the step reached the terminating zero (the values are
  // stored all the same: a last line without a line end gives -1).
  int ScanFields(const char* format, void* first, void* second = nullptr,
                 void* third = nullptr);

  // The text in memory, terminated (null while closed): the whole text of
  // a file whose text fits the window, else the part around the position.
  const char* GetText() const { return m_pText; }
  // Where the next read starts, in bytes of the whole text (0 while
  // closed). A scan that starts at a tab or a line feed steps over nothing,
  // so a reader that only scans compares it to tell that a row moved on.
  uint64_t GetOffset() const { return m_pText ? m_base + static_cast<uint64_t>(m_pPosition - m_pText) : 0; }
  // The file's size in bytes as its stream reports it.
  uint32_t GetSize() const { return m_size; }

  // Reads a whole file and converts it as Open does; the text is
  // ZuvAllocTemporary memory that the caller frees with ZuvFreeTemporary.
  // The game-mode loader reads its scripts this way.
  static HRESULT LoadUtf8(const char* path, uint32_t mode, char** text, uint32_t* fileSize);

 private:
  // Reads and converts more of the file behind the text in memory, after
  // moving the text from the position on to the window's start. False when
  // the whole text is already in.
  bool ReadMore();
  // ReadMore until kWindowAhead bytes are past the position or the whole
  // text is in.
  void FillAhead();
  // At the window's zero while more is to come: the next part is read in.
  bool AtWindowEnd() const { return m_pPosition == m_pLimit && !m_inputDone; }
  // The next raw bytes of the file (up to kChunk), read until that many or
  // the end; false when a read fails.
  bool ReadRaw(uint8_t* into, uint32_t* count, bool* ended);
  // Appends the converted bytes behind the text; a zero ends the text.
  void Append(const uint8_t* bytes, uint32_t count);

  uint32_t m_size = 0;
  char* m_pText = nullptr;      // the window: UTF-8, terminated; ZuvAllocTemporary
  char* m_pPosition = nullptr;  // where the next read starts
  char* m_pLimit = nullptr;     // the zero after the text in memory
  char* m_pEnd = nullptr;       // one past that zero
  uint64_t m_base = 0;          // bytes of text before the window's start
  bool m_inputDone = false;     // the whole text is in memory
  bool m_utf16 = false;
  bool m_swapped = false;       // UTF-16 with its bytes the other way round
  int m_oddByte = -1;           // a UTF-16 unit's first byte, waiting for its second
  ZString m_path;               // for the log line of a failed read
  uint64_t m_refusedFields = 0;
};

// A new UTF-8 text (ZuvAllocTemporary) of the UTF-16 text of byteCount bytes
// that begins with a byte-order mark; null when it has none. The units are
// read in the mark's byte order; an odd last byte is dropped.
char* Utf16ToUtf8(const uint16_t* text, unsigned byteCount);
// A new UTF-8 text (ZuvAllocTemporary) of the ISO 8859-1 text up to its
// first zero byte.
char* Latin1ToUtf8(const char* text);
