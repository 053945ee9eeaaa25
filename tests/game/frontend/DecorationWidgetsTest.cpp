// The decorations of the menus over the recording doubles (backgrounds,
// frame, logo, cup, clouds, the map picture with its twinkles, smoke and
// keys line, the map markers, the accept item that watches the control mapper) and,
// through the Front End Task, the background set and a logo unblocking the
// menus.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "FrontendFixture.h"
#include "frontend/BackgroundButton.h"
#include "frontend/ControlMapperButton.h"
#include "frontend/CupButton.h"
#include "frontend/DriftingDecorationButton.h"
#include "frontend/FrontendBackground.h"
#include "frontend/LinkedTextButton.h"
#include "frontend/Logo.h"
#include "frontend/MapDisplay.h"
#include "frontend/MapMarker.h"
#include "frontend/MenuText.h"
#include "frontend/TextEntity.h"
#include "frontend/TextButton.h"
#include "frontend/TreeButton.h"
#include "tasks/ControlBinding.h"
#include "tasks/GameDataStore.h"
#include "tasks/MessageIds.h"
#include "win/kernel.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

class DecorationWidgetsTest : public FrontendWidgetTest {
 protected:
  std::vector<std::string> ClipsOf(int32_t handle) {
    std::vector<std::string> clips;
    for (const auto& played : world.graphics.Get(handle).animations) clips.push_back(played.clip);
    return clips;
  }
  // Frames of 40 ms until the entity is gone (at most `limit`); the frames
  // run.
  int FramesUntilGone(const EntityRef& ref, int limit = 200) {
    for (int frame = 1; frame <= limit; ++frame) {
      Frames(1);
      if (!ref) return frame;
    }
    return -1;
  }
};

TEST_F(DecorationWidgetsTest, TheBackgroundSettlesASecondAfterItsDelayAndGoesAtOnce) {
  auto* background = MakeWidget<FrontendBackground>(FrontendBackground::kTypeId);
  EXPECT_STREQ(background->GetName(), "Frontend Background");
  background->SetPicture(0x2030015);
  const auto& picture = world.graphics.Get(background->GetInstance());
  EXPECT_EQ(picture.resourceId, 0x2030015u);
  EXPECT_TRUE(picture.position.IsAlmostEqual(ZVector3(0.0f, 0.0f, -300.0f), 0.0f));
  // With a 200 ms arrive delay the background settles 1000 ms after it, at 1200 ms: 30 frames of
  // 40 ms. The 29 frames below stop one frame short, so it must still be arriving.
  background->SetArriveDelay(200);
  background->StartArriving();
  Frames(29);  // 1160 ms: 960 past the delay
  EXPECT_EQ(background->GetState(), kButtonArriving);
  Frames(1);
  EXPECT_EQ(background->GetState(), kButtonActive);
  EXPECT_TRUE(background->GetPosition().IsAlmostEqual(ZVector3(0.0f, 0.0f, -300.0f), 0.0f)) << "it never moves";
  // The settled picture is stretched to 6.65 by 3.36 by 1.4. The map picture checks the same
  // scale, with the same 1e-5 tolerance.
  EXPECT_TRUE(world.graphics.Get(background->GetInstance()).scale.IsAlmostEqual(ZVector3(6.65f, 3.36f, 1.4f), 1e-5f));

  const EntityRef ref(background);
  background->StartLeaving();
  // The messages are cleared after StartLeaving, so only what the next two frames send is counted.
  // The background must vanish within those frames without any MSG_BUTTON_GONE and with no
  // graphics instance still live.
  world.messages.Clear();
  Frames(2);
  EXPECT_FALSE(ref);
  EXPECT_EQ(world.messages.Count(MSG_BUTTON_GONE), 0);
  EXPECT_EQ(world.graphics.LiveCount(), 0u);
}

TEST_F(DecorationWidgetsTest, TheFrameRisesAtLeast6AFrameAndGoesAbove700Silently) {
  auto* frame = MakeWidget<BackgroundButton>(BackgroundButton::kTypeId);
  // A second frame is made and released at once. The single "SetBin 0x01030001" call shows that
  // the bin set-up runs once per run, not once per widget.
  MakeWidget<BackgroundButton>(BackgroundButton::kTypeId)->Release();
  EXPECT_STREQ(frame->GetName(), "Background Button");
  EXPECT_EQ(world.graphics.CallsOf("SetBin 0x01030001").size(), 1u) << "once per run";
  EXPECT_EQ(world.graphics.GetBin(BackgroundButton::kFrame).first, 29);
  EXPECT_FLOAT_EQ(frame->GetScale().x, 5.9f);
  // Target and position are the same point, so arriving has no distance to cover. The arrive delay
  // is 0 and the leave delay is 80 ms, two frames.
  frame->SetTarget(0.0f, 22.0f, 5.0f);
  frame->SetPosition(0.0f, 22.0f, 5.0f);
  frame->SetDelays(0, 80);
  frame->StartArriving();
  Frames(1);
  const EntityRef ref(frame);
  frame->StartLeaving();
  world.messages.Clear();
  Frames(1);
  // One 40 ms frame after StartLeaving is still inside the 80 ms leave delay, so the frame has not
  // risen yet.
  EXPECT_FLOAT_EQ(frame->GetPosition().y, 22.0f) << "the leave delay";
  float y = frame->GetPosition().y;
  int frames = 0;
  // Each frame must raise y by at least 6. y may pass 700 by at most the last step, because the
  // frame is removed once past 700. The 200-frame cap keeps a frame that never leaves from hanging
  // the test.
  while (ref && frames < 200) {
    Frames(1);
    ++frames;
    if (!ref) break;
    EXPECT_GE(frame->GetPosition().y - y, 6.0f);
    y = frame->GetPosition().y;
    EXPECT_LE(y, 700.0f + frame->GetVelocity().y);
  }
  EXPECT_FALSE(ref);
  EXPECT_EQ(world.messages.Count(MSG_BUTTON_GONE), 0);
}

