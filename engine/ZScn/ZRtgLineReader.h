// ZRtgLineReader: the line reader of the text scene loader. It reads a
// stream a block at a time and hands out whole lines split into tokens.
//
// A line ends at a line feed; a carriage return just before the line feed
// belongs to the line end, one anywhere else stays in the text. Lines of any
// length are read whole (a reader with a fixed line buffer would cut a long
// polygon line into several lines). Tokens are separated by spaces and tabs.
// Every line read counts, empty ones included, so the line number names the
// line of the file where a parse error was found.
//
// The reader also tells how many bytes of the stream lie after the current
// line, against which the loader checks the counts and indices it reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "IZStream.h"
#include "ZuvPtr.h"

class ZRtgLineReader {
 public:
  // Starts reading at the stream's position; its size comes from Stat (or
  // from a seek to its end). The stream's failure when neither answers.
  HRESULT Open(IZStream* stream);
  // Drops the stream and the line.
  void Close();

  // The next line; false at the end of the stream (a read failure ends it
  // too).
  bool Next();
  int32_t GetLineNumber() const { return m_lineNumber; }
  size_t GetTokenCount() const { return m_tokens.size(); }
  // Token i of the current line, or null past the last one.
  const char* GetToken(size_t i) const { return i < m_tokens.size() ? m_tokens[i] : nullptr; }
  // Bytes of the stream after the current line.
  uint64_t GetBytesLeft() const;

 private:
  // Reads the next block; false when the stream has nothing more.
  bool Fill();
  void Split();

  static constexpr uint32_t kBlockSize = 64 * 1024;

  ZuvPtr<IZStream> m_stream;
  uint64_t m_size = 0;      // the bytes from the start position to the end
  uint64_t m_consumed = 0;  // the bytes of the lines handed out so far
  std::vector<char> m_block;
  size_t m_blockAt = 0;
  size_t m_blockEnd = 0;
  bool m_streamEnded = false;
  std::string m_line;  // the current line, its tokens ended by NULs
  std::vector<const char*> m_tokens;
  int32_t m_lineNumber = 0;
};
