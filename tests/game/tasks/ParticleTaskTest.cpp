// The Particle Task in the test world, over the recording double of the
// graphical resource manager: what a spawn copies and hands the instance,
// the random spreads drawn from the runtime's sequence, the pool's limit
// and its one warning, frames that wrap, clamp or stand still, colours and
// scales held at their limits, motion, and particles that expire and give
// their instances back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameTestWorld.h"
#include "ZuvLogCapture.h"
#include "entities/ParticleParams.h"
#include "tasks/ParticleTask.h"
#include "win/kernel.h"

namespace {

constexpr uint32_t kSprite = 0x2040097;
constexpr char kShortfall[] = "*** Warning - unable to allocate all requested particles";

class ParticleTaskTest : public GameWorldTest {
 protected:
  void SetUp() override {
    world.root().SendMessage(MSG_CREATE_TASK, ParticleTask::kTypeId, nullptr);
    task = dynamic_cast<ParticleTask*>(world.root().GetChild(world.root().GetChildCount() - 1));
    ASSERT_NE(task, nullptr);
    params.resourceId = kSprite;
    params.lifetime = 1.0f;
  }

  void Spawn(const ParticleParams& record) {
    world.root().SendMessage(MSG_SPAWN_PARTICLES, 0, const_cast<ParticleParams*>(&record));
  }
  // The instance of the particle in the slot.
  const FakeGraphicalResources::Instance& Shown(int slot) {
    return world.graphics.Get(task->GetParticle(slot).instance);
  }
  static int CountLines(const ZuvLogCapture& log, const std::string& text) {
    int count = 0;
    for (const std::string& line : log.Lines()) count += line.find(text) != std::string::npos;
    return count;
  }

