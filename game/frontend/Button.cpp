/*
 * Implements the front-end button's flight and input. Update runs the current state's motion, then
 * copies position and scale to the sprite instance. Arriving waits out m_arriveDelay and eases
 * towards m_target until it is close enough to become active. Leaving waits out m_leaveDelay,
 * accelerates away and, once far enough out in z, posts MSG_BUTTON_GONE and releases itself.
 * HandleInput turns fire into the select message and directions into a focus move to a neighbour
 * held through EntityRef; derived widgets override the virtual steps these methods call.
 */
#include "frontend/Button.h"

#include <cmath>

#include "app/IAudioResources.h"
#include "app/IGraphicalResources.h"
#include "tasks/EntityRegistry.h"
#include "tasks/GameDataStore.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"

namespace {

constexpr float kArriveRate = 10.0f;
constexpr float kArrivedWithin = 0.005f;

BaseEntity* MakeButton(int) { return new Button(); }
const EntityRegistration c_registration({Button::kTypeId}, &MakeButton);

bool Within(float a, float b) { return std::fabs(a - b) <= kArrivedWithin; }

}  // namespace

Button::Button() : m_selectMessage(MSG_BUTTON_SELECTED) {
  m_rotation = ZVector3(0.0f, 0.0f, 0.0f);
  m_velocity = ZVector3(0.0f, 0.0f, 0.0f);
  m_scale = ZVector3(1.0f, 1.0f, 1.0f);
  m_position = ZVector3(kStartX, kStartY, kStartZ);
  m_shape.SetNone();
}

Button::~Button() = default;

const char* Button::GetName() { return "Button"; }

void Button::UpdateMotion(int ms) {
  switch (m_state) {
    case kButtonArriving:
      UpdateArriving(ms);
      break;
    case kButtonLeaving:
      UpdateLeaving(ms);
      break;
    case kButtonLeavingAfterSelect:
      UpdateLeavingAfterSelect(ms);
      break;
    default:
      break;
  }
}

void Button::Update(int ms) {
  if (!IsAlive()) return;
  UpdateMotion(ms);
  // A button released during its own motion step has m_instance -1 here, so nothing is sent to a
  // deleted instance.
  if (m_instance != -1 && g_GraphicalResourceManager)
    g_GraphicalResourceManager->SetAllItems(m_instance, &m_position, nullptr, &m_scale, nullptr);
}

void Button::PausedUpdate(int ms) { Update(ms); }

bool Button::EaseTowards(const ZVector3& target, float rate, int ms) {
  // Each frame covers ms x 0.001 x rate of the remaining gap: at rate 10 and 10 ms that is a
  // tenth, so a gap of 100 on x gives moves of 10, then 9, and so on, never overshooting while ms
  // x rate stays at or under 1000.
  const float t = static_cast<float>(ms) * 0.001f;
  m_velocity.x = t * (target.x - m_position.x) * rate;
  m_velocity.y = t * (target.y - m_position.y) * rate;
  m_velocity.z = t * (target.z - m_position.z) * rate;
  m_position.x += m_velocity.x;
  m_position.y += m_velocity.y;
  m_position.z += m_velocity.z;
  return Within(target.x, m_position.x) && Within(target.y, m_position.y) &&
         Within(target.z, m_position.z);
}

void Button::UpdateArriving(int ms) {
  m_arriveDelay -= ms;
  if (m_arriveDelay > 0) return;
  if (EaseTowards(m_target, kArriveRate, ms)) m_state = kButtonActive;
}

void Button::PostGone() {
  if (g_GameRoot) g_GameRoot->PostMessage(MSG_BUTTON_GONE, 0, this);
}

void Button::UpdateLeaving(int ms) {
  m_leaveDelay -= ms;
  if (m_leaveDelay <= 0) {
    // Starting from rest at z 0 with 16 ms frames, the z velocity grows by 0.96 per frame, so the
    // button passes 500 after 32 frames.
    const float t = static_cast<float>(ms) * 0.001f;
    m_velocity.z += 60.0f * t;
    // A button above y 0 drifts further up; one at or below 0 drifts further down.
    if (m_position.y > 0.0f) {
      m_velocity.y += 16.0f * t;
    } else {
      m_velocity.y -= 17.0f * t;
    }
    m_position.x += m_velocity.x;
    m_position.y += m_velocity.y;
    m_position.z += m_velocity.z;
  }
  // This is checked on every call, delay or not, so a button already beyond 500 in z goes at once;
  // Release is virtual, so a derived widget's own clean-up runs.
  if (m_position.z > 500.0f || m_position.z < -500.0f) {
    PostGone();
    Release();
  }
}

