/*
 * Implements the expression language's built-in functions, each taking an argument count and array
 * and returning a 32-bit integer, and files them by name into the global variable table. Small
 * helpers read arguments defensively: an absent argument reads as 0 or as a given text, and a
 * non-text argument reads as null. Text arguments point into the caller's variable storage, so
 * TestCDFile, GetIniValue, GetPathFromName and ReadShortcut change the script variable itself.
 * System access goes through SystemServices(), which returns an injected object or a static
 * platform one, and settings come from one static ProgramSettings object.
 */
#include "Builtins.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "CGenArray.h"
#include "CRPErrorManager.h"
#include "IRPSystemServices.h"
#include "ProgramSettings.h"
#include "RPStrings.h"
#include "ScriptVariables.h"
#include "win/fileio.h"
#include "win/handles.h"
#include "win/paths.h"

namespace {
// Stays null until SetSystemServices is called; while null, SystemServices() returns the built-in
// platform object.
IRPSystemServices* g_services = nullptr;

// ---- Arguments ------------------------------------------------------------------

// Argument i as a text reference; null when absent or not a text.
std::string* TextArg(int32_t count, const RPValue* args, int32_t i) {
  // The returned pointer is writable and points into the argument's own storage, so writing
  // through it changes the script variable.
  if (i < 0 || i >= count) return nullptr;
  return args[i].TextStorage().get();
}

// An absent argument reads as 0, so callers need no count check of their own.
int32_t IntArg(int32_t count, const RPValue* args, int32_t i) { return i >= 0 && i < count ? args[i].AsInt() : 0; }

std::string TextOr(int32_t count, const RPValue* args, int32_t i, const char* absent = "") {
  const std::string* text = TextArg(count, args, i);
  return text ? *text : std::string(absent);
}

// Folder, a backslash unless the folder ends in one, and the name; an empty
// folder gives the name alone.
std::string JoinFolder(const std::string& folder, const std::string& name) {
  // Example: "C:\App" and "a.bmp" give "C:\App\a.bmp", while "C:\" and "a.bmp" give "C:\a.bmp"
  // without a doubled backslash.
  if (folder.empty()) return name;
  return folder.back() == '\\' ? folder + name : folder + "\\" + name;
}

// Without an install folder this is empty, so JoinFolder then returns the bare name.
std::string InstallFolder() { return ProgramSettings().installFolder.value_or(std::string()); }

// Copies the first characters of the source into the target, as many as the
// target holds now.
void CopyIntoTarget(std::string& target, const std::string& source) {
  // The target's current length is its capacity: a 5-character target and source "C:\long" give
  // "C:\lo", and a shorter source shrinks the target to the source's length.
  target = source.substr(0, std::min(source.size(), target.size()));
}

// The path a registry built-in stores or compares: a data text starting with
// a backslash follows the system folder, one starting with "$" the install
// folder (the "$" dropped), any other the Windows folder.
std::string RegistryDataPath(const std::string& data) {
  IRPSystemServices& services = SystemServices();
  if (!data.empty() && data[0] == '\\') return services.SystemFolder() + "\\" + data;
  // Example: "$icon.ico" with install folder "C:\App" gives "C:\App\icon.ico".
  if (!data.empty() && data[0] == '$') return JoinFolder(InstallFolder(), data.substr(1));
  return services.WindowsFolder() + "\\" + data;
}

// Key texts, value name and data of the registry built-ins; false for fewer
// than three arguments or one that is no text.
bool RegistryArguments(int32_t count, const RPValue* args, std::vector<std::string>& keys, std::string& valueName,
                       std::string& data) {
  if (count < 3) return false;
  // Every argument must be a text, including the key parts, or nothing is filled in.
  for (int32_t i = 0; i < count; ++i)
    if (TextArg(count, args, i) == nullptr) return false;
  // Example: ("a", "b", "name", "data") gives keys {"a", "b"}, value name "name" and data "data".
  for (int32_t i = 0; i < count - 2; ++i) keys.push_back(*TextArg(count, args, i));
  valueName = *TextArg(count, args, count - 2);
  data = *TextArg(count, args, count - 1);
  return true;
}

// ---- The built-ins ------------------------------------------------------------

int32_t BuiltinSin(int32_t count, const RPValue* args) {
  // The product of all arguments wraps modulo 2^32 and is then read as signed; with no arguments
  // it stays 1.
  uint32_t product = 1;
  for (int32_t i = 0; i < count; ++i) product *= static_cast<uint32_t>(args[i].AsInt());
  double x = static_cast<int32_t>(product);
  // The angle is in radians and the result is scaled by 256 and truncated toward zero, so it lies
  // in -256..256: sin(1) gives 215.
  return static_cast<int32_t>(std::trunc(256.0 * std::sin(x)));
}

int32_t BuiltinStrlen(int32_t count, const RPValue* args) {
  const std::string* text = TextArg(count, args, 0);
  // A non-text or absent argument counts as length 0, and very long texts are clamped to
  // INT32_MAX.
  return text ? static_cast<int32_t>(std::min<size_t>(text->size(), INT32_MAX)) : 0;
}

int32_t BuiltinGetChar(int32_t count, const RPValue* args) {
  const int32_t index = IntArg(count, args, 0);
  const std::string* text = TextArg(count, args, 1);
  if (text == nullptr || index < 0 || static_cast<size_t>(index) >= text->size()) return 0;
  // The index comes first and the text second; bytes above 127 come out negative through int8_t,
  // so 0xE9 gives -23.
  return static_cast<int8_t>((*text)[static_cast<size_t>(index)]);
}

int32_t BuiltinWallPaper(int32_t count, const RPValue* args) {
  const std::string* file = TextArg(count, args, 0);
  if (file == nullptr) return 0;
  // The file name is taken relative to the install folder, and the result is whatever SetWallpaper
  // reports.
  return SystemServices().SetWallpaper(JoinFolder(InstallFolder(), *file));
}

int32_t BuiltinIsEqual(int32_t count, const RPValue* args) {
  const std::string* a = TextArg(count, args, 0);
  const std::string* b = TextArg(count, args, 1);
  // Two null arguments compare equal and give 1, while a single null gives 0.
  if (a == nullptr || b == nullptr) return a == b ? 1 : 0;
  return EqualsNoCase(*a, *b) ? 1 : 0;
}

int32_t BuiltinGetArraySize(int32_t count, const RPValue* args) {
  CVarEntry* entry = FindVarEntry(TextOr(count, args, 0), nullptr);
  // An unknown name or a variable that is not an array gives 0.
  return entry != nullptr && entry->IsArray() ? entry->Count() : 0;
}

int32_t BuiltinFindFile(int32_t count, const RPValue* args) {
  const std::string* path = TextArg(count, args, 0);
  if (path == nullptr || path->empty()) return 0;
  WIN32_FIND_DATAA data;
  // FindFirstFileA accepts wildcards, so a pattern succeeds when any file matches it.
  HANDLE search = FindFirstFileA(path->c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return 0;
  // The search handle is closed at once because only existence is reported.
  FindClose(search);
  return 1;
}

int32_t BuiltinTestWallPaper(int32_t count, const RPValue* args) {
  const std::string* file = TextArg(count, args, 0);
  if (file == nullptr) return 0;
  std::optional<std::string> current =
      SystemServices().ReadRegistryText(kRegCurrentUser, {"Control Panel", "desktop"}, "Wallpaper", 1024);
  // The current-user desktop wallpaper value is compared case-insensitively with the file joined
  // to the install folder; a missing value gives 0.
  return current && EqualsNoCase(*current, JoinFolder(InstallFolder(), *file)) ? 1 : 0;
}

int32_t BuiltinScreenSaver(int32_t count, const RPValue* args) {
  const std::string* file = TextArg(count, args, 0);
  if (file == nullptr) return 0;
  IRPSystemServices& services = SystemServices();
  std::string path;
  // The path is chosen in this order: joined to the install folder if one is set, else used as is
  // when it contains ':' or starts with '\', else joined to the program folder.
  if (ProgramSettings().installFolder) path = JoinFolder(*ProgramSettings().installFolder, *file);
  else if (file->find(':') != std::string::npos || (!file->empty() && (*file)[0] == '\\')) path = *file;
  else path = JoinFolder(services.ProgramFolder(), *file);
  services.SetScreenSaverActive(true);
  services.WriteIniText("SYSTEM.INI", "boot", "SCRNSAVE.EXE", path);
  // The result is 0 whatever the writes report.
  return 0;
}

int32_t BuiltinTestScreenSaver(int32_t count, const RPValue* args) {
  const std::string* file = TextArg(count, args, 0);
  if (file == nullptr) return 0;
  // When SYSTEM.INI has no entry, the text "none" is compared instead.
  std::string current = SystemServices().ReadIniText("SYSTEM.INI", "boot", "SCRNSAVE.EXE", "none");
  return EqualsNoCase(current, JoinFolder(InstallFolder(), *file)) ? 1 : 0;
}

int32_t BuiltinSetKeyRegistryRoot(int32_t count, const RPValue* args) {
  std::vector<std::string> keys;
  std::string valueName, data;
  if (!RegistryArguments(count, args, keys, valueName, data)) return 0;
  IRPSystemServices& services = SystemServices();
  // Desktop icons are refreshed only when the write to the classes root succeeds; the built-in
  // returns 0 either way.
  if (services.WriteRegistryText(kRegClassesRoot, keys, valueName, RegistryDataPath(data)))
    services.RefreshDesktopIcons();
  return 0;
}

int32_t BuiltinTestKeyRegistryRoot(int32_t count, const RPValue* args) {
  std::vector<std::string> keys;
  std::string valueName, data;
  if (!RegistryArguments(count, args, keys, valueName, data)) return 0;
  std::optional<std::string> stored = SystemServices().ReadRegistryText(kRegClassesRoot, keys, valueName, 1024);
  // The data goes through the same RegistryDataPath rule as in SetKeyRegistryRoot, so a value
  // written there compares equal here.
  return stored && EqualsNoCase(*stored, RegistryDataPath(data)) ? 1 : 0;
}

int32_t BuiltinTestCDFile(int32_t count, const RPValue* args) {
  std::string* path = TextArg(count, args, 0);
  if (path == nullptr || path->empty()) return 0;
  (*path)[0] = ProgramSettings().cdDrive;  // in the variable itself
  // The file is opened only to prove it exists and is closed straight away.
  FILE* file = ZwinFOpen(path->c_str(), "rb");
  if (file == nullptr) return 0;
  std::fclose(file);
  return 1;
}

int32_t BuiltinTestLanguage(int32_t count, const RPValue* args) {
  const std::string* language = TextArg(count, args, 0);
  return language && EqualsNoCase(ProgramSettings().language, *language) ? 1 : 0;
}

int32_t BuiltinGetDiffDay(int32_t count, const RPValue* args) {
  // Month is 1-based; subtracting in 64 bits keeps INT_MIN - 1 from overflowing before the range
  // check.
  const int64_t month = int64_t{IntArg(count, args, 0)} - 1;
  if (month < INT_MIN) return -1;
  const auto now = static_cast<time_t>(SystemServices().CurrentTime());
  struct tm date {};
  // The time of day and DST flag come from now, so the difference covers whole days; mktime
  // normalizes out-of-range days and months.
  if (localtime_r(&now, &date) == nullptr) return -1;
  date.tm_mon = static_cast<int>(month);
  date.tm_mday = IntArg(count, args, 1);
  // The third argument goes straight into tm_year, which counts years since 1900.
  date.tm_year = IntArg(count, args, 2);
  const time_t then = std::mktime(&date);
  if (then == static_cast<time_t>(-1)) return -1;
  // Truncation is toward zero, so 1.5 days gives 1 and -0.5 gives 0; a result of -1 also means
  // failure.
  const double days = std::trunc(std::difftime(then, now) / 86400.0);
  if (days < INT32_MIN || days > INT32_MAX) return -1;
  return static_cast<int32_t>(days);
}

int32_t BuiltinGetIniValue(int32_t count, const RPValue* args) {
  // The four arguments are ini file, section, key and the target text variable.
  if (count != 4) return 0;
  std::string* target = TextArg(count, args, 3);
  if (target == nullptr) return 0;
  std::string value =
      SystemServices().ReadIniText(TextOr(count, args, 0), TextOr(count, args, 1), TextOr(count, args, 2), "");
  // At most 255 characters, and never more than the target holds.
  const size_t room = std::min<size_t>(255, target->size());
  *target = value.substr(0, std::min(room, value.size()));
  return static_cast<int32_t>(target->size());
}

int32_t BuiltinGetPathFromName(int32_t count, const RPValue* args) {
  if (count != 2) return 0;
  const std::string* path = TextArg(count, args, 0);
  std::string* target = TextArg(count, args, 1);
  if (path == nullptr || path->empty() || target == nullptr) return 0;
  // The path is truncated to the target's length before the cut, so a short target can lose the
  // last backslash.
  CopyIntoTarget(*target, *path);
  size_t cut = target->rfind('\\');
  // The backslash itself is removed: "C:\dir\file.txt" gives "C:\dir", and a path without one is
  // kept whole.
  if (cut != std::string::npos) target->resize(cut);
  return 1;
}

int32_t BuiltinGetIntFromString(int32_t count, const RPValue* args) {
  if (count != 1) return 0;
  const std::string* text = TextArg(count, args, 0);
  uint32_t value = 0;
  if (text != nullptr)
    for (size_t i = 0; i < text->size() && (*text)[i] >= '0' && (*text)[i] <= '9'; ++i)
      value = value * 10u + static_cast<uint32_t>((*text)[i] - '0');
  return static_cast<int32_t>(value);
}

int32_t BuiltinIsDirectShowInstalled(int32_t, const RPValue*) {
  return SystemServices().CanCreateFilterGraph() ? 1 : 0;
}

int32_t BuiltinSqrt(int32_t count, const RPValue* args) {
  const int32_t value = IntArg(count, args, 0);
  // Zero and negative values give 0, and the root is truncated, so 10 gives 3.
  return value <= 0 ? 0 : static_cast<int32_t>(std::sqrt(static_cast<double>(value)));
}

int32_t BuiltinMod(int32_t count, const RPValue* args) {
  if (count != 2) return 0;
  const int32_t a = args[0].AsInt();
  const int32_t b = args[1].AsInt();
  // A divisor of 0 counts as 1, as in division; the remainder by -1 is 0.
  if (b == 0 || b == -1) return 0;
  // The remainder takes the dividend's sign: -7 mod 3 gives -1.
  return a % b;
}

int32_t BuiltinFindWindow(int32_t count, const RPValue* args) {
  if (count != 1) return 0;
  const std::string* name = TextArg(count, args, 0);
  return name && SystemServices().FindTopLevelWindow(*name) ? 1 : 0;
}

int32_t BuiltinMessageBox(int32_t count, const RPValue* args) {
  const int32_t type = IntArg(count, args, 2);
  // The type is read before the count check; IntArg makes that safe. A type other than 1 or 2
  // shows no box and gives 0.
  if (count < 3 || (type != 1 && type != 2)) return 0;
  IRPMessageSink& sink = CRPErrorManager::MessageSink();
  std::string text = TextOr(count, args, 0);
  std::string caption = TextOr(count, args, 1);
  // Type 1 asks yes or no and gives 1 for yes; type 2 shows an OK box and gives 1 when OK is
  // returned.
  if (type == 1) return sink.ShowBox(text, caption, kMbYesNo) == kIdYes ? 1 : 0;
  return sink.ShowBox(text, caption, kMbOk) == kIdOk ? 1 : 0;
}

int32_t BuiltinReadShortcut(int32_t count, const RPValue* args) {
  const std::string* file = TextArg(count, args, 0);
  std::string* target = TextArg(count, args, 1);
  if (file == nullptr || target == nullptr) return 0;
  std::optional<std::string> path = SystemServices().ReadShortcutTarget(*file);
  // A missing or empty shortcut target gives 0 and leaves the variable unchanged.
  if (!path || path->empty()) return 0;
  CopyIntoTarget(*target, *path);
  return 1;
}

struct BuiltinEntry {
  const char* name;
  BuiltinFunction function;
};

// The table's order is the order in which RegisterBuiltins files the entries.
constexpr BuiltinEntry kBuiltins[] = {
    {"sin", BuiltinSin},
    {"strlen", BuiltinStrlen},
    {"getchar", BuiltinGetChar},
    {"WallPaper", BuiltinWallPaper},
    {"IsEqual", BuiltinIsEqual},
    {"GetArraySize", BuiltinGetArraySize},
    {"FindFile", BuiltinFindFile},
    {"TestWallPaper", BuiltinTestWallPaper},
    {"ScreenSaver", BuiltinScreenSaver},
    {"TestScreenSaver", BuiltinTestScreenSaver},
    {"SetKeyRegistryRoot", BuiltinSetKeyRegistryRoot},
    {"TestKeyRegistryRoot", BuiltinTestKeyRegistryRoot},
    {"TestCDFile", BuiltinTestCDFile},
    {"TestLanguage", BuiltinTestLanguage},
    {"GetDiffDay", BuiltinGetDiffDay},
    {"GetIniValue", BuiltinGetIniValue},
    {"GetPathFromName", BuiltinGetPathFromName},
    {"GetIntFromString", BuiltinGetIntFromString},
    {"IsDirectShowInstalled", BuiltinIsDirectShowInstalled},
    {"sqrt", BuiltinSqrt},
    {"mod", BuiltinMod},
    {"FindWindow", BuiltinFindWindow},
    {"MessageBox", BuiltinMessageBox},
    {"ReadShortcut", BuiltinReadShortcut},
};
}  // namespace

void RegisterBuiltins(CGenArray& table) {
  // Each entry becomes a built-in variable entry named as in the table.
  for (const BuiltinEntry& entry : kBuiltins) table.Insert(CVarEntry::MakeBuiltin(entry.name, entry.function));
}

// ---- Services and settings ---------------------------------------------------

void SetSystemServices(IRPSystemServices* services) { g_services = services; }

IRPSystemServices& SystemServices() {
  // The platform object is built on the first call even when an injected object is in use, so
  // passing null to SetSystemServices falls back to it.
  static CRPPlatformSystemServices platform;
  return g_services != nullptr ? *g_services : platform;
}

CRPProgramSettings& ProgramSettings() {
  // One settings object, created on first use, is shared by every caller.
  static CRPProgramSettings settings;
  return settings;
}
