/*
 * Registers the title-letter HUD row under type 1325 and drives it. The constructor makes one
 * sprite instance per letter from the two strips. LightLetter maps a letter value through a fixed
 * table to a display letter, its lit frame and a burst frame. Update places the letters after
 * SetHome and eases popped scales back. The sparkle burst is a file-level ParticleParams filled
 * once by PrepareBurst and shared by every display; LightLetter writes its frame and position
 * before each send, so the record always holds the last lit letter's values.
 */
#include "entities/HavocDisplayEntity.h"

#include <numbers>

#include "app/IGraphicalResources.h"
#include "entities/HudSprite.h"
#include "entities/ParticleParams.h"
#include "tasks/EntityRegistry.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"

namespace {
BaseEntity* MakeDisplay(int) { return new HavocDisplayEntity(); }
const EntityRegistration c_registration({HavocDisplayEntity::kTypeId}, &MakeDisplay);

constexpr float kPi = std::numbers::pi_v<float>;
constexpr int kLetterBins[2] = {40, 41};  // odd letters, even letters
constexpr int kSparkleBin = 39;
// x of each letter from the first.
constexpr float kLetterOffsets[HavocDisplayEntity::kLetters] = {0.0f, 19.0f, 35.0f, 51.0f, 66.0f};
// The unlit frame of each display letter within its strip. Each strip holds two frames per letter,
// so the letters sharing a strip sit at 0, 2 and 4, and each lit frame in kLetterRows is its unlit
// frame plus one.
constexpr uint8_t kUnlitFrames[HavocDisplayEntity::kLetters] = {0, 0, 2, 2, 4};

// What a letter value lights: the display letter (0-4 in word order), its
// lit frame and the burst's start frame.
struct LetterRow {
  char character;
  int letter;
  uint8_t litFrame;
  float burstFrame;
};
// By letter index: the second letter is index 0, the first index 1 (and
// the fourth 2, the third 3), as the land blocks and boats number them.
constexpr LetterRow kLetterRows[HavocDisplayEntity::kLetters] = {
    {'A', 1, 1, 0.0f}, {'H', 0, 1, 1.0f}, {'O', 3, 3, 2.0f}, {'V', 2, 3, 3.0f}, {'C', 4, 5, 4.0f},
};

// 0x2C11E: the sparkles fall by their own acceleration and spread in
// place, turn, speed and (one draw for all axes) size and shrinking.
constexpr uint32_t kSparkleFlags = kParticleOwnAcceleration | kParticleUniformScaleRateSpread |
                                   kParticleUniformScaleSpread | kParticleScaleRateSpread |
                                   kParticleVelocitySpread | kParticleRotationSpread |
                                   kParticlePositionSpread | kParticleGravity;
static_assert(kSparkleFlags == 0x2C11E);

ParticleParams c_burst;
bool c_burstReady = false;

// Fills the shared record and puts the sparkle sprite in its bin; the flag stops later displays
// from filling it again until ResetStatics.
void PrepareBurst() {
  c_burst.Reset();
  c_burst.resourceId = HavocDisplayEntity::kSparkleSprite;
  if (g_GraphicalResourceManager) {
    g_GraphicalResourceManager->SetBin(HavocDisplayEntity::kSparkleSprite, kSparkleBin);
  }
  // 30 sparkles of 3 s each start at scale 0.7 and shrink by 0.5 a second. They are spread by 4 in
  // place, π in turn and 8π in spin about z, and accelerated by -100 in y.
  c_burst.count = 30;
  c_burst.velocity.Set(0.0f, 0.0f, 20.0f);
  c_burst.scale.Set(0.7f, 0.7f, 0.7f);
  c_burst.scaleRate.Set(-0.5f, -0.5f, -0.5f);
  c_burst.colour = ZVector4(1.0f, 1.0f, 1.0f, 1.0f);
  c_burst.flags = kSparkleFlags;
  c_burst.lifetime = 3.0f;
  c_burst.positionSpread.Set(4.0f, 4.0f, 4.0f);
  c_burst.rotationSpread.Set(0.0f, 0.0f, kPi);
  c_burst.velocitySpread.Set(16.0f, 96.0f, 96.0f);
  c_burst.rotationRateSpread.Set(0.0f, 0.0f, 8.0f * kPi);
  c_burst.scaleRateSpread.Set(0.1f, 0.1f, 0.1f);
  c_burst.acceleration.Set(0.0f, -100.0f, 0.0f);
  c_burstReady = true;
}
}  // namespace

