// Zip archives: opening, finding entries by name, reading stored and
// deflated entries, the seek rules, entry streams read in turns, the
// enumerator, the manager, and damaged or truncated files.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../ZKern/engine/StreamTestSupport.h"
#include "ZZipArchive.h"
#include "ZZipManager.h"
#include "ZipTestSupport.h"
#include "ZuvLogCapture.h"

namespace {

std::string Text(size_t size, uint32_t seed, bool compressible) {
  std::string text;
  text.reserve(size);
  uint32_t x = seed;
  while (text.size() < size) {
    x = x * 1103515245u + 12345u;
    if (compressible)
      text += "line " + std::to_string(text.size() / 17 % 1000) + " of the level;\n";
    else
      text += static_cast<char>(x >> 16);
  }
  // Cuts the last appended line so the text is exactly size bytes.
  text.resize(size);
  return text;
}

// The name is 5 + 300 + 4 = 309 characters long.
const std::string kLongName = "deep/" + std::string(300, 'x') + ".dat";

// A third field of 0 makes an entry stored rather than deflated; one entry is empty.
std::vector<ZipEntry> SampleEntries() {
  return {
      {"readme.txt", "A zip made by the tests.\n"},
      {"Maps/Level1.zuv", Text(100000, 1, true)},
      {"noise.bin", Text(5000, 2, false)},
      {"stored.txt", "kept as it is", 0},
      {kLongName, "far down"},
      {"empty.txt", ""},
  };
}

ZZipManager* Manager() {
  ZZipManager* manager = ZZipManager::GetInstance();
  EXPECT_NE(manager, nullptr);
  return manager;
}

// If OpenArchive fails, archive stays null, so the returned pointer's Get() is null and callers
// can assert on it.
ZuvPtr<ZZipArchive> OpenZip(const Bytes& bytes) {
  ZuvPtr<IZStream> stream = StreamOf(bytes);
  ZZipArchive* archive = nullptr;
  EXPECT_EQ(Manager()->OpenArchive(stream, &archive), S_OK);
  ZuvPtr<ZZipArchive> held;
  held.Attach(archive);
  return held;
}

// out starts at the non-null value 1. A failing OpenStream that left it untouched therefore fails
// the nullptr check. On an expected failure nothing is attached, so that value is never released.
ZuvPtr<IZStream> OpenEntry(ZZipArchive* archive, const char* name, HRESULT expected = S_OK) {
  IZStream* out = reinterpret_cast<IZStream*>(uintptr_t{1});
  EXPECT_EQ(archive->OpenStream(name, kZuvModeRead, &out), expected) << name;
  if (FAILED(expected)) {
    EXPECT_EQ(out, nullptr);
  }
  ZuvPtr<IZStream> held;
  held.Attach(SUCCEEDED(expected) ? out : nullptr);
  return held;
}

// Pieces of 7 bytes force many small reads. 200000 is larger than the largest entry (100000), so
// one read takes it all. The stats start with non-zero fields so that Stat must overwrite each
// one. After the data, reads report kZuvEndOfData and take 0 bytes.
TEST(ZZipArchive, EveryEntryReadsBackWholeThenEndsWithNothing) {
  ZuvPtr<ZZipArchive> zip = OpenZip(BuildZip(SampleEntries()));
  ASSERT_TRUE(zip.Get());
  for (const ZipEntry& entry : SampleEntries()) {
    for (uint32_t chunk : {7u, 4096u, 200000u}) {
      SCOPED_TRACE(entry.name.substr(0, 20) + " in pieces of " + std::to_string(chunk));
      ZuvPtr<IZStream> stream = OpenEntry(zip, entry.name.c_str());
      ASSERT_TRUE(stream.Get());
      ZStreamStats stats{1, "x", 0};
      ASSERT_EQ(stream->Stat(&stats), S_OK);
      EXPECT_EQ(stats.size, entry.data.size());
      EXPECT_EQ(stats.name, nullptr);
      EXPECT_EQ(stats.kind, kZuvStatStream);
      // A zero-length read takes nothing.
      uint32_t done = 5;
      EXPECT_EQ(stream->Read(nullptr, 0, &done), S_OK);
      EXPECT_EQ(done, 0u);

      HRESULT last = S_OK;
      EXPECT_EQ(ReadToEnd(stream, chunk, &last), entry.data);
      EXPECT_EQ(last, kZuvEndOfData);
      char byte;
      done = 5;
      EXPECT_EQ(stream->Read(&byte, 1, &done), kZuvEndOfData);
      EXPECT_EQ(done, 0u);
    }
  }
}

// Opening an entry also moves the archive onto it. The archive's Stat then reports the entry's
// stored name and its compressed size, which is below 100000 because the text deflates.
TEST(ZZipArchive, NamesMatchIgnoringCaseWithBackslashesAsSlashes) {
  ZuvPtr<ZZipArchive> zip = OpenZip(BuildZip(SampleEntries()));
  ZuvPtr<IZStream> stream = OpenEntry(zip, "MAPS\\level1.ZUV");
  ASSERT_TRUE(stream.Get());
  // The archive stands on the entry it opened.
  ZStreamStats stats{};
  ASSERT_EQ(zip->Stat(&stats), S_OK);
  EXPECT_STREQ(stats.name, "Maps/Level1.zuv");
  EXPECT_EQ(stats.size, zip->GetEntry().compressedSize);
  EXPECT_LT(stats.size, 100000u);

  std::string longName = kLongName;
  for (char& c : longName) c = c == '/' ? '\\' : static_cast<char>(toupper(c));
  EXPECT_TRUE(OpenEntry(zip, longName.c_str()).Get());
  // Neither a name prefix ("Maps") nor an empty name counts as an entry.
  OpenEntry(zip, "maps/level2.zuv", E_FAIL);
  OpenEntry(zip, "Maps", E_FAIL);
  OpenEntry(zip, "", E_FAIL);
}

// After 10 bytes the stream stands at 10. Only a seek to that same place succeeds: absolute 10 or
// relative 0. Other absolute or end seeks give E_NOTIMPL. Non-zero relative moves and the unknown
// origin 7 give kZuvBadSeekOrigin. previous is 10 in every case, failures included.
TEST(ZZipArchive, AnEntryStreamSeeksOnlyToWhereItStands) {
  ZuvPtr<ZZipArchive> zip = OpenZip(BuildZip(SampleEntries()));
  ZuvPtr<IZStream> stream = OpenEntry(zip, "Maps/Level1.zuv");
  char buffer[10];
  uint32_t done = 0;
  ASSERT_EQ(stream->Read(buffer, 10, &done), S_OK);
  struct Case {
    int32_t offset;
    int32_t origin;
    HRESULT expected;
  } cases[] = {
      {10, kZuvSeekSet, S_OK},        {0, kZuvSeekCurrent, S_OK},
      {0, kZuvSeekSet, E_NOTIMPL},    {11, kZuvSeekSet, E_NOTIMPL},
      {0, kZuvSeekEnd, E_NOTIMPL},    {5, kZuvSeekCurrent, kZuvBadSeekOrigin},
      {-1, kZuvSeekCurrent, kZuvBadSeekOrigin}, {0, 7, kZuvBadSeekOrigin},
  };
  for (const Case& c : cases) {
    uint32_t previous = 0;
    EXPECT_EQ(stream->Seek(c.offset, c.origin, &previous), c.expected) << c.offset << " " << c.origin;
    EXPECT_EQ(previous, 10u);
  }
  // Nothing moved.
  ASSERT_EQ(stream->Read(buffer, 10, &done), S_OK);
  EXPECT_EQ(std::string(buffer, 10), SampleEntries()[1].data.substr(10, 10));
  // Writing and resizing are refused, and done is set to 0.
  EXPECT_EQ(stream->Write(buffer, 1, &done), E_NOTIMPL);
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(stream->SetSize(0), E_NOTIMPL);
}

// Three streams read in rotation: 333 bytes at a time for the two deflated entries and 3 for the
// stored one. Between rounds, FindEntry moves the archive's shared stream, so each entry stream
// must go back to its own place before reading.
TEST(ZZipArchive, EntryStreamsOfOneArchiveReadInTurnsKeepTheirOwnPlaces) {
  ZuvPtr<ZZipArchive> zip = OpenZip(BuildZip(SampleEntries()));
  ZuvPtr<IZStream> level = OpenEntry(zip, "Maps/Level1.zuv");
  ZuvPtr<IZStream> noise = OpenEntry(zip, "noise.bin");
  ZuvPtr<IZStream> stored = OpenEntry(zip, "stored.txt");
  std::string got[3];
  IZStream* streams[3] = {level, noise, stored};
  bool open[3] = {true, true, true};
  while (open[0] || open[1] || open[2]) {
    for (int i = 0; i < 3; ++i) {
      if (!open[i]) continue;
      char buffer[333];
      uint32_t done = 0;
      HRESULT hr = streams[i]->Read(buffer, i == 2 ? 3 : sizeof buffer, &done);
      // Bytes are appended before the end check, so the final short read still counts.
      got[i].append(buffer, done);
      if (hr == kZuvEndOfData) open[i] = false;
      ASSERT_TRUE(SUCCEEDED(hr) || hr == kZuvEndOfData) << i;
    }
    // Entry steps in between move the archive's stream too.
    zip->FindEntry("readme.txt");
  }
  EXPECT_EQ(got[0], SampleEntries()[1].data);
  EXPECT_EQ(got[1], SampleEntries()[2].data);
  EXPECT_EQ(got[2], SampleEntries()[3].data);
}

// 65535 is the largest comment a zip end record can declare. Appending 70000 bytes puts the end
// record out of reach. 21 zero bytes are one short of the 22-byte end record. Each bad input must
// fail and clear archive from the value 1.
TEST(ZZipArchive, OnlyAFileWithAnEndRecordNearItsEndIsAZip) {
  Bytes zip = BuildZip({{"a.txt", "a"}}, std::string(1000, 'c'));
  EXPECT_TRUE(OpenZip(zip).Get());
  // The end record can hide behind a comment of 65535 bytes, no further.
  Bytes longComment = BuildZip({{"a.txt", "a"}}, std::string(0xFFFF, 'c'));
  EXPECT_TRUE(OpenZip(longComment).Get());
  Bytes pushedAway = zip;
  pushedAway.insert(pushedAway.end(), 70000, 'j');

  std::string text = "just some text, long enough to be searched for a zip record";
  for (const Bytes& bytes : {Bytes(text.begin(), text.end()), Bytes(), Bytes(21, 0), pushedAway}) {
    ZuvPtr<IZStream> stream = StreamOf(bytes);
    ZZipArchive* archive = reinterpret_cast<ZZipArchive*>(uintptr_t{1});
    EXPECT_EQ(Manager()->OpenArchive(stream, &archive), E_FAIL) << bytes.size();
    EXPECT_EQ(archive, nullptr);
  }
}

// open is what OpenStream must return; logged is a substring that must appear in the log. An empty
// logged string is always found, so that case checks no text.
struct DamagedEntry {
  const char* what;
  ZipEntry entry;
  HRESULT open;         // of OpenStream
  const char* logged;   // a part of the error line
};

TEST(ZZipArchive, DamagedOrUnsupportedEntriesFailAndStayFailed) {
  std::string data = Text(3000, 3, true);
  uint32_t size = static_cast<uint32_t>(data.size());
  uint32_t packed = static_cast<uint32_t>(Deflate(data).size());
  // Each case starts from a valid deflated entry and changes one field.
  auto entry = [&](auto change) {
    ZipEntry e{"bad.bin", data};
    change(e);
    return e;
  };
  // Damage found only while reading (CRC, sizes, bad or cut deflate data) still opens, but reads
  // fail with E_FAIL and keep failing. Damage visible in the header (method, encryption flag,
  // unequal stored sizes, data past the file) fails at OpenStream.
  const DamagedEntry cases[] = {
      {"a wrong CRC-32", entry([](ZipEntry& e) { e.crc = 0x12345678; }), S_OK,
       "its CRC-32 does not match"},
      {"a size above the data's", entry([&](ZipEntry& e) { e.uncompressedSize = size + 10; }), S_OK,
       "it is shorter than its header says"},
      {"a size below the data's", entry([&](ZipEntry& e) { e.uncompressedSize = size - 10; }), S_OK,
       "it is longer than its header says"},
      {"deflate data that is not", entry([](ZipEntry& e) { e.stored = std::string(50, '\xFF'); }),
       S_OK, "its compressed data is not valid"},
      {"compressed data cut short", entry([&](ZipEntry& e) {
         // Keeps half of the deflated bytes; packed comes from deflating the same data.
         e.stored = Deflate(e.data).substr(0, packed / 2);
       }),
       S_OK, "its compressed data ends early"},
      {"a stored entry with a wrong CRC-32", entry([](ZipEntry& e) {
         e.method = 0;
         e.crc = 1;
       }),
       S_OK, "its CRC-32 does not match"},
      {"another method", entry([](ZipEntry& e) { e.method = 12; }), E_FAIL,
       "its compression method is not supported"},
      {"an encrypted entry", entry([](ZipEntry& e) { e.flags = 1; }), E_FAIL, "it is encrypted"},
      {"a stored entry of two sizes", entry([](ZipEntry& e) {
         e.method = 0;
         // A stored entry whose compressed size is one less than its data size.
         e.compressedSize = static_cast<uint32_t>(e.data.size()) - 1;
       }),
       E_FAIL, "it is stored with two different sizes"},
      {"data past the end of the file", entry([](ZipEntry& e) { e.compressedSize = 1u << 30; }),
       E_FAIL, ""},
  };
  for (const DamagedEntry& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh capture per case, so only this case's lines are searched.
    ZuvLogCapture log;
    ZuvPtr<ZZipArchive> zip = OpenZip(BuildZip({c.entry}));
    ASSERT_TRUE(zip.Get());
    ZuvPtr<IZStream> stream = OpenEntry(zip, "bad.bin", c.open);
    if (stream.Get()) {
      HRESULT last = S_OK;
      ReadToEnd(stream, 1000, &last);
      EXPECT_EQ(last, E_FAIL);
      char byte;
      uint32_t done = 7;
      EXPECT_EQ(stream->Read(&byte, 1, &done), E_FAIL);
      EXPECT_EQ(done, 0u);
    }
    EXPECT_NE(log.Text().find(c.logged), std::string::npos) << log.Text();
  }
}

// Opens every entry by the names the enumerator gives and reads it; an
// entry that reads to its end must read exactly as it was written.
void ReadEverything(const Bytes& bytes, const std::vector<ZipEntry>& written) {
  ZuvPtr<IZStream> source = StreamOf(bytes);
  ZZipArchive* raw = nullptr;
  // Damaged bytes may not open at all; raw must then stay null.
  if (FAILED(Manager()->OpenArchive(source, &raw))) {
    EXPECT_EQ(raw, nullptr);
    return;
  }
  ZuvPtr<ZZipArchive> zip;
  zip.Attach(raw);
  IZEnumElements* enumerator = nullptr;
  ASSERT_EQ(zip->EnumElements(&enumerator), S_OK);
  ZStreamStats records[8] = {};
  uint32_t fetched = 0;
  // At most 8 records are fetched, even if a damaged directory claims more.
  enumerator->Next(records, 8, &fetched);
  ASSERT_LE(fetched, 8u);
  std::vector<std::string> names;
  for (uint32_t i = 0; i < fetched; ++i) names.emplace_back(records[i].name);
  enumerator->Release();
  for (const std::string& name : names) {
    IZStream* stream = nullptr;
    // Entries that fail to open, or that stop with an error before kZuvEndOfData, are skipped. A
    // full read must equal some written entry's data, not necessarily the one with that name.
    if (FAILED(zip->OpenStream(name.c_str(), kZuvModeRead, &stream))) continue;
    HRESULT last = S_OK;
    std::string got = ReadToEnd(stream, 512, &last);
    stream->Release();
    if (last != kZuvEndOfData) continue;
    bool matched = false;
    for (const ZipEntry& entry : written) matched = matched || entry.data == got;
    EXPECT_TRUE(matched) << name;
  }
}

TEST(ZZipArchive, DamagedAndTruncatedFilesNeverCrash) {
  std::vector<ZipEntry> entries = {{"one.txt", Text(700, 4, true)},
                                   {"two.bin", Text(300, 5, false)},
                                   {"three.txt", "three", 0}};
  Bytes good = BuildZip(entries);
  // The central directory and end record: 3 x 46 bytes, the names, 22.
  size_t tail = 3 * 46 + 7 + 7 + 9 + 22;
  // Every length of the entries' part, the end kept: the walk meets cut
  // headers and data.
  for (size_t keep = 0; keep + tail <= good.size(); ++keep) {
    Bytes cut(good.begin(), good.begin() + static_cast<ptrdiff_t>(keep));
    cut.insert(cut.end(), good.end() - static_cast<ptrdiff_t>(tail), good.end());
    ReadEverything(cut, entries);
  }
  // Plain truncations, and random bytes changed.
  for (size_t keep = 0; keep < good.size(); keep += 7)
    ReadEverything(Bytes(good.begin(), good.begin() + static_cast<ptrdiff_t>(keep)), entries);
  // Seed 99 makes the 1500 rounds reproducible. Each round changes 3 bytes at generator-chosen
  // places to bits 16–23 of the generator.
  uint32_t seed = 99;
  for (int round = 0; round < 1500; ++round) {
    Bytes bytes = good;
    for (int i = 0; i < 3; ++i) {
      seed = seed * 1103515245u + 12345u;
      size_t at = (seed >> 8) % bytes.size();
      seed = seed * 1103515245u + 12345u;
      bytes[at] = static_cast<uint8_t>(seed >> 16);
    }
    ReadEverything(bytes, entries);
  }
}

TEST(ZZipArchive, TheEnumeratorReportsWhatItFetched) {
  std::vector<ZipEntry> entries = {{"a.txt", "alpha"}, {"B/b.txt", "beta"}, {"c.txt", "gamma", 0}};
  ZuvPtr<ZZipArchive> zip = OpenZip(BuildZip(entries));
  IZEnumElements* raw = nullptr;
  ASSERT_EQ(zip->EnumElements(&raw), S_OK);
  ZuvPtr<IZEnumElements> enumerator;
  enumerator.Attach(raw);

  ZStreamStats records[5] = {};
  uint32_t fetched = 99;
  // Asking for 5 when only 3 remain returns E_FAIL, but all 3 are still filled in, in archive
  // order.
  EXPECT_EQ(enumerator->Next(records, 5, &fetched), E_FAIL);  // only three
  EXPECT_EQ(fetched, 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_STREQ(records[i].name, entries[static_cast<size_t>(i)].name.c_str());
    EXPECT_EQ(records[i].kind, kZuvStatStream);
  }
  // "gamma" is 5 bytes.
  EXPECT_EQ(records[2].size, 5u);  // stored: the compressed size is the size

  ASSERT_EQ(enumerator->Reset(), S_OK);
  EXPECT_EQ(enumerator->Next(records, 2, &fetched), S_OK);
  EXPECT_EQ(fetched, 2u);
  EXPECT_STREQ(records[1].name, "B/b.txt");
  // After "a.txt" and "B/b.txt", Skip(1) passes "c.txt", so nothing is left to fetch. Skip(4) past
  // the 3 entries fails.
  EXPECT_EQ(enumerator->Skip(1), S_OK);
  EXPECT_EQ(enumerator->Next(records, 1, &fetched), E_FAIL);
  EXPECT_EQ(fetched, 0u);
  ASSERT_EQ(enumerator->Reset(), S_OK);
  EXPECT_EQ(enumerator->Skip(4), E_FAIL);
}

TEST(ZZipArchive, TheManagerOpensFilesAndKeepsTheListOfLiveArchives) {
  TempFolder folder;
  Bytes bytes = BuildZip(SampleEntries());
  std::string path = folder.Path() + "/pack.zip";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  // The count is compared against its starting value, so archives still alive elsewhere do not
  // matter.
  uint32_t before = Manager()->GetArchiveCount();

  ZZipArchive* raw = nullptr;
  ASSERT_EQ(Manager()->OpenArchive(path.c_str(), &raw), S_OK);
  ZuvPtr<ZZipArchive> zip;
  zip.Attach(raw);
  EXPECT_EQ(Manager()->GetArchiveCount(), before + 1);
  // The file object is gone; the archive holds its stream.
  ZuvPtr<IZStream> stream = OpenEntry(zip, "readme.txt");
  // The entry stream keeps the archive alive.
  zip = nullptr;
  EXPECT_EQ(Manager()->GetArchiveCount(), before + 1);
  HRESULT last = S_OK;
  EXPECT_EQ(ReadToEnd(stream, 64, &last), "A zip made by the tests.\n");
  // The count drops only when the last entry stream goes, not when the archive pointer is
  // released.
  stream = nullptr;
  EXPECT_EQ(Manager()->GetArchiveCount(), before);

  // raw still holds the earlier archive's address, so the null check proves that the failed open
  // cleared it.
  EXPECT_EQ(Manager()->OpenArchive((folder.Path() + "/missing.zip").c_str(), &raw),
            kZuvCannotOpenFile);
  EXPECT_EQ(raw, nullptr);
}

TEST(ZZipArchive, AnArchiveCreatesNothingAndOpensNoStorage) {
  ZuvPtr<ZZipArchive> zip = OpenZip(BuildZip(SampleEntries()));
  IZStream* stream = reinterpret_cast<IZStream*>(uintptr_t{1});
  IZStorage* storage = reinterpret_cast<IZStorage*>(uintptr_t{1});
  EXPECT_EQ(zip->CreateStream("new.txt", kZuvModeWrite, &stream), E_NOTIMPL);
  EXPECT_EQ(stream, nullptr);
  EXPECT_EQ(zip->CreateStorage("dir", kZuvModeWrite, &storage), E_NOTIMPL);
  EXPECT_EQ(storage, nullptr);
  // Reset to 1 because CreateStorage has just set it to null; opening the "Maps" prefix as a
  // storage is not implemented either.
  storage = reinterpret_cast<IZStorage*>(uintptr_t{1});
  EXPECT_EQ(zip->OpenStorage("Maps", kZuvModeRead, &storage), E_NOTIMPL);
  EXPECT_EQ(storage, nullptr);
  EXPECT_EQ(zip->GetClass(), &ZZipArchive::c_class);
}

}  // namespace
