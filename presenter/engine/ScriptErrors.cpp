/*
 * Builds the text for each script-error box and shows it through CRPErrorManager::ShowMessage,
 * with string-table ids choosing the layout (one line or two) and the caption. After the box, the
 * function calls QuitApplication(0), ends the process through ExitAtOnce, or returns, as each
 * function's name shows. Every box uses the same OK button and exclamation icon.
 */
#include "ScriptErrors.h"

#include "CRPErrorManager.h"
#include "StringTable.h"

namespace {
// This style is shared by every box in this file.
constexpr uint32_t kErrorBox = kMbOk | kMbIconExclamation;

// Uses the single-line layout with the text exactly as given.
void ShowPlain(const std::string& text, uint32_t captionId) {
  CRPErrorManager::ShowMessage(kErrorBox, kStrPlain, captionId, {text});
}
}  // namespace

// The exit goes through the terminator that CRPErrorManager installs rather than calling the
// system directly, so a test can replace it.
void ExitAtOnce(int32_t code) { CRPErrorManager::Terminator().ExitProcess(code); }

void ReportIndexError(std::string_view reference, int32_t index, std::string_view operation) {
  // For example, reference "T[9]" with index 9 gives the first line "T[9] -> 9", and the operation
  // text becomes the second line.
  std::string first = std::string(reference) + " -> " + std::to_string(index);
  std::string second(operation);
  CRPErrorManager::ShowMessage(kErrorBox, kStrTwoLines, kStrErreur, {first, second});
  // Control comes back here whenever the quit does not end the process, so each caller still has
  // to return a harmless value.
  QuitApplication(0);
}

void ReportVariableNotFound(std::string_view name) {
  ShowPlain(std::string(name) + " not found", kStrVariableError);
  QuitApplication(0);
}

void ReportVariableNotFoundAndExit(std::string_view name) {
  ShowPlain(std::string(name) + " not found", kStrVariableError);
  ExitAtOnce(1);
}

void ReportParameterVariableNotFound(std::string_view name) {
  std::string text(name);
  CRPErrorManager::ShowMessage(kErrorBox, kStrVariableNotFound, kStrErreur, {text});
  QuitApplication(0);
}

void ReportIsArray(std::string_view name) {
  // The same box as the warning is shown first; only then does the process end with code 1.
  WarnIsArray(name);
  ExitAtOnce(1);
}

void WarnIsArray(std::string_view name) { ShowPlain(std::string(name) + " is an array", kStrVariableError); }

void WarnUndefined(std::string_view name) {
  // The message is prefixed with "Warning: " and the script carries on afterwards.
  ShowPlain("Warning: " + std::string(name) + " is undefined", kStrVariableError);
}

void WarnRedefined(std::string_view name) {
  std::string text(name);
  CRPErrorManager::ShowMessage(kErrorBox, kStrVariableRedefined, kStrVariableError, {text});
}

void ReportExpressionError(std::string_view problem, std::string_view expression, uint32_t captionId) {
  std::string first(problem);
  std::string second(expression);
  CRPErrorManager::ShowMessage(kErrorBox, kStrTwoLines, captionId, {first, second});
  QuitApplication(0);
}

void WarnExpression(std::string_view problem, std::string_view expression) {
  std::string first(problem);
  std::string second(expression);
  CRPErrorManager::ShowMessage(kErrorBox, kStrTwoLines, kStrVariableError, {first, second});
}

void ReportPlainError(std::string_view problem, uint32_t captionId) {
  ShowPlain(std::string(problem), captionId);
  QuitApplication(0);
}
