// The Water Task with real water entities in a test world: building one sea
// or two halves, the side codes, levels, ripples and waves, the settling
// that starts the waves, the water-height counter, the block y-scale, the
// front-end sea and the end of a game.
#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "GameTestWorld.h"
#include "ZuvLogCapture.h"
#include "entities/BackdropTheme.h"
#include "entities/CloudEntity.h"
#include "entities/FallingObjectEntity.h"
#include "entities/PlayField.h"
#include "entities/WaterEntity.h"
#include "tasks/GameModeCounters.h"
#include "tasks/GameModeEventParams.h"
#include "tasks/GameObjectValue.h"
#include "tasks/WaterTask.h"
#include "win/kernel.h"

namespace {

constexpr float kDefaultLevel = -140.0f;
constexpr float kRaiseStep = 12.0f;
constexpr float kLowerStep = 5.0f;
constexpr float kLowestLevel = -400.0f;
constexpr uint32_t kGameGradient = 0x2020099;

class WaterTaskTest : public GameWorldTest {
 protected:
  void SetUp() override {
    auto setFloat = [this](int id, float value) {
      world.store.SetValue(GameDataStore::kKindFloat, id, false, &value);
    };
    setFloat(2000001, kDefaultLevel);
    setFloat(2000002, kLowerStep);
    setFloat(2000005, kLowestLevel);
    setFloat(2000007, kRaiseStep);
    world.graphics.AddBitmap(kGameGradient);
  }

