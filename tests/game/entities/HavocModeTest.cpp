// The title-letter bonus: the HUD row of five letters (lighting, the pop
// and its easing, the sparkle burst, the reset) and the mode itself (its
// announcements, the overlay's fades, the parachute schedule, the looping
// 16-frame effect and an end that runs exactly once).
#include <array>
#include <cmath>
#include <numbers>
#include <set>
#include <vector>

#include "GameTestWorld.h"
#include "entities/HavocDisplayEntity.h"
#include "entities/HavocModeEntity.h"
#include "entities/ParachuteEntity.h"
#include "entities/ParticleParams.h"
#include "tasks/GameModeEventParams.h"

namespace {

using Rgba = std::array<uint8_t, 4>;
// Used to check the effect frames' half-turn about y.
constexpr float kPi = std::numbers::pi_v<float>;

// --- The letter row ---

class HavocDisplayTest : public GameWorldTest {
 protected:
  // The display's home is (-300, 220, 0); one 40 ms update places the letters there, and clearing
  // the log afterwards leaves only the messages the test itself causes.
  HavocDisplayEntity* MakeDisplay() {
    auto* display = world.Create<HavocDisplayEntity>(HavocDisplayEntity::kTypeId);
    display->SetHome(ZVector3(-300.0f, 220.0f, 0.0f));
    world.Step(40);
    world.messages.Clear();
    return display;
  }
  // The fake graphics record of the display's letter sprite i.
  const FakeGraphicalResources::Instance& Letter(const HavocDisplayEntity& d, int i) {
    return world.graphics.Get(d.GetLetterSprite(i));
  }
};

TEST_F(HavocDisplayTest, TheFiveLettersStandUnlitInARowFromItsHome) {
  // A new display reports its removal, which the removed-message count at the end relies on.
  auto* display = world.Create<HavocDisplayEntity>(HavocDisplayEntity::kTypeId);
  ASSERT_NE(display, nullptr);
  EXPECT_STREQ(display->GetName(), "Havoc Display");
  EXPECT_TRUE(display->AnnounceRemoval());
  // Odd letters, even letters and sparkles draw in bins 40, 41 and 39, with depth writing and
  // checking off.
  EXPECT_EQ(world.graphics.GetBin(HavocDisplayEntity::kOddLetterSprite), std::make_pair(40, 40));
  EXPECT_EQ(world.graphics.GetBin(HavocDisplayEntity::kEvenLetterSprite), std::make_pair(41, 41));
  EXPECT_EQ(world.graphics.GetBin(HavocDisplayEntity::kSparkleSprite), std::make_pair(39, 39));
  EXPECT_EQ(world.graphics.GetDepthWrite(HavocDisplayEntity::kEvenLetterSprite), 0);
  EXPECT_EQ(world.graphics.GetDepthCheck(HavocDisplayEntity::kOddLetterSprite), 0);
  // Letters 0, 2 and 4 share one resource and letters 1 and 3 the other; unlit letters show even
  // frames, and a lit letter shows the next frame up.
  const uint32_t resources[5] = {0x20400C2, 0x20400C3, 0x20400C2, 0x20400C3, 0x20400C2};
  const int frames[5] = {0, 0, 2, 2, 4};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(Letter(*display, i).resourceId, resources[i]) << i;
    EXPECT_EQ(Letter(*display, i).frame, frames[i]) << i;
    EXPECT_EQ(Letter(*display, i).scale, ZVector3(0.8f, 0.8f, 1.0f)) << i;
    EXPECT_FALSE(display->IsLit(i));
  }
  // Changing the home clears the placed state until the next update moves the letters.
  display->SetHome(ZVector3(-300.0f, 220.0f, 5.0f));
  EXPECT_FALSE(display->IsPlaced());
  world.Step(40);
  EXPECT_TRUE(display->IsPlaced());
  // The letters sit 0, 19, 35, 51 and 66 to the right of the home, the same offsets the bursts
  // use.
  const float xs[5] = {-300, -281, -265, -249, -234};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Letter(*display, i).position, ZVector3(xs[i], 220, 5));

  // The shared sparkle record, filled by the first display.
  const ParticleParams& burst = HavocDisplayEntity::GetBurst();
  EXPECT_EQ(burst.resourceId, HavocDisplayEntity::kSparkleSprite);
  EXPECT_EQ(burst.count, 30u);
  EXPECT_EQ(burst.flags, 0x2C11Eu);
  EXPECT_EQ(burst.lifetime, 3.0f);
  EXPECT_EQ(burst.velocity, ZVector3(0, 0, 20));
  EXPECT_EQ(burst.scaleRate, ZVector3(-0.5f, -0.5f, -0.5f));
  EXPECT_EQ(burst.velocitySpread, ZVector3(16, 96, 96));
  // The spin spread is 8π, 8 × 3.14159265 = 25.1327412.
  EXPECT_NEAR(burst.rotationRateSpread.z, 25.132742f, 1e-5f);
  EXPECT_EQ(burst.acceleration, ZVector3(0, -100, 0));
  EXPECT_EQ(burst.frameMax, 255.0f);

  // Removing the display frees every graphic it made and sends exactly one removed message.
  display->SetAlive(false);
  world.Step(40);
  EXPECT_EQ(world.messages.Count(MSG_ENTITY_REMOVED), 1);
  EXPECT_EQ(world.graphics.LiveCount(), 0u);
}

