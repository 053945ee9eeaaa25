// The data-file converters of the game-value store: the game's tab-separated
// text tables into values (see GameDataStore.h).
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ZuvLog.h"
#include "frontend/Fonts.h"
#include "tasks/GameDataStore.h"
#include "tasks/MessageIds.h"
#include "tasks/TextFileReader.h"

namespace {

constexpr int kHighScoreTables = 10;
constexpr int kFirstHighScoreId = 11000001;
// The bad rows of a file reported one by one; the rest are counted.
constexpr int kReportedRows = 20;
// The most fields a row keeps (the widest table has 41 columns): the fields
// of a longer row are read but not kept, so a row of any length takes
// bounded memory, and the row is reported and skipped.
constexpr size_t kMaxFields = 256;

// One text table read row by row: each row's fields and line number, and
// the rows that cannot be read reported with the file's name and line.
class TableRows {
 public:
  explicit TableRows(const char* path) : m_path(path ? path : "") {}
  ~TableRows() { Finish(); }
  TableRows(const TableRows&) = delete;
  TableRows& operator=(const TableRows&) = delete;

  bool Open() { return !m_path.IsEmpty() && SUCCEEDED(m_reader.Open(m_path.GetText(), kZuvModeRead)); }

  // The fields of the next row that holds anything (a blank line is passed
  // over, a row of more than kMaxFields columns is reported and skipped);
  // false at the end of the text.
  bool Next(std::vector<ZString>& fields) {
    for (;;) {
      fields.clear();
      m_rowLine = m_line + 1;
      const uint64_t refused = m_reader.GetRefusedFields();
      bool tooWide = false;
      int ended = '\t';
      while (ended == '\t') {
        ZString field;
        ended = m_reader.ReadField(&field);
        if (ended == TextFileReader::kEnd) break;
        if (fields.size() < kMaxFields) {
          fields.push_back(field);
        } else if (!field.IsEmpty()) {
          tooWide = true;
        }
      }
      if (ended == '\n') ++m_line;
      if (ended == TextFileReader::kEnd && fields.empty()) return false;
      if (tooWide) {
        Skip("more than %zu columns", kMaxFields);
      } else if (m_reader.GetRefusedFields() != refused) {
        SkipUnheld();
      } else if (Columns(fields) > 0) {
        return true;
      }
      if (ended == TextFileReader::kEnd || ended == 0) return false;
    }
  }

  // The next row of exactly `columns` columns; rows of another count are
  // reported and skipped. False at the end of the text.
  bool NextOf(std::vector<ZString>& fields, size_t columns) {
    while (Next(fields)) {
      if (Columns(fields) == columns) return true;
      SkipColumns(fields, columns);
    }
    return false;
  }

  // The columns of a row up to its last one that is not empty.
  static size_t Columns(const std::vector<ZString>& fields) {
    size_t count = fields.size();
    while (count > 0 && fields[count - 1].IsEmpty()) --count;
    return count;
  }

  // The row last read cannot be read: it is reported (why, printf-style)
  // and skipped.
  void Skip(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    if (++m_skipped > kReportedRows) return;
    char why[160];
    va_list args;
    va_start(args, format);
    std::vsnprintf(why, sizeof why, format, args);
    va_end(args);
    g_GlobalApp_LogContext.Info().PrintF("*** %s line %lld: %s - the row is skipped\n", m_path.GetText(),
                                         static_cast<long long>(m_rowLine), why);
  }
  // A row with a text that the text arena cannot hold.
  void SkipUnheld() { Skip("a text is too long for the room left in the text arena"); }
  // A row whose column count is not the table's.
  void SkipColumns(const std::vector<ZString>& fields, size_t expected) {
    Skip("%zu columns where the table has %zu", Columns(fields), expected);
  }
  void Stored() { ++m_stored; }
  // No "holds no row" line at the end (the caller reports its own failure).
  void Quiet() { m_quiet = true; }

 private:
  void Finish() {
    if (!m_reader.GetText()) return;
    if (m_skipped > kReportedRows)
      g_GlobalApp_LogContext.Info().PrintF("*** %s: %lld more rows could not be read\n", m_path.GetText(),
                                           static_cast<long long>(m_skipped - kReportedRows));
    if (m_stored == 0 && !m_quiet)
      g_GlobalApp_LogContext.Info().PrintF("*** %s: the table holds no row that could be read\n",
                                           m_path.GetText());
  }

