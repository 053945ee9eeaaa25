// The entry index of a zip archive: many entries opened by name in any
// order, names that differ only in case, and damaged archives, where a
// lookup must give what a walk of the local headers from the first one
// gives (FirstEntry and NextEntry, which the enumerator still uses, are the
// model). Also the reads of entry streams: large blocks, and a seek only
// when another read moved the archive's stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "ZZipArchive.h"
#include "ZZipManager.h"
#include "ZipTestSupport.h"
#include "ZuvLittleEndian.h"

namespace {

std::string Content(size_t size, uint32_t seed, bool compressible) {
  std::mt19937 rng(seed);
  std::string text;
  text.reserve(size);
  while (text.size() < size) {
    if (compressible)
      text += "entry " + std::to_string(seed) + " line " + std::to_string(text.size() / 20) + "\n";
    else
      text += static_cast<char>(rng());
  }
  text.resize(size);
  return text;
}

ZuvPtr<ZZipArchive> OpenZip(IZStream* stream) {
  ZZipArchive* raw = nullptr;
  EXPECT_EQ(ZZipManager::GetInstance()->OpenArchive(stream, &raw), S_OK);
  ZuvPtr<ZZipArchive> zip;
  zip.Attach(raw);
  return zip;
}

ZuvPtr<ZZipArchive> OpenZip(const Bytes& bytes) { return OpenZip(StreamOf(bytes)); }

std::string ReadAll(ZZipArchive* zip, const std::string& name, HRESULT* last) {
  IZStream* stream = nullptr;
  *last = zip->OpenStream(name.c_str(), kZuvModeRead, &stream);
  if (FAILED(*last)) return {};
  std::string text = ReadToEnd(stream, 1000, last);
  stream->Release();
  return text;
}

// The name in another letter case, with slashes turned into backslashes
// now and then.
std::string Variant(std::string name, std::mt19937& rng) {
  for (char& c : name) {
    if (rng() % 2) c = static_cast<char>(std::isupper(static_cast<unsigned char>(c)) ? std::tolower(c) : std::toupper(c));
    if (c == '/' && rng() % 2) c = '\\';
  }
  return name;
}

TEST(ZZipIndex, ManyEntriesOpenInAnyOrderAndReadInTurns) {
  std::vector<ZipEntry> entries;
  for (int i = 0; i < 400; ++i) {
    // Mostly small text; now and then data larger than the input block,
    // stored or deflated, so that entries refill several times.
    const bool large = i % 37 == 5;
    std::string data = Content(large ? 150000 + i : 50 + i * 7 % 900, static_cast<uint32_t>(i), !large || i % 2);
    entries.emplace_back("Dir" + std::to_string(i % 9) + "/File" + std::to_string(i) + ".Dat", data,
                         large && i % 3 == 0 ? 0 : 8);
  }
  ZuvPtr<ZZipArchive> zip = OpenZip(BuildZip(entries));
  ASSERT_TRUE(zip.Get());
  EXPECT_EQ(zip->GetEntryCount(), entries.size());

  std::mt19937 rng(5);
  std::vector<size_t> order(entries.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), rng);
  for (size_t i : order) {
    HRESULT last = S_OK;
    ASSERT_EQ(ReadAll(zip, Variant(entries[i].name, rng), &last), entries[i].data) << entries[i].name;
    EXPECT_EQ(last, kZuvEndOfData);
  }

  // Groups of entries read in turns, a piece of each at a time.
  std::shuffle(order.begin(), order.end(), rng);
  for (size_t group = 0; group + 5 <= order.size(); group += 5) {
    ZuvPtr<IZStream> streams[5];
    std::string got[5];
    for (int k = 0; k < 5; ++k) {
      IZStream* raw = nullptr;
      ASSERT_EQ(zip->OpenStream(entries[order[group + k]].name.c_str(), kZuvModeRead, &raw), S_OK);
      streams[k].Attach(raw);
    }
    for (bool open = true; open;) {
      open = false;
      for (int k = 0; k < 5; ++k) {
        char buffer[40000];
        uint32_t done = 0;
        HRESULT hr = streams[k]->Read(buffer, 1 + static_cast<uint32_t>(rng() % sizeof buffer), &done);
        ASSERT_TRUE(hr == S_OK || hr == kZuvEndOfData) << entries[order[group + k]].name;
        got[k].append(buffer, done);
        open = open || hr == S_OK;
      }
    }
    for (int k = 0; k < 5; ++k) ASSERT_EQ(got[k], entries[order[group + k]].data) << entries[order[group + k]].name;
  }
}

