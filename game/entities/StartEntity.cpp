/*
 * Turns one update into the game-start messages and then kills itself; the alive check keeps a
 * second update from sending them again.
 */
#include "entities/StartEntity.h"

#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"

StartEntity::StartEntity() { m_shape.SetNone(); }

const char* StartEntity::GetName() { return "StartEntity"; }

void StartEntity::Update(int) {
  if (!IsAlive()) return;
  if (g_GameRoot) {
    g_GameRoot->PostMessage(MSG_START_GAME, 0, nullptr);
    g_GameRoot->PostMessage(MSG_MUSIC_GAME_START, 0, nullptr);
    g_GameRoot->SendMessage(MSG_GAME_STARTED, 0, nullptr);
  }
  SetAlive(false);
}