TEST_F(DecorationWidgetsTest, TheLogoUnblocksOncePerRunAndOnEveryLeave) {
  auto* logo = MakeWidget<Logo>(Logo::kTypeId);
  EXPECT_STREQ(logo->GetName(), "Logo");
  // The left half is put in bin 41, and the right half draws without writing depth.
  EXPECT_EQ(world.graphics.GetBin(Logo::kLeftHalf).first, 41);
  EXPECT_EQ(world.graphics.GetDepthWrite(Logo::kRightHalf), 0);
  // The logo starts at y 550, above its later target of 80, so it has a long way to fall.
  EXPECT_TRUE(logo->GetPosition().IsAlmostEqual(ZVector3(0.0f, 550.0f, 0.0f), 0.0f));
  logo->SetTarget(0.0f, 80.0f, 0.0f);
  logo->SetDelays(100, 0);
  logo->StartArriving();
  int frames = 0;
  // While the logo is still arriving, no MSG_FE_UNBLOCK_INPUT may be sent. Exactly one is expected
  // once it turns active.
  while (logo->GetState() != kButtonActive && frames < 200) {
    EXPECT_EQ(world.messages.Count(MSG_FE_UNBLOCK_INPUT), 0);
    Frames(1);
    ++frames;
  }
  EXPECT_EQ(world.messages.Count(MSG_FE_UNBLOCK_INPUT), 1);
  Frames(3);
  // The second logo starts on its target with no delays and is active within two frames. The
  // message count stays at 1 because the arrival unblock is sent only once per run.
  auto* second = MakeWidget<Logo>(Logo::kTypeId);
  second->SetDelays(0, 0);
  second->SetTarget(0.0f, 80.0f, 0.0f);
  second->SetPosition(0.0f, 80.0f, 0.0f);
  second->StartArriving();
  Frames(2);
  ASSERT_EQ(second->GetState(), kButtonActive);
  EXPECT_EQ(world.messages.Count(MSG_FE_UNBLOCK_INPUT), 1) << "once per run";

  // The halves stand either side, turned with the wobble.
  logo->SetWobble(true);
  Frames(1);
  EXPECT_EQ(logo->GetWobbleTime(), 40);
  const auto& left = world.graphics.Get(logo->GetInstance());
  const auto& right = world.graphics.Get(logo->GetRightHalf());
  // The halves stand 127.5 units either side of the centre: -127.5 for the left and +127.5 for the
  // right.
  EXPECT_NEAR(left.position.x, -127.5f, 1e-3f);
  EXPECT_NEAR(right.position.x, 127.5f, 1e-3f);
  // The wobble angle is 0.2 * sin(2π t / 2000) with t in ms. At t = 40 this gives 0.2 *
  // sin(0.1257), about 0.0251 rad, and both halves carry the same angle.
  EXPECT_NEAR(right.rotation.z, 0.2f * std::sin(2.0f * kPi * 40.0f / 2000.0f), 1e-6f);
  EXPECT_FLOAT_EQ(left.rotation.z, right.rotation.z);
  for (int i = 0; i < 50; ++i) Frames(1);
  EXPECT_EQ(logo->GetWobbleTime(), 40) << "2040 ms less 2000";

  const EntityRef ref(logo);
  const int32_t rightHalf = logo->GetRightHalf();
  logo->StartLeaving();
  second->StartLeaving();
  // The count is checked straight after the two StartLeaving calls, with no frame run between
  // them. One unblock came from the arrival and one from each of the two logos, which makes 3.
  EXPECT_EQ(world.messages.Count(MSG_FE_UNBLOCK_INPUT), 3) << "every logo that starts leaving";
  world.messages.Clear();
  // FramesUntilGone returns -1 if the logo outlives 200 frames, so a positive value proves it was
  // destroyed. Its right-half instance must be freed with it.
  const int gone = FramesUntilGone(ref);
  ASSERT_GT(gone, 0);
  EXPECT_FALSE(world.graphics.IsLive(rightHalf));
  // One more frame lets the second logo finish too. Both report MSG_BUTTON_GONE, and one of the
  // two reports carries the first logo as its data.
  Frames(1);
  const auto reports = world.messages.Of(MSG_BUTTON_GONE);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_TRUE(reports[0].data == logo || reports[1].data == logo);
}

