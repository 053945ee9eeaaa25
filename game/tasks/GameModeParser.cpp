/*
 * Turns the text of a game-mode file into GameMode objects (their loops, buffers, titles, counter
 * bindings and flags) and into the shared code that later modes link against. Parse reads
 * top-level keywords one at a time. A GAMEMODE keyword first closes the open section with
 * FinishMode, which either links a finished mode or installs a COMMONCODE section's side-0 program
 * as the new shared code. Loop bodies are read by ParseBlock, which hands each statement to
 * ParseStatement; IF, WHILE and the responses recurse into ParseBlock one level deeper. Every
 * error goes through Fail, which keeps only the first message for WriteErrorLog, and every node is
 * built through Make, which checks arena room first.
 */
#include "tasks/GameModeParser.h"

#include <cstring>
#include <string>
#include <utility>

#include "tasks/ScriptBuffer.h"

// Fail keeps a pointer to one of these texts, not a copy, so each is a static array that outlives
// the parser.
const char kParseErrorUnrecognised[] = "Unrecognised text found here!";
const char kParseErrorBeforeEndFile[] = "Invalid command before ENDFILE";
const char kParseErrorMissingThen[] = "Missing THEN";
const char kParseErrorMissingDo[] = "Missing DO";
const char kParseErrorMissingTo[] = "Missing TO";
const char kParseErrorMissingFrom[] = "Missing FROM";
const char kParseErrorMissingRandomiseTo[] = "Missing To";
const char kParseErrorMissingInto[] = "Missing INTO";
const char kParseErrorBeforeEndIf[] = "Invalid command before ENDIF (or ENDIF missing)";
const char kParseErrorBeforeEndWhile[] = "Invalid command before ENDWHILE (or missing ENDWHILE)";
const char kParseErrorBeforeEndLoop[] = "Invalid command before ENDLOOP (or ENDLOOP missing)";
const char kParseErrorBeforeEndResponse[] =
    "Invalid command before ENDRESPONSE (or ENDRESPONSE missing)";
const char kParseErrorUnreachable[] = "*** Unreachable Code After GOTOLOOP ***";
const char kParseErrorBufferNotFound[] = "buffer not found";
const char kParseErrorNestedTooDeep[] = "Blocks nested too deeply";
const char kParseErrorWordTooLong[] = "Word too long";
const char kParseErrorArenaFull[] = "Game modes need more memory than GameModes.ArenaSize gives";
const char kParseErrorTextArenaFull[] = "Game modes need more text than ZString.ArenaSize holds";

namespace {

constexpr char kCommonCodeName[] = "COMMONCODE";

// The only tokens ParseBlock accepts right after a GOTOLOOP; anything else there is reported as
// unreachable code.
bool IsBlockEnd(uint32_t type) {
  return type == kModeTokenEndIf || type == kModeTokenEndLoop || type == kModeTokenEndWhile ||
         type == kModeTokenEndResponse;
}

// Appends the node to a list given by its head and tail.
void Append(GameModeNode** head, GameModeNode** tail, GameModeNode* node) {
  // A null tail means the list is still empty, so the node also becomes the head.
  if (*tail) {
    (*tail)->SetNext(node);
  } else {
    *head = node;
  }
  *tail = node;
}

}  // namespace

// installedShared is what modes link against until a COMMONCODE section replaces it.
GameModeParser::GameModeParser(LoopStatement* installedShared, int languageCode)
    : m_languageCode(languageCode), m_pInstalledShared(installedShared) {}

GameModeParser::~GameModeParser() {
  // Only shared code installed by this parser's own COMMONCODE sections is deleted here. Replaced
  // lists are kept until now because modes linked earlier hold pointers to their loops.
  if (m_ownsInstalledShared) delete m_pInstalledShared;
  for (LoopStatement* list : m_replacedShared) delete list;
}