// Each value lights one letter, pops it to scale 2 and sends one sparkle burst; lighting an
// already lit letter sends no burst and does not pop it again.
TEST_F(HavocDisplayTest, ALetterValueLightsItsLetterWithAPopAndOneBurst) {
  struct Row {
    unsigned value;
    int letter;
    int litFrame;
    float burstFrame;
    float burstX;
  };
  // Values 0 to 4 and the letters A, H, O, V and C in either case pick letters 1, 0, 3, 2 and 4;
  // the burst frame is the value index and burstX is the letter's offset, and only the low byte
  // counts, so 0x100 acts as 0 and 0x143 as 'C'.
  const Row rows[] = {{0, 1, 1, 0.0f, 19},   {'A', 1, 1, 0.0f, 19},  {'a', 1, 1, 0.0f, 19},
                      {1, 0, 1, 1.0f, 0},    {'h', 0, 1, 1.0f, 0},   {2, 3, 3, 2.0f, 51},
                      {'O', 3, 3, 2.0f, 51}, {3, 2, 3, 3.0f, 35},    {'v', 2, 3, 3.0f, 35},
                      {4, 4, 5, 4.0f, 66},   {'C', 4, 5, 4.0f, 66},  {0x100, 1, 1, 0.0f, 19},
                      {0x143, 4, 5, 4.0f, 66}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value);
    // Each row gets a fresh display, removed at the end of the iteration, so the burst count
    // starts at zero.
    HavocDisplayEntity* display = MakeDisplay();
    display->LightLetter(row.value);
    EXPECT_TRUE(display->IsLit(row.letter));
    EXPECT_EQ(Letter(*display, row.letter).frame, row.litFrame);
    EXPECT_EQ(display->GetLetterScale(row.letter), 2.0f);
    ASSERT_EQ(world.messages.Count(MSG_SPAWN_PARTICLES), 1);
    // The burst goes out as a particle record in the message data, placed at the home plus the
    // letter's offset.
    const ParticleParams* burst = world.messages.Of(MSG_SPAWN_PARTICLES)[0].Data<ParticleParams>();
    EXPECT_EQ(burst->frame, row.burstFrame);
    EXPECT_EQ(burst->position, ZVector3(-300.0f + row.burstX, 220, 0));
    // Lit again: the frame again, no pop, no burst.
    world.Step(40);
    // Lit again 40 ms later, the letter is already easing below 2 and no second burst is sent.
    display->LightLetter(row.value);
    EXPECT_EQ(world.messages.Count(MSG_SPAWN_PARTICLES), 1);
    EXPECT_LT(display->GetLetterScale(row.letter), 2.0f);
    display->SetAlive(false);
    world.Step(40);
  }
  // Values that name no letter do nothing.
  HavocDisplayEntity* display = MakeDisplay();
  world.graphics.ClearCalls();
  // 5, 'X', 'b' and 0x3FF (low byte 0xFF) name no letter, so they make no graphics call and no
  // burst.
  for (unsigned value : {5u, unsigned{'X'}, unsigned{'b'}, 0x3FFu}) display->LightLetter(value);
  EXPECT_TRUE(world.graphics.Calls().empty());
  EXPECT_EQ(world.messages.Count(MSG_SPAWN_PARTICLES), 0);
}

