// The game-value store: every typed game value of the program, found by a
// numeric id. A value has one of seven kinds (integer, float, text, boat
// record, character record, high-score table, control binding) and lives in
// the array of its kind; the entry table, sorted by id, says where. Values
// flagged persistent belong to the save file. The application owns the one
// store (g_GameDataStore).
//
// The data pointers of AddValue and SetValue point to a value of the kind:
// int32_t, float, ZString, BoatRecord, CharacterRecord, HighScoreTable,
// ControlBinding. Control bindings are mirrored into the Input Task: adding
// one sends MSG_INPUT_BIND_CONTROL, replacing one MSG_INPUT_UNBIND_CONTROL
// (old) then MSG_INPUT_BIND_CONTROL (new), Clear unbinds every binding; each
// is sent to g_GameRoot while it exists, with the binding as data. A binding
// of fire pressed (17008) or released (17009) is also sent as a copy with
// 17015 or 17016 and an owner 4 larger (the copy is not stored).
//
// Pointers from GetValuePtr and GetString stay valid only until the array of
// that kind grows (a value of that kind is added): never keep them.
//
// ".dat" files: seven int32 counts (kinds 1-7), then the values kind by kind
// in ascending id order, little-endian, no header, no padding: kind 1 id and
// value; 2 id and float; 3 id, length and bytes; 4 id and 32 bytes; 5 id and
// 156 bytes; 6 id, the title (length, bytes), then per place the name
// (length, bytes) and the score; 7 id and 36 bytes.
//
// Debug switch: with the environment variable GRUBSHAVOC_LOG_MISSING_VALUES
// set to 1 when the store is made, each id that a typed getter or
// GetValuePtr does not find is logged once ("*** Game value not found :
// %d").
//
// Changes from the plain design:
// - Load checks every count and length against the bytes really there before
//   it changes anything: a short, over-long or damaged file is rejected as a
//   whole (false, one error line naming the file, the store unchanged). A
//   damaged save then falls back to the default save as a missing one does.
//   Load tells a missing file (ENOENT only) from one that is there but
//   cannot be opened, which it names in the log with the system's reason.
// - A file whose texts the "ZString" arena cannot hold is damaged, and so
//   rejected as a whole, instead of ending the process.
// - A file can be held (HoldFile): it is never written over while the store
//   lives, its saves are kept in memory and Load reads them from there, so
//   a save game that could not be read or kept aside is not lost to the
//   defaults.
// - Save returns false when the file cannot be written. Save and
//   SavePersistent write a new file beside the target and rename it over the
//   target at the end (GameFileWriter), so a failed or interrupted save never
//   destroys the previous one; the bytes are exactly those of the format.
// - SaveConverted, the save of a converted table, keeps the bytes in memory
//   when the file cannot be written (a read-only folder, a folder in its
//   place), and Load reads that path's bytes from memory for the rest of
//   the run: a table that could not be written (the controls among them)
//   no longer leaves the game without its values.
// - A control binding added without data is all zeros and is not sent to the
//   Input Task.
// - A binding replaced by an equal one sends nothing (the save game's
//   bindings loaded over the controls file's left the Input Task's bindings
//   in another order, and a round's messages differed, on every start but
//   the first).
//
// The data-file converters (the Import operations, GameDataStoreImport.cpp)
// turn the game's tab-separated text tables into values, which the
// application then saves as ".dat" files. Each skips the table's header
// line and reads the rows after it. Changes from the plain design:
// - A row that cannot be read is logged with the file's name and line
//   number and skipped, and the rows after it are read: "*** <file> line
//   <n>: <why> - the row is skipped" (the first 20 of a file, then a count
//   at the end); a table without a single row says so. A row is read only
//   when it has the table's columns and each value column is wholly a
//   number (the design stopped at the first bad line without a word, took
//   "12abc" as 12, and a row with a column too many shifted the next one).
// - A last row without a line end is read like the others.
// - A row with a text that the "ZString" arena cannot hold is such a bad
//   row (the design ended the process).
// - A table of any size is read row by row (the text reader keeps a bounded
//   window); a row of more than 256 columns is such a bad row, its fields
//   beyond the 256th read but not kept, so no row takes unbounded memory.
// - A tuning row with a type word other than "INT32" or "FLOAT32" is such a
//   bad row: it no longer fails the whole file.
// - A controls row whose control word is none of the thirteen is such a bad
//   row, instead of reusing the previous row's message (none for the first).
// - A language line with fewer texts than columns stores nothing when the
//   chosen column is missing, and texts beyond the columns are skipped, so
//   one short or long line does not shift the lines after it.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ZString.h"
#include "app/GameServices.h"
#include "tasks/ControlBinding.h"
#include "tasks/GameFileReader.h"
#include "tasks/GameRecords.h"
#include "tasks/HighScoreTable.h"

