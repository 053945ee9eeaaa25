/*
 * Evaluates script expressions from their text on every call. Tokenize splits the text into
 * numbers, names and operators. CEvaluator feeds those tokens to a CMachine, which holds two fixed
 * stacks and applies each binary operator once a later operator of equal or lower precedence
 * arrives. A name is tried first as a built-in function, whose argument runs the same evaluator
 * evaluates recursively; otherwise it is read as a variable in the group's context. A shared abort
 * flag stops the whole evaluation after a fatal error, while a refused token only ends it with the
 * value on top of the stack; the global g_nesting bounds re-entrant evaluations.
 */
#include "CExpression.h"

#include <climits>
#include <string>
#include <vector>

#include "CGenArray.h"
#include "RPStrings.h"
#include "ScriptErrors.h"
#include "ScriptVariables.h"
#include "StringTable.h"
#include "win/kernel.h"

namespace {
enum Op : uint8_t {
  kOpMul, kOpDiv, kOpAdd, kOpSub, kOpLess, kOpGreater, kOpLessEq, kOpGreaterEq, kOpEq, kOpNotEq,
  kOpBitAnd, kOpBitOr, kOpAnd, kOpOr, kOpOpen, kOpClose, kOpComma, kOpBang, kOpAssign, kOpNone,
};

// Precedence by operator; the comma, "!" and "=" are tokens but no operators.
constexpr int kNotAnOperator = INT_MIN;
// Higher binds tighter. "(" outranks every operator, so no pending operator ever pops it. ")"
// ranks below all of them, so it pops every pending operator down to the matching "(".
int Precedence(Op op) {
  switch (op) {
    case kOpMul: case kOpDiv: return 5;
    case kOpAdd: case kOpSub: return 4;
    case kOpLess: case kOpGreater: case kOpLessEq: case kOpGreaterEq: return 3;
    case kOpEq: case kOpNotEq: return 2;
    case kOpBitAnd: return 1;
    case kOpBitOr: return 0;
    case kOpAnd: return -1;
    case kOpOr: return -2;
    case kOpOpen: return 6;
    case kOpClose: return -3;
    default: return kNotAnOperator;
  }
}

enum class TokenKind : uint8_t { Number, Name, Operator };
struct Token {
  TokenKind kind;
  Op op;
  std::string text;
};

struct TwoCharOp {
  char first, second;
  Op op;
};
// These are tried before the one-character operators, so "<=" is never split into "<" and "=".
constexpr TwoCharOp kTwoCharOps[] = {{'!', '=', kOpNotEq}, {'&', '&', kOpAnd},     {'<', '=', kOpLessEq},
                                     {'=', '=', kOpEq},    {'>', '=', kOpGreaterEq}, {'|', '|', kOpOr}};

bool SingleCharOp(char c, Op& op) {
  switch (c) {
    case '!': op = kOpBang; return true;
    case '&': op = kOpBitAnd; return true;
    case '(': op = kOpOpen; return true;
    case ')': op = kOpClose; return true;
    case '*': op = kOpMul; return true;
    case '+': op = kOpAdd; return true;
    case ',': op = kOpComma; return true;
    case '-': op = kOpSub; return true;
    case '/': op = kOpDiv; return true;
    case '<': op = kOpLess; return true;
    case '=': op = kOpAssign; return true;
    case '>': op = kOpGreater; return true;
    case '|': op = kOpBitOr; return true;
    default: return false;
  }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Letters of the script's code page: ASCII and the Windows-1252 letters.
bool IsLetter(char c) {
  auto b = static_cast<unsigned char>(c);
  if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) return true;
  if (b >= 0xC0) return b != 0xD7 && b != 0xF7;
  switch (b) {
    case 0x8A: case 0x8C: case 0x8E: case 0x9A: case 0x9C: case 0x9E: case 0x9F:
    case 0xAA: case 0xB5: case 0xBA:
      return true;
    default:
      return false;
  }
}

// Blanks are name characters, so "a b" is one name, and a name followed by a blank keeps that
// blank: "x + 1" yields the name "x " before the operator.
bool IsNameChar(char c) { return IsLetter(c) || IsDigit(c) || c == ' ' || c == '_' || c == '[' || c == ']'; }
// Digits cannot begin a name, so "12ab" reads as the number 12 followed by the name "ab".
bool BeginsName(char c) { return IsLetter(c) || c == '_' || c == '[' || c == ']'; }

// A run of digits with an optional leading minus, wrapping at 32 bits.
int32_t ParseWrapped(std::string_view text) {
  // Reading stops at the first non-digit and the sum wraps modulo 2^32. For example, "2147483648"
  // and "-2147483648" both give INT_MIN, and "4294967297" gives 1.
  bool negative = !text.empty() && text[0] == '-';
  uint32_t value = 0;
  for (size_t i = negative ? 1 : 0; i < text.size() && IsDigit(text[i]); ++i)
    value = value * 10u + static_cast<uint32_t>(text[i] - '0');
  return static_cast<int32_t>(negative ? 0u - value : value);
}

enum class TokenizeResult { Ok, Fatal, TooLong };

TokenizeResult Tokenize(std::string_view text, std::vector<Token>& tokens) {
  // Where an operand may start a minus begins a negative number: at the start
  // and after "(", "," and every operator except a minus that was itself one.
  bool operandMayStart = true;
  size_t i = 0;
  const size_t n = text.size();
  while (true) {
    while (i < n && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r')) ++i;
    if (i >= n) return TokenizeResult::Ok;
    // The limit is checked before each new token, so a text that would yield a 256th token is
    // refused whole rather than cut short.
    if (tokens.size() >= static_cast<size_t>(kMaxExpressionTokens)) return TokenizeResult::TooLong;
    const char c = text[i];

    bool matched = false;
    // Two-character operators are matched first and leave an operand expected, so "<=-3" reads as
    // "<=" followed by the number -3.
    if (i + 1 < n) {
      for (const TwoCharOp& two : kTwoCharOps) {
        if (c == two.first && text[i + 1] == two.second) {
          tokens.push_back({TokenKind::Operator, two.op, std::string(text.substr(i, 2))});
          i += 2;
          operandMayStart = true;
          matched = true;
          break;
        }
      }
    }
    if (matched) continue;

    // A minus joins the digits only when a digit follows it directly. "x*-2" gives the number -2,
    // but "- 2" stays an operator, and "3-2" is a subtraction because a number leaves no operand
    // expected.
    if (c == '-' && operandMayStart && i + 1 < n && IsDigit(text[i + 1])) {
      size_t j = i + 1;
      while (j < n && IsDigit(text[j])) ++j;
      tokens.push_back({TokenKind::Number, kOpNone, std::string(text.substr(i, j - i))});
      i = j;
      operandMayStart = false;
      continue;
    }
    Op op;
    if (SingleCharOp(c, op)) {
      tokens.push_back({TokenKind::Operator, op, std::string(1, c)});
      ++i;
      // After a minus operator the next minus is also an operator. So "3 - -2" gives "-", "-",
      // "2", and the machine refuses the second minus, ending the evaluation with 3.
      operandMayStart = op != kOpClose && op != kOpSub;
      continue;
    }
    if (IsDigit(c)) {
      size_t j = i;
      while (j < n && IsDigit(text[j])) ++j;
      tokens.push_back({TokenKind::Number, kOpNone, std::string(text.substr(i, j - i))});
      i = j;
      operandMayStart = false;
      continue;
    }
    if (BeginsName(c)) {
      // Letters, digits, blanks, "_" and brackets; inside brackets anything,
      // so an element reference with its index expression is one token.
      size_t j = i;
      int depth = 0;
      // The depth counts brackets, so "t[a[1]] + 2" ends the name after the outer "]"; the
      // characters inside, operators included, are not checked. An unclosed "[" takes the rest of
      // the text.
      while (j < n) {
        char d = text[j];
        if (depth > 0) {
          if (d == '[') ++depth;
          else if (d == ']') --depth;
        } else if (!IsNameChar(d)) {
          break;
        } else if (d == '[') {
          ++depth;
        }
        ++j;
      }
      tokens.push_back({TokenKind::Name, kOpNone, std::string(text.substr(i, j - i))});
      i = j;
      operandMayStart = false;
      continue;
    }
    std::string problem = "Illegal char: '";
    problem += c;
    problem += "'";
    // Any other character ends tokenization at once; the caller then returns the default value
    // without reporting again.
    ReportExpressionError(problem, text, kStrErreur);
    return TokenizeResult::Fatal;
  }
}

// Numbers compare by value. Two array references are equal only when they share both storages,
// because shared_ptr equality compares the pointers, not the contents. Anything else falls back to
// RPValue equality.
bool SameValue(const RPValue& a, const RPValue& b) {
  if (a.IsInt() && b.IsInt()) return a.AsInt() == b.AsInt();
  if (a.GetKind() == RPValue::Kind::Payload && b.GetKind() == RPValue::Kind::Payload) {
    const auto* ra = dynamic_cast<const CArrayRef*>(a.AsPayload());
    const auto* rb = dynamic_cast<const CArrayRef*>(b.AsPayload());
    if (ra != nullptr && rb != nullptr) return ra->ints == rb->ints && ra->texts == rb->texts;
  }
  return a == b;
}

RPValue Apply(Op op, const RPValue& left, const RPValue& right) {
  // Every operand is read as an integer, comparisons included. Only == and != look at the whole
  // values, and && and || test truth with IsTrue; both sides are already evaluated, so neither is
  // skipped.
  const int32_t a = left.AsInt();
  const int32_t b = right.AsInt();
  const auto ua = static_cast<uint32_t>(a);
  const auto ub = static_cast<uint32_t>(b);
  switch (op) {
    // Multiplication, addition and subtraction run in unsigned arithmetic so that they wrap:
    // 2147483647 + 1 gives INT_MIN.
    case kOpMul: return static_cast<int32_t>(ua * ub);
    case kOpDiv: {
      // A divisor of 0 counts as 1; the one quotient that overflows wraps.
      int64_t d = b == 0 ? 1 : b;
      // The quotient truncates toward zero. For example, -7 / 2 gives -3, 7 / 0 gives 7, and
      // INT_MIN / -1 gives 2147483648 in 64 bits, which casts back to INT_MIN.
      return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(int64_t{a} / d)));
    }
    case kOpAdd: return static_cast<int32_t>(ua + ub);
    case kOpSub: return static_cast<int32_t>(ua - ub);
    case kOpLess: return a < b ? 1 : 0;
    case kOpGreater: return a > b ? 1 : 0;
    case kOpLessEq: return a <= b ? 1 : 0;
    case kOpGreaterEq: return a >= b ? 1 : 0;
    case kOpEq: return SameValue(left, right) ? 1 : 0;
    case kOpNotEq: return SameValue(left, right) ? 0 : 1;
    case kOpBitAnd: return a & b;
    case kOpBitOr: return a | b;
    case kOpAnd: return IsTrue(left) && IsTrue(right) ? 1 : 0;
    case kOpOr: return IsTrue(left) || IsTrue(right) ? 1 : 0;
    default: return 0;
  }
}

