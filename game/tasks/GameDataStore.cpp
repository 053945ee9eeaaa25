/*
 * Keeps the game's named values (ints, floats, texts, boat and character records, high-score
 * tables and control bindings) as a list of entries sorted by id, each pointing by index into its
 * kind's own vector. Lookups binary-search the entries, and adding a value inserts its entry at
 * the sorted position and appends the value to its kind's vector; only Clear removes values, so
 * indices stay valid until then. Every binding that is added with data, replaced or cleared is
 * mirrored to the Input Task as bind and unbind messages sent through the game root. Load parses a
 * whole ".dat" file into DatContents before it changes the store, and the save methods write the
 * same layout, or keep the bytes in memory for paths where HoldsFile is true.
 */
#include "tasks/GameDataStore.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "ZuvLog.h"
#include "tasks/GameFileReader.h"
#include "tasks/GameFileWriter.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"
#include "win/kernel.h"

// True only when a store exists, it holds the paused id as an int, and that int is exactly 1; a
// missing value or a value of another kind reads as not paused.
bool IsGamePaused() {
  int paused = 0;
  return g_GameDataStore && g_GameDataStore->GetInt(kGameValuePaused, &paused) && paused == 1;
}

// GetInt writes nothing when it fails, so a missing store, a missing id or a non-int value all
// give the default of 1.
int GetGameLanguage() {
  int language = 1;
  if (g_GameDataStore) g_GameDataStore->GetInt(kGameValueLanguage, &language);
  return language;
}

// Same pattern as GetGameLanguage, with a default of 0.
int GetGameType() {
  int type = 0;
  if (g_GameDataStore) g_GameDataStore->GetInt(kGameValueGameType, &type);
  return type;
}

namespace {
// Read once by the constructor; when it is set, lookups of ids the store does not hold are logged.
constexpr char kLogMissingVariable[] = "GRUBSHAVOC_LOG_MISSING_VALUES";

// Bytes of one value of each kind in a ".dat" file, at least (texts and
// tables may be longer): what a count is checked against before anything
// is read or allocated.
constexpr uint32_t kMinimumValueBytes[GameDataStore::kKindCount] = {
    8, 8, 8, 4 + BoatRecord::kWords * 4, 4 + CharacterRecord::kWords * 4,
    4 + 4 + HighScoreTable::kPlaces * 8, 4 + 36};

// The ".dat" fields beyond numbers and texts: records and bindings.
class DatReader : public GameBytesReader {
 public:
  using GameBytesReader::GameBytesReader;

