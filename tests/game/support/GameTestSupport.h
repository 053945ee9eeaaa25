// Test support of the game: a journal of what the root, tasks and entities
// saw, a recording root and task, a stub entity class with stub side
// readers and hooks, scoped registrations that put stand-ins in the game's
// registration tables and restore what was there, and a fixture with a root
// and a store that are the running game's (g_GameRoot, g_GameDataStore).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "entities/BaseEntity.h"
#include "tasks/EntityRegistry.h"
#include "tasks/GameDataStore.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"
#include "tasks/Task.h"
#include "tasks/TaskRegistry.h"

// Lines "<who> <what>" in the order things happened.
using Journal = std::vector<std::string>;

// The journal's lines that start with the prefix.
inline Journal LinesStartingWith(const Journal& journal, const std::string& prefix) {
  Journal lines;
  for (const std::string& line : journal) {
    if (line.rfind(prefix, 0) == 0) lines.push_back(line);
  }
  return lines;
}

// A float as a journal line writes it ("%g": 0.8, 550, 1e+06).
inline std::string JournalNumber(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// The bytes of a UTF-16 text file: the little-endian byte-order mark, then
// the units little-endian.
inline std::string Utf16LeFile(const std::u16string& text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

// A registry slot holding a stand-in for the scope, restored afterwards.
template <class T, T (*Register)(int, T)>
class ScopedRegistered {
 public:
  ScopedRegistered(int id, T value) : m_id(id), m_previous(Register(id, value)) {}
  ~ScopedRegistered() { Register(m_id, m_previous); }
  ScopedRegistered(const ScopedRegistered&) = delete;
  ScopedRegistered& operator=(const ScopedRegistered&) = delete;
  T Previous() const { return m_previous; }

 private:
  int m_id;
  T m_previous;
};
using ScopedTaskCreator = ScopedRegistered<TaskCreator, &TaskRegistry::Register>;
using ScopedEntityCreator = ScopedRegistered<EntityCreator, &EntityRegistry::Register>;
using ScopedSideReader = ScopedRegistered<EntitySideReader, &EntityRegistry::RegisterSideReader>;

template <class T, T (*Set)(T)>
class ScopedHook {
 public:
  explicit ScopedHook(T value) : m_previous(Set(value)) {}
  ~ScopedHook() { Set(m_previous); }
  ScopedHook(const ScopedHook&) = delete;
  ScopedHook& operator=(const ScopedHook&) = delete;

 private:
  T m_previous;
};
using ScopedDetonateHook = ScopedHook<EntityHook, &EntityRegistry::SetDetonateHook>;
using ScopedWeaponColourHook = ScopedHook<WeaponColourHook, &EntityRegistry::SetWeaponColourHook>;
using ScopedCrateWeaponHook = ScopedHook<EntityHook, &EntityRegistry::SetCrateWeaponHook>;

// A root that writes "root <id> <param>" for every message before its own
// handling.
class RecordingRoot : public GameRoot {
 public:
  explicit RecordingRoot(Journal* journal) : m_journal(journal) {}
  void HandleMessage(Message* message) override {
    m_journal->push_back("root " + std::to_string(message->id) + " " +
                         std::to_string(message->param));
    GameRoot::HandleMessage(message);
  }

 private:
  Journal* m_journal;
};

// A task that writes "<name> <id> <param>" for every message,
// "<name> update" / "<name> paused" for its updates (then runs its
// reactions) and "<name> deleted". It is a plain task in every other way.
class RecordingTask : public Task {
 public:
  RecordingTask(const std::string& name, Journal* journal, MessageReceiver* parent = nullptr)
      : Task(parent), m_label(name), m_journal(journal) {
    SetName(name.c_str());
  }
  ~RecordingTask() override { m_journal->push_back(m_label + " deleted"); }
  void HandleMessage(Message* message) override {
    m_journal->push_back(m_label + " " + std::to_string(message->id) + " " +
                         std::to_string(message->param));
    if (onMessage) onMessage(message);
  }
  void Update(int dt) override {
    m_journal->push_back(m_label + " update");
    if (onUpdate) onUpdate(dt);
    Task::Update(dt);
  }
  void PausedUpdate(int dt) override {
    m_journal->push_back(m_label + " paused");
    Task::PausedUpdate(dt);
  }

  std::function<void(Message*)> onMessage;
  std::function<void(int)> onUpdate;

 private:
  std::string m_label;
  Journal* m_journal;
};

// What the next stub entity is made with (the factory gives only the
// argument).
struct StubEntityConfig {
  bool announceCreation = false;
  bool announceRemoval = false;
  int side = 0;
  Journal* journal = nullptr;
};

// An entity of any type id: it writes "<label> update", "<label> paused",
// "<label> timer <id>", "<label> position" (and rotation, velocity: the
// three-float setters), "<label> deleted" to its journal and keeps what the
// factory's hooks gave it. Its side is what the stub side reader answers.
class StubEntity : public BaseEntity {
 public:
  static StubEntityConfig c_next;

  explicit StubEntity(int argument) : argument(argument), m_config(c_next) {}
  ~StubEntity() override { Write("deleted"); }

  bool AnnounceCreation() override { return m_config.announceCreation; }
  bool AnnounceRemoval() override { return m_config.announceRemoval; }
  void Update(int dt) override {
    Write("update");
    if (onUpdate) onUpdate(dt);
  }
  void PausedUpdate(int) override { Write("paused"); }
  void OnTimer(int messageId) override {
    Write("timer " + std::to_string(messageId));
    if (onTimer) onTimer(messageId);
  }
  const char* GetName() override { return label.c_str(); }
  void SetPosition(float x, float y, float z) override {
    Write("position");
    BaseEntity::SetPosition(x, y, z);
  }
  void SetVelocity(float x, float y, float z) override {
    Write("velocity");
    BaseEntity::SetVelocity(x, y, z);
  }
  void SetRotation(float x, float y, float z) override {
    Write("rotation");
    BaseEntity::SetRotation(x, y, z);
  }

  static BaseEntity* Make(int argument) { return new StubEntity(argument); }
  static int Side(const BaseEntity* entity) {
    return static_cast<const StubEntity*>(entity)->m_config.side;
  }
  static void SetColour(BaseEntity* entity, int colour) {
    static_cast<StubEntity*>(entity)->colour = colour;
  }
  static void SetCrateWeapon(BaseEntity* entity) {
    static_cast<StubEntity*>(entity)->crateWeapon = true;
  }
  static void Detonate(BaseEntity* entity) {
    auto* stub = static_cast<StubEntity*>(entity);
    stub->Write("detonate");
    stub->SetAlive(false);
  }

  void SetSide(int side) { m_config.side = side; }
  void Write(const std::string& what) {
    if (m_config.journal) m_config.journal->push_back(label + " " + what);
  }

  int argument;
  int colour = -1;
  bool crateWeapon = false;
  std::string label = "entity";
  std::function<void(int)> onUpdate;
  std::function<void(int)> onTimer;

 private:
  StubEntityConfig m_config;
};

// A fixture whose root (recording into `journal`) and store are the running
// game's. Stub entity classes are registered for the type ids a test asks
// for, and every registration is restored at the end, the latest first (a
// type registered twice, as by a test that runs SetUp again, gets back the
// family's class and not the first stub).
class GameTest : public ::testing::Test {
 protected:
  ~GameTest() override {
    while (!m_creators.empty()) m_creators.pop_back();
    while (!m_readers.empty()) m_readers.pop_back();
  }
  void SetUp() override {
    journal.clear();
    root = new RecordingRoot(&journal);
    g_GameRoot = root;
    g_GameDataStore = &store;
    StubEntity::c_next = StubEntityConfig{};
    StubEntity::c_next.journal = &journal;
  }
  void TearDown() override {
    delete root;
    root = nullptr;
    g_GameRoot = nullptr;
    g_GameDataStore = nullptr;
    StubEntity::c_next = StubEntityConfig{};  // its journal goes with the fixture
  }

  // Stub classes for these type ids, with this side reader (none when
  // null) in place of whatever their families registered.
  void UseStubEntities(std::initializer_list<int> typeIds, EntitySideReader reader = nullptr) {
    for (int typeId : typeIds) {
      m_creators.push_back(std::make_unique<ScopedEntityCreator>(typeId, &StubEntity::Make));
      m_readers.push_back(std::make_unique<ScopedSideReader>(typeId, reader));
    }
  }
  // A stub entity of the type through MSG_CREATE_ENTITY, labelled.
  StubEntity* Spawn(int typeId, const std::string& label = "entity") {
    BaseEntity* entity = nullptr;
    root->SendMessage(MSG_CREATE_ENTITY, typeId, &entity);
    auto* stub = static_cast<StubEntity*>(entity);
    if (stub) stub->label = label;
    return stub;
  }
  // A recording task attached as the last task.
  RecordingTask* AddTask(const std::string& name) {
    auto* task = new RecordingTask(name, &journal);
    root->AddChild(task);
    return task;
  }
  void SetPaused(bool paused) {
    int value = paused ? 1 : 0;
    store.SetValue(GameDataStore::kKindInt, kGameValuePaused, false, &value);
  }

  Journal journal;
  GameDataStore store;
  RecordingRoot* root = nullptr;

 private:
  std::vector<std::unique_ptr<ScopedEntityCreator>> m_creators;
  std::vector<std::unique_ptr<ScopedSideReader>> m_readers;
};
