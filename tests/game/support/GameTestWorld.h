// A headless game world for entity and weapon tests: the real game root
// with the real Timer Task, a game-value store with fixture values, the two
// recording doubles of the resource managers, an answering task for the
// queries entities send and a recording task that keeps every message.
//
//   class BubbleTest : public GameWorldTest {};
//   TEST_F(BubbleTest, RisesAndPops) {
//     auto* bubble = world.Create<BubbleEntity>(BubbleEntity::kTypeId);
//     bubble->Spawn(ZVector3(0, -100, 0), 0.5f);
//     world.Step(40);
//     EXPECT_EQ(world.graphics.LiveCount(), 1u);
//   }
//
// While a world exists it is the running game: g_GameRoot,
// g_GameDataStore, g_GraphicalResourceManager, g_AudioResourceManager and
// g_WeaponList point at its objects (the previous values come back when it
// goes). Making a world puts the process-wide game state back to its start
// (ResetGameStatics) and seeds the runtime's random numbers with 1; a test
// that wants another sequence seeds after (zwin_srand). The weapon list is
// the game's first one, 30 bazookas of the colours that seed 1 gives (its
// draws do not shift the world's sequence). Destroying it deletes its
// entities (with the doubles still in place) and its tasks.
//
// Step(ms) runs one frame in the application's order: the world update
// (GameRoot::UpdateWorld), then both doubles' clocks advance by ms. The
// world's first task stands in for the Game Logic Task's collision pass: it
// runs CollisionManager::Update at the start of its update, before every
// other task and every entity, as the game does. A world made without it
// leaves the pass to the Game Logic Task of the test.
//
// Players: AddPlayer makes a Player Task object for a side (named in game
// value 8000001 + side, as the real task names itself), with the flags the
// test sets on it; it is not one of the root's tasks. The world's player
// stand-in answers the queries the Player Task answers in the game, from
// those objects: MSG_GET_PLAYER_POSITION (14400, the position of the side's
// boat), MSG_GET_DAMAGE_FACTOR (21119) and MSG_CAN_GRAB_BOAT (26016, the
// side may be hit; see SetCanBeHit). It also drives the side's character as
// the Player Task does for the fire control (17008 and 17009, whose param
// is the input id: here the side) and for its weapon messages (21110 the
// weapon was used, 21111 and 21112 a missile in flight, the missile in the
// data, 21120 stow the held weapon); a character that is removed (its
// MSG_ENTITY_REMOVED) is forgotten by its player. AddCharacter creates a character for a side as the Player Task
// does and hands its boat to the side's player.
//
// Store fixtures (RegisterFixtures in GameTestWorld.cpp): the character
// records 4500001 and 4500006 and the boat records 4000001 and 4000011 (the
// records' defaults), and the play values the entities read with the
// defaults the game gives them. A test changes them through `store`; a
// later family adds the values its entities read to RegisterFixtures (the
// world objects' fish score 5001132 = 250, double damage's 10000002 = 20000
// ms and the pop-up texts 7000005-7000010, 8000015 and 8000016, each its
// subject in capitals: "PIRANHAS", "REVERSED", "REPAIRED", ...).
// AddWater creates an initialised water and names it in the water game
// values 5000001/5000002 as the Water Task does. The graphics double knows
// the parachute model's rig ("cargo" 40 below its origin, "locator1" 20
// above, the "Falling_Target" clip of 2 s).
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "FakeAudioResources.h"
#include "FakeGraphicalResources.h"
#include "entities/BaseEntity.h"
#include "tasks/GameDataStore.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"
#include "tasks/Task.h"

class CharacterEntity;
class CollisionManager;
class GameTestWorld;
class PlayerTask;
class TimerTask;
class WaterEntity;
class WeaponList;

