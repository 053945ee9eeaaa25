// The data-file converters of the game-value store: the game's tab-separated
// text tables into values (see GameDataStore.h).
#include <bit>
#include <cstring>

#include "ZuvLog.h"
#include "frontend/Fonts.h"
#include "tasks/GameDataStore.h"
#include "tasks/MessageIds.h"
#include "tasks/TextFileReader.h"

namespace {

constexpr int kHighScoreTables = 10;
constexpr int kFirstHighScoreId = 11000001;

// Skips the rest of the line (the header line of every table).
void SkipLine(TextFileReader& reader) {
  ZString field;
  int ended = 0;
  do {
    ended = reader.ReadField(&field);
  } while (ended != '\n' && ended != TextFileReader::kEnd);
}

// One scan of a line: its format and the types of its values ('f' float,
// 'd' int32), one per converted value.
struct ScanStep {
  const char* format;
  const char* types;
};

// Reads the values of the steps into `words`, one 32-bit word per column in
// order (a float's bits or an int32). False when a step does not convert
// all its values or reaches the end of the text.
template <size_t N>
bool ScanColumns(TextFileReader& reader, const ScanStep (&steps)[N], uint32_t* words) {
  for (const ScanStep& step : steps) {
    const size_t count = std::strlen(step.types);
    float floats[3] = {};
    int32_t ints[3] = {};
    void* targets[3] = {};
    for (size_t i = 0; i < count; ++i) {
      targets[i] = step.types[i] == 'd' ? static_cast<void*>(&ints[i]) : &floats[i];
    }
    if (reader.ScanFields(step.format, targets[0], targets[1], targets[2]) !=
        static_cast<int>(count)) {
      return false;
    }
    for (size_t i = 0; i < count; ++i) {
      *words++ = step.types[i] == 'd' ? static_cast<uint32_t>(ints[i])
                                      : std::bit_cast<uint32_t>(floats[i]);
    }
  }
  return true;
}

// A single value of a line: true only when it converts.
bool ScanOne(TextFileReader& reader, const char* format, void* target) {
  return reader.ScanFields(format, target) == 1;
}

// The id and name that start a record line: false at the end.
bool ReadIdAndName(TextFileReader& reader, int32_t* id) {
  if (!ScanOne(reader, "%d\t", id)) return false;
  ZString name;
  reader.ReadField(&name);
  return true;
}

// Opens a table and skips its header line.
bool OpenTable(TextFileReader& reader, const char* path) {
  if (!path || FAILED(reader.Open(path, kZuvModeRead))) return false;
  SkipLine(reader);
  return true;
}

// Columns 3-10 of "boats.txt".
constexpr ScanStep kBoatSteps[] = {
    {"%f\t%f\t%f\t", "fff"}, {"%d\t%f\t%d\t", "dfd"}, {"%f\t%f\n", "ff"}};
// The record word of each boat column from 3 on.
constexpr int kBoatWordOfColumn[] = {2, 0, 1, 4, 3, 5, 6, 7};

// Columns 3-41 of "chars.txt"; column 7 is the one integer.
constexpr ScanStep kCharacterSteps[] = {
    {"%f\t%f\t%f\t", "fff"}, {"%f\t%d\t%f\t", "fdf"}, {"%f\t%f\t%f\t", "fff"},
    {"%f\t%f\t%f\t", "fff"}, {"%f\t%f\t%f\t", "fff"}, {"%f\t%f\t%f\t", "fff"},
    {"%f\t%f\t", "ff"},      {"%f\t%f\t%f\t", "fff"}, {"%f\t%f\t%f\t", "fff"},
    {"%f\t%f\t%f\t", "fff"}, {"%f\t%f\t%f\t", "fff"}, {"%f\t%f\t", "ff"},
    {"%f\t%f\t", "ff"},      {"%f\t%f\t%f\n", "fff"}};
// The record word of each character column from 3 on.
constexpr int kCharacterWordOfColumn[] = {33, 34, 35, 36, 38, 37, 5,  0,  4,  8,  6,  3,  11,
                                          7,  13, 10, 2,  1,  9,  12, 14, 15, 16, 18, 19, 20,
                                          21, 22, 23, 24, 25, 26, 27, 17, 28, 29, 30, 31, 32};
static_assert(sizeof kCharacterWordOfColumn / sizeof(int) == CharacterRecord::kWords);
static_assert(sizeof kBoatWordOfColumn / sizeof(int) == BoatRecord::kWords);

// Reads record lines into records of type R (kind `kind`) until a line
// cannot be read.
template <class R, size_t N>
bool ImportRecords(GameDataStore& store, const char* path, int kind, const ScanStep (&steps)[N],
                   const int* wordOfColumn) {
  TextFileReader reader;
  if (!OpenTable(reader, path)) return false;
  int32_t id = 0;
  while (ReadIdAndName(reader, &id)) {
    uint32_t columns[R::kWords] = {};
    if (!ScanColumns(reader, steps, columns)) break;
    R record;
    for (int column = 0; column < R::kWords; ++column) {
      record.words[wordOfColumn[column]] = columns[column];
    }
    store.SetValue(kind, id, false, &record);
  }
  return true;
}

struct ControlWord {
  const char* word;
  int32_t messageId;
  int32_t action;  // 1 press, 2 release
};
constexpr ControlWord kControlWords[] = {
    {"RIGHT_P", 17000, 1}, {"RIGHT_R", 17001, 2}, {"LEFT_P", 17002, 1}, {"LEFT_R", 17003, 2},
    {"UP_P", 17004, 1},    {"UP_R", 17005, 2},    {"DOWN_P", 17006, 1}, {"DOWN_R", 17007, 2},
    {"FIRE_P", 17008, 1},  {"FIRE_R", 17009, 2},  {"SWAP_P", 17012, 1}, {"SWAP_R", 17013, 2},
    {"START_P", 17014, 1}};

const ControlWord* FindControlWord(const ZString& word) {
  for (const ControlWord& row : kControlWords) {
    if (word == row.word) return &row;
  }
  return nullptr;
}

}  // namespace

