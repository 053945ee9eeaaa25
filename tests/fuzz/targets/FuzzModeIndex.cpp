// The game-mode index "demo\data\gmindex.dat": the input is read with
// GameModeManager::LoadIndex as the start-up reads it, the front end's
// questions are asked of every entry, and the mode of each of the first
// entries is selected as a round's start selects it (which parses the
// script file its entry names). An index that was taken must come out
// whole: SaveIndex writes it, a fresh manager reads it back with the same
// entries, and writing that gives the same bytes.
#include <fstream>
#include <iterator>
#include <string>

#include "FuzzEngine.h"
#include "FuzzGame.h"
#include "FuzzSupport.h"
#include "GameFileBytes.h"
#include "tasks/GameDataStore.h"
#include "tasks/GameMode.h"
#include "tasks/GameModeManager.h"

namespace {

constexpr char kIndex[] = "demo\\data\\gmindex.dat";
constexpr char kCopy[] = "demo\\data\\gmcopy.dat";

bool SameHeader(const GameModeHeader& a, const GameModeHeader& b) {
  if (!(a.name == b.name) || !(a.path == b.path) || a.hiddenId != b.hiddenId ||
      a.gameType != b.gameType || a.cpuCanPlay != b.cpuCanPlay)
    return false;
  for (int slot = 0; slot < GameMode::kTitles; ++slot)
    if (!(a.titles[slot] == b.titles[slot])) return false;
  return true;
}

std::string Bytes(const char* relative) {
  std::ifstream in(zuvfuzz::WorkFolder() + "/" + relative, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zuvfuzz::StartEngine();
  static const bool c_mode = [] {
    zuvfuzz::WriteFile("demo/modes/one.txt", "GAMEMODE One\nLOOP A DO ADD 1 TO A ENDLOOP\nENDFILE\n");
    return true;
  }();
  (void)c_mode;
  static GameDataStore* c_store = new GameDataStore;
  g_GameDataStore = c_store;
  zuvfuzz::WriteFile("demo/data/gmindex.dat", data, size);
  GameModeManager manager;
  if (FAILED(manager.LoadIndex(ZString(kIndex)))) return 0;
  for (int language : {1, 9, 12, -1}) {
    c_store->SetValue(GameDataStore::kKindInt, 99, true, &language);
    for (int i = 0; i < manager.GetModeCount(); ++i) {
      (void)manager.GetModeText(i);
      (void)manager.GetModeHiddenId(i);
      (void)manager.GetModeGameType(i);
      (void)manager.GetModeCpuCanPlay(i);
    }
  }
  for (int i = 0; i < manager.GetModeCount() && i < 3; ++i) manager.SelectMode(manager.GetModeName(i), false);

  if (FAILED(manager.SaveIndex(ZString(kCopy)))) __builtin_trap();  // the folder is writable
  GameModeManager back;
  if (FAILED(back.LoadIndex(ZString(kCopy))) || back.GetModeCount() != manager.GetModeCount())
    __builtin_trap();  // what was written must load
  for (int i = 0; i < manager.GetModeCount(); ++i)
    if (!SameHeader(*manager.GetHeader(i), *back.GetHeader(i))) __builtin_trap();
  const std::string first = Bytes("demo/data/gmcopy.dat");
  if (FAILED(back.SaveIndex(ZString(kCopy))) || Bytes("demo/data/gmcopy.dat") != first) __builtin_trap();
  return 0;
}

zuvfuzz::Seeds ZuvFuzzSeeds() {
  auto text = [](std::string& bytes, const std::string& value) {
    AppendInt32LE(bytes, static_cast<int32_t>(value.size()));
    bytes += value;
  };
  auto entry = [&](std::string& bytes, const std::string& name, const std::string& path, int hidden, int type,
                   int cpu) {
    text(bytes, name);
    text(bytes, path);
    AppendInt32LE(bytes, hidden);
    AppendInt32LE(bytes, type);
    AppendInt32LE(bytes, cpu);
    for (int slot = 0; slot < GameMode::kTitles; ++slot) text(bytes, slot == 1 ? name + " title" : name);
  };
  std::string two;
  AppendInt32LE(two, 2);
  entry(two, "One", "demo\\modes\\one.txt", 0, 0, 1);
  entry(two, "Missing", "demo\\modes\\missing.txt", 255, 2, 0);
  std::string longest;
  AppendInt32LE(longest, 1);
  entry(longest, std::string(99, 'n'), std::string(40, 'p'), 3, 1, 0);
  std::string none;
  AppendInt32LE(none, 0);
  return {{"two.dat", two}, {"longest-texts.dat", longest}, {"none.dat", none}};
}