void Button::UpdateLeavingAfterSelect(int ms) { UpdateLeaving(ms); }

void Button::StartLeaving() {
  m_state = m_focused ? kButtonLeavingAfterSelect : kButtonLeaving;
  // Any z velocity towards the viewer is dropped, and x and y reverse, so a button still arriving
  // heads back the way it came.
  if (m_velocity.z < 0.0f) m_velocity.z = 0.0f;
  m_velocity.x = -m_velocity.x;
  m_velocity.y = -m_velocity.y;
}

void Button::StartArriving() { m_state = kButtonArriving; }

void Button::Release() {
  if (m_instance != -1) {
    if (g_GraphicalResourceManager) g_GraphicalResourceManager->DeleteInstance(m_instance);
    m_instance = -1;
  }
  SetAlive(false);
}

void Button::SetFocus(bool focused, int) {
  m_focused = focused;
  // The view follows only a focus gained while the button is active and the game is unpaused; a
  // button at y 100 sets the view to -5.
  if (!focused || m_state != kButtonActive || !m_focusMovesView || !g_GameDataStore) return;
  int paused = 0;
  g_GameDataStore->GetInt(kGameValuePaused, &paused);
  if (paused == 0) g_GameDataStore->SetFloat(kGameValueView, -0.05f * m_position.y);
}

void Button::SetDisabled(bool disabled) { m_disabled = disabled; }

void Button::SetNeighbours(Button* left, Button* right, Button* up, Button* down) {
  m_neighbours[kLeft] = EntityRef(left);
  m_neighbours[kRight] = EntityRef(right);
  m_neighbours[kUp] = EntityRef(up);
  m_neighbours[kDown] = EntityRef(down);
}

void Button::SetNeighbour(Direction direction, Button* neighbour) {
  m_neighbours[direction] = EntityRef(neighbour);
}

Button* Button::GetNeighbour(Direction direction) const {
  return m_neighbours[direction].Get<Button>();
}

bool Button::DirectionOf(int messageId, Direction* direction) {
  switch (messageId) {
    case MSG_INPUT_UP_PRESSED:
      *direction = kUp;
      return true;
    case MSG_INPUT_DOWN_PRESSED:
      *direction = kDown;
      return true;
    case MSG_INPUT_LEFT_PRESSED:
      *direction = kLeft;
      return true;
    case MSG_INPUT_RIGHT_PRESSED:
      *direction = kRight;
      return true;
    default:
      return false;
  }
}

Button* Button::HandleInput(Message* message) {
  // State 0 keeps the focus without acting, and the leaving states hand it to nobody, so input
  // stops once the screen changes.
  if (m_state == kButtonNone) return this;
  if (m_state == kButtonLeaving || m_state == kButtonLeavingAfterSelect) return nullptr;
  if (m_inputOnlyWhenActive && m_state != kButtonActive) return this;
  if (message->id == MSG_INPUT_FIRE_PRESSED) {
    if (g_GameRoot) g_GameRoot->SendMessage(m_selectMessage, m_selectParam, nullptr);
    if (g_AudioResourceManager) g_AudioResourceManager->PlaySound("MenuSelect", &m_position);
    return m_keepsFocusAfterSelect ? this : nullptr;
  }
  Direction direction;
  if (!DirectionOf(message->id, &direction)) return this;
  Button* neighbour = GetNeighbour(direction);
  // A disabled neighbour blocks the move; it is not skipped in favour of one beyond it.
  if (!neighbour || neighbour->IsDisabled()) return this;
  if (g_AudioResourceManager)
    g_AudioResourceManager->PlaySound("MenuMove", &neighbour->GetPosition());
  SetFocus(false, 0);
  neighbour->SetFocus(true, 0);
  return neighbour;
}