// A task that answers query messages from a table the test fills: for a
// message id (and param, or any param) it copies a value into the data
// the sender passed, or runs a handler. Exact (id, param) rows win over
// any-param rows. Messages without a row pass untouched, so a query
// nobody answers leaves the sender's buffer as it was.
//
//   world.answers.Answer(MSG_GET_WATER_LEVEL, 1326, -180.0f);
//   world.answers.Answer(MSG_GET_PLAYER_POSITION, 1, ZVector3(150, -200, 0));
class AnsweringTask : public Task {
 public:
  static constexpr int kAnyParam = INT32_MIN;

  template <class T>
  void Answer(int id, int param, const T& value) {
    static_assert(std::is_trivially_copyable_v<T>, "answers are copied byte for byte");
    std::vector<uint8_t> bytes(sizeof(T));
    std::memcpy(bytes.data(), &value, sizeof(T));
    m_rows[{id, param}] = Row{std::move(bytes), nullptr};
  }
  template <class T>
  void Answer(int id, const T& value) {
    Answer(id, kAnyParam, value);
  }
  void Handle(int id, int param, std::function<void(Message*)> handler) {
    m_rows[{id, param}] = Row{{}, std::move(handler)};
  }
  void Handle(int id, std::function<void(Message*)> handler) {
    Handle(id, kAnyParam, std::move(handler));
  }
  void Forget(int id, int param = kAnyParam) { m_rows.erase({id, param}); }
  // How many messages of the id found a row.
  int AnsweredCount(int id) const;

  void HandleMessage(Message* message) override;

 private:
  struct Row {
    std::vector<uint8_t> bytes;
    std::function<void(Message*)> handler;
  };
  std::map<std::pair<int, int>, Row> m_rows;
  std::map<int, int> m_answered;
};

// A message as the recording task saw it: id, param, the data pointer as
// sent (dangling once the send returned: compare it, never read it) and,
// for ids the recorder was told to keep, a copy of what it pointed to.
struct RecordedMessage {
  int id;
  int param;
  void* data;
  std::shared_ptr<const void> copy;

  // The kept copy of the data, or null when none was kept.
  template <class T>
  const T* Data() const {
    return static_cast<const T*>(copy.get());
  }
  // An integer carried in the data slot itself.
  int DataInt() const { return MessageDataToInt(data); }
};

// A task that keeps every message delivered to the tasks, in order. For
// ids registered with Keep<T>, it also copies the T that data points to
// (data must point to a T for those ids); the world keeps the particle
// record (13000), the ripple's seven floats (8504), the game-mode event
// record (23000) and the counter amounts (22003, 22004).
class MessageRecorder : public Task {
 public:
  template <class T>
  void Keep(int id) {
    m_copiers[id] = [](const void* data) -> std::shared_ptr<const void> {
      if (!data) return nullptr;
      return std::make_shared<T>(*static_cast<const T*>(data));
    };
  }

  const std::vector<RecordedMessage>& All() const { return m_messages; }
  std::vector<RecordedMessage> Of(int id) const;
  int Count(int id) const;
  // The ids in delivery order.
  std::vector<int> Ids() const;
  void Clear() { m_messages.clear(); }
  // Called for each message as it is recorded (state checks at that
  // moment).
  std::function<void(const RecordedMessage&)> onMessage;

  void HandleMessage(Message* message) override;

 private:
  std::vector<RecordedMessage> m_messages;
  std::map<int, std::function<std::shared_ptr<const void>(const void*)>> m_copiers;
};

// The Game Logic Task's collision pass, for the test world: its update
// runs one pass first thing.
class CollisionPassTask : public Task {
 public:
  CollisionPassTask();
  ~CollisionPassTask() override;
  void Update(int dt) override;
  CollisionManager& manager() { return *m_manager; }

 private:
  CollisionManager* m_manager;
};

// Answers the Player Task's queries 14400, 21119 and 26016 and plays its
// part for 17008, 17009, 21110, 21111, 21112 and 21120, for the sides the
// world has players for (see GameTestWorld), and for 4002 of a character.
class PlayerStandInTask : public Task {
 public:
  explicit PlayerStandInTask(GameTestWorld& world) : m_world(world) {}
  void HandleMessage(Message* message) override;
  // What 26016 answers for the side (true until set).
  void SetCanBeHit(int side, bool canBeHit) { m_canBeHit[side & 3] = canBeHit; }