  ParticleTask* task = nullptr;
  ParticleParams params;
};

TEST_F(ParticleTaskTest, IsMadeByTheFactoryOnceWithAnAllFreePool) {
  EXPECT_EQ(task->GetName(), ZString("Particle Task"));
  EXPECT_EQ(task->GetTypeId(), 1008);
  EXPECT_EQ(task->CountInUse(), 0);
  for (int group = 0; group < ParticleTask::kGroups; ++group) {
    EXPECT_EQ(task->GetFreeMask(group), 0xFFFFFFFFu);
  }
}

TEST_F(ParticleTaskTest, ASpawnCopiesTheRecordAndShowsIt) {
  params.position.Set(10.0f, 20.0f, 30.0f);
  params.rotation.Set(0.0f, 0.0f, 0.5f);
  params.scale.Set(2.0f, 3.0f, 1.0f);
  params.colour = ZVector4(1.0f, 0.5f, 0.0f, 1.0f);
  params.frame = 3.7f;
  params.flags = kParticleSquaredScale;
  params.count = 2;
  Spawn(params);

  ASSERT_EQ(task->CountInUse(), 2);
  EXPECT_EQ(task->GetFreeMask(0), 0xFFFFFFFCu);  // the two lowest bits of group 0
  EXPECT_EQ(world.graphics.LiveCount(), 2u);
  const ParticleTask::Particle& particle = task->GetParticle(0);
  EXPECT_EQ(particle.flags, kParticleSquaredScale | ParticleTask::kInUse);
  EXPECT_EQ(world.graphics.Get(particle.instance).resourceId, kSprite);
  const FakeGraphicalResources::Instance& shown = Shown(0);
  EXPECT_EQ(shown.position, ZVector3(10.0f, 20.0f, 30.0f));
  EXPECT_EQ(shown.rotation, ZVector3(0.0f, 0.0f, 0.5f));
  EXPECT_EQ(shown.scale, ZVector3(4.0f, 9.0f, 1.0f));  // drawn squared
  EXPECT_EQ(shown.colour, (std::array<uint8_t, 4>{255, 127, 0, 255}));
  EXPECT_EQ(shown.frame, 3);
  // The record is the sender's again once the send returned.
  params.position.Set(0.0f, 0.0f, 0.0f);
  EXPECT_EQ(task->GetParticle(1).position, ZVector3(10.0f, 20.0f, 30.0f));
}

TEST_F(ParticleTaskTest, ZeroRequestedSpawnsNothingAndLogsNothing) {
  ZuvLogCapture log;
  params.count = 0;
  Spawn(params);
  EXPECT_EQ(task->CountInUse(), 0);
  EXPECT_EQ(world.graphics.LiveCount(), 0u);
  EXPECT_EQ(CountLines(log, kShortfall), 0);
}

TEST_F(ParticleTaskTest, AShortPoolSpawnsWhatFitsAndOnlyTheFirstShortfallOfTheRunIsLogged) {
  ZuvLogCapture log;
  params.lifetime = 10.0f;
  params.count = 410;
  Spawn(params);
  params.count = 10;
  Spawn(params);
  EXPECT_EQ(task->CountInUse(), ParticleTask::kPoolSize);
  EXPECT_EQ(CountLines(log, "(allocated 6 out of 10 requested)."), 1);

  // With all 416 alive a request spawns none, and logs nothing more.
  params.count = 5;
  Spawn(params);
  EXPECT_EQ(task->CountInUse(), ParticleTask::kPoolSize);
  EXPECT_EQ(world.graphics.LiveCount(), size_t(ParticleTask::kPoolSize));
  EXPECT_EQ(CountLines(log, kShortfall), 1);

  // The task gives every instance back when it goes.
  world.root().SendMessage(MSG_DELETE_TASK, 0, task);
  EXPECT_EQ(world.graphics.LiveCount(), 0u);
}

TEST_F(ParticleTaskTest, AParticleWithoutAnInstanceGivesItsSlotBack) {
  params.resourceId = ParticleParams::kNoResource;
  world.graphics.SetMissingResource(ParticleParams::kNoResource);
  Spawn(params);
  EXPECT_EQ(task->CountInUse(), 0);
  EXPECT_EQ(task->GetFreeMask(0), 0xFFFFFFFFu);
}

TEST_F(ParticleTaskTest, ParticlesExpireAfterTheirLifetimeAndFreeTheirInstances) {
  params.lifetime = 0.1f;
  params.count = 3;
  Spawn(params);
  ASSERT_EQ(world.graphics.LiveCount(), 3u);
  world.Step(60);
  EXPECT_EQ(task->CountInUse(), 3);
  world.Step(60);
  EXPECT_EQ(task->CountInUse(), 0);
  EXPECT_EQ(world.graphics.LiveCount(), 0u);
  EXPECT_EQ(task->GetFreeMask(0), 0xFFFFFFFFu);
  // The freed slots are taken again from the lowest.
  params.count = 1;
  Spawn(params);
  EXPECT_EQ(task->GetFreeMask(0), 0xFFFFFFFEu);
}

TEST_F(ParticleTaskTest, PausedFramesLeaveParticlesStandingStill) {
  params.velocity.Set(100.0f, 0.0f, 0.0f);
  Spawn(params);
  world.store.SetInt(kGameValuePaused, 1);
  world.Run(5, 40);
  EXPECT_EQ(task->GetParticle(0).position, ZVector3(0.0f, 0.0f, 0.0f));
  EXPECT_FLOAT_EQ(task->GetParticle(0).lifetime, 1.0f);
}

TEST_F(ParticleTaskTest, MotionUsesLastFramesVelocityThenAccelerationAndDrag) {
  params.velocity.Set(100.0f, 0.0f, 0.0f);
  params.flags = kParticleGravity | kParticleDamping;
  params.velocityDamping = 0.5f;
  Spawn(params);
  world.Step(100);
  const ParticleTask::Particle& p = task->GetParticle(0);
  EXPECT_FLOAT_EQ(p.position.x, 10.0f);
  EXPECT_FLOAT_EQ(p.position.y, 0.0f);
  // The default acceleration is (0, -100, 0); drag once per frame.
  EXPECT_FLOAT_EQ(p.velocity.x, 50.0f);
  EXPECT_FLOAT_EQ(p.velocity.y, -5.0f);
  EXPECT_EQ(Shown(0).position, p.position);

  params.flags = kParticleGravity | kParticleOwnAcceleration;
  params.acceleration.Set(0.0f, 0.0f, 20.0f);
  Spawn(params);
  world.Step(100);
  EXPECT_FLOAT_EQ(task->GetParticle(1).velocity.z, 2.0f);
}

TEST_F(ParticleTaskTest, FramesWrapClampOrStandStill) {
  struct Case {
    float frame, rate, first, last;
    uint32_t flags;
    float expected;  // after 1 s
  };
  const Case cases[] = {
      {2.0f, 3.0f, 0.0f, 4.0f, kParticleFrameWrap, 1.0f},   // 5 wraps to 1
      {2.0f, 3.0f, 0.0f, 4.0f, 0, 4.0f},                    // held at the last
      {1.0f, -3.0f, 0.0f, 4.0f, kParticleFrameWrap, 2.0f},  // -2 wraps to 2
      {1.0f, -3.0f, 0.0f, 4.0f, 0, 0.0f},                   // held at the first
      {9.0f, 0.0f, 0.0f, 4.0f, kParticleFrameWrap, 9.0f},   // rate 0 keeps its frame
      {1.0f, 5.0f, 2.0f, 2.0f, kParticleFrameWrap, 2.0f},   // no range: the first
  };
  for (const Case& c : cases) {
    ParticleParams record = params;
    record.lifetime = 5.0f;
    record.frame = c.frame;
    record.frameRate = c.rate;
    record.frameMin = c.first;
    record.frameMax = c.last;
    record.flags = c.flags;
    Spawn(record);
  }
  world.Step(1000);
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(task->GetParticle(i).frame, cases[i].expected);
    EXPECT_EQ(Shown(i).frame, static_cast<int>(cases[i].expected));
  }
  // A start frame outside the range is clamped at the spawn unless the rate
  // is 0.
  ParticleParams record = params;
  record.frame = 7.0f;
  record.frameMax = 4.0f;
  record.frameRate = 1.0f;
  Spawn(record);
  EXPECT_FLOAT_EQ(task->GetParticle(static_cast<int>(std::size(cases))).frame, 4.0f);
}

