/*
 * Opens sound files by name, either through an installed opener or, by default, from the current
 * file system wrapped in an adapter that reads by offset. The opener lives in a function-local
 * static, so it exists before its first use, and replacing it changes every later open.
 */
#include "ISoundFile.h"

#include <limits>

#include "CDataFile.h"
#include "CFileSystem.h"

namespace {

// A file of the current file system, read by offset.
class CContainerSoundFile : public ISoundFile {
 public:
  explicit CContainerSoundFile(std::unique_ptr<CDataFile> file) : m_file(std::move(file)) {}

  uint32_t GetLength() const override { return m_file->GetLength(); }

  uint32_t ReadAt(uint32_t offset, void* buffer, uint32_t n) override {
    // An offset at or past the end gives 0 bytes. So does an offset above the signed 32-bit range,
    // because the seek below takes an int32_t.
    if (offset >= m_file->GetLength() || offset > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()))
      return 0;
    // A seek that lands anywhere other than where it was asked counts as an error, so no bytes are
    // read from a wrong position.
    if (m_file->Seek(static_cast<int32_t>(offset), 0) != static_cast<int32_t>(offset)) return 0;
    return m_file->Read(buffer, n);
  }

 private:
  std::unique_ptr<CDataFile> m_file;
};

CSoundFileOpener& Opener() {
  static CSoundFileOpener opener;
  return opener;
}

}  // namespace

std::unique_ptr<ISoundFile> OpenSoundFile(const std::string& name) {
  // A non-empty installed opener receives every name, including the empty one; only the default
  // path rejects an empty name.
  if (const CSoundFileOpener& opener = Opener()) return opener(name);
  if (name.empty()) return nullptr;
  std::unique_ptr<CDataFile> file = CurrentFileSystem().OpenFile(name.c_str());
  if (!file) return nullptr;
  return std::make_unique<CContainerSoundFile>(std::move(file));
}

void SetSoundFileOpener(CSoundFileOpener opener) { Opener() = std::move(opener); }
