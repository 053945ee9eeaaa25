/*
 * Owns the game's tasks, held as message-receiver children, and its entities, held in a flat list,
 * and runs them every frame. UpdateWorld drains the message queue, updates or pause-updates each
 * task, advances the shared oscillator, updates the unfrozen entities and then deletes the dead
 * ones. Entities are kept in creation order alongside a parallel vector of increasing serials and
 * a per-type index of serial-sorted entries. That index is rebuilt whenever BaseEntity's retype
 * counter moves, and the type iterators and type-wide kills go through it. Messages drive
 * creation, deletion, freezing by side and the round and game cleanups.
 */
#include "tasks/GameRoot.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_set>

#include "ZuvLog.h"
#include "app/IGraphicalResources.h"
#include "entities/BaseEntity.h"
#include "tasks/EntityRegistry.h"
#include "tasks/GameDataStore.h"
#include "tasks/MessageIds.h"
#include "tasks/Task.h"
#include "tasks/TaskRegistry.h"
#include "tasks/TimerTask.h"

// The values of phase 0.
float g_OscillatorLow = 0.5f;
float g_OscillatorHigh = 0.4f;

namespace {
constexpr int kWaterType = 1006;
constexpr int kParachuteType = 1660;
// The game-logic message the end of a game sends once per player index.
constexpr int kEndOfGamePlayerMessage = 21003;

// Types whose side the freeze looks at; characters 1200 and boats 1110 are
// never frozen.
bool IsFreezableType(int type) {
  // The ranges 1201-1209 and 1210-1219 together cover 1201-1219, leaving out 1200.
  switch (type) {
    case 1006:
    case 1109:
    case 1113:
    case 1114:
    case 1135:
    case 1136:
    case 1144:
    case 1655:
      return true;
    default:
      return (type >= 1201 && type <= 1209) || (type >= 1210 && type <= 1219);
  }
}

// Types killed at the end of a round: sea life and sea monster, weather,
// floating and falling objects, shields, torpedoes, mines, parachutes and
// the bonus-mode controller.
bool DiesAtEndOfRound(int type) {
  static constexpr int kTypes[] = {1102, 1103, 1106, 1109, 1113, 1114, 1135, 1136,
                                   1140, 1142, 1143, 1144, 1146, 1148, 1149, 1150,
                                   1151, 1153, 1605, 1620, 1655, 1660, 1662};
  return std::find(std::begin(kTypes), std::end(kTypes), type) != std::end(kTypes);
}

// Types that live on between games: the water, texts, text buttons, the
// radius checker and the front end's lasting widgets.
bool SurvivesEndOfGame(int type) {
  static constexpr int kTypes[] = {1006, 1124, 1125, 1133, 1155, 1500, 1501, 1504, 1505,
                                   1506, 1507, 1508, 1513, 1514, 1517, 1528, 1530, 1669};
  return std::find(std::begin(kTypes), std::end(kTypes), type) != std::end(kTypes);
}

bool IsProjectileType(int type) { return type == 1126 || (type >= 1316 && type <= 1320); }

// Logs a type id whose class is not registered, once per id and kind.
void ReportMissingClass(std::unordered_set<int>& reported, const char* format, int typeId) {
  // insert reports true only for a new id, so each id is logged once per set; the task and entity
  // sets below are separate and never cleared.
  if (reported.insert(typeId).second) g_GlobalApp_LogContext.Info().PrintF(format, typeId);
}
std::unordered_set<int> c_missingTaskClasses;
std::unordered_set<int> c_missingEntityClasses;
}  // namespace

GameRoot::GameRoot() = default;

// The global is cleared only when it names this root, and this happens before the entities are
// removed.
GameRoot::~GameRoot() {
  // Tasks deleted below see no root to talk to.
  if (g_GameRoot == this) g_GameRoot = nullptr;
  DeleteAllEntities();
}

