// The play field's shared numbers: its edges (x from -320 to 320, y from
// -240 to 240, z towards the camera), the squash factor, the process-wide
// vertical scale of the play field (the block y-scale: 1.0 unless a
// game-mode script changes it), by which the land blocks, the land's rows
// and the water's level limits scale heights, and the block baseline, the
// y of the land's row 0 (200.0 at scale 1.0). The game-mode event
// SETBLOCKYSCALE sets both together (baseline = 320 - 120 x scale).
#pragma once

constexpr float kPlayFieldLeft = -320.0f;
constexpr float kPlayFieldRight = 320.0f;
constexpr float kPlayFieldFloorY = -240.0f;
constexpr float kPlayFieldTopY = 240.0f;

constexpr float kDefaultBlockBaseline = 200.0f;

extern float g_PlayFieldSquash;
extern float g_BlockBaseline;
