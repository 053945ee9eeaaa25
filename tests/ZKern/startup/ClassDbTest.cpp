// The class database: a class id that no loaded library registers is found
// in "ZuvClsDb.dat" in the engine's home folder (built from the libraries in
// home/bin when it is missing or unusable), its library is loaded, and the
// class is created. The plug-in ZFixPlugDLL lives outside the programs'
// folder; each scenario links it into the bin folder of a temporary home and
// runs in a fresh process, since a loaded plug-in stays loaded.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "../engine/StreamTestSupport.h"
#include "IZuvmo.h"
#include "StartupTestSupport.h"
#include "ZFixPlug.h"
#include "ZMultiStream.h"
#include "ZUnit.h"
#include "ZuvConfig.h"
#include "ZuvEngine.h"
#include "ZuvLogCapture.h"
#include "win/modules.h"

namespace {

inline constexpr CLSID CLSID_NoSuchClass = ZuvGuid("FEFB5874-072B-4557-A78D-97B9F42746F6");
inline constexpr CLSID CLSID_GhostUnit = ZuvGuid("1D7F3A52-0C4E-4B9A-9E27-6A3B5C8D0F14");
inline constexpr CLSID CLSID_GhostThing = ZuvGuid("2E8A4B63-1D5F-4CAB-8F38-7B4C6D9E1A25");

using Bytes = std::vector<uint8_t>;

// A temporary engine home whose bin folder holds a link to the plug-in.
class TempHome {
 public:
  TempHome() {
    std::filesystem::create_directories(m_folder.PathOf("bin"));
    Link("ZFixPlugDLL.so", std::string(ZUV_KERN_PLUGIN_BIN) + "/ZFixPlugDLL.so");
  }

  const std::string& Path() const { return m_folder.Path(); }
  std::string DbPath() const { return m_folder.PathOf("ZuvClsDb.dat"); }
  bool HasDb() const { return std::filesystem::exists(DbPath()); }

  void Link(const std::string& name, const std::string& target) const {
    std::filesystem::create_symlink(target, m_folder.PathOf("bin/" + name));
  }
  void WriteFile(const std::string& relative, const std::string& content) const {
    m_folder.Write(relative, content);
  }
  void WriteDb(const Bytes& image) const {
    m_folder.Write("ZuvClsDb.dat", std::string(image.begin(), image.end()));
  }
  Bytes ReadDb() const {
    std::string text = m_folder.Read("ZuvClsDb.dat");
    return Bytes(text.begin(), text.end());
  }
  void RemoveAll() const { std::filesystem::remove_all(m_folder.Path()); }

