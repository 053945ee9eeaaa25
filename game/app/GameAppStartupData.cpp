// The game application's start-up data: the text tables converted into the
// store's ".dat" files, the default game values, the files loaded, the save
// game, the game-mode index, the built-in control bindings and the language
// (see GameApp.h).
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "ZuvLog.h"
#include "app/GameApp.h"
#include "app/GameServices.h"
#include "app/SavedValueCheck.h"
#include "app/StartupDiagnosis.h"
#include "frontend/MapData.h"
#include "frontend/Utf8Text.h"
#include "tasks/GameFileReader.h"
#include "tasks/GameFileWriter.h"
#include "tasks/MessageIds.h"
#include "win/kernel.h"

namespace {

// The save game's path: LoadSaveGame reads it, SaveGameValues writes the persistent values to it,
// and KeepDamagedSaveGame and HoldSaveGame act on it.
constexpr const char* kSaveGamePath = "demo\\data\\GameSave.dat";
// Loaded with its values persistent, and only when the save game did not load.
constexpr const char* kDefaultSavePath = "demo\\data\\DfGmSv.dat";
// The copies of damaged save games kept: "GameSave.dat.damaged", then
// ".damaged.1" and ".damaged.2", the newest first.
constexpr const char* kDamagedCopyPath = "demo\\data\\GameSave.dat.damaged";
constexpr int kDamagedCopies = 3;
// How the lines for the person name the save game.
constexpr const char* kSaveGameName = "the save game demo/data/GameSave.dat";

// The language files by language code.
struct LanguageFile {
  int code;
  const char* path;
};
// Seven languages have files; a code not listed here, such as 6 or 7, has none, so LanguageFileOf
// gives nullptr and IsGameLanguage gives false for it.
constexpr std::array<LanguageFile, 7> kLanguageFiles = {{
    {1, "demo\\data\\uk.dat"},
    {2, "demo\\data\\french.dat"},
    {3, "demo\\data\\german.dat"},
    {4, "demo\\data\\italian.dat"},
    {5, "demo\\data\\spanish.dat"},
    {8, "demo\\data\\polish.dat"},
    {9, "demo\\data\\japanese.dat"},
}};

// Searches the seven entries in order and returns the path of the first with the code, or nullptr
// when none has it.
const char* LanguageFileOf(int code) {
  for (const LanguageFile& file : kLanguageFiles) {
    if (file.code == code) return file.path;
  }
  return nullptr;
}

// Saves the whole store as a converted file; a failure is logged, so a
// game folder that cannot be written is not mistaken for a converted one,
// and the file's values stay in the store's memory for this run, noted in
// `unwritten`.
void SaveConverted(GameDataStore& store, const char* path, std::vector<std::string>& unwritten) {
  if (store.SaveConverted(path)) return;
  g_GlobalApp_LogContext.Error() << "*** Failed to save " << path << "\n";
  unwritten.push_back(path);
}

// One conversion: the converter reads the text table, and on success the
// whole store goes to the ".dat" file; else the failure line.
template <class Import>
void Convert(GameDataStore& store, Import import, const char* datPath, const char* failure,
             std::vector<std::string>& unwritten) {
  // The converter fills the store in place, which is why the caller clears the store between
  // conversions: SaveConverted writes every value the store holds, not just this table's.
  if (import()) {
    SaveConverted(store, datPath, unwritten);
  } else {
    g_GlobalApp_LogContext.Info() << failure << "\n";
  }
}

// One row of the built-in key table: a keyboard key bound to a message.
ControlBinding KeyBinding(int messageId, int owner, int param, int action, int key) {
  // Value-initialised, so every field this function does not set stays zero.
  ControlBinding binding{};
  binding.messageId = messageId;
  binding.owner = owner;
  binding.param = param;
  binding.input = InputEvent{0, 0, 0, action, key};
  return binding;
}

constexpr int kPress = 1;
constexpr int kRelease = 2;
// The end record of the built-in table: device type 3, never sent.
constexpr int kEndDeviceType = 3;

// Builds the table for DefaultBindings: press and release rows in pairs for the same key and
// owner, single press rows for owner 13, and last the end record at which RegisterDefaultBindings
// stops.
std::vector<ControlBinding> BuiltInBindings() {
  std::vector<ControlBinding> table = {
      KeyBinding(17015, 4, 0, kPress, 57),   KeyBinding(17016, 4, 0, kRelease, 57),
      KeyBinding(17015, 5, 1, kPress, 82),   KeyBinding(17016, 5, 1, kRelease, 82),
      KeyBinding(17008, 12, 0, kPress, 28),  KeyBinding(17009, 12, 0, kRelease, 28),
      KeyBinding(17002, 12, 0, kPress, 203), KeyBinding(17003, 12, 0, kRelease, 203),
      KeyBinding(17000, 12, 0, kPress, 205), KeyBinding(17001, 12, 0, kRelease, 205),
      KeyBinding(17004, 12, 0, kPress, 200), KeyBinding(17005, 12, 0, kRelease, 200),
      KeyBinding(17006, 12, 0, kPress, 208), KeyBinding(17007, 12, 0, kRelease, 208),
      KeyBinding(17008, 12, 0, kPress, 57),  KeyBinding(17009, 12, 0, kRelease, 57),
      KeyBinding(15098, 13, 0, kPress, 18),  KeyBinding(17200, 13, 0, kPress, 59),
  };
  // F2 to F10: 17900-17908.
  for (int i = 0; i < 9; ++i) table.push_back(KeyBinding(17900 + i, 13, 0, kPress, 60 + i));
  table.push_back(KeyBinding(17909, 13, 0, kPress, 87));
  table.push_back(KeyBinding(25999, 13, 0, kPress, 88));
  // Zero apart from its device type; it only marks where the table ends.
  ControlBinding end{};
  end.input.deviceType = kEndDeviceType;
  table.push_back(end);
  return table;
}

}  // namespace