  ZString m_path;
  TextFileReader m_reader;
  // Counted in 64 bits: a file of any size has fewer lines than that.
  int64_t m_line = 0;     // line feeds read so far
  int64_t m_rowLine = 0;  // the line the row last read starts on
  int64_t m_skipped = 0;
  int64_t m_stored = 0;
  bool m_quiet = false;
};

// The text of a field, for the lines that name it (cut to 40 characters
// there).
const char* Shown(const ZString& field) { return field.GetText(); }

// A whole decimal number in 32 bits (blanks around it allowed).
bool ParseInt(const ZString& field, int32_t* value) {
  const char* text = field.GetText();
  char* end = nullptr;
  errno = 0;
  const long parsed = std::strtol(text, &end, 10);
  if (end == text || errno == ERANGE || parsed < INT32_MIN || parsed > INT32_MAX) return false;
  while (*end == ' ') ++end;
  if (*end != '\0') return false;
  *value = static_cast<int32_t>(parsed);
  return true;
}

// A finite decimal number (blanks around it allowed).
bool ParseFloat(const ZString& field, float* value) {
  const char* text = field.GetText();
  char* end = nullptr;
  errno = 0;
  const float parsed = std::strtof(text, &end);
  if (end == text || errno == ERANGE || !std::isfinite(parsed)) return false;
  while (*end == ' ') ++end;
  if (*end != '\0') return false;
  *value = parsed;
  return true;
}

// A value column of a record: 'd' a whole number, 'f' a number; into one
// 32-bit word (the int32, or the float's bits). False after reporting it.
bool ReadColumn(TableRows& rows, const ZString& field, char type, int column, uint32_t* word) {
  if (type == 'd') {
    int32_t value = 0;
    if (ParseInt(field, &value)) {
      *word = static_cast<uint32_t>(value);
      return true;
    }
    rows.Skip("column %d ('%.40s') is not a whole number", column, Shown(field));
    return false;
  }
  float value = 0.0f;
  if (ParseFloat(field, &value)) {
    *word = std::bit_cast<uint32_t>(value);
    return true;
  }
  rows.Skip("column %d ('%.40s') is not a number", column, Shown(field));
  return false;
}

// The id that starts a row; false after reporting it.
bool ReadId(TableRows& rows, const ZString& field, int32_t* id) {
  if (ParseInt(field, id)) return true;
  rows.Skip("the id '%.40s' is not a whole number", Shown(field));
  return false;
}

// Opens a table and passes over its header line.
bool OpenTable(TableRows& rows) {
  if (!rows.Open()) return false;
  std::vector<ZString> header;
  rows.Next(header);
  return true;
}

// The value columns of "boats.txt" (3-10) and "chars.txt" (3-41, column 7
// the one integer): 'f' a float, 'd' an int32.
constexpr char kBoatTypes[] = "fffdfdff";
constexpr char kCharacterTypes[] = "ffffdffffffffffffffffffffffffffffffffff";
// The record word of each boat column from 3 on.
constexpr int kBoatWordOfColumn[] = {2, 0, 1, 4, 3, 5, 6, 7};
// The record word of each character column from 3 on.
constexpr int kCharacterWordOfColumn[] = {33, 34, 35, 36, 38, 37, 5,  0,  4,  8,  6,  3,  11,
                                          7,  13, 10, 2,  1,  9,  12, 14, 15, 16, 18, 19, 20,
                                          21, 22, 23, 24, 25, 26, 27, 17, 28, 29, 30, 31, 32};
static_assert(sizeof kCharacterWordOfColumn / sizeof(int) == CharacterRecord::kWords);
static_assert(sizeof kBoatWordOfColumn / sizeof(int) == BoatRecord::kWords);
static_assert(sizeof kCharacterTypes - 1 == CharacterRecord::kWords);
static_assert(sizeof kBoatTypes - 1 == BoatRecord::kWords);

// Reads the rows of a record table (id, name, value columns) into records
// of type R (kind `kind`).
template <class R>
bool ImportRecords(GameDataStore& store, const char* path, int kind, const char* types, const int* wordOfColumn) {
  TableRows rows(path);
  if (!OpenTable(rows)) return false;
  const size_t columns = 2 + R::kWords;
  std::vector<ZString> fields;
  while (rows.NextOf(fields, columns)) {
    int32_t id = 0;
    if (!ReadId(rows, fields[0], &id)) continue;
    uint32_t words[R::kWords] = {};
    bool read = true;
    for (int column = 0; read && column < R::kWords; ++column)
      read = ReadColumn(rows, fields[2 + column], types[column], column + 3, &words[column]);
    if (!read) continue;
    R record;
    for (int column = 0; column < R::kWords; ++column) record.words[wordOfColumn[column]] = words[column];
    store.SetValue(kind, id, false, &record);
    rows.Stored();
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
  return ImportRecords<BoatRecord>(*this, path, kKindBoat, kBoatTypes, kBoatWordOfColumn);
}

bool GameDataStore::ImportCharsText(const char* path) {
  return ImportRecords<CharacterRecord>(*this, path, kKindCharacter, kCharacterTypes, kCharacterWordOfColumn);
}

bool GameDataStore::ImportTweakText(const char* path) {
  TableRows rows(path);
  if (!OpenTable(rows)) return false;
  std::vector<ZString> fields;
  while (rows.NextOf(fields, 4)) {
    int32_t id = 0;
    if (!ReadId(rows, fields[0], &id)) continue;
    const ZString& type = fields[2];
    const ZString& text = fields[3];
    if (type == "INT32") {
      int32_t value = 0;
      if (!ParseInt(text, &value)) {
        rows.Skip("the INT32 value '%.40s' is not a whole number", Shown(text));
        continue;
      }
      SetValue(kKindInt, id, false, &value);
    } else if (type == "FLOAT32") {
      float value = 0.0f;
      if (!ParseFloat(text, &value)) {
        rows.Skip("the FLOAT32 value '%.40s' is not a number", Shown(text));
        continue;
      }
      SetValue(kKindFloat, id, false, &value);
    } else {
      rows.Skip("the type '%.40s' is neither INT32 nor FLOAT32", Shown(type));
      continue;
    }
    rows.Stored();
  }
  return true;
}

bool GameDataStore::ImportHiScoreText(const char* path) {
  TableRows rows(path);
  if (!OpenTable(rows)) return false;
  HighScoreTable tables[kHighScoreTables];
  std::vector<ZString> fields;
  while (rows.NextOf(fields, 3)) {
    const ZString& mode = fields[0];
    int32_t score = 0;
    if (!ParseInt(fields[2], &score)) {
      rows.Skip("the score '%.40s' is not a whole number", Shown(fields[2]));
      continue;
    }
    rows.Stored();
    // The mode's table, else the first table nobody has taken yet; when all
    // ten belong to other modes the row is dropped.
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
    if (table) table->Insert(fields[1], score);
  }
  for (int i = 0; i < kHighScoreTables; ++i) {
    SetValue(kKindHighScores, kFirstHighScoreId + i, true, &tables[i]);
  }
  return true;
}

bool GameDataStore::ImportControlsText(const char* path, bool platformSet) {
  TableRows rows(path);
  if (!OpenTable(rows)) return false;
  std::vector<ZString> fields;
  while (rows.NextOf(fields, 5)) {
    int32_t id = 0;
    if (!ReadId(rows, fields[0], &id)) continue;
    int32_t values[3] = {};
    bool read = true;
    for (int i = 0; read && i < 3; ++i) {
      read = ParseInt(fields[2 + i], &values[i]);
      if (!read) rows.Skip("column %d ('%.40s') is not a whole number", i + 3, Shown(fields[2 + i]));
    }
    if (!read) continue;
    const ControlWord* control = FindControlWord(fields[1]);
    if (!control) {
      rows.Skip("unknown control word '%.40s'", Shown(fields[1]));
      continue;
    }
    const int32_t first = values[0];
    ControlBinding binding{};
    binding.messageId = control->messageId;
    binding.owner = values[1];
    binding.param = first;
    binding.data = 0;
    binding.input.deviceType = platformSet ? 2 : 0;
    binding.input.objectKind = 0;
    binding.input.deviceNumber = platformSet && first == 1 ? 4 : 0;
    binding.input.action = control->action;
    binding.input.objectIndex = values[2];
    SetValue(kKindBinding, id, true, &binding);
    rows.Stored();
  }
  return true;
}

bool GameDataStore::ImportLanguageText(const char* path, int languageCode) {
  TableRows rows(path);
  if (!rows.Open()) return false;
  // The headings: one per column after the first.
  std::vector<ZString> fields;
  if (!rows.Next(fields)) {
    rows.Quiet();
    return false;
  }
  const int columns = static_cast<int>(fields.size()) - 1;
  // The codes: a label, then the language code of each column.
  int chosen = -1;
  if (rows.Next(fields)) {
    for (int column = 0; column < columns && column + 1 < static_cast<int>(fields.size()); ++column) {
      int32_t code = 0;
      if (!ParseInt(fields[column + 1], &code)) break;
      if (code == languageCode && chosen < 0) chosen = column;
    }
  }
  if (chosen < 0) {
    rows.Quiet();
    return false;
  }
  while (rows.Next(fields)) {
    int32_t id = 0;
    if (!ReadId(rows, fields[0], &id)) continue;
    rows.Stored();
    // A row shorter than the columns has no text for the later languages;
    // texts beyond the columns belong to no language.
    if (chosen + 1 >= static_cast<int>(fields.size())) continue;
    ZString text = fields[chosen + 1];
    CheckText(text.GetText());
    const uint32_t length = text.GetLength();
    if (length >= 2 && text.GetText()[0] == '"' && text.GetText()[length - 1] == '"') {
      ZString inner;
      if (!inner.TrySet(text.GetText() + 1, length - 2)) {
        rows.SkipUnheld();
        continue;
      }
      text = inner;
    }
    SetValue(kKindString, id, false, &text);
  }
  return true;
}
