/*
 * Shows eyes held 30 units above a player's boat while that player is hidden. They start
 * unstarted. Start records the side, marks them started and hides the player; Stop shows the
 * player again and ends the entity. Each update follows the boat and picks a frame: open eyes may
 * close, and closed eyes reopen after more than 200 ms.
 */
#include "entities/EyesEntity.h"

#include "app/IGraphicalResources.h"
#include "entities/GameMath.h"
#include "tasks/EntityRegistry.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"
#include "tasks/PlayerTask.h"

// Shared, so the sprite's render bin is set only by the first eyes built with a graphics manager.
bool EyesEntity::c_spriteSetUp = false;

namespace {
constexpr float kAbovePlayer = 30.0f;
constexpr float kCloseChance = 0.01f;
constexpr uint32_t kBlinkMs = 200;

BaseEntity* MakeEyes(int) { return new EyesEntity(); }
const EntityRegistration c_registration({EyesEntity::kTypeId}, &MakeEyes);
}  // namespace

EyesEntity::EyesEntity() {
  m_shape.SetNone();
  if (g_GraphicalResourceManager) {
    if (!c_spriteSetUp) {
      g_GraphicalResourceManager->SetBin(kSprite, kRenderBin);
      c_spriteSetUp = true;
    }
    g_GraphicalResourceManager->CreateInstance(kSprite, &m_instance);
    g_GraphicalResourceManager->SetScale(m_instance, 0.7f);
  }
  // Until Start is called, Update does nothing.
  SetStarted(false);
}

EyesEntity::~EyesEntity() = default;

const char* EyesEntity::GetName() { return "Eyes"; }

void EyesEntity::Start(int side) {
  m_side = side;
  SetStarted(true);
  if (g_GameRoot) g_GameRoot->SendMessage(MSG_HIDE_PLAYER, side, nullptr);
}

void EyesEntity::Stop() {
  if (g_GameRoot) g_GameRoot->SendMessage(MSG_SHOW_PLAYER, m_side, nullptr);
  SetAlive(false);
}

void EyesEntity::Update(int ms) {
  if (!IsStarted()) return;
  // The player's boat; without an answer the eyes stay where they are.
  const ZVector3 player =
      GetPlayerPosition(m_side, m_position - ZVector3(0.0f, kAbovePlayer, 0.0f));
  int frame;
  if (m_open) {
    // The 1% chance is per update, so the eyes blink more often at higher frame rates.
    if (RandomUnit() < kCloseChance) m_open = 0;
    // The eyes' x is still last update's place, so they look the way the boat has moved since
    // then.
    frame = player.x < m_position.x ? kFrameLeft
            : player.x > m_position.x ? kFrameRight
                                      : kFrameAhead;
  } else {
    // Negative ms adds nothing; the eyes reopen once the total passes 200 ms.
    m_blinkTime += ms > 0 ? static_cast<uint32_t>(ms) : 0u;
    if (m_blinkTime > kBlinkMs) {
      m_open = 1;
      m_blinkTime = 0;
    }
    frame = kFrameClosed;
  }
  m_position = player + ZVector3(0.0f, kAbovePlayer, 0.0f);
  if (g_GraphicalResourceManager) {
    g_GraphicalResourceManager->SetFrame(m_instance, static_cast<uint8_t>(frame));
    g_GraphicalResourceManager->SetPosition(m_instance, m_position);
  }
}
