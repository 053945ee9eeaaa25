/*
 * Keeps the record of a run: one active report, reached through static hooks, counts per-side
 * results from the messages it receives and folds every message into a 64-bit FNV-1a hash. Each
 * world frame, paused or not, adds to the frame count and game time, checks every entity's
 * position for non-finite values and, every 50th frame, folds the boats' positions into the same
 * hash. Format turns the counts, memory-arena peaks and wall-clock figures into key=value lines.
 * Write puts them in the file once, either when called or from the destructor.
 */
#include "tasks/RoundReport.h"

#include <cinttypes>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "ZMemoryArena.h"
#include "ZMemoryManager.h"
#include "ZuvLog.h"
#include "entities/BaseEntity.h"
#include "tasks/EntityRegistry.h"
#include "tasks/GameModeEventParams.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"

namespace {

// The report the static hooks feed: each constructor sets it, so the newest report wins, and its
// own destructor or ResetStatics clears it.
RoundReport* c_active = nullptr;

constexpr char kEntityArenaName[] = "BaseEntity";
constexpr char kBoatClassName[] = "BoatEntity";

// The "BaseEntity" arena, found by name among the registered arenas.
const ZMemoryArena* EntityArena() {
  // Scans every slot and takes the first arena whose name matches exactly; null makes Format print
  // zeros for arena.peak and arena.capacity.
  const ZMemoryManager* manager = ZMemoryManager::GetInstance();
  for (uint32_t slot = 0; slot < ZMemoryManager::kSlots; ++slot) {
    const ZMemoryArena* arena = manager->GetArena(slot);
    if (arena && arena->GetName() && std::strcmp(arena->GetName(), kEntityArenaName) == 0) return arena;
  }
  return nullptr;
}

bool IsBoat(const BaseEntity* entity) {
  // A type with no registry entry or no class name counts as no boat.
  const EntityTypeInfo* info = EntityRegistry::Find(entity->GetTypeId());
  return info && info->className && std::strcmp(info->className, kBoatClassName) == 0;
}

bool IsFinite(const ZVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A coordinate in hundredths; INT64_MIN for one that is not finite or does
// not fit.
int64_t Hundredths(float value) {
  // Scaling in double keeps the float's precision: 2.346f gives about 234.6, which rounds to 235.
  // The 9.0e18 bound stays under the int64 limit, so llround cannot overflow.
  const double scaled = static_cast<double>(value) * 100.0;
  if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.0e18) return INT64_MIN;
  return static_cast<int64_t>(std::llround(scaled));
}

// Whether an arena's name can stand in a key: 1 to 64 letters, digits,
// '_', '-' or '.'.
bool IsKeyWord(const char* name) {
  if (!name || !*name) return false;
  size_t length = 0;
  // length counts the characters before the current one, so the 65th character fails the check.
  // Any character outside the set also rejects the name, which keeps '=' and spaces out of keys.
  for (const char* c = name; *c; ++c, ++length) {
    const bool plain = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') ||
                       *c == '_' || *c == '-' || *c == '.';
    if (!plain || length >= 64) return false;
  }
  return true;
}

double Milliseconds(uint64_t ns) { return static_cast<double>(ns) / 1.0e6; }

// Appends one formatted line (at most 127 characters) to the text.
__attribute__((format(printf, 2, 3))) void AppendLine(std::string& text, const char* format, ...) {
  char line[128];
  va_list args;
  va_start(args, format);
  // vsnprintf cuts longer output to 127 characters plus the terminator; arena keys of at most 64
  // characters stay well inside that.
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  text += line;
}

}  // namespace

RoundReport::RoundReport(std::string file, uint32_t seed) : m_file(std::move(file)), m_seed(seed) {
  SetName("Round Report Task");
  SetTypeId(kTypeId);
  // Replaces any earlier active report, so the hooks feed only the newest one.
  c_active = this;
}

RoundReport::~RoundReport() {
  // A report already written by an explicit Write is not written again, even if that write failed.
  if (!m_written) Write();
  // Clears the pointer only while it still refers to this report, so deleting an older report
  // leaves a newer one active.
  if (c_active == this) c_active = nullptr;
}

RoundReport* RoundReport::GetActive() { return c_active; }

void RoundReport::ResetStatics() { c_active = nullptr; }

void RoundReport::CountDecisionPass(int side) {
  // SideOf folds side to its low bit: 2 counts for half 0, while 3 and -1 count for half 1.
  if (c_active) ++SideOf(c_active->m_sides, side).decisionPasses;
}

void RoundReport::AddWallFrame(uint64_t simulateNs, uint64_t drawNs) {
  if (!c_active) return;
  RoundReport& report = *c_active;
  ++report.m_wallFrames;
  report.m_wallSimulateNs += simulateNs;
  report.m_wallDrawNs += drawNs;
  // The maximum is taken over the sum of simulate and draw time for one pass, not over either part
  // alone.
  if (simulateNs + drawNs > report.m_wallFrameMaxNs) report.m_wallFrameMaxNs = simulateNs + drawNs;
}

