// The built-ins over the platform's real system layer, in a sandbox: the
// registry, ini files and shortcuts live under a temporary folder.
#include <filesystem>
#include <unistd.h>

#include "ScriptTestSupport.h"
#include "win/system.h"

namespace {
// Each test gets a new folder from mkdtemp. data/C serves as drive C, and the config and data
// roots point into the folder before the drive map is reset.
class CPlatformBuiltinsTest : public CScriptTest {
 public:
  CPlatformBuiltinsTest() {
    char pattern[] = "/tmp/reelplay-platform-XXXXXX";
    m_folder = mkdtemp(pattern);
    std::filesystem::create_directories(m_folder + "/data/C");
    zwin::SystemConfig::SetConfigRoot(m_folder + "/config");
    zwin::SystemConfig::SetDataRoot(m_folder + "/data");
    zwin::DriveMap::Get().Reset();
    SetSystemServices(nullptr);  // the platform's own
  }
  // Clears the drive map and the config roots before deleting the folder they point into.
  ~CPlatformBuiltinsTest() override {
    zwin::DriveMap::Get().Clear();
    zwin::SystemConfig::Reset();
    std::filesystem::remove_all(m_folder);
  }
  std::string m_folder;
};

TEST_F(CPlatformBuiltinsTest, RegistryValuesMakeTheRoundTrip) {
  HKEY key = nullptr;
  // The key has to exist first, because SetKeyRegistryRoot never creates keys.
  ASSERT_EQ(RegCreateKeyA(HKEY_CLASSES_ROOT, "GameFile\\DefaultIcon", &key), 0);
  RegCloseKey(key);
  ProgramSettings().installFolder = "C:\\Game";
  Text("K1", "GameFile");
  // The lowercase name still reaches DefaultIcon, so key names match regardless of case.
  Text("K2", "defaulticon");
  Text("V", "Path");
  Text("Data", "$icon.ico");
  Text("Other", "other.ico");
  Text("Missing", "NoSuchKey");
  EXPECT_EQ(Evaluate("TestKeyRegistryRoot(K1,K2,V,Data)", nullptr), 0);
  EXPECT_EQ(Evaluate("SetKeyRegistryRoot(K1,K2,V,Data)", nullptr), 0);
  EXPECT_EQ(Evaluate("TestKeyRegistryRoot(K1,K2,V,Data)", nullptr), 1);
  EXPECT_EQ(Evaluate("TestKeyRegistryRoot(K1,K2,V,Other)", nullptr), 0);
  EXPECT_EQ(Evaluate("SetKeyRegistryRoot(Missing,V,Data)", nullptr), 0);

  ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "GameFile\\DefaultIcon", 0, KEY_READ, &key), 0);
  char data[64] = {};
  DWORD size = sizeof(data);
  DWORD type = 0;
  ASSERT_EQ(RegQueryValueExA(key, "Path", nullptr, &type, reinterpret_cast<LPBYTE>(data), &size), 0);
  RegCloseKey(key);
  EXPECT_EQ(type, REG_SZ);
  // The leading $ in the data became the install folder plus a backslash.
  EXPECT_STREQ(data, "C:\\Game\\icon.ico");
  EXPECT_NE(RegOpenKeyExA(HKEY_CLASSES_ROOT, "NoSuchKey", 0, KEY_READ, &key), 0) << "keys are never created";
}

TEST_F(CPlatformBuiltinsTest, IniFilesAndShortcutsAreReadThroughTheDriveMap) {
  // Written through the drive map, so the file lands under the sandbox's data/C folder.
  ASSERT_TRUE(WritePrivateProfileStringA("Main", "Greeting", "HelloWorld", "C:\\game.ini"));
  Text("Ini", "C:\\game.ini");
  Text("Escape", "C:\\..\\..\\game.ini");
  Text("Section", "main");
  Text("Key", "GREETING");
  Text("Target", "12345678");
  // The section and key match regardless of case. The 10-character value is cut to the 8
  // characters the target holds, and 8 is returned.
  EXPECT_EQ(Evaluate("GetIniValue(Ini,Section,Key,Target)", nullptr), 8);
  EXPECT_EQ(TextOf("Target"), "HelloWor");
  EXPECT_EQ(Evaluate("GetIniValue(Escape,Section,Key,Target)", nullptr), 0) << "no name climbs out of its drive";

  Text("Saver", "C:\\Game\\saver.scr");
  EXPECT_EQ(Evaluate("ScreenSaver(Saver)", nullptr), 0);
  EXPECT_EQ(Evaluate("TestScreenSaver(Saver)", nullptr), 1) << "SYSTEM.INI in the Windows folder";

  zwin::Shortcut shortcut;
  shortcut.target = "C:\\GAMES\\GAME.EXE";
  std::filesystem::create_directories(m_folder + "/data/C/GAMES");
  ASSERT_TRUE(zwin::SaveShortcut("C:\\game.lnk", shortcut));
  Text("Link", "C:\\game.lnk");
  Text("Missing", "C:\\none.lnk");
  // 32 characters give the target room for the whole shortcut path.
  Text("Path", std::string(32, '-'));
  EXPECT_EQ(Evaluate("ReadShortcut(Missing,Path)", nullptr), 0);
  EXPECT_EQ(Evaluate("ReadShortcut(Link,Path)", nullptr), 1);
  EXPECT_EQ(TextOf("Path"), "C:\\GAMES\\GAME.EXE");
  // The fixture's sink must have recorded no boxes during any of these calls.
  EXPECT_TRUE(m_sink.boxes.empty());
}
}  // namespace