HavocDisplayEntity::HavocDisplayEntity() {
  // Both masks 0, so the display takes part in no collision.
  m_shape.SetMasks(0, 0);
  for (int i = 0; i < kLetters; ++i) {
    // -1 marks a letter without a sprite instance. Every later graphics call in this file checks
    // it, so a failed CreateInstance or a missing manager leaves that letter inert.
    m_sprites[i] = -1;
    m_scales[i] = kRestScale;
  }
  if (IGraphicalResources* graphics = g_GraphicalResourceManager) {
    PrepareHudSprite(graphics, kOddLetterSprite, kLetterBins[0]);
    PrepareHudSprite(graphics, kEvenLetterSprite, kLetterBins[1]);
    const ZVector3 scale(kRestScale, kRestScale, 1.0f);
    for (int i = 0; i < kLetters; ++i) {
      // Even indices 0, 2 and 4 are word letters 1, 3 and 5, and take the odd-letter strip.
      const uint32_t resource = (i % 2 == 0) ? kOddLetterSprite : kEvenLetterSprite;
      if (!graphics->CreateInstance(resource, &m_sprites[i])) continue;
      graphics->SetScale(m_sprites[i], scale);
      // Starts unlit; the rest scale goes to x and y, while z stays 1.
      graphics->SetFrame(m_sprites[i], kUnlitFrames[i]);
    }
  }
  if (!c_burstReady) PrepareBurst();
}

HavocDisplayEntity::~HavocDisplayEntity() {
  if (IGraphicalResources* graphics = g_GraphicalResourceManager) {
    for (int32_t& sprite : m_sprites) {
      // Only sprites that were made are deleted, and each slot returns to -1.
      if (sprite != -1) graphics->DeleteInstance(sprite);
      sprite = -1;
    }
  }
}

bool HavocDisplayEntity::AnnounceRemoval() { return true; }

const char* HavocDisplayEntity::GetName() { return "Havoc Display"; }

const ParticleParams& HavocDisplayEntity::GetBurst() { return c_burst; }

void HavocDisplayEntity::ResetStatics() {
  c_burst.Reset();
  c_burstReady = false;
}

void HavocDisplayEntity::SetHome(const ZVector3& position) {
  m_position = position;
  // Clearing m_placed makes the next Update move the sprites to the new home.
  m_placed = false;
}

void HavocDisplayEntity::LightLetter(unsigned letter) {
  // Only the low byte counts: 0x141 reads as 0x41, 'A'.
  const unsigned value = letter & 0xFF;
  const LetterRow* row = nullptr;
  for (const LetterRow& candidate : kLetterRows) {
    const unsigned index = static_cast<unsigned>(&candidate - kLetterRows);
    const unsigned upper = static_cast<unsigned char>(candidate.character);
    // Every row is tried, with no break. The indices 0-4 never equal the letter codes or their
    // lower cases, so at most one row matches. Example: 1, 'H' (72) and 'h' (104) all pick the row
    // that lights display letter 0 with frame 1 and bursts from frame 1.
    if (value == index || value == upper || value == upper + ('a' - 'A')) row = &candidate;
  }
  if (!row) return;
  const int i = row->letter;
  if (m_sprites[i] != -1 && g_GraphicalResourceManager) {
    // The frame is set even when the letter is already lit; only the pop and the burst below wait
    // for m_lit to be clear again.
    g_GraphicalResourceManager->SetFrame(m_sprites[i], row->litFrame);
  }
  if (m_lit[i]) return;
  m_lit[i] = true;
  m_scales[i] = kPopScale;
  // Before sending, the shared record takes this letter's burst frame and the letter's own x,
  // which is the home x plus its offset.
  c_burst.frame = row->burstFrame;
  c_burst.position.Set(m_position.x + kLetterOffsets[i], m_position.y, m_position.z);
  if (g_GameRoot) g_GameRoot->SendMessage(MSG_SPAWN_PARTICLES, 0, &c_burst);
}

void HavocDisplayEntity::ResetLetters() {
  // A dead display changes nothing. Scales are left to ease back in Update, and a later
  // LightLetter pops again.
  if (!IsAlive()) return;
  for (int i = 0; i < kLetters; ++i) {
    m_lit[i] = false;
    if (m_sprites[i] != -1 && g_GraphicalResourceManager) {
      g_GraphicalResourceManager->SetFrame(m_sprites[i], kUnlitFrames[i]);
    }
  }
}

void HavocDisplayEntity::Update(int) {
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  // Runs once per SetHome rather than every update.
  if (!m_placed) {
    for (int i = 0; i < kLetters; ++i) {
      const ZVector3 at(m_position.x + kLetterOffsets[i], m_position.y, m_position.z);
      if (m_sprites[i] != -1 && graphics) graphics->SetPosition(m_sprites[i], at);
    }
    m_placed = true;
  }
  for (int i = 0; i < kLetters; ++i) {
    float& s = m_scales[i];
    // Shrinks the excess over the rest scale by a fifth per update, whatever ms is. A pop of 2.0
    // gives 1.76, then 1.568, approaching 0.8 without going below it.
    if (s > kRestScale) s = (s - kRestScale) * 0.8f + kRestScale;
    if (m_sprites[i] != -1 && graphics) graphics->SetScale(m_sprites[i], ZVector3(s, s, 1.0f));
  }
}