// After the switch, every message, known or not, also reaches the base class handler.
void GameRoot::HandleMessage(Message* message) {
  switch (message->id) {
    case MSG_CREATE_TASK:
      CreateTaskOfType(message->param, message->data);
      break;
    case MSG_DELETE_TASK: {
      Task* task = static_cast<Task*>(message->data);
      bool listed = false;
      // The child scan only chooses the log text, and the task's name is read only when the task
      // is one of this root's children; DeleteTask is called either way.
      for (size_t i = 0; i < GetChildCount() && !listed; ++i) listed = GetChild(i) == task;
      g_GlobalApp_LogContext.Info() << "Delete task called for task "
                                    << (listed ? task->GetName().GetText() : "unknown") << " \n";
      DeleteTask(task);
      break;
    }
    case MSG_DELETE_ALL_TASKS:
      g_GlobalApp_LogContext.Info() << "Delete all tasks called \n";
      DeleteAllTasks();
      break;
    case MSG_PURGE_GAME_ENTITIES:
      EndOfGameCleanup();
      break;
    case MSG_CREATE_ENTITY: {
      BaseEntity* entity = CreateEntityOfType(message->param);
      // The new entity is written through data only when creation succeeded and a destination was
      // given.
      if (entity && message->data) *static_cast<BaseEntity**>(message->data) = entity;
      break;
    }
    case MSG_DELETE_ALL_ENTITIES:
      DeleteAllEntities();
      break;
    case MSG_KILL_ENTITIES_OF_TYPE:
      KillEntitiesOfType(message->param);
      break;
    case MSG_END_OF_GAME_CLEANUP:
      EndOfGame();
      break;
    case MSG_GME_CLEAR_PROJECTILES:
      ClearProjectiles();
      break;
    case MSG_FREEZE_SIDE:
      SetSideFrozen(true, message->param);
      break;
    case MSG_UNFREEZE_SIDE:
      SetSideFrozen(false, message->param);
      break;
    case MSG_KILL_PARACHUTES_OF_SIDE:
      KillParachutesOfSide(message->param);
      break;
    case MSG_END_OF_ROUND:
      EndOfRoundCleanup();
      break;
    default:
      break;
  }
  MessageReceiver::HandleMessage(message);
}

void GameRoot::UpdateWorld(int dt) {
  ProcessMessageQueue();
  // Sampled once, so every task and entity sees the same pause state this frame.
  const bool paused = IsGamePaused();
  {
    ChildWalk walk(*this);
    // The count is re-read on each pass, so the loop follows children added or removed by an
    // update.
    for (size_t i = 0; i < GetChildCount(); ++i) {
      Task* task = dynamic_cast<Task*>(GetChild(i));
      if (!task) continue;
      if (paused) {
        task->PausedUpdate(dt);
      } else {
        task->Update(dt);
      }
    }
  }
  AdvanceOscillator(dt);
  // The index loop re-reads the size, so entities appended during this loop are updated in the
  // same frame. Paused frames call PausedUpdate on every entity, frozen or not; unpaused frames
  // skip frozen entities.
  for (size_t i = 0; i < m_entities.size(); ++i) {
    BaseEntity* entity = m_entities[i];
    if (paused) {
      entity->PausedUpdate(dt);
    } else if (!entity->IsFrozen()) {
      entity->Update(dt);
    }
  }
  // Entities marked dead during the frame are deleted here, after all updates.
  ReapEntities();
}

void GameRoot::AdvanceOscillator(int dt) {
  // dt is in milliseconds, so 1000 ms advance the phase by one full cycle; the while below also
  // absorbs a dt of several seconds.
  m_oscillatorPhase += static_cast<float>(dt) * 0.001f;
  while (m_oscillatorPhase > 1.0f) m_oscillatorPhase -= 1.0f;
  float s = std::sin(std::numbers::pi_v<float> * m_oscillatorPhase);
  // At phase 0.5, s is 1, giving low 0.45 and high 0.5; at phase 0, s is 0, giving the 0.5 and 0.4
  // the globals start with.
  g_OscillatorLow = 0.45f + 0.05f * (1.0f - s);
  g_OscillatorHigh = 0.4f + 0.1f * s;
}

bool GameRoot::RemoveEntity(BaseEntity* entity) {
  // The removal announcement goes out before the list is searched, so it is sent even for an
  // entity that is not listed. Such an entity is then neither unlisted nor deleted, and the result
  // is false.
  if (entity->AnnounceRemoval()) SendMessage(MSG_ENTITY_REMOVED, entity->GetTypeId(), entity);
  auto found = std::find(m_entities.begin(), m_entities.end(), entity);
  if (found == m_entities.end()) return false;
  UnlistEntity(static_cast<size_t>(found - m_entities.begin()));
  delete entity;
  return true;
}

