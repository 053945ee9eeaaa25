#include "tasks/HighScoreTable.h"

HighScoreTable::HighScoreTable() { Reset(); }

void HighScoreTable::Reset() {
  m_title = "Undefined";
  for (Place& place : m_places) place = {0, ZString("EMPTY")};
}

int HighScoreTable::Insert(const char* name, int score) {
  for (int place = 0; place < kPlaces; ++place) {
    if (m_places[place].score < score) {
      for (int below = kPlaces - 1; below > place; --below) m_places[below] = m_places[below - 1];
      m_places[place] = {score, ZString(name ? name : "")};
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