bool RoundReport::ParamNamesObject(int messageId) {
  switch (messageId) {
    case MSG_DESTROY_BLOCKS:            // the dynamite missile
    case MSG_BLOCK_STRUCK:              // the missile
    case MSG_INPUT_GET_CONTROL_NAME:    // a control binding
    case MSG_INPUT_FIND_CONFLICT_OWNER:
    case MSG_INPUT_HAS_CONFLICT:
    case MSG_INPUT_COUNT_INPUT_USES:
    case MSG_INPUT_GET_INPUT_NAME:      // an input event
      // For these ids the hash skips the param, so two runs that hand out different handles still
      // agree.
      return true;
    default:
      return false;
  }
}

void RoundReport::HashByte(uint8_t byte) {
  m_hash ^= byte;
  m_hash *= kHashPrime;
}

void RoundReport::HashInt32(int32_t value) {
  const auto bits = static_cast<uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) HashByte(static_cast<uint8_t>(bits >> shift));
}

void RoundReport::HashInt64(int64_t value) {
  const auto bits = static_cast<uint64_t>(value);
  for (int shift = 0; shift < 64; shift += 8) HashByte(static_cast<uint8_t>(bits >> shift));
}

void RoundReport::HandleMessage(Message* message) {
  if (!message) return;
  // Hashing comes before the switch and covers every delivered message, counted or not. The tag
  // byte 'O' or 'M' keeps an id-only record apart from the bytes of a full one.
  if (ParamNamesObject(message->id)) {
    HashByte('O');
    HashInt32(message->id);
  } else {
    HashByte('M');
    HashInt32(message->id);
    HashInt32(message->param);
  }

  switch (message->id) {
    case MSG_WEAPON_USED:
      ++SideOf(m_sides, message->param).shots;
      break;
    // Damage needs data: its first int is added to the half named by param, and a message without
    // data leaves the totals alone.
    case MSG_BOAT_DAMAGED:
      // data: the amount and the attacker's side.
      if (message->data) SideOf(m_sides, message->param).damageTaken += static_cast<const int32_t*>(message->data)[0];
      break;
    case MSG_BOAT_SUNK:
      ++SideOf(m_sides, message->param).sinkings;
      break;
    case MSG_ADD_SCORE:
      SideOf(m_sides, message->param).points += MessageDataToInt(message->data);
      break;
    case MSG_BLOCK_STRUCK:
      CountBlockStruck(message->param);
      break;
    case MSG_GME_WIN_CONDITION:
    // Every message of either id appends one winner; Format numbers them from 1 in arrival order.
    case MSG_GME_GAME_OVER:
      CountRoundEnd(*message);
      break;
    case MSG_FE_END_GAME_TO_MAP:
    case MSG_FE_END_GAME_TO_RESULT:
    case MSG_FE_END_GAME_TO_TITLE:
    case MSG_FE_END_GAME_TO_ROUTE_DONE:
      // Once set, this stays true for the rest of the report's life.
      m_endOfMatchSeen = true;
      break;
    default:
      break;
  }
}

void RoundReport::CountBlockStruck(int32_t missileHandle) {
  // The missile sends while it is alive; its family tells its side.
  const BaseEntity* missile = BaseEntity::FromHandle(missileHandle);
  // A missile already gone when the message is handled is not counted, and neither is one whose
  // type has no side reader.
  if (!missile) return;
  const EntitySideReader readSide = EntityRegistry::GetSideReader(missile->GetTypeId());
  if (readSide) ++SideOf(m_sides, readSide(missile)).blocksStruck;
}

void RoundReport::CountRoundEnd(const Message& message) {
  // The game-mode event's SIDE names the winner; a sender without an event
  // record has only its param.
  const auto* params = static_cast<const GameModeEventParams*>(message.data);
  // Without a GameModeEventParams record, the param is taken as the winner.
  m_roundWinners.push_back(params ? params->ints[GameModeEventParams::kSide] : message.param);
}

void RoundReport::Update(int dt) {
  // Unpaused frames run the base update first; PausedUpdate skips it but still counts the frame.
  Task::Update(dt);
  Frame(dt);
}

void RoundReport::PausedUpdate(int dt) { Frame(dt); }

void RoundReport::Frame(int dt) {
  ++m_frames;
  m_gameTimeMs += dt;
  CheckPositions();
  // m_frames is incremented first, so boats are hashed on frames 50, 100, 150 and so on, never on
  // the first frame.
  if (m_frames % kBoatPositionInterval == 0) HashBoats();
}