LoopStatement* GameModeParser::TakeSharedCode() {
  // Ownership passes out at most once; after that this returns null and the destructor leaves the
  // code alone.
  if (!m_ownsInstalledShared) return nullptr;
  m_ownsInstalledShared = false;
  return m_pInstalledShared;
}

// --- Reading tokens -----------------------------------------------------------

bool GameModeParser::Fail(const char* message) {
  // The first error wins, so a later failure on the way back out cannot hide the real cause. It
  // returns false so that callers can write return Fail(...) or ok || Fail(...).
  if (!m_pError) m_pError = message;
  return false;
}

bool GameModeParser::Read(uint32_t kind) {
  // The tokenizer is told which kind of token to read before it reads one.
  m_tokens.SetNextTokenType(kind);
  return SUCCEEDED(m_tokens.GetToken());
}

bool GameModeParser::Expect(uint32_t type, const char* message) {
  // A code token never matches, even if its type happens to equal the one expected. On failure the
  // keyword has still been consumed.
  if (!ReadKeyword() || m_tokens.IsCodeToken() || m_tokens.ThisTokenType() != type) {
    return Fail(message);
  }
  return true;
}

bool GameModeParser::ReadWord(ZString* out) {
  if (!Read(kTokenKindWord)) return Fail(kParseErrorUnrecognised);
  char* word = m_tokens.ThisTokenString();
  // A null token string is handled as an empty word.
  const size_t length = word ? std::strlen(word) : 0;
  if (length > kMaxWordLength) {
    // The token is deleted on every path after its text has been used.
    m_tokens.DeleteThisToken();
    return Fail(kParseErrorWordTooLong);
  }
  const bool held = out->TrySet(word ? word : "", static_cast<uint32_t>(length));
  m_tokens.DeleteThisToken();
  // TrySet failing means the text arena is full; this is a separate error from a bad word.
  return held || Fail(kParseErrorTextArenaFull);
}

bool GameModeParser::ReadLetter(uint8_t* variable) {
  if (!Read(kTokenKindChar)) return Fail(kParseErrorUnrecognised);
  const uint32_t c = m_tokens.ThisToken();
  // Letters of either case map to 0-25, for example 'C' and 'c' both give 2.
  if (c >= 'A' && c <= 'Z') {
    *variable = static_cast<uint8_t>(c - 'A');
  } else if (c >= 'a' && c <= 'z') {
    *variable = static_cast<uint8_t>(c - 'a');
  } else {
    // UndoGet puts the character back, so the error log points at it.
    m_tokens.UndoGet();
    return Fail(kParseErrorUnrecognised);
  }
  return true;
}

bool GameModeParser::ReadCode(uint32_t* code) {
  if (!Read(kTokenKindCode)) return Fail(kParseErrorUnrecognised);
  *code = m_tokens.ThisToken();
  return true;
}

bool GameModeParser::ReadValue(GameModeOperand* out) {
  *out = GameModeOperand{};
  // A keyword first (its value, whatever its class). A failed keyword read
  // leaves the position at the text that matched none.
  if (ReadKeyword()) {
    // Any keyword is accepted here, and its token value becomes the constant.
    out->value = static_cast<int32_t>(m_tokens.ThisToken());
    return true;
  }
  if (!Read(kTokenKindChar)) return Fail(kParseErrorUnrecognised);
  const uint32_t c = m_tokens.ThisToken();
  // A letter is a variable, for example 'b' gives variable 1. isEnemy stays false; callers set it
  // from the keyword around the value.
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
    out->value = static_cast<int32_t>(c >= 'a' ? c - 'a' : c - 'A');
    out->isVariable = true;
    return true;
  }
  // Not a letter: the character is put back so the same text can be read again as an integer.
  m_tokens.UndoGet();
  if (!Read(kTokenKindInteger)) return Fail(kParseErrorUnrecognised);
  out->value = static_cast<int32_t>(m_tokens.ThisToken());
  return true;
}

