/*
 * Builds the left or the right background tree from one flag. The constructor chooses the model,
 * scale vector, animation name, start pose and arrive target. Update keeps the wobble going by
 * playing it again once it has finished, and pushes position, rotation and scale to the model
 * instance. UpdateLeaving moves the tree outward until it passes x = 500 or -500, then releases
 * it.
 */
#include "frontend/TreeButton.h"

#include "app/IGraphicalResources.h"
#include "tasks/EntityRegistry.h"

namespace {

// The factory's argument is 1 for the left tree (1513), 0 for the right.
BaseEntity* MakeTree(int left) { return new TreeButton(left != 0); }
const EntityRegistration c_registration({TreeButton::kLeftTypeId, TreeButton::kRightTypeId}, &MakeTree);

}  // namespace

TreeButton::TreeButton(bool left)
    : m_scaleVector(left ? ZVector3(5.7f, 6.27f, 5.7f) : ZVector3(4.8f, 4.0f, 4.0f)),
      m_wobbleName(left ? kLeftWobble : kRightWobble),
      m_left(left) {
  const uint32_t model = left ? kLeftModel : kRightModel;
  if (left) {
    m_rotation = ZVector3(0.1f, 0.08f, 0.03f);
    m_position = ZVector3(-500.0f, 0.0f, 500.0f);
    m_target = ZVector3(-60.0f, 22.0f, -40.0f);
  } else {
    m_rotation = ZVector3(0.0f, 0.03f, 0.03f);
    m_position = ZVector3(500.0f, 0.0f, 500.0f);
    m_target = ZVector3(200.0f, -45.0f, 120.0f);
    m_value = 4.0f;
  }
  if (IGraphicalResources* graphics = g_GraphicalResourceManager) {
    graphics->SetBin(model, kModelBin);
    // The rotation is set only on a created instance; otherwise m_instance stays -1 and Update
    // does nothing.
    if (graphics->CreateInstance(model, &m_instance)) graphics->SetRotation(m_instance, m_rotation);
  }
  PlayWobble();
  m_arriveDelay = 0;
  m_leaveDelay = 0;
}

TreeButton::~TreeButton() = default;

const char* TreeButton::GetName() { return "TreeButton"; }

void TreeButton::PlayWobble() {
  // Reset first, so a failed play leaves -1 and Update never asks for that clip again.
  m_wobble = -1;
  if (m_instance != -1 && g_GraphicalResourceManager)
    g_GraphicalResourceManager->PlayAnimation(m_instance, m_wobbleName, &m_wobble, 1.0f, -1.0f);
}

void TreeButton::Update(int ms) {
  Button::Update(ms);
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  if (!graphics || m_instance == -1) return;
  if (m_wobble != -1 && graphics->IsAnimationFinished(m_instance, m_wobble)) PlayWobble();
  // A null colour is passed, so SetAllItems is given no colour for the model.
  graphics->SetAllItems(m_instance, &m_position, &m_rotation, &m_scaleVector, nullptr);
}

void TreeButton::PausedUpdate(int) {}

void TreeButton::StartLeaving() {
  m_velocity = ZVector3(0.0f, 0.0f, 0.0f);
  Button::StartLeaving();
}

void TreeButton::Release() { SetAlive(false); }

void TreeButton::UpdateLeaving(int ms) {
  m_leaveDelay -= ms;
  if (m_leaveDelay > 0) return;
  // k is the frame time in seconds. At 20 ms, k = 0.02: the right tree gains 0.4 of velocity and
  // tilts by 0.008 per frame, while the left tree gains 1.12 leftward.
  const float k = static_cast<float>(ms) * 0.001f;
  if (m_position.x > 0.0f) {
    m_velocity.x += 20.0f * k;
    m_rotation.z -= 20.0f * k * k;
  } else {
    m_velocity.x -= 20.0f * k * 2.8f;
  }
  // Velocity is added once per frame without scaling by time, so the motion accelerates frame by
  // frame.
  m_position.x += m_velocity.x;
  m_position.y += m_velocity.y;
  m_position.z += m_velocity.z;
  // Release only clears the alive flag.
  if (m_position.x > 500.0f || m_position.x < -500.0f) Release();
}
