// The recording doubles of the resource managers and the test world: the
// logic of theirs that, if wrong, would hide the faults of what is tested
// with them.
#include <cmath>
#include <numbers>

#include "GameTestSupport.h"
#include "GameTestWorld.h"
#include "ZuvLogCapture.h"
#include "app/ResourceCatalogue.h"
#include "frontend/Fonts.h"

namespace {

constexpr uint32_t kCharacter = 0x10C0001;
constexpr uint32_t kMarker = 0x3020001;
constexpr float kPi = std::numbers::pi_v<float>;

class ResourceDoublesTest : public GameWorldTest {
 protected:
  // References into the fixture's world rather than copies, so what each test sets here is what
  // the world itself holds.
  FakeGraphicalResources& graphics = world.graphics;
  FakeAudioResources& audio = world.audio;
  // Makes an instance and returns its handle. A refused creation fails the test through
  // EXPECT_TRUE and returns -1, which later calls treat as an unknown handle.
  int32_t Create(uint32_t resource) {
    int32_t handle = -1;
    EXPECT_TRUE(graphics.CreateInstance(resource, &handle));
    return handle;
  }
};

// The hand sits at (10, 20, 0) in the character, which stands at (100, 50, 0). So the marker hung
// on the hand lands at (110, 70, 0) whatever the aim, and only its axes turn.
TEST_F(ResourceDoublesTest, AWeaponMarkerUnderTheHandTurnsWithTheAimClipsTime) {
  graphics.AddNode(kCharacter, "CharHand", ZVector3(10, 20, 0));
  graphics.AddClip(kCharacter, "FireAim", 6.0f, "CharHand");
  graphics.AddClip(kCharacter, "ThrowAim", 6.0f, "CharHand");
  const int32_t character = Create(kCharacter);
  const int32_t marker = Create(kMarker);
  graphics.SetPosition(character, ZVector3(100, 50, 0));
  ASSERT_TRUE(graphics.ConnectInstances(marker, character, "CharHand"));
  struct Case {
    const char* clip;
    float time;
    float elevation;
  };
  // The cases pin the aim angle at (3 - t) * pi / 6 for these six-second clips. t = 3 is level, t
  // = 0 straight up, t = 6 straight down, and t = 2 gives pi / 6.
  for (const Case& c : {Case{"FireAim", 3.0f, 0.0f}, Case{"FireAim", 0.0f, kPi / 2},
                        Case{"FireAim", 6.0f, -kPi / 2}, Case{"ThrowAim", 2.0f, kPi / 6}}) {
    // Both aim clips drop back to weight 0 before each case, so the weight 1 left on the previous
    // case's clip cannot turn the hand as well.
    graphics.SetAnimationTimeAndWeight(character, "FireAim", 3.0f, 0.0f);
    graphics.SetAnimationTimeAndWeight(character, "ThrowAim", 3.0f, 0.0f);
    graphics.SetAnimationTimeAndWeight(character, c.clip, c.time, 1.0f);
    ZMatrix43 world;
    ASSERT_TRUE(graphics.GetTransform(marker, &world));
    EXPECT_TRUE(world.translation.IsAlmostEqual(ZVector3(110, 70, 0), 1e-4f));
    // The weapon's own x axis points along the aim.
    ZVector3 muzzle;
    muzzle.Transform(ZVector3(5, 0, 0), world);
    EXPECT_TRUE(muzzle.IsAlmostEqual(
        ZVector3(110 + 5 * std::cos(c.elevation), 70 + 5 * std::sin(c.elevation), 0), 1e-4f))
        << c.clip << " " << c.time;
  }
  // The character's own turn and scale carry the hand with them.
  graphics.SetAnimationTimeAndWeight(character, "ThrowAim", 3.0f, 0.0f);
  // A half turn about y flips x, and scale 2 doubles the hand's offset. (10, 20, 0) becomes (20,
  // 40, 0), then (-20, 40, 0), and adding (100, 50, 0) gives (80, 90, 0).
  graphics.SetRotation(character, ZVector3(0, kPi, 0));
  graphics.SetScale(character, 2.0f);
  ZMatrix43 world;
  graphics.GetTransform(marker, &world);
  EXPECT_TRUE(world.translation.IsAlmostEqual(ZVector3(80, 90, 0), 1e-4f));
  // Detached, the marker is where it was put itself.
  EXPECT_TRUE(graphics.ConnectInstances(marker, -1, ""));
  graphics.GetTransform(marker, &world);
  EXPECT_EQ(world.translation, ZVector3(0, 0, 0));
}

TEST_F(ResourceDoublesTest, AHandTurnedAboutXSwingsWhatItHoldsInThePlayFieldsPlane) {
  using Axis = FakeGraphicalResources::TurnAxis;
  constexpr uint32_t kWeapon = 0x2040098;
  graphics.AddNode(kCharacter, "CharHand", ZVector3(0, 0, 0));
  // With Axis::kX the clip turns the hand about x. With the character facing sideways, that turn
  // shows as a swing in the x-y plane.
  graphics.AddClip(kCharacter, "FireAim", 6.0f, "CharHand", Axis::kX);
  // The tip is 10 above the weapon's origin, and the weapon hangs on a hand at the character's
  // origin. The tip's place is therefore just that 10-long arm turned by the aim.
  graphics.AddNode(kWeapon, "Tip", ZVector3(0, 10, 0));
  const int32_t character = Create(kCharacter);
  const int32_t weapon = Create(kWeapon);
  const int32_t tip = Create(kMarker);
  ASSERT_TRUE(graphics.ConnectInstances(weapon, character, "CharHand"));
  ASSERT_TRUE(graphics.ConnectInstances(tip, weapon, "Tip"));
  struct Case {
    float heading;  // pi / 2 faces right, -pi / 2 left
    float time;
    ZVector3 tip;
  };
  const float s = std::sin(kPi / 6), c = std::cos(kPi / 6);
  // Same (3 - t) * pi / 6 angle, measured from straight up. t = 0 lays the tip along +x, and t = 2
  // turns it 30 degrees to (5, 8.66, 0). Facing left mirrors x to (-5, 8.66, 0).
  for (const Case& k : {Case{kPi / 2, 3.0f, {0, 10, 0}}, Case{kPi / 2, 0.0f, {10, 0, 0}},
                        Case{kPi / 2, 2.0f, {10 * s, 10 * c, 0}},
                        Case{-kPi / 2, 2.0f, {-10 * s, 10 * c, 0}}}) {
    graphics.SetRotation(character, ZVector3(0, k.heading, 0));
    graphics.SetAnimationTimeAndWeight(character, "FireAim", k.time, 1.0f);
    EXPECT_TRUE(graphics.WorldTransform(tip).translation.IsAlmostEqual(k.tip, 1e-4f))
        << k.heading << " " << k.time;
  }
}

TEST_F(ResourceDoublesTest, ASpriteReadsBackItsTurnAboutZReversedAndNoScale) {
  constexpr uint32_t kBubble = 0x2040054;
  graphics.AddBitmap(kBubble);
  // Every instance gets turns about x and y plus scale 2. A sprite must drop both of those and
  // keep only its turn about z.
  const ZVector3 at(5, 6, 7), angles(0.3f, 0.2f, kPi / 6), scale(2, 2, 2);
  // A font sheet is a bitmap without being told.
  for (uint32_t sprite : {g_FontSheets[0], kBubble}) {
    const int32_t handle = Create(sprite);
    ASSERT_TRUE(graphics.SetAllItems(handle, &at, &angles, &scale, nullptr));
    ZMatrix43 world;
    ASSERT_TRUE(graphics.GetTransform(handle, &world));
    EXPECT_EQ(world.translation, at);
    ZVector3 x, y;
    x.Transform(ZVector3(1, 0, 0), world.rotation);
    y.Transform(ZVector3(0, 1, 0), world.rotation);
    const float c = std::cos(kPi / 6), s = std::sin(kPi / 6);
    // Turning (1, 0, 0) by -pi / 6 gives (cos, -sin, 0): the z turn comes back reversed, with unit
    // length since no scale is kept.
    EXPECT_TRUE(x.IsAlmostEqual(ZVector3(c, -s, 0), 1e-5f)) << sprite;
    EXPECT_TRUE(y.IsAlmostEqual(ZVector3(s, c, 0), 1e-5f)) << sprite;
  }
  // A model keeps its whole turn and its scale.
  const int32_t model = Create(kCharacter);
  graphics.SetAllItems(model, &at, &angles, &scale, nullptr);
  ZVector3 x;
  x.Transform(ZVector3(1, 0, 0), graphics.WorldTransform(model).rotation);
  // A model's x axis keeps length 2 from its scale, and its turns about x and y tip it out of the
  // screen plane, giving it a z part.
  EXPECT_NEAR(x.Magnitude(), 2.0f, 1e-5f);
  EXPECT_GT(std::fabs(x.z), 0.1f);
}

TEST_F(ResourceDoublesTest, ClipsFinishAfterTheirDurationOverTheRateAndQueueBehindOthers) {
  graphics.AddClip(kCharacter, "Fire", 0.5f);
  graphics.AddClip(kCharacter, "Idle", 1.0f);
  const int32_t character = Create(kCharacter);
  int32_t fire = -1, idle = -1, still = -1;
  // Fire lasts 0.5 s at rate 2, so it ends after 250 ms: not yet at 240, done at 250.
  ASSERT_TRUE(graphics.PlayAnimation(character, "Fire", &fire, 2.0f, 0.0f));
  // The final -1.0 queues Idle behind Fire, so its 1.0 s runs from 250 ms to 1250 ms. That is why
  // it is unfinished at 1240 and done at 1250.
  ASSERT_TRUE(graphics.PlayAnimation(character, "Idle", &idle, 1.0f, -1.0f));  // queued
  // At rate 0 the clip never advances, so only a stop can finish it.
  ASSERT_TRUE(graphics.PlayAnimation(character, "Idle", &still, 0.0f, 0.0f));  // rate 0
  EXPECT_EQ(fire, 0);
  graphics.Advance(240);
  EXPECT_FALSE(graphics.IsAnimationFinished(character, fire));
  graphics.Advance(10);
  EXPECT_TRUE(graphics.IsAnimationFinished(character, fire));
  EXPECT_FALSE(graphics.IsAnimationFinished(character, idle));
  graphics.Advance(990);
  EXPECT_FALSE(graphics.IsAnimationFinished(character, idle));
  graphics.Advance(10);
  EXPECT_TRUE(graphics.IsAnimationFinished(character, idle));
  EXPECT_FALSE(graphics.IsAnimationFinished(character, still));
  // Handle -1 stops the instance's clips, including the rate-0 one that no amount of time would
  // end.
  graphics.StopAnimation(character, -1);
  EXPECT_TRUE(graphics.IsAnimationFinished(character, still));
  EXPECT_TRUE(graphics.IsAnimationFinished(character, 999));  // never given out

  // With this switch on, a clip counts as finished the moment it is played, even when queued with
  // a 1 s length.
  graphics.SetClipsFinishAtOnce(true);
  int32_t quick = -1;
  graphics.PlayAnimation(character, "Idle", &quick, 1.0f, -1.0f);
  EXPECT_TRUE(graphics.IsAnimationFinished(character, quick));
}

TEST_F(ResourceDoublesTest, UnknownClipsNodesAndHandlesAreLoggedAndChangeNothing) {
  graphics.AddNode(kCharacter, "CharHand", ZVector3(0, 0, 0));
  const int32_t character = Create(kCharacter);
  const int32_t marker = Create(kMarker);
  // The marker therefore takes handle 1, the number the second delete logs below.
  EXPECT_EQ(character, 0);  // the double's first handle
  ZuvLogCapture log;
  // A failed play leaves the caller's handle as it was, and that stale 77 then reads as finished.
  int32_t animation = 77;
  EXPECT_FALSE(graphics.PlayAnimation(character, "Dance", &animation, 1.0f, -1.0f));
  EXPECT_EQ(animation, 77);
  EXPECT_TRUE(graphics.IsAnimationFinished(character, animation));
  EXPECT_FALSE(graphics.ConnectInstances(marker, character, "Head"));
  EXPECT_EQ(graphics.Get(marker).parent, -1);
  // The first delete is silent. Only the position set and the second delete, both on a handle now
  // gone, are logged.
  graphics.DeleteInstance(marker);
  EXPECT_FALSE(graphics.SetPosition(marker, ZVector3(1, 2, 3)));
  graphics.DeleteInstance(marker);
  ZMatrix43 untouched = ZMatrix43::Identity;
  untouched.translation.Set(9, 9, 9);
  EXPECT_FALSE(graphics.GetTransform(-1, &untouched));
  EXPECT_EQ(untouched.translation, ZVector3(9, 9, 9));
  uint16_t columns = 3;
  // A non-water's size query fails without a log line and leaves the output as it was, so the
  // expected list holds five lines.
  EXPECT_FALSE(graphics.GetWaterDimensions(character, &columns, nullptr));  // not a water
  EXPECT_EQ(columns, 3);
  const std::vector<std::string> expected = {
      "*** Animation not found (Dance)",
      "*** Failed to connect instances - specified node could not be found!",
      "*** Resource not found whilst setting position.",
      "*** Instance not found when deleting : 0x00000001",
      "*** Resource not found whilst getting position.",
  };
  // Each line is kept by the double and also reaches the log capture, so both must match in the
  // same order.
  EXPECT_EQ(graphics.LogLines(), expected);
  EXPECT_EQ(log.Lines(), expected);
  // Only the character is left alive.
  EXPECT_EQ(graphics.LiveCount(), 1u);
}

TEST_F(ResourceDoublesTest, KindsComeFromTheGamesCatalogueAndDecideTheAnswers) {
  struct Case {
    uint32_t resource;
    uint32_t type;
  };
  // A clone takes its original's kind; an id the catalogue lacks is a model.
  const Case cases[] = {{0x0104000e, kResourceDivider}, {0x02030004, kResourceFullScreen},
                        {0x02020009, kResourceBitmap},  {0x02020017, kResourceBitmap},
                        {0x01020003, kResourceWater},   {0x0102000c, kResourceScreenFilter},
                        {0x0777000e, kResourceGraph}};
  for (const Case& c : cases)
    EXPECT_EQ(graphics.TypeOf(c.resource), c.type) << std::hex << c.resource;
  // SetResourceType overrides one id's kind and takes precedence over the catalogue's.
  graphics.SetResourceType(0x0777000e, kResourceDivider);
  EXPECT_EQ(graphics.TypeOf(0x0777000e), kResourceDivider);

  // The divider and pictures give no transform; waters and the divider
  // take no colour; only the divider takes divider positions.
  const int32_t divider = Create(0x0104000e), picture = Create(0x02030004);
  const int32_t water = Create(0x01020002), marker = Create(kMarker);
  ZMatrix43 matrix = ZMatrix43::Identity;
  EXPECT_FALSE(graphics.GetTransform(divider, &matrix));
  EXPECT_FALSE(graphics.GetTransform(picture, &matrix));
  EXPECT_TRUE(graphics.GetTransform(water, &matrix));
  const uint8_t rgba[4] = {1, 2, 3, 4};
  EXPECT_FALSE(graphics.SetColour(water, rgba));
  // The divider refuses SetAllItems as a whole once a colour is given, even with every other
  // argument null.
  EXPECT_FALSE(graphics.SetAllItems(divider, nullptr, nullptr, nullptr, rgba));
  EXPECT_TRUE(graphics.SetColour(marker, rgba));
  EXPECT_TRUE(graphics.SetDividerPositions(divider, 150, 40, -20, -150));
  EXPECT_FALSE(graphics.SetDividerPositions(marker, 150, 40, -20, -150));

  // A gradient is a bitmap for a water.
  EXPECT_TRUE(graphics.SetGradient(water, 0x02020017));
  EXPECT_EQ(graphics.Get(water).gradient, 0x02020017u);
  // An id of another kind is refused as a gradient, and so is any gradient on a non-water.
  EXPECT_FALSE(graphics.SetGradient(water, 0x0102000e));
  EXPECT_FALSE(graphics.SetGradient(marker, 0x02020017));
  // Nothing plays on a marker: finished at once, nothing to stop.
  EXPECT_TRUE(graphics.IsAnimationFinished(marker, 3));
  EXPECT_FALSE(graphics.StopAnimation(marker, -1));
  // GetDrawCharMode reports the mode set with first argument 0, not the later call's 5.
  EXPECT_TRUE(graphics.SetDrawCharMode(0, 2));
  EXPECT_TRUE(graphics.SetDrawCharMode(1, 5));
  EXPECT_EQ(graphics.GetDrawCharMode(), 2);
}

TEST_F(ResourceDoublesTest, ItKeepsCopiesOfWhatItIsGiven) {
  const int32_t water = Create(0x1020003);
  std::vector<float> heights(45 * 7, 1.5f);
  // A water takes exactly 45 * 7 heights. One short is refused and not counted, which is why the
  // update count below is 1.
  EXPECT_FALSE(graphics.SetWaterHeights(water, heights.data(), 45 * 7 - 1, 2.0f));
  EXPECT_TRUE(graphics.SetWaterHeights(water, heights.data(), 45 * 7, 2.0f));
  ZVector3 where(4, 5, 6);
  uint8_t colour[4] = {1, 2, 3, 4};
  graphics.SetAllItems(water, &where, nullptr, nullptr, colour);
  // The caller's buffers change after the calls. The instance must still show the first values, so
  // it stored copies rather than pointers.
  heights.assign(heights.size(), 9.0f);
  where.Set(0, 0, 0);
  colour[0] = 200;
  const auto& instance = graphics.Get(water);
  EXPECT_EQ(instance.waterHeights[0], 1.5f);
  EXPECT_EQ(instance.waterOffset, 2.0f);
  EXPECT_EQ(instance.waterHeightUpdates, 1);
  EXPECT_EQ(instance.position, ZVector3(4, 5, 6));
  EXPECT_EQ(instance.colour[0], 1);
  // A null scale leaves the default (1, 1, 1).
  EXPECT_EQ(instance.scale, ZVector3(1, 1, 1));
  // A resource marked missing makes creation fail and leaves the handle output untouched.
  graphics.SetMissingResource(0x1234);
  int32_t handle = 5;
  EXPECT_FALSE(graphics.CreateInstance(0x1234, &handle));
  EXPECT_EQ(handle, 5);
}

TEST_F(ResourceDoublesTest, ASoundPlaysForItsTimeAndIsThenForgotten) {
  audio.SetSoundLength("Boom", 300);
  audio.SetMissingSound("Nothing");
  const ZVector3 at(-100, 0, 0);
  // Handles count up from 1 in play order.
  const int boom = audio.PlaySound("Boom", &at);
  const int other = audio.PlaySound("Splash");
  EXPECT_EQ(boom, 1);
  EXPECT_EQ(other, 2);
  // A missing sound returns 0 but is still recorded among the played names.
  EXPECT_EQ(audio.PlaySound("Nothing"), 0);
  EXPECT_TRUE(audio.IsSoundPlaying(boom));
  audio.SetSoundVolume(boom, 0.5f);
  int frequency = 0;
  EXPECT_TRUE(audio.GetSoundBaseFrequency(boom, &frequency));
  EXPECT_EQ(frequency, FakeAudioResources::kBaseFrequency);
  // Boom was given 300 ms. It is still playing at 299 and stopped and forgotten at 300, after
  // which volume and frequency calls on it do nothing.
  audio.Advance(299);
  EXPECT_TRUE(audio.IsSoundPlaying(boom));
  audio.Advance(1);
  EXPECT_FALSE(audio.IsSoundPlaying(boom));
  EXPECT_FALSE(audio.IsKnown(boom));
  audio.SetSoundVolume(boom, 0.1f);  // forgotten: nothing
  EXPECT_FALSE(audio.GetSoundFrequency(boom, &frequency));
  EXPECT_TRUE(audio.IsSoundPlaying(other));  // the default length
  audio.StopSound(other);
  // Stopping handle 0 is not recorded, so Stops holds only Splash.
  audio.StopSound(0);
  EXPECT_FALSE(audio.IsSoundPlaying(other));
  EXPECT_EQ(audio.PlayedNames(), (std::vector<std::string>{"Boom", "Splash", "Nothing"}));
  EXPECT_TRUE(audio.Plays()[0].hasPosition);
  EXPECT_EQ(audio.Plays()[0].position, at);
  EXPECT_FALSE(audio.Plays()[1].hasPosition);
  EXPECT_EQ(audio.Stops(), std::vector<int>{other});
  // Only the volume set while Boom was still known was recorded.
  ASSERT_EQ(audio.Volumes().size(), 1u);
  EXPECT_EQ(audio.Volumes()[0].value, 0.5f);
}

TEST_F(ResourceDoublesTest, AStepUpdatesTheWorldBeforeTheClocksMove) {
  ScopedEntityCreator stubs(1100, &StubEntity::Make);
  StubEntity::c_next = StubEntityConfig{};
  auto* entity = world.Create<StubEntity>(1100);
  std::vector<double> seen;
  entity->onUpdate = [&](int) { seen.push_back(graphics.GetClock()); };
  world.Step(40);
  world.Step(40);
  // Each update sees the clock from before its step: 0, then 0.04. The graphics clock reads in
  // seconds, while the audio clock counts 80 ms.
  EXPECT_EQ(seen, (std::vector<double>{0.0, 0.04}));
  EXPECT_EQ(audio.GetClock(), 80);
}

TEST_F(ResourceDoublesTest, TheAnsweringTaskFillsQueriesFromItsTable) {
  world.answers.Answer(MSG_GET_WATER_LEVEL, 1326, -180.0f);
  // This row is given no number, and it still answers the query sent with 3.
  world.answers.Answer(MSG_GET_PLAYER_POSITION, ZVector3(150, -200, 0));
  float level = 0.0f;
  world.root().SendMessage(MSG_GET_WATER_LEVEL, 1326, &level);
  EXPECT_EQ(level, -180.0f);
  level = 7.0f;
  // Rows are keyed by message and number, so 1327 finds no row and the output keeps its 7.
  world.root().SendMessage(MSG_GET_WATER_LEVEL, 1327, &level);  // no row: untouched
  EXPECT_EQ(level, 7.0f);
  ZVector3 position(0, 0, 0);
  world.root().SendMessage(MSG_GET_PLAYER_POSITION, 3, &position);
  EXPECT_EQ(position, ZVector3(150, -200, 0));
  // A handler writes its answer itself through the message's data pointer.
  world.answers.Handle(MSG_GET_WATER_DEPTH, [](Message* m) { *static_cast<float*>(m->data) = 9; });
  float depth = 0.0f;
  world.root().SendMessage(MSG_GET_WATER_DEPTH, 0, &depth);
  EXPECT_EQ(depth, 9.0f);
  EXPECT_EQ(world.answers.AnsweredCount(MSG_GET_WATER_LEVEL), 1);
  // AnsweredCount counts only the query that found a row, while the message log holds both sent.
  EXPECT_EQ(world.messages.Count(MSG_GET_WATER_LEVEL), 2);
}

}  // namespace
