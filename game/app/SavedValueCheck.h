// SavedValueCheck: the range check of the values a save game holds, before
// the game uses them. Made before the save game is loaded, it notes each
// checked value as the store holds it then: its default (registered at
// start-up, or set by the tuning text). Mend, after the load, puts that
// default back in place of each value out of its range and answers, in
// words, what it replaced ("language = 48", "rounds per match = 7").
//
//   SavedValueCheck check(store);
//   store.Load("demo\\data\\GameSave.dat", true);
//   const std::vector<std::string> mended = check.Mend();
//
// The ranges, from what the game itself can write: the language (99) one
// of the text table (IsGameLanguage); rounds per match (1000202) 1, 3 or
// 5; the music volume level (8000010) 0-5; the effects volume (8000009)
// 0.0-1.0; the graphics option (1000017) and the sound screen's option
// (1000201) 0 or 1; the screen offsets (1000207, 1000208) -31 to 31; the
// players' control schemes (1000209, 1000210) 0-2 and vibration (1000211,
// 1000212) 0 or 1. The unlocked characters (7000014) and game modes
// (7000015) are bit sets that play only adds to: a value without the
// default's bits gets them back, what else it unlocks kept. The route flags
// (1 done, anything else not), the high-score tables and the bindings are
// not checked here.
//
// Changes from the plain design:
// - The saved values are range-checked before use; the plain design used
//   them as read, and a language out of range (a flipped bit) left every
//   text empty and was saved back, so every later start was the same.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class GameDataStore;

class SavedValueCheck {
 public:
  // Notes the defaults of the checked values the store holds (a value it
  // does not hold, or holds as another kind, is not checked).
  explicit SavedValueCheck(GameDataStore& store);

  // Puts the default back in place of each checked value out of its range;
  // the values replaced, each as its name and the value it had, in the
  // order above (empty when every one is in range).
  std::vector<std::string> Mend();
  // Whether Mend replaced the language.
  bool LanguageMended() const { return m_languageMended; }

  // The language game value.
  static constexpr int kLanguage = 99;

 private:
  enum class Rule { kLanguage, kRange, kRounds, kBitsOf };
  struct Checked {
    int id;
    const char* name;
    Rule rule;
    double low;
    double high;
    bool isFloat;
    double value;  // the default noted
  };
  // Whether the value is in range for the entry (its default noted).
  static bool InRange(const Checked& checked, double value);

  GameDataStore& m_store;
  std::vector<Checked> m_checked;
  bool m_languageMended = false;
};
