/*
 * Keeps one current SPRT file with its entry table, and a list of loaded resources owned here and
 * shared by elements through a reference count. Register sets the element's names, reuses a loaded
 * match found by FindLoaded or loads one through LoadFromResFile or LoadSingle, and AttachResource
 * hands over the bytes and records the pairing in m_elements. Unregister and the purge methods
 * drop a resource only when no element uses it, and the preload flag keeps an unused one alive
 * until a purge clears it. Opening another resource file replaces the entry table and current
 * name, which the preload and purge methods read.
 */
#include "CResourceManager.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "CFileSystem.h"
#include "CRPErrorManager.h"
#include "IRPMessageSink.h"
#include "RPStrings.h"
#include "StringTable.h"

namespace {

constexpr char kSignature[4] = {'S', 'P', 'R', 'T'};
// Each entry: 9 name bytes, size and offset as Le32, then 8 skipped bytes: 9 + 4 + 4 + 8 = 25.
constexpr size_t kEntrySize = 25;
constexpr size_t kEntryNameSize = 9;

// Boxes of the resource manager, all with its caption: errors with an OK
// button, warnings with the exclamation icon.
void ShowError(uint32_t text, std::initializer_list<CFormatArg> args) {
  CRPErrorManager::ShowMessage(kMbOk, text, kStrResourceManager, args);
}
void ShowWarning(uint32_t text, std::initializer_list<CFormatArg> args) {
  CRPErrorManager::ShowMessage(kMbOk | kMbIconExclamation, text, kStrResourceManager, args);
}

// Assembles four bytes low byte first: 00 01 00 00 gives 256.
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// Case-sensitive, unlike the other name matching: "single" is not the single-file name.
bool IsSingle(const char* name) { return name != nullptr && std::strcmp(name, kSingleResourceName) == 0; }

// A null on either side never matches, so a resource without a file name is never found by a
// lookup that gives a file.
bool SameName(const char* a, const char* b) { return a != nullptr && b != nullptr && EqualsNoCase(a, b); }

// Reads exactly n bytes; false when the file holds fewer.
bool ReadExactly(CDataFile& file, void* buffer, uint32_t n) { return file.Read(buffer, n) == n; }

}  // namespace

// m_resources frees its blocks through its owning pointers; registered elements are not owned and
// are only forgotten.
CResourceManager::~CResourceManager() {
  CloseResFile();
  m_elements.clear();
}

int32_t CResourceManager::OpenResFile(const char* name) {
  if (name == nullptr) return 0;
  // The same name in any case returns at once without rereading the table.
  if (m_currentFileName && EqualsNoCase(*m_currentFileName, name)) return 1;
  // On failure ReadDirectory has already closed the previous file, so no file is current
  // afterwards.
  if (!ReadDirectory(name)) return 0;
  m_currentFileName = name;
  return 1;
}

int32_t CResourceManager::ReadDirectory(const char* name) {
  // Closing first means any failure below leaves no file and an empty table.
  CloseResFile();
  std::unique_ptr<CDataFile> file = name ? CurrentFileSystem().OpenFile(name) : nullptr;
  if (!file) {
    ShowError(kStrCantOpenFile, {name ? name : ""});
    return 0;
  }
  uint8_t header[6];
  if (!ReadExactly(*file, header, sizeof(header)) || std::memcmp(header, kSignature, sizeof(kSignature)) != 0) {
    ShowError(kStrUnknownFormat, {name});
    return 0;
  }
  // Header bytes 4 and 5 of 02 01 give 258 entries, a table of 258 * 25 = 6450 bytes.
  const uint32_t count = static_cast<uint32_t>(header[4]) | (static_cast<uint32_t>(header[5]) << 8);
  std::vector<uint8_t> table(count * kEntrySize);
  if (!table.empty() && !ReadExactly(*file, table.data(), static_cast<uint32_t>(table.size()))) {
    ShowError(kStrUnknownFormat, {name});  // the entry table is cut short
    return 0;
  }
  m_entries.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* p = table.data() + i * kEntrySize;
    const char* text = reinterpret_cast<const char*>(p);
    // strnlen stops at the first zero or after 9 bytes, so an unterminated name keeps all nine.
    m_entries[i].name.assign(text, strnlen(text, kEntryNameSize));
    m_entries[i].size = Le32(p + kEntryNameSize);
    m_entries[i].offset = Le32(p + kEntryNameSize + 4);
  }
  // The file stays open for the later seeks and reads of LoadFromResFile.
  m_resourceFile = std::move(file);
  return 1;
}

