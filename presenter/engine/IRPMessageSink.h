// Where the program's boxes go and how it ends. The program installs the
// platform's message box and process services; tests install recording
// doubles and an exit hook that does not end the test program.
#pragma once

#include <cstdint>
#include <string>

// Box types and answers, with the platform's values.
enum : uint32_t {
  kMbOk = 0x0,
  kMbOkCancel = 0x1,
  kMbYesNo = 0x4,
  kMbRetryCancel = 0x5,
  kMbTypeMask = 0xF,
  kMbIconStop = 0x10,
  kMbIconQuestion = 0x20,
  kMbIconExclamation = 0x30,
  kMbIconInformation = 0x40,
};
enum : int32_t {
  kIdOk = 1,
  kIdCancel = 2,
  kIdRetry = 4,
  kIdYes = 6,
  kIdNo = 7,
};

class IRPMessageSink {
 public:
  virtual ~IRPMessageSink() = default;
  // Shows a box owned by the main window and returns the button pressed.
  // Text and caption are Windows-1252; lines are separated by CR LF.
  virtual int32_t ShowBox(const std::string& text, const std::string& caption, uint32_t type) = 0;
};

class IRPTerminator {
 public:
  virtual ~IRPTerminator() = default;
  virtual void ReleaseCursorClip() = 0;
  // Ends the process at once with the exit code.
  virtual void ExitProcess(int32_t code) = 0;
  // Posts WM_DESTROY to the main window, so the orderly shutdown runs.
  virtual void PostDestroy() = 0;
};

// Used while no display exists: the box goes to the log (stderr, UTF-8) and
// is answered at once, never waiting for a person: OK, Yes, or Cancel for a
// retry box.
class CRPLogMessageSink : public IRPMessageSink {
 public:
  int32_t ShowBox(const std::string& text, const std::string& caption, uint32_t type) override;
};

// Used until the program's window exists: ends the process with stdio flushed;
// a requested destroy is only recorded.
class CRPProcessTerminator : public IRPTerminator {
 public:
  void ReleaseCursorClip() override {}
  [[noreturn]] void ExitProcess(int32_t code) override;
  void PostDestroy() override { m_destroyRequested = true; }
  bool DestroyRequested() const { return m_destroyRequested; }

 private:
  bool m_destroyRequested = false;
};