  // The float's raw bytes, read through Get with the same byte handling as the ints.
  bool Float(float* out) { return Get(out); }
  template <int N>
  bool Words(GameWordRecord<N>* record) {
    // Reads the record's words in order and stops at the first short read; the caller then drops
    // the whole file.
    for (uint32_t& word : record->words) {
      if (!Get(&word)) return false;
    }
    return true;
  }
  bool Text(ZString* out) { return GameBytesReader::Text(out, ZString::kMaxLength); }
  bool Binding(ControlBinding* out) {
    // The field order here must match DatWriter::Binding, or a saved binding reads back with its
    // fields shifted.
    int32_t* fields[] = {&out->messageId, &out->owner, &out->param, &out->data,
                         &out->input.deviceType, &out->input.objectKind, &out->input.deviceNumber,
                         &out->input.action, &out->input.objectIndex};
    for (int32_t* field : fields) {
      if (!Int(field)) return false;
    }
    return true;
  }
};

// Writes the same field layouts DatReader reads, so Serialize's output parses back through
// ParseDat.
class DatWriter : public GameBytesWriter {
 public:
  void Float(float value) { Put(value); }
  template <int N>
  void Words(const GameWordRecord<N>& record) {
    for (uint32_t word : record.words) Put(word);
  }
  void Binding(const ControlBinding& binding) {
    for (int32_t field : {binding.messageId, binding.owner, binding.param, binding.data,
                          binding.input.deviceType, binding.input.objectKind,
                          binding.input.deviceNumber, binding.input.action,
                          binding.input.objectIndex}) {
      Put(field);
    }
  }
};

// The values of a ".dat" file, read in full before the store changes.
struct DatContents {
  std::vector<std::pair<int32_t, int32_t>> ints;
  std::vector<std::pair<int32_t, float>> floats;
  std::vector<std::pair<int32_t, ZString>> strings;
  std::vector<std::pair<int32_t, BoatRecord>> boats;
  std::vector<std::pair<int32_t, CharacterRecord>> characters;
  std::vector<std::pair<int32_t, HighScoreTable>> tables;
  std::vector<std::pair<int32_t, ControlBinding>> bindings;
};

// Reads a count and each of its values with `read` (id, reader) -> bool.
template <class Read>
bool ReadKind(DatReader& reader, int32_t count, int kind, Read read) {
  // The count is divided into the remaining bytes rather than multiplied, so a huge count cannot
  // overflow. For example, 10 ints with 50 bytes left gives 50 / 8 = 6, which is below 10, so the
  // file is refused before anything is allocated.
  if (count < 0 || static_cast<size_t>(count) > reader.Remaining() / kMinimumValueBytes[kind - 1]) {
    return false;
  }
  // Every value is preceded by its 32-bit id, then read by the kind's callback.
  for (int32_t i = 0; i < count; ++i) {
    int32_t id = 0;
    if (!reader.Int(&id) || !read(id)) return false;
  }
  return true;
}

// The layout is seven counts in kind order (int, float, text, boat, character, table, binding),
// then each kind's values in that same order. Any short read or bad count returns false; contents
// may then be partly filled, and Load discards it.
bool ParseDat(const std::vector<uint8_t>& bytes, DatContents& contents) {
  DatReader reader(bytes.data(), bytes.size());
  int32_t counts[GameDataStore::kKindCount];
  for (int32_t& count : counts) {
    if (!reader.Int(&count)) return false;
  }
  bool ok =
      ReadKind(reader, counts[0], 1, [&](int32_t id) {
        int32_t value = 0;
        if (!reader.Int(&value)) return false;
        contents.ints.emplace_back(id, value);
        return true;
      }) &&
      ReadKind(reader, counts[1], 2, [&](int32_t id) {
        float value = 0.0f;
        if (!reader.Float(&value)) return false;
        contents.floats.emplace_back(id, value);
        return true;
      }) &&
      ReadKind(reader, counts[2], 3, [&](int32_t id) {
        ZString text;
        if (!reader.Text(&text)) return false;
        contents.strings.emplace_back(id, text);
        return true;
      }) &&
      ReadKind(reader, counts[3], 4, [&](int32_t id) {
        BoatRecord record;
        if (!reader.Words(&record)) return false;
        contents.boats.emplace_back(id, record);
        return true;
      }) &&
      ReadKind(reader, counts[4], 5, [&](int32_t id) {
        CharacterRecord record;
        if (!reader.Words(&record)) return false;
        contents.characters.emplace_back(id, record);
        return true;
      }) &&
      ReadKind(reader, counts[5], 6, [&](int32_t id) {
        // A loaded table is entered place by place, so it comes back sorted
        // and places of a score of 0 or less stay empty. Its texts are all
        // taken through the arena's refusal, so a file of more tables than
        // the arena holds is refused rather than the process ended.
        HighScoreTable table(HighScoreTable::kBlank);
        ZString title;
        if (!reader.Text(&title) || !table.TryReset()) return false;
        table.SetTitle(title);
        for (int place = 0; place < HighScoreTable::kPlaces; ++place) {
          ZString name;
          int32_t score = 0;
          if (!reader.Text(&name) || !reader.Int(&score)) return false;
          table.Insert(name, score);
        }
        contents.tables.emplace_back(id, table);
        return true;
      }) &&
      ReadKind(reader, counts[6], 7, [&](int32_t id) {
        ControlBinding binding{};
        if (!reader.Binding(&binding)) return false;
        contents.bindings.emplace_back(id, binding);
        return true;
      });
  // Bytes after the last value mean the counts do not describe the file.
  return ok && reader.Remaining() == 0;
}

}  // namespace

// Logging is on only when the variable is exactly "1". A returned length of 1 means one character
// was copied; a missing variable returns 0, and a value too long for the buffer returns its needed
// size, which leaves logging off.
GameDataStore::GameDataStore() {
  char value[8] = {};
  DWORD length = GetEnvironmentVariableA(kLogMissingVariable, value, sizeof value);
  m_logMissing = length == 1 && value[0] == '1';
}

