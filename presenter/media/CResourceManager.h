// The resource cache: every resource (an entry of an "SPRT" resource file, or
// a whole single file) is read once into a memory block and shared by every
// element that registers the same name and file. A reference count frees it
// when its last element goes, unless a script preloaded it.
//
// Boxes that name no file (memory, short reads) are followed by a line on
// standard error with the file and the reason.
//
// SPRT resource file (little-endian):
//   "SPRT", u16 n, n entries of 25 bytes, then the resources' bytes.
//   Entry: name[9] (zero-terminated, at most 8 characters), u32 size (0: no
//   data), u32 offset from the start of the file, 8 bytes not read.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CDataFile.h"
#include "CResElem.h"

// One entry of the current resource file.
struct CSprtEntry {
  std::string name;  // at most 9 characters: a name without its zero stops there
  uint32_t size = 0;
  uint32_t offset = 0;
};

class CResourceManager {
 public:
  CResourceManager() = default;
  // Closes the current file and frees every resource.
  virtual ~CResourceManager();
  CResourceManager(const CResourceManager&) = delete;
  CResourceManager& operator=(const CResourceManager&) = delete;

  // Null gives 0; the name of the current file (without regard to case)
  // gives 1 at once; otherwise ReadDirectory, and on success the name becomes
  // the current file name.
  virtual int32_t OpenResFile(const char* name);
  // Closes the current file and reads the entry table of another, opened
  // through the current file system. A file that cannot be opened shows text
  // 1, one that is no SPRT file (or whose table is cut short) text 40039;
  // both give 0.
  int32_t ReadDirectory(const char* name);
  // 1 when a file was current (it is closed), else 0.
  int32_t CloseResFile();

  // The index of the loaded resource of that name (and file, when one is
  // given: the first such); without a file the last of that name, but -1
  // after warning text 40041 when two or more have it (LoadFromResFile then
  // loads nothing). -1 when none.
  int32_t FindLoaded(const char* name, const char* file);

  // Sets the element's names, finds or loads the resource and attaches the
  // element to it; 1 on success, 0 when the resource could not be had.
  int32_t Register(CResElem* element, const char* name, const char* file);
  // Releases the element's resource (freed at its last element unless
  // preloaded); 0 when the element is not registered.
  int32_t Unregister(CResElem* element);

  CResInMemory* LoadFromResFile(const char* name, const char* file);
  CResInMemory* LoadSingle(CResElem* element, const char* file);
  int32_t AttachResource(CResInMemory* resource, CResElem* element);
  // Removes the resource at the index unless an element uses it (then 0).
  int32_t Purge(int32_t index);

  CResInMemory* Preload(const char* name, const char* file);
  int32_t PreloadAll(const char* file);
  CResInMemory* PreloadSingle(const char* file) { return Preload(kSingleResourceName, file); }
  int32_t PurgeOne(const char* name, const char* file);
  int32_t PurgeAll(const char* file);
  int32_t PurgeSingle(const char* file) { return PurgeOne(kSingleResourceName, file); }
  int32_t PurgeAllResources();

  void LockAll();
  void UnlockAll();

  const char* CurrentFileName() const { return m_currentFileName ? m_currentFileName->c_str() : nullptr; }
  const std::vector<CSprtEntry>& Entries() const { return m_entries; }
  int32_t ResourceCount() const { return static_cast<int32_t>(m_resources.size()); }
  CResInMemory* Resource(int32_t index) const { return m_resources.at(index).get(); }
  int32_t ElementCount() const { return static_cast<int32_t>(m_elements.size()); }
  bool IsUnlocked() const { return m_unlocked; }

 protected:
  // One registered element and the resource it was attached to, so that
  // Unregister releases exactly that resource.
  struct CRegistration {
    CResElem* element;
    CResInMemory* resource;
  };

  // FindLoaded that also tells an ambiguous name from a missing one.
  int32_t FindLoaded(const char* name, const char* file, bool& ambiguous);
  int32_t IndexOf(const CResInMemory* resource) const;
  CResInMemory* Append(std::unique_ptr<CResInMemory> resource);

  std::vector<CRegistration> m_elements;
  std::vector<std::unique_ptr<CResInMemory>> m_resources;
  std::unique_ptr<CDataFile> m_resourceFile;
  std::vector<CSprtEntry> m_entries;
  std::optional<std::string> m_currentFileName;
  bool m_unlocked = false;
};
