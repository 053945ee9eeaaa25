/*
 * Implements one cell of the character-select grid, which up to four players can rest on at once.
 * The constructor sets render bins on the first button of the run and creates the marker, four
 * player overlays, the free overlay and the ring. SetCharacter and SetTagIndex then choose
 * availability, the lock, the marker frame and the ring colour. HandleInput reads the player from
 * the message's param, so each player's cursor moves separately through SetFocus, which tracks
 * m_joined. Update rotates which joined player's overlay shows; Release and the destructor share
 * DeleteSprites, which resets every handle to -1.
 */
#include "frontend/CharacterSelectButton.h"

#include "app/IAudioResources.h"
#include "app/IGraphicalResources.h"
#include "frontend/FrontendState.h"
#include "frontend/PlayerTag.h"
#include "tasks/EntityRegistry.h"
#include "tasks/GameDataStore.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"

namespace {

BaseEntity* MakeCharacterSelectButton(int) { return new CharacterSelectButton(); }
const EntityRegistration c_registration({CharacterSelectButton::kTypeId}, &MakeCharacterSelectButton);

IGraphicalResources* Graphics() { return g_GraphicalResourceManager; }

void PlaySound(const char* name, const ZVector3* at = nullptr) {
  if (g_AudioResourceManager) g_AudioResourceManager->PlaySound(name, at);
}

}  // namespace

CharacterSelectButton::CharacterSelectButton() {
  m_value = kMarkerScale;
  m_scale = ZVector3(kMarkerScale, kMarkerScale, kMarkerScale);
  IGraphicalResources* graphics = Graphics();
  if (!graphics) return;
  if (FrontendState::First(FrontendState::kCharacterSelectBins)) {
    for (uint32_t sprite : {PlayerTag::kMarkerStrip, PlayerTag::kSingleMarker, kRing}) {
      // The ring goes in bin 27 and the two markers in 29, and none of the three writes depth.
      graphics->SetBin(sprite, sprite == kRing ? 27 : 29);
      graphics->SetDepthWrite(sprite, false);
    }
    graphics->SetBin(kFreeOverlay, 29);
    for (int player = 0; player < 4; ++player) graphics->SetBin(kFirstOverlay + player, 29);
  }
  if (graphics->CreateInstance(PlayerTag::kMarkerStrip, &m_instance)) graphics->SetFrame(m_instance, 0);
  for (int player = 0; player < 4; ++player) {
    if (graphics->CreateInstance(kFirstOverlay + player, &m_overlays[player]))
      graphics->SetScale(m_overlays[player], kOverlayScale);
  }
  if (graphics->CreateInstance(kFreeOverlay, &m_freeOverlay)) graphics->SetScale(m_freeOverlay, kOverlayScale);
  if (graphics->CreateInstance(kRing, &m_ring)) {
    static const uint8_t kRingColour[4] = {255, 200, 160, 255};
    graphics->SetScale(m_ring, kRingScale);
    graphics->SetColour(m_ring, kRingColour);
  }
}

CharacterSelectButton::~CharacterSelectButton() { DeleteSprites(); }

void CharacterSelectButton::DeleteSprites() {
  IGraphicalResources* graphics = Graphics();
  for (int32_t* sprite : {&m_instance, &m_freeOverlay, &m_overlays[0], &m_overlays[1], &m_overlays[2],
                          &m_overlays[3], &m_ring, &m_lock}) {
    if (*sprite != -1 && graphics) graphics->DeleteInstance(*sprite);
    *sprite = -1;
  }
}

void CharacterSelectButton::SetCharacter(int selectMessage, int characterType) {
  SetSelectMessage(selectMessage, characterType);
  // Type 1205 gives number 5 and is available only when bit 5 of the unlocked value is set.
  m_characterNumber = characterType - kFirstCharacterType;
  int32_t unlocked = 0;
  if (g_GameDataStore) g_GameDataStore->GetInt(kGameValueUnlocked, &unlocked);
  m_available = m_characterNumber >= 0 && m_characterNumber < 32 &&
                (static_cast<uint32_t>(unlocked) >> m_characterNumber & 1u) != 0;
  IGraphicalResources* graphics = Graphics();
  if (!m_available && m_instance != -1 && graphics) {
    static const uint8_t kBlack[4] = {0, 0, 0, 255};
    graphics->SetColour(m_instance, kBlack);
    // The lock is created at most once; a later call with an available type deletes it again.
    if (m_lock == -1 && graphics->CreateInstance(PlayerTag::kMarkerStrip, &m_lock))
      graphics->SetFrame(m_lock, kLockFrame);
  } else if (m_available && m_lock != -1 && graphics) {
    graphics->DeleteInstance(m_lock);
    m_lock = -1;
  }
}

