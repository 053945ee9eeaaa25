/*
 * Draws a score with two sprites per digit position, an upper one over a lower shadow, and counts
 * the shown value up towards a target in steps that grow with the gap. AddPoints and SetScore
 * change the target. Update advances the shown value and calls Redraw, which formats it through
 * the virtual FormatDigits and places the sprites. HudCounterEntity reuses this with a text that
 * has no leading zeros, and draws an icon before the digits by shifting the position during the
 * base update.
 */
#include "entities/ScoreEntity.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/IGraphicalResources.h"
#include "entities/HudSprite.h"
#include "tasks/EntityRegistry.h"
#include "tasks/GameDataStore.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"

namespace {
BaseEntity* MakeScore(int) { return new ScoreEntity(); }
BaseEntity* MakeCounter(int) { return new HudCounterEntity(); }
// Both score type ids make the same class.
const EntityRegistration c_scores({ScoreEntity::kTypeId, ScoreEntity::kFloatingTypeId},
                                  &MakeScore);
const EntityRegistration c_counters({HudCounterEntity::kTypeId}, &MakeCounter);

// The advance of each digit at scale 1 (a 1 is narrower), before the
// sprites' own factor.
constexpr float kDigitWidths[10] = {9, 7, 9, 9, 9, 9, 9, 9, 9, 9};
constexpr float kAdvanceFactor = 1.6666666f;

}  // namespace

ScoreEntity::ScoreEntity() {
  // -1 marks a position without a sprite, so a failed creation is skipped from then on.
  std::fill(std::begin(m_lower), std::end(m_lower), -1);
  std::fill(std::begin(m_upper), std::end(m_upper), -1);
  m_shape.SetMasks(0, 0);
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  if (!graphics) return;
  PrepareHudSprite(graphics, kLowerDigitSprite, kLowerBin);
  PrepareHudSprite(graphics, kUpperDigitSprite, kUpperBin);
  for (int i = 0; i < kPositions; ++i) {
    for (auto [resource, sprite] : {std::pair{kLowerDigitSprite, &m_lower[i]},
                                    std::pair{kUpperDigitSprite, &m_upper[i]}}) {
      if (!graphics->CreateInstance(resource, sprite)) continue;
      graphics->SetFrame(*sprite, 0);
      graphics->SetVisible(*sprite, false);
    }
  }
}

ScoreEntity::~ScoreEntity() {
  if (IGraphicalResources* graphics = g_GraphicalResourceManager) {
    for (int i = 0; i < kPositions; ++i) {
      if (m_lower[i] != -1) graphics->DeleteInstance(m_lower[i]);
      if (m_upper[i] != -1) graphics->DeleteInstance(m_upper[i]);
    }
  }
  std::fill(std::begin(m_lower), std::end(m_lower), -1);
  std::fill(std::begin(m_upper), std::end(m_upper), -1);
}

const char* ScoreEntity::GetName() { return "Score Entity"; }

void ScoreEntity::FormatDigits() {
  // Seven digits plus the terminator fill m_text exactly; the cap at 9999999 keeps the output
  // within seven digits.
  std::snprintf(m_text, sizeof(m_text), "%07u", static_cast<unsigned>(m_shown));
}

void ScoreEntity::AddPoints(uint32_t points) {
  if (GetGameType() == kGameTypeTournament) return;
  // Summed in 64 bits so the threshold tests and the cap see the true total.
  const uint64_t after = static_cast<uint64_t>(m_target) + points;
  const struct {
    uint32_t threshold;
    int message;
  } thresholds[] = {{10000, MSG_SCORE_PASSED_10000},
                    {50000, MSG_SCORE_PASSED_50000},
                    {100000, MSG_SCORE_PASSED_100000}};
  for (const auto& t : thresholds) {
    // A threshold is reported only when this call crosses it: target 9500 plus 1000 sends just the
    // 10000 message, and one large addition can send all three.
    if (m_target < t.threshold && after >= t.threshold && g_GameRoot) {
      g_GameRoot->SendMessage(t.message, -1, nullptr);
    }
  }
  m_target = static_cast<uint32_t>(std::min<uint64_t>(after, kScoreMaximum));
}

void ScoreEntity::SetScore(uint32_t value) {
  value = std::min(value, kScoreMaximum);
  m_target = value;
  m_shown = value;
  ForceRedraw();
}

void ScoreEntity::SetDigitCount(uint8_t count) {
  if (count == m_digitCount) return;
  m_digitCount = count;
  ForceRedraw();
}

void ScoreEntity::Update(int ms) {
  if (m_shown < m_target) {
    // The step bonuses add up: with 16 ms and a gap of 150000 the step is 1 + 10000 + 1000 + 100 +
    // 10 = 11111.
    uint32_t step = ms > 0 ? static_cast<uint32_t>(ms / 10) : 0;
    const uint32_t gap = m_target - m_shown;
    if (gap > 100000) step += 10000;
    if (gap > 10000) step += 1000;
    if (gap > 1000) step += 100;
    if (gap > 100) step += 10;
    // A step beyond the gap lands exactly on the target, and a zero step still moves by one.
    if (step > gap) {
      m_shown = m_target;
    } else {
      m_shown += step == 0 ? 1 : step;
    }
  }
  // ForceRedraw sets m_lastDrawn one above the shown value, so this test redraws even when nothing
  // changed.
  if (static_cast<int32_t>(m_shown) != m_lastDrawn) Redraw();
}

