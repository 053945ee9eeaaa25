/*
 * Runs the shield bubble's life. The constructor makes a hidden, spinning model with no shape, and
 * ActivateForSide stores the side, starts the timer and sends the protection message. Each Update
 * keeps the spin looping, moves the bubble above the side's boat, and counts the timer down
 * through blinking, deactivation and death. Activate and Deactivate are each guarded by m_active,
 * so repeated calls send their message only once.
 */
#include "weapons/ShieldEntity.h"

#include "app/IGraphicalResources.h"
#include "tasks/EntityRegistry.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"

namespace {
BaseEntity* MakeShield(int) { return new ShieldEntity(); }
const EntityRegistration c_registration({ShieldEntity::kTypeId}, &MakeShield);
}  // namespace

ShieldEntity::ShieldEntity() {
  CreateInstance(kResource, kRenderBin);
  if (IGraphicalResources* graphics = g_GraphicalResourceManager; graphics && m_instance != -1) {
    graphics->SetScale(m_instance, kScale);
    graphics->SetVisible(m_instance, false);
  }
  // The spin clip's handle is kept so Update can restart the clip once it reports finished.
  PlayClip("ShieldSpin", &m_spinAnimation, -1.0f);
  m_shape.SetNone();
}

ShieldEntity::~ShieldEntity() = default;

const char* ShieldEntity::GetName() { return "Shield"; }

// Every clip call is skipped when there is no graphics manager or no model instance.
void ShieldEntity::PlayClip(const char* clip, int32_t* handle, float blend) {
  if (g_GraphicalResourceManager && m_instance != -1) {
    g_GraphicalResourceManager->PlayAnimation(m_instance, clip, handle, 1.0f, blend);
  }
}

void ShieldEntity::ActivateForSide(int side) {
  m_side = side;
  Activate();
}

void ShieldEntity::Activate() {
  if (m_active) return;
  m_active = true;
  // The timer is reset only on the change from inactive to active; activating again while active
  // leaves it running.
  m_timeLeftMs = kLifeMs;
  int32_t clip = -1;
  PlayClip("ShieldScaleUp", &clip, 0.0f);
  SetVisible(true);
  if (g_GameRoot) g_GameRoot->SendMessage(MSG_SHIELD_ON, m_side, nullptr);
}

void ShieldEntity::Deactivate() {
  if (!m_active) return;
  m_active = false;
  int32_t clip = -1;
  PlayClip("ShieldScaleDown", &clip, 0.0f);
  if (g_GameRoot) g_GameRoot->SendMessage(MSG_SHIELD_OFF, m_side, nullptr);
}

void ShieldEntity::Update(int ms) {
  IGraphicalResources* graphics = m_instance != -1 ? g_GraphicalResourceManager : nullptr;
  if (graphics && graphics->IsAnimationFinished(m_instance, m_spinAnimation)) {
    PlayClip("ShieldSpin", &m_spinAnimation, -1.0f);
  }
  // Round the side's boat (the query carries the side's low byte); where
  // nobody answers, the boat is taken to be where it was.
  ZVector3 boat(m_position.x, m_position.y - kAboveBoat, m_position.z);
  if (g_GameRoot) g_GameRoot->SendMessage(MSG_GET_PLAYER_POSITION, m_side & 0xFF, &boat);
  // Adding kAboveBoat back undoes the pre-fill, so an unanswered query leaves the position
  // unchanged.
  m_position.Set(boat.x, boat.y + kAboveBoat, boat.z);
  if (graphics) {
    const ZVector3 scale(kScale, kScale, kScale);
    graphics->SetAllItems(m_instance, &m_position, nullptr, &scale, nullptr);
  }
  m_timeLeftMs -= ms;
  if (m_timeLeftMs < 0) {
    SetAlive(false);
  } else if (m_timeLeftMs < kOffAtMs) {
    SetVisible(true);
    Deactivate();
  } else if (m_timeLeftMs < kBlinkFromMs) {
    // Visible in the upper half of each period. For example, 4900 % 250 = 150 ≥ 125 is shown,
    // while 4800 % 250 = 50 is hidden.
    SetVisible(m_timeLeftMs % kBlinkPeriodMs >= kBlinkPeriodMs / 2);
  }
}
