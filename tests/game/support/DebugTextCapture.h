// The program's debug text (g_DebugTextStream) written into memory for the
// scope, so that a test reads what tasks and the application wrote; the
// previous stream comes back afterwards.
#pragma once

#include <string>

#include "StreamTestSupport.h"
#include "ZTextStream.h"
#include "app/GameServices.h"

class DebugTextCapture {
 public:
  DebugTextCapture() : m_previous(g_DebugTextStream), m_stream(&m_recording) { g_DebugTextStream = &m_stream; }
  ~DebugTextCapture() { g_DebugTextStream = m_previous; }
  DebugTextCapture(const DebugTextCapture&) = delete;
  DebugTextCapture& operator=(const DebugTextCapture&) = delete;

  // What was written since the last Take, which empties it.
  std::string Take() {
    std::string text = std::move(m_recording.written);
    m_recording.written.clear();
    return text;
  }

 private:
  ZTextStream* m_previous;
  RecordingStream m_recording;
  ZTextStream m_stream;
};
