/*
 * A screen-offset setting built as a Button, made of a picture sprite, four arrow sprites around
 * it, a hint text entity and a hint marker sprite. HandleInput toggles adjusting on fire, resets
 * on reset, and while adjusting keeps pressed directions in the bit mask m_held. Update moves the
 * offsets from that mask every other update while focused and adjusting, and animates the arrows'
 * distance and the picture's scale through two phases. ApplyOffsets is the one place offsets are
 * clamped, stored and passed to GameApp. Release and the destructor share DeleteParts, which
 * resets ids so that a second call does nothing.
 */
#include "frontend/ScreenAdjustButton.h"

#include <algorithm>
#include <cmath>

#include "ZString.h"
#include "app/GameApp.h"
#include "app/IAudioResources.h"
#include "app/IGraphicalResources.h"
#include "frontend/TextEntity.h"
#include "tasks/EntityRegistry.h"
#include "tasks/GameDataStore.h"
#include "tasks/GameRoot.h"
#include "tasks/InputTask.h"
#include "tasks/MessageIds.h"

namespace {

constexpr uint8_t kArrowColour[4] = {178, 70, 0, 255};
// A quarter turn about z, -π/2 radians.
constexpr float kQuarterTurn = -1.5707964f;
// At 0.002 per ms, a full sweep from 0 to 1 takes 500 ms.
constexpr float kPhaseRate = 0.002f;

BaseEntity* MakeScreenAdjustButton(int) { return new ScreenAdjustButton(); }
const EntityRegistration c_registration({ScreenAdjustButton::kTypeId}, &MakeScreenAdjustButton);

IGraphicalResources* Graphics() { return g_GraphicalResourceManager; }

// One swing step of a phase between 0 and 1 that turns round at each end.
void Swing(float& phase, bool& rising, int ms) {
  // Example: rising from 0.95 with ms = 33 adds 0.066, giving 1.016. The phase is clamped to 1 and
  // starts falling on the next step.
  const float step = static_cast<float>(ms) * kPhaseRate;
  if (rising) {
    phase += step;
    if (phase >= 1.0f) {
      phase = 1.0f;
      rising = false;
    }
  } else {
    phase -= step;
    if (phase <= 0.0f) {
      phase = 0.0f;
      rising = true;
    }
  }
}

// One rest step: the phase stops rising and falls to 0.
void Relax(float& phase, bool& rising, int ms) {
  rising = false;
  // Example: phase 0.3 with ms = 100 drops to 0.1, then to 0 on the next step.
  phase = std::max(0.0f, phase - static_cast<float>(ms) * kPhaseRate);
}

bool IsButtonHeld() {
  const InputTask* input = InputTask::GetInstance();
  // Only button 0 is asked. With no input task the answer is false, so Update clears m_held.
  return input && input->IsButtonHeld(0);
}

}  // namespace

ScreenAdjustButton::ScreenAdjustButton() {
  IGraphicalResources* graphics = Graphics();
  if (graphics) {
    // The bin is set on the resource before its instance is made.
    graphics->SetBin(kPicture, kPictureBin);
    graphics->CreateInstance(kPicture, &m_instance);
    const ZVector3 turned(0.0f, 0.0f, kQuarterTurn);
    for (int i = 0; i < 4; ++i) {
      graphics->CreateInstance(kArrow, &m_arrows[i]);
      if (m_arrows[i] == -1) continue;
      // All four arrows use one sprite. Up and down are turned a quarter turn, and up and right
      // take frame 1 so each pair points opposite ways.
      if (i == kArrowUp || i == kArrowDown) graphics->SetRotation(m_arrows[i], turned);
      if (i == kArrowUp || i == kArrowRight) graphics->SetFrame(m_arrows[i], 1);
      graphics->SetColour(m_arrows[i], kArrowColour);
    }
  }
  if (g_GameDataStore) {
    g_GameDataStore->GetInt(kGameValueOffsetX, &m_offsetX);
    g_GameDataStore->GetInt(kGameValueOffsetY, &m_offsetY);
  }
  // A stored value outside -31..31 is clamped and written back here, when the button is made.
  ApplyOffsets();

  float hintWidth = 0.0f;
  // The dynamic_cast means an entity that is not a TextEntity leaves the button with no hint.
  if (auto* text = dynamic_cast<TextEntity*>(CreateEntity(TextEntity::kTypeId))) {
    m_hintText = EntityRef(text);
    const uint8_t clear[4] = {255, 255, 255, 0};
    const uint8_t clearOutline[4] = {0, 0, 0, 0};
    text->SetAlignment(TextEntity::kAlignCentre);
    text->SetColour(clear);
    text->SetSecondColour(clearOutline);
    text->SetScale(0.6f, 0.6f, 1.0f);
    text->SetVisible(true);
    ZString hint("- ");
    ZString* words = nullptr;
    // Without a store or text, the hint is just "- ".
    if (g_GameDataStore && g_GameDataStore->GetString(kGameValueHint, &words) && words) hint += words->GetText();
    text->SetText(hint, 0, 1.2f);
    text->SetPosition(12.0f, -94.0f, 10.0f);
    hintWidth = static_cast<float>(text->GetWidth());
  }
  if (graphics && graphics->CreateInstance(kHintMarker, &m_hintMarker)) {
    const uint8_t clear[4] = {255, 255, 255, 0};
    graphics->SetColour(m_hintMarker, clear);
    // Places the marker left of the centred text, 14 beyond half its width at the text's 0.6
    // scale. Example: width 200 gives x = -60 - 14 = -74.
    graphics->SetPosition(m_hintMarker, ZVector3(-(hintWidth * 0.6f) / 2.0f - 14.0f, -96.0f, 0.0f));
    graphics->SetScale(m_hintMarker, ZVector3(1.0f, 1.0f, 1.0f));
    graphics->SetFrame(m_hintMarker, 1);
    graphics->SetVisible(m_hintMarker, true);
  }
}

