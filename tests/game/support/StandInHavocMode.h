// A stand-in for the controller of a side's bonus mode (entity type 1662;
// the mechanism is StandInEntities.h), labelled "havoc". It keeps the rules
// of IHavocMode.h: Start(side) records "Start <side>" and posts
// MSG_HAVOC_MODE_START with the side's half (and the music cue
// MSG_MUSIC_HAVOC_ON); the mode's end (End, or the alive flag cleared
// before that) records "End" and sends MSG_HAVOC_MODE_END with the half,
// once.
#pragma once

#include <string>

#include "StandInEntities.h"
#include "entities/IHavocMode.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"

class StandInHavocMode : public StandInEntity, public IHavocMode {
 public:
  static constexpr int kTypeId = 1662;

  StandInHavocMode() { label = "havoc"; }

  void Start(int side) override {
    Record("Start " + std::to_string(side));
    m_side = side;
    if (!g_GameRoot) return;
    g_GameRoot->PostMessage(MSG_HAVOC_MODE_START, side & 1, nullptr);
    g_GameRoot->PostMessage(MSG_MUSIC_HAVOC_ON, 0, nullptr);
  }
  void End() {
    if (m_ended) return;
    m_ended = true;
    Record("End");
    if (g_GameRoot) g_GameRoot->SendMessage(MSG_HAVOC_MODE_END, m_side & 1, nullptr);
  }
  uint8_t SetAlive(bool alive) override {
    const uint8_t before = StandInEntity::SetAlive(alive);
    if (!alive) End();
    return before;
  }

 private:
  int m_side = 0;
  bool m_ended = false;
};
