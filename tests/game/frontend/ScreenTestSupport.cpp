/*
 * Fills in the screen fixture declared in ScreenTestSupport.h. Construction points the global
 * g_GameModeManager at the fixture's own manager, and destruction empties that manager and
 * restores the saved pointer, so built screens see only the modes WriteModes indexed. SetUp seeds
 * the world's store with placeholder texts before any screen exists. Build runs a registered
 * builder against the front end, and Describe, DescribeAll, ExpectRing and BuildMessages then read
 * back the widgets and messages it left. The value helpers write to and read from the world's
 * store directly.
 */
#include "ScreenTestSupport.h"

#include <cstdio>
#include <set>

#include "ZuvLogCapture.h"
#include "app/GameServices.h"
#include "frontend/FrontendScreens.h"
#include "frontend/MenuText.h"
#include "frontend/TextButton.h"
#include "frontend/TextEntity.h"
#include "frontend/TitleButton.h"
#include "tasks/HighScoreTable.h"
#include "tasks/MessageIds.h"

namespace {

// The language texts the screens show.
constexpr int kTextRanges[][2] = {{100, 106}, {3000002, 3000346}, {3100101, 3100201}};
// The titles the screens split at their first blank.
constexpr int kSplitTitles[] = {3000020, 3000021, 3000029, 3000035, 3000087, 3100137};

// With "%g", a float prints in its shortest form, so 0.8f gives "0.8" and 65.0f gives "65", and
// the shape tables carry no trailing zeros.
std::string Number(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// Prints a vector with no spaces, for example "(0,65,10)".
std::string Vector(const ZVector3& v) { return "(" + Number(v.x) + "," + Number(v.y) + "," + Number(v.z) + ")"; }

// Keeps every id from 16000 up to 16099, plus the listed ids and constants; BuildMessages drops
// every other id.
bool IsBuildMessage(int id) {
  static const std::set<int> kOthers = {MSG_CREATE_TASK, MSG_WATER_FRONT_END, MSG_WATER_HIDE,
                                        MSG_INPUT_DISABLE_BINDINGS, MSG_INPUT_ENABLE_BINDINGS,
                                        MSG_INPUT_SET_CONTROLLER_CHECKSTATE, MSG_FE_ENABLE_PLAYER_INPUT,
                                        MSG_FE_BLOCK_INPUT, 17117, MSG_WIPER_HOLD_PANELS, 23022, 23023,
                                        26027, 26033, 26043, 26044, 27010, MSG_GME_UNLOCK_CHARACTER};
  return (id >= 16000 && id < 16100) || kOthers.count(id) > 0;
}

}  // namespace

// The previous pointer is saved in the initialiser list before the body swaps in the member, and
// the destructor needs it back.
ScreenTest::ScreenTest() : m_previousModes(g_GameModeManager) { g_GameModeManager = &modes; }

// The fixture's manager is emptied while the global still points at it; only then does the global
// return to the pointer saved at construction.
ScreenTest::~ScreenTest() {
  modes.Clear();
  g_GameModeManager = m_previousModes;
}

void ScreenTest::SetUp() {
  FrontendWidgetTest::SetUp();
  // Each id in each range, ends included, gets "T<id>"; for example, 3000002 shows "T3000002".
  for (const auto& range : kTextRanges)
    for (int id = range[0]; id <= range[1]; ++id) SetText(id, ("T" + std::to_string(id)).c_str());
  // This loop must run after the ranges, because the split titles lie inside them and would
  // otherwise keep the single-word text.
  for (int id : kSplitTitles) SetText(id, ("T" + std::to_string(id) + " Y").c_str());
  SetIntValue(kGameValueLanguage, 1);
}

// Each mode becomes one block of the file. For example, {"Race", "Race", 2} with the defaults
// gives "GAMEMODE Race", "ENGLISH Race", "GAMETYPE TOURNAMENT", "CPUCANPLAY" and "HIDDENID 0", one
// per line. gameType indexes kTypes, so it must be 0, 1 or 2.
void ScreenTest::WriteModes(const std::vector<TestMode>& list) {
  static const char* kTypes[] = {"VERSUS", "QUEST", "TOURNAMENT"};
  std::string text;
  for (const TestMode& mode : list) {
    text += "GAMEMODE " + mode.name + "\nENGLISH " + mode.title + "\nGAMETYPE " + kTypes[mode.gameType] + "\n";
    if (mode.cpuCanPlay) text += "CPUCANPLAY\n";
    text += "HIDDENID " + std::to_string(mode.hiddenId) + "\n";
  }
  text += "ENDFILE\n";
  folder.folder.Write("modes/test.txt", text);
  // Any index left by an earlier call is removed before the manager builds a new one.
  std::remove(folder.folder.PathOf("data/gmindex.dat").c_str());
  folder.folder.Write("data/placeholder", "");
  // For the rest of the function, the capture holds the log lines that indexing writes.
  ZuvLogCapture quiet;
  modes.BuildIndex(folder.folder.PathOf("data/gmindex.dat").c_str(), folder.folder.PathOf("modes").c_str());
  // A failure here returns only from this helper, and the calling test carries on unless it checks
  // for a fatal failure.
  ASSERT_EQ(modes.GetModeCount(), static_cast<int>(list.size()));
}

void ScreenTest::Build(int screenId) {
  ScreenBuilder builder = FrontendScreens::Find(screenId);
  // A missing builder fails the test and returns before anything is touched.
  ASSERT_TRUE(builder) << "no builder for " << screenId;
  // Messages are cleared first, so BuildMessages later sees only what this build sent and posted.
  world.messages.Clear();
  // The builder runs against a front end that already carries the screen id and is already active.
  frontend->SetScreenId(screenId);
  frontend->SetActive(true);
  builder(*frontend);
}

// A title button gives its text, its right or left alignment and the x of its widget scale. A text
// button gives its text and its base scale. Any other widget gives no text and a scale of 1. An
// exact scale of 1.0f is left out of the line.
std::string ScreenTest::Describe(int slot) const {
  Button* widget = frontend->GetItem(slot);
  if (!widget) return "";
  std::string text;
  float scale = 1.0f;
  std::string alignment;
  if (auto* title = dynamic_cast<TitleButton*>(widget)) {
    if (title->GetText()) {
      text = title->GetText()->GetText();
      if (title->GetText()->GetAlignment() == TextEntity::kAlignRight) alignment = " right";
      if (title->GetText()->GetAlignment() == TextEntity::kAlignLeft) alignment = " left";
    }
    scale = widget->GetScale().x;
  } else if (auto* button = dynamic_cast<TextButton*>(widget)) {
    if (button->GetText()) text = button->GetText()->GetText();
    scale = button->GetBaseScale();
  }
  std::string line = std::to_string(slot) + " " + std::to_string(widget->GetTypeId());
  if (!text.empty()) line += " '" + text + "'";
  line += " " + Vector(widget->GetTarget()) + "<" + Vector(widget->GetPosition());
  // Only a select message other than MSG_BUTTON_SELECTED is written, together with its parameter.
  if (widget->GetSelectMessage() != MSG_BUTTON_SELECTED)
    line += " " + std::to_string(widget->GetSelectMessage()) + ":" + std::to_string(widget->GetSelectParam());
  line += " " + std::to_string(widget->GetArriveDelay()) + "/" + std::to_string(widget->GetLeaveDelay());
  if (scale != 1.0f) line += " s" + Number(scale);
  line += alignment;
  if (widget->IsInputOnlyWhenActive()) line += " waits";
  if (widget->KeepsFocusAfterSelect()) line += " keeps";
  if (widget->IsDisabled()) line += " disabled";
  return line;
}

// Slots run from 1 through kSlotCount inclusive. Empty slots are skipped rather than written as
// "", so there is one line per placed widget.
std::vector<std::string> ScreenTest::DescribeAll() const {
  std::vector<std::string> lines;
  for (int slot = 1; slot <= FrontendTask::kSlotCount; ++slot)
    if (frontend->GetItem(slot)) lines.push_back(Describe(slot));
  return lines;
}

void ScreenTest::ExpectRing(const std::vector<int>& slots) const {
  const size_t count = slots.size();
  for (size_t i = 0; i < count; ++i) {
    Button* widget = frontend->GetItem(slots[i]);
    ASSERT_NE(widget, nullptr) << "slot " << slots[i];
    // The ring wraps both ways. With slots {2, 3, 5}, slot 5 must have slot 2 below it, and slot 2
    // must have slot 5 above it. With a single slot, the widget must be its own neighbour both
    // ways. An empty list checks nothing.
    EXPECT_EQ(widget->GetNeighbour(Button::kDown), frontend->GetItem(slots[(i + 1) % count]))
        << "below slot " << slots[i];
    // Adding count - 1 instead of subtracting 1 keeps the unsigned index from wrapping below zero
    // when i is 0.
    EXPECT_EQ(widget->GetNeighbour(Button::kUp), frontend->GetItem(slots[(i + count - 1) % count]))
        << "above slot " << slots[i];
  }
}

std::vector<int> ScreenTest::BuildMessages() {
  // One frame lets posted messages be delivered, so they appear among the ids. The ids keep their
  // delivery order, and duplicates stay in.
  Frames(1);
  std::vector<int> ids;
  for (int id : world.messages.Ids())
    if (IsBuildMessage(id)) ids.push_back(id);
  return ids;
}

void ScreenTest::SetIntValue(int id, int32_t value) {
  world.store.SetValue(GameDataStore::kKindInt, id, false, &value);
}

void ScreenTest::SetFloatValue(int id, float value) {
  world.store.SetValue(GameDataStore::kKindFloat, id, false, &value);
}

void ScreenTest::SetText(int id, const char* text) {
  const ZString value(text);
  world.store.SetValue(GameDataStore::kKindString, id, false, &value);
}

// -99 comes back whenever GetInt leaves the out value untouched.
int ScreenTest::IntValue(int id) {
  int32_t value = -99;
  world.store.GetInt(id, &value);
  return value;
}

// Entries go in, in list order, and the table is stored under kFirstHighScoreTable plus table; for
// example, table 2 is stored at kFirstHighScoreTable + 2.
void ScreenTest::AddHighScoreTable(int table, const char* title,
                                   std::initializer_list<std::pair<const char*, int>> entries) {
  HighScoreTable scores;
  scores.SetTitle(title);
  for (const auto& [name, score] : entries) scores.Insert(name, score);
  world.store.SetValue(GameDataStore::kKindHighScores, FrontendTask::kFirstHighScoreTable + table, true, &scores);
}
