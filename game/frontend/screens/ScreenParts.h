// What the front end's screen builders share: a widget placed into a slot
// from one row of a screen table, neighbour rings and columns, title lines
// split at their first blank, the widget count, the focus, the music and
// water steps that open a screen, and the game values the screens read and
// write.
//
// A screen table row names the slot, the entity type, the text (a language
// text id, or a text shown as it stands), the target, the position the
// widget enters from, the select message and its parameter, the arrive and
// leave delays, the text scale and the flags:
//
//   PlaceWidgets(fe, {
//       {.slot = 1, .type = TitleButton::kTypeId, .textId = 3000005,
//        .target = {0, 130, 10}, .from = ZVector3(0, 430, 600), .arrive = 20, .leave = 0},
//       {.slot = 2, .type = TextButton::kTypeId, .textId = 3000006, .target = {0, 80, 10},
//        .from = ZVector3(-500, 400, 500), .select = 15012, .arrive = 50, .leave = 200}});
//
// A type the entity factory does not give (null) is skipped: its slot stays
// empty, the neighbour helpers pass over it and CountSlotWidgets does not
// count it. Every counted widget of the screens posts MSG_BUTTON_GONE once
// it has left; the background set, which does not, is never put in a slot.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

#include "ZString.h"
#include "ZVector3.h"

class Button;
class FrontendTask;

// Flags of a screen table row.
enum WidgetFlags : unsigned {
  kWidgetWaits = 1u << 0,       // input only once it has arrived
  kWidgetKeepsFocus = 1u << 1,  // keeps the focus after a select
  kWidgetDisabled = 1u << 2,
  kWidgetRightAligned = 1u << 3,  // a title's text ends at its position
  kWidgetLeftAligned = 1u << 4,   // a title's text starts at its position
  kWidgetSecondFont = 1u << 5,
  kWidgetLabelColour = 1u << 6,  // a title drawn in the label colour
};

struct WidgetRow {
  int slot = 0;
  int type = 0;
  int textId = 0;              // a language text (0: none)
  const char* text = nullptr;  // a text shown as it stands (null: none)
  ZVector3 target{0.0f, 0.0f, 10.0f};
  std::optional<ZVector3> from = std::nullopt;  // none: its own start position
  int select = 0;                // 0: the widget's own select message
  int selectParam = 0;
  int arrive = -1;  // -1: the widget's own delay
  int leave = -1;
  float scale = 0.0f;  // 0: the widget's own scale
  unsigned flags = 0;
};

// The colours of the menus.
constexpr uint8_t kLabelColour[4] = {255, 216, 129, 255};
constexpr uint8_t kPlayerColours[4][4] = {
    {208, 31, 32, 255}, {12, 118, 202, 255}, {0, 146, 46, 255}, {155, 34, 204, 255}};
// A text button's bob phase step: the k-th button of a column bobs k steps
// later.
constexpr float kBobPhaseStep = 1.1635529f;
// The Audio Task's music cues of the menus, posted once a screen is built.
constexpr int kMusicCueTitle = 16030;
constexpr int kMusicCueMenus = 16031;  // game type, mode list, characters
constexpr int kMusicCueOptions = 16032;
constexpr int kMusicCueHighScores = 16034;
constexpr int kMusicCueResult = 16046;
constexpr int kMusicCueMap = 16049;
// The sound banks of the menus and of the games.
constexpr char kFrontendBank[] = "audio\\frontend.aud";
constexpr char kGenericBank[] = "audio\\generic.aud";

// Puts the widgets of a row list into the free slots from a first slot on,
// in order, for the screens whose widget count depends on the game: no
// widget goes past slot 48; the first row that finds no free slot logs one
// line ("Front End Task : screen %d has no free slot - widgets left out")
// and it and every later row make no widget.
class SlotCursor {
 public:
  explicit SlotCursor(FrontendTask& frontend, int firstSlot = 1);
  // The row's widget in the next free slot (the row's own slot is not
  // read); null when no slot is free or the factory gave none.
  Button* Place(WidgetRow row);
  bool IsFull() const { return m_full; }

 private:
  FrontendTask& m_frontend;
  int m_slot;
  bool m_full = false;
};

// The widget of the row, set up but in no slot (the caller keeps it); null
// when the factory gave none.
Button* MakeWidget(FrontendTask& frontend, const WidgetRow& row);
// The same, put in the row's slot.
Button* PlaceWidget(FrontendTask& frontend, const WidgetRow& row);
// Each row in order; the number placed.
int PlaceWidgets(FrontendTask& frontend, std::initializer_list<WidgetRow> rows);
// The two title lines of a language text split at its first blank: the
// first word on the first row's title, the rest on the second's (a text id
// without a text leaves both empty).
void PlaceTitleLines(FrontendTask& frontend, int textId, const WidgetRow& first, const WidgetRow& second);
// Shows the text on a TitleButton, TextButton or StateText (as its caption).
void SetWidgetText(Button* widget, const char* text, unsigned flags = 0);

// Up and down through the slots' widgets in order; the last leads down to
// the first and the first up to the last. Empty slots are passed over.
void LinkRing(FrontendTask& frontend, std::initializer_list<int> slots);
// The same without the wrap.
void LinkColumn(FrontendTask& frontend, std::initializer_list<int> slots);
// The widgets up and down in order, with or without the wrap.
void LinkWidgets(const std::vector<Button*>& widgets, bool wrap);
// Each other's left and right neighbours.
void LinkLeftRight(Button* left, Button* right);

// The widget takes the focus and becomes the front end's focus.
void FocusWidget(FrontendTask& frontend, Button* widget);
void FocusSlot(FrontendTask& frontend, int slot);
// The live widgets of slots 1-48.
int CountSlotWidgets(const FrontendTask& frontend);
// The widget count of the screen: its slots' widgets.
void CountScreenWidgets(FrontendTask& frontend);

// The menu music (MSG_PLAY_MUSIC 0 when the application's music is on, else
// MSG_MUSIC_READY posted) and the front-end sea (20003 posted): what the
// title and character screens do first.
void SwitchToMenuMusic(FrontendTask& frontend);
// The application's music option.
bool IsMusicOn();
// The sound banks, unless sound is off.
void UnloadSoundBank(const char* bank);
void LoadSoundBank(const char* bank);

// An int game value; the fallback when it is missing (read without the
// missing-value report: the screens test values that may not exist).
int ReadGameInt(int id, int fallback);
float ReadGameFloat(int id, float fallback);
// Sets an int game value, adding it (not persistent) when missing.
void WriteGameInt(int id, int value);
// A mode's title as the menus show it: upper-case, "_" as blanks.
ZString MenuCaption(const ZString& text);
