/*
 * Moves one marker picture across the map. SetKind takes the picture, start point and speed from
 * kKinds and creates the sprite. Update moves the stored position to the right, wraps it, and
 * draws the sprite with a bob and a stretch added. StartLeaving deletes the sprite.
 */
#include "frontend/MapMarker.h"

#include <cmath>

#include "app/IGraphicalResources.h"
#include "tasks/EntityRegistry.h"

namespace {
BaseEntity* MakeMapMarker(int) { return new MapMarker(); }
const EntityRegistration c_registration({MapMarker::kTypeId}, &MakeMapMarker);

struct Kind {
  uint32_t picture;
  float x, y;
  float speed;
};
constexpr Kind kKinds[3] = {
    {0x2030008, -232.0f, 1.0f, 30.0f}, {0x2030009, 1.0f, 106.0f, 20.0f}, {0x203000A, 117.0f, -86.0f, 36.0f}};
}  // namespace

MapMarker::MapMarker() = default;
MapMarker::~MapMarker() = default;

void MapMarker::SetKind(int kind) {
  // Any kind other than 0 or 1, including negative ones, gives the third entry.
  const Kind& k = kKinds[kind == 0 ? 0 : kind == 1 ? 1 : 2];
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  if (graphics) {
    if (m_instance != -1) graphics->DeleteInstance(m_instance);
    m_instance = -1;
    graphics->CreateInstance(k.picture, &m_instance);
  }
  m_position = ZVector3(k.x, k.y, 1.0f);
  m_velocity = ZVector3(k.speed, 0.0f, 0.0f);
  if (graphics && m_instance != -1) graphics->SetPosition(m_instance, m_position);
  m_target = m_position;
}

void MapMarker::Update(int ms) {
  if (!IsAlive()) return;
  m_position.x += static_cast<float>(ms) * 0.001f * m_velocity.x;
  if (m_position.x > kWrapX) m_position.x = -kWrapX;
  if (m_instance == -1 || !g_GraphicalResourceManager) return;
  // along runs from 0 to 760 across the map. The bob moves y by up to 5 units over about 126 units
  // of x, and the stretch changes the y scale by up to 10% over about 283. Both are applied only
  // to the drawing; m_position stays on its line.
  const float along = m_position.x + kWrapX;
  const ZVector3 at(m_position.x, m_position.y + 5.0f * std::sin(along * 0.05f), m_position.z);
  const ZVector3 scale(1.0f, 1.0f + 0.1f * std::sin(along / 45.0f), 1.0f);
  g_GraphicalResourceManager->SetAllItems(m_instance, &at, nullptr, &scale, nullptr);
}

void MapMarker::StartLeaving() {
  SetAlive(false);
  PostGone();
  if (m_instance != -1 && g_GraphicalResourceManager) g_GraphicalResourceManager->DeleteInstance(m_instance);
  m_instance = -1;
}
