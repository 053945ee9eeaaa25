/*
 * Builds and lays out the gauge bars. The constructor makes two 16 x 16 part sprites in a render
 * bin with no depth test, creates the label, and places the gauge left of the last one in the
 * shared static list. The destructor undoes each of these. SetValue and SetLabel only store a
 * value and set a flag; the work is done by Update on the next frame, which widens the range,
 * resizes the two stacked parts and lays out the label only when flagged.
 */
#include "entities/FloatGaugeEntity.h"

#include <algorithm>

#include "app/IGraphicalResources.h"
#include "entities/GameMath.h"
#include "frontend/TextEntity.h"
#include "tasks/EntityRegistry.h"
#include "tasks/GameRoot.h"

// Each constructor appends itself here and each destructor removes itself, so the list holds only
// live gauges.
std::vector<FloatGaugeEntity*> FloatGaugeEntity::c_gauges;

namespace {
BaseEntity* MakeGauge(int) { return new FloatGaugeEntity(); }
const EntityRegistration c_registration({FloatGaugeEntity::kTypeId}, &MakeGauge);

constexpr uint8_t kLowColour[4] = {0, 255, 0, 255};
constexpr uint8_t kHighColour[4] = {255, 0, 0, 255};
// Between neighbouring gauges: half the last one's width, then 4 and 5.
constexpr float kGaugeGap = 4.0f + 5.0f;
}  // namespace

FloatGaugeEntity::FloatGaugeEntity() {
  m_shape.SetNone();
  // Bin and depth settings go on the sprite resource before the instances are made. A part that
  // fails to create stays -1, and every later use skips it.
  if (IGraphicalResources* graphics = g_GraphicalResourceManager) {
    graphics->SetBin(kPartSprite, kRenderBin);
    graphics->SetDepthWrite(kPartSprite, false);
    graphics->SetDepthCheck(kPartSprite, false);
    if (graphics->CreateInstance(kPartSprite, &m_lowPart)) {
      graphics->SetColour(m_lowPart, kLowColour);
    }
    if (graphics->CreateInstance(kPartSprite, &m_highPart)) {
      graphics->SetColour(m_highPart, kHighColour);
    }
  }
  m_label = EntityRef(dynamic_cast<TextEntity*>(CreateEntity(TextEntity::kTypeId)));
  float x = kFirstX;
  if (!c_gauges.empty()) {
    const FloatGaugeEntity* last = c_gauges.back();
    // Example: with width 10 the step is 5 + 9 = 14, so the gauges stand at x = 311, 297, 283 and
    // so on.
    x = last->m_position.x - (last->m_width * 0.5f + kGaugeGap);
  }
  m_position.Set(x, kY, 0.0f);
  c_gauges.push_back(this);
}

FloatGaugeEntity::~FloatGaugeEntity() {
  if (IGraphicalResources* graphics = g_GraphicalResourceManager) {
    for (int32_t part : {m_lowPart, m_highPart}) {
      if (part != -1) graphics->DeleteInstance(part);
    }
  }
  m_lowPart = m_highPart = -1;
  if (BaseEntity* label = m_label.Get(); label && g_GameRoot) g_GameRoot->KillEntity(label);
  c_gauges.erase(std::remove(c_gauges.begin(), c_gauges.end(), this), c_gauges.end());
}

const char* FloatGaugeEntity::GetName() { return "Float Gauge"; }

TextEntity* FloatGaugeEntity::GetLabel() const { return m_label.Get<TextEntity>(); }

void FloatGaugeEntity::SetValue(float value) {
  m_value = value;
  m_changed = true;
}

void FloatGaugeEntity::SetLabel(const ZString& text) {
  if (TextEntity* label = GetLabel()) label->SetText(text, 0, 1.0f);
  m_labelChanged = true;
}

void FloatGaugeEntity::SetLevel(float amount) {
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  if (!graphics) return;
  // Example: amount 0.4 gives alpha 102. Amounts outside 0 to 1 end at 0 or 255.
  const uint8_t alpha = static_cast<uint8_t>(std::clamp(TruncToInt(amount * 255.0f), 0, 255));
  const struct {
    int32_t part;
    const uint8_t* colour;
  } parts[] = {{m_lowPart, kLowColour}, {m_highPart, kHighColour}};
  for (const auto& p : parts) {
    if (p.part == -1) continue;
    uint8_t rgba[4] = {p.colour[0], p.colour[1], p.colour[2], alpha};
    if (amount <= 0.5f) {
      // Each channel is halved towards 255 in integers, so green 0,255,0 becomes 127,255,127.
      for (int c = 0; c < 3; ++c) rgba[c] = static_cast<uint8_t>((rgba[c] + 255) / 2);
    }
    graphics->SetColour(p.part, rgba);
  }
}

void FloatGaugeEntity::Update(int) {
  if (!m_changed) return;
  // The range starts at 0 to 1 and only widens, so both ranges are at least 1 and the divisions
  // below always have a non-zero divisor.
  const float oldRange = m_rangeHigh - m_rangeLow;
  m_rangeLow = std::min(m_rangeLow, m_value);
  m_rangeHigh = std::max(m_rangeHigh, m_value);
  const float range = m_rangeHigh - m_rangeLow;
  if (range != oldRange) {
    // The bar grows upwards: its bottom edge stays where it was.
    const float oldHeight = m_height;
    // Height scales with the range, so each unit of value keeps its length. Example: value 2
    // widens 0..1 to 0..2, the height goes from 50 to 100 and y rises by 25, so the bottom edge
    // stays at the old y - 25.
    m_height = m_height / oldRange * range;
    m_position.y += (m_height - oldHeight) * 0.5f;
    m_labelChanged = true;
  }
  const float filled = m_height * (m_value - m_rangeLow) / range;
  const float empty = m_height * (m_rangeHigh - m_value) / range;
  const float x = m_position.x, y = m_position.y, half = m_height * 0.5f;
  if (IGraphicalResources* graphics = g_GraphicalResourceManager) {
    if (m_highPart != -1) {
      // Each part is centred in its own share of the bar: red hangs from the top edge and green
      // stands on the bottom edge. The scales divide by 16, the sprite's size.
      graphics->SetPosition(m_highPart, ZVector3(x, y + half - empty * 0.5f, 0.0f));
      graphics->SetScale(m_highPart, ZVector3(m_width / 16.0f, empty / 16.0f, 1.0f));
    }
    if (m_lowPart != -1) {
      graphics->SetPosition(m_lowPart, ZVector3(x, y - half + filled * 0.5f, 0.0f));
      graphics->SetScale(m_lowPart, ZVector3(m_width / 16.0f, filled / 16.0f, 1.0f));
    }
  }
  if (m_labelChanged) {
    if (TextEntity* label = GetLabel()) {
      // The label sits 4 above the bar's top edge and is turned -pi/2 about z.
      label->SetPosition(x, y + half + 4.0f, m_position.z);
      label->SetAlignment(TextEntity::kAlignLeft);
      label->SetRotation(0.0f, 0.0f, -1.5707964f);
      label->SetScale(0.35f, 0.35f, 0.35f);
    }
    m_labelChanged = false;
  }
  m_changed = false;
}
