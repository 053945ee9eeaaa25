/*
 * Turns two text descriptions, levels.txt and weapons.txt, into the binary level and weapon-list
 * files under demo\levels. LevelTable::Parse reads a "level" line, then its indented rows of cell
 * letters, then "crate" and "falling" lines naming cells; FinishLevel checks each level when the
 * next one starts and again at the end of the text. WeaponListTable::Parse reads "weapons" lines,
 * each followed by indented weapon and colour entries. LevelFileBytes and WeaponListFileBytes
 * write counts, then the name tables, then one record per cell or entry; each record holds indexes
 * into the shared name vectors, so the order of those vectors fixes the numbers stored in the
 * files.
 */
#include "LevelFiles.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

#include "DataFiles.h"
#include "ZuvLittleEndian.h"
#include "tasks/WeaponList.h"

// clang-format off
const std::vector<std::string> kLevelBlockNames = {
    "Empty", "Yellow", "Red", "Green", "Purple", "Orange", "Grey", "Rainbow", "Pin", "Bouncy"};
// The index of a falling object is its bit in a cell's falling mask (1 << index), so these twelve
// names fill bits 0 to 11 of the 32-bit word.
const std::vector<std::string> kLevelFallingNames = {
    "Cannonball", "Proximity Mine", "Sailor's Delight", "Fused Mine", "Sponge", "Fish Food",
    "Net", "H", "A", "V", "O", "C"};
const std::vector<std::string> kLevelNonBlockNames = {"Star", "Crate", "Target"};
// The index of a crate's contents is the cell's crate byte; the 36 names stay below kNoCrate
// (255).
const std::vector<std::string> kLevelCrateNames = {
    "Shield", "Boat Repair", "Fish Food", "Piranha", "Reverse Controls", "Sailors Delight",
    "Sea Monster", "Time Stands Still", "Water Balance", "Weather Balloon", "Mine",
    "Bazooka(Red)", "Bazooka(Green)", "Bazooka(Purple)", "Bazooka(Orange)", "Bazooka(Yellow)",
    "Shotgun(Red)", "Shotgun(Green)", "Shotgun(Purple)", "Shotgun(Orange)", "Shotgun(Yellow)",
    "Grenade(Red)", "Grenade(Green)", "Grenade(Purple)", "Grenade(Orange)", "Grenade(Yellow)",
    "Dynamite(Red)", "Dynamite(Green)", "Dynamite(Purple)", "Dynamite(Orange)",
    "Dynamite(Yellow)", "LaserBeam", "Torpedo", "Speed Up", "Double Damage", "Ghost Crates"};
const std::vector<std::string> kWeaponListNames = {"Bazooka", "Grenade", "Dynamite", "Shotgun"};
// clang-format on

