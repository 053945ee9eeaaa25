// The character's companions: the think bubble (its parts, picture, hit
// mark colours and blinking), surflets (growth, shrinking, reuse), the
// eclipse eyes (looking and blinking), the animation link with ArcCos, and
// the Player Task's game value.
#include <cmath>
#include <numbers>

#include "GameTestSupport.h"
#include "GameTestWorld.h"
#include "entities/AnimationLinkEntity.h"
#include "entities/BoatEntity.h"
#include "entities/EyesEntity.h"
#include "entities/SurfletEntity.h"
#include "entities/ThinkBubbleEntity.h"
#include "entities/WaterEntity.h"
#include "frontend/TextEntity.h"
#include "tasks/GameObjectValue.h"
#include "tasks/PlayerTask.h"
#include "win/kernel.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// The picture every bubble here shows. The tests find it by this id in the fake graphics and check
// its bin.
constexpr uint32_t kTimeStopPicture = 0x204009E;

// Registers the locator nodes and clips on the bubble resource before each test. Show parents the
// picture and hit mark to these nodes, and the clip lengths set the tests' timing: "scaleup" lasts
// 0.3 s and "live" lasts 1 s.
class ThinkBubbleTest : public GameWorldTest {
 protected:
  void SetUp() override {
    const uint32_t bubble = ThinkBubbleEntity::kBubbleResource;
    world.graphics.AddNode(bubble, "itemicon_locator", ZVector3(0, 5, 0));
    world.graphics.AddNode(bubble, "hitmark_locator", ZVector3(8, 8, 0));
    world.graphics.AddClip(bubble, "scaleup", 0.3f);
    world.graphics.AddClip(bubble, "live", 1.0f);
  }
  // Creates a bubble and shows it at once for the given side with the shared picture.
  ThinkBubbleEntity* Show(int side) {
    auto* bubble = world.Create<ThinkBubbleEntity>(ThinkBubbleEntity::kTypeId);
    bubble->Show(side, kTimeStopPicture, ThinkBubbleEntity::kBubbleResource);
    return bubble;
  }
};

TEST_F(ThinkBubbleTest, ShowBuildsTheBubbleWithItsPictureAndHitMark) {
  auto* bubble = world.Create<ThinkBubbleEntity>(ThinkBubbleEntity::kTypeId);
  EXPECT_STREQ(bubble->GetName(), "Think Bubble");
  EXPECT_EQ(bubble->GetPictureInstance(), -1);
  // Before Show, stepping creates no graphics instance at all.
  world.Step(40);  // not started: nothing happens
  EXPECT_EQ(world.graphics.LiveCount(), 0u);

  bubble->Show(1, kTimeStopPicture, ThinkBubbleEntity::kBubbleResource);
  EXPECT_EQ(bubble->GetSide(), 1);
  // A shown bubble never collides.
  EXPECT_EQ(bubble->GetCollisionShape().GetKind(), kShapeNone);
  const auto& picture = world.graphics.Get(bubble->GetPictureInstance());
  EXPECT_EQ(picture.resourceId, kTimeStopPicture);
  EXPECT_EQ(picture.parent, bubble->GetBubbleInstance());
  EXPECT_EQ(picture.parentNode, "itemicon_locator");
  const auto& mark = world.graphics.Get(bubble->GetHitMarkInstance());
  EXPECT_EQ(mark.parentNode, "hitmark_locator");
  // Show sets the picture's bin to 40 and the hit mark's bin to 4, and turns off depth writing and
  // depth checking for the hit mark.
  EXPECT_EQ(world.graphics.GetBin(kTimeStopPicture), std::make_pair(40, 40));
  EXPECT_EQ(world.graphics.GetBin(ThinkBubbleEntity::kHitMark), std::make_pair(4, 4));
  EXPECT_EQ(world.graphics.GetDepthWrite(ThinkBubbleEntity::kHitMark), 0);
  EXPECT_EQ(world.graphics.GetDepthCheck(ThinkBubbleEntity::kHitMark), 0);
  // Show starts two animations on the bubble.
  EXPECT_EQ(world.graphics.Get(bubble->GetBubbleInstance()).animations.size(), 2u);
}