ScreenAdjustButton::~ScreenAdjustButton() { DeleteParts(); }

TextEntity* ScreenAdjustButton::GetHintText() const {
  return dynamic_cast<TextEntity*>(m_hintText.Get());
}

void ScreenAdjustButton::DeleteParts() {
  IGraphicalResources* graphics = Graphics();
  if (m_instance != -1) {
    if (graphics) {
      graphics->DeleteInstance(m_instance);
      for (int32_t& arrow : m_arrows) {
        if (arrow != -1) graphics->DeleteInstance(arrow);
        arrow = -1;
      }
    }
    m_instance = -1;
  }
  // Killing the text needs g_GameRoot; the reference is reset either way.
  if (BaseEntity* text = m_hintText.Get(); text && g_GameRoot) g_GameRoot->KillEntity(text);
  m_hintText.Reset();
  if (m_hintMarker != -1) {
    if (graphics) graphics->DeleteInstance(m_hintMarker);
    m_hintMarker = -1;
  }
}

void ScreenAdjustButton::Release() {
  DeleteParts();
  // Release clears the alive flag itself rather than calling Button::Release.
  SetAlive(false);
}

void ScreenAdjustButton::ApplyOffsets() {
  // Example: a stored 40 becomes 31, and -50 becomes -31.
  m_offsetX = std::clamp(m_offsetX, -kLargestOffset, kLargestOffset);
  m_offsetY = std::clamp(m_offsetY, -kLargestOffset, kLargestOffset);
  if (g_GameDataStore) {
    g_GameDataStore->SetInt(kGameValueOffsetX, m_offsetX);
    g_GameDataStore->SetInt(kGameValueOffsetY, m_offsetY);
  }
  // The offsets are passed negated: x = 3 gives SetScreenOffset(-3, ...).
  if (g_GameApp) g_GameApp->SetScreenOffset(-m_offsetX, -m_offsetY);
}

void ScreenAdjustButton::ResetOffset() {
  m_offsetX = 0;
  m_offsetY = 0;
  ApplyOffsets();
}

Button* ScreenAdjustButton::HandleInput(Message* message) {
  // Returning this keeps input at this button, and null is returned while leaving. With
  // m_inputOnlyWhenActive set, messages are ignored until the state is active.
  if (m_state == kButtonNone) return this;
  if (m_state == kButtonLeaving || m_state == kButtonLeavingAfterSelect) return nullptr;
  if (m_inputOnlyWhenActive && m_state != kButtonActive) return this;
  switch (message->id) {
    case MSG_INPUT_FIRE_PRESSED:
      // Clearing the mask means no direction carries over into the new mode.
      m_held = 0;
      m_adjusting = !m_adjusting;
      if (g_AudioResourceManager) g_AudioResourceManager->PlaySound("MenuSelect", &m_position);
      return this;
    case MSG_INPUT_RESET_PRESSED:
      m_held = 0;
      if (g_AudioResourceManager) g_AudioResourceManager->PlaySound("MenuSelect");
      ResetOffset();
      return this;
    default:
      break;
  }
  // Only when not adjusting do directions reach the Button's handling and move the focus.
  if (!m_adjusting) return Button::HandleInput(message);
  switch (message->id) {
    case MSG_INPUT_LEFT_PRESSED:
      m_held |= kHeldLeft;
      break;
    case MSG_INPUT_RIGHT_PRESSED:
      m_held |= kHeldRight;
      break;
    case MSG_INPUT_UP_PRESSED:
      m_held |= kHeldUp;
      break;
    case MSG_INPUT_DOWN_PRESSED:
      m_held |= kHeldDown;
      break;
    case MSG_INPUT_LEFT_RELEASED:
      m_held &= ~kHeldLeft;
      break;
    case MSG_INPUT_RIGHT_RELEASED:
      m_held &= ~kHeldRight;
      break;
    case MSG_INPUT_UP_RELEASED:
      m_held &= ~kHeldUp;
      break;
    case MSG_INPUT_DOWN_RELEASED:
      m_held &= ~kHeldDown;
      break;
    default:
      break;
  }
  // While adjusting, every message stays with this button.
  return this;
}