  // The task as the game makes it, with one sea or two halves.
  WaterTask& MakeTask(int sides = 1) {
    world.store.SetInt(5000003, sides);
    world.root().SendMessage(MSG_CREATE_TASK, WaterTask::kTypeId, nullptr);
    GameRoot::TaskIterator it;
    EXPECT_TRUE(world.root().FindFirstTask(it, WaterTask::kTypeId));
    return *static_cast<WaterTask*>(it.task);
  }
  WaterEntity& Water(WaterTask& task, int side) {
    WaterEntity* water = task.GetWater(side);
    EXPECT_NE(water, nullptr);
    return *water;
  }
  void Send(int id, int param, void* data = nullptr) { world.root().SendMessage(id, param, data); }
  // What 8500 answers for a code (NaN: no answer).
  float AskLevel(int code) {
    float level = NAN;
    Send(MSG_GET_WATER_LEVEL, code, &level);
    return level;
  }
  float FloatValue(int id) {
    float value = NAN;
    world.store.GetFloat(id, &value);
    return value;
  }
  int IntValue(int id) {
    int value = -1;
    world.store.GetInt(id, &value);
    return value;
  }
  void SendMissile(int code, int half) {
    Send(MSG_MISSILE_IN_WATER, code, MessageDataFromInt(half));
  }
  // The cells of a water whose wave speed is not 0.
  static std::set<std::pair<int, int>> MovingCells(const WaterEntity& water) {
    std::set<std::pair<int, int>> cells;
    const WaterHeightField& field = water.GetHeightField();
    for (int row = 0; row < field.rows; ++row) {
      for (int column = 0; column < field.columns; ++column) {
        if (water.GetSpeed(column, row) != 0.0f) cells.insert({column, row});
      }
    }
    return cells;
  }
};

TEST_F(WaterTaskTest, OneSeaIsBuiltNamedByHandleAndSetToTheFrontEndLevel) {
  WaterTask& task = MakeTask(1);
  EXPECT_EQ(task.GetName(), ZString("Water Task"));
  ASSERT_EQ(world.CountOf(WaterEntity::kTypeId), 1u);
  WaterEntity& water = Water(task, 0);
  EXPECT_EQ(task.GetWater(1), &water) << "one sea answers for both sides";
  EXPECT_FALSE(task.HasTwoSides());
  EXPECT_EQ(water.GetLayout(), WaterEntity::kLayoutFull);
  EXPECT_TRUE(water.IsInitialised());
  EXPECT_EQ(WaterEntity::FromGameValue(WaterEntity::kLeftWaterValue), &water);
  EXPECT_EQ(WaterEntity::FromGameValue(WaterEntity::kRightWaterValue), &water);
  // The game values hold handles, not addresses cut to 32 bits.
  int handle = 0;
  ASSERT_TRUE(world.store.GetInt(WaterEntity::kLeftWaterValue, &handle));
  EXPECT_NE(handle, 0);
  EXPECT_EQ(GameObjectFromValue<WaterEntity>(handle, kGameObjectWater), &water);

  EXPECT_EQ(WaterTask::LevelOf(water), WaterTask::kFrontEndLevel);
  EXPECT_EQ(WaterTask::TargetOf(water), WaterTask::kFrontEndLevel);
  EXPECT_EQ(FloatValue(5000006), kDefaultLevel) << "stored when the sea was built";
  EXPECT_EQ(FloatValue(5000007), kDefaultLevel);
  EXPECT_EQ(IntValue(8000011), 0);
  EXPECT_EQ(FloatValue(2000009), kLowestLevel);
  EXPECT_EQ(world.graphics.Get(water.GetInstance()).gradient, WaterTask::kFrontEndGradient);
  EXPECT_EQ(task.GetWaveStrength(0), 1.0f);
  EXPECT_EQ(task.GetWaveRadius(1), 4.0f);
}

TEST_F(WaterTaskTest, TwoSidesReplaceTheSeaWithTwoHalves) {
  WaterTask& task = MakeTask(1);
  WaterEntity* sea = task.GetWater(0);
  SetThemeValue(kThemeWaterGradient, kGameGradient);
  Send(MSG_WATER_SET_SIDES, 2);
  EXPECT_FALSE(sea->IsAlive()) << "the old sea is killed";
  EXPECT_EQ(IntValue(5000003), 2);
  ASSERT_TRUE(task.HasTwoSides());
  WaterEntity& left = Water(task, 0);
  WaterEntity& right = Water(task, 1);
  EXPECT_EQ(left.GetLayout(), WaterEntity::kLayoutLeft);
  EXPECT_EQ(right.GetLayout(), WaterEntity::kLayoutRight);
  for (WaterEntity* water : {&left, &right}) {
    EXPECT_EQ(WaterTask::LevelOf(*water), kDefaultLevel) << "both at the default level at once";
    EXPECT_EQ(world.graphics.Get(water->GetInstance()).gradient, kGameGradient);
  }
  world.Step(40);
  EXPECT_EQ(world.CountOf(WaterEntity::kTypeId), 2u);
  EXPECT_EQ(WaterEntity::FromGameValue(WaterEntity::kLeftWaterValue), &left);
  EXPECT_EQ(WaterEntity::FromGameValue(WaterEntity::kRightWaterValue), &right);

  // Any other param makes two sides as well; 1 makes one sea again.
  Send(MSG_WATER_SET_SIDES, 7);
  EXPECT_TRUE(task.HasTwoSides());
  Send(MSG_WATER_SET_SIDES, 1);
  EXPECT_FALSE(task.HasTwoSides());
  world.Step(40);
  EXPECT_EQ(world.CountOf(WaterEntity::kTypeId), 1u);
}

TEST_F(WaterTaskTest, SideCodesAddressTheSingleSeaOrTheirHalf) {
  WaterTask& task = MakeTask(1);
  WaterEntity& sea = Water(task, 0);
  EXPECT_EQ(AskLevel(WaterTask::kLeftCode), -185.0f);
  EXPECT_EQ(AskLevel(WaterTask::kRightCode), -185.0f) << "1327 names the one sea";
  EXPECT_TRUE(std::isnan(AskLevel(1328))) << "another param is not answered";

  // With one sea every missile raises it, whatever its half.
  SendMissile(WaterTask::kRightCode, 1);
  EXPECT_EQ(WaterTask::TargetOf(sea), -185.0f + kRaiseStep);
  EXPECT_EQ(WaterTask::LevelOf(sea), -185.0f) << "not at once";
  EXPECT_EQ(FloatValue(5000006), -185.0f + kRaiseStep);
  SendMissile(WaterTask::kLeftCode, 1);
  EXPECT_EQ(WaterTask::TargetOf(sea), -185.0f + 2 * kRaiseStep);
  EXPECT_EQ(world.audio.PlayCount("WaterSurge"), 2);
  EXPECT_EQ(world.audio.Plays().back().position, ZVector3(-320, 0, 0));

  Send(MSG_WATER_SET_SIDES, 2);
  WaterEntity& left = Water(task, 0);
  WaterEntity& right = Water(task, 1);
  struct Case {
    int code;
    int half;
    float leftRise, rightRise;
  };
  const Case raises[] = {
      {WaterTask::kLeftCode, 1, 0, 0},  // a right-hand missile in the left half
      {WaterTask::kRightCode, 0, 0, 0},
      {1328, 1, 0, 0},
      {WaterTask::kLeftCode, 0, kRaiseStep, 0},
      {WaterTask::kRightCode, 1, 0, kRaiseStep},
  };
  for (const Case& c : raises) {
    SCOPED_TRACE(testing::Message() << c.code << " " << c.half);
    const float leftBefore = WaterTask::TargetOf(left), rightBefore = WaterTask::TargetOf(right);
    const int surges = world.audio.PlayCount("WaterSurge");
    SendMissile(c.code, c.half);
    EXPECT_EQ(WaterTask::TargetOf(left), leftBefore + c.leftRise);
    EXPECT_EQ(WaterTask::TargetOf(right), rightBefore + c.rightRise);
    EXPECT_EQ(world.audio.PlayCount("WaterSurge") - surges, c.leftRise + c.rightRise > 0 ? 1 : 0);
  }
  EXPECT_EQ(FloatValue(5000007), kDefaultLevel + kRaiseStep);

  // Lowering: the code names the half; an unknown code nothing.
  Send(MSG_LOWER_WATER, WaterTask::kRightCode);
  EXPECT_EQ(WaterTask::TargetOf(right), kDefaultLevel + kRaiseStep - kLowerStep);
  Send(MSG_LOWER_WATER, 1400);
  EXPECT_EQ(WaterTask::TargetOf(left), kDefaultLevel + kRaiseStep);
  EXPECT_EQ(WaterTask::TargetOf(right), kDefaultLevel + kRaiseStep - kLowerStep);

  // A level set by code: the target, not at once, stored for the side.
  float level = -100.0f;
  Send(MSG_SET_WATER_LEVEL, WaterTask::kRightCode, &level);
  EXPECT_EQ(WaterTask::TargetOf(right), -100.0f);
  EXPECT_EQ(FloatValue(5000007), -100.0f);
  EXPECT_EQ(AskLevel(WaterTask::kRightCode), kDefaultLevel);
  EXPECT_EQ(AskLevel(WaterTask::kLeftCode), kDefaultLevel);

  // With one sea, lowering by either code lowers it.
  Send(MSG_WATER_SET_SIDES, 1);
  Send(MSG_LOWER_WATER, WaterTask::kRightCode);
  EXPECT_EQ(WaterTask::TargetOf(Water(task, 0)), kDefaultLevel - kLowerStep);
}

TEST_F(WaterTaskTest, RipplesGoToTheWaterOfTheirXAndQueriesAnswerFromIt) {
  WaterTask& task = MakeTask(2);
  WaterEntity& left = Water(task, 0);
  WaterEntity& right = Water(task, 1);
  // A ripple at x = 0 goes to the right half; just left of it, to the left.
  std::array<float, 7> ripple = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 2.0f};
  Send(MSG_WATER_RIPPLE, 0, ripple.data());
  EXPECT_TRUE(MovingCells(left).empty());
  EXPECT_FALSE(MovingCells(right).empty());
  right.ClearWaves();
  ripple[0] = -0.5f;
  Send(MSG_WATER_RIPPLE, 0, ripple.data());
  EXPECT_FALSE(MovingCells(left).empty());
  EXPECT_TRUE(MovingCells(right).empty());
  // The radius word is the strength at the centre (value 0 means radius).
  EXPECT_EQ(left.GetSpeed(44, 3), 2.0f);

