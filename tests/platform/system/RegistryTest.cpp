/*
 * Tests the emulated registry and ini-file functions against files under the test folder. The
 * registry store keeps each root in its own .reg file under config/registry. Reload points the
 * store at that folder again so cached values are dropped and the next call reads the files, which
 * lets each round trip cover both writing and parsing. Query and Set wrap the open, query or set,
 * flush and close sequence a caller would use. ProfileTest's Get pre-fills its buffer so a missing
 * terminator shows up in the length check.
 */
#include <dirent.h>
#include <sys/stat.h>

#include <cstring>

#include "SystemTestSupport.h"
#include "win/system.h"

namespace {

class RegistryTest : public SystemTest {
 protected:
  // Forgets what the store holds, so that the next call reads the files.
  void Reload() { zwin::RegistryStore::Get().SetFolder(Host("config/registry")); }

  // Returns the string value or an empty string. The buffer starts zeroed and offers one byte less
  // than its size, so even a 255-byte result ends in a zero. rc receives the open or query status,
  // for example 2 for a missing key or value.
  std::string Query(HKEY root, const char* path, const char* name, LONG* rc = nullptr) {
    HKEY key = nullptr;
    LONG r = RegOpenKeyExA(root, path, 0, KEY_READ, &key);
    char data[256] = {};
    DWORD size = sizeof data - 1;
    if (r == 0) r = RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size);
    if (key) RegCloseKey(key);
    if (rc) *rc = r;
    return r == 0 ? std::string(data) : std::string();
  }

  LONG Set(HKEY root, const char* path, const char* name, const std::string& text) {
    HKEY key = nullptr;
    // Any failing step returns its code. The value is stored without a terminator, and the flush
    // is the last step before a test reloads from disk.
    LONG r = RegCreateKeyExA(root, path, 0, const_cast<char*>("CSTRING"), REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                             nullptr, &key, nullptr);
    if (r != 0) return r;
    r = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()),
                       static_cast<DWORD>(text.size()));
    if (r == 0) r = RegFlushKey(key);
    RegCloseKey(key);
    return r;
  }
};

TEST_F(RegistryTest, ValuesRoundTripThroughTheFile) {
  ASSERT_EQ(Set(HKEY_CURRENT_USER, "Control Panel\\desktop", "Wallpaper", "C:\\Corvane\\back.bmp"), 0);
  ASSERT_EQ(Set(HKEY_CLASSES_ROOT, "Corvane\\shell", "", "default value"), 0);
  // Names and data with newlines, quotes, a control byte and high bytes test the file's escaping.
  ASSERT_EQ(Set(HKEY_LOCAL_MACHINE, "Software\\Odd", "line\nbreak \"q\"", "a\r\nb\\c\x01\xc3\xa9"), 0);
  Reload();
  // Key paths and value names match whatever their case.
  EXPECT_EQ(Query(HKEY_CURRENT_USER, "control panel\\DESKTOP", "WALLPAPER"), "C:\\Corvane\\back.bmp");
  // A null name reads the default value that was set under the empty name.
  EXPECT_EQ(Query(HKEY_CLASSES_ROOT, "Corvane\\shell", nullptr), "default value");
  EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, "Software\\Odd", "line\nbreak \"q\""), "a\r\nb\\c\x01\xc3\xa9");
  LONG rc = 0;
  EXPECT_EQ(Query(HKEY_CURRENT_USER, "Control Panel\\desktop", "Missing", &rc), "");
  // 2 is the not-found code both for a missing value and, below, for a missing key.
  EXPECT_EQ(rc, 2);
  Query(HKEY_CURRENT_USER, "Control Panel\\nokey", "x", &rc);
  EXPECT_EQ(rc, 2);

  // One file per root, private, named by the root and never by a key.
  std::string text;
  ASSERT_TRUE(ReadFile(Host("config/registry/HKEY_LOCAL_MACHINE.reg"), text));
  // In the file, newline, CR, quote and backslash are written as escapes and the control byte as
  // \\x01, while the two high bytes stay raw.
  EXPECT_NE(text.find("\"line\\nbreak \\\"q\\\"\"=\"a\\r\\nb\\\\c\\x01\xc3\xa9\""), std::string::npos) << text;
  struct stat st {};
  ASSERT_EQ(stat(Host("config/registry/HKEY_CURRENT_USER.reg").c_str(), &st), 0);
  // 0600 keeps the root's file readable by its owner only.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  int files = 0;
  DIR* d = opendir(Host("config/registry").c_str());
  while (dirent* e = readdir(d)) files += e->d_name[0] != '.';
  closedir(d);
  // Three roots were written, so there are three files; entries starting with '.' are left out of
  // the count.
  EXPECT_EQ(files, 3);
}

