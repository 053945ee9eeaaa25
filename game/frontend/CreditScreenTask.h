// The credits (task type 1017, "CreditScreenTask", built with the root as
// parent): the front end creates it for its credits screen (15046) and
// waits, inactive. The task shows the backdrop (0x2080061) and the
// animated credits scene (0x1080060), whose 35 rows of the credits table
// play one after the other: each row's clip plays on the scene and its
// name, nickname and role ride on the scene's "nameplace" locator (three
// centred texts linked by animation links at (0, 25, 0), (0, 0, 0) and
// (0, -20, 0)). A row follows when the clip before it has finished; after
// the last row its clip stays until a key: the data set's "Alt_End" takes
// the rows' empty bar away, so that the credits end on their backdrop.
// Over the top of the backdrop stands the heading, game text 3000071 (the
// options' entry) in the game's language. Once the last clip has finished,
// the credits roll of the text table (a CreditSpooler: game texts
// 3000300-3000346 in the game's language, a line every 200 ms) rises
// between the heading and the spooler's "press any key" at the foot of the
// screen; the spooler is released when it has posted the roll's end.
//
// Flow: the set-up uncovers the screen (23023) with completion 26036; on
// 26036 the music starts (MSG_PLAY_MUSIC when the application's music is
// on, then the credits cue 16045), the first row shows and a key press or
// Escape (9600, 17109) is taken from then on: the screen is covered
// (23022) with completion 26025, on which the title is requested
// (MSG_FE_SHOW_TITLE) and the task goes ("CreditScreen Task posting to go
// away \n").
//
// This game has no people of its own to name: rows 2-33 name what it is
// made of and runs on instead, one each (the game, its data set, the
// engine's libraries, the platform layer's services, the free libraries and
// tools, the presentation program), with a short description in the
// nickname's place and a role, with the clips "highlight01" to
// "highlight31" and last "Reelplay", named after its row; row 0 plays
// "Start", row 1 "highlight00" and row 34 "Alt_End" without texts.
//
// Changes from the plain design:
// - The rows name the parts and programs the game is built from instead of
//   people: it has no people of its own to name, and made-up ones are not
//   true. Those names and lines are the game's own and stay in English.
// - The heading is a text of the game's language over the backdrop (at
//   most 2.5 times its size, less where the language's word needs it to
//   fit the screen with 40 units clear at each side) instead of a word
//   drawn into the backdrop, which stayed "CREDITS" in every language.
// - After the last row the credits task places the text-only roll, which
//   the plain design places on no screen, so that the credits texts of the
//   table, written in every language, are shown; its lines rise from
//   (0, -180, 15) to (0, 150, 15), below the heading, and the lines left
//   when the task goes are killed with it.
// - Texts and links are kept by EntityRef: an entity purged meanwhile is
//   not touched by the destructor.
// - Made while no wipe is on screen, the task posts its uncover instead of
//   sending it: the uncover then completes at once, and a completion sent
//   while the task is being made (before the factory lists it) would never
//   reach it, leaving the credits waiting for ever.
// - Only the first 26036 starts the rows, and only the first 26025 posts
//   the task's deletion.
#pragma once

#include <cstdint>

#include "entities/EntityRef.h"
#include "tasks/Task.h"

class CreditSpooler;
class TextEntity;

class CreditScreenTask : public Task {
 public:
  static constexpr int kTypeId = 1017;
  static constexpr uint32_t kBackdrop = 0x2080061;
  static constexpr uint32_t kScene = 0x1080060;
  static constexpr int kSceneBin = 27;
  // Put back into its bin when the credits go.
  static constexpr uint32_t kRestoredResource = 0x2030041;
  static constexpr int kRestoredBin = 39;
  static constexpr const char* kLocator = "nameplace";
  static constexpr int kMsgWipedIn = 26036;
  static constexpr int kMsgWipedOut = 26025;
  static constexpr int kMsgCreditsMusic = 16045;
  static constexpr int kRowCount = 35;
  // The heading: the game text, where it stands, its largest scale and the
  // width it may take (the screen's 640 units less 40 at each side).
  static constexpr int kHeadingText = 3000071;
  static constexpr float kHeadingY = 188.0f;
  static constexpr float kHeadingScale = 2.5f;
  static constexpr float kHeadingRoom = 560.0f;
  // The roll: where the spooler (its "press any key") stands and the path
  // of its lines.
  static constexpr float kSpoolerY = -205.0f;
  static constexpr float kRollStartY = -180.0f;
  static constexpr float kRollEndY = 150.0f;

  // One row of the credits: null texts show nothing.
  struct Row {
    const char* name;
    const char* nickname;
    const char* role;
    const char* clip;
  };
  static const Row kRows[kRowCount];
  // The three lines: name, nickname, role.
  enum Line : int { kName = 0, kNickname = 1, kRole = 2 };
  struct LineStyle {
    uint8_t colour[4];
    float scale;
    float offsetY;
  };
  static const LineStyle kLineStyles[3];

  explicit CreditScreenTask(MessageReceiver* parent);
  // Unlinks and kills the links and texts, the heading, the roll's spooler
  // and lines, deletes backdrop and scene and puts 0x2030041 back into
  // render bin 39.
  ~CreditScreenTask() override;

  void HandleMessage(Message* message) override;
  // The next row once the clip playing has finished; after the last, the
  // roll, and the spooler released once it leaves.
  void Update(int dt) override;

  int32_t GetBackdrop() const { return m_backdrop; }
  int32_t GetScene() const { return m_scene; }
  int32_t GetClip() const { return m_clip; }
  int GetRow() const { return m_row; }
  bool IsRunning() const { return m_running; }
  TextEntity* GetText(Line line) const;
  BaseEntity* GetLink(Line line) const { return m_links[line].Get(); }
  TextEntity* GetHeading() const;
  // The roll's spooler while it lives.
  CreditSpooler* GetSpooler() const;
  bool HasRolled() const { return m_rolled; }

 private:
  void ShowNextRow();
  void StartRoll();

  int32_t m_backdrop = -1;
  int32_t m_scene = -1;
  int32_t m_clip = -1;
  int m_row = 0;
  EntityRef m_texts[3];
  EntityRef m_links[3];
  EntityRef m_heading;
  EntityRef m_spooler;
  bool m_rolled = false;
  bool m_running = false;
  bool m_leaving = false;
};
