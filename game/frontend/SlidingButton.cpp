/*
 * Drives one player's marker on the team screen. Input moves a slot index and switches between
 * human and computer. Each Update lays out the pictures around the eased position and writes the
 * choice into the game data store. SetPlayer must run before the arrows and the number get
 * colours, and before Update writes any game value, because the default player 4 is outside 0-3. A
 * picture handle stays -1 when its creation fails, and every later use checks for that.
 */
#include "frontend/SlidingButton.h"

#include "app/IAudioResources.h"
#include "app/IGraphicalResources.h"
#include "frontend/FrontendState.h"
#include "frontend/TextEntity.h"
#include "tasks/EntityRegistry.h"
#include "tasks/GameDataStore.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"

namespace {

// Distance in x from the target to each side slot; both GetSlotPosition and the empty-slot
// pictures in Update use it.
constexpr float kSlotStep = 100.0f;
constexpr float kEaseRate = 10.9f;

BaseEntity* MakeSlidingButton(int) { return new SlidingButton(); }
// Registers the factory under the type id so the registry can build this button; the factory
// ignores its int argument.
const EntityRegistration c_registration({SlidingButton::kTypeId}, &MakeSlidingButton);

IGraphicalResources* Graphics() { return g_GraphicalResourceManager; }

// Writes an int game value, and does nothing when there is no data store.
void SetInt(int id, int32_t value) {
  if (g_GameDataStore) g_GameDataStore->SetValue(GameDataStore::kKindInt, id, false, &value);
}

}  // namespace

SlidingButton::SlidingButton() {
  m_leaveDelay = kLeaveDelay;
  IGraphicalResources* graphics = Graphics();
  if (graphics) {
    // Only the first button built in the run sets the render bins; later ones reuse them.
    if (FrontendState::First(FrontendState::kSlidingButtonBins)) {
      graphics->SetBin(kEmptySlot, 31);
      graphics->SetBin(kMarker, 41);
      graphics->SetBin(kArrow, 41);
      graphics->SetBin(kFullSlot, 32);
    }
    const ZVector3 slotScale(1.19f, 0.85f, 0.85f);
    for (int32_t* slot : {&m_leftSlot, &m_rightSlot}) {
      if (graphics->CreateInstance(kEmptySlot, slot)) graphics->SetScale(*slot, slotScale);
    }
    // Arrows 1 and 3 take frame 1 of the arrow picture. Arrows 2 and 3 start hidden until SetFocus
    // shows them for a player other than 0.
    for (int i = 0; i < 4; ++i) {
      if (!graphics->CreateInstance(kArrow, &m_arrows[i])) continue;
      if (i == 1 || i == 3) graphics->SetFrame(m_arrows[i], 1);
      if (i >= 2) graphics->SetVisible(m_arrows[i], false);
      graphics->SetScale(m_arrows[i], 0.9f);
    }
    graphics->CreateInstance(kFullSlot, &m_fullSlot);
    if (graphics->CreateInstance(kMarker, &m_instance)) {
      graphics->SetFrame(m_instance, kHumanFrame);
      graphics->SetScale(m_instance, 0.8f);
    }
  }
  // A failed or mistyped creation leaves m_number empty; every use goes through GetNumber, which
  // then yields null.
  if (auto* number = dynamic_cast<TextEntity*>(CreateEntity(TextEntity::kTypeId))) {
    number->SetScale(1.0f, 1.0f, 1.0f);
    m_number = EntityRef(number);
  }
}

SlidingButton::~SlidingButton() {
  if (IGraphicalResources* graphics = Graphics()) {
    for (int32_t* sprite : {&m_leftSlot, &m_rightSlot, &m_arrows[0], &m_arrows[1], &m_arrows[2],
                            &m_arrows[3], &m_fullSlot}) {
      // Each handle is set back to -1, so a second pass deletes nothing.
      if (*sprite != -1) graphics->DeleteInstance(*sprite);
      *sprite = -1;
    }
  }
  KillNumber();
}

TextEntity* SlidingButton::GetNumber() const { return dynamic_cast<TextEntity*>(m_number.Get()); }

void SlidingButton::KillNumber() {
  if (BaseEntity* number = m_number.Get(); number && g_GameRoot) g_GameRoot->KillEntity(number);
  m_number.Reset();
}

void SlidingButton::Release() {
  KillNumber();
  Button::Release();
}

void SlidingButton::SetPlayer(int32_t player) {
  m_player = player;
  // The player is stored even when out of range, but then nothing is coloured; the default value 4
  // ends here.
  if (player < 0 || player > 3) return;
  IGraphicalResources* graphics = Graphics();
  for (int i = 0; i < 4 && graphics; ++i) {
    if (m_arrows[i] != -1) graphics->SetColour(m_arrows[i], kPlayerColours[i < 2 ? player : 0]);
  }
  if (TextEntity* number = GetNumber()) {
    // One digit plus its terminator: player 2 gives "3".
    const char text[2] = {static_cast<char>('1' + player), 0};
    number->SetText(text, 0, 1.0f);
    number->SetColour(kPlayerColours[player]);
  }
}

void SlidingButton::SetHuman(bool human) {
  m_human = human;
  if (m_instance != -1 && Graphics()) Graphics()->SetFrame(m_instance, human ? kHumanFrame : kComputerFrame);
}

