/*
 * Holds the weapon sequence as a vector of type and colour pairs. FillRandom and LoadFile each
 * replace the whole vector, and GetWeapon reads it by a wrapping index. LoadFile checks the
 * header, both name tables and every entry index before adding any entry, so any rejected file
 * leaves the list empty.
 */
#include "tasks/WeaponList.h"

#include <cstring>

#include "ZuvLog.h"
#include "tasks/GameFileReader.h"
#include "win/kernel.h"

namespace {

// A name's position is its number: LoadFile's switch maps weapons 0 to 3, and colours keep their
// index, so "Red" becomes 2.
const char* const kWeaponNames[] = {"Bazooka", "Grenade", "Dynamite", "Shotgun"};
const char* const kColourNames[] = {"Empty",  "Yellow", "Red",     "Green", "Purple",
                                    "Orange", "Grey",   "Rainbow", "Pin",   "Bouncy"};

// The number of the name in the list, or 255. The field need not hold a
// terminator: at most its 64 bytes are compared.
template <size_t N>
int NameNumber(const char* const (&names)[N], const uint8_t* field) {
  // Capping the length at the field size means an unterminated field compares all 64 bytes.
  // Comparing lengths first stops "Red" from matching a field holding "Redx".
  const size_t length = strnlen(reinterpret_cast<const char*>(field), WeaponList::kNameField);
  for (size_t i = 0; i < N; ++i) {
    if (std::strlen(names[i]) == length && std::memcmp(names[i], field, length) == 0) {
      return static_cast<int>(i);
    }
  }
  return WeaponList::kUnknownName;
}

void LogDamaged(const char* path) {
  g_GlobalApp_LogContext.Error() << "*** Error opening weapon file - damaged file! (" << path
                                 << ")\n";
}

}  // namespace

WeaponList::WeaponList() { FillRandom(30); }

WeaponList::~WeaponList() = default;

void WeaponList::FillRandom(int count) {
  // Maps rand() % 5 onto colour numbers, so a draw of 0 gives colour 2.
  static const int32_t kColourOfDraw[5] = {2, 3, 1, 4, 5};
  m_entries.clear();
  for (int i = 0; i < count; ++i) {
    m_entries.push_back({kBazooka, kColourOfDraw[zwin_rand() % 5]});
  }
}

int WeaponList::GetWeapon(unsigned index, int* colour) const {
  // For an empty list, *colour is left untouched.
  if (m_entries.empty()) return 0;
  // Example: with 30 entries, index 31 reads entry 1.
  const WeaponListEntry& entry = m_entries[index % m_entries.size()];
  if (colour) *colour = entry.colour;
  return entry.type;
}

void WeaponList::LoadFile(const char* path) {
  m_entries.clear();
  std::vector<uint8_t> bytes;
  const GameFileRead read = ReadGameFile(path, kMaxFileSize, bytes);
  // A file that cannot be opened, or has no bytes, reads as version 1
  // without entries.
  if (read == GameFileRead::kMissing || read == GameFileRead::kUnreadable || (read == GameFileRead::kRead && bytes.empty())) return;
  GameBytesReader reader(bytes.data(), bytes.size());
  int32_t version = 0;
  int32_t entryCount = 0;
  int32_t weaponNames = 0;
  int32_t colourNames = 0;
  // A read flagged as damaged is rejected even when its header parses.
  if (read == GameFileRead::kDamaged || !reader.Int(&version) || !reader.Int(&entryCount) ||
      !reader.Int(&weaponNames) || !reader.Int(&colourNames)) {
    LogDamaged(path);
    return;
  }
  if (version != 0 && version != 1) {
    g_GlobalApp_LogContext.Info() << "*** Error opening weapon file - invalid file version! ("
                                  << version << ")\n";
    return;
  }
  const uint8_t* names = nullptr;
  const uint8_t* pairs = nullptr;
  // Counts are checked non-negative and within the table limits before the size_t products. W = 2
  // and K = 3 need 320 name bytes, and N = 10 needs 20 pair bytes.
  if (entryCount < 0 || weaponNames < 0 || weaponNames > kMaxWeaponNames || colourNames < 0 ||
      colourNames > kMaxColourNames ||
      !reader.Bytes(&names, static_cast<size_t>(kNameField) * (weaponNames + colourNames)) ||
      !reader.Bytes(&pairs, 2 * static_cast<size_t>(entryCount))) {
    LogDamaged(path);
    return;
  }
  // The tables are sized for the maximum counts but filled only up to W and K; the index check
  // below keeps every lookup inside the filled part.
  int weaponOfName[kMaxWeaponNames];
  int colourOfName[kMaxColourNames];
  for (int i = 0; i < weaponNames; ++i, names += kNameField) {
    weaponOfName[i] = NameNumber(kWeaponNames, names);
  }
  for (int i = 0; i < colourNames; ++i, names += kNameField) {
    colourOfName[i] = NameNumber(kColourNames, names);
  }
  // This separate pass rejects a bad index before any entry is added.
  for (int32_t i = 0; i < entryCount; ++i) {
    if (pairs[2 * i] >= weaponNames || pairs[2 * i + 1] >= colourNames) {
      LogDamaged(path);
      return;
    }
  }

  m_entries.reserve(static_cast<size_t>(entryCount));
  for (int32_t i = 0; i < entryCount; ++i) {
    const int weapon = weaponOfName[pairs[2 * i]];
    const int colour = colourOfName[pairs[2 * i + 1]];
    switch (weapon) {
      case 0: m_entries.push_back({kBazooka, colour}); break;
      case 1: m_entries.push_back({kGrenade, colour}); break;
      // Dynamite's colour index is ignored and set to 0.
      case 2: m_entries.push_back({kDynamite, 0}); break;
      case 3: m_entries.push_back({kShotgun, colour}); break;
      // An unknown weapon name, numbered 255, is logged and dropped, while an unknown colour is
      // kept as 255.
      default:
        g_GlobalApp_LogContext.Info() << "Unknown weapon type found in weapon list! (" << weapon
                                      << ")\n";
        break;
    }
  }
}
