/*
 * Assembles lines from 64 KiB blocks of a stream, joining pieces across block boundaries, then
 * splits each line in place into tokens that point into it. Open measures the bytes from the
 * stream's position to its end, and Next counts the bytes it consumes, which GetBytesLeft
 * subtracts. Open must come before Next; Close, which Open also calls first, clears every field.
 */
#include "ZRtgLineReader.h"

#include <cstring>

HRESULT ZRtgLineReader::Open(IZStream* stream) {
  Close();
  if (!stream) return E_INVALIDARG;
  uint32_t start = 0;
  HRESULT hr = stream->Seek(0, kZuvSeekCurrent, &start);
  if (FAILED(hr)) return hr;
  ZStreamStats stats = {};
  hr = stream->Stat(&stats);
  if (FAILED(hr)) return hr;
  m_stream = stream;
  // A position past the reported size gives 0 left rather than a wrapped count.
  m_size = stats.size > start ? stats.size - start : 0;
  m_block.resize(kBlockSize);
  return S_OK;
}

void ZRtgLineReader::Close() {
  m_stream.Release();
  m_size = 0;
  m_consumed = 0;
  m_block.clear();
  m_block.shrink_to_fit();
  m_blockAt = 0;
  m_blockEnd = 0;
  m_streamEnded = false;
  m_line.clear();
  m_tokens.clear();
  m_lineNumber = 0;
}

bool ZRtgLineReader::Fill() {
  if (m_streamEnded || !m_stream) return false;
  uint32_t done = 0;
  const HRESULT hr = m_stream->Read(m_block.data(), kBlockSize, &done);
  // A count larger than the block is taken as the end, so m_blockEnd never points past the block.
  if (FAILED(hr) || done == 0 || done > kBlockSize) {
    m_streamEnded = true;
    return false;
  }
  m_blockAt = 0;
  m_blockEnd = done;
  return true;
}

bool ZRtgLineReader::Next() {
  m_line.clear();
  m_tokens.clear();
  bool any = false;
  bool ended = false;
  while (!ended) {
    // A line may span blocks: with "ab" at the end of one block and "c\n" at the start of the
    // next, both pieces are appended and "abc" is returned. A last line without a line feed is
    // still returned, and a carriage return at its end stays.
    if (m_blockAt == m_blockEnd && !Fill()) break;
    const char* from = m_block.data() + m_blockAt;
    const size_t available = m_blockEnd - m_blockAt;
    const void* feed = std::memchr(from, '\n', available);
    const size_t take = feed ? static_cast<size_t>(static_cast<const char*>(feed) - from) + 1
                             : available;
    m_line.append(from, feed ? take - 1 : take);
    m_blockAt += take;
    // The line feed counts as consumed, so GetBytesLeft excludes it.
    m_consumed += take;
    any = true;
    ended = feed != nullptr;
  }
  if (!any) return false;
  // CR LF ends a line as LF does.
  if (ended && !m_line.empty() && m_line.back() == '\r') m_line.pop_back();
  // The count stops at INT32_MAX rather than overflowing.
  if (m_lineNumber < INT32_MAX) ++m_lineNumber;
  Split();
  return true;
}

void ZRtgLineReader::Split() {
  char* text = m_line.data();
  const size_t length = m_line.size();
  size_t at = 0;
  while (at < length) {
    while (at < length && (text[at] == ' ' || text[at] == '\t')) ++at;
    if (at == length) break;
    // Token pointers stay valid until the next Next or Close clears the line. "  v 12\t3" gives
    // "v", "12" and "3".
    m_tokens.push_back(text + at);
    while (at < length && text[at] != ' ' && text[at] != '\t') ++at;
    if (at < length) text[at++] = '\0';
  }
}

uint64_t ZRtgLineReader::GetBytesLeft() const {
  return m_size > m_consumed ? m_size - m_consumed : 0;
}
