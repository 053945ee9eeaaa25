/*
 * Shows a full-screen flash through one overlay instance: the first flash alive creates it dark,
 * Update turns it white after kDarkMs and ends the flash after kLifeMs. A count shared by the
 * class goes up in every constructor and down in every destructor, so a second flash alive at the
 * same time creates nothing.
 */
#include "entities/LightFlashEntity.h"

#include "app/IGraphicalResources.h"
#include "entities/CloudEntity.h"
#include "tasks/EntityRegistry.h"

int LightFlashEntity::c_liveCount = 0;

namespace {
BaseEntity* MakeFlash(int) { return new LightFlashEntity(); }
const EntityRegistration c_registration({LightFlashEntity::kTypeId}, &MakeFlash);
}  // namespace

LightFlashEntity::LightFlashEntity() {
  if (c_liveCount > 0) {
    // Another flash shows: this one goes at the end of the frame unseen.
    BaseEntity::SetAlive(false);
  } else {
    if (g_GraphicalResourceManager) {
      g_GraphicalResourceManager->CreateInstance(CloudEntity::kOverlayResource, &m_instance);
      g_GraphicalResourceManager->SetColour(m_instance, kDarkColour);
    }
    m_shape.SetNone();
    m_elapsed = 0;
  }
  // Counted even when it starts dead, so the destructor's decrement always balances this one.
  ++c_liveCount;
}

LightFlashEntity::~LightFlashEntity() { --c_liveCount; }

const char* LightFlashEntity::GetName() { return "Light Flash"; }

void LightFlashEntity::Update(int ms) {
  if (!IsAlive()) return;
  m_elapsed += ms;
  if (m_elapsed > kDarkMs && g_GraphicalResourceManager) {
    g_GraphicalResourceManager->SetColour(m_instance, kWhiteColour);
  }
  if (m_elapsed > kLifeMs) SetAlive(false);
}