bool GameModeParser::ReadFloatValue(float* value, bool* isVariable) {
  if (!Read(kTokenKindChar)) return Fail(kParseErrorUnrecognised);
  const uint32_t c = m_tokens.ThisToken();
  // A letter gives its number as a float (for example 'D' gives 3.0f) with isVariable set. The
  // vector parameter statement reads that number back later.
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
    *value = static_cast<float>(c >= 'a' ? c - 'a' : c - 'A');
    *isVariable = true;
    return true;
  }
  m_tokens.UndoGet();
  if (!Read(kTokenKindFloat)) return Fail(kParseErrorUnrecognised);
  const uint32_t bits = m_tokens.ThisToken();
  // The float token carries the number's 32-bit pattern, so its bits are copied rather than
  // converted.
  std::memcpy(value, &bits, sizeof *value);
  *isVariable = false;
  return true;
}

bool GameModeParser::FindBuffer(ScriptBuffer** buffer) {
  uint32_t code = 0;
  if (!ReadCode(&code)) return false;
  *buffer = m_pCurrentMode->FindBuffer(code);
  return *buffer ? true : Fail(kParseErrorBufferNotFound);
}

template <class T, class... Args>
T* GameModeParser::Make(Args&&... args) {
  // Room is checked before construction, so an arena that is too small gives an error instead of a
  // failed allocation. A null result is what the callers treat as failure.
  if (!GameModeArenaHasRoom(sizeof(T))) {
    Fail(kParseErrorArenaFull);
    return nullptr;
  }
  return new T(std::forward<Args>(args)...);
}

// --- The file -------------------------------------------------------------------

bool GameModeParser::Parse(const char* text) {
  // The tokenizer restarts on the new text; modes and shared code from earlier calls are not
  // cleared here.
  m_tokens.Initialize(text);
  bool ok = true;
  for (bool done = false; ok && !done;) {
    // A code token at top level is reported as an invalid command; any text that matches no
    // keyword is reported as unrecognised.
    if (!ReadKeyword() || m_tokens.IsCodeToken()) {
      ok = Fail(m_tokens.IsCodeToken() ? kParseErrorBeforeEndFile : kParseErrorUnrecognised);
      break;
    }
    const uint32_t type = m_tokens.ThisTokenType();
    switch (type) {
      case kModeTokenEndFile:
        // ENDFILE closes the open section; a COMMONCODE section still open at this point is
        // dropped.
        ok = FinishMode(true);
        done = true;
        break;
      case kModeTokenGameMode: {
        ZString name;
        // The previous section is finished before the new mode exists, so m_modes.back() is still
        // the mode being closed.
        ok = ReadWord(&name) && FinishMode(false);
        if (!ok) break;
        auto mode = std::make_unique<GameMode>(name);
        m_pCurrentMode = mode.get();
        // The COMMONCODE mode is held apart from the other modes, and FinishMode turns it into
        // shared code.
        if (name == kCommonCodeName) {
          m_pCommonCode = std::move(mode);
        } else {
          m_modes.push_back(std::move(mode));
        }
        break;
      }
      // The selection decides which side's program the following LOOPs are appended to. It is
      // never reset, so it carries over into later modes.
      case kModeTokenProgram02: m_selection = GameMode::kProgram02; break;
      case kModeTokenProgram13: m_selection = GameMode::kProgram13; break;
      case kModeTokenProgram0123: m_selection = GameMode::kProgram0123; break;
      case kModeTokenCpuCanPlay:
        ok = NeedMode();
        if (ok) m_pCurrentMode->cpuCanPlay = true;
        break;
      case kModeTokenHiddenId:
        ok = NeedMode() && (Read(kTokenKindInteger) || Fail(kParseErrorUnrecognised));
        // Only the low 8 bits are kept, for example 300 gives 44.
        if (ok) m_pCurrentMode->hiddenId = static_cast<uint8_t>(m_tokens.ThisToken() & 0xFF);
        break;
      case kModeTokenGameType: {
        GameModeOperand value;
        ok = NeedMode() && ReadValue(&value);
        if (ok) m_pCurrentMode->gameType = value.value;
        break;
      }
      case kModeTokenLoop: ok = NeedMode() && ParseLoop(); break;
      case kModeTokenDataBuffer: ok = NeedMode() && ParseDataBuffer(); break;
      case kModeTokenTextBuffer: ok = NeedMode() && ParseTextBuffer(); break;
      default:
        // The counter keywords form a contiguous range; the offset of the keyword within that
        // range picks the binding slot.
        if (type >= kModeTokenFirstCounter && type <= kModeTokenLastCounter) {
          uint8_t variable = 0;
          ok = NeedMode() && ReadLetter(&variable);
          if (ok) m_pCurrentMode->counterBindings[type - kModeTokenFirstCounter] = variable;
        } else if (GameModeTokenParser::LanguageCode(type) != 0) {
          ZString title;
          ok = NeedMode() && ReadWord(&title);
          if (ok) m_pCurrentMode->titles[GameModeTokenParser::LanguageCode(type)] = title;
        } else {
          ok = Fail(kParseErrorBeforeEndFile);
        }
        break;
    }
  }
  // m_pInstalledShared is left as it is, so shared code installed before the failure stays in
  // place.
  if (!ok) {
    // Nothing of a file that failed is kept.
    m_pCurrentMode = nullptr;
    m_pCommonCode.reset();
    m_modes.clear();
  }
  return ok;
}

