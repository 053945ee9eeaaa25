/*
 * Gives each script buffer a kind-tagged handle for its lifetime and turns handles back into
 * buffers. A data buffer's read position steps round its entries, and a text buffer owns heap
 * copies of its words.
 */
#include "tasks/ScriptBuffer.h"

#include <cstring>

#include "ZuvMemory.h"
#include "tasks/GameObjectValue.h"

ScriptBuffer::ScriptBuffer(uint32_t code)
    : m_code(code), m_handle(GameObjectToValue(this, kGameObjectScriptBuffer)) {}

ScriptBuffer::~ScriptBuffer() { ForgetGameObject(this, kGameObjectScriptBuffer); }

ScriptBuffer* ScriptBuffer::FromHandle(int32_t handle) {
  return GameObjectFromValue<ScriptBuffer>(handle, kGameObjectScriptBuffer);
}

bool DataBuffer::ReadNext(int32_t* value) {
  if (m_entries.empty()) return false;
  // A position left past the end restarts at the first entry; with two entries, reads give the
  // first, the second, then the first again.
  if (m_readPosition >= m_entries.size()) m_readPosition = 0;
  *value = m_entries[m_readPosition];
  if (++m_readPosition >= m_entries.size()) m_readPosition = 0;
  return true;
}

TextBuffer::~TextBuffer() {
  for (char* word : m_words) ZuvFree(word);
}

void TextBuffer::Add(const char* word, size_t length) {
  // The copy is always terminated, so an empty word becomes "".
  auto* copy = static_cast<char*>(ZuvAlloc(length + 1));
  if (length) std::memcpy(copy, word, length);
  copy[length] = '\0';
  m_words.push_back(copy);
}
