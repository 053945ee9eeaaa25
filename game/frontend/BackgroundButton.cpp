/*
 * The button's frame sprite instance is made on construction, and the frame's bin is set only when
 * FrontendState::First allows it. UpdateLeaving waits out the leave delay, then lifts the button
 * until it passes y 700 and stops being alive.
 */
#include "frontend/BackgroundButton.h"

#include <algorithm>

#include "app/IGraphicalResources.h"
#include "frontend/FrontendState.h"
#include "tasks/EntityRegistry.h"

namespace {
BaseEntity* MakeBackgroundButton(int) { return new BackgroundButton(); }
const EntityRegistration c_registration({BackgroundButton::kTypeId}, &MakeBackgroundButton);
}  // namespace

BackgroundButton::BackgroundButton() {
  if (IGraphicalResources* graphics = g_GraphicalResourceManager) {
    if (FrontendState::First(FrontendState::kBackgroundButtonBins)) graphics->SetBin(kFrame, kFrameBin);
    graphics->CreateInstance(kFrame, &m_instance);
  }
  m_position = ZVector3(0.0f, 22.0f, 0.0f);
  m_velocity = ZVector3(0.0f, 0.0f, 0.0f);
  ResetScale();
}

BackgroundButton::~BackgroundButton() = default;

const char* BackgroundButton::GetName() { return "Background Button"; }

void BackgroundButton::ResetScale() {
  m_value = kScale;
  m_scale = ZVector3(kScale, kScale, kScale);
}

void BackgroundButton::UpdateLeaving(int ms) {
  m_leaveDelay -= ms;
  if (m_leaveDelay > 0) return;
  m_velocity.z = 0.0f;
  // The rise speed grows by 24 units a second for each second and never drops below kSlowestRise.
  // The velocity is added once per call, without scaling by ms.
  m_velocity.y = std::max(kSlowestRise, m_velocity.y + static_cast<float>(ms) * 0.001f * 24.0f);
  m_position += m_velocity;
  if (m_position.y > 700.0f) Release();
}

void BackgroundButton::Release() { SetAlive(false); }
