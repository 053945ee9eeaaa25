// How the sound code reads its files: a sound file is opened by the name a
// script gives and read by offset. By default files come from the current
// file system (a resource container, or the disk through the drive map); the
// opener can be replaced.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class ISoundFile {
 public:
  virtual ~ISoundFile() = default;
  virtual uint32_t GetLength() const = 0;
  // Reads up to n bytes at the offset; returns how many were read (fewer at
  // the end of the file, 0 on an error).
  virtual uint32_t ReadAt(uint32_t offset, void* buffer, uint32_t n) = 0;
};

using CSoundFileOpener = std::function<std::unique_ptr<ISoundFile>(const std::string& name)>;

// Opens a sound file by its script name (a DOS path, Windows-1252); null
// when it cannot be opened.
std::unique_ptr<ISoundFile> OpenSoundFile(const std::string& name);
// Replaces the opener; an empty one restores the default.
void SetSoundFileOpener(CSoundFileOpener opener);