bool GameDataStore::ImportBoatsText(const char* path) {
  return ImportRecords<BoatRecord>(*this, path, kKindBoat, kBoatSteps, kBoatWordOfColumn);
}

bool GameDataStore::ImportCharsText(const char* path) {
  return ImportRecords<CharacterRecord>(*this, path, kKindCharacter, kCharacterSteps,
                                        kCharacterWordOfColumn);
}

bool GameDataStore::ImportTweakText(const char* path) {
  TextFileReader reader;
  if (!OpenTable(reader, path)) return false;
  int32_t id = 0;
  while (ReadIdAndName(reader, &id)) {
    ZString type;
    reader.ReadField(&type);
    if (type == "INT32") {
      int32_t value = 0;
      if (!ScanOne(reader, "%d\n", &value)) {
        g_GlobalApp_LogContext.Info() << "un-expected end of script file\n";
        break;
      }
      SetValue(kKindInt, id, false, &value);
    } else if (type == "FLOAT32") {
      float value = 0.0f;
      if (!ScanOne(reader, "%f\n", &value)) {
        g_GlobalApp_LogContext.Info() << "unexpected end of file while seeking float\n";
        break;
      }
      SetValue(kKindFloat, id, false, &value);
    } else {
      g_GlobalApp_LogContext.Info() << "Error reading file " << path << "\n";
      return false;
    }
  }
  return true;
}

