// Helpers of the stream tests: a temporary folder, and a stream that
// records what is written to it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "IZStream.h"

// A fresh folder under the system's temporary folder, removed with its
// contents at the end.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zstreams-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    EXPECT_NE(made, nullptr);
    m_path = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return m_path; }
  std::string PathOf(const std::string& relative) const { return m_path + "/" + relative; }

  // Writes a file (making its folders) and returns its path.
  std::string Write(const std::string& relative, const std::string& content) const {
    std::filesystem::path path = PathOf(relative);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  }
  std::string Read(const std::string& relative) const {
    std::ifstream in(PathOf(relative), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  std::string m_path;
};

// A stream on the stack that appends what is written to `written` and
// answers writes with a scripted result; references are counted, never
// deleted. With a journal, every write call also appends the stream's tag
// there, so that the order of writes across streams shows.
class RecordingStream final : public IZStream {
 public:
  explicit RecordingStream(HRESULT writeResult = S_OK, char tag = '?', std::string* journal = nullptr)
      : writeResult(writeResult), tag(tag), journal(journal) {}

  HRESULT QueryInterface(REFIID iid, void** out) override {
    return ZuvStreamQueryInterface(this, iid, out);
  }
  ULONG AddRef() override { return static_cast<ULONG>(refs++); }
  ULONG Release() override { return static_cast<ULONG>(--refs); }

  HRESULT Read(void*, uint32_t, uint32_t* done) override {
    if (done) *done = 0;
    return E_NOTIMPL;
  }
  HRESULT Write(const void* data, uint32_t n, uint32_t* done) override {
    ++writes;
    if (journal) *journal += tag;
    if (FAILED(writeResult)) {
      if (done) *done = 0;
      return writeResult;
    }
    written.append(static_cast<const char*>(data), n);
    if (done) *done = n;
    return writeResult;
  }
  HRESULT Seek(int32_t, int32_t, uint32_t*) override { return E_NOTIMPL; }
  HRESULT SetSize(uint32_t) override { return E_NOTIMPL; }
  HRESULT Stat(ZStreamStats*) override { return E_NOTIMPL; }

  HRESULT writeResult;
  char tag;
  std::string* journal;
  int32_t refs = 0;
  int writes = 0;
  std::string written;
};

// A storage on the stack that answers every operation with a scripted
// failure and counts its references (never deleted). Like a careless
// storage, it leaves garbage in out pointers.
class ScriptedStorage final : public IZStorage {
 public:
  explicit ScriptedStorage(HRESULT result) : m_result(result) {}
  HRESULT QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return static_cast<ULONG>(refs++); }
  ULONG Release() override { return static_cast<ULONG>(--refs); }
  HRESULT CreateStream(const char*, uint32_t, IZStream** out) override { return Fail(out); }
  HRESULT OpenStream(const char*, uint32_t, IZStream** out) override { return Fail(out); }
  HRESULT CreateStorage(const char*, uint32_t, IZStorage** out) override { return Fail(out); }
  HRESULT OpenStorage(const char*, uint32_t, IZStorage** out) override { return Fail(out); }
  HRESULT EnumElements(IZEnumElements** out) override { return Fail(out); }
  HRESULT Stat(ZStreamStats*) override { return m_result; }
  int32_t refs = 0;

 private:
  template <class T>
  HRESULT Fail(T** out) {
    if (out) *out = reinterpret_cast<T*>(uintptr_t{0x10});
    return m_result;
  }
  HRESULT m_result;
};

// Reads a stream to its end (reads of `chunk` bytes); the last result in hr.
inline std::string ReadAll(IZSequentialStream* stream, HRESULT* hr = nullptr, uint32_t chunk = 7) {
  std::string text;
  char buffer[256];
  if (chunk > sizeof buffer) chunk = sizeof buffer;
  HRESULT last = S_OK;
  for (;;) {
    uint32_t done = 0;
    last = stream->Read(buffer, chunk, &done);
    text.append(buffer, done);
    if (FAILED(last) || done == 0) break;
  }
  if (hr) *hr = last;
  return text;
}
