// The game-value files (".dat"): the input is read with GameDataStore::Load
// as the start-up reads the converted tables and the save game
// ("demo\data\GameSave.dat"), into a store that already holds values of
// every kind, so that a file's values meet existing ids of their own and of
// other kinds. An odd-sized input is loaded as persistent, as the save game
// and the control sets are. A file the store took must come out of it
// whole: what SavePersistent and Save write reads back into a fresh store,
// and writing that store gives the same bytes.
#include <string>
#include <vector>

#include "FuzzEngine.h"
#include "FuzzSupport.h"
#include "GameFileBytes.h"
#include "tasks/GameDataStore.h"

namespace {

constexpr char kFile[] = "demo\\data\\GameSave.dat";
constexpr char kCopy[] = "demo\\data\\copy.dat";
constexpr char kWholeCopy[] = "demo\\data\\copy-whole.dat";

// The values of every kind that a store holds before a file is loaded.
void Prefill(GameDataStore& store) {
  const int32_t language = 1;
  const float volume = 0.5f;
  const ZString text("not set");
  BoatRecord boat{};
  CharacterRecord character{};
  HighScoreTable table;
  ControlBinding binding{};
  binding.messageId = 17008;
  store.SetValue(GameDataStore::kKindInt, 99, true, &language);
  store.SetValue(GameDataStore::kKindFloat, 8000009, true, &volume);
  store.SetValue(GameDataStore::kKindString, 8000017, false, &text);
  store.SetValue(GameDataStore::kKindBoat, 4000001, false, &boat);
  store.SetValue(GameDataStore::kKindCharacter, 1201, false, &character);
  store.SetValue(GameDataStore::kKindHighScores, 11000001, true, &table);
  store.SetValue(GameDataStore::kKindBinding, 30000001, true, &binding);
}

// The store written one way: the copy's name, what was written, and how.
struct Written {
  const char* path;
  bool persistentOnly;
  std::vector<uint8_t> bytes;
};

Written Write(GameDataStore& store, const char* path, bool persistentOnly) {
  const bool written = persistentOnly ? store.SavePersistent(path) : store.Save(path);
  if (!written) __builtin_trap();  // the work folder is writable
  return {path, persistentOnly, store.Serialize(persistentOnly)};
}

// Reads a copy back into a fresh store; writing that store must give the
// same bytes.
void ReadBack(const Written& copy) {
  GameDataStore back;
  if (!back.Load(copy.path, copy.persistentOnly)) __builtin_trap();  // what was written must load
  if (back.Serialize(copy.persistentOnly) != copy.bytes) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zuvfuzz::StartEngine();
  zuvfuzz::WriteFile("demo/data/GameSave.dat", data, size);
  std::vector<Written> copies;
  {
    GameDataStore store;
    Prefill(store);
    if (!store.Load(kFile, (size & 1) != 0)) return 0;
    copies.push_back(Write(store, kCopy, true));
    copies.push_back(Write(store, kWholeCopy, false));
  }
  // Each copy is read back once the store that wrote it is gone: a file
  // whose texts take most of the text arena is read back as the game reads
  // it, alone, not beside the texts of its first reading.
  for (const Written& copy : copies) ReadBack(copy);
  return 0;
}

zuvfuzz::Seeds ZuvFuzzSeeds() {
  auto counts = [](std::initializer_list<int32_t> perKind) {
    std::string bytes;
    for (int32_t count : perKind) AppendInt32LE(bytes, count);
    return bytes;
  };
  auto text = [](std::string& bytes, const std::string& value) {
    AppendInt32LE(bytes, static_cast<int32_t>(value.size()));
    bytes += value;
  };
  // A save game: the language, a volume, a text, a high-score table and a
  // binding.
  std::string save = counts({1, 1, 1, 0, 0, 1, 1});
  AppendInt32LE(save, 99);
  AppendInt32LE(save, 2);
  AppendInt32LE(save, 8000009);
  AppendInt32LE(save, 0x3F000000);  // 0.5
  AppendInt32LE(save, 1000);
  text(save, "Hello");
  AppendInt32LE(save, 11000001);
  text(save, "Default");
  for (int place = 0; place < 3; ++place) {
    text(save, "ABC");
    AppendInt32LE(save, 300 - 100 * place);
  }
  AppendInt32LE(save, 30000001);
  for (int32_t word : {17008, 0, 1, 0, 0, 0, 0, 57, 1}) AppendInt32LE(save, word);
  // Boat and character tables, and an integer over a float's id.
  std::string records = counts({1, 0, 0, 1, 1, 0, 0});
  AppendInt32LE(records, 8000009);
  AppendInt32LE(records, 7);
  AppendInt32LE(records, 4000002);
  records += std::string(32, '\x01');
  AppendInt32LE(records, 1202);
  records += std::string(156, '\x02');
  // Odd sizes load as persistent: the save again with one byte more.
  return {{"save.dat", save}, {"save-persistent.dat", save + '\0'}, {"records.dat", records},
          {"empty.dat", counts({0, 0, 0, 0, 0, 0, 0})}};
}