struct GameValueEntry {
  int32_t id;
  int32_t kind;
  int32_t index;  // position in the array of its kind
  bool persistent;
};

class GameDataStore {
 public:
  enum Kind : int32_t {
    kKindInt = 1,
    kKindFloat = 2,
    kKindString = 3,
    kKindBoat = 4,
    kKindCharacter = 5,
    kKindHighScores = 6,
    kKindBinding = 7,
  };
  static constexpr int kKindCount = 7;
  // The largest ".dat" file Load reads.
  static constexpr uint32_t kMaxFileSize = 64u << 20;

  GameDataStore();
  // Clears (and so unbinds the bindings while the root exists).
  ~GameDataStore();
  GameDataStore(const GameDataStore&) = delete;
  GameDataStore& operator=(const GameDataStore&) = delete;

  // Adds a value under a new id; false when the id exists or the kind is not
  // 1-7. Null data gives the kind's default (0, 0.0, "not set", the default
  // records, the reset table, a zero binding).
  bool AddValue(int kind, int id, bool persistent, const void* data);
  // Adds when the id is missing; false when it holds another kind; null
  // data then changes nothing; else replaces the value. The persistent flag
  // of an existing entry never changes.
  bool SetValue(int kind, int id, bool persistent, const void* data);
  // Replaces an existing integer, float or text value.
  bool UpdateValue(int id, int kind, const void* data);

  // The value of kinds 1-6 (null for a binding or a missing id).
  void* GetValuePtr(int id);
  bool GetInt(int id, int* out);
  bool SetInt(int id, int value);
  bool GetFloat(int id, float* out);
  bool SetFloat(int id, float value);
  // The address of the stored text.
  bool GetString(int id, ZString** out);
  bool SetString(int id, const ZString& value);
  // A copy; all zeros when the id is missing or not a binding.
  ControlBinding GetControlBinding(int id);
  // A copy of the boat or character record of the id; false (output
  // unchanged) when the id is missing or holds another kind.
  bool GetBoatRecord(int id, BoatRecord* out);
  bool GetCharacterRecord(int id, CharacterRecord* out);

  bool FindIndex(int id, int* index) const;
  // Unbinds every binding, then removes every value.
  void Clear();

  // Reads a ".dat" file; new entries of kinds 1 and 2 take the persistent
  // argument, texts, boats and characters are not persistent, tables and
  // bindings are. False when the file is missing, cannot be opened or is
  // damaged; then `read` (when given) says which, and `why` why a file that
  // is there could not be opened (kRead after a load). A path whose bytes
  // are kept in memory (SaveConverted, HoldFile) is read from them; a held
  // path with none is missing.
  bool Load(const char* path, bool persistent, GameFileRead* read = nullptr, std::string* why = nullptr);
  // False when the file cannot be written; a held path keeps the bytes in
  // memory instead (true).
  bool Save(const char* path);
  // Save for a converted table: false when the file cannot be written, and
  // then its bytes are kept in memory under the path, for Load, for the
  // rest of the store's life (a later save that succeeds drops them).
  bool SaveConverted(const char* path);
  // Whether Load reads the path from bytes kept in memory.
  bool KeepsConverted(const char* path) const { return m_kept.count(path) != 0; }
  // Only the persistent values of kinds 1, 2, 3, 6 and 7 (counts of 0 for 4
  // and 5), as Save.
  bool SavePersistent(const char* path);
  // Leaves the file of the path as it is for the rest of the store's life:
  // every save of the path keeps its bytes in memory (and answers true),
  // and Load reads them from there.
  void HoldFile(const char* path) { m_held.insert(path); }
  bool HoldsFile(const char* path) const { return m_held.count(path) != 0; }