TEST_F(ThinkBubbleTest, ItFollowsThePlayerAndItsPictureGoesWithTheScaleUp) {
  // The bubble asks for the player's position by message. A player at y -180 puts the bubble at y
  // -160, 20 above, with x and z kept.
  world.answers.Answer(MSG_GET_PLAYER_POSITION, 0, ZVector3(-100, -180, 15));
  ThinkBubbleEntity* bubble = Show(0);
  const int32_t picture = bubble->GetPictureInstance();
  world.Step(40);
  EXPECT_EQ(bubble->GetPosition(), ZVector3(-100, -160, 15));
  EXPECT_EQ(world.graphics.Get(bubble->GetBubbleInstance()).position, ZVector3(-100, -160, 15));
  // The hit mark's colour changes on the first frame, then every 350 ms.
  const auto& mark = world.graphics.Get(bubble->GetHitMarkInstance());
  EXPECT_FALSE(bubble->IsColourLit());
  EXPECT_EQ(mark.colour, (std::array<uint8_t, 4>{255, 255, 255, 255}));
  // Nine more 40 ms frames after the first take it past 350 ms, so the colour has changed once, to
  // the lit colour.
  world.Run(9, 40);  // 360 ms
  EXPECT_TRUE(bubble->IsColourLit());
  EXPECT_EQ(world.graphics.Get(bubble->GetHitMarkInstance()).colour,
            (std::array<uint8_t, 4>{167, 225, 243, 255}));
  // "scaleup" (0.3 s) has ended: the picture is gone.
  EXPECT_EQ(bubble->GetPictureInstance(), -1);
  EXPECT_FALSE(world.graphics.IsLive(picture));
  // "live" loops.
  world.Run(30, 40);
  // Thirty more frames, 1.2 s, outlast the 1 s "live" clip, so at least one animation beyond the
  // two that Show started has been recorded.
  EXPECT_GE(world.graphics.Get(bubble->GetBubbleInstance()).animations.size(), 3u);
  // Without an answer it stays where it is.
  world.answers.Forget(MSG_GET_PLAYER_POSITION, 0);
  world.Step(40);
  EXPECT_EQ(bubble->GetPosition(), ZVector3(-100, -160, 15));
}

TEST_F(ThinkBubbleTest, PoppingBlinksTheHitMarkAndTheEndDeletesEveryPart) {
  ThinkBubbleEntity* bubble = Show(0);
  const int32_t body = bubble->GetBubbleInstance(), mark = bubble->GetHitMarkInstance();
  // Ten frames, 400 ms, outlast the 0.3 s "scaleup", so the picture is already gone before the
  // pop.
  world.Run(10, 40);
  ASSERT_EQ(bubble->GetPictureInstance(), -1);
  EXPECT_TRUE(world.graphics.Get(mark).visible);
  bubble->Pop();
  // The first frame flips at once, then after more than 100 ms.
  std::vector<bool> shown;
  for (int frame = 0; frame < 8; ++frame) {
    world.Step(40);
    shown.push_back(world.graphics.Get(mark).visible);
  }
  // The first frame hides the mark. After that the mark flips every third 40 ms frame, because 120
  // ms is the first multiple of 40 that exceeds 100 ms.
  EXPECT_EQ(shown, (std::vector<bool>{false, false, false, true, true, true, false, false}));
  // Killing the bubble and stepping once releases the body and the hit mark, leaving no live
  // instance.
  bubble->SetAlive(false);
  world.Step(40);
  EXPECT_FALSE(world.graphics.IsLive(body));
  EXPECT_FALSE(world.graphics.IsLive(mark));
  EXPECT_EQ(world.graphics.LiveCount(), 0u);
}

TEST_F(ThinkBubbleTest, KilledWhileItsPictureShowsItReleasesThePictureToo) {
  // Killed before any step, the bubble's picture is still live and must be released along with the
  // other parts.
  ThinkBubbleEntity* bubble = Show(2);
  bubble->SetAlive(false);
  world.Step(40);
  EXPECT_EQ(world.graphics.LiveCount(), 0u);
}

class SurfletTest : public GameWorldTest {};