bool GameDataStore::ImportHiScoreText(const char* path) {
  TextFileReader reader;
  if (!OpenTable(reader, path)) return false;
  HighScoreTable tables[kHighScoreTables];
  for (;;) {
    ZString mode;
    ZString player;
    if (reader.ReadField(&mode) == TextFileReader::kEnd) break;
    reader.ReadField(&player);
    int32_t score = 0;
    if (!ScanOne(reader, "%d\n", &score)) break;
    // The mode's table, else the first table nobody has taken yet; when all
    // ten belong to other modes the line is dropped.
    HighScoreTable* table = nullptr;
    for (HighScoreTable& candidate : tables) {
      if (candidate.GetTitle() == mode) {
        table = &candidate;
        break;
      }
    }
    for (int i = 0; !table && i < kHighScoreTables; ++i) {
      if (tables[i].GetTitle() == "Undefined") {
        table = &tables[i];
        table->SetTitle(mode);
      }
    }
    if (table) table->Insert(player, score);
  }
  for (int i = 0; i < kHighScoreTables; ++i) {
    SetValue(kKindHighScores, kFirstHighScoreId + i, true, &tables[i]);
  }
  return true;
}

bool GameDataStore::ImportControlsText(const char* path, bool platformSet) {
  TextFileReader reader;
  if (!OpenTable(reader, path)) return false;
  for (;;) {
    int32_t id = 0;
    if (!ScanOne(reader, "%d\t", &id)) break;
    ZString word;
    reader.ReadField(&word);
    int32_t first = 0;
    int32_t second = 0;
    int32_t third = 0;
    if (reader.ScanFields("%d\t%d\t%d\n", &first, &second, &third) != 3) break;
    const ControlWord* control = FindControlWord(word);
    if (!control) {
      g_GlobalApp_LogContext.Info().PrintF("*** Unknown control word in controls file : %s\n",
                                           word.GetText());
      continue;
    }
    ControlBinding binding{};
    binding.messageId = control->messageId;
    binding.owner = second;
    binding.param = first;
    binding.data = 0;
    binding.input.deviceType = platformSet ? 2 : 0;
    binding.input.objectKind = 0;
    binding.input.deviceNumber = platformSet && first == 1 ? 4 : 0;
    binding.input.action = control->action;
    binding.input.objectIndex = third;
    SetValue(kKindBinding, id, true, &binding);
  }
  return true;
}

bool GameDataStore::ImportLanguageText(const char* path, int languageCode) {
  TextFileReader reader;
  if (!path || FAILED(reader.Open(path, kZuvModeRead))) return false;
  // The headings: one per column after the first.
  ZString field;
  int fields = 0;
  int ended = 0;
  do {
    ended = reader.ReadField(&field);
    if (ended != TextFileReader::kEnd) ++fields;
  } while (ended != '\n' && ended != TextFileReader::kEnd);
  const int columns = fields - 1;
  // The codes: a label, then the language code of each column.
  reader.ReadField(&field);
  int chosen = -1;
  for (int column = 0; column < columns; ++column) {
    int32_t code = 0;
    if (!ScanOne(reader, "%d\t", &code)) break;
    if (code == languageCode && chosen < 0) chosen = column;
  }
  if (chosen < 0) {
    reader.Close();
    return false;
  }
  for (;;) {
    int32_t id = 0;
    if (!ScanOne(reader, "%d\r\n", &id)) break;
    ZString text;
    bool found = false;
    ended = '\t';
    for (int column = 0; column < columns && ended == '\t'; ++column) {
      ended = reader.ReadField(&field);
      if (column == chosen) {
        text = field;
        found = true;
      }
    }
    // Texts beyond the columns belong to no language.
    while (ended == '\t') ended = reader.ReadField(&field);
    if (!found) continue;
    CheckText(text.GetText());
    const uint32_t length = text.GetLength();
    if (length >= 2 && text.GetText()[0] == '"' && text.GetText()[length - 1] == '"') {
      ZString inner(text.GetText() + 1, static_cast<int>(length - 2));
      text = inner;
    }
    SetValue(kKindString, id, false, &text);
  }
  return true;
}
