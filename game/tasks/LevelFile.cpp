/*
 * Checks a level file's bytes, maps each of its name tables onto the game's fixed vocabulary, then
 * rewrites every 48-byte cell into the game's terms. FieldName reads a 64-byte name, and MapName
 * turns it into a game index, giving one map per table that is indexed by the file's name index.
 * Parse builds everything in locals and only replaces the object's header, size, cells and unknown
 * names once every check has passed.
 */
#include "tasks/LevelFile.h"

#include <cstring>
#include <iterator>
#include <utility>

#include "ZuvLittleEndian.h"

namespace {

// The game's vocabulary.
constexpr const char* kBlockTypeNames[] = {"Empty",  "Yellow", "Red",     "Green", "Purple",
                                           "Orange", "Grey",   "Rainbow", "Pin",   "Bouncy"};
constexpr const char* kNonBlockNames[] = {"Star", "Crate", "Target"};
constexpr const char* kFallingNames[] = {"Cannonball", "Proximity Mine", "Sailor's Delight",
                                         "Fused Mine", "Sponge",         "Fish Food",
                                         "Net",        "H",              "A",
                                         "V",          "O",              "C"};
struct CrateContents {
  const char* name;
  int code;
};
// A name's position in this table is the game's crate index stored in a cell, and code is what
// CrateContentsCode returns for it.
constexpr CrateContents kCrateContents[] = {
    {"Shield", 51},           {"Boat Repair", 48},       {"Fish Food", 49},
    {"Piranha", 26},          {"Reverse Controls", 45},  {"Sailors Delight", 50},
    {"Sea Monster", 43},      {"Time Stands Still", 46}, {"Water Balance", 47},
    {"Weather Balloon", 44},  {"Mine", 75},              {"Bazooka(Red)", 54},
    {"Bazooka(Green)", 55},   {"Bazooka(Purple)", 56},   {"Bazooka(Orange)", 57},
    {"Bazooka(Yellow)", 58},  {"Shotgun(Red)", 59},      {"Shotgun(Green)", 60},
    {"Shotgun(Purple)", 61},  {"Shotgun(Orange)", 62},   {"Shotgun(Yellow)", 63},
    {"Grenade(Red)", 64},     {"Grenade(Green)", 65},    {"Grenade(Purple)", 66},
    {"Grenade(Orange)", 67},  {"Grenade(Yellow)", 68},   {"Dynamite(Red)", 69},
    {"Dynamite(Green)", 70},  {"Dynamite(Purple)", 71},  {"Dynamite(Orange)", 72},
    {"Dynamite(Yellow)", 73}, {"LaserBeam", 74},         {"Torpedo", 53},
    {"Speed Up", 3},          {"Double Damage", 52},     {"Ghost Crates", 12},
};

// The tables of names in the file, in their order.
enum Table { kBlockTable, kFallingTable, kNonBlockTable, kCrateTable, kSpecialTable, kTables };
// Upper bounds on the five name counts, in Table order.
constexpr int32_t kLimits[kTables] = {32, 32, 32, 64, 64};
constexpr const char* kNotFound[kTables] = {
    "Block Type Not Found : ", "Falling Object Type Not Found : ",
    "Non-block Type Not Found : ", "Crate Contents Type Not Found : ",
    "Special Message Name Not Found : "};
// The five counts are the int32 values at bytes 20, 24, 28, 32 and 36.
constexpr size_t kCountsOffset = 20;

// A name field: its bytes up to the first zero (all 64 without one).
std::string FieldName(const uint8_t* field) {
  // The search is bounded to the field, so a name without a zero stops at 64 bytes and never reads
  // into the next field.
  const void* end = std::memchr(field, 0, LevelFile::kNameField);
  const size_t length =
      end ? static_cast<size_t>(static_cast<const uint8_t*>(end) - field) : LevelFile::kNameField;
  return std::string(reinterpret_cast<const char*>(field), length);
}

// The index of the last entry of the table equal to the name, or -1.
template <class Names, class NameOf>
int MapName(const std::string& name, const Names& names, NameOf nameOf) {
  int found = -1;
  for (size_t i = 0; i < std::size(names); ++i) {
    if (name == nameOf(names[i])) found = static_cast<int>(i);
  }
  return found;
}

const char* Plain(const char* name) { return name; }
const char* CrateName(const CrateContents& contents) { return contents.name; }

}  // namespace

void LevelCell::Reset() {
  kind = 0;
  crateContents = kNoCrate;
  falling = 0;
  for (int32_t& id : reserved) id = -1;
  for (int32_t& slot : special) slot = -1;
}

int LevelFile::CrateContentsCode(int index) {
  // kUnknownCrate (254) and kNoCrate (255) both lie past the 36 entries, so they yield 0.
  if (index < 0 || index >= static_cast<int>(std::size(kCrateContents))) return 0;
  return kCrateContents[index].code;
}

