// The game-value store's ".dat" files: the exact bytes of every kind, the
// rules of loading into a filled store, damaged files, and saves that cannot
// complete.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>

#include "ArenaBlocks.h"
#include "GameFileBytes.h"
#include "GameTestSupport.h"
#include "StreamTestSupport.h"
#include "UnreadableFile.h"
#include "ZuvLogCapture.h"
#include "ZuvStorage.h"
#include "tasks/GameFileWriter.h"

namespace {

using Store = GameDataStore;

// Bytes from hand-written hex: "01 00 2A" and runs "00*12".
std::string Hex(const char* text) {
  std::string bytes;
  std::string token;
  auto flush = [&] {
    if (token.empty()) return;
    size_t star = token.find('*');
    int value = std::stoi(token.substr(0, star), nullptr, 16);
    int count = star == std::string::npos ? 1 : std::stoi(token.substr(star + 1));
    bytes.append(static_cast<size_t>(count), static_cast<char>(value));
    token.clear();
  };
  for (const char* c = text; *c; ++c) {
    if (std::isspace(static_cast<unsigned char>(*c))) {
      flush();
    } else {
      token += *c;
    }
  }
  flush();
  return bytes;
}

// The seven counts of a file holding one value of one kind.
std::string OneOfKind(int kind) {
  std::string counts;
  for (int k = 1; k <= 7; ++k) counts += k == kind ? Hex("01 00 00 00") : Hex("00*4");
  return counts;
}

std::string AsText(const std::vector<uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

class GameDataFileTest : public GameTest {
 protected:
  std::string Path(const char* name) { return folder.PathOf(name); }
  std::string Write(const char* name, const std::string& bytes) {
    return folder.Write(name, bytes);
  }
  // The temporary files of writes left in the folder.
  std::vector<std::string> Temporaries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
      const std::string name = entry.path().filename().string();
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) names.push_back(name);
    }
    return names;
  }

  TempFolder folder;
};

