/*
 * Keeps one shared-memory view at a time, mapped through the process-wide backend. ReadText copies
 * the text at its start, and Close unmaps it; Open and the destructor both run Close.
 */
#include "SharedMemoryView.h"

namespace {
ISharedMemoryBackend* g_sharedMemoryBackend = nullptr;
}

void SharedMemoryView::SetBackend(ISharedMemoryBackend* backend) { g_sharedMemoryBackend = backend; }

void* SharedMemoryView::Open(const char* name, uint32_t bytes) {
  Close();
  if (g_sharedMemoryBackend == nullptr || name == nullptr) return nullptr;
  void* token = nullptr;
  void* view = g_sharedMemoryBackend->Map(name, bytes, &token);
  if (view == nullptr) return nullptr;
  m_view = view;
  m_token = token;
  m_bytes = bytes;
  // Recording the backend lets Close unmap through the one that made the view, even if SetBackend
  // changes the global later.
  m_backend = g_sharedMemoryBackend;
  return m_view;
}

void SharedMemoryView::Close() {
  if (m_view != nullptr && m_backend != nullptr) m_backend->Unmap(m_view, m_token);
  m_view = m_token = nullptr;
  m_bytes = 0;
  m_backend = nullptr;
}

std::string SharedMemoryView::ReadText(uint32_t maxChars) const {
  std::string text;
  if (m_view == nullptr) return text;
  const char* bytes = static_cast<const char*>(m_view);
  for (uint32_t i = 0; i < m_bytes && i < maxChars && bytes[i] != '\0'; ++i) text += bytes[i];
  return text;
}
