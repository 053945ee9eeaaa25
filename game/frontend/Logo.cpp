/*
 * A two-half title logo Button. The left half uses the Button's own instance and the right half
 * has its own handle, and each Update places them kHalfOffset either side of the position, with an
 * optional sine wobble of the z rotation. Menu input is unblocked on the run's first activation
 * and again on every StartLeaving. Leaving speeds the logo up vertically away from y 0 and reports
 * gone once |y| passes 550.
 */
#include "frontend/Logo.h"

#include <cmath>
#include <numbers>

#include "app/IGraphicalResources.h"
#include "frontend/FrontendState.h"
#include "tasks/EntityRegistry.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"

namespace {
BaseEntity* MakeLogo(int) { return new Logo(); }
const EntityRegistration c_registration({Logo::kTypeId}, &MakeLogo);

void Unblock() {
  if (g_GameRoot) g_GameRoot->SendMessage(MSG_FE_UNBLOCK_INPUT, 0, nullptr);
}
}  // namespace

Logo::Logo() {
  if (IGraphicalResources* graphics = g_GraphicalResourceManager) {
    if (FrontendState::First(FrontendState::kLogoBins)) {
      for (uint32_t half : {kLeftHalf, kRightHalf}) {
        graphics->SetBin(half, kHalfBin);
        graphics->SetDepthWrite(half, false);
      }
    }
    graphics->CreateInstance(kLeftHalf, &m_instance);
    graphics->CreateInstance(kRightHalf, &m_rightHalf);
  }
  m_position = ZVector3(0.0f, 550.0f, 0.0f);
  m_value = 0.9f;
  m_velocity = ZVector3(0.0f, 0.0f, 0.0f);
}

Logo::~Logo() { DeleteRightHalf(); }

const char* Logo::GetName() { return "Logo"; }

void Logo::DeleteRightHalf() {
  if (m_rightHalf != -1 && g_GraphicalResourceManager) g_GraphicalResourceManager->DeleteInstance(m_rightHalf);
  m_rightHalf = -1;
}

void Logo::Update(int ms) {
  Button::Update(ms);
  if (!IsAlive()) return;
  if (m_state == kButtonActive && FrontendState::First(FrontendState::kLogoFirstUnblock)) Unblock();
  if (m_wobble) {
    m_wobbleTime += ms;
    // The timer wraps into one 2000 ms period, so the phase stays bounded; at 500 ms the z
    // rotation is 0.2 x sin(pi/2) = 0.2.
    if (m_wobbleTime > kWobbleMs) m_wobbleTime -= kWobbleMs;
    m_rotation.z = 0.2f * std::sin(2.0f * std::numbers::pi_v<float> * static_cast<float>(m_wobbleTime) /
                                   static_cast<float>(kWobbleMs));
  }
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  if (!graphics) return;
  if (m_instance != -1) {
    const ZVector3 at(m_position.x - kHalfOffset, m_position.y, m_position.z);
    graphics->SetAllItems(m_instance, &at, &m_rotation, &m_scale, nullptr);
  }
  if (m_rightHalf != -1) {
    const ZVector3 at(m_position.x + kHalfOffset, m_position.y, m_position.z);
    graphics->SetAllItems(m_rightHalf, &at, &m_rotation, &m_scale, nullptr);
  }
}

void Logo::StartLeaving() {
  Unblock();
  m_velocity = ZVector3(0.0f, 0.0f, 0.0f);
  Button::StartLeaving();
}

void Logo::UpdateLeaving(int ms) {
  m_velocity.x = 0.0f;
  m_velocity.z = 0.0f;
  m_leaveDelay -= ms;
  if (m_leaveDelay <= 0) {
    const float step = 22.0f * static_cast<float>(ms) * 0.001f;
    // At 60 ms frames the step is 1.32, added to the velocity every frame, so the logo speeds up.
    // A y above 0 moves up, and a y at or below 0 moves down.
    m_velocity.y += m_position.y > 0.0f ? step : -step;
    m_position += m_velocity;
  }
  if (std::fabs(m_position.y) > 550.0f) {
    PostGone();
    Release();
  }
}

void Logo::Release() {
  SetAlive(false);
  DeleteRightHalf();
}