void ScreenAdjustButton::SetHintAlpha(int32_t alpha) {
  m_hintAlpha = alpha;
  // Callers keep alpha within 0-255 (Update caps at 255 or sets 0), so the narrowing keeps the
  // value.
  const uint8_t a = static_cast<uint8_t>(alpha);
  if (TextEntity* text = GetHintText()) {
    const uint8_t fill[4] = {255, 255, 255, a};
    const uint8_t outline[4] = {0, 0, 0, a};
    text->SetColour(fill);
    text->SetSecondColour(outline);
  }
  if (m_hintMarker != -1 && Graphics()) {
    const uint8_t marker[4] = {255, 255, 255, a};
    Graphics()->SetColour(m_hintMarker, marker);
  }
}

float ScreenAdjustButton::SwingArrows(int ms) {
  Swing(m_arrowPhase, m_arrowPhaseRising, ms);
  // sin of a phase in 0..1 runs from 0 to about 0.841, giving a distance of 50 to about 62.6.
  return 50.0f + 15.0f * std::sin(m_arrowPhase);
}

float ScreenAdjustButton::RelaxArrows(int ms) {
  Relax(m_arrowPhase, m_arrowPhaseRising, ms);
  // At rest the phase is used directly: phase 0.5 gives 57.5, phase 0 gives 50.
  return 50.0f + 15.0f * m_arrowPhase;
}

void ScreenAdjustButton::SetPictureScale() {
  // Gives a scale from 1 up to about 1.168.
  const float scale = 1.0f + 0.2f * std::sin(m_picturePhase);
  m_scale = ZVector3(scale, scale, scale);
  if (Graphics()) Graphics()->SetScale(m_instance, m_scale);
}

void ScreenAdjustButton::PulsePicture(int ms) {
  Swing(m_picturePhase, m_picturePhaseRising, ms);
  SetPictureScale();
}

void ScreenAdjustButton::RelaxPicture(int ms) {
  Relax(m_picturePhase, m_picturePhaseRising, ms);
  SetPictureScale();
}

void ScreenAdjustButton::Update(int ms) {
  Button::Update(ms);
  // Any update in which IsButtonHeld answers false drops all held directions.
  if (!IsButtonHeld()) m_held = 0;
  // After DeleteParts the picture id is -1, so nothing animates and SetPictureScale is never
  // reached without an instance.
  if (m_instance == -1) return;
  float offset;
  if (m_focused && m_adjusting) {
    // The hint fades in by 32 per update and reaches 255 after eight updates.
    SetHintAlpha(std::min(m_hintAlpha + 32, 255));
    offset = SwingArrows(ms);
    RelaxPicture(ms);
    // The counter is tested before it increments, so offsets move on every other update, whatever
    // ms is. Example: up held for 10 updates adds 5 to y.
    if ((m_frameCounter++ & 1u) == 0) {
      if (m_held & kHeldUp) ++m_offsetY;
      if (m_held & kHeldDown) --m_offsetY;
      if (m_held & kHeldLeft) ++m_offsetX;
      if (m_held & kHeldRight) --m_offsetX;
      ApplyOffsets();
    }
  } else if (m_focused) {
    // Without adjusting, the hint disappears at once rather than fading out.
    SetHintAlpha(0);
    PulsePicture(ms);
    offset = RelaxArrows(ms);
  } else {
    RelaxPicture(ms);
    offset = RelaxArrows(ms);
  }
  if (IGraphicalResources* graphics = Graphics()) {
    const ZVector3& p = m_position;
    // The order matches the Arrow enum: left, up, right, down.
    const ZVector3 places[4] = {ZVector3(p.x - offset, p.y, p.z), ZVector3(p.x, p.y + offset, p.z),
                                ZVector3(p.x + offset, p.y, p.z), ZVector3(p.x, p.y - offset, p.z)};
    for (int i = 0; i < 4; ++i)
      if (m_arrows[i] != -1) graphics->SetPosition(m_arrows[i], places[i]);
  }
}
