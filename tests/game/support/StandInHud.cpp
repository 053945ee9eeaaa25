#include "StandInHud.h"

#include <algorithm>
#include <string>

#include "entities/WeaponHudRecord.h"

namespace {
std::string Vector(const ZVector3& v) {
  return JournalNumber(v.x) + " " + JournalNumber(v.y) + " " + JournalNumber(v.z);
}
}  // namespace

void StandInHealthBar::SetMaximum(int value) {
  maximum = value;
  Record("SetMaximum " + std::to_string(value));
}

void StandInHealthBar::SetHealth(int value) {
  // Records the raw value but stores it clamped: maximum 120 and SetHealth 150 keep 120, and a
  // negative maximum clamps every value to 0.
  health = std::clamp(value, 0, std::max(maximum, 0));
  Record("SetHealth " + std::to_string(value));
}

void StandInWeaponPanel::Setup(float x, float y, float z) {
  Record("Setup " + Vector(ZVector3(x, y, z)));
  // Every call is recorded, but only the first one moves the anchor.
  if (setUp) return;
  setUp = true;
  anchor.Set(x, y, z);
}

void StandInWeaponPanel::Place(float x, float y, float z) {
  anchor.Set(x, y, z);
  m_position = anchor;
  Record("Place " + Vector(anchor));
}

void StandInWeaponPanel::Refresh(const WeaponHudRecord& update) {
  Record("Refresh " + std::to_string(update.side) + " " + std::to_string(update.heldType));
}

void StandInTitleLetters::SetHome(const ZVector3& position) {
  m_position = position;
  Record("SetHome " + Vector(position));
}

void StandInTitleLetters::LightLetter(unsigned letter) {
  // Only the low 8 bits count, so 258 records and lights letter 2; 5 and up are recorded without
  // lighting.
  letter &= 0xFFu;
  Record("LightLetter " + std::to_string(letter));
  if (letter < 5) lit[letter] = true;
}

void StandInTitleLetters::ResetLetters() {
  Record("ResetLetters");
  for (bool& on : lit) on = false;
}

void UseHudStandIns(StandInScope& scope) {
  scope.Use<StandInScore>({StandInScore::kTypeId, StandInScore::kCounterTypeId});
  scope.Use<StandInHealthBar>({1614});
  scope.Use<StandInWeaponPanel>({1312});
  scope.Use<StandInTitleLetters>({1325});
}
