// The Tournament Intro Task (task type 1663, "Tournament Intro Task", built
// with the root as parent): the versus screen before a tournament game. An
// animated versus graph (0x1030056) carries the rays, the red and blue
// panels, two flashes and the letters V and S on its locators, and, for
// each player slot that takes part (game value 1000005 + slot), a
// background and the portrait of the slot's character (game value 5000021
// + slot) on the left hexagon (slots 0 and 2, turned by pi about y) or the
// right one (slots 1 and 3), with the player's name (the text with id
// character type + 3098913) linked to "chara1name_locator" or
// "chara2name_locator". "Versus" plays. The graph plays "vs_start", then
// "vs_life" twice; then, or at a press of fire (17008) before that, the
// screen is covered (23022 with completion 15090); on 15090 the task
// posts 15082 (the front end goes on) and its deletion.
//
// Phases: 0 "vs_start" plays, 1 it has run out, 2 the first "vs_life"
// plays, 4 the cover is to be asked for, 5 it has been asked for.
//
// Changes from the plain design:
// - The names' text and link entities are kept by entity handle: an entity
//   purged meanwhile is not touched by the destructor.
// - 15090 counts only in phase 5 and without data: it is also the front
//   end's MSG_FE_SET_PLAYER_TAG (the character widgets send it with data),
//   which must not end the intro before its cover.
#pragma once

#include <cstdint>

#include "entities/EntityRef.h"
#include "tasks/Task.h"

class TournamentIntroTask : public Task {
 public:
  static constexpr int kTypeId = 1663;
  static constexpr int kSlots = 4;
  static constexpr uint32_t kVersusGraph = 0x1030056;
  static constexpr uint32_t kBackground = 0x1030051;
  static constexpr int kGameValueTakesPart = 1000005;
  static constexpr int kGameValueCharacterType = 5000021;
  static constexpr int kNameTextOffset = 3098913;
  static constexpr int kMsgCovered = 15090;
  static constexpr int kMsgFrontEndGoOn = 15082;

  // A part of the graph: its resource, bin and locator.
  struct Part {
    uint32_t resource;
    int bin;
    const char* locator;
  };
  static constexpr int kPartCount = 7;
  static const Part kParts[kPartCount];

  explicit TournamentIntroTask(MessageReceiver* parent);
  // Disconnects and deletes every instance and kills the names' entities.
  ~TournamentIntroTask() override;

  void HandleMessage(Message* message) override;
  void Update(int dt) override;

  // The portrait of a character type, or 0 for none.
  static uint32_t PortraitOf(int characterType);

  int GetPhase() const { return m_phase; }
  int32_t GetVersusGraph() const { return m_versus; }
  int32_t GetPortrait(int slot) const { return m_slots[slot].portrait; }
  int32_t GetSlotBackground(int slot) const { return m_slots[slot].background; }
  BaseEntity* GetNameText(int slot) const { return m_slots[slot].name.Get(); }
  BaseEntity* GetNameLink(int slot) const { return m_slots[slot].link.Get(); }

  // Its own operation after the task's (it hides the task's name, which
  // stays "Tournament Intro Task" for the root's lines).
  virtual const char* GetName() const { return "Tourney Intro Task"; }

 private:
  struct Slot {
    int takesPart = 0;
    int32_t background = -1;
    int32_t portrait = -1;
    EntityRef name;
    EntityRef link;
  };

  void SetUpSlot(int slot);
  // Plays the clip on the versus graph as the animation watched.
  void Play(const char* clip);
  bool AnimationFinished() const;

  int32_t m_versus = -1;
  int32_t m_animation = -1;
  int32_t m_parts[kPartCount] = {-1, -1, -1, -1, -1, -1, -1};
  Slot m_slots[kSlots];
  int m_phase = 0;
};