TEST_F(HavocDisplayTest, APoppedLetterEasesBackThroughAResetAndLightsAgainAfterIt) {
  HavocDisplayEntity* display = MakeDisplay();
  // Values 1 and 2 light letters 0 and 3.
  display->LightLetter(1);
  display->LightLetter(2);
  world.Step(40);
  // (s - 0.8) x 0.8 + 0.8 once an update, whatever its length.
  EXPECT_NEAR(display->GetLetterScale(0), 1.76f, 1e-6f);
  EXPECT_TRUE(Letter(*display, 0).scale.IsAlmostEqual(ZVector3(1.76f, 1.76f, 1), 1e-6f));
  // The reset unlights every letter and puts back the unlit frames, 0 for letter 0 and 2 for
  // letter 3, but leaves the scale where it is.
  display->ResetLetters();
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(display->IsLit(i));
  EXPECT_EQ(Letter(*display, 0).frame, 0);
  EXPECT_EQ(Letter(*display, 3).frame, 2);
  EXPECT_NEAR(display->GetLetterScale(0), 1.76f, 1e-6f);
  world.Step(100);
  // The ease counts updates, not time: a 100 ms update takes 1.76 to 0.8 + 0.96 × 0.8 = 1.568, as
  // a 40 ms one would.
  EXPECT_NEAR(display->GetLetterScale(0), 0.8f + 0.96f * 0.8f, 1e-6f);
  world.Run(100, 40);
  // After 101 updates the remaining 0.96 × 0.8¹⁰¹ is far below 1e-5; letter 2 never popped and
  // stays exactly 0.8.
  EXPECT_NEAR(display->GetLetterScale(0), 0.8f, 1e-5f);
  EXPECT_EQ(display->GetLetterScale(2), 0.8f);
  display->LightLetter(1);
  // After the reset, letter 0 lights and bursts again, making the third burst of this test.
  EXPECT_EQ(world.messages.Count(MSG_SPAWN_PARTICLES), 3);
  // A display that is going resets nothing.
  display->SetAlive(false);
  // Once the display is marked dead the reset does nothing, so letter 0 stays lit.
  display->ResetLetters();
  EXPECT_TRUE(display->IsLit(0));
}

// --- The mode ---

// A target the mode launched, with the mode's run time at the launch.
struct Launch {
  // The parachute entity the mode made.
  ParachuteEntity* parachute;
  // The mode's run time when it launched, i.e. its elapsed before the frame in which the parachute
  // appeared.
  uint32_t elapsed;
};

class HavocModeTest : public GameWorldTest {
 protected:
  // Creates a mode and starts it for a side; the side's low bit chooses the right or left half.
  HavocModeEntity* StartMode(int side) {
    auto* mode = world.Create<HavocModeEntity>(HavocModeEntity::kTypeId);
    mode->Start(side);
    return mode;
  }
  // The overlay's alpha byte, which the fade-in and fade-out change.
  int Alpha(const HavocModeEntity& mode) {
    return world.graphics.Get(mode.GetOverlay()).colour[3];
  }
  // The effect frames on show.
  int VisibleFrames(const HavocModeEntity& mode) {
    int visible = 0;
    for (int i = 0; i < HavocModeEntity::kEffectFrames; ++i) {
      const int32_t frame = mode.GetEffectFrame(i);
      // A frame counts only if it has a handle (not -1) and its sprite is visible.
      if (frame != -1 && world.graphics.Get(frame).visible) ++visible;
    }
    return visible;
  }
  // One 16 ms frame of the run; a target made in it was launched before the
  // frame's time was added to the run time.
  void StepRun(const HavocModeEntity& mode, std::vector<Launch>* launches) {
    // New parachutes are taken to be the ones after the old count in EntitiesOf; one appearing in
    // the step from 0 to 16 ms is recorded at elapsed 0.
    const size_t before = world.CountOf(ParachuteEntity::kTypeId);
    world.Step(16);
    const std::vector<BaseEntity*> parachutes = world.EntitiesOf(ParachuteEntity::kTypeId);
    for (size_t i = before; i < parachutes.size(); ++i) {
      launches->push_back(
          Launch{static_cast<ParachuteEntity*>(parachutes[i]), mode.GetElapsed() - 16});
    }
  }
};