GameDataStore::~GameDataStore() { Clear(); }

// The pointer points into m_entries, so it is invalid after any later AddValue insert or Clear.
const GameValueEntry* GameDataStore::Find(int id) const {
  int index = 0;
  return FindIndex(id, &index) ? &m_entries[index] : nullptr;
}

// lower_bound needs m_entries sorted by id. AddValue keeps that order by inserting at the same
// lower_bound position.
bool GameDataStore::FindIndex(int id, int* index) const {
  auto found = std::lower_bound(
      m_entries.begin(), m_entries.end(), id,
      [](const GameValueEntry& entry, int key) { return entry.id < key; });
  if (found == m_entries.end() || found->id != id) return false;
  if (index) *index = static_cast<int>(found - m_entries.begin());
  return true;
}

// An id the store does not hold counts as not persistent.
bool GameDataStore::IsPersistent(int id) const {
  const GameValueEntry* entry = Find(id);
  return entry && entry->persistent;
}

// Each missing id is logged at most once, because insert's second is false for an id already
// reported; Clear does not empty m_reportedMissing.
void GameDataStore::ReportMissing(int id) {
  if (m_logMissing && m_reportedMissing.insert(id).second) {
    g_GlobalApp_LogContext.Info().PrintF("*** Game value not found : %d\n", id);
  }
}

// Only an absent id is reported. An id held with another kind gives null without a log line.
GameValueEntry* GameDataStore::FindForGet(int id, int kind) {
  GameValueEntry* entry = Find(id);
  if (!entry) {
    ReportMissing(id);
    return nullptr;
  }
  return entry->kind == kind ? entry : nullptr;
}

void* GameDataStore::ValueAddress(const GameValueEntry& entry) {
  switch (entry.kind) {
    case kKindInt: return &m_ints[entry.index];
    case kKindFloat: return &m_floats[entry.index];
    case kKindString: return &m_strings[entry.index];
    case kKindBoat: return &m_boats[entry.index];
    case kKindCharacter: return &m_characters[entry.index];
    case kKindHighScores: return &m_highScores[entry.index];
    case kKindBinding: return &m_bindings[entry.index];
    default: return nullptr;
  }
}

// Returns the new value's index in its kind's vector. Null data gives the kind's default, for
// example 0, 0.0f or the text "not set". The default case serves bindings, since AddValue refuses
// every kind outside the range.
int32_t GameDataStore::AppendValue(int kind, const void* data) {
  auto append = [](auto& values, const auto& value) {
    values.push_back(value);
    return static_cast<int32_t>(values.size() - 1);
  };
  switch (kind) {
    case kKindInt:
      return append(m_ints, data ? *static_cast<const int32_t*>(data) : 0);
    case kKindFloat:
      return append(m_floats, data ? *static_cast<const float*>(data) : 0.0f);
    case kKindString:
      return append(m_strings, data ? *static_cast<const ZString*>(data) : ZString("not set"));
    case kKindBoat:
      return append(m_boats, data ? *static_cast<const BoatRecord*>(data) : BoatRecord::Default());
    case kKindCharacter:
      return append(m_characters, data ? *static_cast<const CharacterRecord*>(data)
                                       : CharacterRecord::Default());
    case kKindHighScores:
      return append(m_highScores,
                    data ? *static_cast<const HighScoreTable*>(data) : HighScoreTable());
    default:
      return append(m_bindings,
                    data ? *static_cast<const ControlBinding*>(data) : ControlBinding{});
  }
}

