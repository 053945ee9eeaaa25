/*
 * Implements the recording base of the scene test entities, and the land block, pickup and crate
 * built on it. Each StandInEntity joins a process-wide live list when built and leaves it when
 * destroyed. It records each call in its own list and, prefixed by its label, in the journal that
 * was current when it was built. StandInScope installs a journal for its lifetime. On exit it
 * drops its registrations last-first, restores the previous journal and detaches surviving
 * entities from the ending journal.
 */
#include "StandInEntities.h"

#include <algorithm>

#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"
#include "weapons/ExplosionEntity.h"

namespace {

// A function-local static is built on first use, so the list exists before the first entity
// registers.
std::vector<StandInEntity*>& LiveList() {
  static std::vector<StandInEntity*> live;
  return live;
}

}  // namespace

Journal* StandInEntity::c_journal = nullptr;

// The journal is captured here; changing c_journal later does not redirect an existing entity.
StandInEntity::StandInEntity() : m_journal(c_journal) { LiveList().push_back(this); }

StandInEntity::~StandInEntity() {
  // "deleted" is written while the entity is still in the live list and still has its journal.
  Record("deleted");
  auto& live = LiveList();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

std::string StandInEntity::Label() const {
  // An unlabelled entity is named by its type id, e.g. type 42 reads "42".
  return label.empty() ? std::to_string(GetTypeId()) : label;
}

const char* StandInEntity::GetName() {
  // Kept in m_name so the returned pointer stays valid until the next call.
  m_name = Label();
  return m_name.c_str();
}

uint8_t StandInEntity::SetAlive(bool alive) {
  // Only a change from alive to dead records "killed"; killing a dead entity again records
  // nothing.
  if (!alive && IsAlive()) Record("killed");
  return BaseEntity::SetAlive(alive);
}

void StandInEntity::Record(const std::string& call) {
  m_calls.push_back(call);
  if (m_journal) m_journal->push_back(Label() + " " + call);
}

bool StandInEntity::HasCall(const std::string& call) const {
  return std::find(m_calls.begin(), m_calls.end(), call) != m_calls.end();
}

int StandInEntity::CountCalls(const std::string& prefix) const {
  return static_cast<int>(std::count_if(m_calls.begin(), m_calls.end(), [&](const std::string& c) {
    // rfind at position 0 is a prefix test: the prefix "Lock" counts both "Lock 1" and "Lock 0".
    return c.rfind(prefix, 0) == 0;
  }));
}

const std::vector<StandInEntity*>& StandInEntity::AllLive() { return LiveList(); }

StandInScope::StandInScope(Journal* journal)
    : m_journal(journal), m_previousJournal(StandInEntity::c_journal) {
  StandInEntity::c_journal = journal;
}

StandInScope::~StandInScope() {
  while (!m_registrations.empty()) m_registrations.pop_back();
  StandInEntity::c_journal = m_previousJournal;
  // The journal may end with the scope; the stand-ins may live on.
  for (StandInEntity* entity : LiveList()) {
    // Entities that outlive the scope stop writing to its journal, which may end with the scope.
    if (entity->m_journal == m_journal) entity->m_journal = nullptr;
  }
}

// --- The land block ---

void StandInLandBlock::SetState(int state) {
  m_state = state;
  Record("SetState " + std::to_string(state));
}

void StandInLandBlock::SetSquash(float size) {
  m_size = size;
  Record("SetSquash " + JournalNumber(size));
}

void StandInLandBlock::EnableCollision(bool enable) {
  m_collision = enable;
  Record(std::string("EnableCollision ") + (enable ? "1" : "0"));
}

void StandInLandBlock::ShowOverlay() { Record("ShowOverlay"); }

void StandInLandBlock::StartFalling(int shakeMs) {
  // The shake time is held in 16 bits, so 40000 is stored as 32767, while the journal still shows
  // 40000.
  m_shakeTime = static_cast<int16_t>(std::clamp(shakeMs, -32768, 32767));
  m_flags |= kBlockFalling;
  Record("StartFalling " + std::to_string(shakeMs));
}

void StandInLandBlock::Pop(bool chain) {
  Record(std::string("Pop ") + (chain ? "1" : "0"));
  // Popping also kills the block, so "killed" follows "Pop".
  SetAlive(false);
}

int StandInLandBlock::SetLastHitter(BaseEntity* hitter) {
  int type = 0;
  if (!hitter) {
    m_lastHitter = kHitByNobody;
  } else {
    type = hitter->GetTypeId();
    // Only an explosion of exactly ExplosionEntity's type, or a missile whose type passes
    // IsMissileType, sets the side. Other hitters leave m_lastHitter as it was, but their type is
    // still recorded and returned; a null hitter sets kHitByNobody and gives type 0.
    if (auto* explosion = dynamic_cast<ExplosionEntity*>(hitter)) {
      if (type == ExplosionEntity::kTypeId) m_lastHitter = static_cast<uint8_t>(explosion->GetSide());
    } else if (auto* missile = dynamic_cast<BaseMissile*>(hitter)) {
      if (IsMissileType(type)) m_lastHitter = static_cast<uint8_t>(missile->GetSide());
    }
  }
  Record("SetLastHitter " + std::to_string(type));
  return type;
}

void StandInLandBlock::SetLastHitSide(uint8_t side) {
  m_lastHitter = side;
  Record("SetLastHitSide " + std::to_string(side));
}

void StandInLandBlock::SetRecolourable(bool recolourable) {
  // Changes only the recolourable bit and records nothing.
  m_flags = static_cast<uint8_t>(recolourable ? (m_flags | kBlockRecolourable)
                                              : (m_flags & ~kBlockRecolourable));
}

// --- The pickups ---

StandInPickup::~StandInPickup() {
  // Announces the removal through the game root when one exists.
  if (g_GameRoot) g_GameRoot->SendMessage(MSG_PICKUP_REMOVED, 0, static_cast<BaseEntity*>(this));
}

void StandInPickup::Shatter(BaseEntity* striker) {
  std::string by = "null";
  if (striker) {
    // A striker that is a StandInEntity is named by its label, any other by its type id, and no
    // striker as "null".
    auto* standIn = dynamic_cast<StandInEntity*>(striker);
    by = standIn ? standIn->Label() : std::to_string(striker->GetTypeId());
  }
  Record("Shatter " + by);
  SetAlive(false);
}

void StandInCrate::SetContents(int code) {
  m_contents = code;
  Record("SetContents " + std::to_string(code));
}