void CharacterSelectButton::SetTagIndex(int tagIndex) {
  IGraphicalResources* graphics = Graphics();
  if (!graphics) return;
  if (m_instance != -1) {
    // Above the strip's last frame, the marker instance is replaced by the single sprite; a
    // negative index shows frame 0.
    if (tagIndex > PlayerTag::kLastStripFrame) {
      graphics->DeleteInstance(m_instance);
      m_instance = -1;
      graphics->CreateInstance(PlayerTag::kSingleMarker, &m_instance);
    } else {
      graphics->SetFrame(m_instance, static_cast<uint8_t>(tagIndex < 0 ? 0 : tagIndex));
    }
  }
  uint8_t colour[4];
  PlayerTag::GetTagColour(tagIndex, colour);
  if (m_ring != -1) graphics->SetColour(m_ring, colour);
}

void CharacterSelectButton::SetFocus(bool focused, int player) {
  if (!IsPlayer(player)) return;
  m_joined[player] = focused ? 1 : 0;
  if (focused && g_GameRoot) g_GameRoot->SendMessage(MSG_FE_SET_PLAYER_TAG, player, &m_characterNumber);
}

Button* CharacterSelectButton::HandleInput(Message* message) {
  // Unlike the base, state 0 and the other non-leaving states still take input; only the leaving
  // states stop it.
  if (m_state == kButtonLeaving || m_state == kButtonLeavingAfterSelect) return nullptr;
  const int player = message->param;
  if (!IsPlayer(player)) return this;
  if (message->id == MSG_INPUT_FIRE_PRESSED) {
    if (!m_available) {
      PlaySound("MenuDuff");
      return this;
    }
    // The message carries the player rather than m_selectParam; the parameter, the character type,
    // goes into that player's game value instead.
    if (g_GameRoot) g_GameRoot->PostMessage(m_selectMessage, player, nullptr);
    if (g_GameDataStore)
      g_GameDataStore->UpdateValue(kGameValueCharacterType + player, GameDataStore::kKindInt, &m_selectParam);
    PlaySound("MenuSelect");
    return nullptr;
  }
  Direction direction;
  if (!DirectionOf(message->id, &direction)) return this;
  Button* neighbour = GetNeighbour(direction);
  // Unlike the base, a disabled neighbour is still moved to, and the move sound plays at this
  // button rather than at the neighbour.
  if (!neighbour) return this;
  SetFocus(false, player);
  neighbour->SetFocus(true, player);
  PlaySound("MenuMove", &m_position);
  return neighbour;
}

void CharacterSelectButton::Update(int ms) {
  Button::Update(ms);
  if (!IsAlive()) return;
  m_cycleTimer += static_cast<float>(ms) * 0.001f;
  int joined = 0;
  int only = 0;
  for (int player = 0; player < 4; ++player) {
    if (!m_joined[player]) continue;
    ++joined;
    only = player;
  }
  // With nobody or one player joined, the timer is held at 0.25 s, so once a second player joins
  // the cycle advances on the next frame.
  if (joined == 0) {
    m_cycleTimer = kCycleSeconds;
  } else if (joined == 1) {
    m_shownPlayer = static_cast<uint8_t>(only);
    m_cycleTimer = kCycleSeconds;
  } else if (m_cycleTimer > kCycleSeconds) {
    int next = m_shownPlayer;
    do {
      next = (next + 1) % 4;
    } while (!m_joined[next]);
    m_shownPlayer = static_cast<uint8_t>(next);
    m_cycleTimer -= kCycleSeconds;
  }
  IGraphicalResources* graphics = Graphics();
  if (!graphics) return;
  bool anyShown = false;
  for (int player = 0; player < 4; ++player) {
    if (m_overlays[player] == -1) continue;
    // Until the cycle next advances, a shown player who has left makes no overlay visible, so the
    // free overlay shows.
    const bool shown = m_joined[player] && m_shownPlayer == player;
    anyShown = anyShown || shown;
    graphics->SetPosition(m_overlays[player], m_position);
    graphics->SetVisible(m_overlays[player], shown);
  }
  if (m_freeOverlay != -1) {
    graphics->SetPosition(m_freeOverlay, m_position);
    graphics->SetVisible(m_freeOverlay, !anyShown);
  }
  if (m_ring != -1)
    graphics->SetPosition(m_ring, ZVector3(m_position.x, m_position.y, m_position.z - 10.0f));
  if (m_lock != -1) {
    const ZVector3 nearer(m_position.x, m_position.y, m_position.z + kLockNearer);
    graphics->SetAllItems(m_lock, &nearer, nullptr, &m_scale, nullptr);
  }
}

void CharacterSelectButton::UpdateLeaving(int ms) {
  m_leaveDelay -= ms;
  if (m_leaveDelay <= 0) {
    // Only y moves while leaving; at 16 ms frames the downward speed grows by 0.512 per frame, so
    // from rest at y 0 the button passes -300 after 34 frames.
    m_velocity.x = 0.0f;
    m_velocity.z = 0.0f;
    m_velocity.y -= static_cast<float>(ms) * 0.001f * kFallAcceleration;
    m_position.y += m_velocity.y;
  }
  if (m_position.y < -kGoneBeyondY || m_position.y > kGoneBeyondY) {
    PostGone();
    Release();
  }
}

void CharacterSelectButton::Release() {
  // DeleteSprites also covers m_instance, so the base's separate instance deletion is not needed.
  DeleteSprites();
  SetAlive(false);
}
