// GameModeManager: turns the game-mode scripts ("demo\modes\*.txt") into
// running rules. At start-up it builds the index of every mode (kept in
// "demo\data\gmindex.dat", which the front end lists modes from); when a
// round starts the Game Logic Task asks it for the mode named by game value
// 8000017 (SelectMode), which parses that mode's file on demand, activates
// the mode (its counter bindings go to the counting sites) and hands the
// mode to the Game Logic Task with MSG_GME_ACTIVATE_MODE. At most one file's
// modes are parsed at a time; the programs run as GameModeNode.h says.
//
// Index file, little-endian, no header: int32 count; per mode the name, the
// file path (each int32 length and bytes), int32 hidden id (0-255), int32
// game type, int32 computer-can-play (0 or 1), then the ten titles in slot
// order (int32 length and bytes each).
//
// Changes from the plain design:
// - A parse error does not end the program. The error file
//   "C:\ParseErrorLog.txt" (drive C is the working folder) gets the script
//   up to the error and the message, and the error goes to the log. While
//   the index is built a file with a parse error is skipped and the other
//   files are indexed; when SelectMode parses a mode's file for play and it
//   fails, the mode is not found ("Gamemode not found: ").
// - A selected mode that is not found (its file no longer parses, or no
//   file has it) is replaced by the first indexed mode of another name, with
//   the line "Playing the first game mode instead: <name>", so that a round
//   never runs without rules; when that one is not found either, no mode is
//   activated. Standard error says it too, once a run for each name ("the
//   game mode ... was not found; playing ... instead"): the person who chose
//   the mode learns why another one plays.
// - The index keeps its texts as the file does, at most 99 bytes (cut back
//   to a whole UTF-8 character): AddModeFile cuts a longer name or title,
//   SaveIndex writes no more and LoadIndex reads a longer text as its first
//   99, so an index reads back what was written and a valid index is never
//   rebuilt at every start. A mode file whose path is longer is not indexed
//   (one log line): a cut path names no file. SelectMode finds a parsed mode
//   by its name as the index keeps it.
// - LoadIndex refuses, as a whole and with one log line, a file whose counts
//   or fields go past its end, whose values are out of range or that has
//   bytes after its last record; the index is then rebuilt from the
//   scripts. An index older than any file
//   of the modes folder is rebuilt too (a kept index would never show an
//   edited or added mode); its format is unchanged. SaveIndex writes the file
//   beside the old one and renames it over it, and reports a failure.
// - An index whose texts the "ZString" arena cannot hold is refused in the
//   same way, and rebuilt, instead of ending the process.
// - AddModeFile and Clear, which delete parsed programs, send
//   MSG_GME_RELEASE_PROGRAMS first when programs were parsed, so no side
//   keeps running a deleted loop. Programs deleted while a script runs (a
//   script's message led to a new selection) are kept until the next
//   deletion outside a run, so the statements under way are not freed
//   beneath themselves.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ZString.h"
#include "tasks/GameMode.h"
#include "win/types.h"

class LoopStatement;

class GameModeManager {
 public:
  static constexpr char kIndexPath[] = "demo\\data\\gmindex.dat";
  static constexpr char kModesFolder[] = "demo\\modes";
  static constexpr char kParseErrorFile[] = "C:\\ParseErrorLog.txt";
  // The longest text of the index.
  static constexpr uint32_t kMaxIndexText = 99;
  // The largest mode file or index read.
  static constexpr uint32_t kMaxFileSize = 16u << 20;

  GameModeManager();
  // Deletes the parsed modes, the shared code and the index.
  ~GameModeManager();
  GameModeManager(const GameModeManager&) = delete;
  GameModeManager& operator=(const GameModeManager&) = delete;

