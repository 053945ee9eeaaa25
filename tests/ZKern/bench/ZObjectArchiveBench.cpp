// Loading object archives against a raw read of the same file, side by
// side, at two sizes (20,000 and 200,000 objects of about 75 bytes each).
// The archive holds a list object that refers to every item; items carry
// the typed values a scene object does (numbers, a name, a 16-byte block,
// raw bytes, references to earlier items). It is loaded with ZuvLoadObject
// (a file behind a buffered stream, as the game loads its bundles) and with
// a reader straight on the file (as the resource manager does); the timed
// span ends before the graph is released. For scale, the same graph made in
// code (no archive) against the same raw read: what creating, filling and
// linking the objects costs whatever reads them.
//
// The process that measures keeps glibc's heap as any program finds it: the
// archives are written by a child process, and the raw read's buffer is
// made once, at the larger archive's size. Freeing a block that glibc had
// mapped on its own (the writer's 13 MB stream, a buffer that grows) raises
// glibc's mapping threshold to that block's size and its trim threshold to
// twice that, so that the loads' memory would stay in the heap between
// rounds instead of being given back and faulted in again, and the loads
// would read as cheaper than they are.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "IZObjectStream.h"
#include "IZTypedObject.h"
#include "ZFile.h"
#include "ZKernUnit.h"
#include "ZMemoryStream.h"
#include "ZString.h"
#include "ZuvBenchHost.h"
#include "ZuvBenchRatio.h"
#include "ZuvObject.h"
#include "ZuvPtr.h"

inline constexpr CLSID CLSID_ZBenchItem = ZuvGuid("6F1C2A57-3B9E-4D0A-9C41-8E2B7D5A6F10");
inline constexpr CLSID CLSID_ZBenchList = ZuvGuid("0B7E4D92-5C13-4A8F-B6E2-1D9F3C7A2E84");

class ZBenchItem final : public ZuvObjectRootBase, public IZTypedObject {
  ZUV_DECLARE_CLASS(ZBenchItem)

  ZuvClass* GetClass() override { return &c_class; }
  HRESULT Write(IZObjectOutputStream* s) override {
    HRESULT hr = s->WriteInt32(id);
    for (float p : position) hr = SUCCEEDED(hr) ? s->WriteFloat(p) : hr;
    if (SUCCEEDED(hr)) hr = s->WriteUint32(flags);
    if (SUCCEEDED(hr)) hr = s->WriteUint16(kind);
    if (SUCCEEDED(hr)) hr = s->WriteBool(visible);
    if (SUCCEEDED(hr)) hr = s->WriteString(name);
    if (SUCCEEDED(hr)) hr = s->WriteBlock16(guid);
    if (SUCCEEDED(hr)) hr = s->WriteDouble(weight);
    if (SUCCEEDED(hr)) hr = s->WriteBytes(tag, sizeof tag);
    if (SUCCEEDED(hr)) hr = s->WriteCount(static_cast<uint32_t>(links.size()));
    for (IZTypedObject* link : links) hr = SUCCEEDED(hr) ? s->WriteObject(link, 0) : hr;
    return hr;
  }
  HRESULT Read(IZObjectInputStream* s) override {
    HRESULT hr = s->ReadInt32(&id);
    for (float& p : position) hr = SUCCEEDED(hr) ? s->ReadFloat(&p) : hr;
    if (SUCCEEDED(hr)) hr = s->ReadUint32(&flags);
    if (SUCCEEDED(hr)) hr = s->ReadUint16(&kind);
    if (SUCCEEDED(hr)) hr = s->ReadBool(&visible);
    if (SUCCEEDED(hr)) hr = s->ReadString(name);
    if (SUCCEEDED(hr)) hr = s->ReadBlock16(guid);
    if (SUCCEEDED(hr)) hr = s->ReadDouble(&weight);
    if (SUCCEEDED(hr)) hr = s->ReadBytes(tag, sizeof tag);
    uint32_t count = 0;
    if (SUCCEEDED(hr)) hr = s->ReadCount(&count);
    if (SUCCEEDED(hr) && count > s->GetBytesLeft()) hr = E_FAIL;
    for (uint32_t i = 0; SUCCEEDED(hr) && i < count; ++i) {
      IZTypedObject* link = nullptr;
      hr = s->ReadObject(&link, 0);
      if (link) links.push_back(link);
    }
    return hr;
  }