// Callers pass non-null data of the entry's own kind; the cast trusts that.
void GameDataStore::ReplaceValue(const GameValueEntry& entry, const void* data) {
  switch (entry.kind) {
    case kKindInt: m_ints[entry.index] = *static_cast<const int32_t*>(data); break;
    case kKindFloat: m_floats[entry.index] = *static_cast<const float*>(data); break;
    case kKindString: m_strings[entry.index] = *static_cast<const ZString*>(data); break;
    case kKindBoat: m_boats[entry.index] = *static_cast<const BoatRecord*>(data); break;
    case kKindCharacter:
      m_characters[entry.index] = *static_cast<const CharacterRecord*>(data);
      break;
    case kKindHighScores:
      m_highScores[entry.index] = *static_cast<const HighScoreTable*>(data);
      break;
    case kKindBinding: {
      // The same binding again changes nothing: unbinding and binding it
      // anew would move it behind the Input Task's other bindings (and
      // post a key's messages in another order than before).
      if (m_bindings[entry.index] == *static_cast<const ControlBinding*>(data)) break;
      ControlBinding old = m_bindings[entry.index];
      // The old binding is unbound before the new one is stored and bound, so the Input Task never
      // holds both at once.
      SendBinding(MSG_INPUT_UNBIND_CONTROL, old);
      m_bindings[entry.index] = *static_cast<const ControlBinding*>(data);
      SendBinding(MSG_INPUT_BIND_CONTROL, m_bindings[entry.index]);
      break;
    }
    default: break;
  }
}

// Without a game root nothing is sent, but the store still keeps the binding.
void GameDataStore::SendBinding(int messageId, const ControlBinding& binding) {
  if (!g_GameRoot) return;
  // Receivers get copies: a handler may add values and so move the array.
  ControlBinding sent = binding;
  g_GameRoot->SendMessage(messageId, 0, &sent);
  // Fire pressed and fire released bindings also (un)bind a second message, 17015 or 17016, under
  // the owner plus 4 (owner 1 becomes owner 5). Every other binding sends one message.
  int derivedId = binding.messageId == MSG_INPUT_FIRE_PRESSED    ? 17015
                  : binding.messageId == MSG_INPUT_FIRE_RELEASED ? 17016
                                                                 : 0;
  if (derivedId == 0) return;
  ControlBinding derived = binding;
  derived.messageId = derivedId;
  derived.owner += 4;
  g_GameRoot->SendMessage(messageId, 0, &derived);
}

// Refuses kinds outside the range and ids already held, whatever their kind. A binding added with
// data is bound at once, while a defaulted one (null data) is stored without a bind message.
bool GameDataStore::AddValue(int kind, int id, bool persistent, const void* data) {
  if (kind < kKindInt || kind > kKindBinding) return false;
  auto at = std::lower_bound(m_entries.begin(), m_entries.end(), id,
                             [](const GameValueEntry& entry, int key) { return entry.id < key; });
  if (at != m_entries.end() && at->id == id) return false;
  int32_t index = AppendValue(kind, data);
  m_entries.insert(at, GameValueEntry{id, kind, index, persistent});
  if (kind == kKindBinding && data) SendBinding(MSG_INPUT_BIND_CONTROL, m_bindings[index]);
  return true;
}

// Adds the value when the id is absent. For an id already held, a different kind fails; the same
// kind with null data leaves the value as it is and returns true. An existing entry's persistent
// flag is never changed here.
bool GameDataStore::SetValue(int kind, int id, bool persistent, const void* data) {
  const GameValueEntry* entry = Find(id);
  if (!entry) return AddValue(kind, id, persistent, data);
  if (entry->kind != kind) return false;
  if (data) ReplaceValue(*entry, data);
  return true;
}

// Only ints, floats and texts qualify, and only ids already held as that kind; this never adds.
bool GameDataStore::UpdateValue(int id, int kind, const void* data) {
  if (kind < kKindInt || kind > kKindString || !data) return false;
  const GameValueEntry* entry = Find(id);
  if (!entry || entry->kind != kind) return false;
  ReplaceValue(*entry, data);
  return true;
}

// Gives the address of any kind but a binding, which yields null here; bindings are read by value
// through GetControlBinding.
void* GameDataStore::GetValuePtr(int id) {
  const GameValueEntry* entry = Find(id);
  if (!entry) {
    ReportMissing(id);
    return nullptr;
  }
  return entry->kind == kKindBinding ? nullptr : ValueAddress(*entry);
}

// out may be null, which only tests that the id is held as an int.
bool GameDataStore::GetInt(int id, int* out) {
  const GameValueEntry* entry = FindForGet(id, kKindInt);
  if (!entry) return false;
  if (out) *out = m_ints[entry->index];
  return true;
}

