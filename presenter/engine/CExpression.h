// The expression language of scripts: infix integer expressions over
// variables, with the operators * / + - < > <= >= == != & | && || and
// parentheses, calls of the built-in functions, and the random draw "%N".
// Expressions are read from their text each time they are used.
//
// Values are 32-bit integers that wrap on overflow, or references: a text
// variable, a text-array element or an array evaluates to a reference to its
// storage, which built-ins taking texts receive.
#pragma once

#include <cstdint>
#include <string_view>

#include "RPValue.h"

class CRPInstancGrp;

// Limits of one evaluation; longer expressions and calls are refused.
constexpr int32_t kMaxExpressionTokens = 255;
constexpr int32_t kMaxBuiltinArguments = 96;
constexpr int32_t kEvaluatorStackDepth = 20;

// The value of the expression with variables read in the group's context
// (null: the global variables). An expression that leaves no value gives 0.
RPValue EvaluateValue(std::string_view expression, CRPInstancGrp* group);
// The same as a number (a reference counts 0).
int32_t Evaluate(std::string_view expression, CRPInstancGrp* group);
// True for a non-zero number or a live reference: truth tests use the whole
// value.
bool IsTrue(const RPValue& value);
bool EvaluateTruth(std::string_view expression, CRPInstancGrp* group);

// The random draw of a text "%N" or "%name": N x r / 32767 for the next value
// r of the runtime's generator, computed without overflow.
int32_t GetAlea(std::string_view text, CRPInstancGrp* group);

// 1 when the first name's text equals the second name's text (or the second
// text itself when it names no text), else 0; exact or ignoring case.
int32_t CmpString(std::string_view firstName, std::string_view second, CRPInstancGrp* group, bool strict);
