/*
 * Moves an entity by its speed each update, wrapping each axis offset within plus or minus its
 * wrap size, and draws its sprite at that offset at scale (5, 5, 1) when it has one.
 */
#include "entities/ScrollingBackgroundEntity.h"

#include "app/IGraphicalResources.h"
#include "tasks/EntityRegistry.h"

namespace {
BaseEntity* MakeScroller(int) { return new ScrollingBackgroundEntity(); }
const EntityRegistration c_registration({ScrollingBackgroundEntity::kTypeId}, &MakeScroller);

// Brings an offset that has run past -wrap or +wrap back by one wrap.
float Wrap(float offset, float wrap) {
  // Only one wrap is removed per call: with wrap 200, -205 becomes -5, while exactly ±200 stays.
  if (offset < 0.0f && offset < -wrap) return offset + wrap;
  if (offset > 0.0f && offset > wrap) return offset - wrap;
  return offset;
}
}  // namespace

ScrollingBackgroundEntity::ScrollingBackgroundEntity() { m_shape.SetNone(); }

const char* ScrollingBackgroundEntity::GetName() { return "Scrolling Background Entity"; }

void ScrollingBackgroundEntity::Update(int ms) {
  const float seconds = static_cast<float>(ms) * 0.001f;
  m_offsetX = Wrap(m_offsetX + seconds * m_speedX, m_wrapX);
  m_offsetY = Wrap(m_offsetY + seconds * m_speedY, m_wrapY);
  m_position.x = m_offsetX;
  m_position.y = m_offsetY;
  if (m_instance == -1 || !g_GraphicalResourceManager) return;
  const ZVector3 scale(5.0f, 5.0f, 1.0f);
  g_GraphicalResourceManager->SetAllItems(m_instance, &m_position, nullptr, &scale, nullptr);
}