  std::array<float, 3> height = {100.0f, 0.0f, NAN};
  Send(MSG_GET_WATER_HEIGHT, 0, height.data());
  EXPECT_EQ(height[2], right.GetHeightAt(100.0f, 0.0f));
  EXPECT_EQ(height[2], kDefaultLevel);
  float depth = 0.0f;
  Send(MSG_GET_WATER_DEPTH, 0, &depth);
  EXPECT_EQ(depth, 112.0f);
  Send(MSG_GET_WATER_DEPTH, 0, nullptr);  // no buffer, no answer

  // With one sea a ripple on the right goes to it.
  Send(MSG_WATER_SET_SIDES, 1);
  ripple[0] = 100.0f;
  Send(MSG_WATER_RIPPLE, 0, ripple.data());
  EXPECT_FALSE(MovingCells(Water(task, 0)).empty());
}

TEST_F(WaterTaskTest, AWaveDisturbsARandomCellAndItsMirror) {
  WaterTask& task = MakeTask(2);
  WaterEntity& left = Water(task, 0);
  WaterEntity& right = Water(task, 1);
  float strength = 3.0f;
  Send(MSG_SET_WAVE_STRENGTH, 1, &strength);
  float answer = 0.0f;
  Send(MSG_GET_WAVE_STRENGTH, 3, &answer);
  EXPECT_EQ(answer, 3.0f) << "a side param names its half";

  zwin_srand(7);
  const int b = zwin_rand() % 45;
  const int e = zwin_rand() % 5;
  zwin_srand(7);
  Send(MSG_WATER_RIPPLE, 0);
  EXPECT_EQ(left.GetSpeed(b, e), 1.0f);
  EXPECT_EQ(right.GetSpeed(45 - b - 1, e), 3.0f);
  for (const auto& [column, row] : MovingCells(left)) {
    EXPECT_LT(std::hypot(column - b, row - e), 4.0f) << column << "," << row;
  }

  // With one sea only the single water is disturbed: nothing at the
  // mirrored column of its 90.
  Send(MSG_WATER_SET_SIDES, 1);
  WaterEntity& sea = Water(task, 0);
  zwin_srand(7);
  const int c = zwin_rand() % 90;
  const int f = zwin_rand() % 5;
  ASSERT_GT(std::abs((90 - c - 1) - c), 8);
  zwin_srand(7);
  Send(MSG_WATER_RIPPLE, 0);
  EXPECT_EQ(sea.GetSpeed(c, f), 1.0f);
  for (const auto& [column, row] : MovingCells(sea)) {
    EXPECT_LT(std::hypot(column - c, row - f), 4.0f) << column << "," << row;
  }
}

