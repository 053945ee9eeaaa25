/*
 * The file keeps the current backdrop index and a writable copy of the theme values. Values 1-7
 * and 9 are stored in that copy, while value 8 is read and written through WaterDropletEntity's
 * scene droplet resource. BackdropThemeValue reads the constant row, and GetThemeValue and
 * SetThemeValue use the current values. Numbers outside 1-9 and indices outside 0-12 answer 0 or
 * change nothing.
 */
#include "entities/BackdropTheme.h"

#include <array>

#include "entities/WaterDropletEntity.h"

namespace {

constexpr uint32_t kFirstBackdropResource = 0x20A0001;
constexpr int kLavaBackdrop = 3;
constexpr uint32_t kDroplet = 0x202001C;
constexpr uint32_t kLavaDroplet = 0x202001F;

// Values 1-7 and 9 as every backdrop row has them (8 is the droplet's own).
constexpr std::array<uint32_t, kThemeValueCount> kRowValues = {
    0x2090074, 0x2090069, 0x209006F, 0x2090081, 0x20900D4, 0x20900DB, 0x2020017, 0, 1,
};

// This is the writable copy that SetThemeValue changes and ResetBackdropTheme overwrites with the
// row.
std::array<uint32_t, kThemeValueCount> c_values = kRowValues;

bool IsThemeNumber(int number) { return number >= 1 && number <= kThemeValueCount; }
bool IsBackdrop(int index) { return index >= 0 && index < kBackdropCount; }

}  // namespace

int g_BackdropIndex = kInitialBackdropIndex;

uint32_t BackdropResource(int backdropIndex) {
  return IsBackdrop(backdropIndex) ? kFirstBackdropResource + static_cast<uint32_t>(backdropIndex) : 0;
}

uint32_t BackdropThemeValue(int backdropIndex, int number) {
  if (!IsBackdrop(backdropIndex) || !IsThemeNumber(number)) return 0;
  if (number == kThemeDroplet) return backdropIndex == kLavaBackdrop ? kLavaDroplet : kDroplet;
  // Numbers 1-9 map to slots 0-8. Slot 7 is never read here, because number 8 is diverted before
  // this line.
  return kRowValues[number - 1];
}

uint32_t GetThemeValue(int number) {
  if (!IsThemeNumber(number)) return 0;
  if (number == kThemeDroplet) return WaterDropletEntity::GetSceneDropletResource();
  return c_values[number - 1];
}

void SetThemeValue(int number, uint32_t value) {
  if (!IsThemeNumber(number)) return;
  if (number == kThemeDroplet) {
    WaterDropletEntity::SetSceneDropletResource(value);
    return;
  }
  c_values[number - 1] = value;
}

// The scene droplet resource (value 8) is not reset here.
void ResetBackdropTheme() {
  g_BackdropIndex = kInitialBackdropIndex;
  c_values = kRowValues;
}
