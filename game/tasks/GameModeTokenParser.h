// The tokenizer of game-mode scripts: the engine's ZTokenParser with the
// language's 346 keywords and its token-start characters. Keywords match in
// any case and as prefixes (the longest wins), so "SETA" reads as SET and
// then A. Each keyword has a class (its token type), a value and the kind of
// token that follows it:
//
//   class 0       messages (value the message id); also the parameters
//                 numbered 0 and the justification LEFT
//   0-15          parameters (class the parameter number, value its kind:
//                 0 integer, 1 buffer, 2 vector, 3 text)
//   4             constants (value the constant)
//   100-131       counters (the counter is class - 100)
//   132-199       the file structure and the statements
//   135-158       comparisons (147-158 the ENEMY forms of 135-146)
//   200-206       languages
#pragma once

#include <cstdint>

#include "ZTokenParser.h"

// Token types (keyword classes) of the game-mode language.
enum : uint32_t {
  kModeTokenMessage = 0,
  kModeTokenConstant = 4,
  kModeTokenFirstCounter = 100,
  kModeTokenLastCounter = 131,
  kModeTokenGameMode = 132,
  kModeTokenEndFile = 133,
  kModeTokenCpuCanPlay = 134,
  kModeTokenFirstComparison = 135,
  kModeTokenFirstEnemyComparison = 147,
  kModeTokenLastComparison = 158,
  kModeTokenProgram02 = 159,
  kModeTokenProgram13 = 160,
  kModeTokenProgram0123 = 161,
  kModeTokenIf = 163,
  kModeTokenWhile = 164,
  kModeTokenThen = 165,
  kModeTokenEndIf = 166,
  kModeTokenGotoLoop = 167,
  kModeTokenGosubLoop = 168,
  kModeTokenLoop = 169,
  kModeTokenDo = 170,
  kModeTokenEndLoop = 171,
  kModeTokenEndWhile = 172,
  kModeTokenSet = 173,
  kModeTokenAdd = 174,
  kModeTokenSubtract = 175,
  kModeTokenFrom = 176,
  kModeTokenTo = 177,
  kModeTokenEndResponse = 179,
  kModeTokenOnMessage = 180,
  kModeTokenOnCounterUpdate = 181,
  kModeTokenSendMessage = 182,
  kModeTokenSetParameter = 183,
  kModeTokenReadFromParameter = 184,
  kModeTokenStopMessage = 185,
  kModeTokenBreak = 186,
  kModeTokenDataBuffer = 187,
  kModeTokenTextBuffer = 188,
  kModeTokenEndBuffer = 189,
  kModeTokenInto = 190,
  kModeTokenReadFromBuffer = 191,
  kModeTokenResetBuffer = 192,
  kModeTokenRandomise = 193,
  kModeTokenHiddenId = 194,
  kModeTokenConvertToText = 195,
  kModeTokenGameType = 196,
  kModeTokenLogText = 197,
  kModeTokenLogInt = 198,
  kModeTokenLogFloat = 199,
  kModeTokenFirstLanguage = 200,  // ENGLISH
  kModeTokenLastLanguage = 206,   // JAPANESE
};

// Kinds of parameter (the value of a parameter keyword).
enum : uint32_t {
  kModeParameterInt = 0,
  kModeParameterBuffer = 1,
  kModeParameterVector = 2,
  kModeParameterText = 3,
};

// The characters at which a game-mode token may begin: letters, digits, some
// punctuation and the ISO 8859-1 letters of the game's languages.
extern const char kGameModeTokenStartChars[];

class GameModeTokenParser : public ZTokenParser {
 public:
  static constexpr int kKeywordCount = 346;

  // Reads with the language's keywords and sets the token-start characters.
  // The keyword list is made once per process and shared by every parser
  // (making the 346 keywords for every parser took half the time of loading
  // a mode file).
  GameModeTokenParser();
  ~GameModeTokenParser() override;

  void InitMatchStrings() override;

  // The language code (the game value 99) of a language token type: 1
  // English, 2 French, 3 German, 4 Italian, 5 Spanish, 8 Polish, 9 Japanese;
  // 0 for any other type.
  static int LanguageCode(uint32_t tokenType);
  // The comparison code of a comparison token type (the edge bit included);
  // any other type compares as ISEQUALTO.
  static uint8_t ComparisonCode(uint32_t tokenType);
  static bool IsEnemyComparison(uint32_t tokenType) {
    return tokenType >= kModeTokenFirstEnemyComparison && tokenType <= kModeTokenLastComparison;
  }

 private:
  // The parser that owns the shared keyword list.
  struct OwnKeywords {};
  explicit GameModeTokenParser(OwnKeywords);
};
