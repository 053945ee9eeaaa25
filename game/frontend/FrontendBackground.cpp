/*
 * Registers the background entity with the entity registry and gives it its picture, its per-frame
 * placement and its arrive and leave timing. SetPicture swaps the graphics instance and fixes the
 * position and scale. Update pushes those values to the instance each frame before the shared
 * motion step. Leaving releases the entity at once.
 */
#include "frontend/FrontendBackground.h"

#include "app/IGraphicalResources.h"
#include "tasks/EntityRegistry.h"

namespace {
BaseEntity* MakeFrontendBackground(int) { return new FrontendBackground(); }
const EntityRegistration c_registration({FrontendBackground::kTypeId}, &MakeFrontendBackground);
}  // namespace

FrontendBackground::FrontendBackground() = default;
FrontendBackground::~FrontendBackground() = default;

const char* FrontendBackground::GetName() { return "Frontend Background"; }

void FrontendBackground::SetPicture(uint32_t resource) {
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  if (!graphics) return;
  // Deleting the old instance first means a second call swaps the picture instead of leaving the
  // earlier instance behind.
  if (m_instance != -1) graphics->DeleteInstance(m_instance);
  m_instance = -1;
  graphics->CreateInstance(resource, &m_instance);
  m_velocity = ZVector3(0.0f, 0.0f, 0.0f);
  m_position = ZVector3(0.0f, 0.0f, -300.0f);
  // The scale works out to (6.65, 3.36, 1.4).
  m_scale = ZVector3(4.75f * 1.4f, 2.4f * 1.4f, 1.4f);
  if (m_instance != -1) graphics->SetPosition(m_instance, m_position);
}

void FrontendBackground::Update(int ms) {
  if (!IsAlive()) return;
  if (m_instance != -1 && g_GraphicalResourceManager)
    g_GraphicalResourceManager->SetAllItems(m_instance, &m_position, nullptr, &m_scale, nullptr);
  UpdateMotion(ms);
}

void FrontendBackground::UpdateArriving(int ms) {
  m_arriveDelay -= ms;
  // Example: a delay of 200 reaches -1000 after 1200 ms in total, and only then does the state
  // become active.
  if (m_arriveDelay <= -kSettleMs) m_state = kButtonActive;
}

void FrontendBackground::UpdateLeaving(int) { Release(); }

void FrontendBackground::Release() { SetAlive(false); }