int32_t CResourceManager::CloseResFile() {
  if (!m_resourceFile) return 0;
  m_entries.clear();
  m_resourceFile->Close();
  m_resourceFile.reset();
  m_currentFileName.reset();
  return 1;
}

int32_t CResourceManager::FindLoaded(const char* name, const char* file) {
  bool ambiguous = false;
  return FindLoaded(name, file, ambiguous);
}

// With a file the first resource matching both names wins; without one every resource of that name
// is counted.
int32_t CResourceManager::FindLoaded(const char* name, const char* file, bool& ambiguous) {
  ambiguous = false;
  if (name == nullptr) return -1;
  if (file != nullptr) {
    for (size_t i = 0; i < m_resources.size(); ++i) {
      const CResInMemory& r = *m_resources[i];
      if (SameName(r.GetResourceName(), name) && SameName(r.GetResourceFile(), file)) return static_cast<int32_t>(i);
    }
    return -1;
  }
  int32_t found = -1;
  int32_t matches = 0;
  for (size_t i = 0; i < m_resources.size(); ++i) {
    if (SameName(m_resources[i]->GetResourceName(), name)) {
      found = static_cast<int32_t>(i);
      ++matches;
    }
  }
  // Two loaded resources named "LOGO" from different files, looked up as "logo" without a file,
  // give matches 2: a warning, -1 and ambiguous set.
  if (matches >= 2) {
    ambiguous = true;
    ShowWarning(kStrResourceFoundTwice, {name, matches});
    return -1;
  }
  return found;
}

int32_t CResourceManager::Register(CResElem* element, const char* name, const char* file) {
  if (element == nullptr) return 0;
  // A null name keeps the element's earlier name and "#" clears it, by the name rules.
  element->SetResourceName(name);
  element->SetResourceFile(file);
  // Copies: loading may set the element's names again.
  const std::optional<std::string> resName =
      element->GetResourceName() ? std::optional<std::string>(element->GetResourceName()) : std::nullopt;
  const std::optional<std::string> resFile =
      element->GetResourceFile() ? std::optional<std::string>(element->GetResourceFile()) : std::nullopt;
  CResInMemory* resource = nullptr;
  // Only the exact name "SINGLE" with a file goes to LoadSingle; "SINGLE" without a file is looked
  // up as an entry of the current resource file.
  if (!resName || !IsSingle(resName->c_str()) || !resFile)
    resource = LoadFromResFile(resName ? resName->c_str() : nullptr, resFile ? resFile->c_str() : nullptr);
  else
    resource = LoadSingle(element, resFile->c_str());
  // The resource found or loaded stays cached even when attaching fails.
  return resource ? AttachResource(resource, element) : 0;
}

int32_t CResourceManager::Unregister(CResElem* element) {
  auto it = std::find_if(m_elements.begin(), m_elements.end(),
                         [element](const CRegistration& r) { return r.element == element; });
  if (it == m_elements.end()) return 0;
  CResInMemory* resource = it->resource;
  m_elements.erase(it);
  // Looked up again because erasures may have shifted indices; a resource no longer listed only
  // loses the registration.
  const int32_t index = IndexOf(resource);
  if (index >= 0) {
    --resource->m_refCount;
    // A preloaded resource stays at a count of 0 until a purge method clears its flag.
    if (resource->m_refCount <= 0 && !resource->m_preloaded) Purge(index);
  }
  return 1;
}