void GameRoot::ListEntity(BaseEntity* entity) {
  // Serials only grow and entities are only appended, so m_serials stays sorted in list order;
  // PositionOf and the per-type buckets depend on that.
  const uint64_t serial = m_nextSerial++;
  // A pending rebuild runs before the push. Rebuilding after the push would put the entity into
  // its bucket once through the rebuild and again through the line below.
  Index();  // brought up to date before the entry is added
  entity->SetListed(true);
  m_entities.push_back(entity);
  m_serials.push_back(serial);
  m_index[entity->GetTypeId()].push_back({serial, entity});
}

void GameRoot::UnlistEntity(size_t position) {
  BaseEntity* entity = m_entities[position];
  const uint64_t serial = m_serials[position];
  m_entities.erase(m_entities.begin() + static_cast<std::ptrdiff_t>(position));
  m_serials.erase(m_serials.begin() + static_cast<std::ptrdiff_t>(position));
  entity->SetListed(false);
  // Because the entity is erased first, a stale index rebuilds without it, and the lookup below
  // then finds nothing to remove.
  Index();
  auto type = m_index.find(entity->GetTypeId());
  if (type == m_index.end()) return;
  std::vector<IndexEntry>& entries = type->second;
  // Buckets are sorted by serial, so the entry is found by binary search.
  auto at = std::lower_bound(entries.begin(), entries.end(), serial,
                             [](const IndexEntry& e, uint64_t s) { return e.serial < s; });
  if (at != entries.end() && at->serial == serial) entries.erase(at);
  // Empty buckets are dropped so that EntriesOfType returns null rather than an empty list.
  if (entries.empty()) m_index.erase(type);
}

const GameRoot::TypeIndex& GameRoot::Index() const {
  // m_index and m_indexedRetypes are changed from a const method. The whole index is rebuilt
  // whenever BaseEntity's retype counter differs from the one it was built at, and walking the
  // list in order keeps each rebuilt bucket sorted by serial.
  if (m_indexedRetypes != BaseEntity::GetListedRetypes()) {
    m_indexedRetypes = BaseEntity::GetListedRetypes();
    m_index.clear();
    for (size_t i = 0; i < m_entities.size(); ++i) {
      m_index[m_entities[i]->GetTypeId()].push_back({m_serials[i], m_entities[i]});
    }
  }
  return m_index;
}

const std::vector<GameRoot::IndexEntry>* GameRoot::EntriesOfType(int typeId) const {
  const TypeIndex& index = Index();
  auto type = index.find(typeId);
  // The pointer points into the map; any later listing, unlisting or rebuild can invalidate it.
  return type == index.end() ? nullptr : &type->second;
}

size_t GameRoot::PositionOf(uint64_t serial) const {
  // Binary search on the sorted serials; for a listed serial the result is that entity's list
  // position.
  return static_cast<size_t>(std::lower_bound(m_serials.begin(), m_serials.end(), serial) - m_serials.begin());
}

void GameRoot::ReapEntities() {
  size_t i = 0;
  while (i < m_entities.size()) {
    BaseEntity* entity = m_entities[i];
    if (entity->IsAlive()) {
      ++i;
    } else {
      // The next entity moves into this place.
      RemoveEntity(entity);
    }
  }
}

void GameRoot::SetSideFrozen(bool freeze, int side) {
  for (BaseEntity* entity : m_entities) {
    int type = entity->GetTypeId();
    if (!IsFreezableType(type)) continue;
    EntitySideReader reader = EntityRegistry::GetSideReader(type);
    if (!reader) continue;
    int entitySide = reader(entity);
    // Sides are matched by parity, and negative readings are skipped, so freezing side 2 affects
    // entities on sides 0 and 2 but not 1 or 3. Types without a side reader are skipped.
    if (entitySide >= 0 && (entitySide & 1) == (side & 1)) entity->SetFrozen(freeze);
  }
}

void GameRoot::EndOfRoundCleanup() {
  g_GlobalApp_LogContext.Info() << "Do end of Round cleanup in Havoc\n";
  for (BaseEntity* entity : m_entities) {
    // Only marks entities dead; the next ReapEntities deletes them.
    if (DiesAtEndOfRound(entity->GetTypeId())) entity->SetAlive(false);
  }
}

void GameRoot::EndOfGameCleanup() {
  g_GlobalApp_LogContext.Info() << "Do end of Game cleanup in Havoc\n";
  size_t i = 0;
  while (i < m_entities.size()) {
    BaseEntity* entity = m_entities[i];
    if (SurvivesEndOfGame(entity->GetTypeId())) {
      ++i;
      continue;
    }
    // Unlike the round cleanup, this removes entities at once; i stays put because the next entity
    // moves into that position.
    if (entity->IsAlive()) entity->SetAlive(false);
    RemoveEntity(entity);
  }
}

