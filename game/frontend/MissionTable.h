// The missions: ready-made games of a game mode, a level file, a weapon list
// file and a number. The Front End Task reads "missions.txt" into its table
// once, when it is made, and starts mission n on MSG_FE_START_MISSION.
//
// File (read through TextFileReader, so UTF-16 with either byte-order mark
// and 8-bit text both arrive as UTF-8): a header line, skipped up to its
// line end; then records of four fields, each ended by a tab or a line end
// (a carriage return before the line end is dropped): the mode name, the
// level file, the weapon list file, and a decimal number read with
// "%d\n" (the rest of that field is skipped). A record may stand on one
// line or one field a line. Reading stops at the first record that is
// incomplete or whose number does not read; the records before it stay. A
// file that cannot be opened, or a text without any line end, gives no
// records.
//
// Note the order: a record keeps the weapon file before the level file,
// while the file lists the level first.
//
// Changes from the plain design:
// - The number of a last record that has no line end after it is kept (the
//   plain design drops that whole record, so a file saved without a final
//   line end lost its last mission).
// - The accessors give null (texts) or 0 (number) for an index outside the
//   table instead of reading past it.
#pragma once

#include <cstdint>
#include <vector>

#include "ZString.h"

class MissionRecord {
 public:
  MissionRecord() = default;
  MissionRecord(const ZString& modeName, const ZString& levelFile, const ZString& weaponFile, int32_t value)
      : modeName(modeName), weaponFile(weaponFile), levelFile(levelFile), value(value) {}
  virtual ~MissionRecord() = default;
  MissionRecord(const MissionRecord&) = default;
  MissionRecord& operator=(const MissionRecord&) = default;

  ZString modeName;
  ZString weaponFile;
  ZString levelFile;
  int32_t value = 0;
};

class MissionTable {
 public:
  static constexpr char kFileName[] = "missions.txt";

  // An empty table.
  MissionTable() = default;
  // Destroys every record.
  virtual ~MissionTable() = default;
  MissionTable(const MissionTable&) = delete;
  MissionTable& operator=(const MissionTable&) = delete;

  // Appends the records of the file (see above).
  void LoadFile(const char* fileName);

  int Count() const { return static_cast<int>(m_records.size()); }
  // The record's texts (null outside the table) and number (0 outside it).
  const ZString* GetModeName(int index) const;
  const ZString* GetLevelFile(int index) const;
  const ZString* GetWeaponFile(int index) const;
  int32_t GetValue(int index) const;

 private:
  const MissionRecord* Record(int index) const;

  std::vector<MissionRecord> m_records;
};
