// Resource containers: lookup in single and split containers, reads in one
// piece and in chunks, files outside the container, the disk names handed
// out, files that outlive their container, and damaged containers that must
// be refused without reading out of bounds.
#include <cstring>
#include <functional>

#include "MediaTestSupport.h"

using namespace media_test;

namespace {

// Each TEST_P runs twice. With false, the standard tree is written as one container file. With
// true, its data goes to Q:\MAIN.BIG and its index to Q:\INDEX\MAIN.FAT, so every expectation must
// hold for both layouts.
class CContainerTest : public CMediaTest, public ::testing::WithParamInterface<bool> {
 public:
  // The standard container, split into Q:\INDEX\MAIN.FAT and Q:\MAIN.BIG
  // when the parameter says so; made current.
  ContainerTables OpenStandard() {
    // The laid-out tables are returned so tests can compare what Lookup reports with where LayOut
    // placed each file (t.Offset).
    ContainerTables t = LayOut(StandardTree());
    // This is the disk file that the tree's outside entry PICS\OUTSIDE.TXT names (MapName gives
    // Q:\DISK\OUTSIDE.TXT below), so reads through that entry have something to find.
    Put("DISK/OUTSIDE.TXT", "lying outside");
    auto fs = std::make_unique<CFileSystem>();
    if (GetParam()) {
      Put("MAIN.BIG", WriteDataFile(t));
      Put("INDEX/MAIN.FAT", WriteIndexFile(t));
      // Open returns 1 on success. A second argument of nullptr, as in the other branch, makes it
      // read the index from the container itself.
      EXPECT_EQ(fs->Open("Q:\\MAIN.BIG", "Q:\\INDEX\\MAIN.FAT"), 1);
    } else {
      Put("MAIN.BIG", WriteContainer(t));
      EXPECT_EQ(fs->Open("Q:\\MAIN.BIG", nullptr), 1);
    }
    // A successful Open leaves pass-through mode, so later lookups consult the container's tables
    // instead of the disk.
    EXPECT_FALSE(fs->IsPassThrough());
    // From here CurrentFileSystem and ReadAll use this file system, which the fixture now owns.
    InstallFileSystem(std::move(fs));
    return t;
  }
};

TEST_P(CContainerTest, PathsAreFoundWithoutRegardToCaseAndDirectoriesNameNoFile) {
  ContainerTables t = OpenStandard();
  CFileSystem& fs = CurrentFileSystem();
  struct Case {
    const char* path;
    bool found;
    int32_t error;  // set by the lookup, -1: not checked
  };
  // Lookup ignores case but not structure. A trailing or doubled backslash, a bare directory name
  // and a file under the wrong directory all miss. Only the leading backslash, the empty string
  // and null are expected to set kFileErrRange.
  const Case cases[] = {
      {"README.TXT", true, -1},      {"readme.txt", true, -1},    {"pics\\Logo.Bmp", true, -1},
      {"PICS\\LOGO.BMP", true, -1},  {"SOUNDS\\BEEP.WAV", true, -1}, {"PICS\\", false, -1},
      {"PICS", false, -1},           {"PICS\\\\LOGO.BMP", false, -1}, {"NOPE\\LOGO.BMP", false, -1},
      {"SOUNDS\\LOGO.BMP", false, -1}, {"\\README.TXT", false, kFileErrRange}, {"", false, kFileErrRange},
      {nullptr, false, kFileErrRange},
  };
  for (const Case& c : cases) {
    const CFatFile* entry = fs.Lookup(c.path);
    EXPECT_EQ(entry != nullptr, c.found) << (c.path ? c.path : "(null)");
    // The last error is compared only where a case names one; a plain miss is not asserted to
    // change it.
    if (c.error >= 0) {
      EXPECT_EQ(fs.GetLastError(), c.error) << (c.path ? c.path : "(null)");
    }
  }
  const CFatFile* logo = fs.Lookup("pics\\logo.bmp");
  ASSERT_NE(logo, nullptr);
  // The offset must equal LayOut's own placement and the length the 200 bytes of Pattern(200, 3).
  EXPECT_EQ(logo->offset, t.Offset("PICS\\LOGO.BMP"));
  EXPECT_EQ(logo->length, 200);
  EXPECT_EQ(ReadAll("pics\\logo.bmp"), Pattern(200, 3));
  EXPECT_EQ(ReadAll("README.TXT"), "hello from the container");
  EXPECT_EQ(ReadAll("SOUNDS\\BEEP.WAV"), Pattern(64, 9));
}

TEST_P(CContainerTest, ReadsStopAtTheEndOfTheStoredRange) {
  OpenStandard();
  std::unique_ptr<CDataFile> logo = CurrentFileSystem().OpenFile("PICS\\LOGO.BMP");
  ASSERT_NE(logo, nullptr);
  const std::string expected = Pattern(200, 3);
  char buffer[100];
  // Origin 2 counts from the end: 200 - 10 = 190. A 100-byte read there returns only the last 10
  // bytes.
  EXPECT_EQ(logo->Seek(-10, 2), 190);
  EXPECT_EQ(logo->Read(buffer, 100), 10u);
  EXPECT_EQ(std::string(buffer, 10), expected.substr(190));
  // A short read that reaches the end is not an error. Only the next read, with nothing left,
  // reports end of file.
  EXPECT_EQ(logo->GetLastError(), kFileErrNone);
  EXPECT_EQ(logo->Read(buffer, 100), 0u);
  EXPECT_EQ(logo->GetLastError(), kFileErrEndOfFile);
  // Positions outside the file are kept; reads there fail.
  EXPECT_EQ(logo->Seek(-5, 0), -5);
  EXPECT_EQ(logo->Read(buffer, 1), 0u);
  EXPECT_EQ(logo->GetLastError(), kFileErrEndOfFile);
  EXPECT_EQ(logo->Seek(20, 0), 20);
  // Origin 1 adds to the current position: 20 + 5 = 25, so the 4 bytes read are Pattern bytes 25
  // to 28.
  EXPECT_EQ(logo->Seek(5, 1), 25);
  EXPECT_EQ(logo->Read(buffer, 4), 4u);
  EXPECT_EQ(std::string(buffer, 4), expected.substr(25, 4));

  // EMPTY.DAT is stored with length 0: it opens, and its first read reports end of file.
  std::unique_ptr<CDataFile> empty = CurrentFileSystem().OpenFile("EMPTY.DAT");
  ASSERT_NE(empty, nullptr) << "a stored file of length 0 opens";
  EXPECT_EQ(empty->GetLength(), 0u);
  EXPECT_EQ(empty->Read(buffer, 1), 0u);
  EXPECT_EQ(empty->GetLastError(), kFileErrEndOfFile);

  // Close returns 1 once. Afterwards reads fail with kFileErrNotOpen, Seek returns -1 and a second
  // Close returns 0.
  EXPECT_EQ(logo->Close(), 1);
  EXPECT_EQ(logo->Read(buffer, 1), 0u);
  EXPECT_EQ(logo->GetLastError(), kFileErrNotOpen);
  EXPECT_EQ(logo->Seek(0, 0), -1);
  EXPECT_EQ(logo->Close(), 0);
}

TEST_P(CContainerTest, FilesOutsideTheContainerAndUnlistedNamesComeFromTheDisk) {
  OpenStandard();
  Put("ONDISK.TXT", "only on disk");
  // PICS\OUTSIDE.TXT is listed in the container, yet its bytes come from the disk file the entry
  // names.
  EXPECT_EQ(ReadAll("PICS\\OUTSIDE.TXT"), "lying outside");
  // A name with a drive letter that the container does not list goes straight to the disk.
  EXPECT_EQ(ReadAll("Q:\\ONDISK.TXT"), "only on disk");
  EXPECT_EQ(ReadAll("q:\\ondisk.txt"), "only on disk") << "disk names are matched without regard to case";
  // A missing disk file gives null and sets kFileErrCantOpen on the file system, not on a file.
  EXPECT_EQ(CurrentFileSystem().OpenFile("Q:\\MISSING.TXT"), nullptr);
  EXPECT_EQ(CurrentFileSystem().GetLastError(), kFileErrCantOpen);
  // The CD-ROM entry is opened as written; drive E: is not mapped here.
  EXPECT_EQ(CurrentFileSystem().OpenFile("TRACK.WAV"), nullptr);
}

TEST_P(CContainerTest, DiskNamesRewriteTheCdLetterOfCodeMinusOne) {
  OpenStandard();
  // The CD drive letter is set before mapping, so the difference between MapName and MapToDiskName
  // below shows where it is applied.
  ProgramSettings().cdDrive = 'R';
  int32_t code = 0;
  // MapName returns an entry's disk name as written, with the entry's code in code (-1 for
  // TRACK.WAV, -2 for the outside file). It returns nullopt for stored files and for unlisted
  // names.
  EXPECT_EQ(CurrentFileSystem().MapName("track.wav", code), "E:\\AUDIO\\TRACK.WAV");
  EXPECT_EQ(code, -1);
  EXPECT_EQ(CurrentFileSystem().MapName("PICS\\OUTSIDE.TXT", code), "Q:\\DISK\\OUTSIDE.TXT");
  EXPECT_EQ(code, -2);
  EXPECT_EQ(CurrentFileSystem().MapName("README.TXT", code), std::nullopt) << "stored in the container";
  EXPECT_EQ(CurrentFileSystem().MapName("NOT\\LISTED", code), std::nullopt);

  // MapToDiskName rewrites the -1 entry's drive letter E: to cdDrive, giving R:. The -2 entry
  // keeps Q:, and a stored file maps to nothing.
  EXPECT_EQ(MapToDiskName("TRACK.WAV"), "R:\\AUDIO\\TRACK.WAV");
  EXPECT_EQ(MapToDiskName("PICS\\OUTSIDE.TXT"), "Q:\\DISK\\OUTSIDE.TXT");
  EXPECT_EQ(MapToDiskName("PICS\\LOGO.BMP"), std::nullopt);
  // A name under the install folder, matched here without regard to case, is returned exactly as
  // given although no disk entry lists it.
  ProgramSettings().installFolder = "C:\\Game";
  EXPECT_EQ(MapToDiskName("c:\\GAME\\PICS\\LOGO.BMP"), "c:\\GAME\\PICS\\LOGO.BMP") << "names in the install folder";
}

TEST_P(CContainerTest, ChunkedReadsCallBackBetweenPieces) {
  OpenStandard();
  // Static so that the captureless lambdas can count into it; it is reset before each counted
  // read.
  static int calls;
  calls = 0;
  // Reads go in pieces of 64 bytes, with a callback between pieces but not after the last. 200
  // bytes are 64 + 64 + 64 + 8, hence three calls.
  CurrentFileSystem().SetChunkReading(64, [] { ++calls; });
  // 200 bytes in pieces of 64: four pieces, three calls between them.
  EXPECT_EQ(ReadAll("PICS\\LOGO.BMP"), Pattern(200, 3));
  EXPECT_EQ(calls, 3);
  // Exactly two pieces.
  calls = 0;
  std::unique_ptr<CDataFile> beep = CurrentFileSystem().OpenFile("SOUNDS\\BEEP.WAV");
  char buffer[128];
  // Asking for 128 from a 64-byte file reads 64 bytes, which fit one 64-byte piece.
  EXPECT_EQ(beep->Read(buffer, 128), 64u);
  EXPECT_EQ(calls, 0) << "a read that fits in one piece calls nothing";
  // A new chunk size also applies to a file that is already open. At 32, the same 64 bytes take
  // two pieces and one call.
  CurrentFileSystem().SetChunkReading(32, [] { ++calls; });
  beep->Seek(0, 0);
  EXPECT_EQ(beep->Read(buffer, 128), 64u);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(std::string(buffer, 64), Pattern(64, 9));
  // A size of -1 with a null callback turns piecewise reading off, so the 200-byte read calls
  // nothing.
  CurrentFileSystem().SetChunkReading(-1, nullptr);
  calls = 0;
  EXPECT_EQ(ReadAll("PICS\\LOGO.BMP"), Pattern(200, 3));
  EXPECT_EQ(calls, 0);
}

TEST_P(CContainerTest, HandedOutFilesOutliveTheirContainer) {
  OpenStandard();
  std::unique_ptr<CDataFile> logo = CurrentFileSystem().OpenFile("PICS\\LOGO.BMP");
  ASSERT_NE(logo, nullptr);
  // Another container replaces this one; a file the program opens meanwhile
  // may get the descriptor number the container had.
  EXPECT_EQ(CurrentFileSystem().Close(), 1);
  EXPECT_EQ(CurrentFileSystem().Close(), 0);
  EXPECT_EQ(CurrentFileSystem().GetLastError(), kFileErrNotOpen);
  // X.BIN is opened before the logo is read again. If the logo read used a reused descriptor, it
  // would see Pattern(500, 77) rather than Pattern(200, 3).
  Put("OTHER.BIG", WriteContainer(LayOut(FixtureDir{"", {{"X.BIN", Pattern(500, 77)}}, {}})));
  InstallFileSystem(std::make_unique<CFileSystem>("Q:\\OTHER.BIG", nullptr));
  std::unique_ptr<CDataFile> other = CurrentFileSystem().OpenFile("X.BIN");
  ASSERT_NE(other, nullptr);
  std::string bytes(200, '\0');
  EXPECT_EQ(logo->Read(bytes.data(), 200), 200u);
  EXPECT_EQ(bytes, Pattern(200, 3));
  // Lookup now consults only the new container, which does not list the logo.
  EXPECT_EQ(CurrentFileSystem().Lookup("PICS\\LOGO.BMP"), nullptr);
}

// The two instances are named Single and Split after the parameter.
INSTANTIATE_TEST_SUITE_P(SingleAndSplit, CContainerTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Split" : "Single"; });

// The default file system is in pass-through. Disk paths open directly, MapName hands the name
// back with code 0, and Lookup fails with kFileErrNotOpen because no index is loaded.
TEST_F(CMediaTest, PassThroughGoesStraightToTheDisk) {
  CFileSystem& fs = CurrentFileSystem();
  ASSERT_TRUE(fs.IsPassThrough());
  Put("SUB/FILE.TXT", "plain file");
  EXPECT_EQ(ReadAll("Q:\\SUB\\FILE.TXT"), "plain file");
  EXPECT_EQ(fs.OpenFile("Q:\\SUB\\NONE.TXT"), nullptr);
  // code starts at 5, so the check shows that MapName writes 0 rather than leaving it unchanged.
  int32_t code = 5;
  EXPECT_EQ(fs.MapName("Q:\\ANY.TXT", code), "Q:\\ANY.TXT");
  EXPECT_EQ(code, 0);
  EXPECT_EQ(fs.Lookup("FILE.TXT"), nullptr);
  EXPECT_EQ(fs.GetLastError(), kFileErrNotOpen) << "no index is loaded";
  EXPECT_EQ(fs.Close(), 0);
}

TEST_F(CMediaTest, DiskPathsStayInsideTheDriveRoots) {
  // Entries outside the container name paths that climb out of the drive
  // root or use a drive that is not mapped; neither reaches the host.
  Put("../outside-the-root.txt", "secret");
  // Codes -2, -3 and -4 mark outside entries. Each names a different disk path: one climbing above
  // Q:\, one on drive Z:, which is not mapped, and one written as a host path.
  FixtureDir root{"", {{"CLIMB.TXT", "", -2, "Q:\\..\\outside-the-root.txt"},
                       {"OTHER.TXT", "", -3, "Z:\\etc\\passwd"},
                       {"HOST.TXT", "", -4, "/etc/passwd"}}, {}};
  Put("MAIN.BIG", WriteContainer(LayOut(root)));
  InstallFileSystem(std::make_unique<CFileSystem>("Q:\\MAIN.BIG", nullptr));
  // The container itself opens; only opening these entries must fail.
  ASSERT_FALSE(CurrentFileSystem().IsPassThrough());
  EXPECT_EQ(CurrentFileSystem().OpenFile("CLIMB.TXT"), nullptr);
  EXPECT_EQ(CurrentFileSystem().OpenFile("OTHER.TXT"), nullptr);
  EXPECT_EQ(CurrentFileSystem().OpenFile("HOST.TXT"), nullptr) << "a host path is a path on the current drive";
  // The climbing path is refused even when given directly, not through an entry.
  EXPECT_EQ(CurrentFileSystem().OpenFile("Q:\\..\\outside-the-root.txt"), nullptr);
}

TEST_F(CMediaTest, LoadRecordsSortByTheirPlaceInTheContainer) {
  // The fifth field places a stored file at the given container offset. FILLER occupies the start,
  // and OUT.SPR lies outside with code -2.
  FixtureDir root{"", {{"FILLER", Pattern(100, 1)}, {"A.SPR", "a", 0, "", 900u}, {"B.SPR", "b", 0, "", 100u},
                       {"C.SPR", "c", 0, "", 500u}, {"OUT.SPR", "", -2, "Q:\\OUT.SPR"}}, {}};
  Put("MAIN.BIG", WriteContainer(LayOut(root)));
  CFileSystem fs("Q:\\MAIN.BIG", nullptr);
  ASSERT_FALSE(fs.IsPassThrough());
  // Six records: three stored files, one outside file, one unlisted name and one with no name.
  std::vector<CLoadRecord> records(6);
  records[0].name = "a.spr";
  records[1].name = "B.SPR";
  records[2].name = "C.SPR";
  records[3].name = "OUT.SPR";
  records[4].name = "NOT.LISTED";
  // records[5] has no name
  fs.SortByOffset(records);
  std::vector<std::string> order;
  std::vector<uint32_t> offsets;
  for (const CLoadRecord& r : records) {
    order.push_back(r.name.value_or("-"));
    offsets.push_back(r.offset);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"OUT.SPR", "NOT.LISTED", "-", "B.SPR", "C.SPR", "a.spr"}));
  EXPECT_EQ(offsets, (std::vector<uint32_t>{0, 0, 0, 100, 500, 900}));
}

