// The reader of game-mode scripts: recursive descent over the tokens of a
// GameModeTokenParser, one function per statement, building the modes of
// one file (their programs, buffers and header values) and the file's
// shared code (its COMMONCODE sections). The manager makes one parser per
// file and takes the results when the parse succeeds.
//
// Changes from the plain design:
// - A parse error does not end the program: Parse returns false, keeps the
//   message (GetError) and frees everything it built; WriteErrorLog writes
//   the script up to the error and the message to the error file.
// - Items that need a game mode (counters, titles, header values, loops,
//   buffers) before the file's first GAMEMODE, a variable that is not a
//   letter A-Z, a parameter keyword that names no parameter of its form, and
//   a buffer code that names no buffer given before it in its mode
//   ("buffer not found") are parse errors.
// - Blocks nest at most kMaxNesting deep, a word is at most kMaxWordLength
//   bytes, and a file whose statements would fill the "GameModes" arena is
//   refused: each is a parse error, so no script can overflow the stack,
//   a string or the arena.
// - A word the "ZString" arena cannot hold is a parse error, instead of
//   the end of the process.
// - Every shared-code section stays allocated until the manager deletes its
//   parsed modes, so jumps linked into a replaced section stay valid (the
//   plain design deleted it while modes still jumped into it).
// - The last section of a file, when it is COMMONCODE, is not installed
//   (kept) and is freed.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ZString.h"
#include "tasks/GameMode.h"
#include "tasks/GameModeNode.h"
#include "tasks/GameModeTokenParser.h"

// The parse error messages.
extern const char kParseErrorUnrecognised[];
extern const char kParseErrorBeforeEndFile[];
extern const char kParseErrorMissingThen[];
extern const char kParseErrorMissingDo[];
extern const char kParseErrorMissingTo[];
extern const char kParseErrorMissingFrom[];
extern const char kParseErrorMissingRandomiseTo[];
extern const char kParseErrorMissingInto[];
extern const char kParseErrorBeforeEndIf[];
extern const char kParseErrorBeforeEndWhile[];
extern const char kParseErrorBeforeEndLoop[];
extern const char kParseErrorBeforeEndResponse[];
extern const char kParseErrorUnreachable[];
extern const char kParseErrorBufferNotFound[];
extern const char kParseErrorNestedTooDeep[];
extern const char kParseErrorWordTooLong[];
extern const char kParseErrorArenaFull[];
extern const char kParseErrorTextArenaFull[];

class GameModeParser {
 public:
  static constexpr int kMaxNesting = 64;
  static constexpr size_t kMaxWordLength = 1000;

  // `installedShared` is the shared code installed before this file (not
  // owned); `languageCode` decides which language-prefixed statements count.
  GameModeParser(LoopStatement* installedShared, int languageCode);
  // Frees whatever results were not taken.
  ~GameModeParser();
  GameModeParser(const GameModeParser&) = delete;
  GameModeParser& operator=(const GameModeParser&) = delete;

  // Reads the text up to ENDFILE. False on a parse error, with nothing
  // built left behind.
  bool Parse(const char* text);
  const char* GetError() const { return m_pError; }
  // The script up to where the reading stopped, then "<<<<< " message
  // " >>>>>", to the file (created or replaced).
  HRESULT WriteErrorLog(const char* fileName);

  // The results of a successful parse, taken by the caller.
  std::vector<std::unique_ptr<GameMode>> TakeModes() { return std::move(m_modes); }
  // Whether the file installed shared code of its own.
  bool InstalledSharedCode() const { return m_ownsInstalledShared; }
  // The shared code the file installed last (owned by the caller from now
  // on), or null.
  LoopStatement* TakeSharedCode();
  // Shared code the file replaced (owned by the caller from now on).
  std::vector<LoopStatement*> TakeReplacedSharedCode() { return std::move(m_replacedShared); }

 private:
  using NodePtr = std::unique_ptr<GameModeNode>;
  enum class Statement { kParsed, kNotStatement, kFailed };

  bool Fail(const char* message);
  // Reads a token of the kind (a keyword for kTokenKindKeyword).
  bool Read(uint32_t kind);
  bool ReadKeyword() { return Read(kTokenKindKeyword); }
  // Reads a keyword and checks its type, failing with `message` otherwise.
  bool Expect(uint32_t type, const char* message);
  bool ReadWord(ZString* out);
  bool ReadLetter(uint8_t* variable);
  bool ReadCode(uint32_t* code);
  // A keyword's value, a variable letter or a decimal integer.
  bool ReadValue(GameModeOperand* out);
  // A variable letter or a decimal float; a variable is its number.
  bool ReadFloatValue(float* value, bool* isVariable);
  bool FindBuffer(ScriptBuffer** buffer);
  template <class T, class... Args>
  T* Make(Args&&... args);

  bool NeedMode();
  // Links the current mode (or installs the current shared code) and lets
  // it go.
  bool FinishMode(bool endOfFile);
  bool LinkMode(GameMode& mode);
  bool ParseLoop();
  bool ParseDataBuffer();
  bool ParseTextBuffer();
  bool ParseBlock(uint32_t endType, const char* error, int depth, GameModeNode** body);
  Statement ParseStatement(uint32_t type, uint32_t value, int depth, NodePtr* out);
  bool ParseCondition(bool leftIsEnemy, GameModeCondition** out);
  bool ParseResponseBody(int depth, GameModeNode** body);

  GameModeTokenParser m_tokens;
  int m_languageCode;
  const char* m_pError = nullptr;
  bool m_afterGotoLoop = false;
  GameMode::ProgramSelection m_selection = GameMode::kProgram0123;

  std::vector<std::unique_ptr<GameMode>> m_modes;
  std::unique_ptr<GameMode> m_pCommonCode;  // the current COMMONCODE section
  GameMode* m_pCurrentMode = nullptr;
  LoopStatement* m_pInstalledShared;
  bool m_ownsInstalledShared = false;
  std::vector<LoopStatement*> m_replacedShared;  // owned
};
