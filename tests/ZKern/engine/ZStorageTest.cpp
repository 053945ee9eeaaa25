// The directory storage, its stdio file streams and ZFile.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "StreamTestSupport.h"
#include "ZFile.h"
#include "ZStdioStream.h"
#include "ZWin32Storage.h"
#include "ZuvPtr.h"

namespace {

// Create returns the storage with no reference taken (AStreamKeepsItsStorageAlive shows this); the
// ZuvPtr supplies the reference that keeps it alive.
ZuvPtr<ZWin32Storage> StorageOver(const std::string& path) {
  return ZuvPtr<ZWin32Storage>(ZWin32Storage::Create(path.c_str()));
}

// Opens name for reading and returns its whole text, leaving the open result in *hr. On failure it
// expects a null stream and returns an empty string.
std::string OpenAndRead(IZStorage* storage, const std::string& name, HRESULT* hr) {
  ZuvPtr<IZStream> stream;
  *hr = storage->OpenStream(name.c_str(), kZuvModeRead, &stream);
  if (FAILED(*hr)) {
    EXPECT_EQ(stream.Get(), nullptr) << name;
    return std::string();
  }
  // ReadAll reads through the stream held by the ZuvPtr, which releases it when the function
  // returns.
  return ReadAll(stream);
}

// BuildPath joins the storage path and a name. An empty path leaves the name unchanged, and "/" is
// added only when the path does not already end in "/" or "\\".
TEST(ZWin32Storage, BuildsNamesFromItsPath) {
  struct Case {
    const char* storagePath;
    const char* name;
    const char* built;
  } cases[] = {
      {"", "dir/file.txt", "dir/file.txt"},        // the root storage uses names as given
      {"", "dir\\file.txt", "dir\\file.txt"},
      {"dir/", "file.txt", "dir/file.txt"},        // a sub-storage's path ends in "/"
      {"dir", "file.txt", "dir/file.txt"},         // a separator is added
      {"dir\\", "file.txt", "dir\\file.txt"},      // ...unless the path has one
      {"a/b/", "c\\d.txt", "a/b/c\\d.txt"},
  };
  // On failure, each case prints as path + name.
  for (const Case& c : cases) {
    EXPECT_EQ(StorageOver(c.storagePath)->BuildPath(c.name), c.built) << c.storagePath << " + " << c.name;
  }
}

// Lookups ignore case and accept either separator. This holds for absolute names through the root
// storage, for names through a sub-storage opened from the root, and for a storage whose own path
// is spelled in the wrong case with backslashes.
TEST(ZWin32Storage, FindsNamesWrittenWithBackslashesAndAnyCase) {
  TempFolder temp;
  temp.Write("demo/data/x.txt", "the x file");
  ZuvPtr<ZWin32Storage> root = StorageOver("");
  ZuvPtr<IZStorage> folder;
  ASSERT_EQ(root->OpenStorage(temp.Path().c_str(), 0, &folder), S_OK);
  // The path says "DEMO" with backslashes while the folder on disk is "demo", so opening through
  // it must match case-insensitively.
  ZuvPtr<ZWin32Storage> demo = StorageOver(temp.Path() + "\\DEMO\\");

  struct Case {
    IZStorage* storage;
    std::string name;
  } cases[] = {
      {root, temp.Path() + "\\demo\\data\\X.txt"},
      {root, temp.Path() + "/Demo/DATA/x.TXT"},
      {folder, "demo\\data\\X.txt"},
      {folder, "DEMO/Data/x.txt"},
      {folder, "\\demo\\data\\x.txt"},  // leading separators continue the folder's path
      {demo, "data\\X.TXT"},
      {demo, "other\\..\\data\\x.txt"},
  };
  // The last case passes through "other", which does not exist, and still finds the file, because
  // ".." that stays inside the folder is accepted.
  for (const Case& c : cases) {
    HRESULT hr;
    EXPECT_EQ(OpenAndRead(c.storage, c.name, &hr), "the x file") << c.name;
    EXPECT_EQ(hr, S_OK) << c.name;
  }
}

// A name is refused if it climbs above its storage's folder, carries a drive letter or is empty;
// the root storage refuses a climb as well. Each refused name fails both as a stream and, with
// "\\.." appended, as a sub-storage.
TEST(ZWin32Storage, NamesMayNotLeaveTheirFolder) {
  TempFolder temp;
  temp.Write("secret.txt", "secret");
  temp.Write("demo/inside.txt", "inside");
  ZuvPtr<ZWin32Storage> demo = StorageOver(temp.Path() + "/demo/");
  ZuvPtr<ZWin32Storage> root = StorageOver("");

  struct Case {
    IZStorage* storage;
    std::string name;
  } refused[] = {
      {demo, "..\\secret.txt"},
      {demo, "../secret.txt"},
      {demo, "x\\..\\..\\secret.txt"},
      {demo, "C:\\secret.txt"},  // a drive letter cannot continue a folder's path
      {demo, ""},
      {root, "..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\etc\\passwd"},
  };
  ::testing::internal::CaptureStderr();
  // Each refusal writes to stderr, which is captured around the loop and then discarded.
  for (const Case& c : refused) {
    HRESULT hr;
    OpenAndRead(c.storage, c.name, &hr);
    EXPECT_EQ(hr, kZuvCannotOpenFile) << c.name;
    ZuvPtr<IZStorage> sub;
    // Appending "\\.." can only climb further, so every refused name must stay refused as a
    // storage; the empty name becomes "\\.." from the folder.
    EXPECT_EQ(c.storage->OpenStorage((c.name + "\\..").c_str(), 0, &sub), E_FAIL) << c.name;
    EXPECT_EQ(sub.Get(), nullptr);
  }
  ::testing::internal::GetCapturedStderr();

  HRESULT hr;
  // ".." that stays inside the folder is accepted: x\\..\\inside.txt opens inside.txt even though
  // x does not exist.
  EXPECT_EQ(OpenAndRead(demo, "x\\..\\inside.txt", &hr), "inside");
  ZuvPtr<IZStorage> up;
  // ".." on its own would open the folder's parent, so it is refused.
  EXPECT_EQ(demo->OpenStorage("..", 0, &up), E_FAIL);
}

// Three failures are each reported and logged: a missing file opened as a stream, a missing path
// opened as a storage, and a plain file opened as a storage.
TEST(ZWin32Storage, MissingNamesAreLoggedAndReported) {
  TempFolder temp;
  std::string file = temp.Write("file.txt", "x");
  ZuvPtr<ZWin32Storage> root = StorageOver("");
  std::string missing = temp.PathOf("missing.txt");

  ::testing::internal::CaptureStderr();
  ZuvPtr<IZStream> stream;
  EXPECT_EQ(root->OpenStream(missing.c_str(), kZuvModeRead, &stream), kZuvCannotOpenFile);
  EXPECT_EQ(stream.Get(), nullptr);
  ZuvPtr<IZStorage> sub;
  EXPECT_EQ(root->OpenStorage(missing.c_str(), 0, &sub), E_FAIL);
  EXPECT_EQ(sub.Get(), nullptr);
  EXPECT_EQ(root->OpenStorage(file.c_str(), 0, &sub), E_FAIL);
  EXPECT_EQ(sub.Get(), nullptr);
  std::string log = ::testing::internal::GetCapturedStderr();

  // The open failure's line is matched exactly, including its source tag and the mode printed as a
  // number for kZuvModeRead.
  EXPECT_NE(log.find("ZKern\\Win32Storage (326): Unable to open file! (" + missing + ") mode = 1\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Unable to locate path: " + missing + "\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Attempted OpenStorage on non-directory: " + file + "\n"), std::string::npos)
      << log;
}

// A directory opens as a storage, never as a stream: stdio would read it
// as a file and report a size of 4 GiB.
TEST(ZWin32Storage, ADirectoryIsNoFile) {
  TempFolder temp;
  temp.Write("sub/inside.txt", "x");
  ZuvPtr<ZWin32Storage> storage = StorageOver(temp.Path());
  ::testing::internal::CaptureStderr();
  // Each mode tries "SUB" explicitly, while OpenAndRead repeats "sub" in read mode. Every attempt
  // must fail with kZuvCannotOpenFile and a null stream.
  for (uint32_t mode : {kZuvModeRead, kZuvModeWrite, kZuvModeRead | kZuvModeWrite,
                        kZuvModeWrite | kZuvModeAppend}) {
    HRESULT hr = S_OK;
    OpenAndRead(storage, "sub", &hr);
    ZuvPtr<IZStream> stream;
    EXPECT_EQ(storage->OpenStream("SUB", mode, &stream), kZuvCannotOpenFile) << mode;
    EXPECT_EQ(stream.Get(), nullptr);
    EXPECT_EQ(hr, kZuvCannotOpenFile);
  }
  ZuvPtr<ZStdioStream> file(ZStdioStream::Create(nullptr));
  // A stdio stream opened directly on the folder is refused as well and stays closed.
  EXPECT_EQ(file->Open(temp.Path().c_str(), "folder", kZuvModeRead), kZuvCannotOpenFile);
  EXPECT_FALSE(file->IsOpen());
  ZuvPtr<IZStorage> sub;
  // The same name that opens as no stream in any mode opens as a storage, and its file reads
  // normally.
  EXPECT_EQ(storage->OpenStorage("sub", 0, &sub), S_OK);
  HRESULT hr = E_FAIL;
  EXPECT_EQ(OpenAndRead(sub, "inside.txt", &hr), "x");
  ::testing::internal::GetCapturedStderr();
}

// Opening "\\Demo" keeps the case as passed and gains a trailing "/". CreateStorage and
// EnumElements report S_OK but hand back null, and Stat accepts a null argument.
TEST(ZWin32Storage, OpensSubStoragesAndAnswersTheRest) {
  TempFolder temp;
  temp.Write("demo/a.txt", "a");
  ZuvPtr<ZWin32Storage> root = StorageOver("");
  ZuvPtr<IZStorage> sub;
  ASSERT_EQ(root->OpenStorage((temp.Path() + "\\Demo").c_str(), 0, &sub), S_OK);
  EXPECT_EQ(static_cast<ZWin32Storage*>(sub.Get())->GetPath(), temp.Path() + "\\Demo/");
  HRESULT hr;
  EXPECT_EQ(OpenAndRead(sub, "A.txt", &hr), "a");

  // Both out pointers start non-null, so the checks prove the calls wrote null.
  IZStorage* made = root;
  EXPECT_EQ(root->CreateStorage("new", 0, &made), S_OK);
  EXPECT_EQ(made, nullptr);
  IZEnumElements* elements = reinterpret_cast<IZEnumElements*>(1);
  EXPECT_EQ(root->EnumElements(&elements), S_OK);
  EXPECT_EQ(elements, nullptr);
  EXPECT_EQ(root->Stat(nullptr), S_OK);
}

// Create returns no reference; the test adds one and the open stream adds another. The test's
// Release therefore returns 1, and the storage survives until the stream lets go.
TEST(ZWin32Storage, AStreamKeepsItsStorageAlive) {
  TempFolder temp;
  temp.Write("a.txt", "abc");
  ZWin32Storage* storage = ZWin32Storage::Create(temp.Path().c_str());
  storage->AddRef();
  IZStream* stream = nullptr;
  ASSERT_EQ(storage->OpenStream("a.txt", kZuvModeRead, &stream), S_OK);
  EXPECT_EQ(storage->Release(), 1u);  // the stream's reference
  EXPECT_EQ(ReadAll(stream), "abc");
  // The stream's last release also drops the storage's last reference.
  stream->Release();  // and the storage goes with it (ASan reports a leak otherwise)
}

// Each row gives a mode and the file's prior content, whether the open succeeds, what a first read
// yields, whether writing "XY" succeeds and what the file holds afterwards. A null after means no
// file may exist.
TEST(ZStdioStream, OpenModes) {
  struct Case {
    uint32_t mode;
    const char* before;  // null: no file
    HRESULT open;
    uint32_t readFirst;
    const char* read;
    HRESULT write;  // of "XY"
    const char* after;
  } cases[] = {
      {kZuvModeRead, "abcdef", S_OK, 2, "ab", E_FAIL, "abcdef"},  // a short write fails
      {kZuvModeWrite, "abcdef", S_OK, 0, "", S_OK, "XY"},
      {kZuvModeWrite, nullptr, S_OK, 0, "", S_OK, "XY"},
      {kZuvModeAppend, "abcdef", S_OK, 0, "", S_OK, "abcdefXY"},
      {kZuvModeWrite | kZuvModeAppend, "abc", S_OK, 0, "", S_OK, "abcXY"},
      {kZuvModeRead | kZuvModeWrite, "abcdef", S_OK, 2, "ab", S_OK, "abXYef"},
      {kZuvModeRead | kZuvModeAppend, "abcdef", S_OK, 2, "", S_OK, "abcdefXY"},  // starts at the end
      {kZuvModeRead | kZuvModeWrite | kZuvModeFlag4, "abc", S_OK, 1, "a", S_OK, "aXY"},
      {kZuvModeRead, nullptr, kZuvCannotOpenFile, 0, "", S_OK, nullptr},
      {kZuvModeRead | kZuvModeWrite, nullptr, kZuvCannotOpenFile, 0, "", S_OK, nullptr},
      {0, "abc", kZuvCannotOpenFile, 0, "", S_OK, "abc"},
  };
  ::testing::internal::CaptureStderr();
  // For example, read|write over "abcdef" reads "ab" and then "XY" overwrites "cd", giving
  // "abXYef". Read|append reads nothing even though it asks for 2, because the position starts at
  // the end.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " over " << (c.before ? c.before : "nothing"));
    TempFolder temp;
    if (c.before) temp.Write("f.bin", c.before);
    ZuvPtr<ZWin32Storage> storage = StorageOver(temp.Path());
    ZuvPtr<IZStream> stream;
    // ASSERT ends the test on a wrong open result, since every later step needs a stream.
    ASSERT_EQ(storage->OpenStream("f.bin", c.mode, &stream), c.open);
    if (FAILED(c.open)) {
      EXPECT_EQ(stream.Get(), nullptr);
      // A failed open must not create the file. Mode 0 over "abc" leaves the existing file as it
      // was.
      EXPECT_EQ(std::filesystem::exists(temp.PathOf("f.bin")), c.after != nullptr);
      continue;
    }
    char buffer[16] = {};
    uint32_t done = 99;
    // The buffer starts zeroed, so rows with readFirst 0, or reads that return nothing, compare as
    // "".
    if (c.readFirst) stream->Read(buffer, c.readFirst, &done);
    EXPECT_EQ(std::string(buffer), c.read);
    // stdio needs a positioning call between a read and a following write on the same file; a zero
    // seek from the current position provides it.
    stream->Seek(0, kZuvSeekCurrent, nullptr);  // between reading and writing
    EXPECT_EQ(stream->Write("XY", 2, &done), c.write);
    // On the read-only row the write fails and reports 0 bytes done.
    EXPECT_EQ(done, SUCCEEDED(c.write) ? 2u : 0u);
    // The stream is released before the file is read back, because the comparison needs the
    // written bytes to be in the file.
    stream.Release();
    EXPECT_EQ(temp.Read("f.bin"), c.after);
  }
  ::testing::internal::GetCapturedStderr();
}