HRESULT GameModeParser::WriteErrorLog(const char* fileName) {
  // The log carries the first error, or an empty message if none was recorded.
  return m_tokens.LogUpTo(ZString(fileName), ZString(m_pError ? m_pError : ""));
}

bool GameModeParser::NeedMode() { return m_pCurrentMode ? true : Fail(kParseErrorBeforeEndFile); }

bool GameModeParser::LinkMode(GameMode& mode) {
  // A side without loops runs an empty program.
  for (LoopStatement** program : {&mode.program0, &mode.program1}) {
    // A side with no loops gets one empty unnamed loop, so both programs are non-null before
    // linking.
    if (*program) continue;
    *program = Make<LoopStatement>(ZString());
    if (!*program) return false;
  }
  mode.program0->Link(mode.program0, m_pInstalledShared);
  // When both sides share one list, it is linked only once.
  if (mode.program1 != mode.program0) mode.program1->Link(mode.program1, m_pInstalledShared);
  return true;
}

bool GameModeParser::FinishMode(bool endOfFile) {
  // No open section means there is nothing to close; this happens at the first GAMEMODE or at an
  // ENDFILE with no mode.
  if (!m_pCurrentMode) return true;
  m_pCurrentMode = nullptr;
  // A regular mode is always the last one pushed, because the GAMEMODE case pushes before any
  // later section can open.
  if (!m_pCommonCode) return LinkMode(*m_modes.back());
  std::unique_ptr<GameMode> section = std::move(m_pCommonCode);
  // Shared code at the end of a file is not installed.
  if (endOfFile) return true;
  // The section's side-0 program is linked as a program of its own, with
  // the shared code installed before it, and then replaces it.
  LoopStatement* shared = section->TakeProgram0();
  // The new shared code links against the shared code installed before it, so it can reach those
  // loops by name. A section without a side-0 program installs null, and later modes then link
  // without shared code.
  if (shared) shared->Link(shared, m_pInstalledShared);
  // The old shared list is kept rather than deleted, because modes already linked point into it.
  if (m_ownsInstalledShared && m_pInstalledShared) m_replacedShared.push_back(m_pInstalledShared);
  m_pInstalledShared = shared;
  // The rest of the section is destroyed along with the section when this function returns.
  m_ownsInstalledShared = true;
  return true;
}

