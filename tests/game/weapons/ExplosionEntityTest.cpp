// The explosion: what each kind sets up (ring, burst, sound, comic word),
// the colours, the ring's time and the entity's end.
#include <algorithm>
#include <cmath>
#include <string>

#include "GameTestWorld.h"
#include "entities/ParticleParams.h"
#include "tasks/GameModeEventParams.h"
#include "weapons/ExplosionEntity.h"
#include "win/kernel.h"

namespace {

using P = GameModeEventParams;

// A drawn word must be one of the eight in its kind's list; "BAP!" is in both lists.
const char* const kSplatWords[8] = {"SPLAT!", "SPLOT!", "SPLUT!", "PLOP!",
                                    "BLAT!",  "POP!",   "BLOP!",  "BAP!"};
const char* const kBangWords[8] = {"BOOM!", "BANG!", "FOOM!", "WHUMP!",
                                   "POW!",  "WHAM!", "POOF!", "BAP!"};

class ExplosionTest : public GameWorldTest {
 protected:
  // Registers a clip named "Explosion_Ring" with length 1.0 on each of the six ring resources that
  // the cases expect, so that a ring's animation can be started on it.
  void SetUp() override {
    for (uint32_t ring : {0x1040092u, 0x10400a3u, 0x10400a4u, 0x10400a5u, 0x10400a6u, 0x10400a7u}) {
      world.graphics.AddClip(ring, "Explosion_Ring", 1.0f);
    }
  }
  // Start receives the kind, the position (10, y, 20), side 1, the colour and the scale. Messages
  // are cleared after Create and before Start, so index 0 of any message list is the message this
  // Start sent.
  ExplosionEntity* Explode(int kind, float y = 0.0f, uint8_t colour = 2, float scale = 1.5f) {
    auto* explosion = world.Create<ExplosionEntity>(ExplosionEntity::kTypeId);
    world.messages.Clear();
    explosion->Start(kind, 10.0f, y, 20.0f, 1, colour, scale);
    return explosion;
  }
  // Compares the components one by one within 1e-6, since the colour and layout vectors are
  // computed as floats.
  static bool Near(const ZVector4& a, const ZVector4& b) {
    return std::fabs(a.x - b.x) < 1e-6f && std::fabs(a.y - b.y) < 1e-6f &&
           std::fabs(a.z - b.z) < 1e-6f && std::fabs(a.w - b.w) < 1e-6f;
  }
};

TEST_F(ExplosionTest, EachKindMakesItsRingBurstSoundAndWord) {
  struct Case {
    int kind;
    uint32_t ring;  // 0: none
    float ringScale;
    float ringSpeed;
    float ringSeconds;
    uint32_t burst;  // 0: none
    uint32_t count;
    float frame;
    uint32_t flags;
    const char* sound;  // null: none
    const char* const* words;
  };
  const float third = 1.0f / 3.0f;
  // The rows use Explode's defaults of colour 2 and scale 1.5. ringSeconds matches the 1.0 clip
  // length divided by the rate: 1.0/3.0 = 1/3 for most kinds, and 1.0/1.5 = 2/3 for kind 5. Kinds
  // 1 and 4 get ring 0x10400a3 and frame 1.0, which is the colour-2 row of the colour test. Kinds
  // 6 and -1 set up nothing at all.
  const Case cases[] = {
      {0, 0, 0, 0, 0, 0, 0, 0, 0, "Explosion1", nullptr},
      {1, 0x10400a3, 6.0f, 3.0f, third, 0x20400a2, 16, 1.0f, 0xc15e, "ColourSplat", kSplatWords},
      {2, 0, 0, 0, 0, 0, 0, 0, 0, "Explosion2", nullptr},
      {3, 0x1040092, 9.0f, 3.0f, third, 0x20400a2, 15, 5.0f, 0xec116, "MineExplosion",
       kBangWords},
      {4, 0x10400a3, 4.5f, 3.0f, third, 0x2040096, 16, 1.0f, 0x1cc116, "Explosion2", nullptr},
      {5, 0x1040092, 9.0f, 1.5f, 2.0f * third, 0x2040095, 16, 2.0f, 0x1cc556, "ExplosionStar",
       nullptr},
      {6, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr},
      {-1, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind));
    // The count is taken before the explosion because the fake audio keeps plays from earlier
    // cases.
    const size_t plays = world.audio.Plays().size();
    ExplosionEntity* explosion = Explode(c.kind);
    EXPECT_EQ(explosion->GetKind(), c.kind);
    EXPECT_EQ(explosion->GetSide(), 1);
    EXPECT_EQ(explosion->GetPosition(), ZVector3(10, 0, 20));
    EXPECT_STREQ(explosion->GetName(), "Explosion");
    EXPECT_EQ(explosion->GetCollisionShape().GetKind(), kShapeNone);

    // Slot 0 holds the ring, and an instance of -1 means there is no ring.
    const ExplosionEntity::EffectSlot& slot = explosion->GetSlot(0);
    if (c.ring) {
      const auto& ring = world.graphics.Get(slot.instance);
      EXPECT_EQ(ring.resourceId, c.ring);
      EXPECT_EQ(ring.scale, ZVector3(c.ringScale, c.ringScale, c.ringScale));
      EXPECT_EQ(ring.position, ZVector3(10, 0, 20));
      ASSERT_EQ(ring.animations.size(), 1u);
      EXPECT_EQ(ring.animations[0].clip, "Explosion_Ring");
      EXPECT_EQ(ring.animations[0].rate, c.ringSpeed);
      EXPECT_EQ(ring.animations[0].blend, 0.0f);
      // FLOAT_EQ is used because 1/3 and 2/3 are not exact in float.
      EXPECT_FLOAT_EQ(slot.remaining, c.ringSeconds);
    } else {
      EXPECT_EQ(slot.instance, -1);
    }
    // ASSERT ends the case before index 0 is read when no burst message was sent.
    ASSERT_EQ(world.messages.Count(MSG_SPAWN_PARTICLES), c.burst ? 1 : 0);
    if (c.burst) {
      const ParticleParams& burst =
          *world.messages.Of(MSG_SPAWN_PARTICLES)[0].Data<ParticleParams>();
      EXPECT_EQ(burst.resourceId, c.burst);
      EXPECT_EQ(burst.count, c.count);
      EXPECT_EQ(burst.frame, c.frame);
      EXPECT_EQ(burst.flags, c.flags);
      EXPECT_EQ(burst.position, ZVector3(10, 0, 20));
      // The burst itself is sent white at full alpha; this test does not show the colour applied
      // to it.
      EXPECT_TRUE(Near(burst.colour, ZVector4(1, 1, 1, 1)));
      EXPECT_EQ(burst.rotation, ZVector3(0, 0, 0));
    }
    if (c.sound) {
      ASSERT_EQ(world.audio.Plays().size(), plays + 1);
      const auto& play = world.audio.Plays().back();
      EXPECT_EQ(play.name, c.sound);
      EXPECT_TRUE(play.hasPosition);
      EXPECT_EQ(play.position, ZVector3(10, 0, 20));
    } else {
      EXPECT_EQ(world.audio.Plays().size(), plays);
    }
    ASSERT_EQ(world.messages.Count(MSG_GME_CREATE_TEXT), c.words ? 1 : 0);
    if (c.words) {
      const RecordedMessage text = world.messages.Of(MSG_GME_CREATE_TEXT)[0];
      EXPECT_EQ(text.param, 2);
      const std::string word = text.Data<P>()->text.GetText();
      // Only membership in the kind's list is checked here; which word is chosen depends on rand
      // and is pinned down in a later test.
      EXPECT_NE(std::find_if(c.words, c.words + 8, [&](const char* w) { return word == w; }),
                c.words + 8)
          << word;
    }
  }
}