  int32_t id = 0;
  float position[3] = {};
  uint32_t flags = 0;
  uint16_t kind = 0;
  bool visible = false;
  ZString name;
  uint8_t guid[16] = {};
  double weight = 0;
  uint8_t tag[12] = {};
  std::vector<IZTypedObject*> links;  // one reference each

 private:
  ZBenchItem() = default;
  ~ZBenchItem() {
    for (IZTypedObject* link : links) link->Release();
  }
};

class ZBenchList final : public ZuvObjectRootBase, public IZTypedObject {
  ZUV_DECLARE_CLASS(ZBenchList)

  ZuvClass* GetClass() override { return &c_class; }
  HRESULT Write(IZObjectOutputStream* s) override {
    HRESULT hr = s->WriteCount(static_cast<uint32_t>(items.size()));
    for (IZTypedObject* item : items) hr = SUCCEEDED(hr) ? s->WriteObject(item, 0) : hr;
    return hr;
  }
  HRESULT Read(IZObjectInputStream* s) override {
    uint32_t count = 0;
    HRESULT hr = s->ReadCount(&count);
    if (SUCCEEDED(hr) && count > s->GetBytesLeft()) hr = E_FAIL;
    if (SUCCEEDED(hr)) items.reserve(count);
    for (uint32_t i = 0; SUCCEEDED(hr) && i < count; ++i) {
      IZTypedObject* item = nullptr;
      hr = s->ReadObject(&item, 0);
      if (item) items.push_back(item);
    }
    return hr;
  }

  std::vector<IZTypedObject*> items;  // one reference each

 private:
  ZBenchList() = default;
  ~ZBenchList() {
    for (IZTypedObject* item : items) item->Release();
  }
};

ZUV_IMPLEMENT_CLASS(ZBenchItem, ZBenchItem, CLSID_ZBenchItem, g_ZKernUnit, kComponentCategoryClass, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZBenchItem)
  ZUV_INTERFACE_ENTRY(IZTypedObject)
ZUV_END_INTERFACE_MAP()

ZUV_IMPLEMENT_CLASS(ZBenchList, ZBenchList, CLSID_ZBenchList, g_ZKernUnit, kComponentCategoryClass, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZBenchList)
  ZUV_INTERFACE_ENTRY(IZTypedObject)
ZUV_END_INTERFACE_MAP()

