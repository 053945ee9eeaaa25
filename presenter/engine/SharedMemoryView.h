// A view of a named shared-memory mapping, used to receive a script name from
// another process. The mapping itself comes from a backend that the program
// installs (the platform's file mappings); without one every open fails.
#pragma once

#include <cstdint>
#include <string>

class ISharedMemoryBackend {
 public:
  virtual ~ISharedMemoryBackend() = default;
  // Opens the named mapping for reading and writing and maps its first bytes;
  // returns the view (and an opaque token for Unmap) or null.
  virtual void* Map(const char* name, uint32_t bytes, void** token) = 0;
  virtual void Unmap(void* view, void* token) = 0;
};

class SharedMemoryView {
 public:
  SharedMemoryView() = default;
  SharedMemoryView(const SharedMemoryView&) = delete;
  SharedMemoryView& operator=(const SharedMemoryView&) = delete;
  ~SharedMemoryView() { Close(); }

  // Maps the first bytes of the named mapping; the view, or null.
  void* Open(const char* name, uint32_t bytes);
  void Close();
  void* View() const { return m_view; }

  // The zero-terminated text at the start of the view, at most maxChars
  // characters and never past the mapped bytes.
  std::string ReadText(uint32_t maxChars) const;

  // The process-wide backend; null restores "no mappings".
  static void SetBackend(ISharedMemoryBackend* backend);

 private:
  void* m_view = nullptr;
  void* m_token = nullptr;
  uint32_t m_bytes = 0;
  ISharedMemoryBackend* m_backend = nullptr;
};
