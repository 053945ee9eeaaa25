// What the built-in functions of the expression language need from the
// machine: the desktop, the registry, ini files, shortcuts, windows and the
// clock. The program installs the platform's services; tests install a
// double. Paths are the script's own (DOS form); the services translate them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Registry roots as scripts number them.
enum : int32_t {
  kRegClassesRoot = 0,
  kRegCurrentUser = 1,
  kRegLocalMachine = 2,
  kRegUsers = 3,
};

class IRPSystemServices {
 public:
  virtual ~IRPSystemServices() = default;

  // Sets the desktop wallpaper for this session only (not in the user's
  // profile); the platform's result (non-zero for success).
  virtual int32_t SetWallpaper(const std::string& path) = 0;
  // Turns the screen saver on or off for this session only.
  virtual void SetScreenSaverActive(bool active) = 0;
  // Makes the desktop redraw its icons.
  virtual void RefreshDesktopIcons() = 0;

  // Opens each key of the path below the previous one (the first below the
  // root) and reads the text value; nothing when a key or the value is
  // missing. At most maxBytes bytes are read.
  virtual std::optional<std::string> ReadRegistryText(int32_t root, const std::vector<std::string>& keys,
                                                      const std::string& valueName, uint32_t maxBytes) = 0;
  // Opens the keys the same way and stores the text as a zero-terminated
  // text value, then flushes the key; false when a key cannot be opened.
  virtual bool WriteRegistryText(int32_t root, const std::vector<std::string>& keys, const std::string& valueName,
                                 const std::string& data) = 0;

  // The ini-file value (the default when absent); a bare file name lives in
  // the Windows folder.
  virtual std::string ReadIniText(const std::string& file, const std::string& section, const std::string& key,
                                  const std::string& defaultValue) = 0;
  virtual bool WriteIniText(const std::string& file, const std::string& section, const std::string& key,
                            const std::string& value) = 0;

  // Folders as DOS paths, without a trailing backslash.
  virtual std::string WindowsFolder() = 0;
  virtual std::string SystemFolder() = 0;
  // The folder of the running program.
  virtual std::string ProgramFolder() = 0;

  // True when a top-level window has that title, or else that window class.
  virtual bool FindTopLevelWindow(const std::string& name) = 0;
  // True when the platform can make its media filter graph in process.
  virtual bool CanCreateFilterGraph() = 0;
  // The target of a shell shortcut file in its short (8.3) form; nothing
  // when the shortcut cannot be read.
  virtual std::optional<std::string> ReadShortcutTarget(const std::string& shortcutFile) = 0;

  // Seconds since 1970 (the current time).
  virtual int64_t CurrentTime() = 0;
};

// The services over the platform's system layer: the registry, ini files,
// the emulated Windows folders and shortcuts. The desktop (wallpaper, screen
// saver, icons), other programs' windows and the media filter graph do not
// exist on this platform: they report failure.
class CRPPlatformSystemServices : public IRPSystemServices {
 public:
  int32_t SetWallpaper(const std::string&) override { return 0; }
  void SetScreenSaverActive(bool) override {}
  void RefreshDesktopIcons() override {}
  std::optional<std::string> ReadRegistryText(int32_t root, const std::vector<std::string>& keys,
                                              const std::string& valueName, uint32_t maxBytes) override;
  bool WriteRegistryText(int32_t root, const std::vector<std::string>& keys, const std::string& valueName,
                         const std::string& data) override;
  std::string ReadIniText(const std::string& file, const std::string& section, const std::string& key,
                          const std::string& defaultValue) override;
  bool WriteIniText(const std::string& file, const std::string& section, const std::string& key,
                    const std::string& value) override;
  std::string WindowsFolder() override;
  std::string SystemFolder() override;
  std::string ProgramFolder() override;
  bool FindTopLevelWindow(const std::string&) override { return false; }
  bool CanCreateFilterGraph() override { return false; }
  std::optional<std::string> ReadShortcutTarget(const std::string& shortcutFile) override;
  int64_t CurrentTime() override;
};

// The installed services; null restores CRPPlatformSystemServices.
void SetSystemServices(IRPSystemServices* services);
IRPSystemServices& SystemServices();
