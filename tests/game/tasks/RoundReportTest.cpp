// The Round Report task in a test world: what it counts from the messages
// per half, the winners of the rounds, the message hash (plain params in,
// object params out, boats every 50th frame), the entities' positions
// checked every frame, the end of a match noted, and the report written
// once when the task goes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "GameTestSupport.h"
#include "GameTestWorld.h"
#include "ProbeEntity.h"
#include "StreamTestSupport.h"
#include "ZuvLogCapture.h"
#include "tasks/GameModeEventParams.h"
#include "tasks/RoundReport.h"

namespace {

constexpr int kMissileType = 1316;  // a bazooka missile's type
constexpr int kBoatType = 1211;     // a boat's type

using Report = std::map<std::string, std::string>;

// Splits the text into lines and keeps each line that holds an '=' as key and value, cutting at
// the first '=' so a value may itself hold '='. Lines without one are skipped, and a repeated key
// keeps its last value.
Report Parse(const std::string& text) {
  Report report;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const size_t equals = line.find('=');
    if (equals != std::string::npos) report[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return report;
}

// The keys in the order they are written.
std::vector<std::string> Keys(const std::string& text) {
  // A line without '=' is kept whole, since find gives npos and substr(0, npos) takes the full
  // line.
  std::vector<std::string> keys;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) keys.push_back(line.substr(0, line.find('=')));
  return keys;
}

// The missiles' side in these tests: their half of the field.
int SideByHalf(const BaseEntity* entity) { return entity->GetPosition().x > 0.0f ? 1 : 0; }

// 64-bit FNV-1a over the bytes, written out from its definition.
uint64_t Fnv1a(const std::vector<uint8_t>& bytes) {
  // With no bytes the loop never runs and the offset basis comes back unchanged, which is what a
  // report that has seen no message must give.
  uint64_t hash = 0xcbf29ce484222325ull;
  for (uint8_t byte : bytes) {
    hash ^= byte;
    hash *= 0x100000001b3ull;
  }
  return hash;
}
// Appends the low byte first. For example, 0x01020304 at size 4 gives 04 03 02 01. Bytes above
// size are dropped, so static_cast<uint32_t>(-1) gives four 0xff bytes.
void PutLittleEndian(std::vector<uint8_t>& bytes, uint64_t value, int size) {
  for (int i = 0; i < size; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Hands the message straight to the report's HandleMessage, without the root's dispatch, so a
// report that is not among the world's tasks still sees it.
void Deliver(RoundReport& report, int id, int param, void* data = nullptr) {
  Message message{id, 1, param, data};
  report.HandleMessage(&message);
}

class RoundReportTest : public GameWorldTest {
 protected:
  // A report among the world's tasks (the root deletes it with the world).
  RoundReport& AddReport(const std::string& file = std::string(), uint32_t seed = 1) {
    auto* report = new RoundReport(file, seed);
    world.root().AddChild(report);
    return *report;
  }
  BaseEntity* Probe(int typeId, float x, float y) {
    BaseEntity* entity = world.Create<ProbeEntity>(typeId);
    entity->SetPosition(x, y, 0.0f);
    return entity;
  }

  // These registrations last as long as the fixture. Missiles and boats are built as probes, and a
  // missile's side is read from its x by SideByHalf.
  ScopedEntityCreator m_probes{ProbeEntity::kTypeId, &ProbeEntity::Make};
  ScopedEntityCreator m_missiles{kMissileType, &ProbeEntity::Make};
  ScopedSideReader m_missileSides{kMissileType, &SideByHalf};
  ScopedEntityCreator m_boats{kBoatType, &ProbeEntity::Make};
};

TEST_F(RoundReportTest, CountsWhatTheMessagesShowPerHalf) {
  RoundReport& report = AddReport();
  GameRoot& root = world.root();
  // Players 2 and 3 play in the halves of players 0 and 1.
  root.SendMessage(MSG_WEAPON_USED, 0, nullptr);
  // Player 2 is counted with player 0, so side 0 gets two shots and side 1 gets one.
  root.SendMessage(MSG_WEAPON_USED, 2, nullptr);
  root.SendMessage(MSG_WEAPON_USED, 1, nullptr);
  int32_t hit[2] = {30, 0};
  // The first int is the amount. Here 30 for player 1 and then 12 for player 3 both go to side 1,
  // giving 42.
  root.SendMessage(MSG_BOAT_DAMAGED, 1, hit);
  hit[0] = 12;
  root.SendMessage(MSG_BOAT_DAMAGED, 3, hit);
  root.SendMessage(MSG_BOAT_DAMAGED, 0, nullptr);  // no amount: nothing to add
  root.SendMessage(MSG_BOAT_SUNK, 1, nullptr);
  // 250 and then -50 sum to side 0's 200 points.
  root.SendMessage(MSG_ADD_SCORE, 0, MessageDataFromInt(250));
  root.SendMessage(MSG_ADD_SCORE, 0, MessageDataFromInt(-50));
  root.SendMessage(MSG_ADD_SCORE, 1, MessageDataFromInt(1000));
  BaseEntity* left = Probe(kMissileType, -80.0f, 0.0f);
  BaseEntity* right = Probe(kMissileType, 80.0f, 0.0f);
  // A struck block is counted for the missile's side, found through its handle. The right missile
  // is at x = 80, which is greater than 0, so side 1 gets three.
  for (int i = 0; i < 3; ++i) root.SendMessage(MSG_BLOCK_STRUCK, right->GetHandle(), nullptr);
  root.SendMessage(MSG_BLOCK_STRUCK, left->GetHandle(), nullptr);
  root.SendMessage(MSG_BLOCK_STRUCK, 0, nullptr);  // no missile: not counted
  // A static call that counts for the active report. Players 1 and 3 give side 1 two passes, and
  // player 0 gives side 0 one.
  RoundReport::CountDecisionPass(1);
  RoundReport::CountDecisionPass(3);
  RoundReport::CountDecisionPass(0);

  const Report counts = Parse(report.Format());
  const std::map<std::string, std::string> expected = {
      {"side.0.shots", "2"},          {"side.1.shots", "1"},
      {"side.0.damage_taken", "0"},   {"side.1.damage_taken", "42"},
      {"side.0.sinkings", "0"},       {"side.1.sinkings", "1"},
      {"side.0.points", "200"},       {"side.1.points", "1000"},
      {"side.0.blocks_struck", "1"},  {"side.1.blocks_struck", "3"},
      {"side.0.decision_passes", "1"}, {"side.1.decision_passes", "2"},
      {"seed", "1"},                  {"positions.not_finite", "0"},
  };
  for (const auto& [key, value] : expected) EXPECT_EQ(counts.at(key), value) << key;
}

TEST_F(RoundReportTest, EachRoundsWinnerInOrder) {
  RoundReport& report = AddReport();
  GameModeEventParams params;
  params.ints[GameModeEventParams::kSide] = 1;
  // The game-mode events carry the winner in SIDE, whatever side sent them.
  world.root().SendMessage(MSG_GME_WIN_CONDITION, 0, &params);
  params.ints[GameModeEventParams::kSide] = 0;
  world.root().SendMessage(MSG_GME_GAME_OVER, 1, &params);
  // With no params this third round's winner is expected to be 1, the same as the message's param.
  world.root().SendMessage(MSG_GME_WIN_CONDITION, 1, nullptr);
  const Report rounds = Parse(report.Format());
  EXPECT_EQ(rounds.at("round.1.winner"), "1");
  EXPECT_EQ(rounds.at("round.2.winner"), "0");
  EXPECT_EQ(rounds.at("round.3.winner"), "1");
  // Exactly three rounds were ended, so no fourth winner is written.
  EXPECT_EQ(rounds.count("round.4.winner"), 0u);
}

TEST(RoundReportHash, PlainParamsCountObjectParamsDoNot) {
  // The hash's bytes as defined: 'M', id, param; 'O', id.
  std::vector<uint8_t> bytes;
  bytes.push_back('M');
  PutLittleEndian(bytes, MSG_WEAPON_USED, 4);
  PutLittleEndian(bytes, 1, 4);
  bytes.push_back('O');
  PutLittleEndian(bytes, MSG_BLOCK_STRUCK, 4);
  bytes.push_back('M');
  PutLittleEndian(bytes, MSG_ADD_SCORE, 4);
  PutLittleEndian(bytes, static_cast<uint32_t>(-1), 4);

  // A fresh report's hash equals FNV-1a over no bytes.
  RoundReport empty("", 1);
  EXPECT_EQ(empty.GetMessageHash(), Fnv1a({}));

  // The score of 10 travels in the data slot, so it never reaches the hash. Only scoreSide does.
  const auto run = [](int weaponSide, int missile, int scoreSide) {
    RoundReport report("", 1);
    Deliver(report, MSG_WEAPON_USED, weaponSide);
    Deliver(report, MSG_BLOCK_STRUCK, missile);
    Deliver(report, MSG_ADD_SCORE, scoreSide, MessageDataFromInt(10));
    return report.GetMessageHash();
  };
  // The missile handle 4711 is absent from the expected bytes, because BLOCK_STRUCK's param names
  // an object and only 'O' and the id are hashed.
  EXPECT_EQ(run(1, 4711, -1), Fnv1a(bytes));
  EXPECT_EQ(run(1, 4711, -1), run(1, 99, -1)) << "another run's missile handle";
  EXPECT_NE(run(1, 4711, -1), run(0, 4711, -1)) << "another side";
  // The score's param is plain, so -1 and 1 hash differently.
  EXPECT_NE(run(1, 4711, -1), run(1, 4711, 1));

  // Order counts; the data slot never does.
  RoundReport a("", 1), b("", 1), c("", 1);
  Deliver(a, MSG_WEAPON_USED, 0);
  Deliver(a, MSG_BOAT_SUNK, 0);
  Deliver(b, MSG_BOAT_SUNK, 0);
  Deliver(b, MSG_WEAPON_USED, 0);
  // c carries pointers in the data slot but otherwise matches a, and is expected to hash the same.
  Deliver(c, MSG_WEAPON_USED, 0, &a);
  Deliver(c, MSG_BOAT_SUNK, 0, &b);
  EXPECT_NE(a.GetMessageHash(), b.GetMessageHash());
  EXPECT_EQ(a.GetMessageHash(), c.GetMessageHash());

  // Each listed id is expected to count as a message whose param names an object. Each id in the
  // second list is expected not to.
  for (int id : {14413, 14800, 17107, 17108, 17110, 17111, 17112})
    EXPECT_TRUE(RoundReport::ParamNamesObject(id)) << id;
  for (int id : {2000, 4001, 14300, 17008, 17106, 21110, 23001})
    EXPECT_FALSE(RoundReport::ParamNamesObject(id)) << id;
}

// The hash of a world whose only entity is a boat at (x, 0), after the
// frames.
uint64_t BoatHash(float x, int frames) {
  // Each call builds its own world, so the two hashes compared in a test share no state.
  GameTestWorld world;
  ScopedEntityCreator boats(kBoatType, &ProbeEntity::Make);
  auto* report = new RoundReport("", 1);
  world.root().AddChild(report);
  world.Create<ProbeEntity>(kBoatType)->SetPosition(x, -200.0f, 0.0f);
  world.Run(frames, 20);
  return report->GetMessageHash();
}

TEST(RoundReportBoats, TheBoatsJoinTheHashEveryFiftiethFrameToTheHundredth) {
  // After 49 frames the boat has not yet been hashed, so its x cannot change the result.
  EXPECT_EQ(BoatHash(10.0f, 49), BoatHash(-70.0f, 49)) << "not yet";
  EXPECT_NE(BoatHash(10.0f, 50), BoatHash(-70.0f, 50));
  // Positions are hashed to the hundredth. 10.004 and 9.996 both round to 10.00, while 10.02 stays
  // apart.
  EXPECT_EQ(BoatHash(10.004f, 50), BoatHash(9.996f, 50)) << "both 10.00";
  EXPECT_NE(BoatHash(10.0f, 50), BoatHash(10.02f, 50));
  // The same world run twice gives the same hash, so the comparisons above do not rest on chance.
  EXPECT_EQ(BoatHash(10.0f, 99), BoatHash(10.0f, 99));
}

TEST_F(RoundReportTest, EveryEntityIsCheckedOnceAFramePausedOrNot) {
  RoundReport& report = AddReport();
  Probe(ProbeEntity::kTypeId, 10.0f, 0.0f);
  BaseEntity* lost = Probe(ProbeEntity::kTypeId, 0.0f, 0.0f);
  BaseEntity* boat = Probe(kBoatType, 20.0f, -200.0f);
  // Two of the three entities now hold a non-finite coordinate: a NaN x and an infinite y.
  lost->SetPosition(std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f);
  boat->SetPosition(0.0f, std::numeric_limits<float>::infinity(), 0.0f);
  ZuvLogCapture log;
  world.Run(2, 20);
  int paused = 1;
  // The third step runs with this int set. It still counts as a frame and as 20 ms, so the totals
  // become 3 frames and 60 ms.
  world.store.SetValue(GameDataStore::kKindInt, 1000001, false, &paused);
  world.Step(20);
  const Report counts = Parse(report.Format());
  EXPECT_EQ(counts.at("frames"), "3");
  EXPECT_EQ(counts.at("game_time_ms"), "60");
  // Two bad entities over 3 frames give 6, the paused frame included.
  EXPECT_EQ(counts.at("positions.not_finite"), "6");
  // The first one found is named.
  size_t named = 0;
  for (const std::string& line : log.Lines())
    named += line.find("*** Entity position not finite : type 1100") != std::string::npos;
  EXPECT_EQ(named, 1u);
  const uint64_t arenaPeak = std::stoull(counts.at("arena.peak"));
  EXPECT_GT(arenaPeak, 0u);
  EXPECT_LE(arenaPeak, std::stoull(counts.at("arena.capacity")));
}

TEST_F(RoundReportTest, TheEndOfAMatchIsNotedByItsResultScreens) {
  for (int id : {26056, 26059, 26060, 26061}) {
    RoundReport report("", 1);
    Deliver(report, 26057, 0);
    Deliver(report, 26058, 0);
    EXPECT_FALSE(report.EndOfMatchSeen());
    Deliver(report, id, 0);
    EXPECT_TRUE(report.EndOfMatchSeen()) << id;
  }
}

TEST_F(RoundReportTest, WrittenOnceWhenItGoesWithItsKeysInOrder) {
  TempFolder folder;
  const std::string path = folder.PathOf("report.txt");
  RoundReport& report = AddReport(path, 77);
  // Adding the report to the root makes it the one the static calls reach.
  EXPECT_EQ(RoundReport::GetActive(), &report);
  world.root().SendMessage(MSG_WEAPON_USED, 1, nullptr);
  world.Run(3, 20);
  // The times are in nanoseconds, as simulate then draw. The two frames give 2 + 4 = 6.000 ms
  // simulated and 1 + 0 = 1.000 ms drawn. Their whole times of 3 ms and 4 ms give a mean of 3.500
  // and a max of 4.000.
  RoundReport::AddWallFrame(2000000, 1000000);
  RoundReport::AddWallFrame(4000000, 0);
  // Deleting the task writes the file and clears the active report. The two static calls after it
  // must then do nothing.
  world.root().SendMessage(MSG_DELETE_TASK, 0, &report);
  EXPECT_EQ(RoundReport::GetActive(), nullptr);
  RoundReport::CountDecisionPass(0);  // no report: nothing happens
  RoundReport::AddWallFrame(1, 1);

  const std::string text = folder.Read("report.txt");
  const std::vector<std::string> keys = {
      "seed", "frames", "game_time_ms",
      "side.0.shots", "side.0.damage_taken", "side.0.sinkings", "side.0.points", "side.0.blocks_struck",
      "side.0.decision_passes",
      "side.1.shots", "side.1.damage_taken", "side.1.sinkings", "side.1.points", "side.1.blocks_struck",
      "side.1.decision_passes",
      "arena.peak", "arena.capacity", "positions.not_finite", "message_hash",
      "wall.simulate_ms", "wall.draw_ms", "wall.frame_mean_ms", "wall.frame_max_ms"};
  // Each open arena's pair of lines follows the entity arena's.
  std::vector<std::string> plain, arenas;
  for (const std::string& key : Keys(text))
    (key.rfind("arena.", 0) == 0 && key.find('.', 6) != std::string::npos ? arenas : plain).push_back(key);
  EXPECT_EQ(plain, keys);
  const Report written = Parse(text);
  for (const char* name : {"ZString", "ZContainer", "MField", "BaseEntity", "GameModes"}) {
    const std::string peak = std::string("arena.") + name + ".peak";
    const auto at = std::find(arenas.begin(), arenas.end(), peak);
    ASSERT_NE(at, arenas.end()) << name;
    ASSERT_NE(at + 1, arenas.end()) << name;
    EXPECT_EQ(at[1], std::string("arena.") + name + ".capacity");
    EXPECT_GT(std::stoull(written.at(peak)), 0u) << name;
    EXPECT_LE(std::stoull(written.at(peak)), std::stoull(written.at(at[1]))) << name;
  }
  // The BaseEntity arena's figures are expected to equal the entity arena's own lines.
  EXPECT_EQ(written.at("arena.BaseEntity.peak"), written.at("arena.peak"));
  EXPECT_EQ(written.at("arena.BaseEntity.capacity"), written.at("arena.capacity"));
  const std::vector<std::string> all = Keys(text);
  const size_t after = static_cast<size_t>(std::find(all.begin(), all.end(), "arena.capacity") - all.begin()) + 1;
  ASSERT_LE(after + arenas.size(), all.size());
  // All per-arena lines come right after "arena.capacity", together and in the order found above.
  EXPECT_EQ(std::vector<std::string>(all.begin() + after, all.begin() + after + arenas.size()), arenas);
  EXPECT_EQ(written.at("seed"), "77");
  EXPECT_EQ(written.at("frames"), "3");
  EXPECT_EQ(written.at("side.1.shots"), "1");
  // The 64-bit hash is written as 16 characters.
  EXPECT_EQ(written.at("message_hash").size(), 16u);
  EXPECT_EQ(written.at("wall.simulate_ms"), "6.000");
  EXPECT_EQ(written.at("wall.draw_ms"), "1.000");
  EXPECT_EQ(written.at("wall.frame_mean_ms"), "3.500");
  EXPECT_EQ(written.at("wall.frame_max_ms"), "4.000");
}

TEST_F(RoundReportTest, AFileThatCannotBeWrittenIsLogged) {
  TempFolder folder;
  // The folder "missing" is never made, so opening the file fails.
  const std::string path = folder.PathOf("missing/report.txt");
  ZuvLogCapture log;
  {
    RoundReport report(path, 1);
    // Write fails, returns false, and logs the path once. The destructor at the end of this scope
    // must not try again.
    EXPECT_FALSE(report.Write());
  }
  size_t lines = 0;
  for (const std::string& line : log.Lines())
    lines += line.find("*** Unable to write the round report : " + path) != std::string::npos;
  EXPECT_EQ(lines, 1u) << "written (and failed) once, not again when it goes";
  RoundReport none("", 1);
  // With an empty path nothing is written, and Write reports success.
  EXPECT_TRUE(none.Write());
}

}  // namespace
