/*
 * Entity type 1669 is registered with the factory, and a follower entity is made to track a
 * locator instance that hangs under a node of a host instance. Attach creates the locator once,
 * connects it under the node and places the follower straight away. Update then copies the
 * locator's world position and turn to the follower each frame. Unlink disconnects and deletes the
 * locator; the destructor only disconnects it and leaves the deletion to BaseEntity's destructor,
 * which runs next. The follower is fetched through its entity handle on every call.
 */
#include "entities/AnimationLinkEntity.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "FastTrig.h"
#include "app/IGraphicalResources.h"
#include "frontend/TextEntity.h"
#include "tasks/EntityRegistry.h"

namespace {
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTextScale = 1.8f;

// The factory's integer argument is not read.
BaseEntity* MakeLink(int) { return new AnimationLinkEntity(); }
const EntityRegistration c_registration({AnimationLinkEntity::kTypeId}, &MakeLink);

float RowLength(const float* row) {
  return std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]);
}
}  // namespace

// The fast polynomial is given only |x|, and the identity acos(-x) = pi - acos(x) covers negative
// x, so the result spans 0 to pi.
float ArcCos(float x) {
  const float angle = FastTrig::InvCos0(std::fabs(x));
  return x < 0.0f ? kPi - angle : angle;
}

AnimationLinkEntity::AnimationLinkEntity() { m_shape.SetNone(); }

AnimationLinkEntity::~AnimationLinkEntity() {
  if (m_instance != -1 && g_GraphicalResourceManager) {
    g_GraphicalResourceManager->ConnectInstances(m_instance, -1, "");
  }
}

const char* AnimationLinkEntity::GetName() { return "Animation Link Entity"; }

void AnimationLinkEntity::Attach(int32_t hostInstance, const char* nodeName,
                                 BaseEntity* follower, const ZVector3& offset, bool applyScale) {
  m_hostInstance = hostInstance;
  m_follower = EntityRef(follower);
  m_offset = offset;
  m_applyScale = applyScale ? 1 : 0;
  if (g_GraphicalResourceManager) {
    // The locator is created only on the first Attach; a later Attach reuses it and only
    // reconnects it under the new node.
    if (m_instance == -1) g_GraphicalResourceManager->CreateInstance(kLocatorResource, &m_instance);
    g_GraphicalResourceManager->ConnectInstances(m_instance, hostInstance, nodeName ? nodeName : "");
  }
  // This positions the follower at once; the follower's own Update then runs so it applies the new
  // position in the same call.
  Update(0);
  if (follower) follower->Update(0);
}

void AnimationLinkEntity::Unlink() {
  // Nothing happens if the link was never attached or was already unlinked.
  if (m_instance == -1) return;
  if (g_GraphicalResourceManager) {
    g_GraphicalResourceManager->ConnectInstances(m_instance, -1, "");
    g_GraphicalResourceManager->DeleteInstance(m_instance);
  }
  m_instance = -1;
  // With the instance at -1 and no follower, Update returns at its first check from now on.
  m_follower.Reset();
}

void AnimationLinkEntity::Update(int) {
  BaseEntity* follower = m_follower.Get();
  if (m_instance == -1 || !follower || !g_GraphicalResourceManager) return;
  ZMatrix43 transform;
  transform.SetIdentity();
  // If the transform cannot be read, the follower keeps its last placement.
  if (!g_GraphicalResourceManager->GetTransform(m_instance, &transform)) return;
  const float* r0 = transform[0];
  // The clamp keeps rounding from pushing the axis component outside acos's range. For example, an
  // x axis of (0, 1, 0) gives pi/2, which the sign test turns into 3pi/2; an x axis of (0, -1, 0)
  // stays at pi/2.
  float angle = ArcCos(std::clamp(r0[0], -1.0f, 1.0f));
  if (r0[1] > 0.0f) angle = 2.0f * kPi - angle;
  const ZVector3 position = transform.GetTranslation() + m_position + m_offset;
  follower->SetPosition(position);
  follower->SetRotation(0.0f, 0.0f, angle);
  const int type = follower->GetTypeId();
  if (m_applyScale && (type == TextEntity::kTypeId || type == TextEntity::kPopupTypeId)) {
    if (auto* text = dynamic_cast<TextEntity*>(follower)) {
      // Each row's length is the node's scale along that axis: a row of length 1 gives 1.8 for x
      // and y, while z is passed unscaled.
      text->SetScale(RowLength(transform[0]) * kTextScale, RowLength(transform[1]) * kTextScale,
                     RowLength(transform[2]));
    }
  }
}
