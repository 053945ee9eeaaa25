// The weapon list: the sequence of weapons that the characters are handed
// during a round, each a weapon entity type and a colour, drawn by a
// running index that wraps. The application owns one (g_WeaponList). It
// starts as 30 random bazookas; the RANDOMWEAPONS script message refills it
// at random and LoadFile reads a weapon-list file (".gzw").
//
// ".gzw" files, little-endian: version (int32, 0 or 1), entry count N,
// weapon-name count W (at most 32), colour-name count K (at most 16), then
// W and K names each in a 64-byte field (zero-terminated), then N entries
// of two bytes: weapon-name index and colour-name index. Names are matched
// exactly: weapons "Bazooka", "Grenade", "Dynamite", "Shotgun"; colours the
// block names "Empty", "Yellow", ... "Bouncy" (255 when a colour name is
// unknown). Dynamite always takes colour 0.
//
// Changes from the plain design:
// - A file with more than 32 weapon names or 16 colour names, a negative
//   count, an entry index at or beyond its name count, or fewer bytes than
//   its header announces is rejected with one log line and leaves the list
//   empty (the plain design overran its name tables or read past them).
// - An entry whose weapon name is unknown is logged (as before) and dropped
//   instead of keeping an unset entry.
#pragma once

#include <cstdint>
#include <vector>

struct WeaponListEntry {
  int32_t type;    // weapon entity type: 1302 bazooka, 1304 shotgun, 1305 grenade, 1307 dynamite
  int32_t colour;  // block colour 0-9, or 255 for an unknown colour name

  bool operator==(const WeaponListEntry&) const = default;
};

class WeaponList {
 public:
  static constexpr int kBazooka = 1302;
  static constexpr int kShotgun = 1304;
  static constexpr int kGrenade = 1305;
  static constexpr int kDynamite = 1307;
  static constexpr int kMaxWeaponNames = 32;
  static constexpr int kMaxColourNames = 16;
  static constexpr int kNameField = 64;
  static constexpr int kUnknownName = 255;
  // The largest file LoadFile reads.
  static constexpr uint32_t kMaxFileSize = 16u << 20;

  // FillRandom(30).
  WeaponList();
  virtual ~WeaponList();
  WeaponList(const WeaponList&) = delete;
  WeaponList& operator=(const WeaponList&) = delete;

  // Replaces the list with `count` bazookas of random colours (the
  // runtime's rand() mod 5: red, green, yellow, purple, orange).
  void FillRandom(int count);
  // Empties the list (a game start does; its mode's script fills it).
  void Clear() { m_entries.clear(); }
  // The weapon type of the entry at index modulo the entry count, storing
  // its colour; 0 (and nothing stored) for an empty list.
  int GetWeapon(unsigned index, int* colour) const;
  // Replaces the list with the file's entries (see above). A file that
  // cannot be opened leaves the list empty.
  void LoadFile(const char* path);

  const std::vector<WeaponListEntry>& GetEntries() const { return m_entries; }

 private:
  std::vector<WeaponListEntry> m_entries;
};