void GameRoot::EndOfGame() {
  g_GlobalApp_LogContext.Info() << "Do end of game cleanup called \n";
  // The in-game section unloads once its last instance is gone.
  if (g_GraphicalResourceManager) g_GraphicalResourceManager->SetSectionAutoUnload(9, true);
  // These messages are sent in this order; the purge request leads to EndOfGameCleanup when this
  // root handles it.
  SendMessage(MSG_MUSIC_STOP, 0, nullptr);
  // One message for each of the four player indexes 0-3, with the index as param.
  for (int player = 0; player < 4; ++player) SendMessage(kEndOfGamePlayerMessage, player, nullptr);
  SendMessage(MSG_GAME_TASKS_GO_AWAY, 0, nullptr);
  SendMessage(MSG_PURGE_GAME_ENTITIES, 0, nullptr);
  SendMessage(MSG_FE_UNBLOCK_INPUT, 0, nullptr);
}

void GameRoot::ClearProjectiles() {
  EntityHook detonate = EntityRegistry::GetDetonateHook();
  // Without a registered detonate hook, no projectile is touched.
  if (!detonate) return;
  // The size is re-read on each pass, so entities created by a detonation are also checked.
  for (size_t i = 0; i < m_entities.size(); ++i) {
    BaseEntity* entity = m_entities[i];
    if (IsProjectileType(entity->GetTypeId())) detonate(entity);
  }
}

void GameRoot::KillEntitiesOfType(int typeId) {
  // A copy: SetAlive may create or remove entities.
  const std::vector<IndexEntry>* entries = EntriesOfType(typeId);
  if (!entries) return;
  const std::vector<IndexEntry> ofType = *entries;
  for (const IndexEntry& entry : ofType) entry.entity->SetAlive(false);
}

void GameRoot::KillParachutesOfSide(int side) {
  EntitySideReader reader = EntityRegistry::GetSideReader(kParachuteType);
  if (!reader) return;
  for (BaseEntity* entity : m_entities) {
    // Unlike the freeze, this requires an exact side match rather than a parity match.
    if (entity->GetTypeId() == kParachuteType && reader(entity) == side) entity->SetAlive(false);
  }
}

void GameRoot::CreateTaskOfType(int typeId, void* data) {
  const TaskTypeInfo* info = TaskRegistry::Find(typeId);
  // An unregistered type id is ignored silently; a registered one without a creator is logged once
  // and skipped.
  if (!info) return;
  TaskCreator creator = TaskRegistry::GetCreator(typeId);
  if (!creator) {
    ReportMissingClass(c_missingTaskClasses, "*** Task type %d has no class yet\n", typeId);
    return;
  }
  int argument = 0;
  // The creator receives 1 or 0 for whether data was given, the data read as an int, or 0 for any
  // other argument setting.
  if (info->argument == TaskArgument::kDataNotNull) argument = data != nullptr ? 1 : 0;
  if (info->argument == TaskArgument::kDataInt) argument = MessageDataToInt(data);
  // The root is passed as parent only when the type asks for it, yet the task becomes a child of
  // this root either way.
  Task* task = creator(info->rootAsParent ? this : nullptr, argument);
  if (!task) return;
  // The root sets the type id, and FindFirstTask and FindNextTask compare against it.
  task->SetTypeId(typeId);
  AddChild(task);
}

BaseEntity* GameRoot::CreateEntityOfType(int typeId) {
  const EntityTypeInfo* info = EntityRegistry::Find(typeId);
  if (!info) return nullptr;
  EntityCreator creator = EntityRegistry::GetCreator(typeId);
  if (!creator) {
    ReportMissingClass(c_missingEntityClasses, "*** Entity type %d has no class yet\n", typeId);
    return nullptr;
  }
  BaseEntity* entity = creator(info->argument);
  if (!entity) return nullptr;
  entity->SetTypeId(typeId);
  // The colour and crate hooks run before the entity is announced and listed; each is skipped when
  // its hook is not registered.
  if (info->colour != EntityRegistry::kNoColour) {
    if (WeaponColourHook setColour = EntityRegistry::GetWeaponColourHook()) {
      setColour(entity, info->colour);
    }
  }
  if (info->crateWeapon) {
    if (EntityHook setCrateWeapon = EntityRegistry::GetCrateWeaponHook()) setCrateWeapon(entity);
  }
  // The creation announcement precedes ListEntity, so at that point the entity is in neither the
  // list nor the type index.
  if (entity->AnnounceCreation()) SendMessage(MSG_ENTITY_CREATED, entity->GetTypeId(), entity);
  ListEntity(entity);
  return entity;
}