TEST_F(ExplosionTest, KindsWithoutARingEndOnTheirFirstUpdateAndRingsAfterTheirTime) {
  struct Case {
    int kind;
    // Ring kinds use 40 ms frames. For kinds 1, 3 and 4, 8 frames is 320 ms, which is under the
    // 1/3 s (about 333 ms), so the explosion is still there; the 9th frame at 360 ms ends it. For
    // kind 5, 16 frames is 640 ms against about 667 ms, and the 17th frame ends it. Kinds without
    // a ring end on the first update.
    int framesAlive;  // 40 ms frames after which it is still there
  };
  for (const Case& c : {Case{0, 0}, Case{2, 0}, Case{6, 0}, Case{1, 8}, Case{3, 8}, Case{4, 8},
                        Case{5, 16}}) {
    ExplosionEntity* explosion = Explode(c.kind);
    // The ring id is captured at the start so its release can be checked after the entity has
    // gone.
    const int32_t ring = explosion->GetSlot(0).instance;
    world.Run(c.framesAlive, 40);
    EXPECT_EQ(world.CountOf(ExplosionEntity::kTypeId), 1u) << c.kind;
    world.Step(40);
    EXPECT_EQ(world.CountOf(ExplosionEntity::kTypeId), 0u) << c.kind;
    if (ring != -1) {
      EXPECT_FALSE(world.graphics.IsLive(ring));
    }
  }
  // The fake graphics logged nothing across all of these creations and removals.
  EXPECT_TRUE(world.graphics.LogLines().empty());
}

