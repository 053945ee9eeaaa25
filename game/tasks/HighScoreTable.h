// A high-score table of the game-value store: the game-mode name it belongs
// to and three places {score, name}, highest first. The ten tables are game
// values 11000001-11000010.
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
  void Reset();

  // Enters the score at the first place whose score is strictly below it,
  // pushing that place and those below it down (the third drops out).
  // Returns the place 0-2, or -1 when the score enters nowhere: an equal
  // score goes below the one kept, and a score of 0 or less never enters a
  // reset table.
  int Insert(const char* name, int score);

  ZString GetName(int place) const;
  int32_t GetScore(int place) const;
  ZString GetTitle() const { return m_title; }
  void SetTitle(const ZString& title) { m_title = title; }
  const Place& GetPlace(int place) const { return m_places[place]; }

 private:
  ZString m_title;
  Place m_places[kPlaces];
};