// ---- Damaged containers ------------------------------------------------------

struct Damage {
  const char* what;
  std::function<std::string(ContainerTables&)> write;
};

TEST_F(CMediaTest, DamagedContainersAreRefusedWhole) {
  Put("DISK/OUTSIDE.TXT", "lying outside");
  const Damage corpus[] = {
      {"version 2", [](ContainerTables& t) { t.version = 2; return WriteContainer(t); }},
      {"not a container", [](ContainerTables&) { return std::string("just some text, no RIFF at all"); }},
      {"empty file", [](ContainerTables&) { return std::string(); }},
      {"another form", [](ContainerTables& t) { return List("RIFF", "WAVE", InfoChunk(t) + IndexList(t) + DataList(t)); }},
      {"names cut short", [](ContainerTables& t) {
         // The file is cut 5 bytes into the NLst payload, after the 4-byte tag and 4-byte size, so
         // the chunk claims more than is present.
         std::string whole = WriteContainer(t);
         const size_t names = whole.find("NLst");
         return whole.substr(0, names + 8 + 5);
       }},
      {"last name without its zero", [](ContainerTables& t) { t.names.pop_back(); return WriteContainer(t); }},
      {"name offset past the names", [](ContainerTables& t) {
         // Poke32 overwrites the 32-bit field at a byte offset in a table. Here the first file's
         // field 0, its name offset, becomes the names size, one past the last byte.
         t.Poke32(t.files, 0, static_cast<uint32_t>(t.names.size()));
         return WriteContainer(t);
       }},
      {"sub-directory name offset past the names", [](ContainerTables& t) {
         // Directory entries are addressed as 20 bytes here, so dirs offset 20 is the second
         // entry's name offset, pushed far beyond the names.
         t.Poke32(t.dirs, 20, 0xFFFFFFF0u);
         return WriteContainer(t);
       }},
      {"first sub-directory past the table", [](ContainerTables& t) {
         // Field 8 of the root entry is its first sub-directory index. 3 points past the entries
         // the standard tree has.
         t.Poke32(t.dirs, 8, 3);
         return WriteContainer(t);
       }},
      {"the root as a sub-directory, its name unread", [](ContainerTables& t) {
         // Field 8 = 0 makes the root list itself as a sub-directory, so its name offset, made
         // invalid here, would now be read.
         t.Poke32(t.dirs, 0, 0xFFFFFFF0u);
         t.Poke32(t.dirs, 8, 0);
         return WriteContainer(t);
       }},
      {"sub-directory count overflowing", [](ContainerTables& t) {
         // A sub-directory count of 0xFFFFFFFF makes first + count wrap past 32 bits.
         t.Poke32(t.dirs, 4, 0xFFFFFFFFu);
         return WriteContainer(t);
       }},
      {"first file past the table", [](ContainerTables& t) {
         // Field 16 of the second directory entry is its first file index; 40 lies beyond the file
         // table.
         t.Poke32(t.dirs, 20 + 16, 40);
         return WriteContainer(t);
       }},
      {"stored file past the data", [](ContainerTables& t) {
         // Field 4 of a file entry is its length (negative for outside entries). One more than the
         // data size cannot fit.
         t.Poke32(t.files, 4, static_cast<uint32_t>(t.data.size()) + 1);
         return WriteContainer(t);
       }},
      {"stored range wrapping 32 bits", [](ContainerTables& t) {
         // Field 8 is the offset. 0xFFFFFFF0 + 0x20 wraps to 0x10 in 32 bits, so a check of the
         // sum alone would pass.
         t.Poke32(t.files, 8, 0xFFFFFFF0u);
         t.Poke32(t.files, 4, 0x20);
         return WriteContainer(t);
       }},
      {"outside code -5", [](ContainerTables& t) {
         // A length of -5 is read as an outside code and must be refused; -2, -3 and -4 are
         // accepted in DiskPathsStayInsideTheDriveRoots.
         t.Poke32(t.files, 4, static_cast<uint32_t>(-5));
         return WriteContainer(t);
       }},
      {"outside path offset past the names", [](ContainerTables& t) {
         // File entries are 16 bytes, so this is the third file's field 8. For an outside entry it
         // holds the offset of its disk path in the names.
         t.Poke32(t.files, 2 * 16 + 8, 0x7FFFFFFF);
         return WriteContainer(t);
       }},
      {"directory table not whole entries", [](ContainerTables& t) { t.dirs += "xyz"; return WriteContainer(t); }},
      {"file table not whole entries", [](ContainerTables& t) { t.files.pop_back(); return WriteContainer(t); }},
      {"index after the data", [](ContainerTables& t) { return Form(InfoChunk(t) + DataList(t) + IndexList(t)); }},
      {"tables out of order", [](ContainerTables& t) {
         // The same three chunks as a valid container, in an order the reader must refuse.
         return Form(InfoChunk(t) +
                     List("LIST", "FSys", Chunk("FLst", t.files) + Chunk("DLst", t.dirs) + Chunk("NLst", t.names)) +
                     DataList(t));
       }},
      {"no data list", [](ContainerTables& t) { return Form(InfoChunk(t) + IndexList(t)); }},
      {"no info", [](ContainerTables& t) { return Form(IndexList(t) + DataList(t)); }},
      {"info too short", [](ContainerTables& t) { return Form(Chunk("FInf", "\x01") + IndexList(t) + DataList(t)); }},
      {"chunk claiming more than its list", [](ContainerTables& t) {
         // The NLst size field, 4 bytes after its tag, is set to 0x10000, larger than the list
         // that holds it.
         std::string whole = WriteContainer(t);
         const size_t names = whole.find("NLst");
         whole.replace(names + 4, 4, Le32(0x10000));
         return whole;
       }},
  };
  for (const Damage& d : corpus) {
    // Fresh tables for each case, so one case's Poke32 edits never reach the next.
    ContainerTables t = LayOut(StandardTree());
    Put("BAD.BIG", d.write(t));
    CFileSystem fs;
    // Each damaged container must fail Open with kFileErrCantOpen and leave pass-through with both
    // tables empty, so nothing half-read stays loaded.
    EXPECT_EQ(fs.Open("Q:\\BAD.BIG", nullptr), 0) << d.what;
    EXPECT_EQ(fs.GetLastError(), kFileErrCantOpen) << d.what;
    EXPECT_TRUE(fs.IsPassThrough()) << d.what;
    EXPECT_TRUE(fs.Directories().empty() && fs.Files().empty()) << d.what;
  }
  // The same checks hold for a separate index: a stored file past the end of
  // the data file, and a data file without its data list.
  ContainerTables t = LayOut(StandardTree());
  Put("SPLIT.BIG", WriteDataFile(t));
  // The data file was written before this edit, so only the index carries a length past the data.
  t.Poke32(t.files, 4, static_cast<uint32_t>(t.data.size()) + 1);
  Put("SPLIT.FAT", WriteIndexFile(t));
  CFileSystem split;
  EXPECT_EQ(split.Open("Q:\\SPLIT.BIG", "Q:\\SPLIT.FAT"), 0);
  ContainerTables good = LayOut(StandardTree());
  Put("GOOD.FAT", WriteIndexFile(good));
  // NODATA.BIG holds only the info chunk, with no data list.
  Put("NODATA.BIG", Form(InfoChunk(good)));
  EXPECT_EQ(split.Open("Q:\\NODATA.BIG", "Q:\\GOOD.FAT"), 0);
  EXPECT_EQ(split.Open("Q:\\SPLIT.BIG", "Q:\\MISSING.FAT"), 0) << "a named index that is missing";
  Put("GOOD.BIG", WriteDataFile(good));
  // The good pair opens. A second Open on an open file system returns 0 and sets kFileErrCantOpen,
  // and the container already open stays usable.
  EXPECT_EQ(split.Open("Q:\\GOOD.BIG", "Q:\\GOOD.FAT"), 1);
  EXPECT_EQ(split.Open("Q:\\GOOD.BIG", "Q:\\GOOD.FAT"), 0) << "a container is already open";
  EXPECT_EQ(split.GetLastError(), kFileErrCantOpen);
  EXPECT_NE(split.Lookup("PICS\\LOGO.BMP"), nullptr) << "the open container stays";
}