TEST_F(WaterTaskTest, WavesRestartTheirSoundsWhileTheWaveSoundsAreOn) {
  MakeTask(1);
  world.store.SetInt(8000011, 1);  // no wave timer: only the waves sent here
  world.audio.SetSoundLength("Wave", 1500);
  Send(MSG_WATER_RIPPLE, 0);
  ASSERT_EQ(world.audio.PlayCount("Wave"), 2);
  for (const FakeAudioResources::Play& play : world.audio.Plays()) {
    EXPECT_EQ(play.position, ZVector3(-160, 0, 0));
    EXPECT_EQ(world.audio.GetVolume(play.handle), 0.1f);
  }
  Send(MSG_WATER_RIPPLE, 0);
  EXPECT_EQ(world.audio.PlayCount("Wave"), 2) << "both still play";
  world.Run(40, 40);
  Send(MSG_WATER_RIPPLE, 0);
  EXPECT_EQ(world.audio.PlayCount("Wave"), 4);
  world.Run(40, 40);
  Send(MSG_WATER_HIDE, 0);
  Send(MSG_WATER_RIPPLE, 0);
  EXPECT_EQ(world.audio.PlayCount("Wave"), 4) << "wave sounds off";
  Send(MSG_WATER_FRONT_END, 0);
  Send(MSG_WATER_RIPPLE, 0);
  EXPECT_EQ(world.audio.PlayCount("Wave"), 6);
}

