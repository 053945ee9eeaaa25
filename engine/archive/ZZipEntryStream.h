// Library-internal: the stream of one zip entry and the enumerator of an
// archive's entries. Neither is a registered class; the archive makes them.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "IZStream.h"
#include "ZZipArchive.h"

// Reads one entry: a stored entry is copied, a deflated one inflated into
// the caller's buffer from an input buffer of 64 KiB (or of the compressed
// size when that is smaller): refilling 200 bytes at a time, with a seek
// before each, cost a third more than the inflation itself. The entry's
// place in the archive is its own: every refill reads at it through the
// archive, which seeks only when another read moved the stream, so streams
// of one archive may be read in turns. The entry must come out exactly as
// long as its header says and with its CRC-32; anything else is E_FAIL, and
// every read after a failure fails too.
class ZZipEntryStream final : public IZStream {
 public:
  static constexpr uint32_t kInputBlock = 0x10000;

  // A stream with one reference for the caller, or null (out of memory, or
  // a zlib failure).
  static ZZipEntryStream* Create(ZZipArchive* archive, const ZZipEntryInfo& entry);

  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override;
  ULONG Release() override;
  // At the end: read 0, kZuvEndOfData. A zero-length read: 0.
  HRESULT Read(void* buffer, uint32_t n, uint32_t* done) override;
  HRESULT Write(const void* data, uint32_t n, uint32_t* done) override;
  // Only to where it stands: origin 0 with the position or origin 1 with 0
  // succeed; origin 0 elsewhere and origin 2 are E_NOTIMPL; origin 1 with
  // any other offset and any other origin are kZuvBadSeekOrigin.
  HRESULT Seek(int32_t offset, int32_t origin, uint32_t* previous) override;
  HRESULT SetSize(uint32_t size) override;
  // The uncompressed size, no name, kind 2.
  HRESULT Stat(ZStreamStats* stats) override;

 private:
  ZZipEntryStream(ZZipArchive* archive, const ZZipEntryInfo& entry);
  ~ZZipEntryStream();

  // Inflates into out until room is filled or the data ends. Inflation may
  // use space >= room bytes of out: zlib's fast loop needs room to spare,
  // and a stream that fills more than room is longer than its header says.
  HRESULT Inflate(uint8_t* out, uint32_t room, uint32_t space, uint32_t* produced);
  HRESULT Refill();
  HRESULT Copy(uint8_t* out, uint32_t room);
  // At the declared size: the data must end there with the right CRC-32.
  HRESULT Finish();
  HRESULT Fail(const char* why);

  int32_t m_refCount = 0;
  ZZipArchive* m_pArchive;
  IZStream* m_pStream;
  uint32_t m_dataOffset;
  uint32_t m_compressedSize;
  uint32_t m_uncompressedSize;
  uint32_t m_expectedCrc;
  uint32_t m_method;
  std::string m_name;
  uint32_t m_position = 0;  // bytes delivered
  uint32_t m_used = 0;      // compressed bytes taken in
  uint32_t m_crc = 0;
  bool m_ended = false;
  bool m_failed = false;
  bool m_zlibReady = false;
  z_stream m_zlib{};
  std::vector<uint8_t> m_input;
};

// Walks the entries of an archive, one statistics record each. The names
// handed out stay valid as long as the enumerator lives.
class ZZipEntryEnumerator final : public IZEnumElements {
 public:
  // One reference for the caller, or null.
  static ZZipEntryEnumerator* Create(ZZipArchive* archive);

  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override;
  ULONG Release() override;
  // Fills up to count records and sets *fetched to how many it filled;
  // E_FAIL when the entries end (or are damaged) first.
  HRESULT Next(ZStreamStats* records, uint32_t count, uint32_t* fetched) override;
  HRESULT Skip(uint32_t count) override;
  HRESULT Reset() override;

 private:
  explicit ZZipEntryEnumerator(ZZipArchive* archive);
  ~ZZipEntryEnumerator();
  HRESULT Step();

  int32_t m_refCount = 0;
  ZZipArchive* m_pArchive;
  uint32_t m_next = 0;  // the next local header; 0 = not started
  std::deque<std::string> m_names;
};