TEST_F(DecorationWidgetsTest, TheCupPlaysCupAThenCupBWheneverTheClipHasEnded) {
  // The clips last 1.0 s and 0.5 s. Their lengths decide when each clip ends, and so when the next
  // one is queued.
  world.graphics.AddClip(CupButton::kCup, "cup_a", 1.0f);
  world.graphics.AddClip(CupButton::kCup, "cup_b", 0.5f);
  auto* cup = MakeWidget<CupButton>(CupButton::kTypeId);
  EXPECT_EQ(world.graphics.GetBin(CupButton::kCup).first, 39);
  // With a 300 ms start delay, 7 frames (280 ms) play nothing. The 8th frame (320 ms) starts cup_a
  // and sets phase 1.
  cup->SetStartDelay(300);
  cup->StartArriving();
  Frames(7);  // 280 ms
  EXPECT_TRUE(ClipsOf(cup->GetInstance()).empty());
  Frames(1);
  EXPECT_EQ(ClipsOf(cup->GetInstance()), std::vector<std::string>{"cup_a"});
  EXPECT_EQ(cup->GetPhase(), 1);
  EXPECT_LT(world.graphics.Get(cup->GetInstance()).animations[0].blend, 0.0f);
  // cup_a started at 320 ms and lasts 1000 ms. At 1280 ms it is still playing, and at 1320 ms (the
  // next frame) cup_b is queued and the phase becomes 2.
  Frames(24);  // 960 ms: still playing
  EXPECT_EQ(ClipsOf(cup->GetInstance()).size(), 1u);
  Frames(1);
  EXPECT_EQ(ClipsOf(cup->GetInstance()), (std::vector<std::string>{"cup_a", "cup_b"}));
  EXPECT_EQ(cup->GetPhase(), 2);
  // cup_b lasts 500 ms, so 13 frames (520 ms) later it has ended and cup_b is queued again.
  Frames(13);  // 520 ms
  EXPECT_EQ(ClipsOf(cup->GetInstance()), (std::vector<std::string>{"cup_a", "cup_b", "cup_b"}));
}

TEST_F(DecorationWidgetsTest, ACloudDriftsOnItsSeededRowAndWraps) {
  // The three draws after seed 12345 are the draws the cloud makes when built. a gives its row and
  // speed, b its picture and d its x. Re-seeding hands the widget the same sequence.
  zwin_srand(12345);
  const int a = zwin_rand(), b = zwin_rand(), d = zwin_rand();
  zwin_srand(12345);
  auto* cloud = MakeWidget<DriftingDecorationButton>(DriftingDecorationButton::kTypeId);
  // The picture is one of three consecutive resources chosen by b % 3.
  EXPECT_EQ(world.graphics.Get(cloud->GetInstance()).resourceId, 0x2030018u + static_cast<uint32_t>(b % 3));
  EXPECT_EQ(world.graphics.GetBin(0x203001A).first, 1);
  EXPECT_EQ(world.graphics.GetDepthWrite(0x2030018), 0);
  // The row lies in 240..379. For example, a % 140 = 70 gives row 310.
  const float row = static_cast<float>(a % 140 + 240);
  EXPECT_TRUE(cloud->GetPosition().IsAlmostEqual(ZVector3(static_cast<float>(d % 800 - 400), row, -290.0f), 0.0f));
  // The speed runs from 38 up to just under 80. The same a % 140 = 70 gives 38 + 42 * 0.5 = 59
  // units per second.
  const float speed = 38.0f + 42.0f * static_cast<float>(a % 140) / 140.0f;
  EXPECT_FLOAT_EQ(cloud->GetVelocity().x, speed);
  EXPECT_EQ(cloud->GetState(), kButtonActive) << "active at once";

  // From x = 840 one frame adds at most 0.04 * 80 = 3.2, so x stays below the 850 wrap point (the
  // ASSERT). Only the picture bobs by 3 * sin(x / 30); the entity stays on its row.
  cloud->SetPosition(840.0f, row, -290.0f);
  Frames(1);
  const float x = 840.0f + 0.04f * speed;
  ASSERT_LE(x, 850.0f);
  EXPECT_NEAR(cloud->GetPosition().x, x, 1e-3f);
  const auto& picture = world.graphics.Get(cloud->GetInstance());
  EXPECT_NEAR(picture.position.y, row + 3.0f * std::sin(x / 30.0f), 1e-3f);
  EXPECT_FLOAT_EQ(picture.scale.x, 2.2f);
  int frames = 0;
  // The loop runs until the cloud has wrapped from past 850 to -850, the first x at or below 0.
  // The 100-frame cap stops a cloud that never wraps.
  while (cloud->GetPosition().x > 0.0f && frames < 100) {
    Frames(1);
    ++frames;
  }
  EXPECT_FLOAT_EQ(cloud->GetPosition().x, -850.0f) << "back at -850";
  EXPECT_FLOAT_EQ(cloud->GetPosition().y, row) << "on its row";

  // While the paused game value is 1 the cloud does not move. It is cleared again before leaving.
  SetInt(kGameValuePaused, 1);
  Frames(5);
  EXPECT_FLOAT_EQ(cloud->GetPosition().x, -850.0f) << "still while paused";
  SetInt(kGameValuePaused, 0);
  const EntityRef ref(cloud);
  // A cloud goes within one frame of StartLeaving.
  cloud->StartLeaving();
  Frames(1);
  EXPECT_FALSE(ref);
}