TEST_F(WaterTaskTest, WavesStartOnceTheWaterHasSettled) {
  WaterTask& task = MakeTask(2);
  world.Step(40);
  EXPECT_EQ(IntValue(8000011), 1) << "both halves were at their targets";
  ASSERT_NE(task.GetWaveTimer(), -1);
  world.messages.Clear();
  world.Run(75, 40);  // 3 s
  EXPECT_EQ(world.messages.Count(MSG_WATER_RIPPLE), 3);
  for (const RecordedMessage& message : world.messages.Of(MSG_WATER_RIPPLE)) {
    EXPECT_EQ(message.data, nullptr);
  }

  // A rebuilt sea settles again; the old timer makes way for the new.
  Send(MSG_WATER_SET_SIDES, 2);
  EXPECT_EQ(IntValue(8000011), 0);
  world.Step(40);
  EXPECT_EQ(IntValue(8000011), 1);
  world.messages.Clear();
  world.Run(75, 40);
  EXPECT_EQ(world.messages.Count(MSG_WATER_RIPPLE), 3);

  // A half on its way to a new level does not settle.
  Send(MSG_WATER_SET_SIDES, 2);
  float level = kDefaultLevel + 30.0f;
  Send(MSG_SET_WATER_LEVEL, WaterTask::kLeftCode, &level);
  int steps = 0;
  while (IntValue(8000011) == 0 && steps < 200) {
    world.Step(40);
    ++steps;
  }
  // 10 units a second take 3 s; the frame after sees the level there.
  EXPECT_NEAR(steps, 76, 1);
  EXPECT_EQ(WaterTask::LevelOf(Water(task, 0)), level);
}

TEST_F(WaterTaskTest, TheWaterHeightCounterFollowsTheTargetsAsTheScriptsSeeThem) {
  MakeTask(2);
  g_WaterTaskCounter = 6;
  float level = -100.0f;
  Send(MSG_SET_WATER_LEVEL, WaterTask::kRightCode, &level);
  world.messages.Clear();
  world.Step(40);
  EXPECT_EQ(world.messages.Ids(),
            (std::vector<int>{MSG_RESET_COUNTER_SIDE0, MSG_ADD_TO_COUNTER_SIDE0,
                              MSG_RESET_COUNTER_SIDE1, MSG_ADD_TO_COUNTER_SIDE1}));
  auto added = [this](int id) {
    const std::vector<RecordedMessage> adds = world.messages.Of(id);
    EXPECT_EQ(adds.size(), 1u);
    EXPECT_EQ(adds.back().param, 6);
    return *adds.back().Data<int32_t>();
  };
  EXPECT_EQ(added(MSG_ADD_TO_COUNTER_SIDE0), -185) << "the left half at the front-end level";
  EXPECT_EQ(added(MSG_ADD_TO_COUNTER_SIDE1), -100);

  // At a block y-scale of 0.5 the scripts see (target - 200) / 0.5 + 200.
  g_PlayFieldSquash = 0.5f;
  world.messages.Clear();
  world.Step(40);
  EXPECT_EQ(added(MSG_ADD_TO_COUNTER_SIDE1), -400);
  // At 0 the target counts as it is.
  g_PlayFieldSquash = 0.0f;
  world.messages.Clear();
  world.Step(40);
  EXPECT_EQ(added(MSG_ADD_TO_COUNTER_SIDE0), -185);

  // Unbound, nothing is sent.
  g_WaterTaskCounter = kCounterUnbound;
  world.messages.Clear();
  world.Step(40);
  EXPECT_EQ(world.messages.Count(MSG_RESET_COUNTER_SIDE0), 0);
  EXPECT_EQ(world.messages.Count(MSG_ADD_TO_COUNTER_SIDE1), 0);
}