CResInMemory* CResourceManager::LoadFromResFile(const char* name, const char* file) {
  bool ambiguous = false;
  const int32_t loaded = FindLoaded(name, file, ambiguous);
  if (loaded >= 0) return m_resources[loaded].get();
  if (ambiguous) return nullptr;  // the box said which; loading yet another copy would not help
  // A copy: opening another file replaces the text the caller may point at.
  const std::optional<std::string> fileCopy = file ? std::optional<std::string>(file) : std::nullopt;
  // The result is not checked here; whether a file is open afterwards decides. Without a file the
  // current resource file is searched.
  if (fileCopy) OpenResFile(fileCopy->c_str());
  // Also reached when no file was given and none is current.
  if (!m_resourceFile) return nullptr;

  const char* shownName = name ? name : "";
  const CSprtEntry* entry = nullptr;
  if (name != nullptr) {
    for (const CSprtEntry& e : m_entries) {
      if (EqualsNoCase(e.name, name)) {
        entry = &e;
        break;
      }
    }
  }
  // An entry of size 0 is treated like a missing one.
  if (entry == nullptr || entry->size == 0) {
    if (fileCopy) ShowWarning(kStrResourceNotFoundIn, {shownName, *fileCopy});
    else ShowWarning(kStrResourceNotFound, {shownName});
    return nullptr;
  }
  // The entry's bytes must lie inside the file and be read whole.
  const std::string where = std::string(CurrentFileName() != nullptr ? CurrentFileName() : "") + " (" + shownName + ")";
  // Added in 64 bits: offset 0xFFFFFFF0 with size 0x20 would wrap to 0x10 in 32 bits and pass.
  if (uint64_t{entry->offset} + entry->size > m_resourceFile->GetLength()) {
    ShowWarning(kStrReadFailed, {});
    CRPErrorManager::ReportFile(where, "the resource lies past the end of its file");
    return nullptr;
  }
  // Named after the current file so later FindLoaded calls with that file find it.
  auto resource = std::make_unique<CResInMemory>(shownName, CurrentFileName());
  // Until Append the resource is owned here, so each early return below frees it.
  uint8_t* block = resource->Alloc(entry->size);
  if (block == nullptr) {
    ShowWarning(kStrOutOfMemory, {});
    CRPErrorManager::ReportFile(where, "no memory for the resource's " + std::to_string(entry->size) + " bytes");
    return nullptr;
  }
  m_resourceFile->Seek(static_cast<int32_t>(entry->offset), 0);
  if (!ReadExactly(*m_resourceFile, block, entry->size)) {
    ShowWarning(kStrReadFailed, {});
    CRPErrorManager::ReportFile(where, "the resource cannot be read");
    return nullptr;
  }
  // The data points into the resource's own block, which Alloc left locked.
  resource->SetData(block, entry->size);
  return Append(std::move(resource));
}

CResInMemory* CResourceManager::LoadSingle(CResElem* element, const char* file) {
  // Matched by name and file together, so the same single file is read only once.
  const int32_t loaded = FindLoaded(kSingleResourceName, file);
  if (loaded >= 0) return m_resources[loaded].get();
  // The element opens and keeps the file, so ReadData below reads through the same element.
  const int64_t size = element->Open(file);
  if (size < 0) return nullptr;
  auto resource = std::make_unique<CResInMemory>(kSingleResourceName, file);
  uint8_t* block = resource->Alloc(static_cast<uint32_t>(size));
  if (block == nullptr) {
    ShowWarning(kStrOutOfMemory, {});
    CRPErrorManager::ReportFile(file, "no memory for the file's " + std::to_string(size) + " bytes");
    return nullptr;
  }
  // ReadData also closes the file, whether or not every byte came.
  if (!element->ReadData(block, static_cast<uint32_t>(size))) {
    ShowWarning(kStrReadFailed, {});
    CRPErrorManager::ReportFile(file, "the file cannot be read whole");
    return nullptr;
  }
  resource->SetData(block, static_cast<uint32_t>(size));
  return Append(std::move(resource));
}

int32_t CResourceManager::AttachResource(CResInMemory* resource, CResElem* element) {
  // The element takes the stored spelling of the names.
  const int32_t nameSet = element->SetResourceName(resource->GetResourceName());
  const int32_t fileSet = element->SetResourceFile(resource->GetResourceFile());
  // While the manager is unlocked every data address is null, so all resources are locked just for
  // the SetData call and unlocked again.
  const bool wasUnlocked = m_unlocked;
  if (wasUnlocked) LockAll();
  const int32_t dataSet = element->SetData(resource->GetData(), resource->GetSize());
  if (wasUnlocked) UnlockAll();
  // A failure leaves the count and the registration list unchanged.
  if (!nameSet || !fileSet || !dataSet) return 0;
  ++resource->m_refCount;
  m_elements.push_back({element, resource});
  return 1;
}

