// A vs.1.0 / vs.1.1 assembler: the text is split into words and marks with
// their line numbers, then read statement by statement. Instructions may
// span lines; after a fault the rest of the faulty line is skipped so that
// later faults are reported too.
#include "VertexShaderAssembler.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <optional>

#include "win/d3d8types.h"
#include "win/zwin_vstokens.h"

namespace zwin_d3dx {

namespace {

// Register bank sizes checked by ReadRegisterName and ReadBracket: r0-r11, v0-v15, c0-c95,
// oD0-oD1, oT0-oT7.
constexpr DWORD kTempCount = 12;
constexpr DWORD kInputCount = 16;
constexpr DWORD kConstCount = 96;
constexpr DWORD kColorOutCount = 2;
constexpr DWORD kTexCoordOutCount = 8;

// ---- Words and marks ------------------------------------------------------------------------

struct Token {
  // A kEnd token always closes the list; Next never steps past it, so Peek stays in bounds.
  enum Kind { kWord, kMark, kEnd } kind;
  std::string text;  // words in lower case; a mark is one character
  int line;
};

// '.' counts as a word character, so r0.xyz, vs.1.1 and 1.5 each come out as one word.
bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; }

// Used only to let a sign after 'e' stay inside a number.
bool LooksNumeric(const std::string& word) {
  return !word.empty() && (std::isdigit(static_cast<unsigned char>(word[0])) || word[0] == '.');
}

// Splits the text into tokens; comments (";" or "//" to the end of the
// line, "/* ... */") are dropped. Characters that belong to no token are
// reported as faults.
std::vector<Token> Tokenize(std::string_view text, std::vector<std::string>* errors) {
  std::vector<Token> tokens;
  int line = 1;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\n') {
      ++line;
      ++i;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
      ++i;
    } else if (c == ';' || (c == '/' && i + 1 < text.size() && text[i + 1] == '/')) {
      while (i < text.size() && text[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      // An unclosed comment is reported at its first line and swallows the rest of the text.
      const int start = line;
      const size_t close = text.find("*/", i + 2);
      const size_t end = close == std::string_view::npos ? text.size() : close + 2;
      // Newlines inside the comment still advance `line`, so later tokens keep their true line
      // numbers.
      line += static_cast<int>(std::count(text.begin() + static_cast<std::ptrdiff_t>(i),
                                          text.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
      if (close == std::string_view::npos)
        errors->push_back("(" + std::to_string(start) + "): comment is not closed");
      i = end;
    } else if (IsWordChar(c)) {
      std::string word;
      while (i < text.size()) {
        const char d = text[i];
        // Keeps 1.5e-3 as one word; in a word that does not start like a number, such as r1e, a
        // '+' or '-' ends the word.
        const bool exponentSign = (d == '+' || d == '-') && LooksNumeric(word) &&
                                  (word.back() == 'e' || word.back() == 'E');
        if (!IsWordChar(d) && !exponentSign) break;
        // Words are lower-cased, so MOV and R0 are accepted.
        word += static_cast<char>(std::tolower(static_cast<unsigned char>(d)));
        ++i;
      }
      tokens.push_back({Token::kWord, word, line});
    } else if (c == ',' || c == '[' || c == ']' || c == '+' || c == '-') {
      tokens.push_back({Token::kMark, std::string(1, c), line});
      ++i;
    } else {
      // The character is skipped after reporting, so every stray character gets listed.
      char shown[16];
      if (std::isprint(static_cast<unsigned char>(c)))
        std::snprintf(shown, sizeof shown, "'%c'", c);
      else
        std::snprintf(shown, sizeof shown, "0x%02X", static_cast<unsigned char>(c));
      errors->push_back("(" + std::to_string(line) + "): unexpected character " + shown);
      ++i;
    }
  }
  // Faults at the end of the text belong to the last line that has a token.
  tokens.push_back({Token::kEnd, "", tokens.empty() ? 1 : tokens.back().line});
  return tokens;
}

// ---- Instructions ------------------------------------------------------------------------------

struct InstructionInfo {
  const char* name;
  DWORD opcode;
  int sources;  // -1: no destination either (nop)
};

// Mnemonics are matched exactly after lower-casing; def is handled by Statement before this table
// is consulted.
constexpr InstructionInfo kInstructions[] = {
    {"nop", D3DSIO_NOP, -1},  {"mov", D3DSIO_MOV, 1},   {"add", D3DSIO_ADD, 2},   {"sub", D3DSIO_SUB, 2},
    {"mad", D3DSIO_MAD, 3},   {"mul", D3DSIO_MUL, 2},   {"rcp", D3DSIO_RCP, 1},   {"rsq", D3DSIO_RSQ, 1},
    {"dp3", D3DSIO_DP3, 2},   {"dp4", D3DSIO_DP4, 2},   {"min", D3DSIO_MIN, 2},   {"max", D3DSIO_MAX, 2},
    {"slt", D3DSIO_SLT, 2},   {"sge", D3DSIO_SGE, 2},   {"exp", D3DSIO_EXP, 1},   {"log", D3DSIO_LOG, 1},
    {"lit", D3DSIO_LIT, 1},   {"dst", D3DSIO_DST, 2},   {"frc", D3DSIO_FRC, 1},   {"m4x4", D3DSIO_M4x4, 2},
    {"m4x3", D3DSIO_M4x3, 2}, {"m3x4", D3DSIO_M3x4, 2}, {"m3x3", D3DSIO_M3x3, 2}, {"m3x2", D3DSIO_M3x2, 2},
    {"expp", D3DSIO_EXPP, 1}, {"logp", D3DSIO_LOGP, 1},
};

const InstructionInfo* FindInstruction(const std::string& name) {
  for (const InstructionInfo& info : kInstructions)
    if (name == info.name) return &info;
  return nullptr;
}

struct Operand {
  // The defaults give a full write mask and the identity swizzle, used when no suffix is written.
  DWORD type = 0;
  DWORD reg = 0;
  bool relative = false;
  bool negate = false;
  DWORD mask = D3DSP_WRITEMASK_ALL;  // destinations
  DWORD swizzle = D3DVS_NOSWIZZLE;   // sources
  std::string name;                  // as written, for messages

  // The mask bits are already in token position and reg is ORed unshifted into the low bits, so it
  // relies on the parser's range checks.
  DWORD DestinationToken() const {
    return D3DSP_PARAMETER_BIT | (type << D3DSP_REGTYPE_SHIFT) | mask | reg;
  }
  DWORD SourceToken() const {
    return D3DSP_PARAMETER_BIT | (type << D3DSP_REGTYPE_SHIFT) | (negate ? D3DSPSM_NEG : D3DSPSM_NONE) | swizzle |
           (relative ? D3DVS_ADDRMODE_RELATIVE : D3DVS_ADDRMODE_ABSOLUTE) | reg;
  }
  // Relies on the output register types being numbered from D3DSPR_RASTOUT upward, after temp,
  // input, const and address.
  bool IsOutput() const { return type >= D3DSPR_RASTOUT; }
};

// Thrown inside one statement; the statement loop reports it and skips the
// rest of the line.
struct Fault {
  int line;
  std::string message;
};

// rgba are accepted as aliases of xyzw; anything else gives -1.
int ComponentIndex(char c) {
  switch (c) {
    case 'x': case 'r': return 0;
    case 'y': case 'g': return 1;
    case 'z': case 'b': return 2;
    case 'w': case 'a': return 3;
    default: return -1;
  }
}

bool ParseIndex(const std::string& digits, DWORD* value) {
  // At most four digits, so the value cannot exceed 9999; leading zeros are accepted, so r01 names
  // r1.
  if (digits.empty() || digits.size() > 4) return false;
  DWORD v = 0;
  for (char c : digits) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    v = v * 10 + static_cast<DWORD>(c - '0');
  }
  *value = v;
  return true;
}

// Reads the token list once: ReadVersion, then one Statement per instruction or def, appending to
// out->code, out->constants and out->errors; a Fault aborts only the current statement.
class Parser {
 public:
  Parser(std::vector<Token> tokens, bool skipValidation, AssembledShader* out)
      : m_tokens(std::move(tokens)), m_validate(!skipValidation), m_out(out) {}

  void Run() {
    // Without a valid version nothing else is parsed, and not even the end token is written.
    if (!ReadVersion()) return;
    while (Peek().kind != Token::kEnd) {
      const size_t start = m_pos;
      try {
        Statement();
      } catch (const Fault& fault) {
        m_out->errors.push_back("(" + std::to_string(fault.line) + "): " + fault.message);
        // Go on with the first token of a later line, always past the
        // statement's first token.
        const int line = fault.line;
        if (m_pos == start) ++m_pos;
        while (Peek().kind != Token::kEnd && Peek().line <= line) ++m_pos;
      }
    }
    // The end token is appended even when errors were recorded; the caller judges success by the
    // error list.
    m_out->code.push_back(D3DVS_END());
  }

 private:
  const Token& Peek() const { return m_tokens[m_pos]; }
  // Returns a reference into m_tokens, which is never resized after construction, so it stays
  // valid.
  const Token& Next() {
    const Token& t = m_tokens[m_pos];
    if (t.kind != Token::kEnd) ++m_pos;
    return t;
  }
  [[noreturn]] void Fail(const Token& at, const std::string& message) const { throw Fault{at.line, message}; }
  static std::string Quoted(const Token& t) { return t.kind == Token::kEnd ? "the end of the text" : "'" + t.text + "'"; }

  bool ReadVersion() {
    const Token& t = Next();
    if (t.kind == Token::kWord) {
      if (t.text == "vs.1.0" || t.text == "vs_1_0") m_minor = 0;
      else if (t.text == "vs.1.1" || t.text == "vs_1_1") m_minor = 1;
    }
    // m_minor is still -1 when neither spelling matched.
    if (m_minor < 0) {
      // A word starting with vs or ps gets the unsupported-version message, anything else the
      // missing-version one.
      const bool shaderVersion = t.kind == Token::kWord && (t.text.rfind("vs", 0) == 0 || t.text.rfind("ps", 0) == 0);
      m_out->errors.push_back("(" + std::to_string(t.line) + "): " +
                              (shaderVersion ? "unsupported shader version " + Quoted(t)
                                             : std::string("the shader must begin with its version (vs.1.0 or vs.1.1)")));
      return false;
    }
    m_out->code.push_back(D3DVS_VERSION(1, static_cast<uint32_t>(m_minor)));
    return true;
  }

  // Parameter tokens are gathered locally and appended only once the statement has parsed fully,
  // so a faulty statement adds no code.
  void Statement() {
    const Token& mnemonic = Next();
    if (mnemonic.kind != Token::kWord) Fail(mnemonic, "expected an instruction, found " + Quoted(mnemonic));
    // def writes to out->constants, not to the instruction stream.
    if (mnemonic.text == "def") return Define(mnemonic);
    const InstructionInfo* info = FindInstruction(mnemonic.text);
    if (!info) {
      if (mnemonic.text.rfind("vs", 0) == 0) Fail(mnemonic, "the version may only be given once, at the start");
      Fail(mnemonic, "unknown instruction " + Quoted(mnemonic));
    }
    std::vector<DWORD> tokens{info->opcode};
    if (info->sources >= 0) {
      const Operand dest = ReadOperand(true);
      CheckDestination(mnemonic, *info, dest);
      tokens.push_back(dest.DestinationToken());
      std::vector<Operand> sources;
      for (int i = 0; i < info->sources; ++i) {
        ExpectComma(mnemonic, *info);
        sources.push_back(ReadOperand(false));
        CheckSource(mnemonic, sources.back());
        tokens.push_back(sources.back().SourceToken());
      }
      if (m_validate) CheckRegisterLimits(mnemonic, sources);
    }
    // Only a stray comma is caught here; another word on the same line is read as the next
    // mnemonic, so mov r0, r1 r2 then faults on 'r2'.
    if (Peek().kind == Token::kMark && Peek().text == ",") Fail(Peek(), "too many operands for " + Quoted(mnemonic));
    m_out->code.insert(m_out->code.end(), tokens.begin(), tokens.end());
  }

  void ExpectComma(const Token& mnemonic, const InstructionInfo& info) {
    const Token& t = Peek();
    if (t.kind == Token::kMark && t.text == ",") {
      Next();
      return;
    }
    // At the end of the text the fault is placed on the mnemonic's line; the operand count
    // includes the destination, e.g. mad takes 4.
    Fail(t.kind == Token::kEnd ? mnemonic : t, "'" + mnemonic.text + "' takes " + std::to_string(info.sources + 1) +
                                                   " operands; expected ',' before " + Quoted(t));
  }

  // def c<n>, x, y, z, w
  void Define(const Token& mnemonic) {
    const Token& target = Next();
    DWORD reg = 0;
    if (target.kind != Token::kWord || target.text.size() < 2 || target.text[0] != 'c' ||
        !ParseIndex(target.text.substr(1), &reg))
      Fail(target, "'def' needs a constant register, found " + Quoted(target));
    if (reg >= kConstCount) Fail(target, "constant register " + Quoted(target) + " is out of range (c0-c95)");
    float values[4];
    for (float& value : values) {
      // Four sources make ExpectComma report 'def' as taking 5 operands.
      const InstructionInfo info{"def", D3DSIO_DEF, 4};
      ExpectComma(mnemonic, info);
      value = ReadNumber();
    }
    if (Peek().kind == Token::kMark && Peek().text == ",") Fail(Peek(), "too many operands for 'def'");
    // One constant per def: a D3DVSD_CONST header for one register, then the four floats as raw
    // bit patterns.
    m_out->constants.push_back(D3DVSD_CONST(reg, 1));
    for (float value : values) {
      DWORD bits;
      std::memcpy(&bits, &value, sizeof bits);
      m_out->constants.push_back(bits);
    }
  }

  float ReadNumber() {
    bool negative = false;
    // A sign arrives as its own mark, since '-' and '+' are not word characters.
    if (Peek().kind == Token::kMark && (Peek().text == "-" || Peek().text == "+")) negative = Next().text == "-";
    const Token& t = Next();
    std::string text = t.text;
    // A trailing f, as in 1.0f, is dropped; a lone f is kept and fails.
    if (t.kind == Token::kWord && text.size() > 1 && text.back() == 'f') text.pop_back();
    float value = 0;
    // from_chars must consume the whole word, so 1.0x is not a number.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (t.kind != Token::kWord || error != std::errc() || end != text.data() + text.size())
      Fail(t, "expected a number, found " + Quoted(t));
    return negative ? -value : value;
  }

  Operand ReadOperand(bool destination) {
    Operand op;
    if (Peek().kind == Token::kMark && Peek().text == "-") {
      if (destination) Fail(Peek(), "a destination cannot be negated");
      Next();
      op.negate = true;
    }
    const Token& t = Next();
    if (t.kind != Token::kWord) Fail(t, "expected a register, found " + Quoted(t));
    op.name = t.text;
    // The register name ends at the first '.': r0.xy gives name r0 and suffix xy.
    const size_t dot = t.text.find('.');
    const std::string name = t.text.substr(0, dot);
    std::optional<std::string> suffix;
    if (dot != std::string::npos) suffix = t.text.substr(dot + 1);

    // The bracket form applies only to a bare c; in c[a0.x + 3].y the suffix comes as the separate
    // word .y after ']'.
    if (name == "c" && !suffix && Peek().kind == Token::kMark && Peek().text == "[") {
      ReadBracket(t, &op);
      if (Peek().kind == Token::kWord && Peek().text[0] == '.') suffix = Next().text.substr(1);
    } else {
      ReadRegisterName(t, name, &op);
    }
    if (suffix) {
      if (destination) op.mask = ParseMask(t, *suffix);
      else op.swizzle = ParseSwizzle(t, *suffix);
    }
    return op;
  }

  void ReadRegisterName(const Token& t, const std::string& name, Operand* op) {
    struct Bank {
      const char* prefix;
      DWORD type;
      DWORD count;
    };
    static constexpr Bank kBanks[] = {
        {"r", D3DSPR_TEMP, kTempCount},       {"v", D3DSPR_INPUT, kInputCount},
        {"c", D3DSPR_CONST, kConstCount},     {"a", D3DSPR_ADDR, 1},
        {"od", D3DSPR_ATTROUT, kColorOutCount}, {"ot", D3DSPR_TEXCRDOUT, kTexCoordOutCount},
    };
    // Rasterizer outputs are fixed names rather than a prefix and an index.
    if (name == "opos" || name == "ofog" || name == "opts") {
      op->type = D3DSPR_RASTOUT;
      op->reg = name == "opos" ? D3DSRO_POSITION : name == "ofog" ? D3DSRO_FOG : D3DSRO_POINT_SIZE;
      return;
    }
    for (const Bank& bank : kBanks) {
      const size_t length = std::strlen(bank.prefix);
      DWORD index = 0;
      // A bank matches only when its prefix is followed by digits alone; e.g. od1 matches od,
      // while c1x matches no bank.
      if (name.size() <= length || name.compare(0, length, bank.prefix) != 0 ||
          !ParseIndex(name.substr(length), &index))
        continue;
      if (index >= bank.count) Fail(t, "register '" + name + "' is out of range");
      // Checked after the range, so a1 reports out of range even in vs.1.0.
      if (bank.type == D3DSPR_ADDR && m_minor < 1) Fail(t, "the address register a0 needs vs.1.1");
      op->type = bank.type;
      op->reg = index;
      return;
    }
    Fail(t, "unknown register '" + name + "'");
  }

  // c[n], c[a0.x], c[a0.x + n], c[n + a0.x]
  void ReadBracket(const Token& at, Operand* op) {
    Next();  // [
    bool haveAddress = false;
    bool haveOffset = false;
    DWORD offset = 0;
    // Terms may come in either order and the offset defaults to 0: c[a0.x] is relative register 0,
    // c[5] absolute register 5.
    for (;;) {
      const Token& t = Next();
      // a0.x is one word because '.' is a word character; a bare a0 gets its own message.
      if (t.kind == Token::kWord && (t.text == "a0.x" || t.text == "a0")) {
        if (t.text == "a0") Fail(t, "relative addressing uses a0.x");
        if (haveAddress) Fail(t, "a0.x is given twice");
        if (m_minor < 1) Fail(t, "relative addressing needs vs.1.1");
        haveAddress = true;
      } else if (t.kind == Token::kWord && ParseIndex(t.text, &offset)) {
        if (haveOffset) Fail(t, "two offsets in one constant address");
        haveOffset = true;
      } else {
        Fail(t, "expected a0.x or an offset in a constant address, found " + Quoted(t));
      }
      const Token& after = Next();
      if (after.kind == Token::kMark && after.text == "]") break;
      // Only '+' joins terms, so c[a0.x - 1] faults at the '-'.
      if (after.kind != Token::kMark || after.text != "+")
        Fail(after, "expected '+' or ']' in a constant address, found " + Quoted(after));
    }
    // The offset is checked once the bracket closes, against the full constant range.
    if (offset >= kConstCount) Fail(at, "constant address offset " + std::to_string(offset) + " is out of range");
    op->type = D3DSPR_CONST;
    op->reg = offset;
    op->relative = haveAddress;
  }

  DWORD ParseMask(const Token& t, const std::string& suffix) const {
    DWORD mask = 0;
    int last = -1;
    for (char c : suffix) {
      const int component = ComponentIndex(c);
      // Components must strictly increase, so .xz passes while .zx and .xx fault; an unknown
      // letter gives -1 and faults too.
      if (component <= last) Fail(t, "bad write mask '." + suffix + "'");
      mask |= D3DSP_WRITEMASK_0 << component;
      last = component;
    }
    // Catches an empty suffix such as r0.
    if (!mask) Fail(t, "bad write mask '." + suffix + "'");
    return mask;
  }

  // One to four components; a short swizzle repeats its last component.
  DWORD ParseSwizzle(const Token& t, const std::string& suffix) const {
    if (suffix.empty() || suffix.size() > 4) Fail(t, "bad swizzle '." + suffix + "'");
    DWORD swizzle = 0;
    int component = 0;
    for (size_t i = 0; i < 4; ++i) {
      // Past the written letters `component` keeps its last value, so .xy becomes x, y, y, y.
      if (i < suffix.size()) component = ComponentIndex(suffix[i]);
      if (component < 0) Fail(t, "bad swizzle '." + suffix + "'");
      swizzle |= static_cast<DWORD>(component) << (D3DVS_SWIZZLE_SHIFT + 2 * i);
    }
    return swizzle;
  }

  void CheckDestination(const Token& mnemonic, const InstructionInfo& info, const Operand& dest) const {
    if (dest.type == D3DSPR_INPUT || dest.type == D3DSPR_CONST || dest.relative)
      Fail(mnemonic, "'" + dest.name + "' cannot be written");
    // A bare a0 keeps the full mask and so faults; only a0.x passes.
    if (dest.type == D3DSPR_ADDR && (info.opcode != D3DSIO_MOV || dest.mask != D3DSP_WRITEMASK_0))
      Fail(mnemonic, "the address register is written only by 'mov a0.x, ...'");
  }

  void CheckSource(const Token& mnemonic, const Operand& source) const {
    if (source.IsOutput()) Fail(mnemonic, "output register '" + source.name + "' cannot be read");
    // a0 reaches an operand only through c[a0.x ...], which yields a constant operand.
    if (source.type == D3DSPR_ADDR) Fail(mnemonic, "a0 can only be read inside a constant address");
  }

  // vs.1.1 reads at most one constant and one input register per instruction.
  void CheckRegisterLimits(const Token& mnemonic, const std::vector<Operand>& sources) const {
    // The same register twice passes: mul r0, c1, c1 is accepted, add r0, c1, c2 faults, and c1
    // beside c[a0.x + 1] counts as two.
    for (DWORD type : {static_cast<DWORD>(D3DSPR_CONST), static_cast<DWORD>(D3DSPR_INPUT)}) {
      const Operand* first = nullptr;
      for (const Operand& s : sources) {
        if (s.type != type) continue;
        if (!first) first = &s;
        else if (s.reg != first->reg || s.relative != first->relative)
          Fail(mnemonic, std::string("'") + mnemonic.text + "' reads more than one " +
                             (type == D3DSPR_CONST ? "constant" : "input") + " register");
      }
    }
  }

  std::vector<Token> m_tokens;
  size_t m_pos = 0;
  bool m_validate;
  // -1 until ReadVersion accepts a version, then 0 or 1.
  int m_minor = -1;
  AssembledShader* m_out;
};

}  // namespace

bool AssembleVertexShader(std::string_view text, bool skipValidation, AssembledShader* out) {
  *out = AssembledShader{};
  // Tokenizer faults go into out->errors first, and parsing proceeds anyway so parser faults are
  // reported too.
  std::vector<Token> tokens = Tokenize(text, &out->errors);
  Parser(std::move(tokens), skipValidation, out).Run();
  if (!out->errors.empty()) {
    // Faults of the tokenizer and of the parser, by line.
    std::stable_sort(out->errors.begin(), out->errors.end(), [](const std::string& a, const std::string& b) {
      // Every message begins with '(' and its line, so atoi after the '(' yields the line; the
      // stable sort keeps same-line messages in the order recorded.
      return std::atoi(a.c_str() + 1) < std::atoi(b.c_str() + 1);
    });
  }
  // code and constants may hold partial output on failure; only an empty error list means success.
  return out->errors.empty();
}

}  // namespace zwin_d3dx