TEST_F(SurfletTest, ItGrowsToItsSizeInAbout67MsThenShrinksAt0001AMs) {
  world.AddWater(WaterEntity::kLayoutFull, 120);
  auto* surflet = world.Create<SurfletEntity>(SurfletEntity::kTypeId);
  EXPECT_STREQ(surflet->GetName(), "SurfletEntity");
  // A new surflet stays inactive until Start, and it is placed at z 40.
  EXPECT_FALSE(surflet->IsActive());
  EXPECT_EQ(surflet->GetPosition().z, 40.0f);
  EXPECT_EQ(world.graphics.GetBin(SurfletEntity::kSprite), std::make_pair(25, 25));
  EXPECT_EQ(world.graphics.GetDepthCheck(SurfletEntity::kSprite), 0);
  // Start(x 10, offset -1.5, size 2): growing to size 2 in about 66.7 ms gives 2 / 66.7 = 0.03 per
  // ms.
  surflet->Start(10, -1.5f, 2.0f);
  EXPECT_TRUE(surflet->IsActive());
  EXPECT_FLOAT_EQ(surflet->GetGrowRate(), 0.03f);
  // 10 ms frames: past the size after 70 ms, not before 60.
  world.Run(6, 10);
  EXPECT_LT(surflet->GetSize(), 2.0f);
  world.Run(1, 10);
  EXPECT_GT(surflet->GetSize(), 2.0f);
  const float largest = surflet->GetSize();
  world.Run(10, 10);
  // Once past its size it shrinks at 0.001 per ms, so 100 ms take 0.1 off.
  EXPECT_FLOAT_EQ(surflet->GetGrowRate(), -0.001f);
  EXPECT_NEAR(surflet->GetSize(), largest - 0.1f, 1e-4f);
  const ZVector3 at = surflet->GetPosition();
  EXPECT_EQ(at.x, 10.0f);
  // Its y is the water height at its x and its z of 40, plus the offset given to Start.
  EXPECT_FLOAT_EQ(at.y, BaseEntity::GetWaterHeightAt(10, 40) - 1.5f);
  const auto& sprite = world.graphics.Get(surflet->GetInstance());
  EXPECT_FLOAT_EQ(sprite.scale.x, surflet->GetSize());
  // Active until it has shrunk to nothing, about 2.1 s later.
  world.Run(200, 10);
  EXPECT_TRUE(surflet->IsActive());
  world.Run(20, 10);
  EXPECT_FALSE(surflet->IsActive());
  // The size ends at exactly 0 and the sprite is scaled to zero, so no negative size is left
  // behind.
  EXPECT_EQ(surflet->GetSize(), 0.0f);
  EXPECT_EQ(world.graphics.Get(surflet->GetInstance()).scale, ZVector3(0, 0, 0));
  // Only the first surflet sets the sprite up.
  world.Create<SurfletEntity>(SurfletEntity::kTypeId);
  // Creating a second surflet does not set the sprite's bin again.
  EXPECT_EQ(world.graphics.CallsOf("SetBin").size(), 1u);
}

TEST_F(SurfletTest, ASizeThatCannotGrowStartsNothing) {
  auto* surflet = world.Create<SurfletEntity>(SurfletEntity::kTypeId);
  // One surflet is reused, so each of zero, a negative size and NaN must, on its own, leave it
  // inactive.
  for (float size : {0.0f, -1.0f, std::nanf("")}) {
    surflet->Start(0, 0, size);
    EXPECT_FALSE(surflet->IsActive()) << size;
  }
}

class EyesTest : public GameWorldTest {};