// The static local is built on the first call, and every call returns a reference to that same
// vector.
const std::vector<ControlBinding>& GameApp::DefaultBindings() {
  static const std::vector<ControlBinding> table = BuiltInBindings();
  return table;
}

// Converts each text table into its .dat file, with m_GameData as scratch space: clear, import,
// then save the whole store, so each file holds one table's values. Failed writes gather in
// m_UnwrittenTables for ReportUnwrittenTables. The store is empty on return.
void GameApp::ConvertDataFiles() {
  GameDataStore& store = m_GameData;
  Convert(store, [&] { return store.ImportBoatsText("boats.txt"); }, "demo\\data\\boats.dat",
          "**** ERROR **** Error! Boat data init failed.", m_UnwrittenTables);
  store.Clear();
  Convert(store, [&] { return store.ImportCharsText("chars.txt"); }, "demo\\data\\chars.dat",
          "**** ERROR **** Error! Character data init failed.", m_UnwrittenTables);
  // No Clear is needed before it: ConvertLanguageFiles clears the store before each language.
  ConvertLanguageFiles();
  store.Clear();
  Convert(store, [&] { return store.ImportTweakText("aitweaks.txt"); }, "demo\\data\\aitweaks.dat",
          "*** ERROR *** Error in AITweaks.txt file format", m_UnwrittenTables);
  store.Clear();
  Convert(store, [&] { return store.ImportTweakText("tweakme.txt"); }, "demo\\data\\tweak.dat",
          "*** ERROR *** Error in tweakme.txt file format", m_UnwrittenTables);
  store.Clear();
  // No Clear after the high scores: the PC controls file holds them too.
  Convert(store, [&] { return store.ImportHiScoreText("hiscore.txt"); }, "demo\\data\\defscore.dat",
          "*** ERROR *** Error in hiscore.txt format", m_UnwrittenTables);
  // The store still holds the high scores here, so controls.dat gets both.
  Convert(store, [&] { return store.ImportControlsText("controls.txt", false); }, "demo\\data\\controls.dat",
          "**** ERROR *** creating input control data ", m_UnwrittenTables);
  store.Clear();
  // The second controls table, imported with the flag true, goes to contrPS2.dat, which
  // LoadDataFiles loads when consoleControls is set.
  Convert(store, [&] { return store.ImportControlsText("controlsps2.txt", true); },
          "demo\\data\\contrPS2.dat", "**** ERROR *** creating input control data ", m_UnwrittenTables);
  store.Clear();
}

// Imports each language by its code from the one unilang.txt into an emptied store and saves it to
// that language's own file. A language that fails does not stop the others. The last language's
// values stay in the store, which ConvertDataFiles clears afterwards.
void GameApp::ConvertLanguageFiles() {
  GameDataStore& store = m_GameData;
  for (const LanguageFile& file : kLanguageFiles) {
    store.Clear();
    if (store.ImportLanguageText("unilang.txt", file.code)) {
      SaveConverted(store, file.path, m_UnwrittenTables);
    } else {
      g_GlobalApp_LogContext.Error() << "**** ERROR **** Error! Language data init failed.\n";
    }
  }
}

