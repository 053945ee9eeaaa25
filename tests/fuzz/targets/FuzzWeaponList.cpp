// Weapon-list files (".gzw"): the input is "demo\levels\fuzz.gzw" loaded
// into the weapon list as the Game Logic Task loads a script's list, and
// every entry is then drawn by index as the characters draw them: a weapon
// type is one of the four weapons or 0 (an unknown one), and an entry's
// colour comes from the file's colour names or is 255.
#include <string>

#include "FuzzEngine.h"
#include "FuzzSupport.h"
#include "GzwFile.h"
#include "tasks/WeaponList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zuvfuzz::StartEngine();
  zuvfuzz::WriteFile("demo/levels/fuzz.gzw", data, size);
  static WeaponList* c_list = new WeaponList;
  WeaponList& list = *c_list;
  list.LoadFile("demo\\levels\\fuzz.gzw");
  const size_t count = list.GetEntries().size();
  for (size_t index = 0; index <= count && index < 4096; ++index) {
    int colour = -1;
    const int type = list.GetWeapon(static_cast<unsigned>(index), &colour);
    const bool known = type == 0 || type == WeaponList::kBazooka || type == WeaponList::kShotgun ||
                       type == WeaponList::kGrenade || type == WeaponList::kDynamite;
    if (!known || (count == 0 && (type != 0 || colour != -1))) __builtin_trap();
  }
  return 0;
}

zuvfuzz::Seeds ZuvFuzzSeeds() {
  GzwFile every;
  every.weapons = {"Bazooka", "Grenade", "Dynamite", "Shotgun", "Laser"};
  every.colours = {"Empty", "Yellow", "Red", "Green", "Purple", "Orange", "Grey", "Rainbow", "Pin", "Bouncy", "red"};
  every.entries = {{0, 2}, {1, 3}, {2, 0}, {3, 5}, {4, 1}, {0, 10}, {7, 40}};
  GzwFile version0 = every;
  version0.version = 0;
  version0.entries = {{3, 9}};
  GzwFile version2;
  version2.version = 2;
  GzwFile wrongCounts = every;
  wrongCounts.entryCount = 100;
  wrongCounts.weaponCount = 40;
  return {{"every-name.gzw", every.Bytes()},
          {"version-0.gzw", version0.Bytes()},
          {"version-2.gzw", version2.Bytes()},
          {"wrong-counts.gzw", wrongCounts.Bytes()}};
}
