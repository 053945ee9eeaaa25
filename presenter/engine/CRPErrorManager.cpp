/*
 * Backs the error manager with default services and a quit guard. A log sink writes each box to
 * standard error and answers it without a user, and a terminator flushes and ends the process. The
 * static accessors use an installed sink or terminator, falling back to these defaults. The
 * file-wide quit mark makes a fatal quit act once, until a new terminator is installed.
 */
#include "CRPErrorManager.h"

#include <cstdio>
#include <cstdlib>

#include "CRPRegistry.h"
#include "RPStrings.h"
#include "StringTable.h"

namespace {
IRPMessageSink* g_messageSink = nullptr;
IRPTerminator* g_terminator = nullptr;
bool g_quitting = false;

CRPLogMessageSink& DefaultSink() {
  static CRPLogMessageSink sink;
  return sink;
}

CRPProcessTerminator& DefaultTerminator() {
  static CRPProcessTerminator terminator;
  return terminator;
}
}  // namespace

int32_t CRPLogMessageSink::ShowBox(const std::string& text, const std::string& caption, uint32_t type) {
  // Carriage returns are dropped so that CR LF box texts print as plain lines on standard error.
  std::string flat;
  for (char c : text)
    if (c != '\r') flat += c;
  std::fprintf(stderr, "Reelplay [%s] %s\n", Cp1252ToUtf8(caption).c_str(), Cp1252ToUtf8(flat).c_str());
  std::fflush(stderr);
  // With no one to press a button, yes/no boxes answer Yes, retry/cancel boxes answer Cancel, and
  // every other box answers OK.
  switch (type & kMbTypeMask) {
    case kMbYesNo:
      return kIdYes;
    case kMbRetryCancel:
      return kIdCancel;
    default:
      return kIdOk;
  }
}

void CRPProcessTerminator::ExitProcess(int32_t code) {
  // std::_Exit runs no exit handlers and flushes no streams, so every open stream is flushed by
  // hand first.
  std::fflush(nullptr);
  std::_Exit(code);
}

CRPErrorManager::CRPErrorManager() {
  m_kind = kKindErrorManager;
  m_id = kIdErrorManager;
  m_locked = true;
  m_active = m_savedActive = 1;
}

int32_t CRPErrorManager::ShowMessage(uint32_t boxType, uint32_t textId, uint32_t captionId,
                                     std::span<const CFormatArg> args) {
  std::string formatted = FormatBounded(LoadRPString(textId), args, kMaxStringChars);
  std::string text = ExpandLineFeeds(formatted, kMaxStringChars);
  return MessageSink().ShowBox(text, LoadRPString(captionId), boxType);
}

void CRPErrorManager::ReportFile(const std::string& file, const std::string& reason) {
  // Names are Windows-1252 bytes; standard error takes UTF-8.
  std::fprintf(stderr, "Reelplay: %s: %s\n", Cp1252ToUtf8(file).c_str(), reason.c_str());
  std::fflush(stderr);
}

void CRPErrorManager::Quit(bool post) {
  if (g_quitting) return;
  IRPTerminator& terminator = Terminator();
  terminator.ReleaseCursorClip();
  // The mark is set before the destroy is posted or the process ends, so any Quit that follows
  // returns at once.
  g_quitting = true;
  if (post) terminator.PostDestroy();
  else terminator.ExitProcess(1);
}

bool CRPErrorManager::IsQuitting() { return g_quitting; }

void CRPErrorManager::SetMessageSink(IRPMessageSink* sink) { g_messageSink = sink; }

IRPMessageSink& CRPErrorManager::MessageSink() {
  return g_messageSink != nullptr ? *g_messageSink : DefaultSink();
}

void CRPErrorManager::SetTerminator(IRPTerminator* terminator) {
  g_terminator = terminator;
  g_quitting = false;
}

IRPTerminator& CRPErrorManager::Terminator() {
  return g_terminator != nullptr ? *g_terminator : DefaultTerminator();
}

void QuitApplication(int32_t mode) {
  CRPRegistry* registry = CRPRegistry::Current();
  CRPObject* manager = registry ? registry->GetObjectById(kIdScriptManager, nullptr) : nullptr;
  // A registry without an object of the script manager's kind under that id counts as a program
  // not yet started, so nothing quits.
  if (manager == nullptr || manager->m_kind != kKindScriptManager) return;
  CRPErrorManager::Quit(mode != 0);
}
