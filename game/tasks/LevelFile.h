// A level file (".gzl"): the wall of cells one level feeds into the play
// field, read whole and then interpreted. Little-endian:
//
//   0     int32 x 10   not read, width (1-32), height (rows), not read x 2,
//                      the name counts: block types (at most 32), falling
//                      objects (32), non-block kinds (32), crate contents
//                      (64), special messages (64)
//   40    20 x 64      text fields the game does not read
//   1320  names        each table's names in 64-byte fields (zero-ended
//                      inside the field), in the order of the counts above
//   then  nSpecial x 64  the special-message values (the first nSpecial
//                      int32 of the area; the rest is skipped)
//   then  width x height x 48  the cells, row 0 first, column 0 first
//
// The first 1320 bytes are the header, of which the reader keeps a copy.
// Row 0 is the top row of the level once every row has come in.
//
// The file's names are matched exactly (case matters) against the game's
// vocabulary, and every cell is rewritten into the game's terms: its kind
// becomes the game's cell kind (0-9 block types, 10 star, 11 crate, 12
// target), its crate contents the game's crate index, its falling set the
// game's falling-object bits. A name the game does not know is reported
// (the load goes on) and what uses it places nothing: its cells get
// kUnknownKind, its crate contents kUnknownCrate (contents code 0), its
// falling bit bit 31, which names no falling object.
//
// Changes from the plain design:
// - The file is checked before anything is taken from it, and refused as a
//   whole with a reason: shorter than its header, tables and cells; a width
//   of 0 or above 32; a height of 0 or less; a name count below 0 or above
//   its limit; a cell kind outside the file's names or a crate index
//   outside its crate names; larger than 16 MiB. The plain design read
//   past the buffer and its tables.
// - The special-message slots of the cells are stored as -1: the game knows
//   no special-message names, and the plain design looked their value up at
//   the not-found index. Nothing reads them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One cell of a level (48 bytes in the file).
struct LevelCell {
  static constexpr size_t kFileSize = 48;
  static constexpr uint8_t kNoCrate = 255;
  // The kind of a cell whose file name the game does not know.
  static constexpr uint8_t kUnknownKind = 255;
  // The crate contents of a name the game does not know (code 0).
  static constexpr uint8_t kUnknownCrate = 254;

  LevelCell() { Reset(); }
  // Empty: kind 0, no crate contents, no falling objects, every id slot -1.
  void Reset();

  uint8_t kind;
  uint8_t crateContents;
  uint32_t falling;
  int32_t reserved[5];
  int32_t special[5];
};

class LevelFile {
 public:
  static constexpr size_t kHeaderSize = 1320;
  static constexpr size_t kNameField = 64;
  static constexpr int kMaxWidth = 32;
  static constexpr uint32_t kMaxFileSize = 16u << 20;
  // The game's cell kinds.
  static constexpr int kEmpty = 0;
  static constexpr int kStar = 10;
  static constexpr int kCrate = 11;
  static constexpr int kTarget = 12;
  // The falling bit of a name the game does not know.
  static constexpr int kUnknownFallingBit = 31;

  // The contents code (CrateEntity::SetContents) of a game crate index; 0
  // for none, unknown or out of range.
  static int CrateContentsCode(int index);

  // What one file's names lacked.
  struct UnknownNames {
    bool blockTypes = false;
    bool fallingObjects = false;
    bool nonBlockTypes = false;
    bool crateContents = false;
    bool specialMessages = false;
    // "    " then one "<what> Type Not Found : <name>\n    " per name.
    std::string text = "    ";
    bool Any() const {
      return blockTypes || fallingObjects || nonBlockTypes || crateContents || specialMessages;
    }
  };

  // Reads and maps a whole file's bytes. False, with the reason and
  // nothing kept, when the file is refused.
  bool Parse(const uint8_t* data, size_t size, std::string* reason);

  int32_t Width() const { return m_width; }
  int32_t Height() const { return m_height; }
  const std::array<uint8_t, kHeaderSize>& Header() const { return m_header; }
  // Width x height cells, row 0 first.
  std::vector<LevelCell>& Cells() { return m_cells; }
  const std::vector<LevelCell>& Cells() const { return m_cells; }
  const UnknownNames& Unknowns() const { return m_unknowns; }

 private:
  std::array<uint8_t, kHeaderSize> m_header{};
  int32_t m_width = 0;
  int32_t m_height = 0;
  std::vector<LevelCell> m_cells;
  UnknownNames m_unknowns;
};
