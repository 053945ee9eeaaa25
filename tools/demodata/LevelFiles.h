// The demo's level files (".gzl") and weapon lists (".gzw"), made from the
// text descriptions data/source/levels.txt and data/source/weapons.txt into
// "demo\levels\" (the formats the Land Task and the weapon list read, laid
// out at the top of each description).
//
// A level is written with the game's whole vocabulary as its name tables, in
// the game's order: the ten block types, the twelve falling objects, the
// three non-block kinds and the thirty-six crate contents, and no special
// messages. A cell's kind in the file is therefore its game kind (0-9
// blocks, 10 star, 11 crate, 12 target), its crate index the game's index
// and its falling bits the game's bits. The header's first word is 1, the
// words at 12 and 16 are 20 and 5 (as a freshly built land holds them), and
// its twenty text fields are empty; every cell's ten id slots are -1.
//
// A weapon list is written with the four weapon names and the ten colour
// names as its tables (version 1).
//
// The same descriptions give the same bytes on every run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A named extra of one cell: a crate's contents or a falling object.
struct LevelCellName {
  int row = 0;
  int column = 0;
  std::string name;
};

struct LevelSource {
  std::string file;               // e.g. "test01.gzl"
  std::vector<std::string> rows;  // one letter a cell, the top row first
  std::vector<LevelCellName> crates;
  std::vector<LevelCellName> falling;

  int Width() const { return rows.empty() ? 0 : static_cast<int>(rows[0].size()); }
  int Height() const { return static_cast<int>(rows.size()); }
};

class LevelTable {
 public:
  // Parses the description. False with a message naming the line when a line
  // is not understood, a row or name does not fit, or a crate lacks its
  // contents; levels read before it are kept.
  bool Parse(const std::string& text, std::string* error);
  bool Load(const std::string& path, std::string* error);

  const std::vector<LevelSource>& Levels() const { return m_levels; }
  // The level of a file name, compared without regard to case.
  const LevelSource* Find(const std::string& file) const;

 private:
  std::vector<LevelSource> m_levels;
};

struct WeaponListEntrySource {
  std::string weapon;  // "Bazooka", "Grenade", "Dynamite" or "Shotgun"
  std::string colour;  // a block-type name, e.g. "Red"
};

struct WeaponListSource {
  std::string file;  // e.g. "Challenge.gzw"
  std::vector<WeaponListEntrySource> entries;
};

class WeaponListTable {
 public:
  bool Parse(const std::string& text, std::string* error);
  bool Load(const std::string& path, std::string* error);

  const std::vector<WeaponListSource>& Lists() const { return m_lists; }
  const WeaponListSource* Find(const std::string& file) const;

 private:
  std::vector<WeaponListSource> m_lists;
};

// The cell kind of a description's letter (0-12), or -1.
int LevelKindOfLetter(char letter);
// The game's names, in the game's order.
extern const std::vector<std::string> kLevelBlockNames;     // 10: "Empty" ... "Bouncy"
extern const std::vector<std::string> kLevelFallingNames;   // 12
extern const std::vector<std::string> kLevelNonBlockNames;  // 3: "Star", "Crate", "Target"
extern const std::vector<std::string> kLevelCrateNames;     // 36
extern const std::vector<std::string> kWeaponListNames;     // 4

// The bytes of the level file and of the weapon list.
std::vector<uint8_t> LevelFileBytes(const LevelSource& level);
std::vector<uint8_t> WeaponListFileBytes(const WeaponListSource& list);

// Reads levels.txt and weapons.txt of the source folder and writes every
// level and weapon list into "demo\levels\" of the working folder. False
// with a message at the first failure.
bool WriteLevelFiles(const std::string& sourceFolder, std::string* error);
