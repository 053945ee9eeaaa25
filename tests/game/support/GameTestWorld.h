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
// g_GameDataStore, g_GraphicalResourceManager and g_AudioResourceManager
// point at its objects (the previous values come back when it goes).
// Making a world puts the process-wide game state back to its start
// (ResetGameStatics) and seeds the runtime's random numbers with 1; a test
// that wants another sequence seeds after (zwin_srand). Destroying it
// deletes its entities (with the doubles still in place) and its tasks.
//
// Step(ms) runs one frame in the application's order: the world update
// (GameRoot::UpdateWorld), then both doubles' clocks advance by ms.
//
// Store fixtures (RegisterFixtures in GameTestWorld.cpp): the character
// records 4500001 and 4500006 and the boat records 4000001 and 4000011 (the
// records' defaults), and the play values the entities read with the
// defaults the game gives them. A test changes them through `store`; a
// later family adds the values its entities read to RegisterFixtures.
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

class TimerTask;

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

class GameTestWorld {
 public:
  GameTestWorld();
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
  TimerTask& timers() { return *m_timers; }

  GameDataStore store;
  FakeGraphicalResources graphics;
  FakeAudioResources audio;
  AnsweringTask& answers;
  MessageRecorder& messages;

 private:
  // The values the world's store starts with.
  void RegisterFixtures();

  std::unique_ptr<GameRoot> m_root;
  TimerTask* m_timers = nullptr;
  GameRoot* m_previousRoot;
  GameDataStore* m_previousStore;
  IGraphicalResources* m_previousGraphics;
  IAudioResources* m_previousAudio;
};

// A fixture with a fresh world for each test.
class GameWorldTest : public ::testing::Test {
 protected:
  GameTestWorld world;
};
