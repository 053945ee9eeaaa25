/*
 * Builds front-end screen widgets from screen table rows and drops them into the numbered slots of
 * a FrontendTask. MakeWidget does all the setup, and PlaceWidget, PlaceWidgets, SlotCursor and
 * PlaceTitleLines decide which slot each widget goes in. The link helpers then wire up/down or
 * left/right navigation between the placed widgets, and the focus and count helpers finish the
 * screen. The rest are small wrappers over the application's music flag, its sound banks and the
 * game data store, each doing nothing when that global is absent.
 */
#include "frontend/screens/ScreenParts.h"

#include <vector>

#include "ZuvLog.h"
#include "app/GameApp.h"
#include "app/IAudioResources.h"
#include "frontend/Button.h"
#include "frontend/FrontendTask.h"
#include "frontend/MenuText.h"
#include "frontend/TextButton.h"
#include "frontend/TextEntity.h"
#include "frontend/TitleButton.h"
#include "frontend/WidgetParts.h"
#include "tasks/GameDataStore.h"
#include "tasks/MessageIds.h"

namespace {

int TextAlignment(unsigned flags) {
  // Right alignment is tested first, so a row with both alignment flags gets right-aligned text;
  // with neither it is centred.
  if (flags & kWidgetRightAligned) return TextEntity::kAlignRight;
  if (flags & kWidgetLeftAligned) return TextEntity::kAlignLeft;
  return TextEntity::kAlignCentre;
}

int FontOf(unsigned flags) { return (flags & kWidgetSecondFont) ? 2 : 0; }

// Picks the scale call by the widget's dynamic type: a TitleButton gets a uniform vector, a
// TextButton a base scale, and any other Button the generic scale.
void SetScale(Button* widget, float scale) {
  if (auto* title = dynamic_cast<TitleButton*>(widget)) {
    title->SetScaleVector(ZVector3(scale, scale, scale));
  } else if (auto* text = dynamic_cast<TextButton*>(widget)) {
    text->SetBaseScale(scale);
  } else {
    widget->SetScale(scale);
  }
}

// The widgets of the slots, in the order given, empty slots left out.
std::vector<Button*> WidgetsOf(FrontendTask& frontend, std::initializer_list<int> slots) {
  std::vector<Button*> widgets;
  for (int slot : slots)
    if (Button* widget = frontend.GetItem(slot)) widgets.push_back(widget);
  return widgets;
}

}  // namespace

void SetWidgetText(Button* widget, const char* text, unsigned flags) {
  // Only TitleButton and TextButton take text; any other widget is left untouched. A TextButton
  // always uses the bar-centred layout and ignores the alignment flags.
  if (auto* title = dynamic_cast<TitleButton*>(widget)) {
    title->SetText(text, TextAlignment(flags), FontOf(flags));
  } else if (auto* button = dynamic_cast<TextButton*>(widget)) {
    button->SetText(text, MenuText::kBarCentred, FontOf(flags));
  }
}

Button* MakeWidget(FrontendTask& frontend, const WidgetRow& row) {
  Button* widget = frontend.CreateWidget(row.type);
  if (!widget) return nullptr;
  widget->SetTarget(row.target);
  if (row.from) widget->SetPosition(*row.from);
  // The fields use sentinels: select 0, a negative delay or a non-positive scale keep the widget's
  // own value. A delay of 0 is still applied.
  if (row.select != 0) widget->SetSelectMessage(row.select, row.selectParam);
  if (row.arrive >= 0) widget->SetArriveDelay(row.arrive);
  if (row.leave >= 0) widget->SetLeaveDelay(row.leave);
  if (row.scale > 0.0f) SetScale(widget, row.scale);
  // These two setters run for every row, so a row without the flag actively sets the behaviour
  // off.
  widget->SetInputOnlyWhenActive((row.flags & kWidgetWaits) != 0);
  widget->SetKeepsFocusAfterSelect((row.flags & kWidgetKeepsFocus) != 0);
  if (row.flags & kWidgetDisabled) widget->SetDisabled(true);
  // A text id without a text leaves the widget's text as it is.
  ZString text;
  // A literal text wins over a text id when a row has both.
  if (row.text) {
    SetWidgetText(widget, row.text, row.flags);
  } else if (row.textId != 0 && GetGameText(row.textId, &text)) {
    SetWidgetText(widget, text, row.flags);
  }
  // Only a TitleButton can take the label colour; the flag does nothing on other types.
  if (row.flags & kWidgetLabelColour) {
    if (auto* title = dynamic_cast<TitleButton*>(widget)) title->SetTextColour(kLabelColour);
  }
  return widget;
}

Button* PlaceWidget(FrontendTask& frontend, const WidgetRow& row) {
  Button* widget = MakeWidget(frontend, row);
  if (widget) frontend.SetItem(row.slot, widget);
  return widget;
}

SlotCursor::SlotCursor(FrontendTask& frontend, int firstSlot) : m_frontend(frontend), m_slot(firstSlot) {}

Button* SlotCursor::Place(WidgetRow row) {
  while (!m_full && m_slot <= FrontendTask::kSlotCount && m_frontend.GetItem(m_slot)) ++m_slot;
  if (!m_full && m_slot > FrontendTask::kSlotCount) {
    // Once set, m_full is never cleared, so the warning is logged once and every later call
    // returns null at once.
    m_full = true;
    g_GlobalApp_LogContext.Warning().PrintF(
        "Front End Task : screen %d has no free slot - widgets left out\n", m_frontend.GetScreen());
  }
  if (m_full) return nullptr;
  row.slot = m_slot;
  return PlaceWidget(m_frontend, row);
}