// previous gets the position before each seek. An unknown origin (7) and a negative target return
// distinct codes and leave the position where it was.
TEST(ZStdioStream, SeekReportsThePreviousPositionAndChecksItsArguments) {
  TempFolder temp;
  std::string path = temp.Write("f.bin", "0123456789abcdef");
  ZuvPtr<ZStdioStream> stream(ZStdioStream::Create(nullptr));
  ASSERT_EQ(stream->Open(path.c_str(), "f.bin", kZuvModeRead), S_OK);
  char buffer[8] = {};
  uint32_t done = 0;
  uint32_t previous = 99;

  // Reading 4 bytes moves the position from 0 to 4.
  ASSERT_EQ(stream->Read(buffer, 4, &done), S_OK);
  EXPECT_EQ(done, 4u);
  EXPECT_EQ(stream->Seek(0, kZuvSeekCurrent, &previous), S_OK);
  EXPECT_EQ(previous, 4u);
  EXPECT_EQ(stream->Seek(10, kZuvSeekSet, &previous), S_OK);
  EXPECT_EQ(previous, 4u);
  EXPECT_EQ(stream->Seek(-2, kZuvSeekEnd, &previous), S_OK);
  EXPECT_EQ(previous, 10u);
  EXPECT_EQ(stream->Seek(0, 7, &previous), kZuvBadSeekOrigin);
  EXPECT_EQ(stream->Seek(-1, kZuvSeekSet, &previous), kZuvSeekOutOfRange);
  // The 16-byte file minus 2 from the end put the position at 14. The failed seeks still wrote
  // that position into previous without moving.
  EXPECT_EQ(previous, 14u);
  EXPECT_EQ(stream->Seek(0, kZuvSeekCurrent, &previous), S_OK);
  EXPECT_EQ(previous, 14u);  // failed seeks moved nothing

  // From 14 only "ef" remains, so asking for 8 bytes gives 2 with S_OK.
  EXPECT_EQ(stream->Read(buffer, 8, &done), S_OK);
  EXPECT_EQ(std::string(buffer, done), "ef");
  // At the end, a nonzero read returns kZuvEndOfData with 0 done, while the zero-byte read after
  // it still returns S_OK.
  EXPECT_EQ(stream->Read(buffer, 8, &done), kZuvEndOfData);
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(stream->Read(buffer, 0, &done), S_OK);
  // SetSize reports S_OK, yet Stat below still finds 16 bytes.
  EXPECT_EQ(stream->SetSize(3), S_OK);

  ZStreamStats stats = {0, "x", 0};
  EXPECT_EQ(stream->Stat(&stats), S_OK);
  // Stat measures the file and replaces the "x" it was given with a null name.
  EXPECT_EQ(stats.size, 16u);
  EXPECT_EQ(stats.name, nullptr);
  EXPECT_EQ(stats.kind, kZuvStatStream);
  EXPECT_EQ(stream->Seek(0, kZuvSeekCurrent, &previous), S_OK);
  EXPECT_EQ(previous, 16u);  // Stat put the position back

  // After Close, reads report end of data while writes and seeks fail.
  stream->Close();
  EXPECT_EQ(stream->Read(buffer, 8, &done), kZuvEndOfData);
  EXPECT_EQ(stream->Write("x", 1, &done), E_FAIL);
  EXPECT_EQ(stream->Seek(0, kZuvSeekSet, &previous), E_FAIL);
}

