// Resource elements: the objects that receive the bytes of a resource from
// the resource cache (CResourceManager), and the loaded resources themselves.
// A resource is either an entry of an "SPRT" resource file or a whole single
// file, registered under the resource name "SINGLE".
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "CDataFile.h"

constexpr const char* kSingleResourceName = "SINGLE";

class CResElem {
 public:
  // Both names by the name rules below.
  CResElem(const char* resourceName = nullptr, const char* resourceFile = nullptr);
  virtual ~CResElem();
  CResElem(const CResElem&) = delete;
  CResElem& operator=(const CResElem&) = delete;

  // Records the bytes the element is given: data, size and the size rounded
  // up to 4. Element classes override it to decode them. Returns 1.
  virtual int32_t SetData(const uint8_t* data, uint32_t size);
  // Reads n bytes of the open file into the buffer, then closes the file.
  // 1 when all n bytes were read, else 0: a resource cut short is not
  // handed on as complete.
  virtual int32_t ReadData(uint8_t* buffer, uint32_t n);
  // Opens the file through the current file system (an authoring path is
  // first rewritten with the -DIR folder) and keeps it as the open file;
  // returns its length, or -1 when the name is empty, the file cannot be
  // opened or it is empty.
  virtual int64_t Open(const char* fileName);

  // Null changes nothing and gives 0; "" and "#" clear the name; a name equal
  // to the current one without regard to case is kept; otherwise the name
  // becomes a copy. Returns 1 unless the text is null.
  int32_t SetResourceName(const char* name);
  // Null changes nothing and gives 1; otherwise as SetResourceName.
  int32_t SetResourceFile(const char* file);

  // Null when none.
  const char* GetResourceName() const { return m_resourceName ? m_resourceName->c_str() : nullptr; }
  const char* GetResourceFile() const { return m_resourceFile ? m_resourceFile->c_str() : nullptr; }
  const uint8_t* GetData() const { return m_data; }
  uint32_t GetSize() const { return m_size; }
  uint32_t GetPaddedSize() const { return m_paddedSize; }

 protected:
  static bool SetName(std::optional<std::string>& slot, const char* text);

  std::optional<std::string> m_resourceName;
  std::optional<std::string> m_resourceFile;
  const uint8_t* m_data = nullptr;
  uint32_t m_size = 0;
  uint32_t m_paddedSize = 0;
  std::unique_ptr<CDataFile> m_openFile;  // the single file while it is being read
};

// One loaded resource: its bytes, shared by every element that registered
// the same name and file.
class CResInMemory : public CResElem {
 public:
  CResInMemory(const char* resourceName, const char* resourceFile) : CResElem(resourceName, resourceFile) {}

  // Frees the old block and allocates a new one of that many bytes, locked:
  // the data is its address. Null, after warning text 40037 ("Can't allocate
  // %ui bytes"), when the memory cannot be had.
  uint8_t* Alloc(uint32_t bytes);
  // Locks an unlocked block again: the data is its address once more.
  bool Lock();
  // Unlocks the block: the data address is cleared until the next Lock.
  void Unlock();
  // The block, locked or not.
  uint8_t* Block() const { return m_block.get(); }
  bool IsLocked() const { return m_locked; }

  int32_t m_refCount = 0;
  bool m_preloaded = false;

 private:
  std::unique_ptr<uint8_t[]> m_block;
  uint32_t m_blockSize = 0;
  bool m_locked = false;
};
