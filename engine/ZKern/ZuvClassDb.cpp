#include "ZuvClassDb.h"

#include <sys/stat.h>

#include <cstring>
#include <ctime>

#include "ZFile.h"
#include "ZMemoryManager.h"
#include "ZUnit.h"
#include "ZuvClass.h"
#include "ZuvConfig.h"
#include "ZuvEngineInternal.h"
#include "ZuvLog.h"
#include "win/fileio.h"
#include "win/modules.h"
#include "win/paths.h"

namespace {

constexpr uint8_t kMagic[4] = {'M', 'O', 'O', '!'};
constexpr uint32_t kHeaderSize = 16;
constexpr uint32_t kUnitRecordSize = 32;
constexpr uint32_t kClassRecordSize = 48;
// A database lists a few hundred classes; a file far larger than that is
// not one.
constexpr uint32_t kMaxFileSize = 16u << 20;

// --- Little-endian fields ----------------------------------------------------

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutGuid(std::vector<uint8_t>& out, const GUID& id) {
  PutU32(out, id.Data1);
  out.push_back(static_cast<uint8_t>(id.Data2));
  out.push_back(static_cast<uint8_t>(id.Data2 >> 8));
  out.push_back(static_cast<uint8_t>(id.Data3));
  out.push_back(static_cast<uint8_t>(id.Data3 >> 8));
  out.insert(out.end(), id.Data4, id.Data4 + 8);
}

// The text zero-padded to `size` bytes (not terminated when it fills them).
void PutName(std::vector<uint8_t>& out, const char* text, uint32_t size) {
  size_t length = text ? strnlen(text, size) : 0;
  out.insert(out.end(), text, text + length);
  out.insert(out.end(), size - length, 0);
}

// Reads forward through the file's image; every read is checked against
// what is left.
class Reader {
 public:
  explicit Reader(const std::vector<uint8_t>& image) : m_image(image) {}

  uint32_t Left() const { return static_cast<uint32_t>(m_image.size() - m_at); }
  bool U32(uint32_t& value) {
    if (Left() < 4) return false;
    const uint8_t* p = m_image.data() + m_at;
    value = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
    m_at += 4;
    return true;
  }
  bool Guid(GUID& id) {
    if (Left() < 16) return false;
    const uint8_t* p = m_image.data() + m_at;
    id.Data1 = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
    id.Data2 = static_cast<uint16_t>(p[4] | (p[5] << 8));
    id.Data3 = static_cast<uint16_t>(p[6] | (p[7] << 8));
    std::memcpy(id.Data4, p + 8, 8);
    m_at += 16;
    return true;
  }
  // `size` bytes into a buffer of size + 1, terminated.
  bool Name(char* text, uint32_t size) {
    if (Left() < size) return false;
    std::memcpy(text, m_image.data() + m_at, size);
    text[size] = '\0';
    m_at += size;
    return true;
  }
  bool Bytes(uint8_t* out, uint32_t size) {
    if (Left() < size) return false;
    std::memcpy(out, m_image.data() + m_at, size);
    m_at += size;
    return true;
  }