bool GameModeParser::ParseLoop() {
  ZString name;
  // Loops start at depth 1, which counts toward kMaxNesting.
  if (!ReadWord(&name) || !Expect(kModeTokenDo, kParseErrorMissingDo)) return false;
  std::unique_ptr<LoopStatement> loop(Make<LoopStatement>(name));
  if (!loop) return false;
  GameModeNode* body = nullptr;
  const bool ok = ParseBlock(kModeTokenEndLoop, kParseErrorBeforeEndLoop, 1, &body);
  // The body is attached even on failure, so the partial list is freed along with the loop.
  loop->SetBody(body);
  if (!ok) return false;
  // The loop joins the program or programs chosen by the current selection.
  m_pCurrentMode->AppendLoop(m_selection, loop.release());
  return true;
}

bool GameModeParser::ParseDataBuffer() {
  uint32_t code = 0;
  if (!ReadCode(&code)) return false;
  DataBuffer* buffer = Make<DataBuffer>(code);
  if (!buffer) return false;
  // The buffer joins the mode before its contents are read, so it stays owned by the mode even if
  // a later integer fails.
  m_pCurrentMode->buffers.push_back(buffer);
  // Integers up to the first keyword, which ends the buffer (ENDBUFFER by
  // custom).
  for (;;) {
    // The ending keyword is consumed whatever it is.
    if (ReadKeyword()) return true;
    if (!Read(kTokenKindInteger)) return Fail(kParseErrorUnrecognised);
    buffer->Add(static_cast<int32_t>(m_tokens.ThisToken()));
  }
}

bool GameModeParser::ParseTextBuffer() {
  uint32_t code = 0;
  if (!ReadCode(&code)) return false;
  TextBuffer* buffer = Make<TextBuffer>(code);
  if (!buffer) return false;
  m_pCurrentMode->buffers.push_back(buffer);
  // Every word up to ENDBUFFER.
  for (;;) {
    if (ReadKeyword()) {
      // Any keyword other than ENDBUFFER is put back and read again as a word, so keyword text can
      // be stored in a text buffer.
      if (!m_tokens.IsCodeToken() && m_tokens.ThisTokenType() == kModeTokenEndBuffer) return true;
      m_tokens.UndoGet();
    }
    ZString word;
    if (!ReadWord(&word)) return false;
    buffer->Add(word.GetText(), word.GetLength());
  }
}

// --- Blocks and statements -------------------------------------------------------

bool GameModeParser::ParseBlock(uint32_t endType, const char* error, int depth,
                                GameModeNode** body) {
  *body = nullptr;
  GameModeNode* tail = nullptr;
  // Each IF, WHILE or response adds one level, so deep input fails here instead of recursing
  // without bound.
  if (depth > kMaxNesting) return Fail(kParseErrorNestedTooDeep);
  for (;;) {
    // On every failure *body already holds the statements parsed so far, and the caller takes them
    // over.
    if (!ReadKeyword()) return Fail(kParseErrorUnrecognised);
    uint32_t type = m_tokens.IsCodeToken() ? kTokenTypeCode : m_tokens.ThisTokenType();
    if (m_afterGotoLoop) {
      // After a GOTOLOOP only a block end may follow. If it is the end of a different block,
      // ParseStatement then rejects it with this block's error.
      if (!IsBlockEnd(type)) return Fail(kParseErrorUnreachable);
      m_afterGotoLoop = false;
    }
    if (type == endType) return true;
    // Language prefixes: the statement counts only in those languages.
    bool counts = true;
    // Prefixes can chain, and the statement counts only if every prefix equals the parser's
    // language. For example, with language 2, prefixes 2 then 3 drop it.
    while (GameModeTokenParser::LanguageCode(type) != 0) {
      counts = counts && GameModeTokenParser::LanguageCode(type) == m_languageCode;
      if (!ReadKeyword()) return Fail(kParseErrorUnrecognised);
      type = m_tokens.IsCodeToken() ? kTokenTypeCode : m_tokens.ThisTokenType();
    }
    NodePtr node;
    // The statement is parsed in full even when it will be dropped, so the reader stays in step
    // with the text.
    switch (ParseStatement(type, m_tokens.ThisToken(), depth, &node)) {
      case Statement::kFailed: return false;
      case Statement::kNotStatement: return Fail(error);
      case Statement::kParsed: break;
    }
    if (!counts) {
      // Read and dropped: a dropped GOTOLOOP ends nothing.
      m_afterGotoLoop = false;
      continue;
    }
    // Append passes ownership of the node to the list.
    Append(body, &tail, node.release());
  }
}

