/*
 * Keeps three places sorted highest first. Insert has MakeRoom shift the lower places down and
 * write the score, then names the freed place. TryReset builds both texts before touching any
 * member, so a refusal returns false and leaves the title and places unchanged.
 */
#include "tasks/HighScoreTable.h"

HighScoreTable::HighScoreTable() { Reset(); }

void HighScoreTable::Reset() {
  m_title = "Undefined";
  for (Place& place : m_places) place = {0, ZString("EMPTY")};
}

bool HighScoreTable::TryReset() {
  ZString title;
  ZString empty;
  if (!title.TrySet("Undefined", 9) || !empty.TrySet("EMPTY", 5)) return false;
  m_title = title;
  for (Place& place : m_places) place = {0, empty};
  return true;
}

int HighScoreTable::Insert(const char* name, int score) {
  const int place = MakeRoom(score);
  if (place >= 0) m_places[place].name = ZString(name ? name : "");
  return place;
}

int HighScoreTable::Insert(const ZString& name, int score) {
  const int place = MakeRoom(score);
  if (place >= 0) m_places[place].name = name;
  return place;
}

int HighScoreTable::MakeRoom(int score) {
  for (int place = 0; place < kPlaces; ++place) {
    if (m_places[place].score < score) {
      // Copies from the bottom up so each place is read before it is overwritten. For example,
      // with scores 50, 30, 10 and a new 40, place 1 is chosen: 30 moves to place 2 and 10 drops
      // out, giving 50, 40, 30.
      for (int below = kPlaces - 1; below > place; --below) m_places[below] = m_places[below - 1];
      m_places[place].score = score;
      return place;
    }
  }
  return -1;
}

ZString HighScoreTable::GetName(int place) const {
  return place >= 0 && place < kPlaces ? m_places[place].name : ZString();
}

int32_t HighScoreTable::GetScore(int place) const {
  return place >= 0 && place < kPlaces ? m_places[place].score : 0;
}