  // The converters: true when the file was opened and read (also when rows
  // of it could not be read and were skipped), false when it could not be
  // opened (and where stated).
  // Boat records (kind 4) from "boats.txt": id, name, columns 3-10.
  bool ImportBoatsText(const char* path);
  // Character records (kind 5) from "chars.txt": id, name, columns 3-41.
  bool ImportCharsText(const char* path);
  // Integers and floats from "tweakme.txt" or "aitweaks.txt": id, name,
  // "INT32" or "FLOAT32", value.
  bool ImportTweakText(const char* path);
  // The ten high-score tables (11000001-11000010, persistent) from
  // "hiscore.txt": mode name, player name, score.
  bool ImportHiScoreText(const char* path);
  // Control bindings (persistent) from "controls.txt" (platformSet false)
  // or "controlsps2.txt" (true): id, control word, first, second, third.
  bool ImportControlsText(const char* path, bool platformSet);
  // The texts of one language column of "unilang.txt" (not persistent),
  // each through the text check (only reporting). False when no column
  // has the language code.
  bool ImportLanguageText(const char* path, int languageCode);

  // The bytes Save and SavePersistent write.
  std::vector<uint8_t> Serialize(bool persistentOnly) const;

  const std::vector<GameValueEntry>& GetEntries() const { return m_entries; }
  // Whether an entry of the id exists and is persistent.
  bool IsPersistent(int id) const;

 private:
  const GameValueEntry* Find(int id) const;
  GameValueEntry* Find(int id) {
    return const_cast<GameValueEntry*>(std::as_const(*this).Find(id));
  }
  // The entry of the id when it holds the kind; logs a missing id once when
  // the debug switch is on.
  GameValueEntry* FindForGet(int id, int kind);
  void ReportMissing(int id);
  void* ValueAddress(const GameValueEntry& entry);
  int32_t AppendValue(int kind, const void* data);
  void ReplaceValue(const GameValueEntry& entry, const void* data);
  // Sends MSG_INPUT_BIND_CONTROL or MSG_INPUT_UNBIND_CONTROL for the
  // binding and its derived fire copy.
  static void SendBinding(int messageId, const ControlBinding& binding);

  std::vector<GameValueEntry> m_entries;
  std::vector<int32_t> m_ints;
  std::vector<float> m_floats;
  std::vector<ZString> m_strings;
  std::vector<BoatRecord> m_boats;
  std::vector<CharacterRecord> m_characters;
  std::vector<HighScoreTable> m_highScores;
  std::vector<ControlBinding> m_bindings;

  bool m_logMissing = false;
  std::unordered_set<int> m_reportedMissing;
  // The bytes of files kept in memory, by path: converted tables that
  // could not be written and held files.
  std::map<std::string, std::vector<uint8_t>> m_kept;
  std::set<std::string> m_held;
  // Writes the bytes to the path, or keeps them in memory for a held path.
  bool WriteOrKeep(const char* path, std::vector<uint8_t> bytes);
};

// Game value 1000001: the game is paused while it is the integer 1.
constexpr int kGameValuePaused = 1000001;
// True while g_GameDataStore holds 1 under kGameValuePaused.
bool IsGamePaused();

// Game value 99: the language code of the game's texts (1 English, 2
// French, 3 German, 4 Italian, 5 Spanish, 8 Polish, 9 Japanese).
constexpr int kGameValueLanguage = 99;
// The language code in g_GameDataStore, 1 when it is not set.
int GetGameLanguage();

// Game value 8000006: the type of the game being played (2 a tournament, 3
// a debug game).
constexpr int kGameValueGameType = 8000006;
constexpr int kGameTypeTournament = 2;
constexpr int kGameTypeDebug = 3;
// The game type in g_GameDataStore, 0 when it is not set.
int GetGameType();
