/*
 * Shows a character model that grows each frame until it reaches full scale. The constructor
 * creates the first model at scale 0.26. SetCharacter replaces the model, restarts growth from 0
 * and starts the idle clip. Update raises m_value before Button::Update copies the scale to the
 * instance.
 */
#include "frontend/CharacterButton.h"

#include <algorithm>

#include "app/IGraphicalResources.h"
#include "tasks/EntityRegistry.h"

namespace {
BaseEntity* MakeCharacterButton(int) { return new CharacterButton(); }
const EntityRegistration c_registration({CharacterButton::kTypeId}, &MakeCharacterButton);
}  // namespace

CharacterButton::CharacterButton() {
  m_position = ZVector3(0.0f, 0.0f, 0.0f);
  m_value = kStartScale;
  m_scale = ZVector3(kStartScale, kStartScale, kStartScale);
  m_velocity = ZVector3(0.0f, 0.0f, 0.0f);
  if (g_GraphicalResourceManager) g_GraphicalResourceManager->CreateInstance(kFirstModel, &m_instance);
}

CharacterButton::~CharacterButton() = default;

void CharacterButton::SetCharacter(int characterType) {
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  if (m_instance != -1 && graphics) graphics->DeleteInstance(m_instance);
  m_instance = -1;
  m_animation = -1;
  m_value = 0.0f;
  if (!graphics) return;
  // Only 1201 and 1208 create a model; any other type leaves m_instance at -1, so no clip is asked
  // for.
  if (characterType == 1201) graphics->CreateInstance(kFirstModel, &m_instance);
  if (characterType == 1208) graphics->CreateInstance(kSecondModel, &m_instance);
  if (m_instance != -1) graphics->PlayAnimation(m_instance, kIdleClip, &m_animation, 1.0f, -1.0f);
}

void CharacterButton::Update(int ms) {
  // A 16 ms frame adds 0.0048, so growth from 0 reaches the 0.3 cap after about one second, and
  // min holds it there.
  m_value = std::min(m_value + static_cast<float>(ms) * 0.001f * kGrowth, kFullScale);
  m_scale = ZVector3(m_value, m_value, m_value);
  Button::Update(ms);
}

void CharacterButton::Release() { SetAlive(false); }
