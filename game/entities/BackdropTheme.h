// The backdrop of the play field and its theme: the current backdrop index
// (0 to 12, 3 at program start) and the nine program-wide theme values that
// applying a backdrop publishes (the Game Logic Task's backdrop table) and
// that the land, the land blocks, the water, the fish and the front end
// read:
//   1-6  the land blocks' sprite resources (the Game Logic Task sets their
//        bins and depth states when it applies a backdrop)
//   7    the water's gradient resource (0x2020017, the tropical sea)
//   8    the droplet sprite of the scene's splashes; this value is the
//        splashes' own record (WaterDropletEntity's scene droplet resource),
//        not a copy of it
//   9    the sea-life variant that new fish take (1)
// The front end writes values 7 and 9 for its own screens. Every backdrop
// row shares values 1-7 and 9, so those start as the rows' values;
// ResetGameStatics puts index and values back to their start.
#pragma once

#include <cstdint>

enum BackdropThemeValue : int {
  kThemeBlockSprite = 1,  // first of the six block sprites, values 1-6
  kThemeWaterGradient = 7,
  kThemeDroplet = 8,
  kThemeSeaLifeVariant = 9,
};

constexpr int kBackdropCount = 13;
constexpr int kInitialBackdropIndex = 3;
constexpr int kThemeValueCount = 9;

// The current backdrop, 0 to 12.
extern int g_BackdropIndex;

// The backdrop table: the bitmap resource of a backdrop (0x20A0001 + the
// index) and its row's theme value 1 to 9 (0 for another number, or for an
// index outside 0-12). Every row has the same values but 8: row 3 throws
// lava drops (0x202001F), the others water droplets (0x202001C).
uint32_t BackdropResource(int backdropIndex);
uint32_t BackdropThemeValue(int backdropIndex, int number);

// The current theme value 1 to 9; 0 for any other number.
uint32_t GetThemeValue(int number);
// Sets theme value 1 to 9 (8 sets the scene's droplet resource); other
// numbers change nothing.
void SetThemeValue(int number, uint32_t value);

// Program start: backdrop 3 and the values every row shares.
void ResetBackdropTheme();