int PlaceWidgets(FrontendTask& frontend, std::initializer_list<WidgetRow> rows) {
  int placed = 0;
  for (const WidgetRow& row : rows)
    if (PlaceWidget(frontend, row)) ++placed;
  return placed;
}

void PlaceTitleLines(FrontendTask& frontend, int textId, const WidgetRow& first, const WidgetRow& second) {
  ZString text;
  const bool found = GetGameText(textId, &text);
  ZString head;
  ZString rest;
  FrontendTask::SplitAtFirstSpace(text, &head, &rest);
  // Both widgets are placed even when the text id has no text; they only stay without the split
  // text.
  Button* firstLine = PlaceWidget(frontend, first);
  Button* secondLine = PlaceWidget(frontend, second);
  if (!found) return;
  if (firstLine) SetWidgetText(firstLine, head, first.flags);
  if (secondLine) SetWidgetText(secondLine, rest, second.flags);
}

void LinkWidgets(const std::vector<Button*>& widgets, bool wrap) {
  const size_t count = widgets.size();
  if (count < 2) return;
  for (size_t i = 0; i < count; ++i) {
    // Neighbours are taken modulo the count. With three widgets and wrap, widget 2 leads down to
    // (2+1)%3 = 0 and widget 0 up to (0+3-1)%3 = 2. Without wrap the ends' outer links are not
    // set.
    if (i + 1 < count || wrap) widgets[i]->SetNeighbour(Button::kDown, widgets[(i + 1) % count]);
    if (i > 0 || wrap) widgets[i]->SetNeighbour(Button::kUp, widgets[(i + count - 1) % count]);
  }
}

void LinkRing(FrontendTask& frontend, std::initializer_list<int> slots) {
  LinkWidgets(WidgetsOf(frontend, slots), true);
}

void LinkColumn(FrontendTask& frontend, std::initializer_list<int> slots) {
  LinkWidgets(WidgetsOf(frontend, slots), false);
}

void LinkLeftRight(Button* left, Button* right) {
  if (!left || !right) return;
  // With only two widgets, both left and right on each one lead to the other, so either direction
  // switches between them.
  left->SetNeighbour(Button::kRight, right);
  left->SetNeighbour(Button::kLeft, right);
  right->SetNeighbour(Button::kLeft, left);
  right->SetNeighbour(Button::kRight, left);
}

void FocusWidget(FrontendTask& frontend, Button* widget) {
  if (!widget) return;
  frontend.SetFocusWidget(widget);
  widget->SetFocus(true);
}

void FocusSlot(FrontendTask& frontend, int slot) { FocusWidget(frontend, frontend.GetItem(slot)); }

int CountSlotWidgets(const FrontendTask& frontend) {
  int count = 0;
  // Slots are numbered from 1 up to and including kSlotCount.
  for (int slot = 1; slot <= FrontendTask::kSlotCount; ++slot)
    if (frontend.GetItem(slot)) ++count;
  return count;
}

void CountScreenWidgets(FrontendTask& frontend) { frontend.SetButtonCount(CountSlotWidgets(frontend)); }

bool IsMusicOn() { return g_GameApp && g_GameApp->m_MusicOn; }

void SwitchToMenuMusic(FrontendTask& frontend) {
  if (IsMusicOn()) {
    // When music is on the request is sent. When it is off, MSG_MUSIC_READY is posted instead, so
    // whatever waits for the ready message is still released; the water message is posted in both
    // cases.
    frontend.SendMessage(MSG_PLAY_MUSIC, 0, nullptr);
  } else {
    frontend.PostMessage(MSG_MUSIC_READY, 0, nullptr);
  }
  frontend.PostMessage(MSG_WATER_FRONT_END, 0, nullptr);
}

namespace {
// With sound off this gives null, so loading and unloading a bank quietly does nothing.
IAudioResources* Banks() { return g_GameApp && g_GameApp->m_NoSound ? nullptr : g_AudioResourceManager; }
}  // namespace

void UnloadSoundBank(const char* bank) {
  if (IAudioResources* audio = Banks()) audio->UnloadBank(bank);
}

void LoadSoundBank(const char* bank) {
  if (IAudioResources* audio = Banks()) audio->LoadBank(bank);
}

int ReadGameInt(int id, int fallback) {
  int index = 0;
  int value = fallback;
  // The presence test comes first so GetInt is called only for an existing id; the found index
  // itself is not used.
  if (!g_GameDataStore || !g_GameDataStore->FindIndex(id, &index)) return fallback;
  return g_GameDataStore->GetInt(id, &value) ? value : fallback;
}

float ReadGameFloat(int id, float fallback) {
  int index = 0;
  float value = fallback;
  if (!g_GameDataStore || !g_GameDataStore->FindIndex(id, &index)) return fallback;
  return g_GameDataStore->GetFloat(id, &value) ? value : fallback;
}

void WriteGameInt(int id, int value) {
  // The value goes through an int32_t so that the pointer handed to SetValue addresses a 32-bit
  // int.
  const int32_t stored = value;
  if (g_GameDataStore) g_GameDataStore->SetValue(GameDataStore::kKindInt, id, false, &stored);
}

ZString MenuCaption(const ZString& text) {
  // For example, "big_wave" becomes "BIG WAVE".
  ZString caption = text;
  caption.ToUpper();
  FrontendTask::ReplaceChar(&caption, '_', ' ');
  return caption;
}
