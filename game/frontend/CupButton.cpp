/*
 * Plays the cup's clips in phases. In phase 0 the update adds up time until it passes the start
 * delay, then plays "cup_a". In any later phase, while an animation handle is set, it plays
 * "cup_b" whenever the graphics manager reports that handle finished.
 */
#include "frontend/CupButton.h"

#include "app/IGraphicalResources.h"
#include "tasks/EntityRegistry.h"

namespace {
BaseEntity* MakeCupButton(int) { return new CupButton(); }
const EntityRegistration c_registration({CupButton::kTypeId}, &MakeCupButton);
}  // namespace

CupButton::CupButton() { CreateInstance(kCup, kCupBin); }

CupButton::~CupButton() = default;

void CupButton::Play(const char* clip) {
  // A clip the model lacks leaves no animation to wait for.
  m_animation = -1;
  if (g_GraphicalResourceManager) g_GraphicalResourceManager->PlayAnimation(m_instance, clip, &m_animation, 1.0f, -1.0f);
}

void CupButton::Update(int ms) {
  Button::Update(ms);
  // Without a model instance or a graphics manager, no time is counted and no clip is played.
  if (!IsAlive() || m_instance == -1 || !g_GraphicalResourceManager) return;
  if (m_phase == 0) {
    m_elapsed += ms;
    if (m_elapsed > m_startDelay) {
      Play("cup_a");
      m_phase = 1;
    }
  } else if (m_animation != -1 && g_GraphicalResourceManager->IsAnimationFinished(m_instance, m_animation)) {
    Play("cup_b");
    m_phase = 2;
  }
}