TEST_F(GameDataFileTest, EveryKindRoundTripsThroughItsExactBytes) {
  int intValue = 0x01020304;
  float floatValue = 1.5f;
  ZString text("Hi");
  BoatRecord boat = BoatRecord::Default();
  CharacterRecord character = CharacterRecord::Default();
  HighScoreTable table;
  table.SetTitle(ZString("Mode"));
  table.Insert("Bo", 50);
  table.Insert("Al", 200);
  ControlBinding binding{17008, 1, 2, 3, {0, 0, 0, 1, 57}};
  struct Case {
    int kind, id;
    const void* data;
    const char* bytes;  // after the counts
  } cases[] = {
      {1, 7, &intValue, "07 00 00 00  04 03 02 01"},
      {2, 8, &floatValue, "08 00 00 00  00 00 C0 3F"},
      {3, 9, &text, "09 00 00 00  02 00 00 00 48 69"},
      {4, 4000001, &boat,
       "01 09 3D 00  00 00 A0 40  CD CC 4C 3E  00 00 8C 42  CD CC 4C 3F"
       "  06 00 00 00  64 00 00 00  00*4  00*4"},
      {5, 4500001, &character, "21 AA 44 00  00*68  00 00 80 3F  00*60  00 00 20 42  00*20"},
      {6, 11000001, &table,
       "C1 D8 A7 00  04 00 00 00 4D 6F 64 65"
       "  02 00 00 00 41 6C  C8 00 00 00"
       "  02 00 00 00 42 6F  32 00 00 00"
       "  05 00 00 00 45 4D 50 54 59  00 00 00 00"},
      {7, 12, &binding,
       "0C 00 00 00  70 42 00 00  01 00 00 00  02 00 00 00  03 00 00 00"
       "  00 00 00 00  00 00 00 00  00 00 00 00  01 00 00 00  39 00 00 00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    GameDataStore written;
    ASSERT_TRUE(written.AddValue(c.kind, c.id, true, c.data));
    std::string expected = OneOfKind(c.kind) + Hex(c.bytes);
    std::string path = Path("kind.dat");
    ASSERT_TRUE(written.Save(path.c_str()));
    EXPECT_EQ(folder.Read("kind.dat"), expected);

    GameDataStore loaded;
    ASSERT_TRUE(loaded.Load(path.c_str(), true));
    EXPECT_EQ(AsText(loaded.Serialize(false)), expected);
  }
  EXPECT_EQ(Temporaries(), std::vector<std::string>{});
}

TEST_F(GameDataFileTest, LoadingKeepsExistingFlagsAndLeavesOtherKindsAlone) {
  // The file: ints 10 = 5, 11 = 6, 12 = 7; a text 13 of length 0; a table
  // 14 with places 50, 200, 0; a binding 15.
  std::string file = Hex(
      "03 00 00 00  00 00 00 00  01 00 00 00  00 00 00 00  00 00 00 00  01 00 00 00  01 00 00 00"
      "  0A 00 00 00 05 00 00 00  0B 00 00 00 06 00 00 00  0C 00 00 00 07 00 00 00"
      "  0D 00 00 00  00 00 00 00"
      "  0E 00 00 00  01 00 00 00 54"
      "  01 00 00 00 41  32 00 00 00  01 00 00 00 42  C8 00 00 00  01 00 00 00 43  00 00 00 00"
      "  0F 00 00 00  08 42 00 00  00*32");
  std::string path = Write("values.dat", file);
  int one = 1;
  float f = 2.5f;
  store.AddValue(Store::kKindInt, 10, true, &one);
  store.AddValue(Store::kKindFloat, 11, false, &f);
  Journal seen;
  RecordingTask* input = AddTask("input");
  input->onMessage = [&](Message* m) {
    if (m->id == MSG_INPUT_BIND_CONTROL) seen.push_back(std::to_string(m->param));
  };

  ASSERT_TRUE(store.Load(path.c_str(), false));
  int value = 0;
  EXPECT_TRUE(store.GetInt(10, &value));
  EXPECT_EQ(value, 5);
  EXPECT_TRUE(store.IsPersistent(10));
  EXPECT_TRUE(store.GetFloat(11, &f));
  EXPECT_EQ(f, 2.5f);
  EXPECT_TRUE(store.GetInt(12, &value));
  EXPECT_EQ(value, 7);
  EXPECT_FALSE(store.IsPersistent(12));
  ZString* text = nullptr;
  ASSERT_TRUE(store.GetString(13, &text));
  EXPECT_STREQ(text->GetText(), "");
  EXPECT_FALSE(store.IsPersistent(13));
  auto* table = static_cast<HighScoreTable*>(store.GetValuePtr(14));
  ASSERT_NE(table, nullptr);
  EXPECT_STREQ(table->GetTitle().GetText(), "T");
  EXPECT_EQ(table->GetScore(0), 200);
  EXPECT_STREQ(table->GetName(0).GetText(), "B");
  EXPECT_EQ(table->GetScore(1), 50);
  EXPECT_EQ(table->GetScore(2), 0);
  EXPECT_STREQ(table->GetName(2).GetText(), "EMPTY");
  EXPECT_TRUE(store.IsPersistent(14));
  EXPECT_TRUE(store.IsPersistent(15));
  EXPECT_EQ(store.GetControlBinding(15).messageId, 0x4208);
  EXPECT_EQ(seen, Journal{"0"});

  // Loaded again as persistent, new entries take the flag, old ones keep
  // theirs.
  GameDataStore other;
  ASSERT_TRUE(other.Load(path.c_str(), true));
  EXPECT_TRUE(other.IsPersistent(12));
  EXPECT_FALSE(other.IsPersistent(13));
}

TEST_F(GameDataFileTest, EveryTruncationAndEveryDamageIsRejectedWithTheStoreUnchanged) {
  GameDataStore source;
  int i = 3;
  float f = 0.25f;
  ZString text("word");
  HighScoreTable table;
  table.Insert("Al", 9);
  ControlBinding binding{17002, 0, 0, 0, {0, 0, 0, 1, 30}};
  source.AddValue(Store::kKindInt, 1, true, &i);
  source.AddValue(Store::kKindFloat, 2, true, &f);
  source.AddValue(Store::kKindString, 3, true, &text);
  source.AddValue(Store::kKindBoat, 4, true, nullptr);
  source.AddValue(Store::kKindCharacter, 5, true, nullptr);
  source.AddValue(Store::kKindHighScores, 6, true, &table);
  source.AddValue(Store::kKindBinding, 7, true, &binding);
  const std::string whole = AsText(source.Serialize(false));

  int before = 77;
  store.AddValue(Store::kKindInt, 1, false, &before);
  const std::string untouched = AsText(store.Serialize(false));
  std::vector<std::string> damaged;
  for (size_t length = 0; length < whole.size(); ++length)
    damaged.push_back(whole.substr(0, length));
  damaged.push_back(whole + Hex("00"));
  damaged.push_back(Hex("FF FF FF FF  00*24"));                                  // a negative count
  damaged.push_back(Hex("FF FF FF 7F  00*24  01 00 00 00 02 00 00 00"));         // a huge count
  damaged.push_back(Hex("00*8  01 00 00 00  00*16  03 00 00 00  FF FF FF FF"));  // negative length
  damaged.push_back(Hex("00*8  01 00 00 00  00*16  03 00 00 00  00 00 00 10  41"));  // too long

  std::string path = Path("damaged.dat");
  for (size_t n = 0; n < damaged.size(); ++n) {
    SCOPED_TRACE(n);
    Write("damaged.dat", damaged[n]);
    ZuvLogCapture log;
    GameFileRead read = GameFileRead::kRead;
    EXPECT_FALSE(store.Load(path.c_str(), true, &read));
    EXPECT_EQ(read, GameFileRead::kDamaged);
    EXPECT_EQ(log.Lines(),
              Journal{"***Error   : Game data file is damaged and was not loaded : " + path});
    EXPECT_EQ(AsText(store.Serialize(false)), untouched);
  }
  // A whole file and a missing one are not damaged.
  Write("whole.dat", whole);
  for (const char* name : {"whole.dat", "missing.dat"}) {
    GameFileRead read = GameFileRead::kDamaged;
    EXPECT_EQ(store.Load(Path(name).c_str(), true, &read), std::string(name) == "whole.dat") << name;
    EXPECT_EQ(read, std::string(name) == "whole.dat" ? GameFileRead::kRead : GameFileRead::kMissing) << name;
  }
}

// Only a file that does not exist is missing: one that is there but cannot
// be opened (a folder in its place, no permission to read it) is told
// apart, with the system's reason, and named in the log; the store stays
// as it was.
TEST_F(GameDataFileTest, LoadTellsAMissingFileFromOneThatCannotBeOpened) {
  int before = 77;
  store.AddValue(Store::kKindInt, 1, false, &before);
  const std::string untouched = AsText(store.Serialize(false));
  std::filesystem::create_directories(Path("folder.dat"));
  Write("locked.dat", OneOfKind(1) + Hex("01 00 00 00  05 00 00 00"));
  const struct {
    const char* name;
    GameFileRead read;
    const char* why;
  } cases[] = {
      {"missing.dat", GameFileRead::kMissing, ""},
      {"folder.dat", GameFileRead::kUnreadable, "Is a directory"},
      {"locked.dat", GameFileRead::kUnreadable, "Permission denied"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Path(c.name);
    std::unique_ptr<UnreadableFile> locked;
    if (c.read == GameFileRead::kUnreadable && std::string(c.name) == "locked.dat") {
      locked = std::make_unique<UnreadableFile>(path);
      if (!locked->Usable()) continue;
    }
    ZuvLogCapture log;
    GameFileRead read = GameFileRead::kRead;
    std::string why = "unset";
    EXPECT_FALSE(store.Load(path.c_str(), true, &read, &why));
    EXPECT_EQ(read, c.read);
    EXPECT_EQ(why, c.why);
    const std::string line = "***Error   : Game data file cannot be opened and was not loaded : " + path + " (" +
                             c.why + ")";
    const Journal lines = log.Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), line), c.read == GameFileRead::kUnreadable ? 1 : 0);
    EXPECT_EQ(AsText(store.Serialize(false)), untouched);
  }
  // The same file loads once it can be read.
  EXPECT_TRUE(store.Load(Path("locked.dat").c_str(), true));
  int value = 0;
  EXPECT_TRUE(store.GetInt(1, &value));
  EXPECT_EQ(value, 5);
}