TEST_F(DecorationWidgetsTest, TheMapTwinklesStepEvery120MsAtTheSpots) {
  auto* map = MakeWidget<MapDisplay>(MapDisplay::kTypeId);
  const auto& picture = world.graphics.Get(map->GetInstance());
  EXPECT_EQ(picture.resourceId, MapDisplay::kMap);
  EXPECT_TRUE(picture.position.IsAlmostEqual(ZVector3(0.0f, 0.0f, -299.0f), 0.0f));
  EXPECT_TRUE(picture.scale.IsAlmostEqual(ZVector3(6.65f, 3.36f, 1.4f), 1e-5f));
  // The twinkles go in bin 3 and the smoke in bin 10.
  EXPECT_EQ(world.graphics.GetBin(MapDisplay::kTwinkle).first, 3);
  EXPECT_EQ(world.graphics.GetBin(MapDisplay::kSmoke).first, 10);
  // The first draw after the seed is the first twinkle's spot.
  zwin_srand(99);
  // The first draw after seed 99, taken mod 7, indexes kSpots and gives twinkle 0's first spot.
  // Re-seeding lets the map make that same draw.
  const int spot = zwin_rand() % 7;
  zwin_srand(99);
  world.Step(61);  // the twinkles start past 120: all three step at once
  // Only twinkle 0 is followed. shown(frame) holds when its sprite is visible and on that frame.
  // Twinkles 1 and 2 start one and two frames ahead of it.
  const int32_t sprite = map->GetTwinkle(0).sprite;
  auto shown = [&](int frame) {
    const auto& twinkle = world.graphics.Get(sprite);
    return twinkle.visible && twinkle.frame == frame;
  };
  EXPECT_TRUE(shown(0));
  EXPECT_TRUE(world.graphics.Get(sprite).position.IsAlmostEqual(
      ZVector3(MapDisplay::kSpots[spot][0], MapDisplay::kSpots[spot][1], 0.0f), 0.0f));
  EXPECT_EQ(world.graphics.Get(map->GetTwinkle(1).sprite).frame, 1);
  EXPECT_EQ(world.graphics.Get(map->GetTwinkle(2).sprite).frame, 2);
  // Two 61 ms steps make 122 ms, which passes the 120 ms interval, while one step does not. Frames
  // 0 to 3 are each checked at both points.
  for (int frame : {1, 2, 3}) {
    world.Step(61);
    EXPECT_TRUE(shown(frame - 1)) << "122 ms per step, 61 ms is not enough";
    world.Step(61);
    EXPECT_TRUE(shown(frame));
  }
  // After frame 3, the next 122 ms leaves the sprite hidden, and the 122 ms after that shows frame
  // 0 again.
  world.Step(61);
  world.Step(61);
  EXPECT_FALSE(world.graphics.Get(sprite).visible) << "a step hidden";
  world.Step(61);
  world.Step(61);
  EXPECT_TRUE(shown(0));
  // The new spot comes from a draw that was not re-seeded, so only its membership of kSpots is
  // checked.
  const ZVector3 at = world.graphics.Get(sprite).position;
  EXPECT_TRUE(std::any_of(std::begin(MapDisplay::kSpots), std::end(MapDisplay::kSpots), [&at](const float* s) {
    return at.IsAlmostEqual(ZVector3(s[0], s[1], 0.0f), 0.0f);
  }));
}