int32_t CResourceManager::Purge(int32_t index) {
  if (index < 0 || index >= ResourceCount()) return 0;
  // A resource still used by an element is kept.
  if (m_resources[index]->m_refCount > 0) return 0;
  m_resources.erase(m_resources.begin() + index);
  return 1;
}

CResInMemory* CResourceManager::Preload(const char* name, const char* file) {
  if (name == nullptr) return nullptr;
  CResInMemory* resource = nullptr;
  // A given file is opened first; the lookup then uses whatever file is current afterwards, or
  // none.
  if (!IsSingle(name)) {
    if (file != nullptr) OpenResFile(file);
    const std::optional<std::string> current = m_currentFileName;
    resource = LoadFromResFile(name, current ? current->c_str() : nullptr);
  } else if (file != nullptr) {
    // A local element only reads the file; it is not registered.
    CResElem reader(name, file);
    resource = LoadSingle(&reader, file);
  } else {
    const std::optional<std::string> current = m_currentFileName;
    resource = LoadFromResFile(kSingleResourceName, current ? current->c_str() : nullptr);
  }
  // Marked even when already loaded, so a registered resource also outlives its elements.
  if (resource != nullptr) resource->m_preloaded = true;
  return resource;
}

int32_t CResourceManager::PreloadAll(const char* file) {
  if (file != nullptr && !OpenResFile(file)) return 0;
  // Iterates a copy so the loop does not rely on m_entries staying the same while Preload runs.
  const std::vector<CSprtEntry> entries = m_entries;
  int32_t count = 0;
  for (const CSprtEntry& e : entries)
    if (Preload(e.name.c_str(), nullptr) != nullptr) ++count;
  return count;
}

int32_t CResourceManager::PurgeOne(const char* name, const char* file) {
  if (name == nullptr) return 0;
  int32_t index = -1;
  if (!IsSingle(name)) {
    // A failed open leaves no file current, so the lookup goes by name alone and may warn about
    // several.
    if (file != nullptr) OpenResFile(file);
    const std::optional<std::string> current = m_currentFileName;
    index = FindLoaded(name, current ? current->c_str() : nullptr);
  } else {
    index = FindLoaded(kSingleResourceName, file);
  }
  if (index < 0) return 0;
  // Cleared even when Purge then refuses, so a resource still in use goes with its last element.
  m_resources[index]->m_preloaded = false;
  return Purge(index);
}

int32_t CResourceManager::PurgeAll(const char* file) {
  if (file != nullptr && !OpenResFile(file)) return 0;
  const std::vector<CSprtEntry> entries = m_entries;
  int32_t count = 0;
  // Counts only resources actually removed.
  for (const CSprtEntry& e : entries) count += PurgeOne(e.name.c_str(), nullptr);
  return count;
}

int32_t CResourceManager::PurgeAllResources() {
  // Clearing every flag first lets unused resources go now and used ones go with their last
  // element.
  for (auto& r : m_resources) r->m_preloaded = false;
  const size_t before = m_resources.size();
  std::erase_if(m_resources, [](const std::unique_ptr<CResInMemory>& r) { return r->m_refCount <= 0; });
  return static_cast<int32_t>(before - m_resources.size());
}

void CResourceManager::LockAll() {
  // Resources without a block stay unlocked.
  for (auto& r : m_resources) r->Lock();
}

void CResourceManager::UnlockAll() {
  // Data addresses stay null until LockAll or the next Alloc.
  for (auto& r : m_resources) r->Unlock();
}

// Compares addresses; -1 when the resource is no longer held.
int32_t CResourceManager::IndexOf(const CResInMemory* resource) const {
  for (size_t i = 0; i < m_resources.size(); ++i)
    if (m_resources[i].get() == resource) return static_cast<int32_t>(i);
  return -1;
}

CResInMemory* CResourceManager::Append(std::unique_ptr<CResInMemory> resource) {
  // The pointer returned stays valid while the resource is listed, since the vector holds owning
  // pointers and not the objects.
  m_resources.push_back(std::move(resource));
  return m_resources.back().get();
}
