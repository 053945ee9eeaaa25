/*
 * Animates one spray drop. Its size grows at the rate set by Start, switches to a fixed shrink
 * once it passes its target, and deactivates at 0, which lets the owning pool reuse it. Each
 * update also places the sprite at the water height plus its offset.
 */
#include "entities/SurfletEntity.h"

#include <cmath>

#include "app/IGraphicalResources.h"
#include "tasks/EntityRegistry.h"
#include "tasks/GameDataStore.h"

bool SurfletEntity::c_spriteSetUp = false;

namespace {
BaseEntity* MakeSurflet(int) { return new SurfletEntity(); }
const EntityRegistration c_registration({SurfletEntity::kTypeId}, &MakeSurflet);
}  // namespace

SurfletEntity::SurfletEntity() {
  m_shape.SetNone();
  if (g_GraphicalResourceManager) {
    if (!c_spriteSetUp) {
      g_GraphicalResourceManager->SetBin(kSprite, kRenderBin);
      g_GraphicalResourceManager->SetDepthCheck(kSprite, false);
      c_spriteSetUp = true;
    }
    g_GraphicalResourceManager->CreateInstance(kSprite, &m_instance);
  }
  float z = 0.0f;
  // Without a store, the depth stays 0.
  if (g_GameDataStore) g_GameDataStore->GetFloat(kDepthValue, &z);
  m_position.z = z;
}

SurfletEntity::~SurfletEntity() = default;

const char* SurfletEntity::GetName() { return "SurfletEntity"; }

void SurfletEntity::Start(float x, float yOffset, float maxSize) {
  m_position.x = x;
  m_yOffset = yOffset;
  m_maxSize = maxSize;
  m_size = 0.0f;
  m_growRate = maxSize * 0.015f;
  // A drop that could never grow past its size would never shrink back
  // either, and would stay taken from the pool for good.
  m_active = std::isfinite(maxSize) && m_growRate > 0.0f ? 1 : 0;
}

void SurfletEntity::Update(int ms) {
  if (!m_active) return;
  // The check comes before the step, so the size overshoots by one step. With a maximum of 2 (rate
  // 0.03) and 16 ms steps, it goes 1.92, then 2.40, then starts shrinking.
  if (m_size > m_maxSize) m_growRate = kShrinkRate;
  m_size += static_cast<float>(ms) * m_growRate;
  if (m_size < 0.0f) {
    m_size = 0.0f;
    m_active = 0;
  }
  // This still runs on the update that deactivates the drop, so the sprite is left drawn at scale
  // 0.
  m_position.y = GetWaterHeight() + m_yOffset;
  if (g_GraphicalResourceManager) {
    const ZVector3 scale(m_size, m_size, m_size);
    g_GraphicalResourceManager->SetAllItems(m_instance, &m_position, nullptr, &scale, nullptr);
  }
}