// Puts each game value's default into the store by id and kind. The third argument of the setters
// is SetValue's persistent flag, and SaveGameValues later writes the store with SavePersistent.
void GameApp::RegisterGameValues() {
  GameDataStore& store = m_GameData;
  // Each setter passes the address of a local whose type matches the kind it names.
  auto setInt = [&](int id, int32_t value, bool persistent = false) {
    store.SetValue(GameDataStore::kKindInt, id, persistent, &value);
  };
  auto setFloat = [&](int id, float value, bool persistent = false) {
    store.SetValue(GameDataStore::kKindFloat, id, persistent, &value);
  };
  auto setText = [&](int id, const char* text) {
    const ZString value(text);
    store.SetValue(GameDataStore::kKindString, id, false, &value);
  };
  // Converts the 8-bit text to UTF-8 before storing it, where setText stores the bytes as given.
  auto setUtf8 = [&](int id, const char* latin1) {
    ZString value;
    ConvertToUtf8(&value, latin1);
    store.SetValue(GameDataStore::kKindString, id, false, &value);
  };

  for (int id = 8000001; id <= 8000004; ++id) setInt(id, 0);
  setInt(1000001, 0);
  setInt(5000003, 1);
  setInt(8000005, 0);
  setInt(8000006, 1);
  setInt(8000007, 0);
  for (int id = 5000009; id <= 5000012; ++id) store.SetValue(GameDataStore::kKindInt, id, false, nullptr);
  store.SetValue(GameDataStore::kKindInt, 8000008, false, nullptr);
  for (int id = 5000021; id <= 5000024; ++id) setInt(id, 1201);
  setFloat(2000004, 0.0f);
  for (int id : {1000005, 1000007, 1000006, 1000008}) setInt(id, 0);
  // Gives ids 1000013 to 1000016 the values 0 to 3, one per player.
  for (int player = 0; player < 4; ++player) setInt(1000013 + player, player);
  setInt(1000009, 1);
  for (int id = 1000010; id <= 1000012; ++id) setInt(id, 0);
  setInt(1000017, 0, true);
  setFloat(7000004, 0.0f);
  setInt(10000002, 15000);
  for (int id = 5000021; id <= 5000024; ++id) setInt(id, 1201);
  setText(8000012, "demo\\Levels\\Challenge.gzl");
  setText(8000018, "demo\\Levels\\Challenge.gzw");
  setText(8000020, "demo\\Levels\\Challenge.gzw");
  setInt(10000001, 0);
  setText(8000017, "Default");
  setText(8000019, "Default");
  for (int id = 4000100; id <= 4000103; ++id) setFloat(id, 0.0f);
  setInt(1000201, 1, true);
  setInt(1000202, 3, true);
  // The names of the languages in their own languages, the 8-bit names
  // converted; the Japanese one in Latin letters.
  setUtf8(100, "English");
  // The literal is split so that the hex escape ends after its two digits; as one literal, the
  // letters after it would be read as more hex digits.
  setUtf8(101, "Fran\xE7" "ais");
  setUtf8(102, "Deutsch");
  setUtf8(103, "Italiano");
  setUtf8(104, "Espa\xF1" "ol");
  setUtf8(105, "Polska");
  setText(106, "Nihongo");
  setInt(7000014, 259, true);
  setInt(7000015, 1, true);
  // 1 is the starting value; LanguageFromLcid also gives 1 for any language it does not list.
  int language = 1;
  DefaultLanguageFromLocale(&language);
  setInt(kGameValueLanguage, language, true);
  setInt(8000010, 5, true);
  setFloat(8000009, 1.0f, true);
  for (int id = 1000207; id <= 1000212; ++id) setInt(id, 0, true);
  // One persistent flag per route, counting up from kGameValueRouteDone, each starting at 0.
  for (int route = 0; route < MapData::kRouteFlags; ++route) setInt(MapData::kGameValueRouteDone + route, 0, true);
  setInt(1000203, 1);
  setInt(1000204, -1);
  setInt(1000205, 0);
  setInt(1000206, 0);
  for (int id = 7000016; id <= 7000019; ++id) setInt(id, 0);
}

// Loads the converted tables into the store. A file that fails is logged as info and the others
// still load. Only the score and control files are loaded persistent.
void GameApp::LoadDataFiles(bool consoleControls) {
  GameDataStore& store = m_GameData;
  auto load = [&](const char* path, bool persistent, const char* failure) {
    if (!store.Load(path, persistent)) g_GlobalApp_LogContext.Info() << failure << "\n";
  };
  load("demo\\data\\boats.dat", false, "**** ERROR **** Error! Loading boat data failed.");
  load("demo\\data\\chars.dat", false, "**** ERROR **** Error! Loading character data failed.");
  load("demo\\data\\defscore.dat", true, "**** ERROR **** Error! Loading score data failed.");
  load("demo\\data\\tweak.dat", false, "**** ERROR ***** - error reading tweak.dat");
  load("demo\\data\\aitweaks.dat", false, "**** ERROR ***** - error reading AITweaks.dat");
  // Only one of the two control files is loaded, chosen by consoleControls.
  load(consoleControls ? "demo\\data\\contrPS2.dat" : "demo\\data\\controls.dat", true,
       "*** ERROR *** loading default control mappings");
}