namespace {

// The graph of `count` items that the archive holds.
ZuvPtr<ZBenchList> MakeGraph(size_t count) {
  ZuvPtr<ZBenchList> list(ZuvClassAccess::New<ZBenchList>());
  list->items.reserve(count);
  // Shared texts, as the loaded objects share the string table's.
  const ZString names[] = {ZString("crate"), ZString("mine"),   ZString("star"),
                           ZString("barrel"), ZString("shield"), ZString("grub")};
  for (size_t i = 0; i < count; ++i) {
    ZBenchItem* item = ZuvClassAccess::New<ZBenchItem>();
    if (!item) std::exit(1);
    item->AddRef();
    item->id = static_cast<int32_t>(i);
    item->position[0] = static_cast<float>(i) * 0.5f;
    item->position[1] = 1.0f;
    item->position[2] = -static_cast<float>(i % 100);
    item->flags = static_cast<uint32_t>(i * 2654435761u);
    item->kind = static_cast<uint16_t>(i % 7);
    item->visible = i % 3 != 0;
    item->name = names[i % 6];
    item->weight = 1.0 / static_cast<double>(i + 1);
    for (int k = 0; k < 16; ++k) item->guid[k] = static_cast<uint8_t>(i + k);
    // Up to two references to earlier items.
    for (size_t back : {size_t{1}, size_t{7}}) {
      if (i >= back && (i + back) % 3 != 0) {
        IZTypedObject* earlier = list->items[i - back];
        earlier->AddRef();
        item->links.push_back(earlier);
      }
    }
    list->items.push_back(item);
  }
  return list;
}

// Writes an archive of `count` items to path; false when it cannot.
bool WriteArchive(const std::string& path, size_t count) {
  ZuvPtr<ZBenchList> list = MakeGraph(count);
  ZuvPtr<IZMemoryMappedStream> memory(ZuvCreateMemoryStream(false));
  ZuvPtr<IZObjectOutputStream> writer(ZuvCreateBinaryObjectOutputStream());
  writer->SetStream(memory);
  if (FAILED(writer->WriteObject(list, 0))) {
    std::fprintf(stderr, "cannot write the archive\n");
    return false;
  }
  ZStreamStats stats{};
  memory->Stat(&stats);
  ZStreamBuffer buffer{};
  memory->GetBuffer(&buffer);
  FILE* f = std::fopen(path.c_str(), "wb");
  bool written = f && std::fwrite(buffer.data, 1, stats.size, f) == stats.size;
  if (f) written = std::fclose(f) == 0 && written;
  if (!written) std::fprintf(stderr, "cannot write %s\n", path.c_str());
  return written;
}

// Writes the archive of each count to its path in a child process, so that
// the writer's blocks never pass through this process's heap; false when
// the child failed.
bool WriteArchivesAside(const std::vector<std::pair<std::string, size_t>>& archives) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    bool written = true;
    for (const auto& [path, count] : archives) written = written && WriteArchive(path, count);
    std::fflush(nullptr);
    _exit(written ? 0 : 1);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void Check(HRESULT hr, IZTypedObject* root, size_t count) {
  if (FAILED(hr) || !root || static_cast<ZBenchList*>(root)->items.size() != count) {
    std::fprintf(stderr, "the archive did not load (0x%08x)\n", static_cast<unsigned>(hr));
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  ZuvBench bench(argc, argv);
  ZuvBenchEngine engine;
  if (!engine.Started()) return 1;
  std::string folder = (std::filesystem::temp_directory_path() / "zarchivebench-XXXXXX").string();
  if (!mkdtemp(folder.data())) return 1;

  std::vector<std::pair<std::string, size_t>> archives;
  for (size_t count : {size_t{20000}, size_t{200000}}) {
    if (bench.Quick()) count /= 100;
    archives.emplace_back(folder + "/items" + std::to_string(count) + ".zuv", count);
  }
  if (!WriteArchivesAside(archives)) {
    std::fprintf(stderr, "the archives were not written\n");
    return 1;
  }
  // The raw read's buffer, made once for the larger archive.
  std::vector<uint8_t> raw;
  std::error_code error;
  raw.reserve(static_cast<size_t>(std::filesystem::file_size(archives.back().first, error)));

  for (const auto& [path, count] : archives) {
    const size_t size = static_cast<size_t>(std::filesystem::file_size(path, error));
    if (error || size > raw.capacity()) return 1;
    const std::string n = std::to_string(count) + " objects (" + std::to_string(size / 1024) + " KiB)";
    auto rawRead = [&](ZuvStopwatch&) {
      FILE* f = std::fopen(path.c_str(), "rb");
      raw.resize(size);
      if (!f || std::fread(raw.data(), 1, size, f) != size) std::exit(1);
      std::fclose(f);
    };
    bench.Compare(
        "ZuvLoadObject of " + n + " / raw read",
        [&](ZuvStopwatch& w) {
          IZTypedObject* root = nullptr;
          w.Start();
          HRESULT hr = ZuvLoadObject(path.c_str(), &root);
          w.Stop();
          Check(hr, root, count);
          root->Release();
        },
        rawRead);
    bench.Compare(
        "reader on the file of " + n + " / raw read",
        [&](ZuvStopwatch& w) {
          IZTypedObject* root = nullptr;
          w.Start();
          ZFile file;
          ZuvPtr<IZObjectInputStream> reader(ZuvCreateBinaryObjectInputStream());
          HRESULT hr = file.Open(path.c_str(), kZuvModeRead);
          if (SUCCEEDED(hr)) hr = reader->SetStream(file.GetStream());
          if (SUCCEEDED(hr)) hr = reader->ReadObject(&root, 0);
          w.Stop();
          Check(hr, root, count);
          root->Release();
        },
        rawRead);
    // What the objects cost without an archive: the same graph made, filled
    // and linked in code, the floor under any loader.
    bench.Compare(
        "the graph of " + n + " made in code / raw read",
        [&](ZuvStopwatch& w) {
          w.Start();
          ZuvPtr<ZBenchList> list = MakeGraph(count);
          w.Stop();
        },
        rawRead);
  }
  std::filesystem::remove_all(folder);
  return bench.Finish();
}
