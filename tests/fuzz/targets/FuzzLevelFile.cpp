// Level files (".gzl"): the input is a whole file as the Land Task reads it.
// The reader checks it and maps its names; an accepted level's cells are
// then walked as the land places them (kinds, crate contents codes, falling
// objects), so every cell the reader keeps must be in range.
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "GzlFile.h"
#include "tasks/LevelFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LevelFile level;
  std::string reason;
  if (!level.Parse(data, size, &reason)) {
    if (reason.empty()) std::abort();
    return 0;
  }
  const size_t cells = static_cast<size_t>(level.Width()) * static_cast<size_t>(level.Height());
  if (level.Width() < 1 || level.Width() > LevelFile::kMaxWidth || level.Height() < 1 ||
      level.Cells().size() != cells) {
    std::abort();
  }
  unsigned sum = 0;
  for (const LevelCell& cell : level.Cells()) {
    if (cell.kind > LevelFile::kTarget && cell.kind != LevelCell::kUnknownKind) std::abort();
    sum += static_cast<unsigned>(LevelFile::CrateContentsCode(cell.crateContents));
    sum += cell.falling & 0xFFF;
  }
  return static_cast<int>(sum & 0);
}

zuvfuzz::Seeds ZuvFuzzSeeds() {
  zuvfuzz::Seeds seeds;
  GzlFile plain = GzlFile::FromRows({{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {0, 1, 0, 1}});
  plain.cells[10].crate = 1;
  plain.cells[3].falling = 0b101;
  seeds.push_back({"plain.gzl", plain.Bytes()});

  GzlFile names = GzlFile::FromRows({{0, 1, 2}, {3, 4, 5}});
  names.blockTypes = {"Purple", "Lilac", "Empty"};
  names.nonBlockTypes = {"Crate", "Anvil", "Star"};
  names.crateContents = {"Bazooka(Red)", "Marmalade"};
  names.specialMessages = {"Wave", "Storm"};
  names.cells[3].crate = 1;
  names.cells[4].crate = 0;
  names.cells[5].falling = 0xFFFFFFFF;
  seeds.push_back({"names.gzl", names.Bytes()});

  GzlFile wide = GzlFile::FromRows({std::vector<int>(32, 8), std::vector<int>(32, 7)});
  seeds.push_back({"wide.gzl", wide.Bytes()});

  GzlFile cut = plain;
  cut.cutAt = 1400;
  seeds.push_back({"cut.gzl", cut.Bytes()});
  return seeds;
}