// A failed write of the mode index joins the converted tables' failures, so ReportUnwrittenTables
// names them all in one line.
void GameApp::BuildModeIndex() {
  if (!m_GameModes.BuildIndex(GameModeManager::kIndexPath, GameModeManager::kModesFolder)) {
    g_GlobalApp_LogContext.Error() << "*** Failed to save " << GameModeManager::kIndexPath << "\n";
    m_UnwrittenTables.push_back(GameModeManager::kIndexPath);
  }
  ReportUnwrittenTables();
}

// Turns the paths in m_UnwrittenTables into one line for the person, names each path at most once
// a run through m_UnwrittenNamed, and empties the list.
void GameApp::ReportUnwrittenTables() {
  // One line for the files of one run's conversion, each named once a run.
  std::string names;
  std::string folder;
  size_t count = 0;
  for (const std::string& path : m_UnwrittenTables) {
    if (std::find(m_UnwrittenNamed.begin(), m_UnwrittenNamed.end(), path) != m_UnwrittenNamed.end()) continue;
    m_UnwrittenNamed.push_back(path);
    // The name is what follows the last backslash and the folder what precedes it; a path with
    // none is named whole, with folder ".". For example, "demo\\data\\boats.dat" adds "boats.dat",
    // and its folder is "demo\\data".
    const size_t slash = path.find_last_of('\\');
    ++count;
    if (!names.empty()) names += ", ";
    names += path.substr(slash == std::string::npos ? 0 : slash + 1);
    // Only the first new path's folder is named.
    if (folder.empty()) folder = StartupDiagnosis::WhereLookedFor(slash == std::string::npos ? "." : path.substr(0, slash));
  }
  m_UnwrittenTables.clear();
  // With nothing new there is no line, though the list has still been emptied.
  if (names.empty()) return;
  // One table, one noun: "the converted table controls.dat".
  const std::string line = std::string("GrubsHavoc: the converted ") + (count == 1 ? "table " : "tables ") + names +
                           " cannot be written in " + folder +
                           "; the game plays with the values it converted, kept in memory for this run.\n";
  StartupDiagnosis::Tell(line);
}

// Loads the save game over the defaults already in the store, or the default save when it does not
// load, and sets m_SavedGameLoaded to 1 or 0. Saved values that the check puts back to their
// defaults are listed for the person.
void GameApp::LoadSaveGame() {
  // The defaults, noted before the save game's values replace them.
  SavedValueCheck check(m_GameData);
  // Load reports through read whether the file was damaged or unreadable, and through why the
  // reason.
  GameFileRead read = GameFileRead::kRead;
  std::string why;
  m_SavedGameLoaded = m_GameData.Load(kSaveGamePath, true, &read, &why) ? 1 : 0;
  // A damaged file is kept aside and an unreadable one held, both before the fallback load below.
  if (read == GameFileRead::kDamaged) KeepDamagedSaveGame();
  if (read == GameFileRead::kUnreadable) HoldSaveGame("cannot be read (" + why + ")");
  if (!m_SavedGameLoaded) {
    m_GameData.Load(kDefaultSavePath, true);
    return;
  }
  // Mend gives the names of the saved values it set back to their defaults; an empty list means
  // the save game is used as it is.
  const std::vector<std::string> mended = check.Mend();
  if (mended.empty()) return;
  std::string values;
  // Joins the names with ", ": {"a", "b"} gives "a, b".
  for (const std::string& value : mended) values += (values.empty() ? "" : ", ") + value;
  // Without a language of its own the save game starts as a first start
  // does: on the language list.
  if (check.LanguageMended()) m_SavedGameLoaded = 0;
  StartupDiagnosis::Tell(std::string("GrubsHavoc: ") + kSaveGameName + " holds " +
                         (mended.size() == 1 ? "a value" : "values") + " that the game does not have (" + values +
                         "); the game uses " + (mended.size() == 1 ? "its default" : "their defaults") +
                         (check.LanguageMended() ? " and starts on the language list.\n" : ".\n"));
}