bool GameModeParser::ParseCondition(bool leftIsEnemy, GameModeCondition** out) {
  uint8_t left = 0;
  if (!ReadLetter(&left)) return false;
  // Any keyword is taken as the comparison; one that is none counts as
  // ISEQUALTO.
  if (!ReadKeyword()) return Fail(kParseErrorUnrecognised);
  // The comparison's token type is kept so that it can also decide whether the right-hand variable
  // is the enemy's.
  const uint32_t comparison = m_tokens.IsCodeToken() ? kTokenTypeCode : m_tokens.ThisTokenType();
  GameModeOperand right;
  if (!ReadValue(&right)) return false;
  GameModeCondition* condition = Make<GameModeCondition>();
  if (!condition) return false;
  condition->comparison = GameModeTokenParser::ComparisonCode(comparison);
  condition->leftVariable = left;
  condition->leftIsEnemy = leftIsEnemy;
  condition->rightValue = right.value;
  condition->rightIsVariable = right.isVariable;
  // The right side can be the enemy's only when it is a variable.
  condition->rightIsEnemy = right.isVariable && GameModeTokenParser::IsEnemyComparison(comparison);
  *out = condition;
  return true;
}

bool GameModeParser::ParseResponseBody(int depth, GameModeNode** body) {
  // A response body sits one level deeper than the statement, and the DO in front of it is
  // required.
  return Expect(kModeTokenDo, kParseErrorMissingDo) &&
         ParseBlock(kModeTokenEndResponse, kParseErrorBeforeEndResponse, depth + 1, body);
}