// The evaluation machine: a value stack and an operator stack of 20 each,
// expecting an operand or an operator. It starts with an opening parenthesis.
class CMachine {
 public:
  // The bottom "(" lets the closing ")" that Run pushes collapse every pending operator through
  // the same path as a written ")".
  CMachine() { m_ops[m_opCount++] = kOpOpen; }

  bool PushOperand(RPValue value) {
    // An operand where an operator is expected, or a 21st value, is refused; Run then stops with
    // the value on top.
    if (!m_expectOperand || m_valueCount == kEvaluatorStackDepth) return false;
    m_values[m_valueCount++] = std::move(value);
    m_expectOperand = false;
    return true;
  }

  bool PushOperator(Op op) {
    const int precedence = Precedence(op);
    if (precedence == kNotAnOperator) return false;
    // Only "(" may stand where an operand is expected, so no unary operator exists: "+3" is
    // refused at once, and "!" has no precedence at all.
    if (m_expectOperand && op != kOpOpen) return false;
    if (m_opCount == 0) return false;
    // Pops while the top has equal or higher precedence, which makes operators left-associative.
    // For example, "1 - 2 - 3" applies the first minus when the second arrives and gives -4, while
    // "2 + 3 * 4" keeps "+" waiting and gives 14.
    while (m_opCount > 0 && m_ops[m_opCount - 1] != kOpOpen && Precedence(m_ops[m_opCount - 1]) >= precedence)
      if (!ApplyTop()) return false;
    if (op == kOpClose) {
      // A ")" with no "(" left below it is refused. For "5)", the written ")" closes the bottom
      // "(", so the closing push from Run finds no operator and fails at the earlier check, and 5
      // stays the result.
      if (m_opCount == 0 || m_ops[m_opCount - 1] != kOpOpen) return false;
      --m_opCount;
      m_expectOperand = false;
      return true;
    }
    if (m_opCount == kEvaluatorStackDepth) return false;
    m_ops[m_opCount++] = op;
    m_expectOperand = true;
    return true;
  }