// Setters change only an existing int and never add one.
bool GameDataStore::SetInt(int id, int value) {
  const GameValueEntry* entry = Find(id);
  if (!entry || entry->kind != kKindInt) return false;
  m_ints[entry->index] = value;
  return true;
}

bool GameDataStore::GetFloat(int id, float* out) {
  const GameValueEntry* entry = FindForGet(id, kKindFloat);
  if (!entry) return false;
  if (out) *out = m_floats[entry->index];
  return true;
}

bool GameDataStore::SetFloat(int id, float value) {
  const GameValueEntry* entry = Find(id);
  if (!entry || entry->kind != kKindFloat) return false;
  m_floats[entry->index] = value;
  return true;
}

// The pointer points into m_strings, so it stays valid only until a text is added (and the vector
// grows) or the store is cleared.
bool GameDataStore::GetString(int id, ZString** out) {
  const GameValueEntry* entry = FindForGet(id, kKindString);
  if (!entry) return false;
  if (out) *out = &m_strings[entry->index];
  return true;
}

bool GameDataStore::SetString(int id, const ZString& value) {
  const GameValueEntry* entry = Find(id);
  if (!entry || entry->kind != kKindString) return false;
  m_strings[entry->index] = value;
  return true;
}

// A missing id or one of another kind gives a value-initialized binding, which the caller cannot
// tell apart from a stored empty one.
ControlBinding GameDataStore::GetControlBinding(int id) {
  const GameValueEntry* entry = FindForGet(id, kKindBinding);
  return entry ? m_bindings[entry->index] : ControlBinding{};
}

bool GameDataStore::GetBoatRecord(int id, BoatRecord* out) {
  const GameValueEntry* entry = FindForGet(id, kKindBoat);
  if (!entry) return false;
  if (out) *out = m_boats[entry->index];
  return true;
}

bool GameDataStore::GetCharacterRecord(int id, CharacterRecord* out) {
  const GameValueEntry* entry = FindForGet(id, kKindCharacter);
  if (!entry) return false;
  if (out) *out = m_characters[entry->index];
  return true;
}

// Every stored binding is unbound before the vectors are emptied. m_kept and m_reportedMissing
// survive.
void GameDataStore::Clear() {
  if (g_GameRoot) {
    // A copy: an unbind handler may touch the store.
    std::vector<ControlBinding> bindings = m_bindings;
    for (const ControlBinding& binding : bindings) SendBinding(MSG_INPUT_UNBIND_CONTROL, binding);
  }
  m_entries.clear();
  m_ints.clear();
  m_floats.clear();
  m_strings.clear();
  m_boats.clear();
  m_characters.clear();
  m_highScores.clear();
  m_bindings.clear();
}

// Bytes kept for the path come first. Otherwise a path where HoldsFile is true counts as missing,
// and any other path is read from disk up to kMaxFileSize. An unreadable, missing or damaged file
// leaves the store unchanged and returns false.
bool GameDataStore::Load(const char* path, bool persistent, GameFileRead* status, std::string* why) {
  std::vector<uint8_t> bytes;
  GameFileRead read = GameFileRead::kRead;
  std::string reason;
  const auto kept = path ? m_kept.find(path) : m_kept.end();
  if (kept != m_kept.end()) {
    bytes = kept->second;
  } else if (path && HoldsFile(path)) {
    read = GameFileRead::kMissing;
  } else {
    read = ReadGameFile(path, kMaxFileSize, bytes, &reason);
  }
  DatContents contents;
  if (read == GameFileRead::kRead && !ParseDat(bytes, contents)) read = GameFileRead::kDamaged;
  if (read == GameFileRead::kUnreadable) {
    g_GlobalApp_LogContext.Error() << "Game data file cannot be opened and was not loaded : " << path << " ("
                                   << reason.c_str() << ")\n";
  } else if (read == GameFileRead::kDamaged) {
    g_GlobalApp_LogContext.Error() << "Game data file is damaged and was not loaded : " << path
                                   << "\n";
  }
  if (status) *status = read;
  if (why) *why = reason;
  if (read != GameFileRead::kRead) return false;
  // Each int is added with its default and then updated. A new entry therefore takes the
  // persistent flag given to Load, an existing one keeps its own flag, and an id held as another
  // kind fails both calls and keeps its value. When an id appears twice, the later value wins.
  for (auto& [id, value] : contents.ints) {
    SetValue(kKindInt, id, persistent, nullptr);
    UpdateValue(id, kKindInt, &value);
  }
  for (auto& [id, value] : contents.floats) {
    SetValue(kKindFloat, id, persistent, nullptr);
    UpdateValue(id, kKindFloat, &value);
  }
  // A text goes in as read (shared, no new copy): the arena that just held
  // the file's texts may have no room left for a default in between.
  for (auto& [id, value] : contents.strings) SetValue(kKindString, id, false, &value);
  // New boats, characters and texts always enter as not persistent, and new tables and bindings as
  // persistent, whatever flag Load was given.
  for (auto& [id, value] : contents.boats) SetValue(kKindBoat, id, false, &value);
  for (auto& [id, value] : contents.characters) SetValue(kKindCharacter, id, false, &value);
  for (auto& [id, value] : contents.tables) SetValue(kKindHighScores, id, true, &value);
  for (auto& [id, value] : contents.bindings) SetValue(kKindBinding, id, true, &value);
  return true;
}

