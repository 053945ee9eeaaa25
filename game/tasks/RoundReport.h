// The Round Report task (type 1900, "Round Report Task"): the record of a
// headless run. The application makes it at game initialisation when a
// report file is asked for (GRUBSHAVOC_ROUND_REPORT) or the run ends at the
// end of a match (GRUBSHAVOC_EXIT_AT_END), and keeps it for the whole run,
// front end and games alike, as it keeps the Audio Task. It is not one of
// the factory's task types: no message makes one.
//
// It counts what the messages show, checks the entities once a frame and,
// when it has a file, writes the report when it goes (the application's
// shutdown deletes every task, whether the run ended by a window close, at
// the end of a match or at the frame limit), one "key=value" a line:
//
//   seed                      the runtime's seed of the run
//   frames                    world updates seen (paused or not)
//   game_time_ms              the sum of their frame times
//   round.<n>.winner          the winning side of the n-th round ended
//                             (23001, 23019: the event's SIDE, else param)
//   side.<h>.shots            21110 of the half (param & 1)
//   side.<h>.damage_taken     the damage 21107 reports for the half
//   side.<h>.sinkings         21001 of the half
//   side.<h>.points           the points 21109 gives the half
//   side.<h>.blocks_struck    14800 whose missile belongs to the half
//   side.<h>.decision_passes  CountDecisionPass of the half's computer player
//   arena.peak, arena.capacity  the "BaseEntity" arena in bytes
//   arena.<name>.peak, arena.<name>.capacity
//                             the same for every open arena of the memory
//                             manager, in slot order (the margin of each;
//                             the round's benchmark reads them)
//   positions.not_finite      entity positions found not finite (every
//                             listed entity is checked once a frame)
//   message_hash              16 hex digits, see below
//   wall.simulate_ms, wall.draw_ms, wall.frame_mean_ms, wall.frame_max_ms
//                             the main loop's wall-clock figures
//                             (AddWallFrame): the only lines that differ
//                             between two runs of the same seed and clock
//
// The message hash is a 64-bit FNV-1a over every message delivered to the
// task, in delivery order: the byte 'M', the id and the param (each 4
// bytes, little-endian); for an id whose param names an object (a handle
// that another run need not give out alike, ParamNamesObject) the byte 'O'
// and the id alone. Every 50th frame adds, for every boat in list order,
// the byte 'B' and its x, y and z rounded to 0.01 (8 bytes each: the
// hundredths, or INT64_MIN for a value that is not finite or out of range).
//
// Whatever the files say, the end of a match is noted: the first result
// screen asked of the front end (26056, 26059, 26060, 26061) sets
// EndOfMatchSeen, which the application reads after each frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tasks/Task.h"

class RoundReport : public Task {
 public:
  static constexpr int kTypeId = 1900;
  static constexpr int kBoatPositionInterval = 50;
  static constexpr uint64_t kHashStart = 14695981039346656037ull;
  static constexpr uint64_t kHashPrime = 1099511628211ull;

  // `file` empty: nothing is written.
  RoundReport(std::string file, uint32_t seed);
  // Writes the report (when it has a file and was not written yet).
  ~RoundReport() override;

  void HandleMessage(Message* message) override;
  // One frame: counted, its time summed, every entity's position checked,
  // every 50th the boats hashed.
  void Update(int dt) override;
  void PausedUpdate(int dt) override;

  // The report's lines, as written.
  std::string Format() const;
  // Writes Format() to the file (replacing it); false, with the line
  // "*** Unable to write the round report : <file>" in the error log, when
  // it cannot be written. True with no file.
  bool Write();

  uint64_t GetMessageHash() const { return m_hash; }
  bool EndOfMatchSeen() const { return m_endOfMatchSeen; }

  // The report of the run, or null while there is none.
  static RoundReport* GetActive();
  // The computer player of the side (its half, side & 1) made a decision
  // pass; nothing without a report.
  static void CountDecisionPass(int side);
  // The main loop's wall-clock time of one pass: its update and its draw
  // step; nothing without a report.
  static void AddWallFrame(uint64_t simulateNs, uint64_t drawNs);
  // Whether the param of a message id names an object (an entity, control
  // binding or input event by handle), which the hash leaves out: 14413,
  // 14800, 17107, 17108, 17110, 17111, 17112. A new message whose param is
  // a handle joins this list.
  static bool ParamNamesObject(int messageId);
  // Forgets the active report (the object is not touched).
  static void ResetStatics();

 private:
  struct Side {
    int64_t shots = 0;
    int64_t damageTaken = 0;
    int64_t sinkings = 0;
    int64_t points = 0;
    int64_t blocksStruck = 0;
    int64_t decisionPasses = 0;
  };

  void Frame(int dt);
  void CheckPositions();
  void HashBoats();
  void HashByte(uint8_t byte);
  void HashInt32(int32_t value);
  void HashInt64(int64_t value);
  void CountBlockStruck(int32_t missileHandle);
  void CountRoundEnd(const Message& message);
  static Side& SideOf(Side* sides, int32_t side) { return sides[static_cast<uint32_t>(side) & 1u]; }

  std::string m_file;
  uint32_t m_seed;
  bool m_written = false;
  bool m_endOfMatchSeen = false;
  bool m_nonFiniteLogged = false;
  uint64_t m_hash = kHashStart;
  uint64_t m_frames = 0;
  int64_t m_gameTimeMs = 0;
  int64_t m_nonFinitePositions = 0;
  std::vector<int32_t> m_roundWinners;
  Side m_sides[2];
  uint64_t m_wallFrames = 0;
  uint64_t m_wallSimulateNs = 0;
  uint64_t m_wallDrawNs = 0;
  uint64_t m_wallFrameMaxNs = 0;
};
