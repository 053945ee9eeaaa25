// A high-score table of the game-value store: the game-mode name it belongs
// to and three places {score, name}, highest first. The ten tables are game
// values 11000001-11000010.
//
// Changes from the plain design:
// - A table read from a file is made without a text the "ZString" arena
//   may refuse to end the process over (kBlank, TryReset, the shared name of
//   Insert), so a file of many tables is refused when the arena is full.
#pragma once

#include <cstdint>

#include "ZString.h"

class HighScoreTable {
 public:
  static constexpr int kPlaces = 3;

  struct Place {
    int32_t score;
    ZString name;
  };

  // The reset table: title "Undefined", every place {0, "EMPTY"}.
  HighScoreTable();
  // A table whose texts are all the shared empty string: it takes nothing
  // from the "ZString" arena (TryReset then makes it a reset table).
  enum BlankTag { kBlank };
  explicit HighScoreTable(BlankTag) {}
  void Reset();
  // Reset, its texts taken through the arena's refusal: false, with the
  // table as it was, when the "ZString" arena cannot hold them (a table
  // read from a file).
  bool TryReset();

  // Enters the score at the first place whose score is strictly below it,
  // pushing that place and those below it down (the third drops out).
  // Returns the place 0-2, or -1 when the score enters nowhere: an equal
  // score goes below the one kept, and a score of 0 or less never enters a
  // reset table.
  int Insert(const char* name, int score);
  // The same, the name shared rather than copied (no new text is made).
  int Insert(const ZString& name, int score);

  ZString GetName(int place) const;
  int32_t GetScore(int place) const;
  ZString GetTitle() const { return m_title; }
  void SetTitle(const ZString& title) { m_title = title; }
  const Place& GetPlace(int place) const { return m_places[place]; }

 private:
  // Moves the places from the first whose score is strictly below `score`
  // one down and gives that place the score; its index, or -1.
  int MakeRoom(int score);

  ZString m_title;
  Place m_places[kPlaces];
};
