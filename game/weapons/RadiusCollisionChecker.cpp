/*
 * A collision circle entity. With an owner handle set, each accepted contact is forwarded to the
 * owner's OnCollision. Without one, the touched entities and their points are recorded until the
 * next enabled Update clears them. SetRadius and SetEnabled work together: the radius is always
 * stored but becomes a shape only while the checker is enabled, and enabling applies the stored
 * radius again.
 */
#include "weapons/RadiusCollisionChecker.h"

#include <algorithm>

#include "app/IGraphicalResources.h"
#include "tasks/EntityRegistry.h"

namespace {
BaseEntity* MakeChecker(int) { return new RadiusCollisionChecker(); }
const EntityRegistration c_registration(
    {RadiusCollisionChecker::kProbeTypeId, RadiusCollisionChecker::kCharacterTypeId},
    &MakeChecker);
}  // namespace

RadiusCollisionChecker::RadiusCollisionChecker() {
  m_position.Set(0.0f, 0.0f, 0.0f);
  SetRadius(0.0f);
  SetEnabled(true);
}

RadiusCollisionChecker::~RadiusCollisionChecker() = default;

const char* RadiusCollisionChecker::GetName() { return "Radius Collision Checker"; }

// The debug dot's scale is radius / 8, so a radius of 16 gives 2. The masks are reset on every
// call, so any custom masks must be set after the last SetRadius.
void RadiusCollisionChecker::SetRadius(float radius) {
  m_radius = radius;
  if (m_instance != -1 && g_GraphicalResourceManager) {
    g_GraphicalResourceManager->SetScale(m_instance, radius / 8.0f);
  }
  if (m_enabled) {
    m_shape.SetCircle(radius);
    m_shape.SetMasks(0, kDefaultCollidesWith);
  }
}

void RadiusCollisionChecker::SetEnabled(bool enabled) {
  m_enabled = enabled;
  if (enabled) {
    SetRadius(m_radius);
  } else {
    // The stored radius is kept, and enabling again restores the circle.
    m_shape.SetNone();
  }
}

void RadiusCollisionChecker::AddIgnoredType(int typeId) {
  // The search is linear; a type already in the list is not added again.
  if (std::find(m_ignoredTypes.begin(), m_ignoredTypes.end(), typeId) == m_ignoredTypes.end()) {
    m_ignoredTypes.push_back(typeId);
  }
}

void RadiusCollisionChecker::SetVisible(bool visible) {
  if (!g_GraphicalResourceManager) return;
  // An existing dot is always deleted first, so showing the dot twice leaves a single instance.
  if (m_instance != -1) {
    g_GraphicalResourceManager->DeleteInstance(m_instance);
    m_instance = -1;
  }
  if (visible) {
    g_GraphicalResourceManager->CreateInstance(kDebugSprite, &m_instance);
    // Rescales the new dot, and re-applies the shape if the checker is enabled.
    SetRadius(m_radius);
  }
}

void RadiusCollisionChecker::OnCollision(BaseEntity* other, const ZVector3* point,
                                         const ZVector3* normal) {
  if (!m_enabled || !IsAlive() || !other) return;
  if (std::find(m_ignoredTypes.begin(), m_ignoredTypes.end(), other->GetTypeId()) !=
      m_ignoredTypes.end()) {
    return;
  }
  // A non-zero handle means an owner was set. If that owner is gone, the contact is dropped rather
  // than recorded, and a contact with the owner itself is never forwarded.
  if (m_owner.GetHandle() != 0) {
    BaseEntity* owner = m_owner.Get();
    if (owner && other != owner) owner->OnCollision(other, point, normal);
    return;
  }
  m_touched.push_back(other);
  // A missing point is stored as the origin, so both lists stay the same length and share indices.
  m_contactPoints.push_back(point ? *point : ZVector3(0.0f, 0.0f, 0.0f));
}

void RadiusCollisionChecker::Update(int) {
  // A disabled checker keeps its lists as they are; an enabled one clears them each update, so
  // readers see only the contacts since the last update.
  if (!m_enabled) return;
  if (m_instance != -1 && g_GraphicalResourceManager) {
    g_GraphicalResourceManager->SetPosition(m_instance, m_position);
  }
  m_touched.clear();
  m_contactPoints.clear();
}