namespace {

// The level-file layout.
constexpr size_t kHeaderSize = 1320;
// Each name field is 64 bytes; PutName keeps at most 63 characters, so every field ends in at
// least one zero.
constexpr size_t kNameField = 64;
constexpr size_t kTextFields = 20;
constexpr int kIdSlots = 10;
// The ten words are the ones LevelFileBytes writes first: 1, width, height, 20, 5, the four table
// sizes and 0.
static_assert(10 * 4 + kTextFields * kNameField == kHeaderSize,
              "ten words and the text fields make the header");
constexpr uint8_t kNoCrate = 255;
constexpr int kMaxWidth = 32;
constexpr int kMaxHeight = 256;
// kLetters[11] is 'C', the crate cell.
constexpr int kCrateKind = 11;
// A weapon list's longest list.
constexpr size_t kMaxEntries = 1000;

// The letters of the cell kinds 0-12.
constexpr char kLetters[] = ".YRGPOXWIBSCT";

// Returns -1 for a name not in the list; Parse rejects such names, so the file writers can cast
// the index to a byte or a bit number.
int IndexOf(const std::vector<std::string>& names, const std::string& name) {
  const auto found = std::find(names.begin(), names.end(), name);
  return found == names.end() ? -1 : static_cast<int>(found - names.begin());
}

bool SameFileName(const std::string& a, const std::string& b) {
  return strcasecmp(a.c_str(), b.c_str()) == 0;
}

// Reads a description file and parses it; a message names the file.
template <class Table>
bool LoadDescription(Table& table, const std::string& path, std::string* error) {
  std::string text;
  if (!ReadWholeFile(path, &text)) {
    if (error) *error = "cannot read " + path;
    return false;
  }
  if (table.Parse(text, error)) return true;
  // Parse has already written "line N: why", so the message becomes "<path>, line N: why".
  if (error) *error = path + ", " + *error;
  return false;
}

// The item of a file name, compared without regard to case; null when none.
template <class Item>
const Item* FindFile(const std::vector<Item>& items, const std::string& file) {
  // Returns the first match; both Parse methods refuse a second item of the same name, compared
  // without case, so there is at most one.
  for (const Item& item : items)
    if (SameFileName(item.file, file)) return &item;
  return nullptr;
}

// A plain file name with the extension (no folder, no blanks).
bool IsFileName(const std::string& name, const char* extension) {
  const size_t dot = name.rfind('.');
  // Rejects a name with no dot or with only the extension (dot at 0); the extension is compared
  // without case, so "A.GZL" passes as ".gzl".
  if (dot == std::string::npos || dot == 0 || !SameFileName(name.substr(dot), extension))
    return false;
  // Folder separators, a drive colon, blanks and bytes of 0x80 and above are refused, so the name
  // stays a single file inside demo\levels.
  return std::none_of(name.begin(), name.end(), [](char c) {
    return c == '/' || c == '\\' || c == ':' || std::isspace(static_cast<unsigned char>(c)) ||
           static_cast<unsigned char>(c) >= 0x80;
  });
}

// The rest of a line after the words read so far, without the blanks
// around it.
std::string Rest(std::istringstream& in) {
  std::string rest;
  std::getline(in, rest);
  const size_t first = rest.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  // Inner blanks are kept, so a multi-word name such as "Fish Food" survives whole; a trailing CR
  // is also dropped.
  return rest.substr(first, rest.find_last_not_of(" \t\r") - first + 1);
}

bool ReadCell(std::istringstream& in, int* row, int* column) {
  std::string a, b;
  if (!(in >> a >> b)) return false;
  char* end = nullptr;
  const long r = std::strtol(a.c_str(), &end, 10);
  // The whole word must be a number: "3x" or an empty parse fails. These bounds are only the
  // largest allowed level; callers also check the level's own size.
  if (end == a.c_str() || *end) return false;
  const long c = std::strtol(b.c_str(), &end, 10);
  if (end == b.c_str() || *end) return false;
  if (r < 0 || r >= kMaxHeight || c < 0 || c >= kMaxWidth) return false;
  *row = static_cast<int>(r);
  *column = static_cast<int>(c);
  return true;
}

// A line without its comment; whether it was indented.
std::string Uncommented(const std::string& line, bool* indented) {
  // A line holding only a comment becomes empty and is skipped by the callers; indentation is
  // judged on the first character of what remains.
  std::string text = line.substr(0, line.find('#'));
  while (!text.empty() && (text.back() == '\r' || text.back() == ' ' || text.back() == '\t'))
    text.pop_back();
  *indented = !text.empty() && (text[0] == ' ' || text[0] == '\t');
  return text;
}

void PutInt32(std::vector<uint8_t>& bytes, int32_t value) {
  uint8_t le[4];
  ZuvStoreLE(le, value);
  bytes.insert(bytes.end(), le, le + 4);
}

// Example: "Bazooka" in a 64-byte field is 7 letter bytes followed by 57 zeros.
void PutName(std::vector<uint8_t>& bytes, const std::string& name, size_t field) {
  const size_t length = std::min(name.size(), field - 1);
  bytes.insert(bytes.end(), name.begin(), name.begin() + static_cast<std::ptrdiff_t>(length));
  bytes.insert(bytes.end(), field - length, 0);
}

// The checks that need a whole level: its rows, and every crate's contents.
bool FinishLevel(const LevelSource& level, std::string* message) {
  if (level.rows.empty()) {
    *message = level.file + " has no rows";
    return false;
  }
  for (int row = 0; row < level.Height(); ++row) {
    for (int column = 0; column < level.Width(); ++column) {
      // Each 'C' cell, scanned row by row, must have a crate line; the first one missing is
      // reported.
      if (LevelKindOfLetter(level.rows[row][column]) != kCrateKind) continue;
      const bool given = std::any_of(
          level.crates.begin(), level.crates.end(),
          [&](const LevelCellName& crate) { return crate.row == row && crate.column == column; });
      if (!given) {
        *message = level.file + ": the crate at row " + std::to_string(row) + ", column " +
                   std::to_string(column) + " has no contents";
        return false;
      }
    }
  }
  return true;
}

}  // namespace

