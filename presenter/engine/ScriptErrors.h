// The boxes of the variable and expression code, and what follows each: most
// stop the program through the quit of the script manager, a few end the
// process at once, the warnings let the script go on. Callers return a
// harmless value after a fatal box, since under test the exit hook returns.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// " <reference> -> <index> " above " <operation> " (caption "Erreur"), then the quit.
void ReportIndexError(std::string_view reference, int32_t index, std::string_view operation);
// "<name> not found" (caption "Variable error"), then the quit.
void ReportVariableNotFound(std::string_view name);
// "<name> not found" (caption "Variable error"), then the process ends at once with code 1.
void ReportVariableNotFoundAndExit(std::string_view name);
// "Variable <name> not found" (caption "Erreur"), then the quit.
void ReportParameterVariableNotFound(std::string_view name);
// "<name> is an array" (caption "Variable error"), then the process ends at once with code 1.
void ReportIsArray(std::string_view name);
// "<name> is an array" (caption "Variable error"); the script goes on.
void WarnIsArray(std::string_view name);
// "Warning: <name> is undefined" (caption "Variable error"); the script goes on.
void WarnUndefined(std::string_view name);
// "Variable <name> of a different type already defined" (caption "Variable error").
void WarnRedefined(std::string_view name);
// " <problem> " above " <expression> " (caption given), then the quit.
void ReportExpressionError(std::string_view problem, std::string_view expression, uint32_t captionId);
// " <problem> " above " <expression> " (caption "Variable error"); the script goes on.
void WarnExpression(std::string_view problem, std::string_view expression);
// "<problem>" alone (caption given), then the quit.
void ReportPlainError(std::string_view problem, uint32_t captionId);

// Ends the process at once with the exit code, through the installed terminator.
void ExitAtOnce(int32_t code);
