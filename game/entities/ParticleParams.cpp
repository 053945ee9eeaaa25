/*
 * Pins the burst record's word layout at compile time, resets it, and reads single words. The
 * chain score pop-up uses one static record whose fixed fields PreparePopup fills on the first
 * call. Each SpawnParticleBurst then sets only scale, sprite, frame and position before sending
 * it.
 */
#include "entities/ParticleParams.h"

#include <cstddef>
#include <cstring>

#include "app/IGraphicalResources.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"

// These asserts fail the build if a field moves off the word number the Particle Task reads.
static_assert(offsetof(ParticleParams, flags) == 32 * 4);
static_assert(offsetof(ParticleParams, lifetime) == 33 * 4);
static_assert(offsetof(ParticleParams, frameSpread) == 60 * 4);
static_assert(offsetof(ParticleParams, acceleration) == 68 * 4);

void ParticleParams::Reset() {
  // The memset zeroes all 71 words, the vector members included, before the non-zero defaults are
  // written.
  std::memset(static_cast<void*>(this), 0, sizeof(*this));
  resourceId = kNoResource;
  count = 1;
  frameMax = 255.0f;
  scale.Set(1.0f, 1.0f, 1.0f);
  colour = ZVector4(1.0f, 1.0f, 1.0f, 1.0f);
}

uint32_t ParticleParams::Word(int index) const {
  uint32_t word = 0;
  // An index outside 0 to 70 gives 0; after Reset, Word(1) is 1.
  if (index >= 0 && index < kWords) {
    std::memcpy(&word, reinterpret_cast<const unsigned char*>(this) + index * 4, 4);
  }
  return word;
}

namespace {
constexpr uint32_t kScoresSprite = 0x2040097;      // "Images\scores1.tga", levels 0-2
constexpr uint32_t kHighScoresSprite = 0x20400B1;  // "Images\scores2.tga", levels 3-6
constexpr int kScoresBin = 20;
constexpr unsigned kLastChainIndex = 19;
// Maps a chain index to a score level, which then indexes kLevelPoints and picks the sprite frame.
constexpr int kChainLevels[kLastChainIndex + 1] = {0, 0, 0, 0, 1, 1, 1, 2, 2, 2,
                                                   2, 2, 3, 3, 3, 3, 4, 4, 5, 6};
constexpr int kLevelPoints[] = {10, 20, 50, 100, 250, 500, 1000};

ParticleParams c_popup;
bool c_popupReady = false;

void PreparePopup() {
  if (g_GraphicalResourceManager) {
    g_GraphicalResourceManager->SetBin(kScoresSprite, kScoresBin);
    g_GraphicalResourceManager->SetBin(kHighScoresSprite, kScoresBin);
  }
  c_popup.count = 1;
  c_popup.velocity.Set(0.0f, 40.0f, 0.0f);
  c_popup.velocitySpread.Set(0.0f, 0.0f, 0.0f);
  c_popup.rotation.Set(0.0f, 0.0f, 0.0f);
  c_popup.rotationRate.Set(0.0f, 0.0f, 0.0f);
  c_popup.scaleRate.Set(0.0f, -4.0f, -2.0f);
  c_popup.colour = ZVector4(1.0f, 1.0f, 1.0f, 1.0f);
  c_popup.colourRate = ZVector4(0.0f, 0.0f, 0.0f, 0.0f);
  c_popup.positionSpread.Set(0.0f, 0.0f, 0.0f);
  c_popup.lifetime = 1.0f;
  c_popup.scaleDelay = 0.5f;
  // 0x10C010.
  c_popup.flags = kParticleScaleDelay | kParticleUniformScaleRateSpread |
                  kParticleUniformScaleSpread | kParticleVelocitySpread;
  c_popupReady = true;
}
}  // namespace

int SpawnParticleBurst(unsigned chainIndex, float x, float y, float z) {
  if (!c_popupReady) PreparePopup();
  // An index of 25 counts as 19: level 6, 1000 points.
  const unsigned i = chainIndex > kLastChainIndex ? kLastChainIndex : chainIndex;
  const int level = kChainLevels[i];
  // The first pop-up of each new score value is larger.
  const float size = (i > 0 && level == kChainLevels[i - 1]) ? 0.6f : 0.8f;
  c_popup.scale.Set(size, size, size);
  // Levels 3 to 6 use frames 0 to 3 of the second sprite.
  if (level >= 3) {
    c_popup.resourceId = kHighScoresSprite;
    c_popup.frame = static_cast<float>(level - 3);
  } else {
    c_popup.resourceId = kScoresSprite;
    c_popup.frame = static_cast<float>(level);
  }
  c_popup.position.Set(x, y, z);
  if (g_GameRoot) g_GameRoot->SendMessage(MSG_SPAWN_PARTICLES, 0, &c_popup);
  return kLevelPoints[level];
}

void ResetParticleBurstStatics() {
  // Reset puts every word back to its defaults and clears the ready flag, so the next call runs
  // PreparePopup again.
  c_popup.Reset();
  c_popupReady = false;
}
