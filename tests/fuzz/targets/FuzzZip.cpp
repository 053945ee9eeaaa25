// Zip archives: the archive is opened over the input as the zip manager
// opens a file, every entry the enumerator lists is opened by its name and
// read to its end in two piece sizes, and a name that is not there is asked
// for.
#include <string>
#include <vector>

#include "../../ZPak/ZipTestSupport.h"
#include "FuzzEngine.h"
#include "FuzzSupport.h"
#include "ZZipArchive.h"
#include "ZZipManager.h"

namespace {

void ReadEntry(ZZipArchive* archive, const std::string& name, uint32_t chunk) {
  IZStream* entry = nullptr;
  if (FAILED(archive->OpenStream(name.c_str(), kZuvModeRead, &entry)) || !entry) return;
  std::vector<uint8_t> buffer(chunk);
  // An entry holds at most what its header says; the loop ends at the
  // first short or failed read.
  for (int reads = 0; reads < 4096; ++reads) {
    uint32_t done = 0;
    if (FAILED(entry->Read(buffer.data(), chunk, &done)) || done < chunk) break;
  }
  ZStreamStats stats = {};
  entry->Stat(&stats);
  entry->Seek(0, kZuvSeekSet, nullptr);
  uint32_t done = 0;
  entry->Read(buffer.data(), 1, &done);
  entry->Release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zuvfuzz::StartEngine();
  ZuvPtr<IZStream> stream = zuvfuzz::MemoryStreamOf(data, size);
  ZZipArchive* archive = nullptr;
  if (FAILED(ZZipManager::GetInstance()->OpenArchive(stream, &archive)) || !archive) return 0;

  std::vector<std::string> names;
  IZEnumElements* elements = nullptr;
  if (SUCCEEDED(archive->EnumElements(&elements)) && elements) {
    ZStreamStats stats = {};
    uint32_t fetched = 0;
    while (names.size() < 256 && elements->Next(&stats, 1, &fetched) == S_OK && fetched == 1)
      names.push_back(stats.name ? stats.name : "");
    elements->Release();
  }
  for (const std::string& name : names) {
    ReadEntry(archive, name, 7);
    ReadEntry(archive, name, 65536);
  }
  ReadEntry(archive, "no/such/entry.txt", 16);
  archive->Release();
  return 0;
}

zuvfuzz::Seeds ZuvFuzzSeeds() {
  const std::string text = "line of a level file;\nanother line of a level file;\n";
  std::string repeated;
  for (int i = 0; i < 200; ++i) repeated += text;
  auto seed = [](const char* name, const Bytes& bytes) {
    return zuvfuzz::Seed{name, std::string(bytes.begin(), bytes.end())};
  };
  return {
      seed("deflated.zip", BuildZip({{"Maps/Level1.zuv", repeated}, {"readme.txt", text}})),
      seed("stored.zip", BuildZip({{"stored.txt", "kept as it is", 0}, {"empty.txt", ""}})),
      seed("comment.zip", BuildZip({{"a\\b.txt", text}}, "an archive comment")),
      seed("empty.zip", BuildZip({})),
  };
}
