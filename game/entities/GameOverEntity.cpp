#include "entities/GameOverEntity.h"

#include <algorithm>

#include "ZString.h"
#include "app/ShiftDepth.h"
#include "entities/GameMath.h"
#include "frontend/TextEntity.h"
#include "tasks/EntityRegistry.h"
#include "tasks/GameDataStore.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"

namespace {
BaseEntity* MakeGameOver(int) { return new GameOverEntity(); }
const EntityRegistration c_registration({GameOverEntity::kTypeId}, &MakeGameOver);

// The front end's screens after a game: the title, the high-score entry,
// the map.
constexpr int kTitleScreen = MSG_FE_SHOW_TITLE;
constexpr int kHighScoreEntryScreen = 15020;
constexpr int kMapScreen = MSG_FE_SHOW_MAP;

// start + h x (peak - start) for each byte, truncated.
void Blend(const uint8_t* start, const uint8_t* peak, float h, uint8_t* out) {
  for (int i = 0; i < 4; ++i) {
    const float value = start[i] + h * static_cast<float>(peak[i] - start[i]);
    out[i] = static_cast<uint8_t>(std::clamp(TruncToInt(value), 0, 255));
  }
}
}  // namespace

GameOverEntity::GameOverEntity() {
  m_shape.SetNone();
  m_position.Set(0.0f, 0.0f, 30.0f);
  const ZVector3 zero(0.0f, 0.0f, 0.0f);
  auto* text = dynamic_cast<TextEntity*>(CreateEntityAt(TextEntity::kTypeId, m_position, zero, zero));
  m_text = EntityRef(text);
  if (text) {
    text->SetAlignment(TextEntity::kAlignCentre);
    ZString* words = nullptr;
    if (g_GameDataStore && g_GameDataStore->GetString(kTextValue, &words) && words) {
      text->SetText(*words, 0, 1.0f);
    }
    // The room on the screen, in text units of the play field, shrinks
    // to the words' depth: they stand nearer the eye, so show larger.
    const float ink = text->GetInkWidth();
    const float depth = (kCameraEyeZ - m_position.z) / kCameraEyeZ;
    m_largestScale = (kScreenWidth - 2.0f * kSideMargin) * depth / ink;
    text->SetColour(kFillStart);
    text->SetSecondColour(kOutlineStart);
    const float scale = GetTextScale();
    text->SetScale(scale, scale, scale);
  }
  if (g_GameRoot) g_GameRoot->PostMessage(MSG_MUSIC_END_OF_ROUND, 0, nullptr);
}

const char* GameOverEntity::GetName() { return "Game Over"; }

TextEntity* GameOverEntity::GetText() const { return m_text.Get<TextEntity>(); }

float GameOverEntity::GetTextScale() const { return std::min(m_textScale, m_largestScale); }

uint8_t GameOverEntity::SetAlive(bool alive) {
  const uint8_t before = BaseEntity::SetAlive(alive);
  if (!alive) {
    if (BaseEntity* text = m_text.Get(); text && g_GameRoot) g_GameRoot->KillEntity(text);
  }
  return before;
}

void GameOverEntity::Update(int ms) {
  if (!IsAlive()) return;
  m_timeLeft -= ms;
  if (m_timeLeft < 1) {
    SetAlive(false);
    if (!g_GameRoot) return;
    g_GameRoot->PostMessage(MSG_END_OF_GAME_CLEANUP, 0, nullptr);
    const int type = GetGameType();
    int screen = kMapScreen;
    if (type == kGameTypeDebug) screen = kTitleScreen;
    if (type == kGameTypeTournament) screen = kHighScoreEntryScreen;
    g_GameRoot->PostMessage(screen, 0, nullptr);
    return;
  }
  m_textScale += static_cast<float>(ms) * 0.001f * 1.5f;
  // 0 at the start and the end, 1 from a second in to a second before the
  // end.
  const int fromEdge = std::min(kShowMs - m_timeLeft, m_timeLeft);
  const float h = std::clamp(static_cast<float>(fromEdge) / kFadeMs, 0.0f, 1.0f);
  uint8_t fill[4];
  uint8_t outline[4];
  Blend(kFillStart, kFillPeak, h, fill);
  Blend(kOutlineStart, kOutlinePeak, h, outline);
  if (TextEntity* text = GetText()) {
    const float scale = GetTextScale();
    text->SetScale(scale, scale, scale);
    text->SetColour(fill);
    text->SetSecondColour(outline);
  }
}
