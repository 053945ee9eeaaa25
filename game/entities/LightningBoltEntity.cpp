/*
 * Strikes a side's player. Start places the bolt model above the player. When the Player Task
 * reports the side hittable, Start also adds a zap model, a smoke entity and a damage message.
 * Update then toggles the lit state once per flash period. SetAlive(false) restores the overlay
 * colour and the player and deletes the models, once. The first Start sets the render bins,
 * through a flag the class shares.
 */
#include "entities/LightningBoltEntity.h"

#include <algorithm>

#include "app/IGraphicalResources.h"
#include "tasks/EntityRegistry.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"
#include "tasks/PlayerTask.h"

bool LightningBoltEntity::c_binsSet = false;

namespace {
constexpr int kSmokeType = 1128;
constexpr float kBoltAbove = 70.0f;
constexpr float kZapAbove = 20.0f;
constexpr float kSmokeAbove = 35.0f;
constexpr float kZapScale = 1.2f;

BaseEntity* MakeBolt(int) { return new LightningBoltEntity(); }
const EntityRegistration c_registration({LightningBoltEntity::kTypeId}, &MakeBolt);
}  // namespace

LightningBoltEntity::LightningBoltEntity() {
  m_shape.SetNone();
  // Not started: Update and the ending in SetAlive do nothing until Start runs.
  SetStarted(false);
}

LightningBoltEntity::~LightningBoltEntity() { DeleteModels(); }

const char* LightningBoltEntity::GetName() { return "Lightning Bolt"; }

void LightningBoltEntity::Start(int side, int32_t overlayInstance, const uint8_t* cloudColour) {
  m_side = side;
  m_overlayInstance = overlayInstance;
  // Without a colour, the dark flashes and the end use the zero-initialised one.
  if (cloudColour) std::copy(cloudColour, cloudColour + 4, m_cloudColour);
  const ZVector3 p = GetPlayerPosition(side, m_position);
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  if (graphics && !c_binsSet) {
    graphics->SetBin(kBoltResource, kBoltBin);
    graphics->SetBin(kZapResource, kZapBin);
    graphics->SetBin(kWideZapResource, kZapBin);
    c_binsSet = true;
  }
  // Only a side that may be hit (no shield) is zapped.
  uint8_t canBeHit = 0;
  if (g_GameRoot) g_GameRoot->SendMessage(MSG_CAN_GRAB_BOAT, side, &canBeHit);
  // With no game root, canBeHit stays 0 and the side is not zapped.
  m_zapped = canBeHit ? 1 : 0;
  if (m_zapped && g_GameRoot) {
    int boatType = 0;
    g_GameRoot->SendMessage(MSG_GET_BOAT_TYPE, side, &boatType);
    ZVector3 boatRotation(0.0f, 0.0f, 0.0f);
    g_GameRoot->SendMessage(MSG_GET_BOAT_ROTATION, side, &boatRotation);
    if (graphics) {
      graphics->CreateInstance(boatType == kWideZapBoat ? kWideZapResource : kZapResource,
                               &m_zapInstance);
      // The zap's x scale flips sign when the boat's y rotation is positive, mirroring it with the
      // boat's heading.
      const float s = boatRotation.y > 0.0f ? -1.0f : 1.0f;
      const ZVector3 scale(kZapScale * s, kZapScale, kZapScale);
      const ZVector3 at(p.x, p.y + kZapAbove, p.z);
      graphics->SetAllItems(m_zapInstance, &at, nullptr, &scale, nullptr);
    }
    const ZVector3 zero(0.0f, 0.0f, 0.0f);
    CreateEntityAt(kSmokeType, ZVector3(p.x, p.y + kSmokeAbove, p.z), zero, zero);
    int damage = kDamage;
    g_GameRoot->SendMessage(MSG_BOAT_HIT_PANIC, side, &damage);
  }
  m_boltPosition.Set(p.x, p.y + kBoltAbove, p.z);
  if (graphics) {
    graphics->CreateInstance(kBoltResource, &m_boltInstance);
    const ZVector3 scale(0.3f, 0.9f, 1.0f);
    graphics->SetAllItems(m_boltInstance, &m_boltPosition, nullptr, &scale, nullptr);
  }
  m_elapsed = 0;
  m_flashTimer = 0;
  m_lit = 0;
  SetStarted(true);
}

void LightningBoltEntity::Update(int ms) {
  if (!IsStarted()) return;
  m_flashTimer += ms;
  // More than 50 ms must gather: with 16 ms frames the timer reaches 64 on the fourth update,
  // flashes, and restarts from 0, dropping the 14 ms surplus.
  if (m_flashTimer > kFlashEveryMs) Flash();
  m_elapsed += ms;
  if (m_elapsed > kLifeMs) SetAlive(false);
}

void LightningBoltEntity::Flash() {
  // Each call toggles; the first flash after Start lights, since Start cleared m_lit.
  m_lit = m_lit ? 0 : 1;
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  if (graphics && m_overlayInstance != -1) {
    graphics->SetColour(m_overlayInstance, m_lit ? kLightningFlashColour : m_cloudColour);
  }
  if (m_zapped) {
    if (g_GameRoot) {
      g_GameRoot->SendMessage(m_lit ? MSG_HIDE_PLAYER : MSG_SHOW_PLAYER, m_side, nullptr);
    }
    if (graphics) {
      graphics->SetVisible(m_zapInstance, m_lit != 0);
      graphics->SetVisible(m_boltInstance, m_lit != 0);
      if (m_lit) {
        // The player's position is read again at each lit flash, so the zap follows the boat while
        // the bolt keeps its starting position.
        const ZVector3 p = GetPlayerPosition(m_side, m_position);
        graphics->SetPosition(m_zapInstance, ZVector3(p.x, p.y + kZapAbove, p.z));
        graphics->SetPosition(m_boltInstance, m_boltPosition);
      }
    }
  }
  m_flashTimer = 0;
}

uint8_t LightningBoltEntity::SetAlive(bool alive) {
  const uint8_t before = BaseEntity::SetAlive(alive);
  // Only a kill of a started bolt that has not yet ended runs the ending; m_ended makes later
  // calls return at once.
  if (alive || m_ended || !IsStarted()) return before;
  m_ended = 1;
  if (g_GameRoot) g_GameRoot->PostMessage(MSG_SHOW_PLAYER, m_side, nullptr);
  if (g_GraphicalResourceManager && m_overlayInstance != -1) {
    g_GraphicalResourceManager->SetColour(m_overlayInstance, m_cloudColour);
  }
  DeleteModels();
  return before;
}

void LightningBoltEntity::DeleteModels() {
  if (!g_GraphicalResourceManager) return;
  if (m_boltInstance != -1) g_GraphicalResourceManager->DeleteInstance(m_boltInstance);
  if (m_zapInstance != -1) g_GraphicalResourceManager->DeleteInstance(m_zapInstance);
  // Reset to -1 so the destructor's later call deletes nothing.
  m_boltInstance = -1;
  m_zapInstance = -1;
}
