/*
 * Runs the wall between the halves as a state machine that Update advances. Open picks a random
 * gap above the higher water and sends the closed meeting point toward it. Update then parts the
 * edges, holds the gap, and Close or Lock slam it shut. Slam, CloseStep and CheckWater all change
 * the shared gap edges, speed and slam count. Apply runs at the end of every update to rebuild the
 * collision shape and the model's segments. Every sound plays through ReplaceSound, which stops
 * the current one first, so a wall holds one movement sound at a time.
 */
#include "entities/DividerEntity.h"

#include <algorithm>

#include "app/IAudioResources.h"
#include "app/IGraphicalResources.h"
#include "entities/GameMath.h"
#include "tasks/EntityRegistry.h"
#include "tasks/GameDataStore.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"

// Shared by all walls, so only the first wall built with a graphics manager sets the model's
// render bin; ResetStatics clears it.
bool DividerEntity::c_binSet = false;

namespace {
constexpr int kValueOpenDuration = 1000002;
constexpr int kValueSmallestGap = 7000012;
constexpr int kValueLargestGap = 7000013;
constexpr int kLeftWater = 1326;
constexpr int kRightWater = 1327;
// Below the top the gap keeps this margin; above the water, the second.
constexpr float kTopMargin = 40.0f;
constexpr float kWaterMargin = 50.0f;
constexpr float kAcceleration = 0.001f;  // units per ms per ms
constexpr float kMeetingSpeed = 0.05f;   // units per ms
constexpr float kGrowthSpeed = 0.15f;    // units per ms

BaseEntity* MakeDivider(int) { return new DividerEntity(); }
// Makes the registry build a DividerEntity for type 1111; the factory ignores its int argument.
const EntityRegistration c_registration({DividerEntity::kTypeId}, &MakeDivider);
}  // namespace

DividerEntity::DividerEntity() {
  m_shape.SetMasks(kCategoryDivider, 0);
  if (IGraphicalResources* graphics = g_GraphicalResourceManager) {
    if (!c_binSet) {
      graphics->SetBin(kModel, kRenderBin);
      c_binSet = true;
    }
    // Apply touches the model only when this handle is not -1.
    graphics->CreateInstance(kModel, &m_instance);
    if (m_instance != -1) graphics->SetPosition(m_instance, m_position);
  }
  // Without a data store the defaults stay: 10000 ms open and a gap of 60 to 160.
  if (g_GameDataStore) {
    g_GameDataStore->GetInt(kValueOpenDuration, &m_openDuration);
    g_GameDataStore->GetFloat(kValueSmallestGap, &m_smallestGap);
    g_GameDataStore->GetFloat(kValueLargestGap, &m_largestGap);
  }
  // Both gap edges start at 0, so the first Apply builds the closed wall: one box from 200 down to
  // -200.
  Apply();
}

DividerEntity::~DividerEntity() { StopSound(); }

bool DividerEntity::AnnounceRemoval() { return true; }

const char* DividerEntity::GetName() { return "Divider"; }

void DividerEntity::GetStatus(DividerStatus* status) const {
  if (!status) return;
  status->open = m_state == kOpen || m_state == kOpening || m_state == kMovingToGap ? 1 : 0;
  status->gapTop = m_openTop;
  status->gapBottom = m_openBottom;
  status->height = m_height;
  status->halfThickness = kHalfThickness;
}

float DividerEntity::HigherWaterLevel() {
  float right = kNoWaterLevel, left = kNoWaterLevel;
  if (g_GameRoot) {
    // Each water's id goes in the param and its level comes back through the pointer; the higher
    // one wins.
    g_GameRoot->SendMessage(MSG_GET_WATER_LEVEL, kRightWater, &right);
    g_GameRoot->SendMessage(MSG_GET_WATER_LEVEL, kLeftWater, &left);
  }
  return std::max(right, left);
}

void DividerEntity::ReplaceSound(const char* name) {
  StopSound();
  if (g_AudioResourceManager) m_movementSound = g_AudioResourceManager->PlaySound(name);
}