  // Returns the top value, which need not be the only one, since a stopped evaluation can leave
  // values and operators below it. An empty stack gives the default value.
  RPValue Result() const { return m_valueCount > 0 ? m_values[m_valueCount - 1] : RPValue(); }

 private:
  bool ApplyTop() {
    // A pending operator needs two values; with fewer, the push that triggered it fails.
    if (m_valueCount < 2) return false;
    Op op = m_ops[--m_opCount];
    RPValue right = m_values[--m_valueCount];
    RPValue left = m_values[--m_valueCount];
    m_values[m_valueCount++] = Apply(op, left, right);
    return true;
  }

  RPValue m_values[kEvaluatorStackDepth];
  Op m_ops[kEvaluatorStackDepth];
  int m_valueCount = 0;
  int m_opCount = 0;
  bool m_expectOperand = true;
};

// Evaluations nest through index expressions and assignments of value texts
// that name other expressions; the depth is bounded so no text can exhaust
// the stack.
constexpr int kMaxNesting = 64;
int g_nesting = 0;

class CEvaluator {
 public:
  CEvaluator(std::string_view text, CRPInstancGrp* group) : m_text(text), m_group(group) {}

  // Evaluates tokens[begin, end) in a fresh machine, so each built-in argument is its own
  // sub-expression; inArgument only changes how a bad call is reported.
  RPValue Run(const std::vector<Token>& tokens, size_t begin, size_t end, bool inArgument) {
    CMachine machine;
    for (size_t i = begin; i < end && !m_aborted;) {
      const Token& token = tokens[i];
      bool accepted = false;
      switch (token.kind) {
        case TokenKind::Operator:
          accepted = machine.PushOperator(token.op);
          ++i;
          break;
        case TokenKind::Number:
          accepted = machine.PushOperand(ParseWrapped(token.text));
          ++i;
          break;
        case TokenKind::Name:
          // A built-in name takes the call path even when a variable shares that name, and
          // CallBuiltin advances i itself.
          if (BuiltinFunction function = FindBuiltin(token.text)) {
            RPValue result;
            // Every false return from CallBuiltin has set m_aborted, so each enclosing Run returns
            // the default value too.
            if (!CallBuiltin(function, tokens, i, end, inArgument, result)) return RPValue();
            accepted = machine.PushOperand(result);
          } else {
            RPValue value;
            accepted = ReadName(token.text, value) && machine.PushOperand(value);
            ++i;
          }
          break;
      }
      if (m_aborted) return RPValue();
      // A refused token ends the evaluation quietly with the current top value: "1 + 2 3" stops at
      // 3 and yields 2 without applying the pending "+".
      if (!accepted) return machine.Result();
    }
    if (m_aborted) return RPValue();
    // Its outcome is ignored: if it fails, the value on top is still returned.
    machine.PushOperator(kOpClose);  // the end of the text closes the group
    return machine.Result();
  }

