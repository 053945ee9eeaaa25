#include "GameTestWorld.h"

#include <algorithm>
#include <array>
#include <utility>

#include "entities/BoatEntity.h"
#include "entities/CharacterEntity.h"
#include "entities/CollisionManager.h"
#include "entities/GameStatics.h"
#include "entities/ParachuteEntity.h"
#include "entities/ParticleParams.h"
#include "entities/WaterEntity.h"
#include "tasks/GameModeEventParams.h"
#include "tasks/GameRecords.h"
#include "tasks/GameObjectValue.h"
#include "tasks/MessageIds.h"
#include "tasks/PlayerTask.h"
#include "tasks/TimerTask.h"
#include "tasks/WeaponList.h"
#include "win/kernel.h"
#include "GameTestSupport.h"

int AnsweringTask::AnsweredCount(int id) const {
  auto found = m_answered.find(id);
  return found == m_answered.end() ? 0 : found->second;
}

void AnsweringTask::HandleMessage(Message* message) {
  auto row = m_rows.find({message->id, message->param});
  if (row == m_rows.end()) row = m_rows.find({message->id, kAnyParam});
  if (row == m_rows.end()) return;
  ++m_answered[message->id];
  if (row->second.handler) {
    row->second.handler(message);
  } else if (message->data) {
    std::memcpy(message->data, row->second.bytes.data(), row->second.bytes.size());
  }
}

std::vector<RecordedMessage> MessageRecorder::Of(int id) const {
  std::vector<RecordedMessage> found;
  for (const RecordedMessage& message : m_messages) {
    if (message.id == id) found.push_back(message);
  }
  return found;
}

int MessageRecorder::Count(int id) const {
  return static_cast<int>(std::count_if(m_messages.begin(), m_messages.end(),
                                        [id](const RecordedMessage& m) { return m.id == id; }));
}

std::vector<int> MessageRecorder::Ids() const {
  std::vector<int> ids;
  for (const RecordedMessage& message : m_messages) ids.push_back(message.id);
  return ids;
}

void MessageRecorder::HandleMessage(Message* message) {
  RecordedMessage recorded{message->id, message->param, message->data, nullptr};
  auto copier = m_copiers.find(message->id);
  if (copier != m_copiers.end()) recorded.copy = copier->second(message->data);
  m_messages.push_back(recorded);
  if (onMessage) onMessage(m_messages.back());
}

CollisionPassTask::CollisionPassTask() : m_manager(new CollisionManager()) {
  SetName("Collision Pass");
}

CollisionPassTask::~CollisionPassTask() { delete m_manager; }

void CollisionPassTask::Update(int dt) {
  m_manager->Update(dt);
  Task::Update(dt);
}

void PlayerStandInTask::HandleMessage(Message* message) {
  if (message->id == MSG_ENTITY_REMOVED) {
    // A character that goes is forgotten by its player, as the Player Task
    // does, so no later message reaches it.
    for (int side = 0; side < 4; ++side) {
      PlayerTask* player = m_world.Player(side);
      if (player && player->GetCharacter() == message->data) player->SetCharacter(nullptr);
    }
    return;
  }
  const int side = message->param;
  if (side < 0 || side > 3) return;
  const PlayerTask* player = m_world.Player(side);
  if (!player) return;
  // The fire control (the input id is the side) and the weapon messages.
  if (CharacterEntity* character = player->GetCharacter()) {
    switch (message->id) {
      case MSG_INPUT_FIRE_PRESSED:
        character->OnFirePressed();
        return;
      case MSG_INPUT_FIRE_RELEASED:
        character->OnFireReleased();
        return;
      case MSG_WEAPON_USED:
        character->NoteWeaponUsed();
        return;
      case MSG_ADD_MISSILE:
        character->AddMissile(static_cast<BaseEntity*>(message->data));
        return;
      case MSG_REMOVE_MISSILE:
        character->RemoveMissile(static_cast<BaseEntity*>(message->data));
        return;
      case MSG_STOW_WEAPON:
        character->StowWeapon();
        return;
      default:
        break;
    }
  }
  if (!message->data) return;
  switch (message->id) {
    case MSG_GET_PLAYER_POSITION:
      if (const BoatEntity* boat = player->GetBoat()) {
        *static_cast<ZVector3*>(message->data) = boat->GetPosition();
      }
      break;
    case MSG_GET_DAMAGE_FACTOR:
      *static_cast<float*>(message->data) = player->GetDamageFactor();
      break;
    case MSG_CAN_GRAB_BOAT:
      *static_cast<uint8_t*>(message->data) = m_canBeHit[side] ? 1 : 0;
      break;
    default:
      break;
  }
}