void DividerEntity::StopSound() {
  // A handle of 0 means no sound; it is zeroed even without an audio manager, so no later stop
  // uses an old handle.
  if (m_movementSound != 0 && g_AudioResourceManager) {
    g_AudioResourceManager->StopSound(m_movementSound);
  }
  m_movementSound = 0;
}

// Example at height 400 with water at 0: the highest top is 160 and the lowest bottom 50, which
// leaves 110 of room, enough for the smallest gap of 60.
bool DividerEntity::Open() {
  if (m_state != kClosed) return false;
  const float w = HigherWaterLevel();
  const float highestTop = m_height * 0.5f - kTopMargin;
  const float lowestBottom = w + kWaterMargin;
  // When even the smallest gap does not fit between the two margins, the wall stays closed and the
  // call returns false.
  if (highestTop - lowestBottom < m_smallestGap) return false;
  // The bottom is drawn so the smallest gap still fits under the highest top; with the numbers
  // above and a random 0.5, it is 50 + 0.5 * 50 = 75.
  m_openBottom = lowestBottom + RandomUnit() * ((highestTop - m_smallestGap) - lowestBottom);
  const float lowestTop = m_openBottom + m_smallestGap;
  // With bottom 75 the top ranges from 135 to min(160, 75 + 160) = 160. The outer max keeps the
  // range from turning negative.
  const float highest = std::max(std::min(highestTop, m_openBottom + m_largestGap), lowestTop);
  m_openTop = lowestTop + RandomUnit() * (highest - lowestTop);
  // The zero speed and zero slam count start a fresh slam cycle, which Update's opening branch
  // counts.
  m_state = kMovingToGap;
  m_openTime = 0;
  m_speed = 0.0f;
  m_slamCount = 0;
  m_slamVolume = 1.0f;
  ReplaceSound("DividerMovement");
  return true;
}

// Resets the slam cycle, so Update's closing branch runs CloseStep until kSlams slams.
void DividerEntity::Close() {
  m_speed = 0.0f;
  m_slamCount = 0;
  m_slamVolume = 1.0f;
  m_state = kClosing;
  ReplaceSound("DividerMovement");
  if (g_GameRoot) g_GameRoot->SendMessage(MSG_DIVIDER_CLOSING, 0, nullptr);
}

// Unlocking only marks the wall released; Update then shrinks it. Locking while open or opening
// starts a fresh slam cycle that the locked state continues; from other states the count stays as
// it is.
void DividerEntity::Lock(bool lock) {
  if (!lock) {
    m_state = kReleased;
    return;
  }
  if (m_state == kOpen || m_state == kOpening) Close();
  m_state = kLocked;
}

// Each slam replays the slam sound at the current volume and then halves it, giving 1, 0.5 and
// 0.25 over three slams.
void DividerEntity::Slam(float gapTop, float gapBottom) {
  ReplaceSound("DividerSlamOpen");
  if (m_movementSound != 0 && g_AudioResourceManager) {
    g_AudioResourceManager->SetSoundVolume(m_movementSound, m_slamVolume);
  }
  m_slamVolume *= 0.5f;
  m_gapTop = gapTop;
  m_gapBottom = gapBottom;
  // The edges bounce back and accelerate again.
  m_speed = -m_speed * 0.5f;
  ++m_slamCount;
}

// The edges accelerate toward each other. After a slam the speed is negative, so they part until
// acceleration turns them back. Example: from rest with ms 16, speed becomes 0.016 and each edge
// moves 0.256.
void DividerEntity::CloseStep(int ms) {
  const float t = static_cast<float>(ms);
  m_speed += t * kAcceleration;
  m_gapTop -= t * m_speed;
  m_gapBottom += t * m_speed;
  // When the edges meet, both are pinned to the bottom edge so the gap is zero at each slam.
  if (m_gapBottom >= m_gapTop) Slam(m_gapBottom, m_gapBottom);
}