 private:
  GameTestWorld& m_world;
  bool m_canBeHit[4] = {true, true, true, true};
};

class GameTestWorld {
 public:
  // Publishes the given managers instead of the doubles (null: the
  // double), for scenes run over the real resource managers; the doubles
  // stay members and idle. The managers outlive the world.
  explicit GameTestWorld(IGraphicalResources* graphicsInUse = nullptr, IAudioResources* audioInUse = nullptr);
  // Without the collision pass, the world leaves the pass to a Game Logic
  // Task the test makes:  GameTestWorld world{GameTestWorld::kNoCollisionPass};
  struct NoCollisionPass {};
  static constexpr NoCollisionPass kNoCollisionPass{};
  explicit GameTestWorld(NoCollisionPass);
  ~GameTestWorld();
  GameTestWorld(const GameTestWorld&) = delete;
  GameTestWorld& operator=(const GameTestWorld&) = delete;

  // One frame: the world update, then the doubles' clocks.
  void Step(int ms);
  void Run(int frames, int ms) {
    for (int i = 0; i < frames; ++i) Step(ms);
  }

  // An entity of the type through the root's factory (MSG_CREATE_ENTITY),
  // as its class; null when the factory made nothing or another class.
  template <class T = BaseEntity>
  T* Create(int typeId) {
    BaseEntity* entity = nullptr;
    root().SendMessage(MSG_CREATE_ENTITY, typeId, &entity);
    return dynamic_cast<T*>(entity);
  }
  // The listed entities of the type, in list order.
  std::vector<BaseEntity*> EntitiesOf(int typeId) const;
  size_t CountOf(int typeId) const { return EntitiesOf(typeId).size(); }

  GameRoot& root() { return *m_root; }
  WeaponList& weapons() { return *m_weaponList; }
  TimerTask& timers() { return *m_timers; }
  // The world's collision pass (a world made with one).
  CollisionManager& collision() { return m_collision->manager(); }

  // A Player Task object for the side (0-3), human-played or not, named in
  // game value 8000001 + side; it replaces one the side had.
  PlayerTask& AddPlayer(int side, bool human = true);
  // The side's player, or null.
  PlayerTask* Player(int side) const;
  // A character of the type for the side, SetSide called; when the side
  // has a player, the player gets the character and its boat.
  CharacterEntity* AddCharacter(int typeId, int side);
  // An initialised water of the layout (1 full width, 2 left, 3 right) at
  // the level (world y = -240 + level), named in game value 5000001 (left),
  // 5000002 (right) or both.
  WaterEntity* AddWater(int layout, float level);

  // Fixture values in the store (not persistent), as start-up or a test sets them.
  void SetInt(int id, int32_t value);
  void SetFloat(int id, float value);
  void SetText(int id, const char* text);

  GameDataStore store;
  FakeGraphicalResources graphics;
  FakeAudioResources audio;
  AnsweringTask& answers;
  MessageRecorder& messages;
  PlayerStandInTask& players;

 private:
  GameTestWorld(IGraphicalResources* graphicsInUse, IAudioResources* audioInUse, bool collisionPass);
  // The values the world's store starts with.
  void RegisterFixtures();

  CollisionPassTask* m_collision;
  std::unique_ptr<GameRoot> m_root;
  TimerTask* m_timers = nullptr;
  std::unique_ptr<PlayerTask> m_players[4];
  std::unique_ptr<WeaponList> m_weaponList;
  GameRoot* m_previousRoot;
  GameDataStore* m_previousStore;
  IGraphicalResources* m_previousGraphics;
  IAudioResources* m_previousAudio;
  WeaponList* m_previousWeaponList;
};

// A fixture with a fresh world for each test.
class GameWorldTest : public ::testing::Test {
 protected:
  GameTestWorld world;
};