// Every prefix of a container and every single damaged byte either opens a
// container whose entries all stay inside their files, or is refused.
TEST_F(CMediaTest, CutAndCorruptedContainersNeverReadOutOfBounds) {
  const std::string whole = WriteContainer(LayOut(StandardTree()));
  // Damage may still be accepted. When it is, every name must end inside the file, and every
  // stored entry must end inside it too. The end is computed as data start + offset + length in 64
  // bits, so a 32-bit wrap cannot slip through.
  auto check = [this](const std::string& bytes, const std::string& what) {
    Put("FUZZ.BIG", bytes);
    CFileSystem fs;
    if (!fs.Open("Q:\\FUZZ.BIG", nullptr)) return;
    for (const CFatFile& f : fs.Files()) {
      EXPECT_LT(std::strlen(fs.NameAt(f.nameOffset)), bytes.size()) << what;
      // Outside entries are skipped because their bytes live on disk, not in this file.
      if (f.IsOutside()) continue;
      EXPECT_LE(uint64_t{fs.GetDataStart()} + f.offset + static_cast<uint32_t>(f.length), bytes.size()) << what;
    }
    // Each surviving stored entry must open and, when asked for 16 bytes more than its length,
    // read back exactly its length.
    for (const char* path : {"README.TXT", "PICS\\LOGO.BMP", "SOUNDS\\BEEP.WAV", "EMPTY.DAT"}) {
      const CFatFile* entry = fs.Lookup(path);
      if (entry == nullptr || entry->IsOutside()) continue;
      std::unique_ptr<CDataFile> file = fs.OpenFile(path);
      ASSERT_NE(file, nullptr) << what << " " << path;
      std::string buffer(file->GetLength() + 16, '\0');
      EXPECT_EQ(file->Read(buffer.data(), static_cast<uint32_t>(buffer.size())), file->GetLength()) << what;
    }
  };
  // Every proper prefix, from the empty file up to one byte short, must be refused outright.
  for (size_t cut = 0; cut < whole.size(); ++cut) {
    Put("FUZZ.BIG", whole.substr(0, cut));
    CFileSystem fs;
    EXPECT_EQ(fs.Open("Q:\\FUZZ.BIG", nullptr), 0) << "cut at " << cut;
  }
  for (size_t at = 0; at < whole.size(); ++at) {
    // Each byte is flipped in its low bit, its high bit and all bits, three variants per position.
    for (uint8_t flip : {0x01, 0x80, 0xFF}) {
      std::string bytes = whole;
      bytes[at] = static_cast<char>(bytes[at] ^ flip);
      check(bytes, "byte " + std::to_string(at) + " ^ " + std::to_string(flip));
    }
  }
}

}  // namespace