TEST(ZZipIndex, NamesEqualButForCaseOpenTheFirstOfThem) {
  std::vector<ZipEntry> entries = {{"Data/File.txt", "first"},   {"other.txt", "other"},
                                   {"data/file.txt", "second"},  {"DATA\\FILE.TXT", "third", 0},
                                   {"Data/File.txt", "fourth"},  {"DATA\\other.TXT", "fifth"}};
  ZuvPtr<ZZipArchive> zip = OpenZip(BuildZip(entries));
  struct Case {
    const char* name;
    const char* content;
    const char* stored;  // the name of that entry in the archive
  } cases[] = {{"Data/File.txt", "first", "Data/File.txt"},    {"data/file.txt", "first", "Data/File.txt"},
               {"DATA\\FILE.TXT", "first", "Data/File.txt"},   {"dAtA/fIlE.TxT", "first", "Data/File.txt"},
               {"OTHER.TXT", "other", "other.txt"},            {"data/other.txt", "fifth", "DATA\\other.TXT"},
               {"Data\\Other.txt", "fifth", "DATA\\other.TXT"}};
  for (const Case& c : cases) {
    HRESULT last = S_OK;
    EXPECT_EQ(ReadAll(zip, c.name, &last), c.content) << c.name;
    EXPECT_EQ(last, kZuvEndOfData) << c.name;
    // The archive stands on that entry, under the name the archive gives.
    ZStreamStats stats{};
    ASSERT_EQ(zip->Stat(&stats), S_OK);
    EXPECT_STREQ(stats.name, c.stored) << c.name;
  }
  // The enumerator still lists every entry, as the archive names it.
  IZEnumElements* raw = nullptr;
  ASSERT_EQ(zip->EnumElements(&raw), S_OK);
  ZuvPtr<IZEnumElements> enumerator;
  enumerator.Attach(raw);
  ZStreamStats records[6] = {};
  uint32_t fetched = 0;
  ASSERT_EQ(enumerator->Next(records, 6, &fetched), S_OK);
  for (size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(std::string(records[i].name), entries[i].name);
}

// What a walk from the first local header finds for a name: the first
// matching entry, or the place where the walk stopped.
struct WalkResult {
  bool found = false;
  ZZipEntryInfo entry;
  uint32_t position = 0;
};

std::string Folded(std::string name) {
  for (char& c : name) c = c == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

WalkResult Walk(ZZipArchive* zip, const std::string& name) {
  WalkResult result;
  for (HRESULT hr = zip->FirstEntry(); SUCCEEDED(hr); hr = zip->NextEntry()) {
    if (Folded(zip->GetEntry().name) == Folded(name)) {
      result.found = true;
      result.entry = zip->GetEntry();
      break;
    }
  }
  result.position = zip->GetPosition();
  return result;
}

// The offsets of the local headers of an intact zip.
std::vector<size_t> HeaderOffsets(const Bytes& bytes) {
  std::vector<size_t> offsets;
  for (size_t at = 0; at + 30 <= bytes.size() && ZuvLoadLE<uint32_t>(bytes.data() + at) == 0x04034b50;) {
    offsets.push_back(at);
    at += 30 + ZuvLoadLE<uint16_t>(bytes.data() + at + 26) + ZuvLoadLE<uint16_t>(bytes.data() + at + 28) +
          ZuvLoadLE<uint32_t>(bytes.data() + at + 18);
  }
  return offsets;
}

TEST(ZZipIndex, LookupsGiveWhatTheWalkGivesInDamagedArchives) {
  std::vector<ZipEntry> entries;
  for (int i = 0; i < 8; ++i)
    entries.emplace_back("part" + std::to_string(i % 6) + ".txt", Content(200 + 50 * i, static_cast<uint32_t>(i), true));
  const Bytes intact = BuildZip(entries);
  const std::vector<size_t> headers = HeaderOffsets(intact);
  ASSERT_EQ(headers.size(), entries.size());

  auto patched = [&](size_t at, std::vector<uint8_t> with) {
    Bytes bytes = intact;
    std::copy(with.begin(), with.end(), bytes.begin() + static_cast<ptrdiff_t>(at));
    return bytes;
  };
  std::vector<ZipEntry> runsPast = entries;
  runsPast[3].compressedSize = 1u << 30;
  struct Case {
    const char* what;
    Bytes bytes;
    size_t reachable;  // entries the walk reaches
  } cases[] = {
      {"intact", intact, 8},
      {"a broken signature in the middle", patched(headers[3], {'P', 'K', 9, 9}), 3},
      {"data that runs past the file", BuildZip(runsPast), 3},
      {"a name that runs past the file", patched(headers[5] + 26, {0xFF, 0xFF}), 5},
      {"a broken first header", patched(headers[0], {0, 0, 0, 0}), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZuvPtr<ZZipArchive> zip = OpenZip(c.bytes);
    ASSERT_TRUE(zip.Get());
    EXPECT_EQ(zip->GetEntryCount(), c.reachable);
    std::vector<std::string> names = {"missing.txt", "PART1.TXT"};
    for (const ZipEntry& e : entries) names.push_back(e.name);
    for (const std::string& name : names) {
      SCOPED_TRACE(name);
      const WalkResult walk = Walk(zip, name);
      ASSERT_EQ(zip->FindEntry(name.c_str()), walk.found ? S_OK : E_FAIL);
      EXPECT_EQ(zip->GetPosition(), walk.position);
      ZStreamStats stats{};
      ASSERT_EQ(zip->Stat(&stats), S_OK);
      if (!walk.found) {
        EXPECT_EQ(stats.name, nullptr);
        IZStream* stream = reinterpret_cast<IZStream*>(uintptr_t{1});
        EXPECT_EQ(zip->OpenStream(name.c_str(), kZuvModeRead, &stream), E_FAIL);
        EXPECT_EQ(stream, nullptr);
        continue;
      }
      const ZZipEntryInfo& got = zip->GetEntry();
      EXPECT_EQ(got.name, walk.entry.name);
      EXPECT_EQ(got.headerOffset, walk.entry.headerOffset);
      EXPECT_EQ(got.dataOffset, walk.entry.dataOffset);
      EXPECT_EQ(got.compressedSize, walk.entry.compressedSize);
      EXPECT_EQ(got.crc32, walk.entry.crc32);
      EXPECT_EQ(stats.size, walk.entry.compressedSize);
      // The first entry of that name (in any case) reads back whole.
      size_t first = 0;
      while (Folded(entries[first].name) != Folded(name)) ++first;
      HRESULT last = S_OK;
      EXPECT_EQ(ReadAll(zip, name, &last), entries[first].data);
      EXPECT_EQ(last, kZuvEndOfData);
    }
  }
}

// A memory stream behind a counter of seeks; references are counted, never
// deleted (it lives on the stack), and every call goes to the real stream.
class SeekCountingStream final : public IZStream {
 public:
  explicit SeekCountingStream(const Bytes& bytes) : m_inner(StreamOf(bytes)) {}
  HRESULT QueryInterface(REFIID iid, void** out) override { return ZuvStreamQueryInterface(this, iid, out); }
  ULONG AddRef() override { return static_cast<ULONG>(refs++); }
  ULONG Release() override { return static_cast<ULONG>(--refs); }
  HRESULT Read(void* buffer, uint32_t n, uint32_t* done) override {
    ++reads;
    return m_inner->Read(buffer, n, done);
  }
  HRESULT Write(const void* data, uint32_t n, uint32_t* done) override { return m_inner->Write(data, n, done); }
  HRESULT Seek(int32_t offset, int32_t origin, uint32_t* previous) override {
    ++seeks;
    return m_inner->Seek(offset, origin, previous);
  }
  HRESULT SetSize(uint32_t size) override { return m_inner->SetSize(size); }
  HRESULT Stat(ZStreamStats* stats) override { return m_inner->Stat(stats); }

  int32_t refs = 0;
  int seeks = 0;
  int reads = 0;

 private:
  ZuvPtr<IZStream> m_inner;
};

TEST(ZZipIndex, AnEntryReadsInLargeBlocksAndSeeksOnlyWhenTheStreamMoved) {
  const std::string big = Content(1 << 20, 1, false);
  const std::string text = Content(300000, 2, true);
  SeekCountingStream stream(BuildZip({{"big.bin", big}, {"text.txt", text}, {"raw.bin", big, 0}}));
  {
    ZuvPtr<ZZipArchive> zip = OpenZip(&stream);
    ASSERT_TRUE(zip.Get());
    // Alone, an entry costs one seek to its data; a deflated one reads its
    // data in blocks of 64 KiB whatever the pieces asked for (1000 bytes).
    for (const char* name : {"big.bin", "raw.bin"}) {
      SCOPED_TRACE(name);
      stream.seeks = stream.reads = 0;
      HRESULT last = S_OK;
      ASSERT_EQ(ReadAll(zip, name, &last), big);
      EXPECT_LE(stream.seeks, 1);
      if (std::string(name) == "big.bin") {
        EXPECT_LE(stream.reads, static_cast<int>(big.size() / 0x10000) + 2);
      }
    }

    // Two entries read in turns: each must seek back to its own place.
    IZStream* a = nullptr;
    IZStream* b = nullptr;
    ASSERT_EQ(zip->OpenStream("big.bin", kZuvModeRead, &a), S_OK);
    ASSERT_EQ(zip->OpenStream("TEXT.TXT", kZuvModeRead, &b), S_OK);
    std::string gotA, gotB;
    for (bool open = true; open;) {
      char buffer[100000];
      uint32_t done = 0;
      HRESULT ha = a->Read(buffer, sizeof buffer, &done);
      gotA.append(buffer, done);
      HRESULT hb = b->Read(buffer, sizeof buffer / 3, &done);
      gotB.append(buffer, done);
      open = ha == S_OK || hb == S_OK;
    }
    EXPECT_EQ(gotA, big);
    EXPECT_EQ(gotB, text);
    a->Release();
    b->Release();
  }
  EXPECT_EQ(stream.refs, 0) << "the archive gave its reference back";

  // Small entries read in file order: the next one's header is read
  // through, not sought over.
  std::vector<ZipEntry> small;
  for (int i = 0; i < 40; ++i) small.emplace_back("s" + std::to_string(i), Content(300, static_cast<uint32_t>(i), i % 2));
  SeekCountingStream smallStream(BuildZip(small));
  ZuvPtr<ZZipArchive> zip = OpenZip(&smallStream);
  smallStream.seeks = 0;
  for (const ZipEntry& e : small) {
    HRESULT last = S_OK;
    ASSERT_EQ(ReadAll(zip, e.name, &last), e.data);
  }
  EXPECT_LE(smallStream.seeks, 1);
}

}  // namespace
