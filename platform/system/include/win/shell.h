// Shell services: opening documents and addresses, the emulated Windows and
// system folders, special folders, the folder chooser and shortcuts.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "win/types.h"

// ShellExecute results at or below 32 are errors.
constexpr int SE_ERR_FNF = 2;
constexpr int SE_ERR_PNF = 3;
constexpr int SE_ERR_ACCESSDENIED = 5;
constexpr int SE_ERR_OOM = 8;
constexpr int SE_ERR_NOASSOC = 31;

// Special folders (SHGetSpecialFolderPath).
constexpr int CSIDL_DESKTOP = 0x0000;
constexpr int CSIDL_PROGRAMS = 0x0002;
constexpr int CSIDL_DESKTOPDIRECTORY = 0x0010;

namespace zwin {

// Host path of the emulated Windows folder (SystemConfig::WindowsDirectory()
// through the drive map), created with its "SYSTEM" subfolder on first use;
// empty when its drive does not exist.
std::string WindowsFolderHost();
std::string SystemFolderHost();

// Special folders as host paths. Programs: $XDG_DATA_HOME/applications (or
// ~/.local/share/applications); desktop: XDG_DESKTOP_DIR of user-dirs.dirs,
// else ~/Desktop. Empty when the folder does not exist. SetSpecialFolder
// overrides one (tests); an empty text restores the default.
std::string SpecialFolder(int csidl);
void SetSpecialFolder(int csidl, const std::string& hostPath);

// What ShellExecute opens documents and addresses with ("xdg-open" by
// default); tests point it at a helper program. The opener runs through the
// process launcher with the argument vector {opener, text}.
void SetShellOpener(const std::string& program);
std::string ShellOpener();

// The "open" verb of ShellExecute, decided before anything is started:
// an address whose scheme is http, https, mailto, ftp or file is handed to
// the opener; any other scheme gives SE_ERR_NOASSOC. Anything else is a DOS
// path: outside the drive roots or in a missing folder SE_ERR_PNF, a missing
// file SE_ERR_FNF; otherwise the opener gets the host path (a path that
// begins with '-' is given as "./" + path). A program that cannot be started
// gives SE_ERR_NOASSOC. Executables are opened as documents, never run.
// Returns 42 on success.
int ShellOpen(std::string_view text);

// Folder chooser (the script's folder browser). Choose returns the chosen
// host folder, or false for a cancel.
class FolderChooser {
 public:
  virtual ~FolderChooser() = default;
  virtual bool Choose(const std::string& prompt, const std::string& initialHostFolder, std::string& chosen) = 0;
};

// Runs zenity (or kdialog) with an argument vector: the prompt only ever goes
// to the title. Without a display or without either tool, it answers the
// initial folder when that exists, else a cancel. It never waits for a person
// while launches are turned off.
class DialogFolderChooser : public FolderChooser {
 public:
  bool Choose(const std::string& prompt, const std::string& initialHostFolder, std::string& chosen) override;
};

// Test double: answers what it was told and records the questions.
class ScriptedFolderChooser : public FolderChooser {
 public:
  bool Choose(const std::string& prompt, const std::string& initialHostFolder, std::string& chosen) override;
  bool answerOk = false;
  std::string answer;
  std::vector<std::string> prompts, initialFolders;
};

FolderChooser& Chooser();
// Installs a chooser (not owned); nullptr restores the real one.
void SetChooser(FolderChooser* chooser);

// The folder chooser in DOS terms: the initial folder goes through the drive
// map, and the answer comes back as a DOS path; a folder outside every drive
// root counts as a cancel (empty text).
std::string ChooseFolder(const std::string& prompt, std::string_view initialDosFolder);

// Shortcuts are freedesktop ".desktop" files (Type=Application). The target,
// working folder and icon are DOS paths (translated when saved, translated
// back when loaded); arguments are a Windows command line.
struct Shortcut {
  std::string target;
  std::string arguments;
  std::string workingDirectory;
  std::string icon;
};

// Where a shortcut name goes: a plain file name (no separator, no ':')
// lands in the desktop folder; a host path whose folder is the desktop or the
// programs folder (or below it) is taken as it is; a DOS path with a drive
// goes through the drive map. A ".lnk" suffix becomes ".desktop". Anything
// else (a relative path, "..") is refused.
bool ShortcutLocation(std::string_view name, std::string& hostPath);

// Builds the file's text. Refuses CR or LF in any field, and a target outside
// the drive roots. Exec holds the target and the arguments, each quoted by the
// Desktop Entry rules ('"' '`' '$' '\' escaped inside double quotes, '%'
// doubled, then the string escapes of the file format).
bool FormatShortcut(const Shortcut& shortcut, const std::string& name, std::string& text);
bool ParseShortcut(const std::string& text, Shortcut& shortcut);

// Writes (mode 0644, atomically) or reads a shortcut file by name.
bool SaveShortcut(std::string_view name, const Shortcut& shortcut);
bool LoadShortcut(std::string_view name, Shortcut& shortcut);

// Quotes one argument for an Exec line, and splits an Exec line back into
// its arguments (the string escapes of the file format already undone).
std::string QuoteExecArgument(const std::string& arg);
bool SplitExecLine(std::string_view exec, std::vector<std::string>& args);

}  // namespace zwin

// The emulated folders as DOS paths. Length without the terminator, or the
// size needed when the buffer is too small.
UINT GetWindowsDirectoryA(LPSTR buffer, UINT size);
UINT GetSystemDirectoryA(LPSTR buffer, UINT size);
// The path buffer holds MAX_PATH characters; FALSE when the folder is missing.
BOOL SHGetSpecialFolderPathA(HWND owner, LPSTR path, int csidl, BOOL create);
// Only the "open" verb (or none); see zwin::ShellOpen.
HINSTANCE ShellExecuteA(HWND owner, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                        INT showCommand);
// The file in the folder (matched without regard to case) when it is a
// regular file: its DOS path in result (MAX_PATH characters) and a value
// above 32; else SE_ERR_FNF (or SE_ERR_PNF for a bad folder).
HINSTANCE FindExecutableA(LPCSTR file, LPCSTR directory, LPSTR result);