// Writes the seven per-kind counts, then each kind's values in id order, which is the layout
// ParseDat expects. persistentOnly drops entries that are not persistent, and always drops boats
// and characters.
std::vector<uint8_t> GameDataStore::Serialize(bool persistentOnly) const {
  auto written = [persistentOnly](const GameValueEntry& entry) {
    if (!persistentOnly) return true;
    return entry.persistent && entry.kind != kKindBoat && entry.kind != kKindCharacter;
  };
  DatWriter out;
  for (int kind = kKindInt; kind <= kKindBinding; ++kind) {
    // The counts use the same filter as the writing loop, so the header always matches the values
    // that follow it.
    out.Int(static_cast<int32_t>(std::count_if(m_entries.begin(), m_entries.end(),
                                               [&](const GameValueEntry& entry) {
                                                 return entry.kind == kind && written(entry);
                                               })));
  }
  for (int kind = kKindInt; kind <= kKindBinding; ++kind) {
    for (const GameValueEntry& entry : m_entries) {
      if (entry.kind != kind || !written(entry)) continue;
      out.Int(entry.id);
      switch (kind) {
        case kKindInt: out.Int(m_ints[entry.index]); break;
        case kKindFloat: out.Float(m_floats[entry.index]); break;
        case kKindString: out.Text(m_strings[entry.index]); break;
        case kKindBoat: out.Words(m_boats[entry.index]); break;
        case kKindCharacter: out.Words(m_characters[entry.index]); break;
        case kKindHighScores: {
          const HighScoreTable& table = m_highScores[entry.index];
          out.Text(table.GetTitle());
          for (int place = 0; place < HighScoreTable::kPlaces; ++place) {
            out.Text(table.GetPlace(place).name);
            out.Int(table.GetPlace(place).score);
          }
          break;
        }
        default: out.Binding(m_bindings[entry.index]); break;
      }
    }
  }
  return std::move(out.Bytes());
}

// A null path, or a path where HoldsFile is false, goes to GameFileWriter::Replace. A held path
// stores the bytes in m_kept instead, and a later Load of that path reads them back.
bool GameDataStore::WriteOrKeep(const char* path, std::vector<uint8_t> bytes) {
  if (!path || !HoldsFile(path)) return GameFileWriter::Replace(path, bytes);
  m_kept[path] = std::move(bytes);
  return true;
}

bool GameDataStore::Save(const char* path) { return WriteOrKeep(path, Serialize(false)); }

// For a path where HoldsFile is false, a successful write drops any kept copy. A failed write
// keeps the bytes in memory, so a later Load still sees them, and returns false.
bool GameDataStore::SaveConverted(const char* path) {
  std::vector<uint8_t> bytes = Serialize(false);
  if (!path || HoldsFile(path)) return WriteOrKeep(path, std::move(bytes));
  if (GameFileWriter::Replace(path, bytes)) {
    m_kept.erase(path);
    return true;
  }
  m_kept[path] = std::move(bytes);
  return false;
}

// Writes only the persistent entries (see Serialize), with the same file-or-keep choice as Save.
bool GameDataStore::SavePersistent(const char* path) { return WriteOrKeep(path, Serialize(true)); }
