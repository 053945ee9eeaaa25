// The bytes of a level file (".gzl"), for the tests of the Land Task and
// the level-file reader's fuzz seeds: the header with its counts, the name
// tables in their 64-byte fields, the special-message values and the cells.
// By default the tables hold the game's own block-type names in the game's
// order and "Star", "Crate", "Target" after them, so a cell's kind in the
// file is its game kind (0-12). Counts, width and height may be written
// wrong on purpose, and the file cut short.
//
//   GzlFile level = GzlFile::FromRows({{1, 2, 3}, {0, 8, 0}});
//   level.cells[4].crate = 0;
//   folder.Write("demo/levels/a.gzl", level.Bytes());
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "GameFileBytes.h"

struct GzlFile {
  struct Cell {
    uint8_t kind = 0;
    uint8_t crate = 255;
    uint32_t falling = 0;
  };

  int32_t width = 0;
  int32_t height = 0;
  std::vector<std::string> blockTypes = {"Empty",  "Yellow", "Red",     "Green", "Purple",
                                         "Orange", "Grey",   "Rainbow", "Pin",   "Bouncy"};
  std::vector<std::string> fallingObjects = {"Cannonball", "Net", "H"};
  std::vector<std::string> nonBlockTypes = {"Star", "Crate", "Target"};
  std::vector<std::string> crateContents = {"Shield", "Torpedo", "Ghost Crates"};
  std::vector<std::string> specialMessages;
  // Width x height, row 0 first.
  std::vector<Cell> cells;
  // Written instead of the real values.
  std::optional<int32_t> widthField;
  std::optional<int32_t> heightField;
  std::optional<int32_t> counts[5];
  // The file ends after this many bytes.
  std::optional<size_t> cutAt;

  // A level of the rows' kinds (all rows as wide as the first).
  static GzlFile FromRows(const std::vector<std::vector<int>>& rows) {
    GzlFile file;
    file.height = static_cast<int32_t>(rows.size());
    file.width = rows.empty() ? 0 : static_cast<int32_t>(rows[0].size());
    for (const std::vector<int>& row : rows) {
      for (int kind : row) {
        Cell cell;
        cell.kind = static_cast<uint8_t>(kind);
        file.cells.push_back(cell);
      }
    }
    return file;
  }

  std::string Bytes() const {
    std::string bytes;
    auto put = [&](int32_t value) { AppendInt32LE(bytes, value); };
    const std::vector<std::string>* tables[5] = {&blockTypes, &fallingObjects, &nonBlockTypes,
                                                 &crateContents, &specialMessages};
    put(1);
    put(widthField.value_or(width));
    put(heightField.value_or(height));
    put(20);
    put(5);
    for (int t = 0; t < 5; ++t) put(counts[t].value_or(static_cast<int32_t>(tables[t]->size())));
    bytes.append(20 * 64, '\0');
    for (const auto* names : tables) {
      for (const std::string& name : *names) {
        std::string field = name;
        field.resize(64, '\0');
        bytes += field;
      }
    }
    // The special-message values: one per name, then the rest of the area.
    for (size_t i = 0; i < specialMessages.size(); ++i) put(static_cast<int32_t>(i));
    bytes.append(specialMessages.size() * 60, '\0');
    for (const Cell& cell : cells) {
      bytes += static_cast<char>(cell.kind);
      bytes += static_cast<char>(cell.crate);
      bytes.append(2, '\0');
      put(static_cast<int32_t>(cell.falling));
      for (int i = 0; i < 10; ++i) put(-1);
    }
    if (cutAt && *cutAt < bytes.size()) bytes.resize(*cutAt);
    return bytes;
  }
};