TEST_F(RegistryTest, QueriesFollowTheWindowsBufferRules) {
  ASSERT_EQ(Set(HKEY_CURRENT_USER, "K", "v", "12345"), 0);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "K", 0, KEY_READ, &key), 0);
  DWORD type = 0, size = 0;
  // A null data pointer asks for the type and size only.
  EXPECT_EQ(RegQueryValueExA(key, "v", nullptr, &type, nullptr, &size), 0);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, 6u);  // with the terminator, although it was stored without
  char small[4];
  size = sizeof small;
  // A 4-byte buffer cannot hold 6 bytes, so the call returns ERROR_MORE_DATA and sets size to the
  // needed 6.
  EXPECT_EQ(RegQueryValueExA(key, "v", nullptr, nullptr, reinterpret_cast<BYTE*>(small), &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 6u);
  // A buffer passed without a size pointer is refused with 87.
  EXPECT_EQ(RegQueryValueExA(key, "v", nullptr, nullptr, reinterpret_cast<BYTE*>(small), nullptr), 87);
  // A key opened for reading cannot be written.
  EXPECT_EQ(RegSetValueExA(key, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2), 5);
  // Deleting a value also needs write access, so it fails with the same 5.
  EXPECT_EQ(RegDeleteValueA(key, "v"), 5);
  EXPECT_EQ(RegCloseKey(key), 0);
  // A second close, and any later use of the closed handle, returns 6.
  EXPECT_EQ(RegCloseKey(key), 6);
  EXPECT_EQ(RegQueryValueExA(key, "v", nullptr, nullptr, nullptr, &size), 6);

  // Binary values keep their bytes and type.
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "K", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), 0);
  const BYTE raw[] = {0, 1, 0xFF, '\n'};
  ASSERT_EQ(RegSetValueExA(key, "bin", 0, REG_BINARY, raw, sizeof raw), 0);
  RegCloseKey(key);
  Reload();
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "K", 0, KEY_READ, &key), 0);
  BYTE out[8];
  size = sizeof out;
  // Value names ignore case here too, and the bytes, zero and newline included, survive the reload
  // with their type.
  EXPECT_EQ(RegQueryValueExA(key, "BIN", nullptr, &type, out, &size), 0);
  EXPECT_EQ(type, REG_BINARY);
  ASSERT_EQ(size, sizeof raw);
  EXPECT_EQ(std::memcmp(out, raw, sizeof raw), 0);
  RegCloseKey(key);
}

