#include "tasks/PlayerTask.h"

#include "tasks/GameDataStore.h"
#include "tasks/GameObjectValue.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"

int32_t PlayerTask::c_builtCount = 0;

PlayerTask::PlayerTask(int playerIndex) : m_side(playerIndex), m_taskId(c_builtCount++) {
  SetName("Player Task");
  SetTypeId(kTypeId);
  if (g_GameDataStore && playerIndex >= 0 && playerIndex < 4) {
    SetGameObjectValue(*g_GameDataStore, kFirstGameValue + playerIndex, this,
                       kGameObjectPlayerTask);
  }
}

PlayerTask::~PlayerTask() {
  if (g_GameDataStore && m_side >= 0 && m_side < 4 && FromSide(m_side) == this) {
    SetGameObjectValue(*g_GameDataStore, kFirstGameValue + m_side, nullptr, kGameObjectPlayerTask);
  }
  ForgetGameObject(this, kGameObjectPlayerTask);
}

PlayerTask* PlayerTask::FromSide(int side) {
  if (!g_GameDataStore || side < 0 || side > 3) return nullptr;
  return GetGameObjectValue<PlayerTask>(*g_GameDataStore, kFirstGameValue + side,
                                        kGameObjectPlayerTask);
}

int CountActivePlayers() {
  if (!g_GameDataStore) return 0;
  int count = 0;
  for (int id = PlayerTask::kFirstGameValue; id < PlayerTask::kFirstGameValue + 4; ++id) {
    int value = 0;
    if (g_GameDataStore->GetInt(id, &value) && value != 0) ++count;
  }
  return count;
}

ZVector3 GetPlayerPosition(int side, const ZVector3& fallback) {
  ZVector3 position = fallback;
  if (g_GameRoot) g_GameRoot->SendMessage(MSG_GET_PLAYER_POSITION, side, &position);
  return position;
}
