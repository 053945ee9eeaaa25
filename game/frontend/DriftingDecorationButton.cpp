/*
 * A menu-background entity that the registry creates for its type id. The constructor draws three
 * random numbers for its picture, row and start. Update then moves it right each frame, wraps it
 * and sends its wavy position to the graphics manager.
 */
#include "frontend/DriftingDecorationButton.h"

#include <cmath>

#include "app/IGraphicalResources.h"
#include "frontend/FrontendState.h"
#include "tasks/EntityRegistry.h"
#include "win/kernel.h"

namespace {
BaseEntity* MakeDecoration(int) { return new DriftingDecorationButton(); }
const EntityRegistration c_registration({DriftingDecorationButton::kTypeId}, &MakeDecoration);
}  // namespace

DriftingDecorationButton::DriftingDecorationButton() {
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  if (graphics && FrontendState::First(FrontendState::kDecorationBins)) {
    for (uint32_t i = 0; i < 3; ++i) {
      graphics->SetBin(kFirstPicture + i, 1);
      graphics->SetDepthWrite(kFirstPicture + i, false);
    }
  }
  const int a = zwin_rand();
  const int b = zwin_rand();
  const int d = zwin_rand();
  if (graphics) graphics->CreateInstance(kFirstPicture + static_cast<uint32_t>(b % 3), &m_instance);
  m_value = kScale;
  // Example: a = 300 gives row 20, so y is 260 and the speed is 38 + 42 x 20 / 140 = 44 units a
  // second.
  const int row = a % 140;
  m_position = ZVector3(static_cast<float>(d % 800 - 400), static_cast<float>(row + 240), -290.0f);
  m_velocity = ZVector3(38.0f + 42.0f * static_cast<float>(row) / 140.0f, 0.0f, 0.0f);
  m_target = m_position;
  m_state = kButtonActive;
}

DriftingDecorationButton::~DriftingDecorationButton() = default;

void DriftingDecorationButton::PausedUpdate(int) {}

void DriftingDecorationButton::Update(int ms) {
  if (!IsAlive()) return;
  if (m_state == kButtonLeaving || m_state == kButtonLeavingAfterSelect) {
    SetAlive(false);
    return;
  }
  // The step scales with the frame time: 16 ms at speed 44 moves 0.704 units.
  m_position.x += static_cast<float>(ms) * 0.001f * m_velocity.x;
  if (m_position.x > kWrapX) m_position.x = -kWrapX;
  // With no instance (-1) or no manager, the position still advances but nothing is drawn.
  if (m_instance == -1 || !g_GraphicalResourceManager) return;
  const ZVector3 at(m_position.x, m_position.y + 3.0f * std::sin(m_position.x / 30.0f), m_position.z);
  const ZVector3 scale(kScale, kScale, kScale);
  g_GraphicalResourceManager->SetAllItems(m_instance, &at, nullptr, &scale, nullptr);
}