TEST_F(RegistryTest, KeysAreCreatedDeletedAndProtected) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Corvane\\Product", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, &disposition),
            0);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  RegCloseKey(key);
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\corvane\\", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            &disposition),
            0);
  // The same path with other case and a trailing backslash opens the existing key.
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  // The stored path keeps the spelling the key was created with, not the spelling used to look it
  // up.
  EXPECT_EQ(zwin::RegistryStore::Get().StoredPath(1, "software\\CORVANE"), "Software\\Corvane");

  // The NT rule: a key with subkeys stays; the empty name deletes nothing.
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Corvane"), 5);
  EXPECT_EQ(RegDeleteKeyA(key, ""), 87);
  // Subkey names are relative to the open key; a second delete finds nothing and returns 2.
  EXPECT_EQ(RegDeleteKeyA(key, "Product"), 0);
  EXPECT_EQ(RegDeleteKeyA(key, "Product"), 2);
  // A handle to a deleted key reports it.
  HKEY child = nullptr;
  ASSERT_EQ(RegCreateKeyExA(key, "Gone", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr), 0);
  EXPECT_EQ(RegDeleteKeyA(key, "gone"), 0);
  // The child handle stays open after its key is deleted, but writes through it fail with
  // ERROR_KEY_DELETED.
  EXPECT_EQ(RegSetValueExA(child, "x", 0, REG_SZ, reinterpret_cast<const BYTE*>("1"), 1), ERROR_KEY_DELETED);
  RegCloseKey(child);
  RegCloseKey(key);
  // Product and Gone are gone now, so the parent has no subkeys and can be deleted.
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Corvane"), 0);
  // Roots other than the four do nothing.
  EXPECT_EQ(RegOpenKeyExA(reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000005u)), "x", 0, KEY_READ, &key), 6);
}

TEST_F(RegistryTest, MalformedKeyPathsAreRefused) {
  // The last entry is accepted; the loop stops before it, and it is checked separately below.
  const std::string refused[] = {
      "\\Leading",        "a\\\\b",          "a\\b\\\\",         std::string(256, 'k'), "tab\there",
      "line\nbreak",      "bell\x07",        "..\\..\\..\\etc",  // accepted names, but see below
  };
  HKEY key = nullptr;
  // Each entry fails with ERROR_BADKEY: a leading backslash, a doubled backslash, a trailing
  // doubled backslash, 256 characters, or a control character.
  for (size_t i = 0; i + 1 < std::size(refused); ++i)
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, refused[i].c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_BADKEY)
        << refused[i];
  std::string deep;
  // 33 one-letter parts make a short path, so the refusal comes from the number of parts rather
  // than the length.
  for (int i = 0; i < 33; ++i) deep += (i ? "\\" : "") + std::string("d");
  EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, deep.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_BADKEY);
  // ".." is an ordinary key name here: it never reaches the file system.
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "..\\..\\..\\etc", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            0);
  RegCloseKey(key);
  // No host folder named etc appears, and the store holds the key under its literal name.
  EXPECT_FALSE(Exists(Host("etc")));
  EXPECT_TRUE(zwin::RegistryStore::Get().KeyExists(1, "..\\..\\..\\etc"));
}

TEST_F(RegistryTest, DamagedFilesLoadWhatIsSound) {
  MakeDir(Host("config/registry"));
  // The file mixes sound and damaged lines: a comment, an unterminated string, hex(4) data with a
  // one-digit byte, a line without '=', a section with a doubled backslash, a repeated section, a
  // short \\x escape and an empty section name.
  WriteFile(Host("config/registry/HKEY_CURRENT_USER.reg"),
            "; test\r\n[Good\\Key]\r\n\"a\"=\"1\"\r\n\"b\"=\"unterminated\r\n\"c\"=hex(4):01,02,0\r\n"
            "garbage line\r\n[Bad\\\\Key]\r\n\"x\"=\"lost\"\r\n[Good\\Key]\r\n\"d\"=hex(3):ff,00\r\n"
            "\"e\"=\"\\x4\"\r\n[]\r\n\"rootvalue\"=\"r\"\r\n");
  Reload();
  EXPECT_EQ(Query(HKEY_CURRENT_USER, "Good\\Key", "a"), "1");
  LONG rc = 0;
  // Lines b, c and e are dropped, while the lines after them still load.
  for (const char* lost : {"b", "c", "e"}) {
    Query(HKEY_CURRENT_USER, "Good\\Key", lost, &rc);
    EXPECT_EQ(rc, 2) << lost;
  }
  // The section whose path has a doubled backslash is not created.
  EXPECT_FALSE(zwin::RegistryStore::Get().KeyExists(1, "Bad\\\\Key"));
  zwin::RegistryStore::Value v;
  // The repeated [Good\\Key] section adds to the first one, and hex(3) loads as the binary bytes
  // ff 00.
  EXPECT_EQ(zwin::RegistryStore::Get().QueryValue(1, "Good\\Key", "d", v), 0);
  EXPECT_EQ(v.data, std::string("\xff\0", 2));
  // The [] section is the root key itself, reached through the empty path.
  EXPECT_EQ(Query(HKEY_CURRENT_USER, "", "rootvalue"), "r");
}

