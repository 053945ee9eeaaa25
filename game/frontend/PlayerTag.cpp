/*
 * Runs a player's name tag made of three parts: a text entity from the world, held through an
 * EntityRef, and two sprite instances from the graphical resource manager (marker and backing),
 * where -1 means none. Create builds whatever is missing. SetPlayer reads the name and the unlock
 * bit from the game data store and then calls SetMarker, SetText and SetVisible in that order.
 * SetPosition puts the text at the point and both sprites at one spot beside it. Clear, which the
 * destructor also runs, kills the text and deletes both sprites, so Create can build them again
 * later.
 */
#include "frontend/PlayerTag.h"

#include <utility>

#include "ZString.h"
#include "app/IGraphicalResources.h"
#include "frontend/TextEntity.h"
#include "tasks/GameDataStore.h"
#include "tasks/GameRoot.h"
#include "tasks/Task.h"

namespace {

// The global is read on every call because it may be null; every caller checks the result.
IGraphicalResources* Graphics() { return g_GraphicalResourceManager; }

// Whether bit `bit` of the int game value is set.
bool IsBitSet(int id, int bit) {
  int32_t value = 0;
  // False for a bit outside 0-31, because shifting a 32-bit value that far is undefined. Also
  // false when there is no store or the value cannot be read.
  if (bit < 0 || bit > 31 || !g_GameDataStore || !g_GameDataStore->GetInt(id, &value)) return false;
  // The unsigned cast keeps bit 31 from sign-extending, and >> binds tighter than &. Example:
  // value 6 (binary 110) gives true for bit 1 and false for bit 0.
  return (static_cast<uint32_t>(value) >> bit & 1u) != 0;
}

}  // namespace

PlayerTag::~PlayerTag() { Clear(); }

TextEntity* PlayerTag::GetText() const { return m_text.Get<TextEntity>(); }

void PlayerTag::GetTagColour(int tagIndex, uint8_t* rgba) {
  static const uint8_t kColours[4][4] = {
      {255, 163, 29, 255}, {0, 157, 193, 255}, {0, 163, 118, 255}, {231, 84, 41, 255}};
  // Tag indices 0-8 by their colour's row.
  static const int kRows[9] = {0, 1, 2, 3, 3, 1, 0, 2, 0};
  // Zeroing first means an index outside 0-8 leaves 0, 0, 0, 0.
  for (int i = 0; i < 4; ++i) rgba[i] = 0;
  if (tagIndex < 0 || tagIndex > 8) return;
  // Example: index 4 gives kRows[4] = 3, the fourth row. Indices 0, 6 and 8 all share row 0.
  for (int i = 0; i < 4; ++i) rgba[i] = kColours[kRows[tagIndex]][i];
}

void PlayerTag::Create(bool markersOnRight) {
  m_markersOnRight = markersOnRight;
  // The text is made only if the tag has none, so a second Create keeps the existing text.
  if (!GetText()) {
    if (auto* text = CreateEntityOf<TextEntity>(TextEntity::kTypeId)) {
      static const uint8_t kClear[4] = {0, 0, 0, 0};
      text->SetScale(kTextScale, kTextScale, kTextScale);
      text->SetAlignment(TextEntity::kAlignCentre);
      text->SetText("a", 0, 1.0f);
      text->SetColour(kClear);
      text->SetSecondColour(kClear);
      text->SetPosition(-600.0f, 600.0f, 0.0f);
      // Through the EntityRef, GetText gives null once the world has deleted the entity.
      m_text = EntityRef(text);
    }
  }
  IGraphicalResources* graphics = Graphics();
  if (!graphics) return;
  // Each pair holds a pointer to the sprite field and its resource; CreateInstance writes the new
  // id through that pointer.
  for (auto [sprite, resource] : {std::pair{&m_marker, kMarkerStrip}, std::pair{&m_backing, kBacking}}) {
    // Existing sprites are kept, and on a failed creation the loop moves on. New sprites stay
    // hidden until SetVisible.
    if (*sprite != -1 || !graphics->CreateInstance(resource, sprite)) continue;
    graphics->SetScale(*sprite, kSpriteScale);
    graphics->SetVisible(*sprite, false);
  }
}