void GameTestWorld::SetInt(int id, int32_t value) {
  store.SetValue(GameDataStore::kKindInt, id, false, &value);
}

void GameTestWorld::SetFloat(int id, float value) {
  store.SetValue(GameDataStore::kKindFloat, id, false, &value);
}

void GameTestWorld::SetText(int id, const char* text) {
  const ZString value(text);
  store.SetValue(GameDataStore::kKindString, id, false, &value);
}

GameTestWorld::GameTestWorld(IGraphicalResources* graphicsInUse, IAudioResources* audioInUse)
    : GameTestWorld(graphicsInUse, audioInUse, true) {}

GameTestWorld::GameTestWorld(NoCollisionPass) : GameTestWorld(nullptr, nullptr, false) {}

GameTestWorld::GameTestWorld(IGraphicalResources* graphicsInUse, IAudioResources* audioInUse,
                             bool collisionPass)
    : answers(*new AnsweringTask()),
      messages(*new MessageRecorder()),
      players(*new PlayerStandInTask(*this)),
      m_collision(collisionPass ? new CollisionPassTask() : nullptr),
      m_root(std::make_unique<GameRoot>()),
      m_previousRoot(g_GameRoot),
      m_previousStore(g_GameDataStore),
      m_previousGraphics(g_GraphicalResourceManager),
      m_previousAudio(g_AudioResourceManager),
      m_previousWeaponList(g_WeaponList) {
  ResetGameStatics();
  // A stub entity made in this world journals nowhere until its test says
  // where: an earlier fixture's journal is gone by now.
  StubEntity::c_next = StubEntityConfig{};
  zwin_srand(1);
  m_weaponList = std::make_unique<WeaponList>();
  zwin_srand(1);
  g_WeaponList = m_weaponList.get();
  g_GameRoot = m_root.get();
  g_GameDataStore = &store;
  g_GraphicalResourceManager = graphicsInUse ? graphicsInUse : &graphics;
  g_AudioResourceManager = audioInUse ? audioInUse : static_cast<IAudioResources*>(&audio);
  RegisterFixtures();
  // The parachute's model: the target hangs under "cargo" (40 below the
  // model's origin), the marker under "locator1".
  graphics.AddNode(ParachuteEntity::kModel, "cargo", ZVector3(0.0f, -40.0f, 0.0f));
  graphics.AddNode(ParachuteEntity::kModel, "locator1", ZVector3(0.0f, 20.0f, 0.0f));
  graphics.AddClip(ParachuteEntity::kModel, "Falling_Target", 2.0f);

  // The collision pass first, as the Game Logic Task runs it before
  // anything else of the frame.
  if (m_collision) m_root->AddChild(m_collision);
  m_root->SendMessage(MSG_CREATE_TASK, TimerTask::kTypeId, nullptr);
  m_timers = TimerTask::GetInstance();
  players.SetName("Player Stand-in");
  answers.SetName("Answering Task");
  messages.SetName("Recording Task");
  m_root->AddChild(&players);
  m_root->AddChild(&answers);
  m_root->AddChild(&messages);
  messages.Keep<ParticleParams>(MSG_SPAWN_PARTICLES);
  messages.Keep<std::array<float, 7>>(MSG_WATER_RIPPLE);
  messages.Keep<GameModeEventParams>(MSG_GME_CREATE_TEXT);
  messages.Keep<int32_t>(MSG_ADD_TO_COUNTER_SIDE0);
  messages.Keep<int32_t>(MSG_ADD_TO_COUNTER_SIDE1);
}

GameTestWorld::~GameTestWorld() {
  // Players give up their game values while the store is the game's;
  // entities and tasks go while the doubles are still the game's.
  for (std::unique_ptr<PlayerTask>& player : m_players) player.reset();
  m_root.reset();
  g_GameRoot = m_previousRoot;
  g_GameDataStore = m_previousStore;
  g_GraphicalResourceManager = m_previousGraphics;
  g_AudioResourceManager = m_previousAudio;
  g_WeaponList = m_previousWeaponList;
}