// A stream made from a handle writes through that FILE and leaves it open on its last release. The
// test rewinds, reads the same FILE and closes it itself.
TEST(ZStdioStream, AStreamFromAHandleLeavesTheFileOpen) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  ZStdioStream* stream = ZStdioStream::FromHandle(file);
  // FromHandle also returns no reference, so this AddRef and the Release below take the count from
  // 0 to 1 and back to 0.
  stream->AddRef();
  uint32_t done = 0;
  EXPECT_EQ(stream->Write("hello", 5, &done), S_OK);
  EXPECT_EQ(done, 5u);
  EXPECT_EQ(stream->Release(), 0u);
  std::rewind(file);
  char text[8] = {};
  EXPECT_EQ(std::fread(text, 1, sizeof text, file), 5u);
  EXPECT_STREQ(text, "hello");
  std::fclose(file);
}

// Before any Open, every call fails with E_FAIL. Open resolves names through the default storage,
// so backslashes and the wrong case still find demo/data/x.txt.
TEST(ZFile, OpensInTheDefaultStorageAndForwards) {
  TempFolder temp;
  temp.Write("demo/data/x.txt", "0123456789");
  temp.Write("other.txt", "other");
  ZFile file;
  char buffer[16] = {};
  uint32_t done = 7;
  uint32_t previous = 7;
  ZStreamStats stats{};

  // Nothing open.
  EXPECT_EQ(file.Close(), E_FAIL);
  EXPECT_EQ(file.GetStream(), nullptr);
  EXPECT_EQ(file.Read(buffer, 4, &done), E_FAIL);
  // done was 7 beforehand, so a failing Read still sets it to 0.
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(file.Write("x", 1, &done), E_FAIL);
  EXPECT_EQ(file.Seek(0, kZuvSeekSet, &previous), E_FAIL);
  EXPECT_EQ(file.SetSize(0), E_FAIL);
  EXPECT_EQ(file.Stat(&stats), E_FAIL);

  ::testing::internal::CaptureStderr();
  EXPECT_EQ(file.Open((temp.Path() + "\\missing.txt").c_str(), kZuvModeRead), kZuvCannotOpenFile);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(file.GetStream(), nullptr);

  ASSERT_EQ(file.Open((temp.Path() + "\\demo\\data\\X.txt").c_str(), kZuvModeRead), S_OK);
  ASSERT_NE(file.GetStream(), nullptr);
  EXPECT_EQ(file.Seek(4, kZuvSeekSet, &previous), S_OK);
  // Seeking to 4 reports the previous position, 0; reading 3 bytes from there gives "456".
  EXPECT_EQ(previous, 0u);
  EXPECT_EQ(file.Read(buffer, 3, &done), S_OK);
  EXPECT_EQ(std::string(buffer, done), "456");
  EXPECT_EQ(file.Stat(&stats), S_OK);
  EXPECT_EQ(stats.size, 10u);

  // Opening again replaces the open stream.
  ASSERT_EQ(file.Open((temp.Path() + "/OTHER.txt").c_str(), kZuvModeRead), S_OK);
  // The newly opened file reads from its start, replacing the one left at position 7.
  EXPECT_EQ(ReadAll(&file), "other");
  EXPECT_EQ(file.Close(), S_OK);
  // The first Close succeeds; the second has nothing open and fails.
  EXPECT_EQ(file.Close(), E_FAIL);
}