// Ini files ---------------------------------------------------------------

class ProfileTest : public SystemTest {
 protected:
  // The vector is one byte longer than the size passed and filled with '#', so the returned count
  // must equal the length up to the terminator the function wrote.
  std::string Get(const char* section, const char* key, const char* def, const char* file, DWORD size = 256) {
    std::vector<char> buf(size + 1, '#');
    DWORD n = GetPrivateProfileStringA(section, key, def, buf.data(), size, file);
    EXPECT_EQ(n, std::strlen(buf.data()));
    return std::string(buf.data());
  }
};

TEST_F(ProfileTest, ReadsWithWindowsSemanticsWhateverTheLineEndings) {
  const char* endings[] = {"\r\n", "\n", "\r"};
  for (const char* eol : endings) {
    std::string e = eol;
    // The same content is written with each line ending in turn: CRLF, then LF, then CR.
    WriteFile(Host("c/test.ini"), "; comment" + e + "[Boot]" + e + "  SCRNSAVE.EXE =  C:\\saver.scr  " + e +
                                      "quoted=\"  spaced  \"" + e + "single='x'" + e + "[Other]" + e + "a=1" + e +
                                      "[boot]" + e + "late=ignored" + e);
    // Section, key and file name match whatever their case, and spaces around the key and the
    // value are trimmed.
    EXPECT_EQ(Get("boot", "scrnsave.exe", "none", "C:\\TEST.INI"), "C:\\saver.scr") << e.size();
    // Double quotes keep the spaces inside them, and single quotes are stripped as well.
    EXPECT_EQ(Get("BOOT", "quoted", "", "C:\\test.ini"), "  spaced  ");
    EXPECT_EQ(Get("Boot", "single", "", "C:\\test.ini"), "x");
    // The default value loses its trailing spaces.
    EXPECT_EQ(Get("Boot", "missing", "dflt  ", "C:\\test.ini"), "dflt");
    // Only the first [Boot] section is searched, so late in the repeated [boot] is not found, and
    // a null default gives an empty string.
    EXPECT_EQ(Get("Boot", "late", nullptr, "C:\\test.ini"), "");
    EXPECT_EQ(Get("Boot", "SCRNSAVE.EXE", "", "C:\\test.ini", 6), "C:\\sa");  // cut to the buffer
  }
  EXPECT_EQ(Get("x", "y", "def", "C:\\missing.ini"), "def");
  // A file outside the drives gives the default, just as a missing file does.
  EXPECT_EQ(Get("x", "y", "def", "C:\\..\\..\\outside.ini"), "def");
  // Lists of names end with two terminators.
  WriteFile(Host("c/list.ini"), "[A]\nk1=1\nk2=2\n[B]\n");
  char buf[32];
  // A null section lists the section names. The count leaves out the final terminator, so A\\0B\\0
  // gives 4.
  EXPECT_EQ(GetPrivateProfileStringA(nullptr, nullptr, "", buf, sizeof buf, "C:\\list.ini"), 4u);
  EXPECT_EQ(std::string(buf, 5), std::string("A\0B\0\0", 5));
  EXPECT_EQ(GetPrivateProfileStringA("a", nullptr, "", buf, sizeof buf, "C:\\list.ini"), 6u);
  EXPECT_EQ(std::string(buf, 7), std::string("k1\0k2\0\0", 7));
  // With a 4-byte buffer the list keeps only the whole names that fit, here k1, returns 2 and
  // still ends in two zeros.
  EXPECT_EQ(GetPrivateProfileStringA("a", nullptr, "", buf, 4, "C:\\list.ini"), 2u);
  EXPECT_EQ(std::string(buf, 4), std::string("k1\0\0", 4));
  EXPECT_EQ(GetPrivateProfileIntA("A", "k2", 9, "C:\\list.ini"), 2u);
  // A missing key gives the default, 9.
  EXPECT_EQ(GetPrivateProfileIntA("A", "k3", 9, "C:\\list.ini"), 9u);
}