TEST_F(HavocModeTest, StartAnnouncesTheModeAndMakesTheHalfsOverlay) {
  // A mode created but never started sends no message over 20 frames and has no overlay.
  auto* idle = world.Create<HavocModeEntity>(HavocModeEntity::kTypeId);
  EXPECT_STREQ(idle->GetName(), "HavocModeEntity");
  world.messages.Clear();
  world.Run(20, 16);
  EXPECT_TRUE(world.messages.All().empty());
  EXPECT_EQ(idle->GetOverlay(), -1);
  idle->SetAlive(false);
  world.Step(16);
  world.messages.Clear();

  // Side 0 uses the left overlay at x -320; side 3 is odd and uses the right one at x 320.
  for (int side : {0, 3}) {
    SCOPED_TRACE(side);
    HavocModeEntity* mode = StartMode(side);
    // The yell is played without a position.
    EXPECT_EQ(world.audio.PlayedNames().back(), "YellHavocMode");
    EXPECT_FALSE(world.audio.Plays().back().hasPosition);
    const auto& overlay = world.graphics.Get(mode->GetOverlay());
    const bool right = side & 1;
    EXPECT_EQ(overlay.resourceId, right ? HavocModeEntity::kRightOverlay
                                        : HavocModeEntity::kLeftOverlay);
    // Overlays draw in bin 2 and start white and transparent, and the mode collides with nothing.
    EXPECT_EQ(world.graphics.GetBin(overlay.resourceId), std::make_pair(2, 2));
    EXPECT_EQ(overlay.position, ZVector3(right ? 320 : -320, 0, 0));
    EXPECT_EQ(overlay.colour, (Rgba{255, 255, 255, 0}));
    EXPECT_EQ(mode->GetCollisionShape().GetCollidesWith(), 0);
    // The start message, whose param is side & 1, and the music-on message both arrive after the
    // first step.
    world.Step(16);
    const auto started = world.messages.Of(MSG_HAVOC_MODE_START);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].param, side & 1);
    EXPECT_EQ(world.messages.Count(MSG_MUSIC_HAVOC_ON), 1);
    // Each side's mode is removed and the log cleared before the next side.
    mode->SetAlive(false);
    world.Step(16);
    world.messages.Clear();
  }
}

// Ten announcements 112 ms apart end the announce phase, and the overlay then fades in by 12 a
// frame to 150.
TEST_F(HavocModeTest, TenAnnouncements112MsApartThenTheOverlayFadesInOver200Ms) {
  HavocModeEntity* mode = StartMode(1);
  std::vector<int> times;
  int t = 0;
  // The time limit only guards against a phase that never ends.
  while (mode->GetPhase() == HavocModeEntity::kAnnounce && t < 5000) {
    const int before = world.messages.Count(MSG_GME_CREATE_TEXT);
    world.Step(16);
    t += 16;
    // Records the end time of each frame in which a new text message appeared.
    if (world.messages.Count(MSG_GME_CREATE_TEXT) > before) times.push_back(t);
  }
  ASSERT_EQ(times.size(), 10u);
  // The announcements come at 16, 128, … up to 16 + 9 × 112 = 1024 ms, and the frame of the tenth
  // also ends the phase.
  EXPECT_EQ(times[0], 16);
  for (size_t i = 1; i < times.size(); ++i) EXPECT_EQ(times[i] - times[i - 1], 112) << i;
  EXPECT_EQ(t, times.back());  // the tenth ends the phase

  const RecordedMessage text = world.messages.Of(MSG_GME_CREATE_TEXT)[0];
  EXPECT_EQ(text.param, 0);
  using P = GameModeEventParams;
  // The text parameters arrive as the message data; kSide is 1 for the started side 1, and the
  // message param is 0.
  const P& p = *text.Data<P>();
  EXPECT_STREQ(static_cast<const char*>(p.text), "HAVOC MODE");
  EXPECT_EQ(p.vectors[P::kPosition], ZVector4(0, -30, 0, 0));
  EXPECT_EQ(p.vectors[P::kScale1], ZVector4(0.3f, 0.3f, 0, 0));
  EXPECT_NEAR(p.vectors[P::kScale5].x, 1.5f, 1e-6f);
  EXPECT_EQ(p.vectors[P::kVelocity], ZVector4(0, 0.15f, 0, 0));
  EXPECT_EQ(p.vectors[P::kFill1], ZVector4(1, 0.23f, 0.15f, 1));
  EXPECT_EQ(p.vectors[P::kFill3], ZVector4(0.2f, 0.92f, 0.05f, 1));
  EXPECT_EQ(p.vectors[P::kOutline2], ZVector4(0, 0, 0, 1));
  EXPECT_EQ(p.vectors[P::kLifetime], ZVector4(0.4f, 0.8f, 1.2f, 1.6f));
  EXPECT_EQ(p.ints[P::kInAnimation], 0);
  EXPECT_EQ(p.ints[P::kJustify], 2);
  EXPECT_EQ(p.ints[P::kSide], 1);
  EXPECT_EQ(p.ints[P::kOutAnimation], 0);

  // 12 a frame: 13 frames (208 ms) to 150.
  int fade = 0;
  while (mode->GetPhase() == HavocModeEntity::kFadeIn && fade < 100) {
    world.Step(16);
    ++fade;
    if (fade == 5) {
      EXPECT_EQ(Alpha(*mode), 60);
    }
  }
  EXPECT_EQ(fade, 13);
  EXPECT_EQ(Alpha(*mode), 150);
  EXPECT_EQ(mode->GetPhase(), HavocModeEntity::kRunning);
  // Then out again while the effects run.
  world.Step(16);
  EXPECT_EQ(Alpha(*mode), 138);
  world.Run(20, 16);
  EXPECT_EQ(Alpha(*mode), 0);
}