void GameRoot::DeleteTask(Task* task) {
  // A task that is not a child of this root is left alone.
  if (RemoveChild(task)) delete task;
}

void GameRoot::DeleteAllTasks() {
  // All children are taken out before any of them is deleted.
  for (MessageReceiver* task : TakeChildren()) delete task;
}

// Each RemoveEntity erases the front entity, so the loop ends once the list is empty.
void GameRoot::DeleteAllEntities() {
  while (!m_entities.empty()) RemoveEntity(m_entities.front());
}

bool GameRoot::FindFirstEntity(EntityIterator& it, int typeId) const {
  const std::vector<IndexEntry>* entries = EntriesOfType(typeId);
  if (!entries || entries->empty()) {
    // A failed search leaves the iterator at the end position with no entity.
    it = {m_entities.size(), nullptr};
    return false;
  }
  const IndexEntry& first = entries->front();
  // The iterator keeps the entry's list position, found from its serial, together with the entity.
  it = {PositionOf(first.serial), first.entity};
  return true;
}

bool GameRoot::FindNextEntity(EntityIterator& it) const {
  // Needs it.index to still name the entity it was set to; a removal before that position shifts
  // the list and changes which type is followed.
  if (it.index >= m_entities.size()) return false;
  // The next entity of the type of the one now at the iterator's position.
  const std::vector<IndexEntry>* entries = EntriesOfType(m_entities[it.index]->GetTypeId());
  if (!entries) return false;
  const uint64_t serial = m_serials[it.index];
  // Finds the first entry whose serial is greater than the current one, which is the next entity
  // of that type in list order.
  auto next = std::upper_bound(entries->begin(), entries->end(), serial,
                               [](uint64_t s, const IndexEntry& e) { return s < e.serial; });
  if (next == entries->end()) return false;
  it = {PositionOf(next->serial), next->entity};
  return true;
}

bool GameRoot::FindFirstTask(TaskIterator& it, int typeId) const {
  for (size_t i = 0; i < GetChildCount(); ++i) {
    Task* task = dynamic_cast<Task*>(GetChild(i));
    if (task && task->GetTypeId() == typeId) {
      it = {i, task};
      return true;
    }
  }
  it = {GetChildCount(), nullptr};
  return false;
}

bool GameRoot::FindNextTask(TaskIterator& it) const {
  Task* current = dynamic_cast<Task*>(GetChild(it.index));
  if (!current) return false;
  for (size_t i = it.index + 1; i < GetChildCount(); ++i) {
    Task* task = dynamic_cast<Task*>(GetChild(i));
    // Follows the type of the task at the iterator's position, searching forward from the next
    // child.
    if (task && task->GetTypeId() == current->GetTypeId()) {
      it = {i, task};
      return true;
    }
  }
  return false;
}

bool GameRoot::KillEntity(BaseEntity* entity) {
  // Only listed entities are marked; a null or unlisted pointer gives false.
  if (!entity || std::find(m_entities.begin(), m_entities.end(), entity) == m_entities.end()) {
    return false;
  }
  entity->SetAlive(false);
  return true;
}

BaseEntity* GameRoot::GetWater(int side) const {
  EntitySideReader reader = EntityRegistry::GetSideReader(kWaterType);
  if (!reader) return nullptr;
  const std::vector<IndexEntry>* waters = EntriesOfType(kWaterType);
  if (!waters) return nullptr;
  for (const IndexEntry& water : *waters) {
    int waterSide = reader(water.entity);
    // The reading's parity is compared with side, so a water on side 3 is returned for side 1; the
    // first match in creation order wins.
    if (waterSide >= 0 && (waterSide & 1) == side) return water.entity;
  }
  return nullptr;
}

BaseEntity* GameRoot::GetSide0Water() const { return GetWater(0); }

BaseEntity* GameRoot::GetSide1Water() const { return GetWater(1); }

int GameRoot::GetElapsedMs() {
  int clock = UpdateGameTime();
  // The time since the previous call on the clock UpdateGameTime returns; each call restarts the
  // measurement.
  int elapsed = clock - m_lastClock;
  m_lastClock = clock;
  return elapsed;
}
