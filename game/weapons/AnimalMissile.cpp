/*
 * Defines a spinning missile that squeaks when it bounces, and an empty missile subclass. The
 * constructor sets up shape, spin, scale, a random frame, lifetime and collision masks, Update
 * spins the missile after BaseMissile's flight, and OnBounced plays the sound. Only AnimalMissile
 * is registered, and the registration passes BaseMissile::ReadSide as its reader.
 */
#include "weapons/AnimalMissile.h"

#include "app/IAudioResources.h"
#include "app/IGraphicalResources.h"
#include "tasks/EntityRegistry.h"
#include "win/kernel.h"

namespace {
constexpr int kSpinSteps = 30;
constexpr float kSpinRange = 8.0f;

BaseEntity* MakeAnimal(int) { return new AnimalMissile(); }
const EntityRegistration c_registration({AnimalMissile::kTypeId}, &MakeAnimal,
                                        &BaseMissile::ReadSide);
}  // namespace

// --- AnimalMissile ---

AnimalMissile::AnimalMissile() {
  m_collisionRadius = kRadius;
  m_shape.SetCircle(kRadius);
  m_position.Set(0.0f, 0.0f, 0.0f);
  m_velocity.Set(0.0f, 0.0f, 0.0f);
  m_rotation.Set(0.0f, 0.0f, 0.0f);
  const int r = zwin_rand();
  // With r % 30 = 0 the rate is (0 - 0.5) x 8 = -4; with 15 it is 0; with 29 it is about 3.73.
  m_spinRate = (static_cast<float>(r % kSpinSteps) / kSpinSteps - 0.5f) * kSpinRange;
  SetScale(kScale);
  // The low two bits pick frame 0 to 3.
  const int frame = zwin_rand() & 3;
  if (g_GraphicalResourceManager && m_instance != -1) {
    g_GraphicalResourceManager->SetScale(m_instance, kScale);
    g_GraphicalResourceManager->SetFrame(m_instance, static_cast<uint8_t>(frame));
  }
  m_lifetimeMs = kLifetimeMs;
  m_shape.SetMasks(kCategory, kCollidesWith);
}

const char* AnimalMissile::GetName() { return "Animal Missile"; }

void AnimalMissile::Update(int ms) {
  BaseMissile::Update(ms);
  // The spin adds up in radians after the base flight update, so each frame's turn scales with its
  // length in ms.
  m_rotation.z += static_cast<float>(ms) * 0.001f * m_spinRate;
  if (g_GraphicalResourceManager && m_instance != -1) {
    g_GraphicalResourceManager->SetRotation(m_instance, m_rotation);
  }
}

void AnimalMissile::OnBounced() {
  if (g_AudioResourceManager) g_AudioResourceManager->PlaySound("CuteAnimal", &m_position);
}

// --- PostalMissile ---

PostalMissile::PostalMissile() = default;

PostalMissile::~PostalMissile() = default;

const char* PostalMissile::GetName() { return "Postal Missile"; }