TEST_F(HavocModeTest, TargetsDropFasterAndFasterWhileTheEffectLoopsUntilTheEnd) {
  // Side 2 is even, so its effect and targets go to the left half.
  HavocModeEntity* mode = StartMode(2);
  int before = 0;
  while (mode->GetPhase() != HavocModeEntity::kRunning && before < 200) {
    world.Step(16);
    ++before;
  }
  // The announce phase takes 1024 / 16 = 64 frames and the fade-in 13 more before the run starts,
  // and no target falls before then.
  EXPECT_EQ(before, 64 + 13);
  EXPECT_EQ(world.CountOf(ParachuteEntity::kTypeId), 0u);
  // Where every effect frame is drawn for the left half.
  const ZVector3 frameAt(-160, 0, 0);
  int maxVisible = 0;
  int frames = 0;
  std::vector<Launch> launches;
  // The run lasts past 20000 ms and then closes; the 2000-frame limit (32000 ms) only guards the
  // loop, and at most one effect frame shows at a time.
  while (mode->GetPhase() == HavocModeEntity::kRunning && frames < 2000) {
    StepRun(*mode, &launches);
    ++frames;
    maxVisible = std::max(maxVisible, VisibleFrames(*mode));
  }
  EXPECT_EQ(mode->GetPhase(), HavocModeEntity::kClosing);
  EXPECT_GT(mode->GetElapsed(), 20000u);
  EXPECT_EQ(maxVisible, 1);

  // The first target at the first run update; then every interval (the
  // timer must pass it), the interval and descent by the run's progress.
  auto interval = [](uint32_t elapsed) {
    // progress reaches 1 at 20000 ms, so the interval drops from 2000 to 1500 ms after 8000 ms and
    // to 1000 ms after 15000 ms.
    const float progress = elapsed * 0.00005f;
    return progress > 0.75f ? 1000u : progress > 0.4f ? 1500u : 2000u;
  };
  ASSERT_FALSE(launches.empty());
  EXPECT_EQ(launches[0].elapsed, 0u);
  std::set<float> descents;
  for (size_t i = 0; i < launches.size(); ++i) {
    const Launch& l = launches[i];
    SCOPED_TRACE(l.elapsed);
    // Launched for the mode's side, over its half, at the schedule's
    // descent value (which the parachute varies by up to a fifth).
    EXPECT_TRUE(l.parachute->IsStarted());
    // Each target takes the mode's side and falls over its half, at an x below zero for side 2.
    EXPECT_EQ(l.parachute->GetSide(), 2);
    EXPECT_LT(l.parachute->GetDescentPoint().x, 0.0f);
    const float progress = l.elapsed * 0.00005f;
    // The descent follows the same thresholds as the interval: 0.04, then 0.12, then 0.2.
    const float descent = progress > 0.75f ? 0.2f : progress > 0.4f ? 0.12f : 0.04f;
    // The parachute's own variation allows a fifth either way, with 1e-6 to spare for rounding.
    EXPECT_GE(l.parachute->GetFallSpeed(), descent * 0.8f - 1e-6f);
    EXPECT_LE(l.parachute->GetFallSpeed(), descent * 1.2f + 1e-6f);
    descents.insert(descent);
    if (i == 0) continue;
    const uint32_t gap = l.elapsed - launches[i - 1].elapsed;
    // In 16 ms frames the gap must pass the interval, and it may exceed the interval at the
    // previous frame's time by at most one frame; for 2000 that means 126 frames, 2016 ms.
    EXPECT_GT(gap, interval(l.elapsed));
    EXPECT_LE(gap, interval(l.elapsed - 16) + 16);
  }
  // All three descents are used during the run, and every parachute in the world came from it.
  EXPECT_EQ(descents, (std::set<float>{0.04f, 0.12f, 0.2f}));
  EXPECT_EQ(world.CountOf(ParachuteEntity::kTypeId), launches.size());

  // Sixteen frames, made once each and reused as the animation loops.
  for (int i = 0; i < HavocModeEntity::kEffectFrames; ++i) {
    // The frame resources are consecutive from kEffectFrameSprite; each is created once, goes in
    // bin 1, and draws at scale 10 × 10 and half-turned about y.
    const uint32_t resource = HavocModeEntity::kEffectFrameSprite + i;
    EXPECT_EQ(world.graphics.CreatedCount(resource), 1) << i;
    EXPECT_EQ(world.graphics.GetBin(resource), std::make_pair(1, 1)) << i;
    const auto& frame = world.graphics.Get(mode->GetEffectFrame(i));
    EXPECT_EQ(frame.position, frameAt);
    EXPECT_EQ(frame.scale, ZVector3(10, 10, 0));
    EXPECT_EQ(frame.rotation, ZVector3(0, kPi, 0));
  }

  // Closing: the overlay fades in with the effect still running, then the
  // mode ends once and hides the effect, fades out and goes.
  world.Step(16);
  EXPECT_EQ(VisibleFrames(*mode), 1);
  EXPECT_EQ(world.messages.Count(MSG_HAVOC_MODE_END), 0);
  while (mode->GetPhase() == HavocModeEntity::kClosing) world.Step(16);
  EXPECT_TRUE(mode->HasEnded());
  EXPECT_EQ(VisibleFrames(*mode), 0);
  const auto ended = world.messages.Of(MSG_HAVOC_MODE_END);
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0].param, 0);
  EXPECT_EQ(mode->GetPhase(), HavocModeEntity::kFadeOut);
  while (world.CountOf(HavocModeEntity::kTypeId) != 0) world.Step(16);
  world.Step(16);
  // The end message is not repeated on removal, the two music messages come once each, and no
  // effect frame or left overlay handle stays live.
  EXPECT_EQ(world.messages.Count(MSG_HAVOC_MODE_END), 1);
  EXPECT_EQ(world.messages.Count(MSG_MUSIC_SPECIAL_CONDITION_ENDS), 1);
  EXPECT_EQ(world.messages.Count(MSG_MUSIC_HAVOC_OFF), 1);
  for (int i = 0; i < HavocModeEntity::kEffectFrames; ++i) {
    EXPECT_TRUE(world.graphics.LiveHandlesOf(HavocModeEntity::kEffectFrameSprite + i).empty());
  }
  EXPECT_TRUE(world.graphics.LiveHandlesOf(HavocModeEntity::kLeftOverlay).empty());
}