int LevelKindOfLetter(char letter) {
  // The loop stops at the string's terminating zero, so a zero letter, like any letter not in
  // kLetters, gives -1.
  for (int kind = 0; kLetters[kind]; ++kind)
    if (kLetters[kind] == letter) return kind;
  return -1;
}

// --- Levels ------------------------------------------------------------------------------

bool LevelTable::Parse(const std::string& text, std::string* error) {
  std::istringstream lines(text);
  int number = 0;
  // FinishLevel's message is then passed to fail, which adds the number of the line that closed
  // the level: the next "level" line, or the last line of the text.
  std::string finishMessage;
  auto fail = [&](const std::string& why) {
    if (error) *error = "line " + std::to_string(number) + ": " + why;
    return false;
  };
  // Points at m_levels.back(); it is taken again right after each push_back, which may move the
  // vector's items.
  LevelSource* level = nullptr;
  for (std::string raw; std::getline(lines, raw);) {
    ++number;
    bool indented = false;
    const std::string line = Uncommented(raw, &indented);
    std::istringstream in(line);
    std::string word;
    if (!(in >> word)) continue;
    if (indented) {
      // A row of cells.
      if (!level) return fail("a row before the first level");
      // The rows must come before any crate or falling line, because those lines check their cells
      // against the finished rows.
      if (!level->crates.empty() || !level->falling.empty())
        return fail("a row after the level's crates and falling objects");
      std::string rest;
      if (in >> rest) return fail("a row is one word of cell letters");
      for (char letter : word)
        if (LevelKindOfLetter(letter) < 0)
          return fail(std::string("unknown cell letter ") + letter);
      if (static_cast<int>(word.size()) > kMaxWidth) return fail("a row is at most 32 cells wide");
      // Every row must be as wide as the first, so Width() holds for the whole level.
      if (!level->rows.empty() && static_cast<int>(word.size()) != level->Width())
        return fail("a row of another width than the level's first");
      // Checked before the push, so a level ends with at most 256 rows.
      if (level->Height() >= kMaxHeight) return fail("a level has at most 256 rows");
      level->rows.push_back(word);
    } else if (word == "level") {
      if (level && !FinishLevel(*level, &finishMessage)) return fail(finishMessage);
      LevelSource next;
      // Exactly one word after "level", and it must be a plain .gzl file name.
      if (!(in >> next.file) || !IsFileName(next.file, ".gzl") || !Rest(in).empty())
        return fail("a level is named by one file name ending in .gzl");
      if (Find(next.file)) return fail("a second level " + next.file);
      m_levels.push_back(next);
      level = &m_levels.back();
    } else if (word == "crate" || word == "falling") {
      // A cell can only be checked against rows that are already there.
      if (!level || level->rows.empty()) return fail(word + " before the level's rows");
      LevelCellName cell;
      if (!ReadCell(in, &cell.row, &cell.column) || cell.row >= level->Height() ||
          cell.column >= level->Width())
        return fail(word + " names a cell outside the level");
      cell.name = Rest(in);
      const int kind = LevelKindOfLetter(level->rows[cell.row][cell.column]);
      // For crates, any second line on the same cell is a repeat; for falling objects only the
      // same name twice is, so one cell may carry several different falling objects, each setting
      // its own bit.
      auto sameCell = [&](const LevelCellName& other) {
        return other.row == cell.row && other.column == cell.column &&
               (word == "crate" || other.name == cell.name);
      };
      if (word == "crate") {
        if (kind != kCrateKind) return fail("crate names a cell that holds no crate");
        if (IndexOf(kLevelCrateNames, cell.name) < 0)
          return fail("unknown crate contents \"" + cell.name + "\"");
        if (std::any_of(level->crates.begin(), level->crates.end(), sameCell))
          return fail("a crate's contents given twice");
        level->crates.push_back(cell);
      } else {
        // Kind 0 is '.', the empty cell.
        if (kind == 0) return fail("falling names an empty cell");
        if (IndexOf(kLevelFallingNames, cell.name) < 0)
          return fail("unknown falling object \"" + cell.name + "\"");
        if (std::any_of(level->falling.begin(), level->falling.end(), sameCell))
          return fail("a falling object given twice");
        level->falling.push_back(cell);
      }
    } else {
      return fail("unknown keyword \"" + word + "\"");
    }
  }
  // The last level is checked here; an empty text gives no levels and succeeds.
  if (level && !FinishLevel(*level, &finishMessage)) return fail(finishMessage);
  return true;
}