TEST_F(WaterTaskTest, TheBlockYScaleAndTheGameModesSetScaledLevels) {
  WaterTask& task = MakeTask(1);
  Send(MSG_WATER_SET_SIDES, 2);
  WaterEntity& left = Water(task, 0);
  WaterEntity& right = Water(task, 1);
  EXPECT_EQ(task.GetStoredBlockScale(), 1.0f);
  // A win of side 1 eases the right half to the scaled default level.
  GameModeEventParams event;
  event.ints[GameModeEventParams::kSide] = 1;
  Send(MSG_GME_WIN_CONDITION, 0, &event);
  const float scaled = (kDefaultLevel - 200.0f) * 0.95f + 200.0f;
  EXPECT_EQ(WaterTask::ScaledLevel(kDefaultLevel), scaled);
  EXPECT_FLOAT_EQ(WaterTask::TargetOf(right), scaled);
  EXPECT_TRUE(right.IsEasing());
  EXPECT_EQ(WaterTask::LevelOf(right), kDefaultLevel) << "not at once";
  EXPECT_EQ(WaterTask::TargetOf(left), kDefaultLevel);
  event.ints[GameModeEventParams::kSide] = 3;
  Send(MSG_GME_WIN_CONDITION, 0, &event);  // no water of SIDE 3
  Send(MSG_GME_WIN_CONDITION, 0, nullptr);
  EXPECT_EQ(WaterTask::TargetOf(left), kDefaultLevel);

  // A new block y-scale: the scaled default level at once, with the
  // gradient of the backdrop.
  SetThemeValue(kThemeWaterGradient, kGameGradient);
  g_PlayFieldSquash = 0.8f;
  Send(MSG_GME_SET_BLOCK_Y_SCALE, 0);
  const float squashed = (kDefaultLevel - 200.0f) * 0.8f * 0.95f + 200.0f;
  for (WaterEntity* water : {&left, &right}) {
    EXPECT_FLOAT_EQ(WaterTask::LevelOf(*water), squashed);
    EXPECT_FLOAT_EQ(WaterTask::TargetOf(*water), squashed);
    EXPECT_EQ(world.graphics.Get(water->GetInstance()).gradient, kGameGradient);
  }
  EXPECT_FLOAT_EQ(task.GetStoredBlockScale(), 0.76f);

  // 26004 alone: the same levels and gradient.
  float high = -50.0f;
  Send(MSG_SET_WATER_LEVEL, WaterTask::kLeftCode, &high);
  Send(MSG_WATER_RESET_LEVEL, 0);
  EXPECT_FLOAT_EQ(WaterTask::TargetOf(left), squashed);

  // A block y-scale of 0 stored, then another: no division by 0.
  g_PlayFieldSquash = 0.0f;
  Send(MSG_GME_SET_BLOCK_Y_SCALE, 0);
  EXPECT_EQ(task.GetStoredBlockScale(), 0.0f);
  g_PlayFieldSquash = 1.0f;
  Send(MSG_GME_SET_BLOCK_Y_SCALE, 0);
  EXPECT_TRUE(std::isfinite(WaterTask::LevelOf(left)));
  EXPECT_FLOAT_EQ(WaterTask::LevelOf(left), scaled);
}