TEST_F(HavocModeTest, AModeKilledEarlyEndsOnceAndAgainNever) {
  HavocModeEntity* mode = StartMode(1);
  // Three frames, 48 ms, leave the mode announcing.
  world.Run(3, 16);
  ASSERT_EQ(mode->GetPhase(), HavocModeEntity::kAnnounce);
  world.messages.Clear();
  // Marking the mode dead ends it at once, and the end message with param 1 (side 1's low bit) is
  // recorded before any step.
  mode->SetAlive(false);
  EXPECT_TRUE(mode->HasEnded());
  const auto ended = world.messages.Of(MSG_HAVOC_MODE_END);
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0].param, 1);
  // A second kill, through SetAlive and through the root, sends no second end, though KillEntity
  // still returns true.
  mode->SetAlive(false);
  EXPECT_TRUE(world.root().KillEntity(mode));
  world.Step(16);
  // After the step the log holds exactly the one end followed by the two music messages, in that
  // order.
  EXPECT_EQ(world.messages.Ids(), (std::vector<int>{MSG_HAVOC_MODE_END,
                                                    MSG_MUSIC_SPECIAL_CONDITION_ENDS,
                                                    MSG_MUSIC_HAVOC_OFF}));
  EXPECT_EQ(world.CountOf(HavocModeEntity::kTypeId), 0u);
}

}  // namespace