TEST_F(ExplosionTest, TheColourSplatIsSilentAtOrBelowMinus300) {
  Explode(1, -300.0f);
  EXPECT_TRUE(world.audio.Plays().empty());
  EXPECT_EQ(world.messages.Count(MSG_SPAWN_PARTICLES), 1);
  EXPECT_EQ(world.messages.Count(MSG_GME_CREATE_TEXT), 1);
  // Audio plays are not cleared between explosions, so a list holding just "ColourSplat" shows
  // that the one at -300 played nothing.
  Explode(1, -299.5f);
  EXPECT_EQ(world.audio.PlayedNames(), std::vector<std::string>{"ColourSplat"});
}

TEST_F(ExplosionTest, ColoursPickRingDropFrameAndWordColoursAndAnyOtherCodeIsWhite) {
  struct Case {
    uint8_t colour;
    uint32_t ring;
    float frame;
    ZVector4 fill, tint;
  };
  // Codes 1 to 5 each pick their own ring, drop frame 0 to 4 and word colours. Codes 0, 6 and 255
  // all fall back to the same ring, frame 5 and white.
  const Case cases[] = {
      {1, 0x10400a7, 0, {1, 1, 0.5f, 1}, {1, 1, 0, 1}},
      {2, 0x10400a3, 1, {1, 0.5f, 0.5f, 1}, {1, 0, 0, 1}},
      {3, 0x10400a5, 2, {0.5f, 1, 0.5f, 1}, {0, 1, 0, 1}},
      {4, 0x10400a6, 3, {1, 0.5f, 1, 1}, {1, 0, 1, 1}},
      {5, 0x10400a4, 4, {1, 1, 0.5f, 1}, {1, 0.6f, 0, 1}},
      {0, 0x1040092, 5, {1, 1, 1, 1}, {1, 1, 1, 1}},
      {6, 0x1040092, 5, {1, 1, 1, 1}, {1, 1, 1, 1}},
      {255, 0x1040092, 5, {1, 1, 1, 1}, {1, 1, 1, 1}},
  };
  const ZVector4 black(0, 0, 0, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE("colour " + std::to_string(c.colour));
    ExplosionEntity* splat = Explode(1, 0.0f, c.colour, 1.0f);
    EXPECT_EQ(world.graphics.Get(splat->GetSlot(0).instance).resourceId, c.ring);
    EXPECT_EQ(splat->GetBurst().frame, c.frame);
    const P& word = *world.messages.Of(MSG_GME_CREATE_TEXT)[0].Data<P>();
    // The fill goes to the first fill slot and the tint to the other two fill slots and the first
    // outline, while the last two outlines stay black.
    EXPECT_TRUE(Near(word.vectors[P::kFill1], c.fill));
    EXPECT_TRUE(Near(word.vectors[P::kFill2], c.tint));
    EXPECT_TRUE(Near(word.vectors[P::kFill3], c.tint));
    EXPECT_TRUE(Near(word.vectors[P::kOutline1], c.tint));
    EXPECT_TRUE(Near(word.vectors[P::kOutline2], black));
    EXPECT_TRUE(Near(word.vectors[P::kOutline3], black));
    // Kind 4 picks its ring and drop frame from the colour in the same way but sends no word, so
    // only those two are checked.
    ExplosionEntity* flare = Explode(4, 0.0f, c.colour, 1.0f);
    EXPECT_EQ(world.graphics.Get(flare->GetSlot(0).instance).resourceId, c.ring);
    EXPECT_EQ(flare->GetBurst().frame, c.frame);
  }
}