void GameTestWorld::RegisterFixtures() {
  using K = GameDataStore::Kind;
  auto setInt = [this](int id, int32_t value) { store.SetValue(K::kKindInt, id, false, &value); };
  auto setFloat = [this](int id, float value) {
    store.SetValue(K::kKindFloat, id, false, &value);
  };
  const CharacterRecord character = CharacterRecord::Default();
  for (int id : {4500001, 4500006}) store.SetValue(K::kKindCharacter, id, false, &character);
  const BoatRecord boat = BoatRecord::Default();
  for (int id : {4000001, 4000011}) store.SetValue(K::kKindBoat, id, false, &boat);

  // The players taking part (none), the pause flag, one side, the game type.
  for (int id = 8000001; id <= 8000004; ++id) setInt(id, 0);
  setInt(kGameValuePaused, 0);
  setInt(5000003, 1);
  setInt(8000006, 1);
  // The boats' start x and the wind.
  for (int id = 4000100; id <= 4000103; ++id) setFloat(id, 0.0f);
  setFloat(7000004, 0.0f);
  // Lives, the computer side's damage factor, a hit's damage and score, a
  // sinking's score, a title letter's chain points, the surf spray's depth.
  setInt(5001108, 3);
  setFloat(6000036, 0.5f);
  setInt(8000014, 10);
  setInt(5001133, 100);
  setInt(5001136, 500);
  setInt(5001102, 50);
  setFloat(7000011, 40.0f);
  // The power bar's launch-speed divisor and charge per second.
  setFloat(5001100, 0.25f);
  setFloat(5001101, 100.0f);
  // The water level limits (offsets 307 and 41 above the water's y at the
  // squash 1.0).
  setFloat(2000006, 300.0f);
  setFloat(2000009, 20.0f);
  // The sound settings: the music volume level and the effect volume,
  // saved with the game as the start-up registers them.
  const int32_t musicLevel = 5;
  const float sfxVolume = 1.0f;
  store.SetValue(K::kKindInt, 8000010, true, &musicLevel);
  store.SetValue(K::kKindFloat, 8000009, true, &sfxVolume);
  // A buoyant pickup's float time, the divider's smallest and largest gap,
  // and the points of a collected star and crate and of a crate and star
  // shot on the other half.
  setInt(1000003, 4000);
  setFloat(7000012, 60.0f);
  setFloat(7000013, 160.0f);
  setInt(5001126, 100);
  setInt(5001130, 200);
  setInt(5001134, 300);
  setInt(5001135, 400);
  // A fish burst by an explosion, and how long double damage lasts.
  setInt(5001132, 250);
  setInt(10000002, 20000);
  // The pop-up texts of the health buoy and the utilities.
  const std::pair<int, const char*> texts[] = {
      {7000005, "PIRANHAS"},  {7000006, "REVERSED"},     {7000007, "REPAIRED"},
      {7000008, "TIME STOP"}, {7000009, "WATER BALANCE"}, {7000010, "TORPEDO"},
      {8000015, "SPEED UP"},  {8000016, "GHOST CRATES"}};
  for (const auto& [id, text] : texts) {
    const ZString value(text);
    store.SetValue(K::kKindString, id, false, &value);
  }
}

PlayerTask& GameTestWorld::AddPlayer(int side, bool human) {
  std::unique_ptr<PlayerTask>& slot = m_players[side & 3];
  slot.reset();
  slot = std::make_unique<PlayerTask>(side & 3);
  slot->SetHumanControlled(human);
  slot->SetComputerPlayerActive(!human);
  return *slot;
}

PlayerTask* GameTestWorld::Player(int side) const {
  return side >= 0 && side < 4 ? m_players[side].get() : nullptr;
}

CharacterEntity* GameTestWorld::AddCharacter(int typeId, int side) {
  auto* character = Create<CharacterEntity>(typeId);
  if (!character) return nullptr;
  character->SetSide(side);
  if (PlayerTask* player = Player(side)) {
    player->SetCharacter(character);
    player->SetBoat(character->GetBoat());
    player->SetCharacterType(typeId);
  }
  return character;
}

WaterEntity* GameTestWorld::AddWater(int layout, float level) {
  auto* water = Create<WaterEntity>(WaterEntity::kTypeId);
  if (!water) return nullptr;
  water->Init(layout, level);
  if (layout != WaterEntity::kLayoutRight) {
    SetGameObjectValue(store, WaterEntity::kLeftWaterValue, water, kGameObjectWater);
  }
  if (layout != WaterEntity::kLayoutLeft) {
    SetGameObjectValue(store, WaterEntity::kRightWaterValue, water, kGameObjectWater);
  }
  return water;
}

void GameTestWorld::Step(int ms) {
  m_root->UpdateWorld(ms);
  graphics.Advance(ms);
  audio.Advance(ms);
}

std::vector<BaseEntity*> GameTestWorld::EntitiesOf(int typeId) const {
  std::vector<BaseEntity*> found;
  for (BaseEntity* entity : m_root->GetEntities()) {
    if (entity->GetTypeId() == typeId) found.push_back(entity);
  }
  return found;
}
