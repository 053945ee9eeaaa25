// Zip archives against zlib, side by side. The benchmark makes its archives
// (entries deflated by zlib at level 9, the same 16 MiB of text-like data
// split into 100, 1000 and 10,000 entries) in a temporary folder.
// - open every entry: the archive opened from its file and every entry
//   opened by name in a random order, nothing read; printed per entry, so
//   that growth with the entry count shows;
// - open and read: the same, each entry read to its end in 64 KiB pieces,
//   against reading the file and inflating every entry with zlib, with its
//   CRC-32, into the same 64 KiB pieces; in a random order (each entry then
//   costs a seek and a read of the file) and in file order.
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "ZZipArchive.h"
#include "ZZipManager.h"
#include "ZipTestSupport.h"
#include "ZuvBenchHost.h"
#include "ZuvBenchRatio.h"

namespace {

constexpr uint32_t kPiece = 64 * 1024;

std::string TextLike(size_t size, uint32_t seed) {
  static const char* const kWords[] = {"grub",  "water", "level", "block", "colour", "weapon", "boat",
                                       "sea",   "star",  "crate", "shield", "mine",  "the",    "of",
                                       "and",   "to",    "wave",  "storm", "land",  "combo"};
  std::string text;
  text.reserve(size + 16);
  std::mt19937 rng(seed);
  while (text.size() < size) {
    text += kWords[rng() % 20];
    text += rng() % 9 == 0 ? "\n" : " ";
    if (rng() % 31 == 0) text += std::to_string(rng() % 10000);
  }
  text.resize(size);
  return text;
}

struct Archive {
  std::string path;
  std::vector<std::string> names;  // in a random order
  struct Entry {
    uint32_t dataOffset;
    uint32_t compressedSize;
    uint32_t crc;
  };
  std::vector<Entry> entries;  // in the same order
  std::vector<size_t> fileOrder;  // positions in names, in file order
};

Archive MakeArchive(const std::string& folder, size_t count, size_t total) {
  Archive archive;
  archive.path = folder + "/bench" + std::to_string(count) + ".zip";
  std::vector<ZipEntry> entries;
  const size_t each = total / count;
  for (size_t i = 0; i < count; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "Data%02zu/Entry%05zu.Dat", i % 37, i);
    ZipEntry e(name, TextLike(each, static_cast<uint32_t>(i)));
    e.stored = Deflate(e.data, 9);
    entries.push_back(e);
  }
  Bytes bytes = BuildZip(entries);
  FILE* f = std::fopen(archive.path.c_str(), "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
    std::fprintf(stderr, "cannot write %s\n", archive.path.c_str());
    std::exit(1);
  }
  std::fclose(f);
  // Where each entry's data lies, for the reference.
  std::vector<Archive::Entry> layout;
  uint32_t at = 0;
  for (const ZipEntry& e : entries) {
    at += 30 + static_cast<uint32_t>(e.name.size());
    layout.push_back({at, static_cast<uint32_t>(e.stored->size()), Crc32(e.data)});
    at += static_cast<uint32_t>(e.stored->size());
  }
  // A random order, names in other letter cases.
  std::vector<size_t> order(count);
  for (size_t i = 0; i < count; ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), std::mt19937(42));
  archive.fileOrder.resize(count);
  for (size_t i : order) {
    std::string name = entries[i].name;
    for (char& c : name) c = static_cast<char>(i % 2 ? std::toupper(c) : std::tolower(c));
    archive.fileOrder[i] = archive.names.size();
    archive.names.push_back(name);
    archive.entries.push_back(layout[i]);
  }
  return archive;
}

void Fail(const char* what, const std::string& name) {
  std::fprintf(stderr, "%s: %s\n", what, name.c_str());
  std::exit(1);
}

ZZipArchive* Open(const Archive& a) {
  ZZipArchive* zip = nullptr;
  if (FAILED(ZZipManager::GetInstance()->OpenArchive(a.path.c_str(), &zip))) Fail("cannot open", a.path);
  return zip;
}