TEST_F(WaterTaskTest, TheFrontEndSeaIsShownHiddenPlacedAndCalmed) {
  WaterTask& task = MakeTask(1);
  WaterEntity& sea = Water(task, 0);
  Send(MSG_WATER_HIDE, 0);
  EXPECT_FALSE(task.IsWaveSoundOn());
  EXPECT_FALSE(world.graphics.Get(sea.GetInstance()).visible);

  SetThemeValue(kThemeWaterGradient, kGameGradient);
  float level = -120.0f;
  Send(MSG_SET_WATER_LEVEL, WaterTask::kLeftCode, &level);
  Send(MSG_WATER_FRONT_END, 0);
  EXPECT_TRUE(task.IsWaveSoundOn());
  EXPECT_TRUE(world.graphics.Get(sea.GetInstance()).visible);
  EXPECT_EQ(WaterTask::LevelOf(sea), -185.0f);
  EXPECT_EQ(WaterTask::TargetOf(sea), -185.0f);
  EXPECT_EQ(GetThemeValue(kThemeWaterGradient), WaterTask::kFrontEndGradient);
  EXPECT_EQ(world.graphics.Get(sea.GetInstance()).gradient, WaterTask::kFrontEndGradient);

  sea.SetPosition(0.0f, -240.0f, 35.0f);
  Send(MSG_WATER_REPLACE, 0);
  EXPECT_EQ(sea.GetPosition(), ZVector3(0, -240, 0));
  EXPECT_EQ(world.graphics.Get(sea.GetInstance()).position, ZVector3(0, -240, 0));

  sea.DisturbCell(10, 2, 3.0f, 1.0f);
  ASSERT_FALSE(MovingCells(sea).empty());
  Send(MSG_WATER_CLEAR_WAVES, 0);
  EXPECT_TRUE(MovingCells(sea).empty());
}

// Messages 8508/8510 are a half's wave strength for the task and for the
// entities that send them: a chilli in the right half's sea and a rain
// cloud over the right player make the right half's waves stronger while
// they are there, and move no water's level.
TEST_F(WaterTaskTest, AChilliAndARainCloudStrengthenTheWavesOfTheirHalfOnly) {
  WaterTask& task = MakeTask(2);
  WaterEntity& left = Water(task, 0);
  WaterEntity& right = Water(task, 1);
  const float leftTarget = WaterTask::TargetOf(left);
  const float rightTarget = WaterTask::TargetOf(right);

  auto* chilli = world.Create<SailorsDelightEntity>(SailorsDelightEntity::kTypeId);
  ASSERT_NE(chilli, nullptr);
  chilli->Deploy();
  chilli->SetPosition(120, rightTarget, 0);
  const ZVector3 at = chilli->GetPosition();
  chilli->OnCollision(&right, &at, nullptr);
  EXPECT_EQ(task.GetWaveStrength(1), 6.0f);
  EXPECT_EQ(task.GetWaveStrength(0), 1.0f);

  auto* rain = world.Create<RainCloudEntity>(RainCloudEntity::kTypeId);
  ASSERT_NE(rain, nullptr);
  rain->Start(3);
  EXPECT_EQ(task.GetWaveStrength(1), 7.0f) << "one more while it rains";
  EXPECT_EQ(task.GetWaveStrength(0), 1.0f);
  EXPECT_EQ(WaterTask::TargetOf(right), rightTarget) << "no level moves";
  EXPECT_EQ(WaterTask::TargetOf(left), leftTarget);

  // A wave now: the right half's cell starts at 7, the left one's at 1...
  zwin_srand(11);
  const int b = zwin_rand() % 45;
  const int e = zwin_rand() % 5;
  zwin_srand(11);
  Send(MSG_WATER_RIPPLE, 0);
  EXPECT_EQ(left.GetSpeed(b, e), 1.0f);
  EXPECT_EQ(right.GetSpeed(45 - b - 1, e), 7.0f);
  // ... and the water's step keeps every cell's speed within 2 a step, so
  // the right half's crests grow about four times as high, not seven.
  float leftCrest = 0.0f;
  float rightCrest = 0.0f;
  for (int step = 0; step < 50; ++step) {
    if (step == 25) Send(MSG_WATER_RIPPLE, 0);
    world.Step(40);
    for (WaterEntity* water : {&left, &right}) {
      const WaterHeightField& field = water->GetHeightField();
      for (int row = 0; row < field.rows; ++row)
        for (int column = 0; column < field.columns; ++column) ASSERT_LE(water->GetSpeed(column, row), 2.0f);
    }
    leftCrest = std::max(leftCrest, left.GetHeightField().highest);
    rightCrest = std::max(rightCrest, right.GetHeightField().highest);
  }
  EXPECT_GT(rightCrest, 3.0f * leftCrest);
  EXPECT_LT(rightCrest, 5.0f * leftCrest);

  rain->SetAlive(false);
  world.Step(40);
  EXPECT_EQ(task.GetWaveStrength(1), 6.0f) << "the rain took back its one";
  chilli->SetAlive(false);
  world.Step(40);
  EXPECT_EQ(task.GetWaveStrength(1), 1.0f) << "the chilli took back its five";
  EXPECT_EQ(task.GetWaveStrength(0), 1.0f);
  EXPECT_EQ(WaterTask::TargetOf(right), rightTarget);
  EXPECT_EQ(WaterTask::TargetOf(left), leftTarget);
}