 private:
  TempFolder m_folder;
};

// --- The file's layout, written here on its own terms -------------------------

void PutU32(Bytes& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

Bytes GuidBytes(const GUID& id) {
  Bytes out;
  PutU32(out, id.Data1);
  out.insert(out.end(), {static_cast<uint8_t>(id.Data2), static_cast<uint8_t>(id.Data2 >> 8),
                         static_cast<uint8_t>(id.Data3), static_cast<uint8_t>(id.Data3 >> 8)});
  out.insert(out.end(), id.Data4, id.Data4 + 8);
  return out;
}

Bytes Padded(const std::string& text, size_t size) {
  Bytes out(text.begin(), text.end());
  out.resize(size, 0);
  return out;
}

uint32_t U32At(const Bytes& image, size_t at) {
  return image[at] | (image[at + 1] << 8) | (image[at + 2] << 16) |
         (static_cast<uint32_t>(image[at + 3]) << 24);
}

Bytes Slice(const Bytes& image, size_t at, size_t size) {
  return Bytes(image.begin() + static_cast<ptrdiff_t>(at),
               image.begin() + static_cast<ptrdiff_t>(at + size));
}

struct DbUnit {
  std::string name;
  GUID unitClsid;
  std::vector<std::pair<GUID, std::string>> classes;
};

Bytes DbImage(const std::vector<DbUnit>& units, const char* magic = "MOO!") {
  Bytes image(magic, magic + 4);
  PutU32(image, static_cast<uint32_t>(units.size()));
  PutU32(image, 12345);
  PutU32(image, 0);
  for (const DbUnit& unit : units) {
    Bytes name = Padded(unit.name, 16);
    Bytes id = GuidBytes(unit.unitClsid);
    image.insert(image.end(), name.begin(), name.end());
    image.insert(image.end(), id.begin(), id.end());
  }
  for (const DbUnit& unit : units) {
    PutU32(image, static_cast<uint32_t>(unit.classes.size()));
    for (const auto& [clsid, className] : unit.classes) {
      Bytes id = GuidBytes(clsid);
      Bytes name = Padded(className, 32);
      image.insert(image.end(), id.begin(), id.end());
      image.insert(image.end(), name.begin(), name.end());
    }
  }
  return image;
}

// The plug-in's entry as the build must write it.
DbUnit PlugInUnit() {
  return {"ZFixPlug",
          CLSID_ZFixPlugUnit,
          {{CLSID_ZFixPlugFirst, "ZFixPlugFirst"}, {CLSID_ZFixPlugSecond, "ZFixPlugSecond"}}};
}

// Checks a written database holding the plug-in's unit only: header, the
// unit record, and its two classes (in any order).
void ExpectPlugInDatabase(const Bytes& image) {
  ASSERT_EQ(image.size(), 16u + 32u + 4u + 2u * 48u);
  EXPECT_EQ(Slice(image, 0, 4), Bytes({'M', 'O', 'O', '!'}));
  EXPECT_EQ(U32At(image, 4), 1u);
  // The low 32 bits of the time of writing.
  uint32_t now = static_cast<uint32_t>(static_cast<uint64_t>(std::time(nullptr)));
  EXPECT_LT(now - U32At(image, 8), 600u);
  EXPECT_EQ(U32At(image, 12), 0u);
  EXPECT_EQ(Slice(image, 16, 16), Padded("ZFixPlug", 16));
  EXPECT_EQ(Slice(image, 32, 16), GuidBytes(CLSID_ZFixPlugUnit));
  EXPECT_EQ(U32At(image, 48), 2u);
  std::set<Bytes> entries = {Slice(image, 52, 48), Slice(image, 100, 48)};
  Bytes first = GuidBytes(CLSID_ZFixPlugFirst);
  Bytes firstName = Padded("ZFixPlugFirst", 32);
  first.insert(first.end(), firstName.begin(), firstName.end());
  Bytes second = GuidBytes(CLSID_ZFixPlugSecond);
  Bytes secondName = Padded("ZFixPlugSecond", 32);
  second.insert(second.end(), secondName.begin(), secondName.end());
  EXPECT_EQ(entries, (std::set<Bytes>{first, second}));
}

// Creates an instance by class id and tells which plug-in class it is (0
// for none), leaving nothing behind.
int CreateWhich(REFCLSID clsid) {
  void* out = nullptr;
  if (FAILED(ZuvGetZuvmo()->CreateInstance(clsid, IID_IZFixPlugThing, &out))) return 0;
  auto* thing = static_cast<IZFixPlugThing*>(out);
  int which = thing->Which();
  thing->Release();
  return which;
}

void StartWithHome(const TempHome& home) {
  ASSERT_EQ(ZuvInitialize(0), S_OK);
  ASSERT_EQ(ZuvSetConfigVar("HOME", ZString(home.Path().c_str())), S_OK);
}

// --- Scenarios ----------------------------------------------------------------

void ABuiltDatabaseLoadsThePlugInScenario() {
  TempHome home;
  home.Link("ZMismatchDLL.so", std::string(ZUV_KERN_PLUGIN_BIN) + "/ZFixPlugDLL.so");
  home.WriteFile("bin/ZJunkDLL.so", "not a library");
  home.WriteFile("bin/Zplain.so", "no unit in its name");
  StartWithHome(home);
  ZuvLogCapture capture;

  // A registered class needs no database.
  IUnknown* multi = ZuvInternalCreateInstance(CLSID_ZMultiStream);
  ASSERT_NE(multi, nullptr);
  multi->AddRef();
  multi->Release();
  EXPECT_FALSE(home.HasDb());
  EXPECT_EQ(capture.Text().find("component DB"), std::string::npos) << capture.Text();

  // No file: the build loads the plug-in, the file is written, the class is
  // created.
  EXPECT_EQ(CreateWhich(CLSID_ZFixPlugFirst), 1);
  std::vector<std::string> log = capture.Lines();
  ExpectInOrder(log, {"+ ZKern      | Building component DB file",
                      "* ZKern      | Unable to find unit entry for DLL: ZMismatchDLL.so",
                      "+ ZKern      | Component DB file built: 1units found.",
                      "+ ZKern      | Writing component DB file"});
  EXPECT_EQ(CountLines(log, "+ ZKern      | Building component DB file"), 1u);
  EXPECT_EQ(CountLines(log, "+ ZKern      | Loading component DB file"), 0u);
  ASSERT_TRUE(home.HasDb());
  ExpectPlugInDatabase(home.ReadDb());
  ZUnit* unit = ZUnit::FindUnit("ZFixPlug");
  ASSERT_NE(unit, nullptr);
  EXPECT_TRUE(unit->IsInitialized());
  EXPECT_TRUE(unit->IsLoadedByClassDb());

  // Another class of the loaded library needs no file at all.
  home.RemoveAll();
  capture.Clear();
  EXPECT_EQ(CreateWhich(CLSID_ZFixPlugSecond), 2);
  EXPECT_EQ(capture.Text().find("component DB"), std::string::npos) << capture.Text();
  EXPECT_FALSE(home.HasDb());
  ZuvCleanup();
}

TEST(ClassDb, ABuiltDatabaseLoadsThePlugInAndIsWrittenFieldByField) {
  RunInFreshProcess(&ABuiltDatabaseLoadsThePlugInScenario);
}

void AnUnknownIdRebuildsOnceScenario() {
  TempHome home;
  StartWithHome(home);
  ZuvLogCapture capture;
  const std::string building = "+ ZKern      | Building component DB file";
  const std::string loading = "+ ZKern      | Loading component DB file";

  // No file: built once (not twice), written, and nothing is found.
  EXPECT_EQ(ZuvInternalCreateInstance(CLSID_NoSuchClass), nullptr);
  std::vector<std::string> log = capture.Lines();
  EXPECT_EQ(CountLines(log, building), 1u) << JoinLines(log);
  EXPECT_EQ(CountLines(log, loading), 0u) << JoinLines(log);
  ASSERT_TRUE(home.HasDb());
  ExpectPlugInDatabase(home.ReadDb());
  // The build left the plug-in loaded: its unit is registered and running.
  ZUnit* unit = ZUnit::FindUnit("ZFixPlug");
  ASSERT_NE(unit, nullptr);
  EXPECT_TRUE(unit->IsInitialized());

  // The next such lookup reads the file, then rebuilds once; the rewritten
  // file holds the plug-in's unit once, though it is loaded already.
  capture.Clear();
  EXPECT_EQ(ZuvInternalCreateInstance(CLSID_NoSuchClass), nullptr);
  log = capture.Lines();
  ExpectInOrder(log, {loading, building, "+ ZKern      | Writing component DB file"});
  EXPECT_EQ(CountLines(log, building), 1u) << JoinLines(log);
  ExpectPlugInDatabase(home.ReadDb());

  // A loaded table is kept: the next lookup reads no file, and rebuilds once.
  capture.Clear();
  EXPECT_EQ(ZuvInternalCreateInstance(CLSID_NoSuchClass), nullptr);
  log = capture.Lines();
  EXPECT_EQ(CountLines(log, loading), 0u) << JoinLines(log);
  EXPECT_EQ(CountLines(log, building), 1u) << JoinLines(log);
  ZuvCleanup();
}

TEST(ClassDb, AnUnknownIdBuildsOnceThenReadsTheFileBeforeItsOneRebuild) {
  RunInFreshProcess(&AnUnknownIdRebuildsOnceScenario);
}

void AWrittenDatabaseIsReadScenario() {
  TempHome home;
  DbUnit plugIn = PlugInUnit();
  plugIn.classes.pop_back();  // lists the first class only
  home.WriteDb(DbImage({{"ZGhost", CLSID_GhostUnit, {{CLSID_GhostThing, "ZGhostThing"}}}, plugIn}));
  StartWithHome(home);
  ZuvLogCapture capture;

  // Read, not built: the plug-in comes from home/bin, where the database's
  // libraries live, since the programs' folder does not hold it.
  EXPECT_EQ(CreateWhich(CLSID_ZFixPlugFirst), 1);
  std::vector<std::string> log = capture.Lines();
  EXPECT_EQ(CountLines(log, "+ ZKern      | Loading component DB file"), 1u) << JoinLines(log);
  EXPECT_EQ(CountLines(log, "+ ZKern      | Building component DB file"), 0u) << JoinLines(log);
  // The library registered all its classes as it loaded.
  EXPECT_EQ(CreateWhich(CLSID_ZFixPlugSecond), 2);

  // A listed library that cannot be loaded gives nothing.
  capture.Clear();
  EXPECT_EQ(ZuvInternalCreateInstance(CLSID_GhostThing), nullptr);
  ExpectInOrder(capture.Lines(), {"* ZKern      | Failed to load unit: ZGhostDLL.dll"});
  ZuvCleanup();
}

TEST(ClassDb, AWrittenDatabaseIsReadAndItsPlugInLoadedFromHomeBin) {
  RunInFreshProcess(&AWrittenDatabaseIsReadScenario);
}

void UnusableFilesAreRebuiltScenario() {
  TempHome home;
  StartWithHome(home);
  Bytes valid = DbImage({PlugInUnit()});
  auto withU32 = [&](size_t at, uint32_t value) {
    Bytes image = valid;
    for (int i = 0; i < 4; ++i) image[at + i] = static_cast<uint8_t>(value >> (8 * i));
    return image;
  };
  struct Case {
    const char* what;
    Bytes image;
    const char* line;
  } cases[] = {
      {"wrong tag", DbImage({PlugInUnit()}, "MOO?"), "* ZKern      | DB Magic Mismatch!"},
      {"empty file", Bytes(), "* ZKern      | Damaged component DB file!"},
      {"header cut short", Slice(valid, 0, 10), "* ZKern      | Damaged component DB file!"},
      {"huge unit count", withU32(4, 0xFFFFFFFFu), "* ZKern      | Damaged component DB file!"},
      {"unit records missing", Slice(valid, 0, 40), "* ZKern      | Damaged component DB file!"},
      {"huge class count", withU32(48, 0x40000000u), "* ZKern      | Damaged component DB file!"},
      {"class entry cut short", Slice(valid, 0, valid.size() - 1),
       "* ZKern      | Damaged component DB file!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    home.WriteDb(c.image);
    ZuvLogCapture capture;
    // Treated as missing: rebuilt and written again, in one lookup, after
    // which the table's classes are found.
    EXPECT_EQ(ZuvInternalCreateInstance(CLSID_NoSuchClass), nullptr);
    std::vector<std::string> log = capture.Lines();
    ExpectInOrder(log, {"+ ZKern      | Loading component DB file", c.line,
                        "+ ZKern      | Building component DB file",
                        "+ ZKern      | Writing component DB file"});
    EXPECT_EQ(CountLines(log, "+ ZKern      | Building component DB file"), 1u) << JoinLines(log);
    EXPECT_EQ(CountLines(log, "* ZKern      | Failed to load class DB"), 0u) << JoinLines(log);
    ExpectPlugInDatabase(home.ReadDb());
    EXPECT_EQ(CreateWhich(CLSID_ZFixPlugFirst), 1);
  }
  ZuvCleanup();
}

TEST(ClassDb, AFileWithAWrongTagOrCountsThatDoNotFitIsRebuilt) {
  RunInFreshProcess(&UnusableFilesAreRebuiltScenario);
}

size_t UnitsNamed(const char* name) {
  size_t count = 0;
  for (ZUnit* unit = ZAutoInitManager::GetFirstUnit(); unit; unit = unit->GetNext())
    count += std::strcmp(unit->GetName(), name) == 0 ? 1 : 0;
  return count;
}

void ACopyInHomeBinIsNotLoadedAgainScenario() {
  TempHome home;
  std::filesystem::remove(home.Path() + "/bin/ZFixPlugDLL.so");
  std::filesystem::copy_file(std::string(ZUV_KERN_PLUGIN_BIN) + "/ZFixPlugDLL.so",
                             home.Path() + "/bin/ZFixPlugDLL.so");
  StartWithHome(home);
  // The plug-in is in use, loaded from its own folder.
  ASSERT_NE(LoadLibrary((std::string(ZUV_KERN_PLUGIN_BIN) + "/ZFixPlugDLL.so").c_str()), nullptr);
  ASSERT_EQ(UnitsNamed("ZFixPlug"), 1u);

  // The build lists the loaded library's unit and leaves the copy alone: a
  // second copy would register the unit and its classes twice.
  EXPECT_EQ(ZuvInternalCreateInstance(CLSID_NoSuchClass), nullptr);
  EXPECT_EQ(UnitsNamed("ZFixPlug"), 1u);
  ExpectPlugInDatabase(home.ReadDb());
  EXPECT_EQ(CreateWhich(CLSID_ZFixPlugFirst), 1);
  ZuvCleanup();
}

TEST(ClassDb, ACopyInHomeBinOfALoadedLibraryIsNotLoadedAgain) {
  RunInFreshProcess(&ACopyInHomeBinIsNotLoadedAgainScenario);
}

// How many lines end with the text.
size_t LinesEndingWith(const std::vector<std::string>& lines, const std::string& text) {
  size_t count = 0;
  for (const std::string& line : lines)
    count += line.size() >= text.size() && line.compare(line.size() - text.size(), text.size(), text) == 0;
  return count;
}

void EachStartReadsItsOwnDatabaseScenario() {
  // Three starts in one process, each with a home of its own whose database
  // places the ghost class in a unit of another name.
  for (const char* unitName : {"ZGhost", "ZPhantom", "ZSpectre"}) {
    SCOPED_TRACE(unitName);
    TempHome home;
    home.WriteDb(DbImage({{unitName, CLSID_GhostUnit, {{CLSID_GhostThing, "ZGhostThing"}}}}));
    ZuvLogCapture capture;
    StartWithHome(home);
    EXPECT_STREQ(ZuvGetHome().GetText(), home.Path().c_str());

    // The engine's own classes are registered again: no database is needed.
    IUnknown* multi = ZuvInternalCreateInstance(CLSID_ZMultiStream);
    ASSERT_NE(multi, nullptr);
    multi->AddRef();
    multi->Release();
    EXPECT_EQ(capture.Text().find("component DB"), std::string::npos) << capture.Text();

    // This start's object manager reads this home's database.
    EXPECT_EQ(ZuvInternalCreateInstance(CLSID_GhostThing), nullptr);
    ZuvCleanup();
    std::vector<std::string> log = capture.Lines();
    ExpectInOrder(log, {"+ ZKern      | Loading component DB file",
                        "* ZKern      | Failed to load unit: " + std::string(unitName) + "DLL.dll"});
    // It was made by this start and goes with it.
    EXPECT_EQ(LinesEndingWith(log, "ZUVMO is born"), 1u) << JoinLines(log);
    EXPECT_EQ(LinesEndingWith(log, "ZUVMO is dying..."), 1u) << JoinLines(log);
  }
}

TEST(ClassDb, EachEngineStartInOneProcessReadsTheDatabaseOfItsHome) {
  RunInFreshProcess(&EachStartReadsItsOwnDatabaseScenario);
}

void NoLibrariesInHomeBinScenario() {
  TempHome home;
  std::filesystem::remove_all(home.Path() + "/bin");
  StartWithHome(home);
  ZuvLogCapture capture;
  EXPECT_EQ(ZuvInternalCreateInstance(CLSID_NoSuchClass), nullptr);
  ExpectInOrder(capture.Lines(), {"+ ZKern      | Building component DB file",
                                  "* ZKern      | Failed to load class DB"});
  EXPECT_FALSE(home.HasDb());
  ZuvCleanup();
}

TEST(ClassDb, WithoutLibrariesInHomeBinNothingIsWritten) {
  RunInFreshProcess(&NoLibrariesInHomeBinScenario);
}

}  // namespace