 private:
  const std::vector<uint8_t>& m_image;
  size_t m_at = 0;
};

// Reads the whole file (at most kMaxFileSize bytes); false when it cannot.
bool ReadImage(ZFile& file, std::vector<uint8_t>& image) {
  ZStreamStats stats{};
  if (FAILED(file.Stat(&stats)) || stats.size > kMaxFileSize) return false;
  image.resize(stats.size);
  uint32_t got = 0;
  while (got < stats.size) {
    uint32_t done = 0;
    if (FAILED(file.Read(image.data() + got, stats.size - got, &done)) || done == 0) return false;
    got += done;
  }
  return true;
}

// True when the module was loaded from the file at `path`.
bool IsSameFile(HMODULE module, const std::string& path) {
  char loaded[1024];
  if (GetModuleFileName(module, loaded, sizeof loaded) == 0) return false;
  std::string hostPath;
  struct stat a{};
  struct stat b{};
  return ZwinTranslatePath(path.c_str(), hostPath, kZwinPathTrusted) &&
         ::stat(loaded, &a) == 0 && ::stat(hostPath.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

}  // namespace

// --- Paths -------------------------------------------------------------------

// The file is read and written through one name: "\" and "/" both
// separate, and a home folder given with a trailing separator is the same
// folder.
std::string ZuvClassDb::HomeFolder() const {
  std::string home = ZuvGetHome().GetText();
  while (home.size() > 1 && (home.back() == '/' || home.back() == '\\')) home.pop_back();
  return home.empty() ? std::string(".") : home;
}

std::string ZuvClassDb::FilePath() const { return HomeFolder() + "/ZuvClsDb.dat"; }

std::string ZuvClassDb::BinFolder() const { return HomeFolder() + "/bin/"; }

// --- Lookup ------------------------------------------------------------------

HRESULT ZuvClassDb::Lookup(REFCLSID clsid) {
  // A library that a build loads runs its initialisation, which may create
  // objects by class id: while the table is being read or built, such a
  // nested lookup finds nothing. Loading the library of a class found in a
  // finished table may look up further classes.
  if (!ZuvEngineIsRunning() || m_busy) return E_FAIL;
  struct Busy {
    bool& flag;
    explicit Busy(bool& f) : flag(f) { flag = true; }
    ~Busy() { flag = false; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
  };

  bool rebuilt = false;
  if (!m_loaded) {
    HRESULT hr;
    {
      Busy busy(m_busy);
      hr = Load();
    }
    if (FAILED(hr)) {
      LogErrorStream() << "Failed to load class DB\n";
      return hr;
    }
    rebuilt = hr != S_OK;  // built because no usable file existed
  }
  for (;;) {
    if (const UnitEntry* unit = FindUnitOf(clsid)) return LoadLibraryOf(*unit);
    if (rebuilt) return E_FAIL;
    rebuilt = true;
    Busy busy(m_busy);
    if (SUCCEEDED(Build())) Write();
  }
}

const ZuvClassDb::UnitEntry* ZuvClassDb::FindUnitOf(REFCLSID clsid) const {
  for (const UnitEntry& unit : m_units) {
    for (const ClassEntry& entry : unit.classes) {
      if (std::memcmp(&entry.clsid, &clsid, sizeof(GUID)) == 0) return &unit;
    }
  }
  return nullptr;
}

HRESULT ZuvClassDb::LoadLibraryOf(const UnitEntry& unit) {
  // The library's initialisation may look up (and rebuild) the table.
  const std::string name = unit.name;
  std::string file = name + "DLL.dll";
  // The normal search first (the program's folder, then the loader's
  // path); a plug-in that lives only in the home folder's "bin" is loaded
  // from there, where the build found it.
  HMODULE module = LoadLibrary(file.c_str());
  if (!module) module = LoadLibrary((BinFolder() + file).c_str());
  if (!module) {
    LogErrorStream() << "Failed to load unit: " << file.c_str() << "\n";
    return E_FAIL;
  }
  if (ZUnit* loaded = ZUnit::FindUnit(name.c_str())) loaded->SetLoadedByClassDb(true);
  ZMemoryManager::GetInstance()->Initialize();
  return S_OK;
}

// --- Load --------------------------------------------------------------------

HRESULT ZuvClassDb::Load() {
  ZFile file;
  if (FAILED(file.Open(FilePath().c_str(), kZuvModeRead))) return BuildAndWrite();
  LogInfoStream() << "Loading component DB file\n";
  std::vector<uint8_t> image;
  bool readable = ReadImage(file, image);
  file.Close();
  if (readable && image.size() >= kHeaderSize && std::memcmp(image.data(), kMagic, 4) != 0) {
    // A wrong tag is a file to replace, not a state to stay in.
    LogErrorStream() << "DB Magic Mismatch!\n";
    return BuildAndWrite();
  }
  std::vector<UnitEntry> units;
  if (!readable || !Parse(image, units)) {
    LogErrorStream() << "Damaged component DB file!\n";
    return BuildAndWrite();
  }
  m_units.swap(units);
  m_loaded = true;
  return S_OK;
}

HRESULT ZuvClassDb::BuildAndWrite() {
  HRESULT hr = Build();
  if (FAILED(hr)) return hr;
  Write();
  return S_FALSE;
}

bool ZuvClassDb::Parse(const std::vector<uint8_t>& image, std::vector<UnitEntry>& units) {
  Reader reader(image);
  uint8_t magic[4];
  uint32_t unitCount = 0;
  uint32_t time = 0;
  uint32_t zero = 0;
  if (!reader.Bytes(magic, 4) || std::memcmp(magic, kMagic, 4) != 0 || !reader.U32(unitCount) ||
      !reader.U32(time) || !reader.U32(zero)) {
    return false;
  }
  // Each unit needs its record and its class count.
  if (unitCount > reader.Left() / (kUnitRecordSize + 4)) return false;
  units.resize(unitCount);
  for (UnitEntry& unit : units) {
    if (!reader.Name(unit.name, kUnitNameSize) || !reader.Guid(unit.unitClsid)) return false;
  }
  for (UnitEntry& unit : units) {
    uint32_t classCount = 0;
    if (!reader.U32(classCount) || classCount > reader.Left() / kClassRecordSize) return false;
    unit.classes.resize(classCount);
    for (ClassEntry& entry : unit.classes) {
      if (!reader.Guid(entry.clsid) || !reader.Name(entry.name, kClassNameSize)) return false;
    }
  }
  return true;
}

// --- Build -------------------------------------------------------------------

HRESULT ZuvClassDb::Build() {
  LogInfoStream() << "Building component DB file\n";
  std::string folder = BinFolder();
  _finddata_t found{};
  intptr_t search = _findfirst((folder + "Z*.dll").c_str(), &found);
  if (search == -1) return E_FAIL;
  m_units.clear();
  do {
    if (found.attrib & _A_SUBDIR) continue;
    // The unit is named by the file name in front of its first "DLL".
    const char* dll = std::strstr(found.name, "DLL");
    if (!dll) continue;
    std::string unitName(found.name, static_cast<size_t>(dll - found.name));
    std::string path = folder + found.name;
    // A library of that name loaded from another file is the one in use: a
    // second copy would register its unit and classes twice.
    HMODULE loaded = GetModuleHandle(found.name);
    if (!loaded || IsSameFile(loaded, path)) {
      // Loaded for good: its initialisation has registered its classes with
      // the running engine, and other tables point into it by now.
      if (!LoadLibrary(path.c_str())) continue;
    }
    ZUnit* unit = ZUnit::FindUnit(unitName.c_str());
    if (!unit) {
      LogErrorStream() << "Unable to find unit entry for DLL: " << found.name << "\n";
      continue;
    }
    UnitEntry entry{};
    std::snprintf(entry.name, sizeof entry.name, "%s", unit->GetName() ? unit->GetName() : "");
    entry.unitClsid = unit->GetUnitClsid() ? *unit->GetUnitClsid() : GUID_NULL;
    for (ZuvClass* list : {ZuvClass::GetFirstUninitClass(), ZuvClass::GetFirstInitClass()}) {
      for (ZuvClass* record = list; record; record = record->GetNext()) {
        if (record->GetUnit() != unit || !record->GetClsId()) continue;
        ClassEntry item{};
        item.clsid = *record->GetClsId();
        std::snprintf(item.name, sizeof item.name, "%s",
                      record->GetClassName() ? record->GetClassName() : "");
        entry.classes.push_back(item);
      }
    }
    m_units.push_back(std::move(entry));
  } while (_findnext(search, &found) == 0);
  _findclose(search);
  LogInfoStream() << "Component DB file built: " << static_cast<uint32_t>(m_units.size())
                  << "units found.\n";
  return S_OK;
}

// --- Write -------------------------------------------------------------------

HRESULT ZuvClassDb::Write() {
  LogInfoStream() << "Writing component DB file\n";
  std::vector<uint8_t> image(kMagic, kMagic + 4);
  PutU32(image, static_cast<uint32_t>(m_units.size()));
  PutU32(image, static_cast<uint32_t>(static_cast<uint64_t>(std::time(nullptr))));
  PutU32(image, 0);
  for (const UnitEntry& unit : m_units) {
    PutName(image, unit.name, kUnitNameSize);
    PutGuid(image, unit.unitClsid);
  }
  for (const UnitEntry& unit : m_units) {
    PutU32(image, static_cast<uint32_t>(unit.classes.size()));
    for (const ClassEntry& entry : unit.classes) {
      PutGuid(image, entry.clsid);
      PutName(image, entry.name, kClassNameSize);
    }
  }
  ZFile file;
  HRESULT hr = file.Open(FilePath().c_str(), kZuvModeWrite);
  if (FAILED(hr)) return hr;
  uint32_t done = 0;
  hr = file.Write(image.data(), static_cast<uint32_t>(image.size()), &done);
  if (SUCCEEDED(hr) && done != image.size()) hr = E_FAIL;
  file.Close();
  return hr;
}