void RoundReport::CheckPositions() {
  if (!g_GameRoot) return;
  for (BaseEntity* entity : g_GameRoot->GetEntities()) {
    if (!entity || IsFinite(entity->GetPosition())) continue;
    // An entity is counted again on every frame its position stays non-finite, but only the first
    // case of the run is logged.
    ++m_nonFinitePositions;
    if (!m_nonFiniteLogged) {
      m_nonFiniteLogged = true;
      g_GlobalApp_LogContext.Error().PrintF("*** Entity position not finite : type %d (%s) in frame %" PRIu64 "\n",
                                            entity->GetTypeId(), entity->GetName(), m_frames);
    }
  }
}

void RoundReport::HashBoats() {
  if (!g_GameRoot) return;
  for (const BaseEntity* entity : g_GameRoot->GetEntities()) {
    // Only boats are hashed, in the entity list's order, so a different list order gives a
    // different hash.
    if (!entity || !IsBoat(entity)) continue;
    const ZVector3& at = entity->GetPosition();
    HashByte('B');
    HashInt64(Hundredths(at.x));
    HashInt64(Hundredths(at.y));
    HashInt64(Hundredths(at.z));
  }
}

std::string RoundReport::Format() const {
  std::string text;
  AppendLine(text, "seed=%" PRIu32 "\n", m_seed);
  AppendLine(text, "frames=%" PRIu64 "\n", m_frames);
  AppendLine(text, "game_time_ms=%" PRId64 "\n", m_gameTimeMs);
  for (size_t i = 0; i < m_roundWinners.size(); ++i)
    AppendLine(text, "round.%zu.winner=%" PRId32 "\n", i + 1, m_roundWinners[i]);
  for (int half = 0; half < 2; ++half) {
    const Side& side = m_sides[half];
    AppendLine(text, "side.%d.shots=%" PRId64 "\n", half, side.shots);
    AppendLine(text, "side.%d.damage_taken=%" PRId64 "\n", half, side.damageTaken);
    AppendLine(text, "side.%d.sinkings=%" PRId64 "\n", half, side.sinkings);
    AppendLine(text, "side.%d.points=%" PRId64 "\n", half, side.points);
    AppendLine(text, "side.%d.blocks_struck=%" PRId64 "\n", half, side.blocksStruck);
    AppendLine(text, "side.%d.decision_passes=%" PRId64 "\n", half, side.decisionPasses);
  }
  const ZMemoryArena* arena = EntityArena();
  AppendLine(text, "arena.peak=%" PRIu32 "\n", arena ? arena->GetMaxUsed() : 0u);
  AppendLine(text, "arena.capacity=%" PRIu32 "\n", arena ? arena->GetCapacity() : 0u);
  // Every named arena that is open, in slot order: the margin each has.
  const ZMemoryManager* manager = ZMemoryManager::GetInstance();
  for (uint32_t slot = 0; slot < ZMemoryManager::kSlots; ++slot) {
    const ZMemoryArena* each = manager->GetArena(slot);
    // Only open arenas whose names IsKeyWord accepts are listed, so each key stays one token.
    if (!each || !each->IsOpen() || !IsKeyWord(each->GetName())) continue;
    AppendLine(text, "arena.%s.peak=%" PRIu32 "\n", each->GetName(), each->GetMaxUsed());
    AppendLine(text, "arena.%s.capacity=%" PRIu32 "\n", each->GetName(), each->GetCapacity());
  }
  AppendLine(text, "positions.not_finite=%" PRId64 "\n", m_nonFinitePositions);
  AppendLine(text, "message_hash=%016" PRIx64 "\n", m_hash);
  AppendLine(text, "wall.simulate_ms=%.3f\n", Milliseconds(m_wallSimulateNs));
  AppendLine(text, "wall.draw_ms=%.3f\n", Milliseconds(m_wallDrawNs));
  // The mean is taken over the AddWallFrame passes (3 passes totalling 45 ms give 15.000); with no
  // passes it is 0, so nothing is divided by zero.
  AppendLine(text, "wall.frame_mean_ms=%.3f\n",
      m_wallFrames ? Milliseconds(m_wallSimulateNs + m_wallDrawNs) / static_cast<double>(m_wallFrames) : 0.0);
  AppendLine(text, "wall.frame_max_ms=%.3f\n", Milliseconds(m_wallFrameMaxNs));
  return text;
}

bool RoundReport::Write() {
  // Marked before any work is done, so the destructor does not retry a failed write.
  m_written = true;
  // With no file, this returns success without formatting anything.
  if (m_file.empty()) return true;
  const std::string text = Format();
  std::FILE* file = std::fopen(m_file.c_str(), "wb");
  bool written = file && std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // fclose can fail while flushing buffered data, so that also counts as a failed write.
  if (file && std::fclose(file) != 0) written = false;
  if (!written)
    g_GlobalApp_LogContext.Error() << "*** Unable to write the round report : " << m_file.c_str() << "\n";
  return written;
}