TEST_F(DecorationWidgetsTest, ASmokePuffStartsOpaqueAtHalfSizeAndEndsTransparentAtTwice) {
  auto* map = MakeWidget<MapDisplay>(MapDisplay::kTypeId);
  // The first frame spawns puff 0 at (-5, 26, 11), at half size and fully opaque.
  Frames(1);
  const MapDisplay::SmokePuff& puff = map->GetPuff(0);
  ASSERT_NE(puff.sprite, -1);
  const auto& sprite = world.graphics.Get(puff.sprite);
  EXPECT_EQ(sprite.resourceId, MapDisplay::kSmoke);
  EXPECT_TRUE(sprite.position.IsAlmostEqual(ZVector3(-5.0f, 26.0f, 11.0f), 0.0f));
  EXPECT_FLOAT_EQ(sprite.scale.x, 0.5f);
  EXPECT_EQ(sprite.colour[3], 255);
  // The lifetime is random within 6620..7819 ms, and timeLeft starts at the full lifetime.
  EXPECT_GE(puff.lifetime, 6620);
  EXPECT_LT(puff.lifetime, 7820);
  EXPECT_EQ(puff.timeLeft, puff.lifetime);
  EXPECT_EQ(map->GetPuff(1).sprite, -1) << "the next puff comes 1324 ms later";
  Frames(1);
  // One 40 ms frame moves the puff at least 0.04 * 20 = 0.8 right and 0.04 * 10 = 0.4 up. The 1e-4
  // slack absorbs float rounding.
  EXPECT_GT(sprite.position.x, -5.0f + 0.04f * 20.0f - 1e-4f) << "drifts right";
  EXPECT_GT(sprite.position.y, 26.0f + 0.04f * 10.0f - 1e-4f) << "and rises";
  EXPECT_LT(sprite.colour[3], 255);
  // One millisecond before its end it is transparent and twice its size.
  world.Step(puff.timeLeft - 1);
  // puff and sprite are references, so they read the map's live state after each step. timeLeft
  // counts down in ms.
  EXPECT_EQ(puff.timeLeft, 1);
  EXPECT_EQ(sprite.colour[3], 0);
  EXPECT_NEAR(sprite.scale.x, 2.0f, 1e-3f);
  world.Step(1);  // the end: it starts again
  EXPECT_TRUE(sprite.position.IsAlmostEqual(ZVector3(-5.0f, 26.0f, 11.0f), 0.0f));
  EXPECT_FLOAT_EQ(sprite.scale.x, 0.5f);
  EXPECT_EQ(sprite.colour[3], 255);
  // The puff's lifetime is longer than the 1324 ms spacing, so the second puff exists by now.
  EXPECT_NE(map->GetPuff(1).sprite, -1);

  const EntityRef ref(map);
  world.messages.Clear();
  // StartLeaving frees the twinkle sprites and clears IsAlive at once. The entity is destroyed on
  // the next frame with one MSG_BUTTON_GONE, and no instance, puff or twinkle, stays live.
  map->StartLeaving();
  EXPECT_FALSE(world.graphics.IsLive(map->GetTwinkle(0).sprite));
  EXPECT_FALSE(map->IsAlive()) << "it leaves at once";
  Frames(1);
  EXPECT_FALSE(ref);
  ASSERT_EQ(world.messages.Of(MSG_BUTTON_GONE).size(), 1u);
  EXPECT_EQ(world.graphics.LiveCount(), 0u) << "the puffs go with it";
}