// A held file is never written over while the store lives: its saves stay
// in memory, and loads read them from there (a held file not saved since is
// missing, never read from the disk again).
TEST_F(GameDataFileTest, AHeldFileIsLeftAsItIsAndItsSavesStayInMemory) {
  const std::string previous = "the bytes a person keeps";
  const std::string path = Write("GameSave.dat", previous);
  store.HoldFile(path.c_str());
  EXPECT_TRUE(store.HoldsFile(path.c_str()));
  GameFileRead read = GameFileRead::kRead;
  EXPECT_FALSE(store.Load(path.c_str(), true, &read));
  EXPECT_EQ(read, GameFileRead::kMissing);

  int language = 2;
  store.AddValue(Store::kKindInt, 99, true, &language);
  EXPECT_TRUE(store.SavePersistent(path.c_str()));
  language = 5;
  store.SetInt(99, language);
  EXPECT_TRUE(store.Save(path.c_str()));
  EXPECT_TRUE(store.SaveConverted(path.c_str()));
  store.SetInt(99, 9);
  EXPECT_TRUE(store.Load(path.c_str(), true, &read));
  EXPECT_EQ(read, GameFileRead::kRead);
  int loaded = 0;
  EXPECT_TRUE(store.GetInt(99, &loaded));
  EXPECT_EQ(loaded, 5);
  EXPECT_EQ(folder.Read("GameSave.dat"), previous);
  EXPECT_EQ(Temporaries(), std::vector<std::string>{});
  // Another store writes it as before.
  Store other;
  EXPECT_FALSE(other.HoldsFile(path.c_str()));
  EXPECT_TRUE(other.SavePersistent(path.c_str()));
  EXPECT_EQ(folder.Read("GameSave.dat"), AsText(other.Serialize(true)));
}

