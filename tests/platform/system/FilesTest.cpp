/*
 * Tests the file layer that maps DOS names onto drive folders under a temporary root. It covers
 * wildcard matching, translation confined to each drive, drive and volume queries, and guarded
 * delete, copy, move and search operations. Most tests use the SystemTest fixture, whose Host
 * helper names a path under that root: c and d hold drives C and D, and outside lies beyond both.
 * Symbolic links are planted to check that no operation follows one out of its drive, and chdir
 * moves the current folder to set the current DOS drive.
 */
#include <sys/stat.h>
#include <unistd.h>

#include "SystemTestSupport.h"
#include "win/system.h"

namespace {

using FilesTest = SystemTest;

TEST(Wildcards, MatchLikeWindows) {
  struct Case {
    const char *pattern, *name;
    bool match;
  };
  // Matching ignores case. Here *.* also matches names without a dot, *. matches only names
  // without an extension, intro.* also matches the bare name, and an empty pattern matches
  // nothing.
  const Case cases[] = {
      {"*.*", "readme", true},      {"*.*", "a.b.c", true},        {"*", ".hidden", true},
      {"*.txt", "NOTES.TXT", true}, {"*.txt", "notes.txt.bak", false}, {"*.txt", "txt", false},
      {"a?c", "abc", true},         {"a?c", "ac", false},          {"a?c", "abbc", false},
      {"*.", "noext", true},        {"*.", "has.ext", false},      {"intro.*", "INTRO", true},
      {"intro.*", "intro.rps", true}, {"intro.*", "introx", false}, {"*a*b*", "xxaYYbzz", true},
      {"*a*b*", "xxbYYazz", false}, {"data??.dat", "DATA01.DAT", true}, {"", "x", false},
      {"exact.RPS", "Exact.rps", true},
  };
  for (const Case& c : cases) EXPECT_EQ(zwin::WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST_F(FilesTest, TranslatorConfinesPathsToTheirDrive) {
  MakeDir(Host("c/Data"));
  MakeDir(Host("c/Data/Sub"));
  WriteFile(Host("c/Data/Sub/File.TXT"), "x");
  MakeDir(Host("d/media"));
  ASSERT_EQ(symlink(Host("outside").c_str(), Host("c/Data/escape").c_str()), 0);
  ASSERT_EQ(symlink(Host("c/Data/Sub").c_str(), Host("c/Data/inside").c_str()), 0);
  ASSERT_EQ(symlink("/nonexistent/target", Host("c/dangling").c_str()), 0);
  // The current folder becomes D:\media, so names with no drive or root start there.
  ASSERT_EQ(chdir(Host("d/media").c_str()), 0);
  struct Case {
    const char* dos;
    const char* host;  // below the temporary root; null: refused
  };
  // A link is allowed only where its target stays in the drive; the result keeps the link's own
  // name rather than its target, and a dangling link is refused.
  const Case cases[] = {
      {"C:\\DATA\\sub\\file.txt", "c/Data/Sub/File.TXT"},
      {"c:/data/SUB/new file.bin", "c/Data/Sub/new file.bin"},
      {"C:\\Data\\.\\Sub\\..\\Sub\\", "c/Data/Sub"},
      {"C:\\", "c"},
      {"C:", "c"},
      {"C:\\..", nullptr},
      {"C:\\Data\\..\\..\\outside", nullptr},
      {"C:\\Data\\..\\..\\d\\media", nullptr},
      {"C:\\Data\\escape\\secret", nullptr},
      {"C:\\Data\\escape", nullptr},
      {"C:\\Data\\inside\\File.txt", "c/Data/inside/File.TXT"},
      {"C:\\dangling\\x", nullptr},
      {"\\MEDIA\\x.bmp", "d/media/x.bmp"},
      {"x.bmp", "d/media/x.bmp"},
      {"..\\x.bmp", "d/x.bmp"},
      {"..\\..\\x.bmp", nullptr},
      {"D:y.wav", "d/media/y.wav"},
      {"\\\\server\\share\\x", nullptr},
      {"Q:\\x", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    std::string host;
    bool ok = zwin::DriveMap::Get().Translate(c.dos, host);
    EXPECT_EQ(ok, c.host != nullptr) << c.dos << " -> " << host;
    if (ok && c.host) {
      EXPECT_EQ(host, Host(c.host)) << c.dos;
    }
  }
  std::string dos;
  // The view is six bytes long and carries an embedded NUL, which gets the name refused.
  EXPECT_FALSE(zwin::DriveMap::Get().Translate(std::string_view("C:\\a\0b", 6), dos));
  // Host paths map back to DOS names with an upper-case drive letter and backslashes.
  EXPECT_TRUE(zwin::DriveMap::Get().ToDos(Host("c/Data/Sub"), dos));
  EXPECT_EQ(dos, "C:\\Data\\Sub");
  EXPECT_FALSE(zwin::DriveMap::Get().ToDos(Host("outside"), dos));
  EXPECT_EQ(zwin::CurrentDosDirectory(), "D:\\media");
  // Setting the directory matches case and also switches the current drive to C.
  EXPECT_TRUE(zwin::SetCurrentDosDirectory("c:\\data"));
  EXPECT_EQ(zwin::CurrentDosDirectory(), "C:\\Data");
  EXPECT_EQ(zwin::DriveMap::Get().CurrentDrive(), 'C');
  EXPECT_FALSE(zwin::SetCurrentDosDirectory("C:\\Data\\escape"));
}

TEST_F(FilesTest, DrivesReportTheMap) {
  // Bits 2 and 3 stand for C and D, the only mapped drives.
  EXPECT_EQ(GetLogicalDrives(), (1u << 2) | (1u << 3));
  // The kernel's translator uses the same roots.
  std::string kernelPath;
  ASSERT_TRUE(ZwinTranslatePath("C:\\file.txt", kernelPath));
  EXPECT_EQ(kernelPath, Host("c/file.txt"));
  EXPECT_EQ(ZwinGetDriveRoot('d'), DriveD());
  char buf[32];
  // The returned 8 counts both root strings and their terminators but not the final NUL. A 4-byte
  // buffer is too small, so the call returns the 9 bytes it needs.
  EXPECT_EQ(GetLogicalDriveStringsA(sizeof buf, buf), 8u);
  EXPECT_EQ(std::string(buf, 9), std::string("C:\\\0D:\\\0\0", 9));
  EXPECT_EQ(GetLogicalDriveStringsA(4, buf), 9u);
  EXPECT_EQ(GetDriveTypeA("C:"), DRIVE_FIXED);
  EXPECT_EQ(GetDriveTypeA("d:\\"), DRIVE_CDROM);
  EXPECT_EQ(GetDriveTypeA(nullptr), DRIVE_CDROM);  // the current folder is on D:
  EXPECT_EQ(GetDriveTypeA("Q:"), DRIVE_NO_ROOT_DIR);
  // Only a drive root qualifies, and a folder below one yields DRIVE_NO_ROOT_DIR.
  EXPECT_EQ(GetDriveTypeA("C:\\Data"), DRIVE_NO_ROOT_DIR);
  DWORD spc = 0, bps = 0, freeC = 0, total = 0;
  ASSERT_TRUE(GetDiskFreeSpaceA("C:\\", &spc, &bps, &freeC, &total));
  EXPECT_EQ(spc * bps, 4096u);
  EXPECT_GT(total, 0u);
  EXPECT_FALSE(GetDiskFreeSpaceA("Q:\\", &spc, &bps, &freeC, &total));
  ULARGE_INTEGER avail{}, all{}, allFree{};
  EXPECT_TRUE(GetDiskFreeSpaceExA("C:\\", &avail, &all, &allFree));
  EXPECT_GE(all.QuadPart, avail.QuadPart);
  char label[32], fs[16];
  DWORD serial = 0;
  EXPECT_TRUE(GetVolumeInformationA("D:\\", label, sizeof label, &serial, nullptr, nullptr, fs, sizeof fs));
  EXPECT_STREQ(label, "d");
  EXPECT_STREQ(fs, "CDFS");
  char shortName[17];
  // The name has 16 characters: a 17-byte buffer gets that length back, while a 16-byte one gets
  // back the 17 bytes needed including the terminator.
  EXPECT_EQ(GetShortPathNameA("C:\\Long Name.txt", shortName, sizeof shortName), 16u);
  EXPECT_EQ(GetShortPathNameA("C:\\Long Name.txt", shortName, 16), 17u);
  EXPECT_STREQ(shortName, "C:\\Long Name.txt");
}

TEST_F(FilesTest, RemovingTreesNeverLeavesTheTree) {
  MakeDir(Host("c/Game"));
  MakeDir(Host("c/Game/Sub"));
  WriteFile(Host("c/Game/a.txt"), "a");
  WriteFile(Host("c/Game/Sub/b.txt"), "b");
  chmod(Host("c/Game/Sub/b.txt").c_str(), 0444);
  WriteFile(Host("outside/keep.txt"), "keep");
  ASSERT_EQ(symlink(Host("outside").c_str(), Host("c/Game/Sub/link").c_str()), 0);
  // The read-only file is deleted along with the tree, and the link to outside is removed without
  // being entered.
  EXPECT_TRUE(zwin::RemoveDirectoryTree("C:\\game"));
  EXPECT_FALSE(Exists(Host("c/Game")));
  EXPECT_TRUE(Exists(Host("outside/keep.txt")));

  // Drive roots, the Windows folder and the folders above the current one stay.
  MakeDir(Host("c/Work"));
  MakeDir(Host("c/Work/Here"));
  ASSERT_EQ(chdir(Host("c/Work/Here").c_str()), 0);
  ASSERT_FALSE(zwin::WindowsFolderHost().empty());
  // The refused names are drive roots, the Windows folder and its subfolders, the current folder
  // and its parents, names that leave the drive, and the empty name.
  for (const char* dos : {"\\", "C:\\", "C:", "D:\\", "C:\\WINDOWS", "c:\\windows\\system", "C:\\Work",
                          "C:\\Work\\Here", ".", "C:\\..\\outside", ""})
    EXPECT_FALSE(zwin::RemoveDirectoryTree(dos)) << dos;
  EXPECT_TRUE(Exists(Host("c/WINDOWS/SYSTEM")));
  EXPECT_TRUE(Exists(Host("c/Work/Here")));
  // C:\Work is a parent of the current folder, so even the single-folder removal is refused.
  EXPECT_FALSE(zwin::SafeRemoveDirectory("C:\\Work"));
  // A link to a folder is removed as a link, never entered.
  ASSERT_EQ(symlink(Host("outside").c_str(), Host("c/Work/Here/out").c_str()), 0);
  EXPECT_FALSE(zwin::RemoveDirectoryTree("C:\\Work\\Here\\out"));
  EXPECT_TRUE(zwin::SafeDeleteFile("C:\\Work\\Here\\out"));
  EXPECT_TRUE(Exists(Host("outside/keep.txt")));
}

TEST_F(FilesTest, CopyingTreesSkipsLinksAndRefusesLoops) {
  MakeDir(Host("d/Src"));
  MakeDir(Host("d/Src/Nested"));
  WriteFile(Host("d/Src/one.dat"), "1");
  WriteFile(Host("d/Src/Nested/two.dat"), "22");
  chmod(Host("d/Src/one.dat").c_str(), 0444);
  WriteFile(Host("outside/secret.txt"), "s");
  ASSERT_EQ(symlink(Host("outside/secret.txt").c_str(), Host("d/Src/secret.txt").c_str()), 0);
  ASSERT_EQ(symlink(Host("d/Src").c_str(), Host("d/Src/Nested/loop").c_str()), 0);
  MakeDir(Host("c/Dest"));
  WriteFile(Host("c/Dest/one.dat"), "old");
  // The destination comes first. An existing file is overwritten, and links to files or folders
  // are skipped rather than copied.
  EXPECT_TRUE(zwin::CopyDirectoryTree("C:\\dest", "D:\\src"));
  std::string text;
  EXPECT_TRUE(ReadFile(Host("c/Dest/one.dat"), text));
  EXPECT_EQ(text, "1");
  EXPECT_TRUE(ReadFile(Host("c/Dest/Nested/two.dat"), text));
  EXPECT_EQ(text, "22");
  EXPECT_FALSE(Exists(Host("c/Dest/secret.txt")));
  EXPECT_FALSE(Exists(Host("c/Dest/Nested/loop")));
  struct stat st {};
  stat(Host("c/Dest/one.dat").c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0644u);  // archive: writable again
  // A destination inside the source would make the copy recurse into itself.
  EXPECT_FALSE(zwin::CopyDirectoryTree("D:\\src\\nested", "D:\\src"));  // into itself
  // A destination that does not exist is refused.
  EXPECT_FALSE(zwin::CopyDirectoryTree("C:\\missing", "D:\\src"));
}

TEST_F(FilesTest, SingleFileOperations) {
  WriteFile(Host("d/movie.avi"), "film");
  EXPECT_TRUE(zwin::SafeCopyFile("D:\\MOVIE.AVI", "C:\\copy.avi", false));
  // The third argument refuses to overwrite an existing target.
  EXPECT_FALSE(zwin::SafeCopyFile("D:\\movie.avi", "C:\\copy.avi", true));
  EXPECT_FALSE(zwin::SafeCopyFile("D:\\movie.avi", "C:\\..\\outside\\x.avi", false));
  EXPECT_FALSE(zwin::SafeCopyFile("D:\\missing.avi", "C:\\x.avi", false));
  // A link in the target's place is replaced, never written through.
  WriteFile(Host("outside/victim.txt"), "victim");
  ASSERT_EQ(symlink(Host("outside/victim.txt").c_str(), Host("c/target.txt").c_str()), 0);
  EXPECT_TRUE(zwin::SafeCopyFile("D:\\movie.avi", "C:\\target.txt", false));
  std::string text;
  EXPECT_TRUE(ReadFile(Host("outside/victim.txt"), text));
  EXPECT_EQ(text, "victim");
  EXPECT_TRUE(ReadFile(Host("c/target.txt"), text));
  EXPECT_EQ(text, "film");

  EXPECT_TRUE(zwin::SafeMoveFile("C:\\copy.avi", "C:\\moved.avi"));
  EXPECT_FALSE(zwin::SafeMoveFile("D:\\movie.avi", "C:\\moved.avi"));  // the target exists
  EXPECT_TRUE(zwin::SafeSetAttributes("C:\\moved.avi", zwin::kAttributeReadOnly));
  // The archive bit is reported alongside read-only; 0x80 then clears read-only and leaves archive
  // alone.
  EXPECT_EQ(zwin::SafeGetAttributes("C:\\moved.avi"), zwin::kAttributeArchive | zwin::kAttributeReadOnly);
  EXPECT_TRUE(zwin::SafeSetAttributes("C:\\moved.avi", 0x80));
  EXPECT_EQ(zwin::SafeGetAttributes("C:\\moved.avi"), zwin::kAttributeArchive);
  EXPECT_TRUE(zwin::SafeDeleteFile("c:\\MOVED.AVI"));
  EXPECT_EQ(zwin::SafeGetAttributes("C:\\moved.avi"), zwin::kInvalidAttributes);
  ASSERT_EQ(symlink(Host("outside/victim.txt").c_str(), Host("c/link.txt").c_str()), 0);
  EXPECT_FALSE(zwin::SafeSetAttributes("C:\\link.txt", 0x80));  // links are refused
  EXPECT_EQ(zwin::SafeGetAttributes("C:\\link.txt"), zwin::kInvalidAttributes);  // it leads out

  EXPECT_TRUE(zwin::CreateDirectoryTree("C:\\New\\Deep\\Folder"));
  // Creating a tree that already exists, spelled in other case, succeeds.
  EXPECT_TRUE(zwin::CreateDirectoryTree("c:\\new\\deep"));
  EXPECT_EQ(zwin::SafeGetAttributes("C:\\New\\Deep\\Folder"), zwin::kAttributeDirectory);
  EXPECT_FALSE(zwin::CreateDirectoryTree(""));
  EXPECT_FALSE(zwin::CreateDirectoryTree("C:\\..\\..\\evil"));
  EXPECT_TRUE(zwin::SafeCreateDirectory("C:\\One"));
  EXPECT_FALSE(zwin::SafeCreateDirectory("C:\\One"));
  EXPECT_TRUE(zwin::SafeRemoveDirectory("C:\\One"));

  std::vector<zwin::FoundFile> found;
  WriteFile(Host("d/Intro.RPS"), "x");
  WriteFile(Host("d/other.rps"), "x");
  // The pattern matches regardless of case, so both .rps spellings are found.
  ASSERT_TRUE(zwin::FindFiles("D:\\*.rps", found));
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].name, "Intro.RPS");
  // No match still counts as success and empties the list.
  EXPECT_TRUE(zwin::FindFiles("*.zzz", found));
  EXPECT_TRUE(found.empty());
  EXPECT_FALSE(zwin::FindFiles("C:\\..\\*.*", found));
}

TEST_F(FilesTest, SearchVisitsChosenDrivesWithoutFollowingLinks) {
  MakeDir(Host("c/A"));
  MakeDir(Host("c/A/B"));
  WriteFile(Host("c/A/B/Setup.EXE"), "x");
  WriteFile(Host("d/setup.exe"), "x");
  ASSERT_EQ(symlink(Host("c").c_str(), Host("c/A/loop").c_str()), 0);
  // The drive-type list picks which drives are searched. The loop link back to c is not followed,
  // and the match is reported with its real case.
  EXPECT_EQ(zwin::SearchDrivesForFile("setup.exe", {DRIVE_FIXED, DRIVE_NO_ROOT_DIR}, 8, 10000), "C:\\A\\B\\Setup.EXE");
  EXPECT_EQ(zwin::SearchDrivesForFile("SETUP.EXE", {DRIVE_CDROM}, 8, 10000), "D:\\setup.exe");
  // A depth limit of 1 is too shallow for a file two folders down.
  EXPECT_EQ(zwin::SearchDrivesForFile("setup.exe", {DRIVE_FIXED}, 1, 10000), "");  // too deep
  // A name with a .. step is never searched for.
  EXPECT_EQ(zwin::SearchDrivesForFile("..\\setup.exe", {DRIVE_FIXED}, 8, 10000), "");
}

}  // namespace