bool LevelTable::Load(const std::string& path, std::string* error) {
  return LoadDescription(*this, path, error);
}

const LevelSource* LevelTable::Find(const std::string& file) const {
  return FindFile(m_levels, file);
}

std::vector<uint8_t> LevelFileBytes(const LevelSource& level) {
  const std::vector<std::string>* tables[] = {&kLevelBlockNames, &kLevelFallingNames,
                                              &kLevelNonBlockNames, &kLevelCrateNames};
  std::vector<uint8_t> bytes;
  PutInt32(bytes, 1);
  PutInt32(bytes, level.Width());
  PutInt32(bytes, level.Height());
  PutInt32(bytes, 20);
  PutInt32(bytes, 5);
  for (const auto* names : tables) PutInt32(bytes, static_cast<int32_t>(names->size()));
  PutInt32(bytes, 0);  // no special messages
  // The 20 text fields stay zero; the 61 names of the four tables follow the 1320-byte header.
  bytes.resize(bytes.size() + kTextFields * kNameField, 0);
  for (const auto* names : tables)
    for (const std::string& name : *names) PutName(bytes, name, kNameField);
  for (int row = 0; row < level.Height(); ++row) {
    for (int column = 0; column < level.Width(); ++column) {
      // Each cell is 48 bytes: kind, crate byte, two zero bytes, falling mask, ten -1 words.
      // Example: an 8 x 10 level gives 80 cells, which is 3840 bytes after the names.
      uint8_t crate = kNoCrate;
      uint32_t falling = 0;
      for (const LevelCellName& cell : level.crates)
        if (cell.row == row && cell.column == column)
          crate = static_cast<uint8_t>(IndexOf(kLevelCrateNames, cell.name));
      for (const LevelCellName& cell : level.falling)
        if (cell.row == row && cell.column == column)
          falling |= 1u << IndexOf(kLevelFallingNames, cell.name);
      bytes.push_back(static_cast<uint8_t>(LevelKindOfLetter(level.rows[row][column])));
      bytes.push_back(crate);
      bytes.push_back(0);
      bytes.push_back(0);
      PutInt32(bytes, static_cast<int32_t>(falling));
      for (int slot = 0; slot < kIdSlots; ++slot) PutInt32(bytes, -1);
    }
  }
  return bytes;
}

// --- Weapon lists ------------------------------------------------------------------------