// A damaged file kept aside moves the copies kept before one place on, the
// three newest kept; a folder among the copies' names moves nothing, and
// the file stays where it is.
TEST_F(GameDataFileTest, KeepAsideKeepsTheThreeNewestCopiesAndMovesNothingOverAFolder) {
  const std::string save = Path("GameSave.dat");
  const std::string copy = save + ".damaged";
  auto copies = [&] {
    std::vector<std::string> held;
    for (int n = 0; n < 4; ++n) {
      const std::string name = GameFileWriter::CopyName(copy.c_str(), n);
      held.push_back(std::filesystem::exists(name) ? folder.Read(name.substr(folder.Path().size() + 1).c_str())
                                                   : "-");
    }
    return held;
  };
  EXPECT_EQ(GameFileWriter::CopyName(copy.c_str(), 0), copy);
  EXPECT_EQ(GameFileWriter::CopyName(copy.c_str(), 2), copy + ".2");
  const std::vector<std::vector<std::string>> expected = {
      {"first", "-", "-", "-"},
      {"second", "first", "-", "-"},
      {"third", "second", "first", "-"},
      {"fourth", "third", "second", "-"},
  };
  const char* const bytes[] = {"first", "second", "third", "fourth"};
  for (size_t n = 0; n < expected.size(); ++n) {
    SCOPED_TRACE(bytes[n]);
    Write("GameSave.dat", bytes[n]);
    std::string why;
    EXPECT_TRUE(GameFileWriter::KeepAside(save.c_str(), copy.c_str(), 3, &why)) << why;
    EXPECT_FALSE(std::filesystem::exists(save));
    EXPECT_EQ(copies(), expected[n]);
  }
  // A folder where the second copy goes: nothing moves.
  std::filesystem::remove(copy + ".1");
  std::filesystem::create_directories(copy + ".1/inside");
  Write("GameSave.dat", "fifth");
  std::string why;
  EXPECT_FALSE(GameFileWriter::KeepAside(save.c_str(), copy.c_str(), 3, &why));
  EXPECT_EQ(why, "Is a directory");
  EXPECT_EQ(folder.Read("GameSave.dat"), "fifth");
  EXPECT_EQ(folder.Read("GameSave.dat.damaged"), "fourth");
  EXPECT_TRUE(std::filesystem::is_directory(copy + ".1/inside"));
  EXPECT_EQ(folder.Read("GameSave.dat.damaged.2"), "second");
}