void OpenEvery(const Archive& a) {
  ZZipArchive* zip = Open(a);
  for (const std::string& name : a.names) {
    IZStream* entry = nullptr;
    if (FAILED(zip->OpenStream(name.c_str(), kZuvModeRead, &entry))) Fail("cannot open entry", name);
    entry->Release();
  }
  zip->Release();
}

void ReadEvery(const Archive& a, bool fileOrder, std::vector<uint8_t>& piece) {
  ZZipArchive* zip = Open(a);
  for (size_t i = 0; i < a.names.size(); ++i) {
    const std::string& name = a.names[fileOrder ? a.fileOrder[i] : i];
    IZStream* entry = nullptr;
    if (FAILED(zip->OpenStream(name.c_str(), kZuvModeRead, &entry))) Fail("cannot open entry", name);
    uint32_t done = 0;
    HRESULT hr;
    while ((hr = entry->Read(piece.data(), kPiece, &done)) == S_OK && done > 0) {
    }
    if (FAILED(hr) && hr != kZuvEndOfData) Fail("cannot read entry", name);
    entry->Release();
  }
  zip->Release();
}

// The reference: the file read whole, every entry inflated with its CRC-32.
void InflateEvery(const Archive& a, bool fileOrder, std::vector<uint8_t>& file, std::vector<uint8_t>& piece) {
  FILE* f = std::fopen(a.path.c_str(), "rb");
  if (!f) Fail("cannot open", a.path);
  file.resize(std::filesystem::file_size(a.path));
  if (std::fread(file.data(), 1, file.size(), f) != file.size()) Fail("cannot read", a.path);
  std::fclose(f);
  for (size_t i = 0; i < a.entries.size(); ++i) {
    const Archive::Entry& e = a.entries[fileOrder ? a.fileOrder[i] : i];
    z_stream z{};
    inflateInit2(&z, -MAX_WBITS);
    z.next_in = file.data() + e.dataOffset;
    z.avail_in = e.compressedSize;
    uLong crc = 0;
    int result = Z_OK;
    while (result == Z_OK) {
      z.next_out = piece.data();
      z.avail_out = kPiece;
      result = inflate(&z, Z_NO_FLUSH);
      crc = crc32(crc, piece.data(), kPiece - z.avail_out);
    }
    inflateEnd(&z);
    if (result != Z_STREAM_END || crc != e.crc) Fail("reference cannot inflate", a.path);
  }
}

}  // namespace

int main(int argc, char** argv) {
  ZuvBench bench(argc, argv);
  ZuvBenchEngine engine;
  if (!engine.Started()) return 1;
  std::string folder = (std::filesystem::temp_directory_path() / "zzipbench-XXXXXX").string();
  if (!mkdtemp(folder.data())) return 1;
  const size_t total = bench.Quick() ? (1 << 20) : (16 << 20);

  std::vector<uint8_t> piece(kPiece), file;
  for (size_t count : {100, 1000, 10000}) {
    // Made in the first (untimed) warm-up round that needs it.
    std::optional<Archive> made;
    auto archive = [&]() -> const Archive& {
      if (!made) made = MakeArchive(folder, count, total);
      return *made;
    };
    const std::string n = std::to_string(count) + " entries";
    bench.Measure("zip of " + n + ": open every entry by name", [&](ZuvStopwatch&) { OpenEvery(archive()); },
                  static_cast<double>(count));
    for (bool fileOrder : {false, true}) {
      bench.Compare("zip of " + n + " (level 9): open and read every entry" + (fileOrder ? " in file order" : "") +
                        " / zlib inflate+CRC",
                    [&](ZuvStopwatch&) { ReadEvery(archive(), fileOrder, piece); },
                    [&](ZuvStopwatch&) { InflateEvery(archive(), fileOrder, file, piece); });
    }
  }
  std::filesystem::remove_all(folder);
  return bench.Finish();
}