TEST_F(EyesTest, TheyHideThePlayerLookTheWayItMovedAndShowItAgainAtTheEnd) {
  auto* eyes = world.Create<EyesEntity>(EyesEntity::kTypeId);
  EXPECT_STREQ(eyes->GetName(), "Eyes");
  EXPECT_EQ(world.graphics.Get(eyes->GetInstance()).scale, ZVector3(0.7f, 0.7f, 0.7f));
  EXPECT_EQ(world.graphics.GetBin(EyesEntity::kSprite), std::make_pair(30, 30));
  // Start(1) hides the side-1 player with exactly one message.
  eyes->Start(1);
  const auto hide = world.messages.Of(MSG_HIDE_PLAYER);
  ASSERT_EQ(hide.size(), 1u);
  EXPECT_EQ(hide[0].param, 1);
  // Keep them open for this part.
  zwin_srand(7);
  const struct {
    float x;
    int frame;
  } moves[] = {{50, 3}, {50, 0}, {20, 2}, {20, 0}, {80, 3}};
  for (const auto& move : moves) {
    world.answers.Answer(MSG_GET_PLAYER_POSITION, 1, ZVector3(move.x, -200, 15));
    world.Step(40);
    // On frames where the eyes are closed they show the closed frame instead, so those frames are
    // not checked.
    if (!eyes->IsOpen()) continue;
    EXPECT_EQ(world.graphics.Get(eyes->GetInstance()).frame, move.frame) << move.x;
    // The eyes sit 30 above the player, with x and z kept.
    EXPECT_EQ(eyes->GetPosition(), ZVector3(move.x, -170, 15));
  }
  // Stop shows the same side's player again and kills the eyes.
  eyes->Stop();
  EXPECT_EQ(world.messages.Of(MSG_SHOW_PLAYER).back().param, 1);
  EXPECT_FALSE(eyes->IsAlive());
}

TEST_F(EyesTest, TheyBlinkFor200MsAtOnePercentAFrameAsTheSeedSays) {
  // The frames that show the eyes closed, and how many blinks began.
  auto closedFrames = [this](unsigned seed, int* blinks) {
    auto* eyes = world.Create<EyesEntity>(EyesEntity::kTypeId);
    eyes->Start(0);
    zwin_srand(seed);
    std::vector<int> closed;
    *blinks = 0;
    bool wasOpen = true;
    for (int frame = 0; frame < 3000; ++frame) {
      world.Step(40);
      if (world.graphics.Get(eyes->GetInstance()).frame == EyesEntity::kFrameClosed) {
        closed.push_back(frame);
      }
      // Each change from open to closed counts as one blink.
      if (wasOpen && !eyes->IsOpen()) ++*blinks;
      wasOpen = eyes->IsOpen();
    }
    eyes->SetAlive(false);
    world.Step(40);
    return closed;
  };
  int blinks = 0, blinksAgain = 0;
  const std::vector<int> first = closedFrames(11, &blinks);
  // 3000 frames at one percent a frame give about 30 blinks; the bounds leave room for what the
  // seed draws.
  EXPECT_GT(blinks, 15);
  EXPECT_LT(blinks, 45);
  // Closed for more than 200 ms: shown closed in the six 40 ms frames after
  // the one in which they close.
  EXPECT_EQ(first.size(), static_cast<size_t>(blinks) * 6u);
  // The same seed gives the same closed frames and the same count.
  EXPECT_EQ(closedFrames(11, &blinksAgain), first);
  EXPECT_EQ(blinksAgain, blinks);
}

class AnimationLinkTest : public GameWorldTest {
 protected:
  // The model the host instances are built from; SetUp registers "Text_Node" on it.
  static constexpr uint32_t kHostModel = 0x1050001;
  void SetUp() override {
    // The node sits 5 along the host's own x, so a host turned by t puts the node at (5 cos t, 5
    // sin t) from its position.
    world.graphics.AddNode(kHostModel, "Text_Node", ZVector3(5, 0, 0));
  }
  // Builds a host instance at the given place, turned about z and scaled evenly.
  int32_t Host(const ZVector3& at, float turn, float scale = 1.0f) {
    int32_t host = -1;
    world.graphics.CreateInstance(kHostModel, &host);
    world.graphics.SetPosition(host, at);
    world.graphics.SetRotation(host, ZVector3(0, 0, turn));
    world.graphics.SetScale(host, scale);
    return host;
  }
};

TEST_F(AnimationLinkTest, ArcCosCoversZeroToPi) {
  const struct {
    float x, expected;
  } cases[] = {{1, 0}, {0, kPi / 2}, {-1, kPi}, {0.5f, std::acos(0.5f)}, {-0.3f, std::acos(-0.3f)}};
  // The endpoints and two interior values are checked against std::acos within 1e-4.
  for (const auto& c : cases) EXPECT_NEAR(ArcCos(c.x), c.expected, 1e-4f) << c.x;
}

