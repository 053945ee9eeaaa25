// The play field's shared numbers: its edges (x from -320 to 320, y from
// -240 to 240, z towards the camera) and the squash factor, the
// process-wide vertical scale of the play field (1.0 unless a game-mode
// script changes it; the Land Task writes it) by which the land blocks and
// the water's level limits scale heights.
#pragma once

constexpr float kPlayFieldLeft = -320.0f;
constexpr float kPlayFieldRight = 320.0f;
constexpr float kPlayFieldFloorY = -240.0f;
constexpr float kPlayFieldTopY = 240.0f;

extern float g_PlayFieldSquash;