 private:
  static BuiltinFunction FindBuiltin(const std::string& name) {
    // Built-ins are looked up only in the global table; when there is none, no name is a function.
    CGenArray* globals = GlobalVariables();
    return globals != nullptr ? globals->FindFunction(name) : nullptr;
  }

  // Calls the built-in at tokens[i]; i moves past its closing parenthesis.
  // False when the evaluation must stop.
  bool CallBuiltin(BuiltinFunction function, const std::vector<Token>& tokens, size_t& i, size_t end,
                   bool inArgument, RPValue& result) {
    // A built-in name must be followed directly by "(", otherwise the whole evaluation aborts.
    if (i + 1 >= end || tokens[i + 1].kind != TokenKind::Operator || tokens[i + 1].op != kOpOpen) {
      if (inArgument) ReportPlainError("Illegal function call", kStrVariableError);
      else ReportExpressionError("Illegal function call", m_text, kStrVariableError);
      m_aborted = true;
      return false;
    }
    // The arguments are the runs between the parentheses, split at the commas
    // of the call's own level; a missing ")" ends them at the end of the text.
    std::vector<std::pair<size_t, size_t>> runs;
    size_t start = i + 2;
    size_t k = start;
    int depth = 1;
    // For example, "f(a, g(b, c))" gives the runs "a" and "g(b, c)" because the inner comma sits
    // at depth 2. "f()" gives one empty run, which evaluates to the default value, so the function
    // receives a count of 1.
    for (; k < end; ++k) {
      const Token& t = tokens[k];
      if (t.kind != TokenKind::Operator) continue;
      if (t.op == kOpOpen) ++depth;
      else if (t.op == kOpClose && --depth == 0) break;
      else if (t.op == kOpComma && depth == 1) {
        runs.emplace_back(start, k);
        start = k + 1;
      }
    }
    runs.emplace_back(start, k);
    // The runs are counted after splitting, so 97 runs are refused even when some of them are
    // empty.
    if (runs.size() > static_cast<size_t>(kMaxBuiltinArguments)) {
      WarnExpression("Too many arguments", m_text);
      m_aborted = true;
      return false;
    }
    std::vector<RPValue> args;
    args.reserve(runs.size());
    for (const auto& [from, to] : runs) {
      // Arguments run on this same evaluator, sharing m_aborted, and do not raise g_nesting; the
      // token limit bounds their recursion.
      args.push_back(Run(tokens, from, to, true));
      if (m_aborted) return false;
    }
    result = function(static_cast<int32_t>(args.size()), args.data());
    // Steps past the closing ")"; when there is none, k equals end and i stops there.
    i = k < end ? k + 1 : end;
    return true;
  }

