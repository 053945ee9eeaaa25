/*
 * Draws a health bar from three sprite instances: back and front in this class's fields, the fill
 * in the base's m_instance. SetMaximum and SetHealth only store values and rescale. Update turns
 * them into the eased fraction and applies position, scale and colour each frame. ReleaseSprites
 * swaps all three for the slim set.
 */
#include "entities/NewHealthDisplay.h"

#include <algorithm>

#include "app/IGraphicalResources.h"
#include "tasks/EntityRegistry.h"

bool NewHealthDisplay::c_binsSet = false;

namespace {
BaseEntity* MakeHealthDisplay(int) { return new NewHealthDisplay(); }
const EntityRegistration c_registration({NewHealthDisplay::kTypeId}, &MakeHealthDisplay);

constexpr uint8_t kFillGreen[4] = {0, 255, 0, 255};
}  // namespace

NewHealthDisplay::NewHealthDisplay() {
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  // Bins 39, 40 and 41 go to back, fill and front in that order for both sets; the flag is set
  // before the loop.
  if (!c_binsSet && graphics) {
    c_binsSet = true;
    const uint32_t sets[2][3] = {{kBackSprite, kFillSprite, kFrontSprite},
                                 {kSlimBackSprite, kSlimFillSprite, kSlimFrontSprite}};
    for (const auto& set : sets) {
      for (int i = 0; i < 3; ++i) {
        graphics->SetBin(set[i], 39 + i);
        graphics->SetDepthCheck(set[i], false);
        graphics->SetDepthWrite(set[i], false);
      }
    }
  }
  CreateSprites(kBackSprite, kFillSprite, kFrontSprite, kSpriteScale);
  m_shape.SetNone();
}

NewHealthDisplay::~NewHealthDisplay() { DeleteSprites(); }

const char* NewHealthDisplay::GetName() { return "NewHealthDisplay"; }

void NewHealthDisplay::CreateSprites(uint32_t back, uint32_t fill, uint32_t front, float scale) {
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  if (!graphics) return;
  if (graphics->CreateInstance(back, &m_backSprite)) graphics->SetScale(m_backSprite, scale);
  if (graphics->CreateInstance(fill, &m_instance)) {
    graphics->SetColour(m_instance, kFillGreen);
    graphics->SetScale(m_instance, scale);
  }
  if (graphics->CreateInstance(front, &m_frontSprite)) graphics->SetScale(m_frontSprite, scale);
}

void NewHealthDisplay::DeleteSprites() {
  if (IGraphicalResources* graphics = g_GraphicalResourceManager) {
    for (int32_t* sprite : {&m_backSprite, &m_frontSprite}) {
      if (*sprite != -1) graphics->DeleteInstance(*sprite);
    }
  }
  m_backSprite = m_frontSprite = -1;
}

void NewHealthDisplay::SetMaximum(int maximum) {
  m_maximum = maximum;
  // The length factor makes a maximum of 100 the unit length: a maximum of 150 stretches back and
  // front to 1.5 × 0.6 = 0.9 in x.
  m_lengthFactor = static_cast<float>(maximum) * 0.01f;
  if (IGraphicalResources* graphics = g_GraphicalResourceManager) {
    const ZVector3 stretched(m_lengthFactor * kSpriteScale, kSpriteScale, kSpriteScale);
    for (int32_t sprite : {m_backSprite, m_frontSprite}) {
      if (sprite != -1) graphics->SetScale(sprite, stretched);
    }
  }
}

void NewHealthDisplay::SetHealth(int health) {
  // With maximum 80, 95 becomes 80 and -5 becomes 0.
  m_health = health < 0 ? 0 : std::min(health, m_maximum);
}

void NewHealthDisplay::ReleaseSprites() {
  DeleteSprites();
  if (m_instance != -1 && g_GraphicalResourceManager) {
    g_GraphicalResourceManager->DeleteInstance(m_instance);
  }
  m_instance = -1;
  // The slim set is created at the current length factor times 0.6, in every axis.
  CreateSprites(kSlimBackSprite, kSlimFillSprite, kSlimFrontSprite,
                m_lengthFactor * kSpriteScale);
  if (m_frontSprite != -1) g_GraphicalResourceManager->SetVisible(m_frontSprite, false);
}

void NewHealthDisplay::Update(int) {
  m_targetFraction =
      m_maximum > 0 ? static_cast<float>(m_health) / static_cast<float>(m_maximum) : 0.0f;
  if (m_shownFraction != m_targetFraction) {
    // Halves the gap each update: easing from 1.0 towards 0.5 shows 0.75, 0.625, 0.5625, whatever
    // the frame time.
    m_shownFraction += (m_targetFraction - m_shownFraction) * 0.5f;
  }
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  if (!graphics) return;
  const uint8_t* colour = kHealthColourCritical;
  // The thresholds are strict: exactly 0.75 shows the middle colour.
  if (m_shownFraction > 0.75f) {
    colour = kHealthColourHigh;
  } else if (m_shownFraction > 0.5f) {
    colour = kHealthColourMiddle;
  } else if (m_shownFraction > 0.25f) {
    colour = kHealthColourLow;
  }
  if (m_instance != -1) {
    // At fraction 0.5 and length factor 1, the fill's centre sits 12 left of the bar's position
    // and its x scale is 0.3.
    const ZVector3 at(m_position.x - (1.0f - m_shownFraction) * m_lengthFactor * kHalfLength,
                      m_position.y, m_position.z);
    const ZVector3 scale(m_shownFraction * m_lengthFactor * kSpriteScale, kSpriteScale,
                         kSpriteScale);
    graphics->SetAllItems(m_instance, &at, nullptr, &scale, colour);
  }
  for (int32_t sprite : {m_backSprite, m_frontSprite}) {
    // Back and front only follow the position; their scale comes from SetMaximum.
    if (sprite != -1) graphics->SetPosition(sprite, m_position);
  }
}