void DividerEntity::CheckWater() {
  const float floor = HigherWaterLevel() + kWaterMargin;
  // CheckWater only raises the bottom edge; water below it leaves the gap alone.
  if (floor <= m_gapBottom) return;
  m_gapBottom = floor;
  if (m_gapBottom > m_gapTop) {
    // The water passed the gap: shut at once, without slams.
    m_state = kClosed;
    m_gapBottom = m_gapTop;
  }
}

void DividerEntity::Update(int ms) {
  const float t = static_cast<float>(ms);
  switch (m_state) {
    case kClosed:
      // Stopping every frame while closed also ends a sound left running by CheckWater's instant
      // close.
      StopSound();
      break;
    case kOpen:
      CheckWater();
      // CheckWater may have shut the wall; the timer must not then run on, or Close would start
      // slamming again.
      if (m_state != kOpen) break;
      m_openTime += ms;
      // Only Open resets m_openTime.
      if (m_openTime > m_openDuration) Close();
      break;
    case kOpening:
      m_speed += t * kAcceleration;
      m_gapTop += t * m_speed;
      m_gapBottom -= t * m_speed;
      // On reaching the open top, Slam snaps both edges to the chosen gap and sends them back at
      // half speed; acceleration then parts them again.
      if (m_gapTop >= m_openTop) Slam(m_openTop, m_openBottom);
      // On the third slam the gap is held open, with its edges at the chosen top and bottom.
      if (m_slamCount > 2) m_state = kOpen;
      break;
    case kClosing:
      // The count is checked before moving, so closing ends on the update after the third slam,
      // with the edges together.
      if (m_slamCount >= kSlams) {
        m_state = kClosed;
        break;
      }
      CloseStep(ms);
      break;
    case kMovingToGap: {
      // The meeting point moves 0.05 units per ms toward the gap's middle. Example: from 0 to 105
      // with ms 16, each step is 0.8, so it arrives in 132 updates, starting the opening from
      // rest.
      const float middle = (m_openTop + m_openBottom) * 0.5f;
      const float step = t * kMeetingSpeed;
      const bool reached =
          m_gapTop <= middle ? m_gapTop + step >= middle : m_gapTop - step <= middle;
      if (reached) {
        m_gapTop = middle;
        m_state = kOpening;
        if (g_GameRoot) g_GameRoot->SendMessage(MSG_DIVIDER_OPENING, 0, nullptr);
      } else {
        m_gapTop += m_gapTop <= middle ? step : -step;
      }
      // Top and bottom stay equal while moving, so Apply keeps a single box.
      m_gapBottom = m_gapTop;
      break;
    }
    case kLocked:
      // Runs the closing movement until kSlams slams but never switches to closed. The height
      // grows 0.15 units per ms, so 400 to 480 takes about 534 ms.
      if (m_slamCount < kSlams) CloseStep(ms);
      m_height = std::min(m_height + t * kGrowthSpeed, kLockedHeight);
      break;
    case kReleased:
      // Shrinks at the same rate; once below 400 the height is snapped to 400 and the wall is
      // closed.
      m_height -= t * kGrowthSpeed;
      if (m_height < kHeight) {
        m_height = kHeight;
        m_state = kClosed;
      }
      break;
    default:
      break;
  }
  Apply();
}

void DividerEntity::Apply() {
  const float half = m_height * 0.5f;
  // Unequal edges give two boxes 16 wide, from the wall's top down to the gap's top and from the
  // gap's bottom down to the wall's bottom.
  if (m_gapTop != m_gapBottom) {
    m_shape.SetTwoBoxes(ZVector3(-kHalfWidth, half, 0.0f), ZVector3(kHalfWidth, m_gapTop, 0.0f),
                        ZVector3(-kHalfWidth, m_gapBottom, 0.0f),
                        ZVector3(kHalfWidth, -half, 0.0f));
  } else {
    m_shape.SetBox(ZVector3(-kHalfWidth, half, 0.0f), ZVector3(kHalfWidth, -half, 0.0f));
  }
  if (m_instance != -1 && g_GraphicalResourceManager) {
    g_GraphicalResourceManager->SetDividerPositions(m_instance, half, m_gapTop, m_gapBottom,
                                                    -half);
  }
}
