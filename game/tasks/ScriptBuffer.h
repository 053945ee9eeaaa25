// The buffers of a game mode: named by a four-character code, written in
// the script ahead of the loops that read them, and owned by their mode.
// A data buffer holds integers that READFROMBUFFER reads in turn (the read
// position belongs to the buffer, so both sides share it, and wraps after
// the last entry); a text buffer holds words, such as the level names that
// LOADLEVEL hands to the Land Task.
//
// Each buffer has a handle of the kernel's handle table (kind
// kGameObjectScriptBuffer) for its whole life: that is what the BUFFERNAME
// parameter carries in its 32-bit slot, and FromHandle turns it back into
// the buffer while the buffer exists (null once its mode is deleted).
//
// Changes from the plain design: a text buffer keeps its words as pointers
// (pointer-sized entries) and a data buffer its integers, instead of one
// array of 32-bit words holding either; reading a text buffer, or a data
// buffer without entries, gives 0 (ReadFromBufferStatement logs it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tasks/GameModeArena.h"

class DataBuffer;
class TextBuffer;

class ScriptBuffer : public GameModeArenaObject {
 public:
  // Registers the buffer's handle.
  explicit ScriptBuffer(uint32_t code);
  // Releases the handle.
  virtual ~ScriptBuffer();
  ScriptBuffer(const ScriptBuffer&) = delete;
  ScriptBuffer& operator=(const ScriptBuffer&) = delete;

  uint32_t GetCode() const { return m_code; }
  int32_t GetHandle() const { return m_handle; }
  // The buffer of a handle, or null (0, a deleted buffer, another kind).
  static ScriptBuffer* FromHandle(int32_t handle);

  virtual size_t GetCount() const = 0;
  virtual DataBuffer* AsDataBuffer() { return nullptr; }
  virtual TextBuffer* AsTextBuffer() { return nullptr; }

  uint32_t GetReadPosition() const { return m_readPosition; }
  void ResetReadPosition() { m_readPosition = 0; }

 protected:
  uint32_t m_code;
  uint32_t m_readPosition = 0;
  int32_t m_handle;
};

class DataBuffer : public ScriptBuffer {
 public:
  explicit DataBuffer(uint32_t code) : ScriptBuffer(code) {}

  void Add(int32_t value) { m_entries.push_back(value); }
  size_t GetCount() const override { return m_entries.size(); }
  int32_t GetEntry(size_t index) const { return m_entries[index]; }
  DataBuffer* AsDataBuffer() override { return this; }
  // The entry at the read position, which then moves on (back to the first
  // after the last). False, with nothing read, when there are no entries.
  bool ReadNext(int32_t* value);

 private:
  std::vector<int32_t> m_entries;
};

class TextBuffer : public ScriptBuffer {
 public:
  explicit TextBuffer(uint32_t code) : ScriptBuffer(code) {}
  // Frees the words.
  ~TextBuffer() override;

  // Appends a copy of the first `length` bytes of the word (ZuvAlloc).
  void Add(const char* word, size_t length);
  size_t GetCount() const override { return m_words.size(); }
  // The word at the index, terminated; null past the end.
  const char* GetWord(size_t index) const {
    return index < m_words.size() ? m_words[index] : nullptr;
  }
  TextBuffer* AsTextBuffer() override { return this; }

 private:
  std::vector<char*> m_words;
};