// Counts CountedFile destructions across the next test.
int c_filesDestroyed = 0;

class CountedFile : public ZFile {
 public:
  ~CountedFile() override { ++c_filesDestroyed; }
};

// A ZFile on the stack reports 0 from AddRef and Release and is destroyed only at the end of its
// scope, even with a file open. One made with new is destroyed when its last reference is
// released.
TEST(ZFile, OnlyAFileMadeWithNewIsDestroyedByItsLastRelease) {
  TempFolder temp;
  temp.Write("a.txt", "a");
  c_filesDestroyed = 0;
  {
    CountedFile onStack;
    EXPECT_EQ(onStack.AddRef(), 0u);
    IZStream* asStream = nullptr;
    // QueryInterface for IZStream returns the object itself; releasing that pointer does not
    // destroy it.
    ASSERT_EQ(onStack.QueryInterface(IID_IZStream, reinterpret_cast<void**>(&asStream)), S_OK);
    EXPECT_EQ(asStream, static_cast<IZStream*>(&onStack));
    asStream->Release();
    EXPECT_EQ(onStack.Release(), 0u);
    EXPECT_EQ(c_filesDestroyed, 0);
    EXPECT_EQ(onStack.Open((temp.Path() + "/a.txt").c_str(), kZuvModeRead), S_OK);
  }
  EXPECT_EQ(c_filesDestroyed, 1);

  CountedFile* onHeap = new CountedFile;
  onHeap->AddRef();
  ASSERT_EQ(onHeap->Open((temp.Path() + "/a.txt").c_str(), kZuvModeRead), S_OK);
  // Release reports 0 and the counter goes to 2: the heap object deleted itself.
  EXPECT_EQ(onHeap->Release(), 0u);
  EXPECT_EQ(c_filesDestroyed, 2);
}

}  // namespace