TEST_F(ParticleTaskTest, ColoursAndScalesStopAtTheirLimitsAndTheirRatesBecomeZero) {
  params.lifetime = 5.0f;
  params.colour = ZVector4(1.0f, 0.2f, 0.5f, 1.0f);
  params.colourRate = ZVector4(0.5f, -0.5f, 0.0f, 0.0f);
  params.scale.Set(1.0f, 0.1f, 1.0f);
  params.scaleRate.Set(1.0f, -1.0f, 0.0f);
  Spawn(params);
  const ParticleTask::Particle& p = task->GetParticle(0);
  EXPECT_TRUE(p.flags & ParticleTask::kHasColourRate);
  EXPECT_TRUE(p.flags & ParticleTask::kHasScaleRate);
  world.Step(500);
  EXPECT_EQ(p.colour, ZVector4(1.0f, 0.0f, 0.5f, 1.0f));
  EXPECT_EQ(p.colourRate, ZVector4(0.0f, 0.0f, 0.0f, 0.0f));
  EXPECT_FLOAT_EQ(p.scale.x, 1.5f);
  EXPECT_EQ(p.scale.y, 0.0f);
  EXPECT_EQ(p.scaleRate.y, 0.0f);
  EXPECT_EQ(Shown(0).colour, (std::array<uint8_t, 4>{255, 0, 127, 255}));
  EXPECT_EQ(Shown(0).scale, ZVector3(1.5f, 0.0f, 1.0f));
}

TEST_F(ParticleTaskTest, TheScaleWaitsForItsDelay) {
  params.scaleRate.Set(1.0f, 1.0f, 1.0f);
  params.scaleDelay = 0.5f;
  params.flags = kParticleScaleDelay;
  Spawn(params);
  world.Step(400);
  EXPECT_EQ(task->GetParticle(0).scale, ZVector3(1.0f, 1.0f, 1.0f));
  world.Step(200);
  EXPECT_FLOAT_EQ(task->GetParticle(0).scale.x, 1.2f);
}

TEST_F(ParticleTaskTest, SpreadsDrawFromTheRuntimesSequenceInTheirOrder) {
  params.position.Set(0.0f, 0.0f, 0.0f);
  params.positionSpread.Set(10.0f, 20.0f, 0.0f);
  params.scale.Set(1.0f, 1.0f, 1.0f);
  params.scaleSpread.Set(0.5f, 0.5f, 0.5f);
  params.velocity.Set(30.0f, 40.0f, 0.0f);  // speed 50
  params.speedSpread = 10.0f;
  params.flags = kParticlePositionSpread | kParticleSpeedSpread | kParticleScaleSpread |
                 kParticleUniformScaleSpread;
  zwin_srand(77);
  Spawn(params);

  zwin_srand(77);
  auto unit = [] { return (zwin_rand() - 16383) * 0.00006103888f; };
  const float px = 10.0f * unit(), py = 20.0f * unit(), pz = 0.0f * unit();
  const float speed = 50.0f + 10.0f * unit();
  const float s = 1.0f + 0.5f * unit();
  const ParticleTask::Particle& p = task->GetParticle(0);
  EXPECT_FLOAT_EQ(p.position.x, px);
  EXPECT_FLOAT_EQ(p.position.y, py);
  EXPECT_FLOAT_EQ(p.position.z, pz);
  EXPECT_NEAR(p.velocity.Magnitude(), speed, 1e-3f);
  EXPECT_NEAR(p.velocity.x / p.velocity.y, 0.75f, 1e-5f);  // direction kept
  EXPECT_EQ(p.scale, ZVector3(s, s, s));                   // one draw for all three
  EXPECT_LE(std::fabs(p.position.x), 10.0f);
}

TEST_F(ParticleTaskTest, AWobbleMovesTowardsItsTargetWithoutPassingIt) {
  params.lifetime = 10.0f;
  params.flags = kParticleDrift;
  params.driftRange = 100.0f;
  params.driftInterval = 0.05f;
  params.driftRate = 1000.0f;
  zwin_srand(5);
  Spawn(params);
  zwin_srand(5);
  world.Step(100);  // the timer falls below 0: a new target, the first draw
  zwin_srand(5);
  const float target = (zwin_rand() - 16383) * 0.00006103888f * 100.0f;
  const ParticleTask::Particle& p = task->GetParticle(0);
  EXPECT_FLOAT_EQ(p.wobbleTarget, target);
  // 1000 x 0.1 = 100 of speed would pass any target within 100: it stops there.
  EXPECT_FLOAT_EQ(p.wobbleSpeed, target);
  EXPECT_FLOAT_EQ(p.position.x, target * 0.1f);
  EXPECT_FLOAT_EQ(p.wobbleTimer, 0.0f);
}

}  // namespace