void ScoreEntity::Redraw() {
  std::memset(m_text, 0, kPositions);
  FormatDigits();
  m_lastDrawn = static_cast<int32_t>(m_shown);
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  if (!graphics) return;
  float x = m_position.x;
  const char* c = m_text;
  for (int i = 0; i < kPositions; ++i) {
    const int number = kPositions - i;  // 7 for the leftmost position
    // Example: 1234 formats as 0001234; with digit count 4, positions 0-2 hide and consume the
    // three zeros, and positions 3-6 draw 1234 starting at the entity's x, since hidden positions
    // do not advance x.
    const bool hide = *c == '\0' || number > m_digitCount;
    if (hide) {
      // A terminator stays where it is; a position beyond the count passes
      // its character over without moving x.
      if (*c != '\0') ++c;
      for (int32_t sprite : {m_lower[i], m_upper[i]}) {
        if (sprite != -1) graphics->SetVisible(sprite, false);
      }
      continue;
    }
    const int digit = (*c >= '0' && *c <= '9') ? *c - '0' : 0;
    ++c;
    const ZVector3 upper(x, m_position.y, m_position.z);
    // The lower sprite sits 1 unit below the upper one, as the shadow.
    const ZVector3 lower(x, m_position.y - 1.0f, m_position.z);
    for (auto [sprite, at] : {std::pair{m_lower[i], &lower}, std::pair{m_upper[i], &upper}}) {
      if (sprite == -1) continue;
      graphics->SetFrame(sprite, static_cast<uint8_t>(digit));
      graphics->SetVisible(sprite, true);
      graphics->SetAllItems(sprite, at, nullptr, &m_scale, nullptr);
    }
    // At scale 1 a 1 advances 7 × 1.6667 ≈ 11.7 and every other digit advances 15.
    x += kDigitWidths[digit] * m_scale.x * kAdvanceFactor;
  }
}

// --- HudCounterEntity ---

HudCounterEntity::HudCounterEntity() {
  if (IGraphicalResources* graphics = g_GraphicalResourceManager) {
    PrepareHudSprite(graphics, kIconSprite, kIconBin);
    graphics->CreateInstance(kIconSprite, &m_icon);
  }
  m_scale.Set(1.0f, 1.0f, 1.0f);
  // Kind none hides the icon with zero alpha and makes the lower digits transparent.
  SetValue(kIconNone);
}

HudCounterEntity::~HudCounterEntity() {
  if (m_icon != -1 && g_GraphicalResourceManager) g_GraphicalResourceManager->DeleteInstance(m_icon);
  m_icon = -1;
}

const char* HudCounterEntity::GetName() { return "Hud Counter"; }

void HudCounterEntity::FormatDigits() {
  // Without padding, a short value such as 42 ends early, and the positions after its terminator
  // hide.
  std::snprintf(m_text, sizeof(m_text), "%u", static_cast<unsigned>(GetShown()));
}

void HudCounterEntity::SetValue(int kind) {
  m_iconKind = kind;
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  if (!graphics) return;
  // Only kinds 0 to 2 show the icon; lives use frame 1, white uses frame 2 and the counter uses
  // frame 0.
  const bool shown = kind >= kIconLives && kind <= kIconWhite;
  uint8_t frame = 0;
  if (kind == kIconLives) frame = 1;
  if (kind == kIconWhite) frame = 2;
  static constexpr uint8_t kWhite[4] = {255, 255, 255, 255};
  static constexpr uint8_t kClearWhite[4] = {255, 255, 255, 0};
  static constexpr uint8_t kOrange[4] = {225, 86, 15, 255};
  static constexpr uint8_t kClear[4] = {0, 0, 0, 0};
  if (m_icon != -1) {
    graphics->SetFrame(m_icon, frame);
    graphics->SetAllItems(m_icon, &m_position, nullptr, &m_scale, shown ? kWhite : kClearWhite);
  }
  // Only the lower digits are recoloured: clear by default, orange for lives and the counter,
  // white for white.
  const uint8_t* digits = kClear;
  if (kind == kIconLives || kind == kIconCounter) digits = kOrange;
  if (kind == kIconWhite) digits = kWhite;
  for (int i = 0; i < kPositions; ++i) {
    if (GetLowerDigit(i) != -1) graphics->SetColour(GetLowerDigit(i), digits);
  }
}

void HudCounterEntity::Update(int ms) {
  // Without a visible icon the digits draw at the entity's own position.
  if (m_iconKind < kIconLives || m_iconKind > kIconWhite) {
    ScoreEntity::Update(ms);
    return;
  }
  if (m_icon != -1 && g_GraphicalResourceManager) {
    g_GraphicalResourceManager->SetPosition(m_icon, m_position);
  }
  const float x = m_position.x;
  // Shifts the digits 26 units right at scale 1 for this update only, and restores x afterwards so
  // the icon keeps the entity's position.
  m_position.x += kIconWidth * m_scale.x;
  ScoreEntity::Update(ms);
  m_position.x = x;
}