TEST_F(AnimationLinkTest, TheFollowerTakesTheNodesPlaceAndTurnAtOnce) {
  const struct {
    float turn, angle;
  } cases[] = {{0.0f, 0.0f}, {-2.5f, 2.5f}, {2.5f, 2 * kPi - 2.5f}, {-1.0f, 1.0f}};
  for (const auto& c : cases) {
    const int32_t host = Host(ZVector3(100, 50, 0), c.turn);
    auto* follower = world.Create<TextEntity>(TextEntity::kTypeId);
    auto* link = world.Create<AnimationLinkEntity>(AnimationLinkEntity::kTypeId);
    EXPECT_STREQ(link->GetName(), "Animation Link Entity");
    // Attach places the follower at once, with no Step needed.
    link->Attach(host, "Text_Node", follower, ZVector3(0, 10, 0), false);
    // Worked for turn 0: (100 + 5, 50 + 0 + 10, 0) = (105, 60, 0), which is the node's place plus
    // the (0, 10, 0) offset.
    const ZVector3 expected(100 + 5 * std::cos(c.turn), 50 + 5 * std::sin(c.turn) + 10, 0);
    EXPECT_TRUE(follower->GetPosition().IsAlmostEqual(expected, 1e-3f)) << c.turn;
    EXPECT_NEAR(follower->GetRotation().z, c.angle, 2e-4f) << c.turn;
    EXPECT_GE(follower->GetRotation().z, 0.0f);
    EXPECT_LT(follower->GetRotation().z, 2 * kPi);
    EXPECT_EQ(follower->GetScale(), ZVector3(1, 1, 1));  // no scale asked for
    const auto& locator = world.graphics.Get(link->GetInstance());
    EXPECT_EQ(locator.resourceId, AnimationLinkEntity::kLocatorResource);
    EXPECT_EQ(locator.parent, host);
    EXPECT_EQ(locator.parentNode, "Text_Node");
  }
}

TEST_F(AnimationLinkTest, ATextFollowerTakesTheNodesScaleWhenAsked) {
  const int32_t host = Host(ZVector3(0, 0, 0), 0.0f, 2.0f);
  auto* text = world.Create<TextEntity>(TextEntity::kPopupTypeId);
  auto* link = world.Create<AnimationLinkEntity>(AnimationLinkEntity::kTypeId);
  link->Attach(host, "Text_Node", text, ZVector3(0, 0, 0), true);
  // With scale asked for, the popup text takes 3.6 in x and y and the host's 2 in z.
  EXPECT_TRUE(text->GetScale().IsAlmostEqual(ZVector3(3.6f, 3.6f, 2.0f), 1e-5f));
}

TEST_F(AnimationLinkTest, AfterUnlinkTheFollowerStaysAndTheLocatorIsGone) {
  const int32_t host = Host(ZVector3(-40, 30, 0), 0.0f);
  auto* follower = world.Create<TextEntity>(TextEntity::kTypeId);
  auto* link = world.Create<AnimationLinkEntity>(AnimationLinkEntity::kTypeId);
  link->Attach(host, "Text_Node", follower, ZVector3(0, 0, 0), false);
  // Moving the host and stepping moves the follower to the node again: 60 + 5 = 65.
  world.graphics.SetPosition(host, ZVector3(60, 30, 0));
  world.Step(40);
  EXPECT_EQ(follower->GetPosition(), ZVector3(65, 30, 0));
  const int32_t locator = link->GetInstance();
  // Unlink deletes the locator and forgets both the instance and the follower. Afterwards the
  // follower keeps its last place when the host moves.
  link->Unlink();
  EXPECT_FALSE(world.graphics.IsLive(locator));
  EXPECT_EQ(link->GetInstance(), -1);
  EXPECT_EQ(link->GetFollower(), nullptr);
  world.graphics.SetPosition(host, ZVector3(0, 0, 0));
  world.Run(3, 40);
  EXPECT_EQ(follower->GetPosition(), ZVector3(65, 30, 0));
  link->Unlink();  // again: nothing
  // A link that goes detaches its locator before the base deletes it.
  auto* other = world.Create<AnimationLinkEntity>(AnimationLinkEntity::kTypeId);
  other->Attach(host, "Text_Node", follower, ZVector3(0, 0, 0), false);
  const int32_t second = other->GetInstance();
  other->SetAlive(false);
  world.Step(40);
  EXPECT_FALSE(world.graphics.IsLive(second));
  // A follower deleted first is no longer moved.
  auto* third = world.Create<AnimationLinkEntity>(AnimationLinkEntity::kTypeId);
  third->Attach(host, "Text_Node", follower, ZVector3(0, 0, 0), false);
  follower->SetAlive(false);
  world.Run(2, 40);
  // Once the follower has been deleted, the link holds no pointer to it.
  EXPECT_EQ(third->GetFollower(), nullptr);
}

