/*
 * Extends the row with a pad picture and a hint text. SetPlayer and Refresh both lead into
 * SetControl, which runs the row's SetControl, makes the hint text whenever it is missing and then
 * calls ShowPad. ShowPad reads the display player's press button number and decides between the
 * key text and the picture.
 */
#include "frontend/ControlMapperDisplay.h"

#include "ZString.h"
#include "app/IGraphicalResources.h"
#include "frontend/TextEntity.h"
#include "frontend/WidgetParts.h"
#include "tasks/EntityRegistry.h"

namespace {
BaseEntity* MakeControlMapperDisplay(int) { return new ControlMapperDisplay(); }
const EntityRegistration c_registration({ControlMapperDisplay::kTypeId}, &MakeControlMapperDisplay);

// The shoulder buttons' names, and the pad picture's frame of each face
// button.
const char* const kShoulderNames[4] = {"L2", "R2", "L1", "R1"};
// Indexed by the button number minus 4, so button 4 shows frame 1 and button 7 shows frame 2.
constexpr uint8_t kFaceFrames[4] = {1, 3, 0, 2};
}  // namespace

ControlMapperDisplay::ControlMapperDisplay() { CreateInstance(kPadPicture, kPadBin); }

ControlMapperDisplay::~ControlMapperDisplay() { KillPart(m_hint); }

TextEntity* ControlMapperDisplay::GetHintText() const { return m_hint.Get<TextEntity>(); }

void ControlMapperDisplay::Release() {
  // The hint is flagged as not alive and its ref is reset before the row's own Release kills the
  // other two texts.
  if (BaseEntity* hint = m_hint.Get()) hint->SetAlive(false);
  m_hint.Reset();
  ControlMapperButton::Release();
}

void ControlMapperDisplay::SetPlayer(int player) {
  if (player < 0 || player >= kPlayers) return;
  // m_displayPlayer is separate from the row's m_player, so ShowKey's text and colour still follow
  // m_player while ShowPad follows this value.
  m_displayPlayer = player;
  SetControl(m_action);
}

void ControlMapperDisplay::Refresh() { SetControl(m_action); }

void ControlMapperDisplay::SetControl(int pressMessage) {
  ControlMapperButton::SetControl(pressMessage);
  // Checked on each call, so a hint the world has purged is made again on the next SetControl.
  if (!m_hint.Get()) {
    if (auto* hint = dynamic_cast<TextEntity*>(CreateEntity(TextEntity::kTypeId))) {
      hint->SetAlignment(TextEntity::kAlignLeft);
      ZString text;
      if (GetGameText(kHintText, &text)) hint->SetText(text, 0, 1.0f);
      hint->SetScale(0.5f, 0.5f, 0.5f);
      hint->SetColour(kTextColour);
      m_hint = EntityRef(hint);
    }
  }
  ShowPad();
}

void ControlMapperDisplay::ShowPad() {
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  TextEntity* key = GetKeyText();
  const int32_t button = m_bindings[m_displayPlayer].press.input.objectIndex;
  // Example: button 2 shows "L1" and hides the picture; button 5 hides the key text, shows the
  // picture at frame 3; button 9 hides the key text and shows the picture at its previous frame.
  const bool shoulder = button >= 0 && button < 4;
  if (shoulder && key) key->SetText(kShoulderNames[button], 0, 1.0f);
  if (key) key->SetVisible(shoulder);
  // Without graphics or an instance, only the key text is updated.
  if (!graphics || m_instance == -1) return;
  if (button >= 4 && button < 8) graphics->SetFrame(m_instance, kFaceFrames[button - 4]);
  graphics->SetVisible(m_instance, !shoulder);
}

void ControlMapperDisplay::Update(int ms) {
  ControlMapperButton::Update(ms);
  if (!IsAlive()) return;
  if (TextEntity* hint = GetHintText()) hint->SetPosition(m_position.x + 44.0f, m_position.y, m_position.z);
}