// Moves a damaged save game aside into the rotating copies, unless the file is empty; if it cannot
// be moved, it is held instead. Each outcome tells the person once.
void GameApp::KeepDamagedSaveGame() {
  const std::string where = StartupDiagnosis::WhereLookedFor(kDamagedCopyPath);
  // An empty save game holds nothing to keep, and no copy kept before is
  // moved on for it.
  std::string host;
  struct stat status {};
  // Looks at the host file the game path translates to. If translation or stat fails, or the file
  // is not regular or not empty, the file goes on to be kept aside.
  if (ZwinTranslatePath(kSaveGamePath, host) && ::stat(host.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
      status.st_size == 0) {
    StartupDiagnosis::Tell(std::string("GrubsHavoc: ") + kSaveGameName + " is empty; the game starts afresh.\n");
    return;
  }
  std::string why;
  // KeepAside keeps up to kDamagedCopies copies; on failure, why says what went wrong and the file
  // is held.
  if (!GameFileWriter::KeepAside(kSaveGamePath, kDamagedCopyPath, kDamagedCopies, &why)) {
    HoldSaveGame("is damaged and could not be kept as " + where + " (" + why + ")");
    return;
  }
  StartupDiagnosis::Tell(std::string("GrubsHavoc: ") + kSaveGameName + " is damaged; it was kept as " + where +
                         "; the game starts afresh.\n");
}

// Calls HoldFile on the save game path and tells the person; what completes the sentence after the
// save game's name.
void GameApp::HoldSaveGame(const std::string& what) {
  m_GameData.HoldFile(kSaveGamePath);
  StartupDiagnosis::Tell(std::string("GrubsHavoc: ") + kSaveGameName + " " + what +
                         "; it is left as it is, and the game starts afresh with its settings and progress kept in "
                         "memory for this run.\n");
}

// Sends one MSG_INPUT_BIND_CONTROL per row up to the end record. Each row is copied because the
// table is const and SendMessage takes a non-const pointer.
void GameApp::RegisterDefaultBindings() {
  for (const ControlBinding& row : DefaultBindings()) {
    if (row.input.deviceType == kEndDeviceType) break;
    ControlBinding binding = row;
    m_GameRoot.SendMessage(MSG_INPUT_BIND_CONTROL, 0, &binding);
  }
}

// True only for the seven codes in kLanguageFiles.
bool IsGameLanguage(int code) { return LanguageFileOf(code) != nullptr; }

// Loads the language file into the global store, stores the code as the language value, then
// saves. A code with no file loads nothing but is still stored and saved. Returns false when there
// is no store or the save fails.
bool LoadLanguage(int code) {
  if (!g_GameDataStore) return false;
  if (const char* path = LanguageFileOf(code)) g_GameDataStore->Load(path, false);
  g_GameDataStore->SetInt(kGameValueLanguage, code);
  return SaveGameValues();
}

// Writes the persistent values to the save game. Each failure is logged, but the person is told
// only when FirstSaveFailure reports true or there is no GameApp.
bool SaveGameValues() {
  if (!g_GameDataStore) return false;
  if (g_GameDataStore->SavePersistent(kSaveGamePath)) return true;
  g_GlobalApp_LogContext.Error() << "*** Failed to save " << kSaveGamePath << "\n";
  if (!g_GameApp || g_GameApp->FirstSaveFailure()) {
    const std::string line = "GrubsHavoc: the save game cannot be written to " +
                             StartupDiagnosis::WhereLookedFor(kSaveGamePath) +
                             "; the game's settings and progress are not kept.\n";
    StartupDiagnosis::Tell(line);
  }
  return false;
}

// Maps a Windows locale id to a game language code by its primary language, with a few
// sublanguages sent to another code: French with sublanguage 4 gives 3, Italian with 2 gives 3,
// and Dutch with 2 gives 2. Any other language gives 1.
int LanguageFromLcid(uint32_t lcid) {
  const WORD language = LANGIDFROMLCID(lcid);
  const WORD primary = PRIMARYLANGID(language);
  const WORD sub = SUBLANGID(language);
  switch (primary) {
    case LANG_SPANISH:
      return 5;
    case LANG_GERMAN:
      return 3;
    case LANG_FRENCH:
      return sub == 4 ? 3 : 2;
    case LANG_ITALIAN:
      return sub == 2 ? 3 : 4;
    case LANG_DUTCH:
      return sub == 2 ? 2 : 1;
    case LANG_JAPANESE:
      return 9;
    case LANG_POLISH:
      return 8;
    default:
      return 1;
  }
}

// A null pointer is left untouched.
void DefaultLanguageFromLocale(int* code) {
  if (code) *code = LanguageFromLcid(GetSystemDefaultLCID());
}