class PlayerTaskTest : public GameWorldTest {};

TEST_F(PlayerTaskTest, APlayerIsNamedInItsGameValueByAHandleUntilItGoes) {
  EXPECT_EQ(CountActivePlayers(), 0);
  PlayerTask& left = world.AddPlayer(0, true);
  PlayerTask& right = world.AddPlayer(3, false);
  EXPECT_EQ(left.GetName(), ZString("Player Task"));
  EXPECT_EQ(left.GetTypeId(), PlayerTask::kTypeId);
  EXPECT_NE(left.GetTaskId(), right.GetTaskId());
  EXPECT_EQ(left.GetDamageFactor(), 1.0f);
  // FromSide finds the task added for a side; a side without a player gives null.
  EXPECT_EQ(PlayerTask::FromSide(0), &left);
  EXPECT_EQ(PlayerTask::FromSide(3), &right);
  EXPECT_EQ(PlayerTask::FromSide(1), nullptr);
  EXPECT_EQ(CountActivePlayers(), 2);
  int value = 0;
  // The store's int 8000004 holds a value that GameObjectFromValue, given the player-task kind,
  // resolves to the side-3 task.
  ASSERT_TRUE(world.store.GetInt(8000004, &value));
  EXPECT_EQ(GameObjectFromValue<PlayerTask>(value, kGameObjectPlayerTask), &right);
  // Replaced, the old task's value names nothing.
  world.AddPlayer(3, true);
  EXPECT_EQ(GameObjectFromValue<PlayerTask>(value, kGameObjectPlayerTask), nullptr);
  // Replacing side 3 keeps two active players.
  EXPECT_EQ(CountActivePlayers(), 2);
}

TEST_F(PlayerTaskTest, TheStandInAnswersFromThePlayersBoatAndFlags) {
  PlayerTask& player = world.AddPlayer(1, false);
  world.AddCharacter(1208, 1);
  // After AddCharacter the player has a boat, which the position answer below is read from.
  ASSERT_NE(player.GetBoat(), nullptr);
  player.SetDamageFactor(2.0f);
  ZVector3 position(0, 0, 0);
  float factor = 0.0f;
  uint8_t canGrab = 7;
  // Each question goes to the root as a message, with the side as its parameter and an output
  // pointer.
  world.root().SendMessage(MSG_GET_PLAYER_POSITION, 1, &position);
  world.root().SendMessage(MSG_GET_DAMAGE_FACTOR, 1, &factor);
  world.root().SendMessage(MSG_CAN_GRAB_BOAT, 1, &canGrab);
  EXPECT_EQ(position, player.GetBoat()->GetPosition());
  EXPECT_EQ(factor, 2.0f);
  // canGrab is preset to 7 so that a write shows: it becomes 1 while the side can be hit and 0
  // after SetCanBeHit(1, false).
  EXPECT_EQ(canGrab, 1);
  world.players.SetCanBeHit(1, false);
  world.root().SendMessage(MSG_CAN_GRAB_BOAT, 1, &canGrab);
  EXPECT_EQ(canGrab, 0);
  // Another side has no player: nothing is written.
  position.Set(1, 2, 3);
  world.root().SendMessage(MSG_GET_PLAYER_POSITION, 0, &position);
  EXPECT_EQ(position, ZVector3(1, 2, 3));
  // GetPlayerPosition returns its fallback when no player answers for the side.
  EXPECT_EQ(GetPlayerPosition(0, ZVector3(4, 5, 6)), ZVector3(4, 5, 6));
}

}  // namespace
