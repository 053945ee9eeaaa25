/*
 * Runs the eclipse as a three-phase timer that recolours one full-screen overlay on each update.
 * The darkening curve rises to full alpha, the dark phase holds it and shows the eyes, and the
 * brightening curve falls until the entity kills itself. End jumps into the brightening early. The
 * eyes are kept as entity references, so Update, End and the destructor can each stop them.
 */
#include "entities/SolarEclipseEntity.h"

#include <algorithm>

#include "app/IGraphicalResources.h"
#include "entities/CloudEntity.h"
#include "entities/EyesEntity.h"
#include "tasks/EntityRegistry.h"
#include "tasks/GameDataStore.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"
#include "tasks/PlayerTask.h"

namespace {
BaseEntity* MakeEclipse(int) { return new SolarEclipseEntity(); }
const EntityRegistration c_registration({SolarEclipseEntity::kTypeId}, &MakeEclipse);
}  // namespace

SolarEclipseEntity::SolarEclipseEntity() {
  m_shape.SetNone();
  if (g_GraphicalResourceManager) {
    g_GraphicalResourceManager->CreateInstance(CloudEntity::kOverlayResource, &m_instance);
    // Alpha 0, so the overlay shows nothing until the first update.
    const uint8_t clear[4] = {0, 0, 10, 0};
    g_GraphicalResourceManager->SetColour(m_instance, clear);
  }
  if (g_GameRoot) g_GameRoot->PostMessage(MSG_MUSIC_ECLIPSE, 0, nullptr);
}

SolarEclipseEntity::~SolarEclipseEntity() {
  RemoveEyes();
  if (g_GameRoot) g_GameRoot->PostMessage(MSG_WEATHER_ENDED, 0, nullptr);
}

const char* SolarEclipseEntity::GetName() { return "Solar Eclipse"; }

void SolarEclipseEntity::Update(int ms) {
  m_elapsed += static_cast<uint32_t>(std::max(ms, 0));
  float alpha = 255.0f;
  switch (m_phase) {
    case kDarkening: {
      // At 0 ms t is -1 and alpha is 0; at 1500 ms t is -0.5 and alpha is about 191; at 3000 ms
      // alpha reaches 255.
      const float t = static_cast<float>(m_elapsed) / static_cast<float>(kDarkeningMs) - 1.0f;
      alpha = (1.0f - t * t) * 255.0f;
      if (m_elapsed > kDarkeningMs) {
        m_phase = kDark;
        m_elapsed = 0;
        AddEyes();
      }
      break;
    }
    case kDark:
      alpha = 255.0f;
      if (m_elapsed >= kDarkMs) {
        m_phase = kBrightening;
        m_elapsed = 0;
        RemoveEyes();
      }
      break;
    default: {
      const float t = 0.001f * static_cast<float>(m_elapsed);
      alpha = (1.0f - t * t) * 255.0f;
      if (m_elapsed > kBrighteningMs) SetAlive(false);
      break;
    }
  }
  // An elapsed time past a phase's end drives the curves outside 0 to 255, so the clamp keeps the
  // byte conversion in range.
  const uint8_t colour[4] = {0, 0, 10, static_cast<uint8_t>(std::clamp(alpha, 0.0f, 255.0f))};
  if (g_GraphicalResourceManager) g_GraphicalResourceManager->SetColour(m_instance, colour);
}

void SolarEclipseEntity::End() {
  if (m_phase == kBrightening) return;
  if (m_phase == kDarkening) {
    // The brightening's point as dark as the screen is now.
    const uint32_t darkening = std::min(m_elapsed, kDarkeningMs);
    m_elapsed = (kDarkeningMs - darkening) * kBrighteningMs / kDarkeningMs;
  } else {
    m_elapsed = 0;
  }
  m_phase = kBrightening;
  RemoveEyes();
}

void SolarEclipseEntity::AddEyes() {
  for (int side = 0; side < 4; ++side) {
    int player = 0;
    // A side gets no eyes when there is no store, its value cannot be read, or its value is 0.
    if (!g_GameDataStore || !g_GameDataStore->GetInt(PlayerTask::kFirstGameValue + side, &player) ||
        player == 0) {
      continue;
    }
    if (auto* eyes = dynamic_cast<EyesEntity*>(CreateEntity(kEyesType))) {
      eyes->Start(side);
      m_eyes[side] = eyes;
    }
  }
}

void SolarEclipseEntity::RemoveEyes() {
  // Each reference is reset after the stop, so a second call finds nothing left to stop.
  for (EntityRef& ref : m_eyes) {
    auto* eyes = ref.Get<EyesEntity>();
    if (eyes && eyes->IsAlive()) eyes->Stop();
    ref.Reset();
  }
}