void PlayerTag::SetPlayer(int n) {
  ZString* name = nullptr;
  // Uses the empty string when there is no store, the lookup fails or the name pointer is null.
  const bool named = g_GameDataStore && g_GameDataStore->GetString(kGameValueNames + n, &name) && name;
  const ZString copy = named ? *name : ZString("");
  // Character n becomes tag index n - 1. Example: n = 1 gives strip frame 0 and colour row 0; n =
  // 9 gives index 8, the single sprite.
  SetMarker(n - 1);
  SetText(copy.GetText());
  SetVisible(IsBitSet(kGameValueUnlocked, n));
}

// SetVisible(true) only sets the outline, so the name's fill comes from here; SetPlayer therefore
// calls this before SetVisible.
void PlayerTag::SetMarker(int tagIndex) {
  uint8_t colour[4];
  GetTagColour(tagIndex, colour);
  if (IGraphicalResources* graphics = Graphics()) {
    // The marker is rebuilt on every call because strip indices and higher indices use different
    // resources; it stays -1 if creation fails.
    if (m_marker != -1) graphics->DeleteInstance(m_marker);
    m_marker = -1;
    const bool single = tagIndex > kLastStripFrame;
    if (graphics->CreateInstance(single ? kSingleMarker : kMarkerStrip, &m_marker)) {
      // A negative index shows strip frame 0, and GetTagColour gives it 0, 0, 0, 0.
      if (!single) graphics->SetFrame(m_marker, static_cast<uint8_t>(tagIndex < 0 ? 0 : tagIndex));
      graphics->SetScale(m_marker, kSpriteScale);
    }
    // The backing is only recoloured, never rebuilt; the marker gets no colour here.
    if (m_backing != -1) graphics->SetColour(m_backing, colour);
  }
  // The text fill is set even when there is no graphics manager.
  if (TextEntity* text = GetText()) text->SetColour(colour);
}

void PlayerTag::SetText(const char* text) {
  if (TextEntity* entity = GetText()) entity->SetText(text, 0, 1.0f);
}

void PlayerTag::SetVisible(bool shown) {
  if (TextEntity* text = GetText()) {
    static const uint8_t kClear[4] = {0, 0, 0, 0};
    static const uint8_t kOutline[4] = {0, 0, 0, 200};
    if (shown) {
      text->SetSecondColour(kOutline);
    } else {
      // Hiding clears the fill too, so a later show leaves the name transparent until SetMarker
      // sets the fill again.
      text->SetColour(kClear);
      text->SetSecondColour(kClear);
    }
  }
  if (IGraphicalResources* graphics = Graphics()) {
    for (int32_t sprite : {m_marker, m_backing})
      if (sprite != -1) graphics->SetVisible(sprite, shown);
  }
}

void PlayerTag::SetPosition(float x, float y, float z) {
  m_position = ZVector3(x, y, z);
  if (TextEntity* text = GetText()) text->SetPosition(x, y, z);
  IGraphicalResources* graphics = Graphics();
  if (!graphics) return;
  // Example: (100, 50, 0) puts the sprites at (120, 64, 0) with markers on the right, or at (80,
  // 64, 0) on the left.
  const ZVector3 beside(m_markersOnRight ? x + kMarkerDx : x - kMarkerDx, y + kMarkerDy, z);
  for (int32_t sprite : {m_marker, m_backing})
    if (sprite != -1) graphics->SetPosition(sprite, beside);
}

void PlayerTag::Clear() {
  // Killing the text needs g_GameRoot; the reference is reset either way.
  if (BaseEntity* text = m_text.Get(); text && g_GameRoot) g_GameRoot->KillEntity(text);
  m_text.Reset();
  if (IGraphicalResources* graphics = Graphics()) {
    for (int32_t* sprite : {&m_marker, &m_backing})
      if (*sprite != -1) graphics->DeleteInstance(*sprite);
  }
  // The ids go back to -1 even without a graphics manager, so a later Create makes new sprites.
  m_marker = -1;
  m_backing = -1;
}