GameModeParser::Statement GameModeParser::ParseStatement(uint32_t type, uint32_t value, int depth,
                                                         NodePtr* out) {
  // A statement keyword whose value is 1 is the enemy form, and it picks the side of the variable
  // the statement acts on.
  const bool enemy = value == 1;
  auto made = [out](GameModeNode* node) {
    out->reset(node);
    return node ? Statement::kParsed : Statement::kFailed;
  };
  auto failed = [] { return Statement::kFailed; };
  auto fail = [this](const char* message) {
    Fail(message);
    return Statement::kFailed;
  };

  switch (type) {
    case kModeTokenIf:
    case kModeTokenWhile: {
      const bool isWhile = type == kModeTokenWhile;
      GameModeCondition* raw = nullptr;
      if (!ParseCondition(enemy, &raw)) return failed();
      // The condition and the body are held here so that they are freed if a later step or Make
      // fails. Ownership passes to the node only once it exists.
      std::unique_ptr<GameModeCondition> condition(raw);
      if (!Expect(isWhile ? kModeTokenDo : kModeTokenThen,
                  isWhile ? kParseErrorMissingDo : kParseErrorMissingThen)) {
        return failed();
      }
      GameModeNode* body = nullptr;
      const bool ok = ParseBlock(isWhile ? kModeTokenEndWhile : kModeTokenEndIf,
                                 isWhile ? kParseErrorBeforeEndWhile : kParseErrorBeforeEndIf,
                                 depth + 1, &body);
      NodePtr bodyList(body);
      if (!ok) return failed();
      IfStatement* node = isWhile ? Make<WhileStatement>(condition.get(), body)
                                  : Make<IfStatement>(condition.get(), body);
      if (node) {
        condition.release();
        bodyList.release();
      }
      return made(node);
    }
    case kModeTokenGotoLoop:
    case kModeTokenGosubLoop: {
      ZString name;
      if (!ReadWord(&name)) return failed();
      if (type == kModeTokenGosubLoop) return made(Make<GosubLoopStatement>(name));
      // The flag makes ParseBlock reject anything but a block end after this statement.
      m_afterGotoLoop = true;
      return made(Make<GotoLoopStatement>(name));
    }
    case kModeTokenSet: {
      uint8_t target = 0;
      GameModeOperand operand;
      if (!ReadLetter(&target) || !Expect(kModeTokenTo, kParseErrorMissingTo)) return failed();
      // In SET the TO keyword's value makes the source value the enemy's, while the statement's
      // value picks the target's side.
      const bool valueIsEnemy = m_tokens.ThisToken() == 1;
      if (!ReadValue(&operand)) return failed();
      operand.isEnemy = valueIsEnemy;
      return made(Make<SetStatement>(target, enemy, operand));
    }
    case kModeTokenAdd:
    case kModeTokenSubtract: {
      const bool isAdd = type == kModeTokenAdd;
      GameModeOperand operand;
      uint8_t target = 0;
      if (!ReadValue(&operand) ||
          !Expect(isAdd ? kModeTokenTo : kModeTokenFrom,
                  isAdd ? kParseErrorMissingTo : kParseErrorMissingFrom)) {
        return failed();
      }
      // In ADD and SUBTRACT it is the other way round: TO or FROM picks the target's side, and the
      // statement's value picks the operand's.
      const bool targetIsEnemy = m_tokens.ThisToken() == 1;
      if (!ReadLetter(&target)) return failed();
      operand.isEnemy = enemy;
      if (isAdd) return made(Make<AddStatement>(target, targetIsEnemy, operand));
      return made(Make<SubtractStatement>(target, targetIsEnemy, operand));
    }
    case kModeTokenRandomise: {
      uint8_t target = 0;
      GameModeOperand low;
      GameModeOperand high;
      if (!ReadLetter(&target) || !Expect(kModeTokenFrom, kParseErrorMissingFrom)) return failed();
      // The FROM and TO keywords mark, each on its own, whether the low and high values are the
      // enemy's.
      const bool lowIsEnemy = m_tokens.ThisToken() == 1;
      if (!ReadValue(&low) || !Expect(kModeTokenTo, kParseErrorMissingRandomiseTo)) return failed();
      const bool highIsEnemy = m_tokens.ThisToken() == 1;
      if (!ReadValue(&high)) return failed();
      low.isEnemy = lowIsEnemy;
      high.isEnemy = highIsEnemy;
      return made(Make<RandomiseStatement>(target, enemy, low, high));
    }
    case kModeTokenConvertToText: {
      uint8_t variable = 0;
      if (!ReadLetter(&variable)) return failed();
      return made(Make<ConvertToTextStatement>(variable, enemy));
    }
    case kModeTokenOnMessage:
    case kModeTokenOnCounterUpdate: {
      uint32_t messageId = 0;
      uint8_t variable = 0;
      if (type == kModeTokenOnMessage) {
        if (!ReadKeyword()) return fail(kParseErrorUnrecognised);
        // Any keyword is accepted as the message, and its token value is the id.
        messageId = m_tokens.ThisToken();
      } else if (!ReadLetter(&variable)) {
        return failed();
      }
      GameModeNode* body = nullptr;
      const bool ok = ParseResponseBody(depth, &body);
      NodePtr bodyList(body);
      if (!ok) return failed();
      GameModeNode* node =
          type == kModeTokenOnMessage
              ? static_cast<GameModeNode*>(
                    Make<OnMessageStatement>(static_cast<int32_t>(messageId), body))
              : Make<OnCounterUpdateStatement>(variable, body);
      if (node) bodyList.release();
      return made(node);
    }
    case kModeTokenSendMessage:
      if (!ReadKeyword()) return fail(kParseErrorUnrecognised);
      return made(Make<SendMessageStatement>(static_cast<int32_t>(m_tokens.ThisToken())));
    case kModeTokenSetParameter: {
      if (!ReadKeyword()) return fail(kParseErrorUnrecognised);
      const uint32_t parameter = m_tokens.ThisTokenType();
      const uint32_t kind = m_tokens.ThisToken();
      // The keyword's type is the parameter number, which must be below the count of integer
      // slots, and its value is the parameter's kind.
      if (m_tokens.IsCodeToken() || parameter >= GameModeEventParams::kInts ||
          kind > kModeParameterText) {
        return fail(kParseErrorUnrecognised);
      }
      const int number = static_cast<int>(parameter);
      switch (kind) {
        case kModeParameterInt: {
          GameModeOperand operand;
          if (!ReadValue(&operand)) return failed();
          return made(Make<SetIntParameterStatement>(number, operand));
        }
        case kModeParameterBuffer: {
          ScriptBuffer* buffer = nullptr;
          if (!FindBuffer(&buffer)) return failed();
          return made(Make<SetIntParameterStatement>(number, buffer));
        }
        case kModeParameterVector: {
          float values[4];
          uint8_t flags = 0;
          for (int i = 0; i < 4; ++i) {
            bool isVariable = false;
            if (!ReadFloatValue(&values[i], &isVariable)) return failed();
            // Bit i of the flags marks value i as a variable number.
            if (isVariable) flags = static_cast<uint8_t>(flags | 1 << i);
          }
          return made(Make<SetVectorParameterStatement>(number, values, flags));
        }
        default: {
          ZString text;
          if (!ReadWord(&text)) return failed();
          // Underscores in the word become spaces, for example GAME_OVER becomes "GAME OVER".
          std::string blanks(text.GetText(), text.GetLength());
          for (char& c : blanks) {
            if (c == '_') c = ' ';
          }
          ZString spaced;
          if (!spaced.TrySet(blanks.data(), static_cast<uint32_t>(blanks.size()))) return fail(kParseErrorTextArenaFull);
          return made(Make<SetTextParameterStatement>(spaced));
        }
      }
    }
    case kModeTokenReadFromParameter: {
      if (!ReadKeyword()) return fail(kParseErrorUnrecognised);
      const uint32_t parameter = m_tokens.ThisTokenType();
      if (m_tokens.IsCodeToken() || parameter >= GameModeEventParams::kInts ||
          m_tokens.ThisToken() != kModeParameterInt) {
        return fail(kParseErrorUnrecognised);
      }
      uint8_t variable = 0;
      if (!Expect(kModeTokenInto, kParseErrorMissingInto) || !ReadLetter(&variable)) {
        return failed();
      }
      return made(Make<ReadFromParameterStatement>(static_cast<int>(parameter), variable));
    }
    case kModeTokenReadFromBuffer: {
      ScriptBuffer* buffer = nullptr;
      uint8_t variable = 0;
      if (!FindBuffer(&buffer) || !Expect(kModeTokenInto, kParseErrorMissingInto) ||
          !ReadLetter(&variable)) {
        return failed();
      }
      return made(Make<ReadFromBufferStatement>(variable, buffer));
    }
    case kModeTokenResetBuffer: {
      ScriptBuffer* buffer = nullptr;
      if (!FindBuffer(&buffer)) return failed();
      return made(Make<ResetBufferStatement>(buffer));
    }
    case kModeTokenStopMessage: return made(Make<StopMessageStatement>());
    case kModeTokenBreak: return made(Make<BreakStatement>());
    case kModeTokenLogText: {
      ZString text;
      if (!ReadWord(&text)) return failed();
      return made(Make<LogTextStatement>(text));
    }
    case kModeTokenLogInt: {
      GameModeOperand operand;
      if (!ReadValue(&operand)) return failed();
      return made(Make<LogIntStatement>(operand.value));
    }
    case kModeTokenLogFloat: {
      float number = 0.0f;
      bool isVariable = false;
      if (!ReadFloatValue(&number, &isVariable)) return failed();
      return made(Make<LogFloatStatement>(number));
    }
    // Not a statement: ParseBlock reports it with the error text of the block being read.
    default: return Statement::kNotStatement;
  }
}
