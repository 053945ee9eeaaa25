/*
 * Holds a resource element's two optional names and a pointer to its bytes, and can open one file
 * and read it once; CResInMemory adds an owned block whose address is the data only while locked.
 */
#include "CResElem.h"

#include <new>

#include "CFileSystem.h"
#include "CRPErrorManager.h"
#include "IRPMessageSink.h"
#include "NameServices.h"
#include "RPStrings.h"
#include "StringTable.h"

CResElem::CResElem(const char* resourceName, const char* resourceFile) {
  SetResourceName(resourceName);
  SetResourceFile(resourceFile);
}

CResElem::~CResElem() = default;

bool CResElem::SetName(std::optional<std::string>& slot, const char* text) {
  if (text == nullptr) return false;
  const std::string_view value(text);
  if (value.empty() || value == "#") slot.reset();
  else if (!slot || !EqualsNoCase(*slot, value)) slot = std::string(value);
  return true;
}

int32_t CResElem::SetResourceName(const char* name) { return SetName(m_resourceName, name) ? 1 : 0; }

int32_t CResElem::SetResourceFile(const char* file) {
  SetName(m_resourceFile, file);
  return 1;
}

int32_t CResElem::SetData(const uint8_t* data, uint32_t size) {
  m_data = data;
  m_size = size;
  // Rounds up to a multiple of 4 in 64 bits: size 5 gives 8, size 8 stays 8.
  m_paddedSize = static_cast<uint32_t>((uint64_t{size} + 3) & ~uint64_t{3});
  return 1;
}

int32_t CResElem::ReadData(uint8_t* buffer, uint32_t n) {
  if (!m_openFile) return 0;
  const uint32_t got = m_openFile->Read(buffer, n);
  // The file is closed whether or not the read was whole, so each Open allows one ReadData.
  m_openFile->Close();
  m_openFile.reset();
  return got == n ? 1 : 0;
}

int64_t CResElem::Open(const char* fileName) {
  m_openFile.reset();
  if (fileName == nullptr || *fileName == '\0') return -1;
  // When the mapping yields nothing, the name is used as given.
  const std::string name = MapAuthoringPath(fileName, NameSettings().authoringFolder).value_or(fileName);
  m_openFile = CurrentFileSystem().OpenFile(name.c_str());
  if (!m_openFile) return -1;
  // An empty file counts as failure, so a zero length never reaches the caller.
  if (m_openFile->GetLength() == 0) {
    m_openFile.reset();
    return -1;
  }
  return m_openFile->GetLength();
}

uint8_t* CResInMemory::Alloc(uint32_t bytes) {
  // Everything is cleared first, so on failure the element has no block, is unlocked and has null
  // data.
  m_block.reset();
  m_blockSize = 0;
  m_locked = false;
  m_data = nullptr;
  // A zero request still gets a one-byte block so the block is non-null and Lock succeeds; the
  // recorded size stays 0.
  m_block.reset(new (std::nothrow) uint8_t[bytes == 0 ? 1 : bytes]);
  if (!m_block) {
    CRPErrorManager::ShowMessage(kMbOk | kMbIconExclamation, kStrCantAllocate, kStrResourceManager, {bytes});
    return nullptr;
  }
  m_blockSize = bytes;
  m_locked = true;
  m_data = m_block.get();
  return m_block.get();
}

bool CResInMemory::Lock() {
  if (!m_block) return false;
  m_locked = true;
  m_data = m_block.get();
  return true;
}

void CResInMemory::Unlock() {
  m_locked = false;
  m_data = nullptr;
}