TEST_F(GameDataFileTest, SavePersistentWritesOnlyPersistentValuesOfTheSavedKinds) {
  int i = 4;
  store.AddValue(Store::kKindBoat, 4000001, true, nullptr);
  store.AddValue(Store::kKindCharacter, 4500001, true, nullptr);
  store.AddValue(Store::kKindInt, 1, false, &i);
  store.AddValue(Store::kKindString, 2, false, nullptr);
  std::string path = Path("save.dat");
  ASSERT_TRUE(store.SavePersistent(path.c_str()));
  EXPECT_EQ(folder.Read("save.dat"), Hex("00*28"));

  store.AddValue(Store::kKindInt, 99, true, &i);
  store.AddValue(Store::kKindHighScores, 11000001, true, nullptr);
  ASSERT_TRUE(store.SavePersistent(path.c_str()));
  std::string saved = folder.Read("save.dat");
  EXPECT_EQ(saved.substr(0, 28), Hex("01 00 00 00  00*4  00*4  00*4  00*4  01 00 00 00  00*4"));
  EXPECT_EQ(saved.substr(28, 8), Hex("63 00 00 00  04 00 00 00"));
}

// A storage that opens streams through the real default storage and whose
// write streams fail once `budget` bytes have been written, writing the part
// that fits (as a file stream does on a full disk). It keeps the real rules:
// an opened stream comes with one reference for the caller, a failed open
// leaves a null out pointer.
class FailingWriteStorage final : public IZStorage {
 public:
  FailingWriteStorage(IZStorage* real, uint32_t budget) : m_real(real), m_budget(budget) {}
  HRESULT QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return static_cast<ULONG>(++refs); }
  ULONG Release() override { return static_cast<ULONG>(--refs); }
  HRESULT CreateStream(const char* name, uint32_t mode, IZStream** out) override {
    return OpenStream(name, mode, out);
  }
  HRESULT OpenStream(const char* name, uint32_t mode, IZStream** out) override {
    IZStream* inner = nullptr;
    HRESULT hr = m_real->OpenStream(name, mode, &inner);
    if (FAILED(hr)) {
      *out = nullptr;
      return hr;
    }
    *out = new FailingStream(inner, m_budget);
    return hr;
  }
  HRESULT CreateStorage(const char* name, uint32_t mode, IZStorage** out) override {
    return m_real->CreateStorage(name, mode, out);
  }
  HRESULT OpenStorage(const char* name, uint32_t mode, IZStorage** out) override {
    return m_real->OpenStorage(name, mode, out);
  }
  HRESULT EnumElements(IZEnumElements** out) override { return m_real->EnumElements(out); }
  HRESULT Stat(ZStreamStats* stats) override { return m_real->Stat(stats); }
  int32_t refs = 0;

 private:
  class FailingStream final : public IZStream {
   public:
    FailingStream(IZStream* inner, uint32_t budget) : m_inner(inner), m_budget(budget) {}
    HRESULT QueryInterface(REFIID iid, void** out) override {
      return ZuvStreamQueryInterface(this, iid, out);
    }
    ULONG AddRef() override { return static_cast<ULONG>(++m_refs); }
    ULONG Release() override {
      ULONG left = static_cast<ULONG>(--m_refs);
      if (left == 0) {
        m_inner->Release();
        delete this;
      }
      return left;
    }
    HRESULT Read(void* buffer, uint32_t n, uint32_t* done) override {
      return m_inner->Read(buffer, n, done);
    }
    HRESULT Write(const void* data, uint32_t n, uint32_t* done) override {
      uint32_t fits = n < m_budget ? n : m_budget;
      uint32_t written = 0;
      HRESULT hr = fits ? m_inner->Write(data, fits, &written) : S_OK;
      m_budget -= written;
      if (done) *done = written;
      return FAILED(hr) || written < n ? E_FAIL : S_OK;
    }
    HRESULT Seek(int32_t offset, int32_t origin, uint32_t* previous) override {
      return m_inner->Seek(offset, origin, previous);
    }
    HRESULT SetSize(uint32_t size) override { return m_inner->SetSize(size); }
    HRESULT Stat(ZStreamStats* stats) override { return m_inner->Stat(stats); }

   private:
    IZStream* m_inner;
    uint32_t m_budget;
    int32_t m_refs = 1;
  };

  IZStorage* m_real;
  uint32_t m_budget;
};