bool LevelFile::Parse(const uint8_t* data, size_t size, std::string* reason) {
  auto refuse = [&](const char* why) {
    if (reason) *reason = why;
    return false;
  };
  // The size cap is checked before anything else, so the later uint64 sums stay small.
  if (size > kMaxFileSize) return refuse("file too large");
  if (!data || size < kHeaderSize) return refuse("file shorter than its header");
  const int32_t width = ZuvLoadLE<int32_t>(data + 4);
  const int32_t height = ZuvLoadLE<int32_t>(data + 8);
  if (width < 1 || width > kMaxWidth) return refuse("width outside 1 to 32");
  if (height < 1) return refuse("no rows");
  int32_t counts[kTables];
  for (int t = 0; t < kTables; ++t) {
    counts[t] = ZuvLoadLE<int32_t>(data + kCountsOffset + 4 * t);
    if (counts[t] < 0 || counts[t] > kLimits[t]) return refuse("name count outside its limit");
  }
  // Every size below is bounded by the checks above, the cells by the file
  // size, so the sums cannot overflow.
  uint64_t names = 0;
  for (int32_t count : counts) names += static_cast<uint64_t>(count);
  const uint64_t valuesAt = kHeaderSize + names * kNameField;
  const uint64_t cellsAt = valuesAt + static_cast<uint64_t>(counts[kSpecialTable]) * kNameField;
  const uint64_t cellCount = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  // cellsAt is compared first so that size - cellsAt cannot wrap. Dividing instead of multiplying
  // avoids overflow. For example, counts 10, 12, 3, 36 and 0 give 61 names, so cellsAt is 1320 +
  // 61 × 64 = 5224, and 8 × 20 cells then need 7680 more bytes.
  if (cellsAt > size || cellCount > (size - cellsAt) / LevelCell::kFileSize) {
    return refuse("file shorter than its tables and cells");
  }

  // The maps from the file's names to the game's tables.
  UnknownNames unknowns;
  bool* const unknownFlags[kTables] = {&unknowns.blockTypes, &unknowns.fallingObjects,
                                       &unknowns.nonBlockTypes, &unknowns.crateContents,
                                       &unknowns.specialMessages};
  // maps[t][i] is the game index of the file's name i in table t, or -1.
  std::vector<int> maps[kTables];
  const uint8_t* field = data + kHeaderSize;
  for (int t = 0; t < kTables; ++t) {
    // field walks all five tables back to back. Special-message names match none of the branches
    // below, so they always map to -1 and are always reported.
    for (int32_t i = 0; i < counts[t]; ++i, field += kNameField) {
      const std::string name = FieldName(field);
      int mapped = -1;
      if (t == kBlockTable) mapped = MapName(name, kBlockTypeNames, Plain);
      if (t == kFallingTable) mapped = MapName(name, kFallingNames, Plain);
      if (t == kNonBlockTable) mapped = MapName(name, kNonBlockNames, Plain);
      if (t == kCrateTable) mapped = MapName(name, kCrateContents, CrateName);
      maps[t].push_back(mapped);
      if (mapped < 0) {
        unknowns.text += kNotFound[t] + name + "\n    ";
        *unknownFlags[t] = true;
      }
    }
  }

  // Cells are filled in a local vector, so a refusal partway through leaves the previous level
  // intact.
  std::vector<LevelCell> cells(static_cast<size_t>(cellCount));
  const uint8_t* in = data + cellsAt;
  for (LevelCell& cell : cells) {
    const int kind = in[0];
    const int crate = in[1];
    // A kind first indexes the block names and then the non-block names. With 10 block names, kind
    // 11 is non-block name 1.
    if (kind >= counts[kBlockTable] + counts[kNonBlockTable]) {
      return refuse("cell kind outside the file's names");
    }
    if (crate != LevelCell::kNoCrate && crate >= counts[kCrateTable]) {
      return refuse("crate contents outside the file's names");
    }
    int mapped = kind < counts[kBlockTable] ? maps[kBlockTable][kind]
                                            : maps[kNonBlockTable][kind - counts[kBlockTable]];
    // Non-block game indices 0-2 are shifted to kinds 10-12, so "Crate" (index 1) becomes kCrate,
    // 11.
    if (mapped >= 0 && kind >= counts[kBlockTable]) mapped += kStar;
    cell.kind = mapped < 0 ? LevelCell::kUnknownKind : static_cast<uint8_t>(mapped);
    if (crate != LevelCell::kNoCrate) {
      const int contents = maps[kCrateTable][crate];
      cell.crateContents = contents < 0 ? LevelCell::kUnknownCrate : static_cast<uint8_t>(contents);
    }
    // Bit i of bytes 4-7 refers to the file's falling name i. It is moved to that name's game bit,
    // and set bits past the count or with unknown names all land on bit 31.
    const uint32_t fileFalling = ZuvLoadLE<uint32_t>(in + 4);
    for (int bit = 0; bit < 32; ++bit) {
      if (!(fileFalling & (1u << bit))) continue;
      const int game = bit < counts[kFallingTable] ? maps[kFallingTable][bit] : -1;
      cell.falling |= 1u << (game < 0 ? kUnknownFallingBit : game);
    }
    // Bytes 8-27 fill reserved, bytes 28-47 are skipped, and special keeps the -1 values from
    // Reset.
    for (int i = 0; i < 5; ++i) cell.reserved[i] = ZuvLoadLE<int32_t>(in + 8 + 4 * i);
    in += LevelCell::kFileSize;
  }

  // This is reached only after every cell is accepted, so the object is either fully replaced or
  // left untouched.
  std::memcpy(m_header.data(), data, kHeaderSize);
  m_width = width;
  m_height = height;
  m_cells = std::move(cells);
  m_unknowns = std::move(unknowns);
  return true;
}