TEST_F(ProfileTest, WritesKeepTheRestOfTheFile) {
  WriteFile(Host("c/app.ini"), "; keep me\n[One]\nA=1\n\n[Two]\nB=2\n");
  // The 0640 set here must survive the rewrites below.
  chmod(Host("c/app.ini").c_str(), 0640);
  ASSERT_TRUE(WritePrivateProfileStringA("one", "a", "changed", "C:\\app.ini"));
  ASSERT_TRUE(WritePrivateProfileStringA("One", "New", "n", "C:\\app.ini"));
  ASSERT_TRUE(WritePrivateProfileStringA("Three", "C", "3", "C:\\app.ini"));
  // A null value deletes key B and leaves [Two] empty.
  ASSERT_TRUE(WritePrivateProfileStringA("Two", "B", nullptr, "C:\\app.ini"));
  std::string text;
  ASSERT_TRUE(ReadFile(Host("c/app.ini"), text));
  // Keys matched without regard to case keep the file's spelling A. New keys go after the last key
  // of their section, before the blank line; new sections go at the end, and the comment stays.
  EXPECT_EQ(text, "; keep me\n[One]\nA=changed\nNew=n\n\n[Two]\n[Three]\nC=3\n");
  struct stat st {};
  stat(Host("c/app.ini").c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // A null key removes the whole section, header included.
  ASSERT_TRUE(WritePrivateProfileStringA("Two", nullptr, nullptr, "C:\\app.ini"));
  ASSERT_TRUE(ReadFile(Host("c/app.ini"), text));
  EXPECT_EQ(text, "; keep me\n[One]\nA=changed\nNew=n\n\n[Three]\nC=3\n");

  // A new file gets CRLF; a bare name lives in the Windows folder.
  ASSERT_TRUE(WritePrivateProfileStringA("boot", "SCRNSAVE.EXE", "C:\\x.scr", "SYSTEM.INI"));
  ASSERT_TRUE(ReadFile(Host("c/WINDOWS/SYSTEM.INI"), text));
  EXPECT_EQ(text, "[boot]\r\nSCRNSAVE.EXE=C:\\x.scr\r\n");
  // Reading the same bare name finds the file in the same folder.
  EXPECT_EQ(Get("BOOT", "scrnsave.exe", "none", "system.ini"), "C:\\x.scr");
}

TEST_F(ProfileTest, InjectionIsRefused) {
  WriteFile(Host("c/app.ini"), "[One]\nA=1\n");
  struct Case {
    const char *section, *key, *value;
  };
  // Each case would add a line or a section: a line break in any part, ']' in a section name, '='
  // in a key, a key starting with ';' or '[', or an empty section or key name.
  const Case refused[] = {
      {"One", "A", "x\r\n[Evil]\r\nrun=1"}, {"One", "A", "x\nB=2"}, {"One\n[Evil]", "A", "x"},
      {"One", "A\nB", "x"},                 {"On]e", "A", "x"},     {"One", "A=B", "x"},
      {"One", ";A", "x"},                   {"One", "[A", "x"},     {"", "A", "x"},
      {"One", "", "x"},
  };
  for (const Case& c : refused)
    EXPECT_FALSE(WritePrivateProfileStringA(c.section, c.key, c.value, "C:\\app.ini")) << c.section << c.key;
  EXPECT_FALSE(WritePrivateProfileStringA("One", "A", "x", "C:\\..\\..\\outside.ini"));
  // A missing folder is not created, so the write fails.
  EXPECT_FALSE(WritePrivateProfileStringA("One", "A", "x", "C:\\nofolder\\x.ini"));
  std::string text;
  ASSERT_TRUE(ReadFile(Host("c/app.ini"), text));
  // Every refused write left the file as it was.
  EXPECT_EQ(text, "[One]\nA=1\n");
}

}  // namespace
