/*
 * Builds the paged game-mode list. Accepts filters the game-mode manager's modes by their unlocked
 * bit and the game type. Build collects the accepted indices and places at most kModesPerPage of
 * them from the current page. It then places the back entry and any page entries in the following
 * slots and links focus among them. Build is registered as the builder of kScreenId.
 */
#include "frontend/screens/ModeListScreen.h"

#include <cstdint>
#include <vector>

#include "app/GameServices.h"
#include "frontend/Button.h"
#include "frontend/FrontendScreens.h"
#include "frontend/FrontendTask.h"
#include "frontend/TextButton.h"
#include "frontend/TitleButton.h"
#include "frontend/screens/ScreenParts.h"
#include "tasks/GameDataStore.h"
#include "tasks/GameModeManager.h"
#include "tasks/MessageIds.h"

namespace {

constexpr int kGameTypeScreen = 15007;
constexpr int kFirstModeSlot = 3;
constexpr int kText = TextButton::kTypeId;
const ScreenRegistration c_modeList(ModeListScreen::kScreenId, &ModeListScreen::Build);

// A mode button's leave delay by slot: the lower ones leave last.
int ModeLeaveDelay(int slot) {
  // Example: slot 3 leaves after 580, slot 4 after 690, slot 5 after 580, and slots 6 and 7 after
  // 470.
  if (slot <= 4) return 110 * slot + 250;
  return slot == 5 ? 580 : 470;
}

}  // namespace

bool ModeListScreen::Accepts(int mode) {
  if (!g_GameModeManager) return false;
  const GameModeManager& modes = *g_GameModeManager;
  const int hidden = modes.GetModeHiddenId(mode);
  // Hidden ids outside 0-31 have no bit in the 32-bit set, and rejecting them keeps the shift
  // below the width.
  if (hidden < 0 || hidden > 31) return false;
  // With no stored value, only hidden id 0 is unlocked (the default is 1).
  const auto unlocked = static_cast<uint32_t>(ReadGameInt(kGameValueUnlockedModes, 1));
  if ((unlocked & (1u << hidden)) == 0) return false;
  switch (GetGameType()) {
    case 2:
      return modes.GetModeGameType(mode) == 2;
    case 3:
      if (modes.GetModeGameType(mode) != 0) return false;
      // A type-0 mode passes when player 2 is a person, or when the mode lets the computer play.
      return ReadGameInt(kGameValueSecondPerson, 0) != 0 || modes.GetModeCpuCanPlay(mode);
    default:
      return true;
  }
}

void ModeListScreen::Build(FrontendTask& fe) {
  fe.EnsureBackgroundButton();
  const ZVector3 titleFrom(20, 400, 350);
  PlaceTitleLines(fe, 3000087,
                  {.slot = 1, .type = TitleButton::kTypeId, .target = {0, 140, 10}, .from = titleFrom, .leave = 0},
                  {.slot = 2, .type = TitleButton::kTypeId, .target = {0, 110, 10}, .from = titleFrom, .leave = 150});

  std::vector<int> accepted;
  const int count = g_GameModeManager ? g_GameModeManager->GetModeCount() : 0;
  for (int mode = 0; mode < count; ++mode)
    if (Accepts(mode)) accepted.push_back(mode);
  // A negative page counts as page 0, and page 2 starts at accepted index 10.
  const size_t first = static_cast<size_t>(fe.GetModePage() < 0 ? 0 : fe.GetModePage()) * kModesPerPage;

  std::vector<Button*> modeButtons;
  int slot = kFirstModeSlot;
  // The page's modes take slots 3 to 7, and the next free slot goes to the back entry.
  for (size_t i = first; i < accepted.size() && i < first + kModesPerPage; ++i, ++slot) {
    const int mode = accepted[i];
    // Rows step 44 units down from y 65, so the fifth mode sits at 65 - 176 = -111.
    const float y = 65.0f - 44.0f * static_cast<float>(i - first);
    const ZString caption = MenuCaption(g_GameModeManager->GetModeText(mode));
    auto* button = dynamic_cast<TextButton*>(
        PlaceWidget(fe, {.slot = slot, .type = kText, .text = caption, .target = {0, y, 10},
                         .from = ZVector3(-500, y, 200), .select = MSG_FE_MODE_CHOSEN, .selectParam = mode,
                         .arrive = 100 * slot, .leave = ModeLeaveDelay(slot), .scale = 0.8f}));
    // A failed cast skips the button, but the loop still advances the slot, so each row keeps its
    // slot and height.
    if (!button) continue;
    button->SetBobPhase(static_cast<float>(slot) * kBobPhaseStep);
    modeButtons.push_back(button);
  }
  Button* back = PlaceWidget(fe, {.slot = slot++, .type = kText, .textId = 3000061, .target = {0, -170, 10},
                                  .from = ZVector3(0, -500, 500), .select = kGameTypeScreen});
  Button* previous = nullptr;
  if (fe.GetModePage() > 0) {
    previous = PlaceWidget(fe, {.slot = slot++, .type = kText, .textId = 3000063, .target = {-150, -150, 10},
                                .select = MSG_FE_MODE_PAGE_UP, .scale = 0.7f});
  }
  Button* next = nullptr;
  // The next-page entry appears only when accepted modes remain past this page, for example six
  // accepted on page 0.
  if (accepted.size() > first + kModesPerPage) {
    next = PlaceWidget(fe, {.slot = slot++, .type = kText, .textId = 3000064, .target = {150, -150, 10},
                            .select = MSG_FE_MODE_PAGE_DOWN, .scale = 0.7f});
  }

  // The modes and the back entry in a ring, the pages beside every mode.
  std::vector<Button*> ring = modeButtons;
  if (back) ring.push_back(back);
  LinkWidgets(ring, true);
  for (Button* button : modeButtons) {
    // Previous or next is null here when that page does not exist.
    button->SetNeighbour(Button::kLeft, previous);
    button->SetNeighbour(Button::kRight, next);
  }
  // From a page entry the way leads back into the list.
  Button* firstMode = modeButtons.empty() ? back : modeButtons.front();
  if (previous) previous->SetNeighbours(nullptr, firstMode, nullptr, back);
  if (next) next->SetNeighbours(firstMode, nullptr, nullptr, back);

  FocusWidget(fe, firstMode);
  CountScreenWidgets(fe);
  fe.SetBackScreen(kGameTypeScreen);
  fe.WipeScreenIn(0);
  fe.PostMessage(kMusicCueMenus, 0, nullptr);
}