TEST_F(ExplosionTest, TheComicWordIsPickedByRandAnd7AndLaidOutForThePopUp) {
  for (unsigned seed : {1u, 2u, 77u, 1234u}) {
    // Reseeding before Explode repeats the same draw. The expected index is therefore rand & 7
    // (for example, a draw of 13 gives 5, "WHAM!"), provided the word comes from the first
    // zwin_rand call after the seed.
    zwin_srand(seed);
    const int index = zwin_rand() & 7;
    zwin_srand(seed);
    Explode(3, 40.0f, 0, 2.0f);
    const P& word = *world.messages.Of(MSG_GME_CREATE_TEXT)[0].Data<P>();
    EXPECT_STREQ(word.text.GetText(), kBangWords[index]);
    // The word is placed at the explosion point with y = 40, and its w component is 0.
    EXPECT_TRUE(Near(word.vectors[P::kPosition], ZVector4(10, 40, 20, 0)));
    EXPECT_TRUE(Near(word.vectors[P::kScale1], ZVector4(0, 1, 0, 0)));
    // At scale 2.0 the mine's word gets 3.6 and 3.0 here, while the splat below, at the same
    // scale, gets 2.4 and 2.0.
    EXPECT_TRUE(Near(word.vectors[P::kScale2], ZVector4(3.6f, 3.6f, 0, 0)));
    EXPECT_TRUE(Near(word.vectors[P::kScale3], ZVector4(3.6f, 3.6f, 0, 0)));
    EXPECT_TRUE(Near(word.vectors[P::kScale4], ZVector4(3.0f, 3.0f, 0, 0)));
    EXPECT_TRUE(Near(word.vectors[P::kScale5], ZVector4(1.0f, 0, 0, 0)));
    EXPECT_TRUE(Near(word.vectors[P::kVelocity], ZVector4(0, 0, 0, 0)));
    EXPECT_TRUE(Near(word.vectors[P::kLifetime], ZVector4(0.1f, 0.3f, 0.4f, 0.7f)));
    const ZVector4 white(1, 1, 1, 1), outline(0.38f, 0.56f, 0.66f, 1);
    // Colour 0 gives white fills and this fixed outline for the mine's word.
    for (int i : {P::kFill1, P::kFill2, P::kFill3}) EXPECT_TRUE(Near(word.vectors[i], white));
    for (int i : {P::kOutline1, P::kOutline2, P::kOutline3}) {
      EXPECT_TRUE(Near(word.vectors[i], outline));
    }
    EXPECT_EQ(word.ints[P::kJustify], 2);
    EXPECT_EQ(word.ints[P::kSide], 2);
    // Every other int slot must stay 0, so a stray field would be caught.
    for (int i = 0; i < P::kInts; ++i) {
      if (i != P::kJustify && i != P::kSide) {
        EXPECT_EQ(word.ints[i], 0) << i;
      }
    }
  }
  // The splat's scales.
  Explode(1, 0.0f, 2, 2.0f);
  // The splat from the line above sends its own word; messages were cleared by that Explode.
  const P& splat = *world.messages.Of(MSG_GME_CREATE_TEXT)[0].Data<P>();
  EXPECT_TRUE(Near(splat.vectors[P::kScale2], ZVector4(2.4f, 2.4f, 0, 0)));
  EXPECT_TRUE(Near(splat.vectors[P::kScale4], ZVector4(2.0f, 2.0f, 0, 0)));
}