ZVector3 SlidingButton::GetSlotPosition() const {
  ZVector3 position = m_target;
  if (m_slot == kSlotLeft) position.x -= kSlotStep;
  if (m_slot == kSlotRight) position.x += kSlotStep;
  return position;
}

void SlidingButton::SetFocus(bool focused, int index) {
  if (index >= 0 && index < 4) m_focusFlags[index] = focused ? 1 : 0;
  if (IGraphicalResources* graphics = Graphics()) {
    // Player 0 shows or hides arrows 0 and 1; any other player shows or hides arrows 2 and 3.
    const int first = m_player == 0 ? 0 : 2;
    for (int i = first; i < first + 2; ++i)
      if (m_arrows[i] != -1) graphics->SetVisible(m_arrows[i], focused);
  }
  Button::SetFocus(focused, index);
}

void SlidingButton::Slide(int32_t slot) {
  // Returning on an unchanged slot keeps presses at the ends silent: left while in the left slot
  // asks for the left slot again.
  if (slot == m_slot) return;
  m_slot = slot;
  if (g_AudioResourceManager) g_AudioResourceManager->PlaySound("MenuSlide", &m_position);
}

Button* SlidingButton::HandleInput(Message* message) {
  if (m_state == kButtonNone) return this;
  if (m_state == kButtonLeaving || m_state == kButtonLeavingAfterSelect) return nullptr;
  const int player = message->param;
  // Right goes from the left slot to the middle, and from the middle or the right to the right;
  // left mirrors this. Both return before the Button's handling, even with param 0. Fire switches
  // human and computer and then falls through, so with param 0 the Button sees it too.
  if (player == m_player || player == 0) {
    switch (message->id) {
      case MSG_INPUT_RIGHT_PRESSED:
        Slide(m_slot == kSlotLeft ? kSlotMiddle : kSlotRight);
        return this;
      case MSG_INPUT_LEFT_PRESSED:
        Slide(m_slot == kSlotRight ? kSlotMiddle : kSlotLeft);
        return this;
      case MSG_INPUT_FIRE_PRESSED:
        SetHuman(!m_human);
        break;
      default:
        break;
    }
  }
  if (player != 0) return this;
  return Button::HandleInput(message);
}

void SlidingButton::UpdateArriving(int ms) {
  // Easing starts only once the arrive delay reaches zero; when EaseTowards returns true the
  // button has arrived and becomes active.
  m_arriveDelay -= ms;
  if (m_arriveDelay > 0) return;
  if (EaseTowards(GetSlotPosition(), kEaseRate, ms)) m_state = kButtonActive;
}

void SlidingButton::UpdateLeaving(int ms) {
  Button::UpdateLeaving(ms);
  if (m_leaveDelay <= 0 || !Graphics()) return;
  // Alpha follows the remaining delay: 230 of 460 ms left gives 127. The guard above keeps a
  // negative delay out of the cast.
  const uint8_t fade[4] = {255, 255, 255, static_cast<uint8_t>(m_leaveDelay * 255 / kLeaveDelay)};
  for (int32_t slot : {m_leftSlot, m_rightSlot})
    if (slot != -1) Graphics()->SetColour(slot, fade);
}

void SlidingButton::Update(int ms) {
  if (!IsAlive()) return;
  IGraphicalResources* graphics = Graphics();
  if (graphics) {
    // The empty slots sit beside the target, not the moving position, so they stay put while the
    // marker slides.
    const ZVector3 left(m_target.x - kSlotStep, m_target.y, m_target.z);
    const ZVector3 right(m_target.x + kSlotStep, m_target.y, m_target.z);
    if (m_leftSlot != -1) graphics->SetPosition(m_leftSlot, left);
    if (m_rightSlot != -1) graphics->SetPosition(m_rightSlot, right);
  }
  // An active button keeps easing to its slot every frame, which is how a slide animates; other
  // states use the general motion.
  if (m_state == kButtonActive) {
    EaseTowards(GetSlotPosition(), kEaseRate, ms);
  } else {
    UpdateMotion(ms);
  }
  // Read again so that a button that ended during the motion step writes no positions or game
  // values.
  if (!IsAlive()) return;
  const ZVector3& p = m_position;
  if (graphics) {
    if (m_instance != -1) graphics->SetPosition(m_instance, ZVector3(p.x - 12.6f, p.y + 3.5f, p.z));
    const float arrowX[4] = {p.x - 55.0f, p.x + 55.0f, p.x - 80.0f, p.x + 80.0f};
    for (int i = 0; i < 4; ++i)
      if (m_arrows[i] != -1) graphics->SetPosition(m_arrows[i], ZVector3(arrowX[i], p.y, p.z));
    if (m_fullSlot != -1) graphics->SetPosition(m_fullSlot, p);
  }
  if (TextEntity* number = GetNumber()) number->SetPosition(p.x + 11.34f, p.y, p.z);
  if (m_player >= 0 && m_player <= 3) {
    // Example: player 2 as a computer in the right slot writes 1000007 = 2 and 1000011 = 1. In the
    // middle slot both values are 0, whatever m_human is.
    SetInt(kGameValueTeam + m_player, m_slot == kSlotLeft ? 1 : (m_slot == kSlotRight ? 2 : 0));
    SetInt(kGameValueComputer + m_player, !m_human && m_slot != kSlotMiddle ? 1 : 0);
  }
}