TEST_F(GameDataFileTest, ASaveThatCannotCompleteLeavesThePreviousSaveAsItWas) {
  int i = 5;
  store.AddValue(Store::kKindInt, 99, true, &i);
  store.AddValue(Store::kKindString, 3000001, true, nullptr);
  const std::string previous = "the previous save";
  std::string path = Write("GameSave.dat", previous);

  // A folder that does not exist.
  EXPECT_FALSE(store.Save(Path("missing/GameSave.dat").c_str()));
  EXPECT_FALSE(store.SavePersistent(Path("missing/GameSave.dat").c_str()));
  EXPECT_FALSE(std::filesystem::exists(Path("missing")));

  // Writes that fail part way, through the default storage.
  IZStorage* real = ZuvGetDefaultStorage();
  real->AddRef();
  for (uint32_t budget : {0u, 10u, 36u}) {
    SCOPED_TRACE(budget);
    FailingWriteStorage failing(real, budget);
    ZuvSetDefaultStorage(&failing);
    EXPECT_FALSE(store.Save(path.c_str()));
    EXPECT_FALSE(store.SavePersistent(path.c_str()));
    ZuvSetDefaultStorage(real);
    EXPECT_EQ(failing.refs, 0);
    EXPECT_EQ(folder.Read("GameSave.dat"), previous);
    EXPECT_EQ(Temporaries(), std::vector<std::string>{});
  }
  // The same storage with room to spare saves.
  {
    FailingWriteStorage roomy(real, 1 << 20);
    ZuvSetDefaultStorage(&roomy);
    EXPECT_TRUE(store.SavePersistent(path.c_str()));
    ZuvSetDefaultStorage(real);
  }
  real->Release();
  EXPECT_EQ(folder.Read("GameSave.dat"), AsText(store.Serialize(true)));
  // The save in place has the rights of a file the game creates, not those
  // of a private temporary file.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  struct stat status {};
  ASSERT_EQ(::stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask);

  // A folder in the file's place: the rename fails, and the new file goes.
  std::filesystem::create_directories(Path("Folder.dat/inside"));
  EXPECT_FALSE(store.Save(Path("Folder.dat").c_str()));
  EXPECT_TRUE(std::filesystem::is_directory(Path("Folder.dat/inside")));
  EXPECT_EQ(Temporaries(), std::vector<std::string>{});
}

