/*
 * Builds the game-mode event record for a pop-up text and sends it to the root as
 * MSG_GME_CREATE_TEXT, and reads string game values out of the data store.
 */
#include "entities/PopUpText.h"

#include "ZString.h"
#include "tasks/GameDataStore.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"

GameModeEventParams MakePopUpText(int side, const char* text) {
  using P = GameModeEventParams;
  P params;
  params.vectors[P::kPosition] = ZVector4(0.0f, -30.0f, 0.0f, 0.0f);
  params.vectors[P::kScale1] = ZVector4(1.6f, 1.6f, 1.6f, 1.6f);
  // Fills every index from kScale2 through kScale5, so it relies on those four indices being
  // consecutive.
  for (int i = P::kScale2; i <= P::kScale5; ++i) {
    params.vectors[i] = ZVector4(1.0f, 1.0f, 1.0f, 1.0f);
  }
  params.vectors[P::kVelocity] = ZVector4(0.0f, 0.15f, 0.0f, 0.0f);
  params.vectors[P::kFill1] = ZVector4(1.0f, 0.23f, 0.15f, 1.0f);
  params.vectors[P::kFill2] = ZVector4(1.0f, 0.86f, 0.11f, 1.0f);
  params.vectors[P::kFill3] = ZVector4(0.2f, 0.92f, 0.05f, 1.0f);
  for (int i = P::kOutline1; i <= P::kOutline3; ++i) {
    params.vectors[i] = ZVector4(0.0f, 0.0f, 0.0f, 1.0f);
  }
  params.vectors[P::kLifetime] = ZVector4(0.4f, 0.8f, 1.2f, 1.6f);
  params.ints[P::kHiddenId] = 0;
  params.ints[P::kJustify] = 2;
  params.ints[P::kSide] = side;
  params.ints[P::kOutAnimation] = 0;
  // A null text becomes an empty string.
  params.text = text ? text : "";
  return params;
}

void ShowPopUpText(int side, const char* text) {
  if (!g_GameRoot) return;
  GameModeEventParams params = MakePopUpText(side, text);
  // The record is a local, so it is only valid during this send.
  g_GameRoot->SendMessage(MSG_GME_CREATE_TEXT, 0, &params);
}

const char* GameString(int valueId) {
  ZString* text = nullptr;
  // No store, a failed lookup or a null string all give an empty text.
  if (!g_GameDataStore || !g_GameDataStore->GetString(valueId, &text) || !text) return "";
  return static_cast<const char*>(*text);
}
