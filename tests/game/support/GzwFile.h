// The bytes of a weapon-list file (".gzw"), for the tests of the weapon
// list and of what draws from it: the header, the weapon and colour names in
// their 64-byte fields and the entries, with counts that a test may write
// wrong on purpose.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "GameFileBytes.h"
#include "tasks/WeaponList.h"

// The bytes of a weapon-list file.
struct GzwFile {
  int32_t version = 1;
  std::vector<std::string> weapons;
  std::vector<std::string> colours;
  std::vector<std::pair<int, int>> entries;
  // Counts written instead of the real ones.
  std::optional<int32_t> entryCount;
  std::optional<int32_t> weaponCount;
  std::optional<int32_t> colourCount;

  std::string Bytes() const {
    std::string bytes;
    auto put = [&](int32_t value) { AppendInt32LE(bytes, value); };
    put(version);
    put(entryCount.value_or(static_cast<int32_t>(entries.size())));
    put(weaponCount.value_or(static_cast<int32_t>(weapons.size())));
    put(colourCount.value_or(static_cast<int32_t>(colours.size())));
    for (const auto* names : {&weapons, &colours}) {
      for (const std::string& name : *names) {
        std::string field = name;
        field.resize(WeaponList::kNameField, '\0');
        bytes += field;
      }
    }
    for (const auto& [weapon, colour] : entries) {
      bytes += static_cast<char>(weapon);
      bytes += static_cast<char>(colour);
    }
    return bytes;
  }
};
