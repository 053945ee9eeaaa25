/*
 * Kills owned entities through the game root and copies text values out of the game data store.
 */
#include "frontend/WidgetParts.h"

#include "tasks/GameDataStore.h"
#include "tasks/GameRoot.h"

void KillPart(EntityRef& part) {
  if (BaseEntity* entity = part.Get(); entity && g_GameRoot) g_GameRoot->KillEntity(entity);
  // The reference is reset even when nothing was killed.
  part.Reset();
}

bool GetGameText(int id, ZString* text) {
  ZString* stored = nullptr;
  if (!g_GameDataStore || !g_GameDataStore->GetString(id, &stored) || !stored) return false;
  *text = *stored;
  return true;
}