bool WeaponListTable::Parse(const std::string& text, std::string* error) {
  std::istringstream lines(text);
  int number = 0;
  auto fail = [&](const std::string& why) {
    if (error) *error = "line " + std::to_string(number) + ": " + why;
    return false;
  };
  // True when no list has started yet or the last one has entries; it is checked when the next
  // "weapons" line starts and at the end of the text.
  auto finish = [&]() { return m_lists.empty() || !m_lists.back().entries.empty(); };
  for (std::string raw; std::getline(lines, raw);) {
    ++number;
    bool indented = false;
    const std::string line = Uncommented(raw, &indented);
    std::istringstream in(line);
    std::string word;
    if (!(in >> word)) continue;
    if (indented) {
      if (m_lists.empty()) return fail("an entry before the first weapon list");
      WeaponListEntrySource entry;
      entry.weapon = word;
      // An entry is exactly two words: a weapon and a colour.
      if (!(in >> entry.colour) || !Rest(in).empty())
        return fail("an entry is a weapon and a colour");
      if (IndexOf(kWeaponListNames, entry.weapon) < 0)
        return fail("unknown weapon \"" + entry.weapon + "\"");
      // The colour is a name from kLevelBlockNames, so "Empty" is accepted too.
      if (IndexOf(kLevelBlockNames, entry.colour) < 0)
        return fail("unknown colour \"" + entry.colour + "\"");
      // Checked before the push, so a list holds at most 1000 entries.
      if (m_lists.back().entries.size() >= kMaxEntries)
        return fail("a weapon list has at most 1000 entries");
      m_lists.back().entries.push_back(entry);
    } else if (word == "weapons") {
      if (!finish()) return fail(m_lists.back().file + " has no entries");
      WeaponListSource list;
      if (!(in >> list.file) || !IsFileName(list.file, ".gzw") || !Rest(in).empty())
        return fail("a weapon list is named by one file name ending in .gzw");
      if (Find(list.file)) return fail("a second weapon list " + list.file);
      m_lists.push_back(list);
    } else {
      return fail("unknown keyword \"" + word + "\"");
    }
  }
  if (!finish()) return fail(m_lists.back().file + " has no entries");
  return true;
}

bool WeaponListTable::Load(const std::string& path, std::string* error) {
  return LoadDescription(*this, path, error);
}

const WeaponListSource* WeaponListTable::Find(const std::string& file) const {
  return FindFile(m_lists, file);
}

std::vector<uint8_t> WeaponListFileBytes(const WeaponListSource& list) {
  std::vector<uint8_t> bytes;
  PutInt32(bytes, 1);
  // Four words: 1, the entry count and the sizes of the two name tables; then the names in fields
  // of WeaponList::kNameField bytes; then two bytes per entry.
  PutInt32(bytes, static_cast<int32_t>(list.entries.size()));
  PutInt32(bytes, static_cast<int32_t>(kWeaponListNames.size()));
  PutInt32(bytes, static_cast<int32_t>(kLevelBlockNames.size()));
  for (const std::string& name : kWeaponListNames) PutName(bytes, name, WeaponList::kNameField);
  for (const std::string& name : kLevelBlockNames) PutName(bytes, name, WeaponList::kNameField);
  for (const WeaponListEntrySource& entry : list.entries) {
    // Both indexes were checked by Parse, so each fits in a byte: at most 3 for a weapon and 9 for
    // a colour.
    bytes.push_back(static_cast<uint8_t>(IndexOf(kWeaponListNames, entry.weapon)));
    bytes.push_back(static_cast<uint8_t>(IndexOf(kLevelBlockNames, entry.colour)));
  }
  return bytes;
}

bool WriteLevelFiles(const std::string& sourceFolder, std::string* error) {
  LevelTable levels;
  WeaponListTable lists;
  // Both tables are loaded before any file is written, so a parse error in either writes nothing.
  if (!levels.Load(sourceFolder + "/levels.txt", error) ||
      !lists.Load(sourceFolder + "/weapons.txt", error))
    return false;
  // Files are written in table order; a failed write stops the loop, and the files written before
  // it stay on disk.
  for (const LevelSource& level : levels.Levels())
    if (!WriteDataFile("demo\\levels\\" + level.file, LevelFileBytes(level), error)) return false;
  for (const WeaponListSource& list : lists.Lists())
    if (!WriteDataFile("demo\\levels\\" + list.file, WeaponListFileBytes(list), error))
      return false;
  return true;
}
