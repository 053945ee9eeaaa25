/*
 * Shows one sprite whose alpha tracks the leave delay while leaving, then announces that it is
 * gone and releases itself.
 */
#include "frontend/SpriteButton.h"

#include <algorithm>

#include "app/IGraphicalResources.h"
#include "tasks/EntityRegistry.h"

namespace {
BaseEntity* MakeSpriteButton(int) { return new SpriteButton(); }
const EntityRegistration c_registration({SpriteButton::kTypeId}, &MakeSpriteButton);
}  // namespace

SpriteButton::SpriteButton() {
  if (IGraphicalResources* graphics = g_GraphicalResourceManager) {
    graphics->SetBin(kSprite, kSpriteBin);
    graphics->CreateInstance(kSprite, &m_instance);
  }
  m_leaveDelay = kFadeMs;
}

SpriteButton::~SpriteButton() = default;

void SpriteButton::UpdateLeaving(int ms) {
  m_leaveDelay -= ms;
  // A delay of exactly 0 still draws one frame at alpha 0; only a negative delay ends the button.
  if (m_leaveDelay < 0) {
    PostGone();
    Release();
    return;
  }
  if (m_instance != -1 && g_GraphicalResourceManager) {
    // Example: 200 ms left gives 200 x 255 / 400 = 127; std::min caps longer delays at 255.
    const uint8_t colour[4] = {255, 255, 255, static_cast<uint8_t>(std::min(255, m_leaveDelay * 255 / kFadeMs))};
    g_GraphicalResourceManager->SetColour(m_instance, colour);
  }
}