TEST_F(DecorationWidgetsTest, MapMarkersSailByKindAndWrapAt380) {
  // Each case gives a kind, its picture, its start point and its speed. Kind 9 is expected to
  // behave as kind 2.
  const struct {
    int kind;
    uint32_t picture;
    ZVector3 start;
    float speed;
  } cases[] = {{0, 0x2030008, {-232.0f, 1.0f, 1.0f}, 30.0f},
               {1, 0x2030009, {1.0f, 106.0f, 1.0f}, 20.0f},
               {2, 0x203000A, {117.0f, -86.0f, 1.0f}, 36.0f},
               {9, 0x203000A, {117.0f, -86.0f, 1.0f}, 36.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    auto* marker = MakeWidget<MapMarker>(MapMarker::kTypeId);
    marker->SetKind(c.kind);
    EXPECT_EQ(world.graphics.Get(marker->GetInstance()).resourceId, c.picture);
    // SetKind puts the marker at its start point and makes that point its target too.
    EXPECT_TRUE(marker->GetPosition().IsAlmostEqual(c.start, 0.0f));
    EXPECT_TRUE(marker->GetTarget().IsAlmostEqual(c.start, 0.0f));
    Frames(1);
    // One frame moves 0.04 * speed. For kind 0: -232 + 0.04 * 30 = -230.8.
    const float x = c.start.x + 0.04f * c.speed;
    EXPECT_NEAR(marker->GetPosition().x, x, 1e-3f);
    const auto& picture = world.graphics.Get(marker->GetInstance());
    // Only the picture bobs, by 5 * sin((x + 380) * 0.05), and stretches in y by 1 + 0.1 * sin((x
    // + 380) / 45). The phase counts from the left wrap edge at -380.
    EXPECT_NEAR(picture.position.y, c.start.y + 5.0f * std::sin((x + 380.0f) * 0.05f), 1e-3f);
    EXPECT_NEAR(picture.scale.y, 1.0f + 0.1f * std::sin((x + 380.0f) / 45.0f), 1e-5f);
    // From 379.9 the slowest kind still moves 0.8 in one frame, which carries it past 380. It
    // wraps to exactly -380.
    marker->SetPosition(379.9f, c.start.y, 1.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(marker->GetPosition().x, -380.0f);
    const EntityRef ref(marker);
    world.messages.Clear();
    const int32_t handle = marker->GetInstance();
    // The graphics instance is freed as soon as leaving starts. The entity itself goes on the next
    // frame, reporting MSG_BUTTON_GONE once.
    marker->StartLeaving();
    EXPECT_FALSE(world.graphics.IsLive(handle));
    Frames(1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(world.messages.Count(MSG_BUTTON_GONE), 1);
  }
}

TEST_F(DecorationWidgetsTest, TheAcceptItemIsDisabledWhileAWatchedRowSharesAKey) {
  // Both bindings hold the same input {0, 0, 0, 1, 30}, so the two watched rows share a key. The
  // ids 6000 + 4 and 6004 are the same id, so the later SetValue replaces the right row's binding.
  const ControlBinding left{17002, 0, 0, 0, {0, 0, 0, 1, 30}};
  ControlBinding right{17000, 1, 1, 0, {0, 0, 0, 1, 30}};
  world.store.SetValue(GameDataStore::kKindBinding, 5002, true, &left);
  world.store.SetValue(GameDataStore::kKindBinding, 6000 + 4, true, &right);
  auto* leftRow = MakeWidget<ControlMapperButton>(ControlMapperButton::kTypeId);
  auto* rightRow = MakeWidget<ControlMapperButton>(ControlMapperButton::kTypeId);
  leftRow->SetControl(MSG_INPUT_LEFT_PRESSED);
  rightRow->SetControl(MSG_INPUT_RIGHT_PRESSED);
  // This row is watched and then released before the first update. The accept item must keep
  // working with the watch count still at 3.
  auto* gone = MakeWidget<ControlMapperButton>(ControlMapperButton::kTypeId);
  auto* accept = MakeWidget<LinkedTextButton>(LinkedTextButton::kTypeId);
  EXPECT_STREQ(accept->GetName(), "Text Button");
  for (ControlMapperButton* row : {gone, leftRow, rightRow}) accept->Watch(row);
  EXPECT_EQ(accept->GetWatchCount(), 3u);
  gone->Release();
  accept->SetTarget(100.0f, -170.0f, 10.0f);
  accept->SetPosition(100.0f, -170.0f, 10.0f);
  accept->StartArriving();
  Frames(1);  // arrived: active from now on
  // Every frame while the keys match keeps the accept item disabled.
  for (int frame = 0; frame < 5; ++frame) {
    Frames(1);
    EXPECT_TRUE(accept->IsDisabled()) << frame;
  }
  // The right binding now ends in 31. It is stored again and SetControl is repeated, and the item
  // should be enabled one frame later in colour (255, 216, 129, 255).
  right.input.objectIndex = 31;
  world.store.SetValue(GameDataStore::kKindBinding, 6004, true, &right);
  rightRow->SetControl(MSG_INPUT_RIGHT_PRESSED);
  Frames(1);
  EXPECT_FALSE(accept->IsDisabled()) << "the keys differ: enabled at the next update";
  EXPECT_EQ(ColourOf(accept->GetText()->GetColour()), (Colour{255, 216, 129, 255}));
}

// --- Through the task ---

TEST_F(DecorationWidgetsTest, TheBackgroundSetIsMadeAndRemovedWithoutCounting) {
  // Wobble clips are registered for both tree models before the screen's set-up makes them.
  world.graphics.AddClip(TreeButton::kLeftModel, TreeButton::kLeftWobble, 1.0f);
  world.graphics.AddClip(TreeButton::kRightModel, TreeButton::kRightWobble, 1.0f);
  // Screen 15007 only ensures the background set and sets the button count to 0. Send it and run
  // one frame to build the set.
  AddScreen(15007, [](FrontendTask& fe) {
    fe.EnsureBackground();
    fe.EnsureBackgroundButton();
    fe.SetButtonCount(0);
  });
  Send(15007);
  Frames(1);
  auto* background = dynamic_cast<FrontendBackground*>(frontend->GetBackground());
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(world.graphics.Get(background->GetInstance()).resourceId, 0x2030015u);
  // The background made through the task has no positive arrive delay.
  EXPECT_EQ(background->GetArriveDelay() <= 0, true);
  ASSERT_NE(frontend->GetLeftTree(), nullptr);
  ASSERT_NE(frontend->GetRightTree(), nullptr);
  auto* first = dynamic_cast<DriftingDecorationButton*>(frontend->GetDecoration(0));
  auto* second = dynamic_cast<DriftingDecorationButton*>(frontend->GetDecoration(1));
  ASSERT_TRUE(first && second);
  EXPECT_NE(first, second);
  auto* frame = dynamic_cast<BackgroundButton*>(frontend->GetBackgroundButton());
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->GetTarget().IsAlmostEqual(ZVector3(0.0f, 22.0f, 5.0f), 0.0f));
  EXPECT_EQ(frontend->GetButtonCount(), 0) << "none of them is counted";
  // A second EnsureBackground must hand back the existing background rather than make another.
  frontend->EnsureBackground();
  EXPECT_EQ(frontend->GetBackground(), background) << "made once";

  // References to all six pieces are kept to prove each is destroyed after the removal.
  const EntityRef refs[] = {EntityRef(background), EntityRef(frontend->GetLeftTree()),
                            EntityRef(frontend->GetRightTree()), EntityRef(first), EntityRef(second),
                            EntityRef(frame)};
  // The count is set to 2 before removal. After 200 frames (8 s) every piece is gone and the count
  // is still 2, so none of them changed it.
  frontend->SetButtonCount(2);
  frontend->RemoveBackgroundSet();
  EXPECT_EQ(frontend->GetBackground(), nullptr);
  EXPECT_EQ(frontend->GetDecoration(0), nullptr);
  for (int i = 0; i < 200; ++i) Frames(1);
  for (const EntityRef& ref : refs) EXPECT_FALSE(ref);
  EXPECT_EQ(frontend->GetButtonCount(), 2) << "they leave without reporting";
}

TEST_F(DecorationWidgetsTest, AScreenWithALogoUnblocksInputWhenTheLogoArrives) {
  // Screen 15005 holds a logo that falls with a 100 ms delay, plus play and quit buttons. Play has
  // focus and has quit as its down neighbour.
  AddScreen(15005, [](FrontendTask& fe) {
    auto* logo = dynamic_cast<Logo*>(fe.CreateWidget(Logo::kTypeId));
    auto* play = dynamic_cast<TextButton*>(fe.CreateWidget(TextButton::kTypeId));
    auto* quit = dynamic_cast<TextButton*>(fe.CreateWidget(TextButton::kTypeId));
    ASSERT_TRUE(logo && play && quit);
    logo->SetTarget(0.0f, 80.0f, 0.0f);
    logo->SetDelays(100, 0);
    play->SetTarget(0.0f, -40.0f, 10.0f);
    quit->SetTarget(0.0f, -100.0f, 10.0f);
    play->SetNeighbour(Button::kDown, quit);
    fe.SetItem(1, logo);
    fe.SetItem(2, play);
    fe.SetItem(3, quit);
    fe.SetButtonCount(3);
    fe.SetFocusWidget(play);
    play->SetFocus(true);
  });
  // Run a frame, post the screen, then run two frames so it is built before the logo is fetched.
  Frames(1);
  Post(15005);
  Frames(2);
  auto* logo = dynamic_cast<Logo*>(frontend->GetItem(1));
  ASSERT_NE(logo, nullptr);
  input.SetKeyDown(FrontendTask::kKeyLeftShift, true);  // keys keep their meaning on the title
  int frames = 0;
  // Until the logo is active, input stays blocked and a down press must leave focus on play.
  while (logo->GetState() != kButtonActive && frames < 200) {
    EXPECT_TRUE(frontend->IsInputBlocked());
    Send(MSG_INPUT_DOWN_PRESSED);
    EXPECT_EQ(frontend->GetFocusWidget(), frontend->GetItem(2)) << "blocked";
    Frames(1);
    ++frames;
  }
  // The logo must arrive within 200 frames. On arrival input unblocks, and the last input request
  // is MSG_INPUT_CONTROLLER_CHECK_ON with 0.
  ASSERT_LT(frames, 200);
  EXPECT_FALSE(frontend->IsInputBlocked());
  EXPECT_EQ(input.Requests().back(), (Request{MSG_INPUT_CONTROLLER_CHECK_ON, 0}));
  // With input unblocked, the same down press now moves focus to quit.
  Send(MSG_INPUT_DOWN_PRESSED);
  EXPECT_EQ(frontend->GetFocusWidget(), frontend->GetItem(3));
}

}  // namespace

namespace {

// Player 1's binding of a control to a key, as the store holds it.
void BindKey(GameDataStore& store, int id, int message, int32_t key) {
  // The first four fields of the input match the InputEvent the test names keys by, so the name
  // set for a key code is found for this binding.
  ControlBinding binding{message, 0, 0, 0, InputEvent{0, 0, 0, 1, key}};
  store.SetValue(GameDataStore::kKindBinding, id, true, &binding);
}

// Each value is used only as the last field of an InputEvent, both when binding and when naming.
constexpr int32_t kLeft = 203, kRight = 205, kUp = 200, kDown = 208, kEnter = 28, kSpace = 57, kEscape = 1;

}  // namespace

// The map names player 1's keys of its controls along its bottom, as the
// Input Task names them, in three parts side by side within the screen,
// and names the keys as they are bound when it is shown: after fire moved
// to Space, Space sails.
TEST_F(DecorationWidgetsTest, TheMapNamesPlayerOnesKeysOfItsControlsSideBySideWithinTheScreen) {
  SetString(MapDisplay::kChooseRouteText, "CHOOSE A ROUTE");
  SetString(MapDisplay::kSailText, "SAIL");
  SetString(MapDisplay::kBackText, "BACK");
  for (const auto& [key, name] : {std::pair{kLeft, "Left"}, std::pair{kRight, "Right"}, std::pair{kUp, "Up"},
                                  std::pair{kDown, "Down"}, std::pair{kEnter, "Enter"}, std::pair{kSpace, "Space"},
                                  std::pair{kEscape, "Esc"}})
    input.SetControlName(InputEvent{0, 0, 0, 1, key}, name);
  // Fire is bound to Enter and the four directions to their own keys. No back binding is stored,
  // yet the back part is still expected to read "Esc".
  BindKey(world.store, MapDisplay::kFireBinding, MSG_INPUT_FIRE_PRESSED, kEnter);
  BindKey(world.store, MapDisplay::kLeftBinding, MSG_INPUT_LEFT_PRESSED, kLeft);
  BindKey(world.store, MapDisplay::kRightBinding, MSG_INPUT_RIGHT_PRESSED, kRight);
  BindKey(world.store, MapDisplay::kUpBinding, MSG_INPUT_UP_PRESSED, kUp);
  BindKey(world.store, MapDisplay::kDownBinding, MSG_INPUT_DOWN_PRESSED, kDown);

  auto* map = MakeWidget<MapDisplay>(MapDisplay::kTypeId);
  // ShowKeys builds the three parts. texts() returns "(none)" for a missing part, so a missing
  // part fails the comparison instead of crashing.
  map->ShowKeys();
  auto texts = [&] {
    std::vector<std::string> shown;
    for (int part = 0; part < MapDisplay::kKeysParts; ++part)
      shown.push_back(map->GetKeys(part) ? map->GetKeys(part)->GetText() : "(none)");
    return shown;
  };
  EXPECT_EQ(texts(), (std::vector<std::string>{"Left/Right/Up/Down: CHOOSE A ROUTE", "Enter: SAIL", "Esc: BACK"}));
  // Side by side along the bottom, apart, centred as a whole, within the
  // widest the line may be.
  auto expectLaidOut = [&](float scale) {
    // right starts far to the left so that part 0 passes the gap check. first keeps part 0's left
    // edge for the centring check.
    float right = -1e9f, first = 0.0f;
    for (int part = 0; part < MapDisplay::kKeysParts; ++part) {
      TextEntity* text = map->GetKeys(part);
      ASSERT_NE(text, nullptr);
      EXPECT_EQ(text->GetAlignment(), TextEntity::kAlignCentre);
      EXPECT_FLOAT_EQ(text->GetScale().x, scale);
      EXPECT_FLOAT_EQ(text->GetPosition().y, MapDisplay::kKeysY);
      // Each centred part spans half its width times the scale either side of its x. A width of
      // 200 at scale 0.5 spans 50 each way.
      const float half = 0.5f * static_cast<float>(text->GetWidth()) * scale;
      const float left = text->GetPosition().x - half;
      if (part == 0) first = left;
      // The space between the previous part's right edge and this left edge must be at least the
      // scaled gap.
      EXPECT_GE(left - right, MapDisplay::kKeysGap * scale - 1e-3f) << "part " << part << " apart";
      right = text->GetPosition().x + half;
    }
    EXPECT_NEAR(first, -right, 1e-3f) << "centred";
    EXPECT_LE(right - first, MapDisplay::kKeysWidest + 1e-3f);
  };
  expectLaidOut(MapDisplay::kKeysScale);

  // Fire moved to Space: shown again, the same texts name Space.
  const EntityRef sail(map->GetKeys(1));
  BindKey(world.store, MapDisplay::kFireBinding, MSG_INPUT_FIRE_PRESSED, kSpace);
  map->ShowKeys();
  EXPECT_EQ(texts(), (std::vector<std::string>{"Left/Right/Up/Down: CHOOSE A ROUTE", "Space: SAIL", "Esc: BACK"}));
  EXPECT_EQ(sail.Get(), map->GetKeys(1));
  // A long name shrinks the whole line to the widest it may be (a space
  // advances 32 units whatever the fonts' kerning).
  std::string longName = "K";
  for (int word = 0; word < 40; ++word) longName += " K";
  input.SetControlName(InputEvent{0, 0, 0, 1, kLeft}, longName);
  map->ShowKeys();
  // The unscaled line is the three widths plus two gaps. The expected scale, widest / width, makes
  // the whole line exactly the widest allowed.
  const float width = static_cast<float>(map->GetKeys(0)->GetWidth() + map->GetKeys(1)->GetWidth() +
                                         map->GetKeys(2)->GetWidth()) +
                      2.0f * MapDisplay::kKeysGap;
  ASSERT_GT(width * MapDisplay::kKeysScale, MapDisplay::kKeysWidest);
  expectLaidOut(MapDisplay::kKeysWidest / width);

  // The line leaves with the map.
  std::vector<EntityRef> parts;
  // References to the three parts show that one frame after the map starts leaving, every part is
  // gone.
  for (int part = 0; part < MapDisplay::kKeysParts; ++part) parts.emplace_back(map->GetKeys(part));
  map->StartLeaving();
  Frames(1);
  for (const EntityRef& part : parts) EXPECT_FALSE(part);
}