  // The value of a variable or numeric name. False when the name is
  // undefined (after the warning) or an index error stopped the program.
  bool ReadName(const std::string& name, RPValue& value) {
    int32_t index = -1;
    CVarEntry* entry = LookupEntry(name, m_group, &index);
    // An index of -2 from the lookup marks a numeric name, whose number becomes the value.
    if (index == -2) {
      int32_t number = 0;
      IsNumericName(name, &number);
      value = number;
      return true;
    }
    if (entry == nullptr) {
      WarnUndefined(name);
      return false;
    }
    // An element reference goes through the index check, and a failure aborts the whole
    // evaluation, not just this operand.
    if (entry->IsArray() && IsElementRef(name)) {
      int32_t element = 0;
      if (!ResolveElementIndex(*entry, name, m_group, "GetVal: Index out of range", element)) {
        m_aborted = true;
        return false;
      }
      value = entry->ElementValue(element);
      return true;
    }
    // A whole array or a text variable yields a reference to its storage rather than a number.
    value = entry->AsValue();
    return true;
  }

  std::string_view m_text;
  CRPInstancGrp* m_group;
  bool m_aborted = false;
};

// The text a name designates for CmpString: a text variable's or a
// text-array element's (index checked).
enum class NamedTextResult { Found, NotText, IndexError };
NamedTextResult NamedText(const CVarEntry& entry, std::string_view name, CRPInstancGrp* group, std::string& text) {
  if (entry.Kind() == VarKind::Text) {
    // A text variable with no storage reads as the empty text.
    text = entry.Text() ? *entry.Text() : std::string();
    return NamedTextResult::Found;
  }
  if (entry.Kind() == VarKind::TextArray && IsElementRef(name)) {
    int32_t index = 0;
    if (!ResolveElementIndex(entry, name, group, "CmpString: Index out of range", index))
      return NamedTextResult::IndexError;
    text = *(*entry.Texts())[static_cast<size_t>(index)];
    return NamedTextResult::Found;
  }
  return NamedTextResult::NotText;
}
}  // namespace

