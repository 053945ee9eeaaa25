/*
 * Turns a picture about z by a fixed step on each Update and ends at once when leaving. SetSprite
 * must run first; without a picture, Update only does the Button's part.
 */
#include "frontend/SpinningButton.h"

#include "app/IGraphicalResources.h"
#include "tasks/EntityRegistry.h"

namespace {
BaseEntity* MakeSpinningButton(int) { return new SpinningButton(); }
const EntityRegistration c_registration({SpinningButton::kTypeId}, &MakeSpinningButton);
}  // namespace

SpinningButton::SpinningButton() = default;

SpinningButton::~SpinningButton() = default;

void SpinningButton::SetSprite(uint32_t resourceId) {
  if (IGraphicalResources* graphics = g_GraphicalResourceManager) {
    graphics->SetBin(resourceId, 1);
    // The earlier instance is deleted so that repeated calls keep only one picture.
    if (m_instance != -1) graphics->DeleteInstance(m_instance);
    m_instance = -1;
    graphics->CreateInstance(resourceId, &m_instance);
  }
  m_scale = ZVector3(1.5f, 1.5f, 1.5f);
  m_spinAngle = 0.0f;
}

void SpinningButton::Update(int ms) {
  Button::Update(ms);
  if (m_instance == -1 || !g_GraphicalResourceManager) return;
  // The step ignores ms, so the turning speed follows the frame rate; the angle is never wrapped.
  m_spinAngle += kSpinPerFrame;
  g_GraphicalResourceManager->SetRotation(m_instance, ZVector3(0.0f, 0.0f, m_spinAngle));
}

void SpinningButton::UpdateLeaving(int) {
  PostGone();
  Release();
}