TEST_F(WaterTaskTest, TheEndOfAGameBringsBackTheFrontEndSeaAndTheTaskStays) {
  WaterTask& task = MakeTask(2);
  SetThemeValue(kThemeWaterGradient, kGameGradient);
  float strength = 6.0f;
  Send(MSG_SET_WAVE_STRENGTH, 0, &strength);
  g_PlayFieldSquash = 0.8f;
  Send(MSG_GME_SET_BLOCK_Y_SCALE, 0);
  ZuvLogCapture log;
  Send(MSG_GAME_TASKS_GO_AWAY, 0);
  world.Step(40);
  GameRoot::TaskIterator it;
  EXPECT_TRUE(world.root().FindFirstTask(it, WaterTask::kTypeId));
  EXPECT_EQ(log.Text().find("posting to go away"), std::string::npos);
  EXPECT_EQ(IntValue(5000003), 1);
  EXPECT_FALSE(task.HasTwoSides());
  EXPECT_EQ(world.CountOf(WaterEntity::kTypeId), 1u);
  WaterEntity& sea = Water(task, 0);
  EXPECT_EQ(sea.GetLayout(), WaterEntity::kLayoutFull);
  EXPECT_EQ(WaterTask::LevelOf(sea), -185.0f);
  EXPECT_EQ(world.graphics.Get(sea.GetInstance()).gradient, WaterTask::kFrontEndGradient);
  EXPECT_EQ(task.GetWaveStrength(0), 1.0f);
  EXPECT_EQ(task.GetStoredBlockScale(), 1.0f);
}

TEST_F(WaterTaskTest, AWaterPurgedBehindTheTasksBackIsNotReached) {
  WaterTask& task = MakeTask(2);
  Send(MSG_DELETE_ALL_ENTITIES, 0);
  EXPECT_EQ(task.GetWater(0), nullptr);
  EXPECT_EQ(task.GetWater(1), nullptr);
  EXPECT_EQ(WaterEntity::FromGameValue(WaterEntity::kLeftWaterValue), nullptr);
  EXPECT_TRUE(std::isnan(AskLevel(WaterTask::kLeftCode)));
  float level = 0.0f;
  Send(MSG_SET_WATER_LEVEL, WaterTask::kRightCode, &level);
  SendMissile(WaterTask::kLeftCode, 0);
  Send(MSG_WATER_RIPPLE, 0);
  Send(MSG_WATER_RESET_LEVEL, 0);
  world.Run(3, 40);
  // The next build starts afresh.
  Send(MSG_WATER_SET_SIDES, 2);
  EXPECT_TRUE(task.HasTwoSides());
}

}  // namespace
