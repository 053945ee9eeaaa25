// The HUD row of the five title letters of one side (entity type 1325,
// "Havoc Display"): a collected letter lights up with a scale pop that
// eases back and a sparkle burst. Its position is the first letter's. The
// HUD task makes one per side when two sides play and, through the row's
// view ITitleLetters, places it (SetHome), lights letters on
// MSG_HUD_SHOW_TITLE_LETTER (24023) and resets them on
// MSG_HUD_RESET_TITLE_LETTERS (25121) and MSG_HAVOC_MODE_END (24022).
// Its removal is announced (MSG_ENTITY_REMOVED), so the HUD forgets it.
//
// The letters, in word order, come from two sprite strips of two frames
// (unlit, lit) per letter: letters 1, 3 and 5 from one, 2 and 4 from the
// other. The sparkle burst is one particle record shared by every display,
// filled by the first display of the program's run.
#pragma once

#include <cstdint>

#include "ZVector3.h"
#include "entities/BaseEntity.h"
#include "entities/IHudDisplays.h"

struct ParticleParams;

class HavocDisplayEntity : public BaseEntity, public ITitleLetters {
 public:
  static constexpr int kTypeId = 1325;
  static constexpr int kLetters = 5;
  static constexpr uint32_t kOddLetterSprite = 0x20400C2;   // letters 1, 3, 5
  static constexpr uint32_t kEvenLetterSprite = 0x20400C3;  // letters 2, 4
  static constexpr uint32_t kSparkleSprite = 0x20400D3;
  static constexpr float kRestScale = 0.8f;
  static constexpr float kPopScale = 2.0f;

  // Five unlit letters at scale 0.8, not placed, nothing lit, no
  // collision; the first display of the run fills the shared burst.
  HavocDisplayEntity();
  // Deletes the five letters.
  ~HavocDisplayEntity() override;
  bool AnnounceRemoval() override;
  // Places the letters when asked to, and eases popped letters back.
  void Update(int ms) override;
  const char* GetName() override;

  // The first letter's position; the letters are placed at the next update.
  void SetHome(const ZVector3& position) override;
  // Lights the letter of a letter index (0-4, as the land blocks and boats
  // carry it) or of its character in either case; only the low 8 bits
  // count, anything else does nothing. A letter not lit yet also pops and
  // bursts.
  void LightLetter(unsigned letter) override;
  // While the display lives: every letter unlit again (scales untouched).
  void ResetLetters() override;

  bool IsLit(int letter) const { return m_lit[letter]; }
  float GetLetterScale(int letter) const { return m_scales[letter]; }
  int32_t GetLetterSprite(int letter) const { return m_sprites[letter]; }
  bool IsPlaced() const { return m_placed; }
  // The shared burst record.
  static const ParticleParams& GetBurst();

  // Program start: the next display fills the burst again.
  static void ResetStatics();

 private:
  int32_t m_sprites[kLetters];
  bool m_placed = false;
  bool m_lit[kLetters] = {};
  float m_scales[kLetters];
};