bool IsTrue(const RPValue& value) {
  // Zero is the only false number and a null object the only false object; every other value
  // counts as true, a reference to an empty text included.
  if (value.IsInt()) return value.AsInt() != 0;
  if (value.IsObject()) return value.AsObject() != nullptr;
  return true;  // a reference to a text, a list or an array
}

RPValue EvaluateValue(std::string_view expression, CRPInstancGrp* group) {
  // A leading "%" makes the whole text a random draw, which is neither tokenized nor counted in
  // the nesting depth.
  if (!expression.empty() && expression[0] == '%') return GetAlea(expression, group);
  // The depth is checked before tokenizing, so a text nested too deeply warns once and yields the
  // default value.
  if (g_nesting >= kMaxNesting) {
    WarnExpression("Expression nested too deeply", expression);
    return RPValue();
  }
  std::vector<Token> tokens;
  switch (Tokenize(expression, tokens)) {
    case TokenizeResult::Fatal:
      return RPValue();
    case TokenizeResult::TooLong:
      WarnExpression("Expression too long", expression);
      return RPValue();
    case TokenizeResult::Ok:
      break;
  }
  ++g_nesting;
  RPValue result = CEvaluator(expression, group).Run(tokens, 0, tokens.size(), false);
  --g_nesting;
  return result;
}

int32_t Evaluate(std::string_view expression, CRPInstancGrp* group) {
  return EvaluateValue(expression, group).AsInt();
}

bool EvaluateTruth(std::string_view expression, CRPInstancGrp* group) {
  return IsTrue(EvaluateValue(expression, group));
}

int32_t GetAlea(std::string_view text, CRPInstancGrp* group) {
  // Drops the first character whatever it is; callers pass it "%".
  std::string_view rest = text.substr(text.empty() ? 0 : 1);
  int32_t limit = 0;
  // A leading digit reads the number up to the first non-digit, so "%10x" draws with 10; anything
  // else is looked up as a variable name or element reference.
  if (!rest.empty() && IsDigit(rest[0])) {
    limit = ParseWrapped(rest);
  } else {
    int32_t index = -1;
    CVarEntry* entry = LookupEntry(rest, group, &index);
    if (index == -2) {
      IsNumericName(rest, &limit);
    } else if (entry == nullptr) {
      // An unknown name here goes to the report that exits, unlike in expressions, where it only
      // warns.
      ReportVariableNotFoundAndExit(rest);
      return 0;
    } else if (entry->IsArray() && IsElementRef(rest)) {
      int32_t element = 0;
      if (!ResolveElementIndex(*entry, rest, group, "GetAlea: Index out of range", element)) return 0;
      limit = entry->ElementValue(element).AsInt();
    } else {
      limit = entry->AsValue().AsInt();
    }
  }
  // The product is formed in 64 bits so that a large limit cannot overflow: a limit of 100 with a
  // draw at half the generator's maximum gives about 50.
  int64_t draw = int64_t{limit} * zwin_rand() / ZWIN_RAND_MAX;
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(draw)));
}

int32_t CmpString(std::string_view firstName, std::string_view second, CRPInstancGrp* group, bool strict) {
  // The first argument must name a variable; an unknown name gives 0, the same as a mismatch.
  CVarEntry* first = FindVarEntry(firstName, group);
  if (first == nullptr) return 0;
  std::string firstText;
  switch (NamedText(*first, firstName, group, firstText)) {
    case NamedTextResult::IndexError:
      return 0;
    case NamedTextResult::NotText:
      // Not a text: compared in decimal (an integer or integer-array element).
      firstText = ValueToText(first->IsArray() && IsElementRef(firstName) ? GetValInt(firstName, group)
                                                                           : first->AsValue());
      break;
    case NamedTextResult::Found:
      break;
  }

  std::string secondText(second);
  // The second text is taken literally unless it names a text variable or a text-array element. A
  // name of any other kind leaves the literal name in place, because NamedText does not touch the
  // text then.
  if (const CVarEntry* entry = LookupEntry(second, group))
    if (NamedText(*entry, second, group, secondText) == NamedTextResult::IndexError) return 0;
  // An index error on either side has already returned 0, the same result as unequal texts.
  bool equal = strict ? firstText == secondText : EqualsNoCase(firstText, secondText);
  return equal ? 1 : 0;
}
