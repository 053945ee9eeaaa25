// The game's text tables and their converters: the input's first byte picks
// the table and the rest is its text (8-bit or UTF-16 with a byte-order
// mark, read through the text-file reader), converted into an empty store
// as the start-up converts it: 0 "boats.txt", 1 "chars.txt", 2
// "tweakme.txt", 3 "hiscore.txt", 4 "controls.txt", 5 "controlsps2.txt",
// 6-12 "unilang.txt" for the language codes 1, 2, 3, 4, 5, 8 and 9. What a
// converter took is saved as its ".dat" file, as the start-up does, and must
// read back into a fresh store whole.
#include <string>

#include "FuzzEngine.h"
#include "FuzzGame.h"
#include "FuzzSupport.h"
#include "tasks/GameDataStore.h"

namespace {

constexpr const char* kTables[] = {"boats.txt",    "chars.txt",       "tweakme.txt", "hiscore.txt",
                                   "controls.txt", "controlsps2.txt", "unilang.txt"};
constexpr int kLanguageCodes[] = {1, 2, 3, 4, 5, 8, 9};
constexpr char kDat[] = "demo\\data\\converted.dat";

bool Convert(GameDataStore& store, int which) {
  switch (which) {
    case 0: return store.ImportBoatsText(kTables[0]);
    case 1: return store.ImportCharsText(kTables[1]);
    case 2: return store.ImportTweakText(kTables[2]);
    case 3: return store.ImportHiScoreText(kTables[3]);
    case 4: return store.ImportControlsText(kTables[4], false);
    case 5: return store.ImportControlsText(kTables[5], true);
    default: return store.ImportLanguageText(kTables[6], kLanguageCodes[which - 6]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zuvfuzz::StartEngine();
  static const bool c_folder = [] {
    zuvfuzz::WriteFile("demo/data/converted.dat", "");  // makes the folder
    return true;
  }();
  (void)c_folder;
  if (size == 0) return 0;
  const int which = data[0] % 13;
  zuvfuzz::WriteFile(kTables[which < 6 ? which : 6], data + 1, size - 1);
  GameDataStore store;
  if (!Convert(store, which)) return 0;
  if (!store.Save(kDat)) __builtin_trap();  // the work folder is writable
  GameDataStore back;
  // Tables and bindings load as persistent whatever the argument says.
  if (!back.Load(kDat, false)) __builtin_trap();  // what was saved must load
  if (back.Serialize(false) != store.Serialize(false)) __builtin_trap();
  return 0;
}

zuvfuzz::Seeds ZuvFuzzSeeds() {
  zuvfuzz::Seeds seeds;
  const char* const names[] = {"boats.txt", "chars.txt", "tweakme.txt", "hiscore.txt",
                               "controls.txt", "controlsps2.txt"};
  for (int which = 0; which < 6; ++which) {
    for (zuvfuzz::Seed& seed : zuvfuzz::DemoDataSeeds("tables", {names[which]}, std::string(1, char(which))))
      seeds.push_back(seed);
  }
  // The language table for English and for Japanese.
  for (zuvfuzz::Seed seed : zuvfuzz::DemoDataSeeds("tables", {"unilang.txt"}, std::string(1, char(6)))) {
    seeds.push_back(seed);
    seed.name = "unilang-japanese.txt";
    seed.bytes[0] = 12;
    seeds.push_back(seed);
  }
  // A small table of each kind in UTF-16, and lines that end the reading.
  std::string utf16("\x02\xFF\xFE", 3);
  for (char c : std::string("ID\tNAME\tTYPE\tVALUE\r\n7\tSpeed\tFLOAT32\t1.5\r\n8\tCount\tINT32\t-3\r\n")) {
    utf16.push_back(c);
    utf16.push_back('\0');
  }
  seeds.push_back({"tweak-utf16.txt", utf16});
  seeds.push_back({"hiscore-eleven.txt",
                   std::string(1, char(3)) + "MODE\tNAME\tSCORE\nA\tx\t5\nB\ty\t7\nA\tz\t9\nC\tw\tx\n"});
  seeds.push_back({"controls-unknown.txt", std::string(1, char(5)) +
                                               "ID\tCONTROL\tA\tB\tC\n1\tFIRE_P\t1\t0\t5\n2\tJUMP\t0\t0\t1\n"});
  seeds.push_back({"unilang-quotes.txt", std::string(1, char(7)) +
                                             "ID\tEN\tFR\nLANGUAGE\t1\t2\n5\t\"quoted\"\t\"only\n6\tshort\n"});
  return seeds;
}