  // Parses one script file and appends its modes to the parsed modes. 0;
  // the open failure code; E_FAIL when the file cannot be read or has a
  // parse error (nothing of it is kept).
  HRESULT LoadModeFile(const ZString& path);
  // LoadModeFile, then an index entry per mode of the file in file order;
  // then the parsed modes and the shared code are deleted.
  void AddModeFile(const ZString& path);
  // Appends the entries of an index file (all or none). The open failure
  // code, or E_FAIL for a damaged file.
  HRESULT LoadIndex(const ZString& path);
  // Writes the index; E_FAIL when it cannot be written.
  HRESULT SaveIndex(const ZString& path);
  // Deletes the parsed modes, the shared code and the index.
  void Clear();
  // The start-up index build (GameApp::BuildModeIndex): Clear, LoadIndex;
  // when that fails or the index is older than a file of the folder,
  // "Parsing Mode File : <path>" and AddModeFile for every "*.txt" of the
  // folder but "all.txt" (names matched and listed in name order ignoring
  // case) and SaveIndex; last ReleaseNodeTexts. False when the index was
  // built but could not be written (it serves this run from memory).
  bool BuildIndex(const char* indexPath, const char* modesFolder);
  // Whether the index file exists and a file of the folder was written
  // after it.
  static bool IsIndexOlderThanModes(const char* indexPath, const char* modesFolder);

  // Sets g_ScoreActive, then activates the first parsed mode of exactly
  // this name. Otherwise, without retry: MSG_GME_RELEASE_PROGRAMS, the
  // parsed modes and shared code deleted, the file of the last index entry
  // of the name parsed, and SelectMode(name, true); with retry it logs
  // "Gamemode not found: " and the name, and selects the first indexed mode
  // of another name instead.
  void SelectMode(const ZString& name, bool retry);
  // The mode's counter bindings to the counting sites, MSG_GME_ACTIVATE_MODE
  // with the mode, then MSG_RESET_COUNTER_SIDE0 and _SIDE1 for each of the
  // 26 variables.
  void ActivateMode(GameMode* mode);
  // Frees the names of the parsed programs (they are linked), adding their
  // sizes to bytes.
  void ReleaseNodeTexts(int* bytes);

  // The index.
  int GetModeCount() const { return static_cast<int>(m_index.size()); }
  ZString GetModeName(int index) const;
  // The title in the slot of the current language (game value 99).
  ZString GetModeText(int index) const;
  int GetModeHiddenId(int index) const;
  int GetModeGameType(int index) const;
  bool GetModeCpuCanPlay(int index) const;
  const GameModeHeader* GetHeader(int index) const;

  // The parsed modes, in file order, and the shared code installed last.
  int GetParsedModeCount() const { return static_cast<int>(m_modes.size()); }
  GameMode* GetParsedMode(int index) const;
  // The first parsed mode of exactly this name, else the first whose name
  // as the index keeps it is this name.
  GameMode* FindParsedMode(const ZString& name) const;
  // The text as the index keeps it: up to its first zero byte, at most
  // kMaxIndexText bytes, cut back to a whole UTF-8 character.
  static ZString IndexText(const char* text, size_t length);
  static ZString IndexText(const ZString& text) { return IndexText(text.GetText(), text.GetLength()); }
  LoopStatement* GetSharedCode() const { return m_pSharedCode; }

 private:
  // Deletes the parsed modes and every shared code; sends
  // MSG_GME_RELEASE_PROGRAMS first when `announce` and programs exist.
  void DeleteParsedModes(bool announce);
  // The first indexed mode of another name than the one not found, selected
  // in its place (not while a replacement is being selected).
  void SelectFirstModeInstead(const ZString& missing);

  std::vector<std::unique_ptr<GameMode>> m_modes;
  std::vector<std::unique_ptr<GameModeHeader>> m_index;
  LoopStatement* m_pSharedCode = nullptr;          // owned
  std::vector<LoopStatement*> m_replacedShared;    // owned: jumps may still lead there
  // Deleted while a program ran: freed by the next deletion outside a run.
  std::vector<std::unique_ptr<GameMode>> m_parkedModes;
  std::vector<LoopStatement*> m_parkedShared;
  bool m_selectingReplacement = false;
  // The names not found that standard error has named.
  std::vector<ZString> m_reportedMissing;
};