// A text of a file that the text arena cannot hold makes the file damaged:
// it is refused whole with the damaged line, the store stays as it was, and
// every block its reading took is given back. Texts that fit, however
// large, load.
TEST_F(GameDataFileTest, AFileWhoseTextsTheTextArenaCannotHoldIsDamaged) {
  auto texts = [](int count, uint32_t length) {
    std::string bytes;
    for (int32_t c : {0, 0, count, 0, 0, 0, 0}) AppendInt32LE(bytes, c);
    for (int i = 0; i < count; ++i) {
      AppendInt32LE(bytes, 90000000 + i);
      AppendInt32LE(bytes, static_cast<int32_t>(length));
      bytes.append(length, static_cast<char>('a' + i % 26));
    }
    return bytes;
  };
  // High-score tables with a title and names of one letter: each is small in
  // the file, and takes some blocks in the arena.
  auto tables = [](int count) {
    std::string bytes;
    for (int32_t c : {0, 0, 0, 0, 0, count, 0}) AppendInt32LE(bytes, c);
    for (int i = 0; i < count; ++i) {
      AppendInt32LE(bytes, 11000001 + i);
      for (int text = 0; text < 4; ++text) {
        AppendInt32LE(bytes, 1);
        bytes += 'T';
        if (text > 0) AppendInt32LE(bytes, 100 * text);
      }
    }
    return bytes;
  };
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"eight texts of 65,534 bytes under ids the game does not use", texts(8, ZString::kMaxLength)},
      {"40,000 empty texts", texts(40000, 0)},
      {"10,000 high-score tables", tables(10000)},
  };
  int before = 77;
  store.AddValue(Store::kKindInt, 1, false, &before);
  const std::string untouched = AsText(store.Serialize(false));
  ZMemoryArena* strings = ArenaNamed("ZString");
  ASSERT_NE(strings, nullptr);
  const std::string path = Path("GameSave.dat");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Write("GameSave.dat", c.bytes);
    const ArenaUse use = UseOf(strings);
    ZuvLogCapture log;
    GameFileRead read = GameFileRead::kRead;
    EXPECT_FALSE(store.Load(path.c_str(), true, &read));
    EXPECT_EQ(read, GameFileRead::kDamaged);
    EXPECT_EQ(log.Lines(), Journal{"***Error   : Game data file is damaged and was not loaded : " + path});
    EXPECT_EQ(AsText(store.Serialize(false)), untouched);
    EXPECT_EQ(UseOf(strings), use);
  }
  // Six such texts fit beside what the program holds, and load whole.
  Write("GameSave.dat", texts(6, ZString::kMaxLength));
  ASSERT_TRUE(store.Load(path.c_str(), true));
  ZString* text = nullptr;
  ASSERT_TRUE(store.GetString(90000005, &text));
  EXPECT_EQ(text->GetLength(), ZString::kMaxLength);
  EXPECT_EQ(text->GetText()[0], 'f');
  store.Clear();
}

// Two runs of the game saving one file at once, each many times a large
// save of its own letter: every write has a temporary file of its own, so
// each read finds one whole save of one letter, and no save is refused.
TEST_F(GameDataFileTest, TwoProcessesSavingOneFileAtOnceLeaveOneWholeSaveInPlace) {
  constexpr size_t kSize = 200000;
  constexpr int kSaves = 300;
  const std::string path = Path("GameSave.dat");
  ASSERT_TRUE(GameFileWriter::Replace(path.c_str(), std::vector<uint8_t>(kSize, 'a')));
  pid_t writers[2] = {};
  for (int w = 0; w < 2; ++w) {
    writers[w] = ::fork();
    ASSERT_GE(writers[w], 0);
    if (writers[w] == 0) {
      const std::vector<uint8_t> bytes(kSize, static_cast<uint8_t>('a' + w));
      int refused = 0;
      for (int n = 0; n < kSaves; ++n) refused += GameFileWriter::Replace(path.c_str(), bytes) ? 0 : 1;
      ::_exit(std::min(refused, 100));
    }
  }
  // Read while both write: every read is one whole save.
  int reads = 0;
  std::vector<std::string> torn;
  int exits[2] = {-1, -1};
  for (int running = 2; running > 0;) {
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ++reads;
    const bool whole = bytes.size() == kSize && (bytes[0] == 'a' || bytes[0] == 'b') &&
                       bytes.find_first_not_of(bytes[0]) == std::string::npos;
    if (!whole && torn.size() < 5) torn.push_back(std::to_string(bytes.size()) + " bytes");
    for (int w = 0; w < 2; ++w) {
      int status = 0;
      if (exits[w] < 0 && ::waitpid(writers[w], &status, WNOHANG) == writers[w]) {
        exits[w] = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        --running;
      }
    }
  }
  EXPECT_EQ(exits[0], 0) << "saves refused";
  EXPECT_EQ(exits[1], 0) << "saves refused";
  EXPECT_EQ(torn, std::vector<std::string>{}) << "of " << reads << " reads";
  EXPECT_GT(reads, 10);
  EXPECT_EQ(Temporaries(), std::vector<std::string>{});
}

}  // namespace
