// The Wiper Task (task type 1016, "Wiper Task", built with the root as
// parent): covers and uncovers the screen between scenes. A full-screen
// wipe graph (resource 0x102000E, scale 50, drawn in bin 42) plays one of
// twelve wipe-in clips ("WipeIn01".."WipeIn12") to cover the screen and one
// of twelve wipe-out clips to uncover it, optionally carrying a word of
// text (game value 3000003, hung on the graph's node "word"); two side
// panels (0x1020021 at x -320, 0x1020022 at x 320) fade to dark or clear.
// Every request names a completion message, sent (param 0, no data) when
// the request is done, so that scenes chain: cover, then go on. It is made
// once at start-up and kept; wipes and fades go on while the game is
// paused (its paused update is its update).
//
// Requests (param: the completion message, 0 for none):
//   23022        cover with the word (at once when covered)
//   23023        uncover (at once when uncovered)
//   26033, 27010 cover without the word; when covered with the word, the
//                word leaves ("wordout") first
//   26044        the word comes in ("wordin") on the covered screen
//   26026        both panels fade to 255 (completion), bin 26
//   26027        both panels fade to 170, bin 29
//   26035        both panels dark at once, then fade clear (completion)
//   26019, 26020 the left or right panel fades to 170, bin 26
//   15074        both panels fade clear; 26043 both clear at once
//   26045        data: a byte, set when the wipe graph exists
//   17119        data: a byte, the word flag
// It sends 26031 when a wipe in starts and 26030 when a wipe out has ended.
// Wipe clips start on the game clock, queued behind what the graph plays.
//
// Changes from the plain design:
// - A wipe graph that cannot be made (the resource is missing) counts as a
//   finished wipe, so the request completes instead of waiting for ever;
//   26044 makes the graph when there is none, so the word has its node.
// - The word's text and link entities are kept by entity handle: an entity
//   purged meanwhile is not touched. The link is let go (its locator
//   deleted) before the graph it hangs on.
// - Once the word has left the covered screen (26033 or 27010), the word
//   flag is cleared, so a later uncover does not play its exit again.
// - At the end of a wipe out the graph is deleted before the completion is
//   sent (the plain design sends first): a completion that starts a new
//   wipe then gets a new graph instead of one deleted under it.
#pragma once

#include <cstdint>

#include "entities/EntityRef.h"
#include "tasks/Task.h"

class WiperTask : public Task {
 public:
  static constexpr int kTypeId = 1016;
  static constexpr uint32_t kWipeResource = 0x102000E;
  static constexpr uint32_t kLeftPanelResource = 0x1020021;
  static constexpr uint32_t kRightPanelResource = 0x1020022;
  static constexpr int kWipeBin = 42;
  static constexpr int kWipeCount = 12;
  static constexpr int kGameValueWord = 3000003;

  // Requests.
  static constexpr int kMsgCoverWithWord = 23022;
  static constexpr int kMsgUncover = 23023;
  static constexpr int kMsgCover = 26033;
  static constexpr int kMsgCoverKeepPanels = 27010;
  static constexpr int kMsgWordIn = 26044;
  static constexpr int kMsgPanelsDark = 26026;
  static constexpr int kMsgPanelsDim = 26027;
  static constexpr int kMsgPanelsClearFromDark = 26035;
  static constexpr int kMsgLeftPanelDim = 26019;
  static constexpr int kMsgRightPanelDim = 26020;
  static constexpr int kMsgPanelsFadeClear = 15074;
  static constexpr int kMsgPanelsClearNow = 26043;
  static constexpr int kMsgIsActive = 26045;
  static constexpr int kMsgHasWord = 17119;
  // Notices.
  static constexpr int kMsgWipeInStarted = 26031;
  static constexpr int kMsgWipeOutEnded = 26030;

  enum State : int32_t { kCovered = 0, kUncovered = 1, kCovering = 2, kUncovering = 3 };
  enum FadeMode : int32_t {
    kFadeNone = 0,
    kFadeBothDark = 1,   // both to 255
    kFadeBothDim = 2,    // both to 170
    kFadeBothClear = 3,  // both to 0
    kFadeLeftDim = 4,
    kFadeRightDim = 5,
  };

  explicit WiperTask(MessageReceiver* parent);
  // Deletes the wipe graph, the word's entities and both panels.
  ~WiperTask() override;

  void HandleMessage(Message* message) override;
  void Update(int dt) override;
  void PausedUpdate(int dt) override { Update(dt); }

  int32_t GetState() const { return m_state; }
  int32_t GetFadeMode() const { return m_fadeMode; }
  int32_t GetWipeInstance() const { return m_wipe; }
  int32_t GetPanel(int side) const { return m_panels[side & 1]; }
  uint8_t GetPanelAlpha(int side) const { return m_colours[side & 1][3]; }
  int32_t GetCompletion() const { return m_completion; }
  bool HasWord() const { return m_word; }
  BaseEntity* GetWordText() const { return m_text.Get(); }
  BaseEntity* GetWordLink() const { return m_link.Get(); }

 private:
  void BuildWipe();
  void DeleteWipe();
  void WipeIn();
  void WipeOut();
  // The wipe animation has run out (or there is no graph to play it).
  bool WipeFinished() const;
  // Sends the completion message (if any) and forgets it.
  void Complete();
  void SendNow(int completion);
  void SetPanelBins(int bin);
  void SetPanelAlpha(int side, uint8_t alpha);
  void StepFade(int dt);

  int32_t m_wipe = -1;
  int32_t m_wipeAnimation = -1;
  int32_t m_state = kUncovered;
  int32_t m_fadeMode = kFadeNone;
  int32_t m_panels[2] = {-1, -1};
  uint8_t m_colours[2][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}};
  int32_t m_completion = 0;
  bool m_word = false;
  bool m_resetPanels = true;
  EntityRef m_text;
  EntityRef m_link;
};