TEST_F(ExplosionTest, TheBurstsCarryTheirSpreadsAndDrift) {
  // For kinds 1 and 3 the entity's own burst record holds the values that were sent.
  const ParticleParams& splat = Explode(1, 0.0f, 2, 2.0f)->GetBurst();
  EXPECT_EQ(splat.velocity, ZVector3(0, -30, 0));
  EXPECT_EQ(splat.positionSpread, ZVector3(16, 16, 16));
  EXPECT_EQ(splat.velocitySpread, ZVector3(96, 96, 96));
  EXPECT_EQ(splat.scale, ZVector3(2, 2, 2));
  EXPECT_EQ(splat.scaleRate, ZVector3(-2, -2, -2));
  EXPECT_EQ(splat.scaleRateSpread, ZVector3(0.3f, 0.3f, 0.3f));
  // The rotation spread is π on z, and the rotation rate spread is 8π.
  EXPECT_FLOAT_EQ(splat.rotationSpread.z, 3.14159265f);
  EXPECT_FLOAT_EQ(splat.rotationRateSpread.z, 8.0f * 3.14159265f);
  EXPECT_EQ(splat.lifetime, 2.0f);
  EXPECT_EQ(splat.acceleration, ZVector3(0, -100, 0));

  const ParticleParams& mine = Explode(3, 0.0f, 0, 2.0f)->GetBurst();
  EXPECT_EQ(mine.scale, ZVector3(2.4f, 2.4f, 2.4f));
  EXPECT_EQ(mine.positionSpread, ZVector3(48, 48, 0));
  EXPECT_EQ(mine.velocityDamping, 0.99f);
  EXPECT_EQ(mine.driftRange, 96.0f);
  EXPECT_EQ(mine.driftInterval, 0.06f);
  EXPECT_EQ(mine.driftRate, 600.0f);
  EXPECT_EQ(mine.acceleration, ZVector3(0, 150, 0));
  EXPECT_EQ(mine.lifetime, 2.5f);

  ExplosionEntity* star = Explode(5, 0.0f, 0, 2.0f);
  // The star burst is read from the sent message because, as the last check shows, the entity's
  // own record is not filled in for kind 5.
  const ParticleParams& sent = *world.messages.Of(MSG_SPAWN_PARTICLES)[0].Data<ParticleParams>();
  EXPECT_EQ(sent.frameSpread, 1.99f);
  EXPECT_EQ(sent.rotationRateSpread, ZVector3(10, 10, 10));
  EXPECT_EQ(sent.scaleDelay, 0.5f);
  EXPECT_EQ(sent.driftRate, 300.0f);
  // The star burst's record is its own; the entity's stays as constructed.
  EXPECT_EQ(star->GetBurst().resourceId, ParticleParams::kNoResource);
}

TEST_F(ExplosionTest, TheFirstConstructionSetsTheBinsAndTheDestructorDeletesTheRing) {
  Explode(0);
  for (uint32_t resource : {0x10400a3u, 0x10400a5u, 0x10400a7u, 0x10400a4u, 0x10400a6u,
                            0x20400a2u, 0x2040096u}) {
    // After the first explosion, the seven listed resources have bin (19, 19); the ring resource
    // 0x1040092 is not among them.
    EXPECT_EQ(world.graphics.GetBin(resource), std::make_pair(19, 19)) << std::hex << resource;
  }
  const int32_t ring = Explode(5)->GetSlot(0).instance;
  // A second explosion adds no SetBin calls, so the total stays at 7.
  EXPECT_EQ(world.graphics.CallsOf("SetBin").size(), 7u);
  ASSERT_NE(ring, -1);
  // Deleting all entities runs the explosion's destructor, and the ring instance must not be live
  // afterwards.
  world.root().DeleteAllEntities();
  EXPECT_FALSE(world.graphics.IsLive(ring));
}

TEST_F(ExplosionTest, ARingThatCouldNotBeMadeDoesNotKeepTheExplosionAlive) {
  // With the ring resource missing, the mine's ring instance is -1, but its sound still plays, and
  // the explosion ends on the next frame like a kind without a ring.
  world.graphics.SetMissingResource(0x1040092);
  ExplosionEntity* mine = Explode(3);
  EXPECT_EQ(mine->GetSlot(0).instance, -1);
  EXPECT_EQ(world.audio.PlayedNames(), std::vector<std::string>{"MineExplosion"});
  world.Step(40);
  EXPECT_EQ(world.CountOf(ExplosionEntity::kTypeId), 0u);
}

}  // namespace
