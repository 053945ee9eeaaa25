// The error manager: the system object behind every box the program shows and
// every quit after a fatal error. Box texts and captions come from the string
// table and are formatted with bounded, typed arguments.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>

#include "CRPObject.h"
#include "IRPMessageSink.h"
#include "MessageFormat.h"

class CRPErrorManager : public CRPObject {
 public:
  // Kind 45, id 16369, locked and active; the base handler covers its messages.
  CRPErrorManager();

  // Loads the text, formats it with the arguments (at most 255 characters),
  // turns line feeds into CR LF (at most 255 characters), loads the caption
  // and shows the box; returns the button pressed.
  static int32_t ShowMessage(uint32_t boxType, uint32_t textId, uint32_t captionId,
                             std::span<const CFormatArg> args);
  static int32_t ShowMessage(uint32_t boxType, uint32_t textId, uint32_t captionId,
                             std::initializer_list<CFormatArg> args = {}) {
    return ShowMessage(boxType, textId, captionId, std::span<const CFormatArg>(args.begin(), args.size()));
  }

  // Beside a box whose text names no file, or not why it failed, one line on
  // standard error names the file and the reason, so that whoever wrote the
  // presentation can find the fault: "Reelplay: <file>: <reason>".
  static void ReportFile(const std::string& file, const std::string& reason);

  // The quit itself: nothing when a quit is under way; else the cursor clip
  // is released, the quit is marked, and either WM_DESTROY is posted (post)
  // or the process ends at once with exit code 1.
  static void Quit(bool post);
  static bool IsQuitting();

  // The installed services; null restores the defaults (the log sink and the
  // process terminator). Installing a terminator also clears the quit mark.
  static void SetMessageSink(IRPMessageSink* sink);
  static IRPMessageSink& MessageSink();
  static void SetTerminator(IRPTerminator* terminator);
  static IRPTerminator& Terminator();
};

// Ends the program after a fatal error: nothing before the script manager
// exists or while a quit is under way; mode 0 ends the process at once with
// exit code 1, mode 1 posts WM_DESTROY so the orderly shutdown runs.
void QuitApplication(int32_t mode);
