// The wave grid of a water entity, as the water's collision shape and the
// height queries read it: rows x columns wave heights, row-major (a row runs
// along x, the rows go along z), over a surface of width x depth play-field
// units, raised by the water's level (an offset above the water entity's
// y). The water entity owns the heights; the collision shape only points at
// the record.
#pragma once

#include <cstdint>

struct WaterHeightField {
  float* heights = nullptr;
  float width = 0.0f;
  float depth = 0.0f;
  float level = 0.0f;
  uint16_t columns = 0;
  uint16_t rows = 0;
  // The highest and lowest wave height after the last simulation step.
  float highest = 0.0f;
  float lowest = 0.0f;

  // Whether there is a grid to read (a water entity before its Init has
  // none).
  bool HasGrid() const {
    return heights != nullptr && columns > 0 && rows > 0 && width > 0.0f && depth > 0.0f;
  }
  float Height(int row, int column) const { return heights[row * columns + column]; }
};
