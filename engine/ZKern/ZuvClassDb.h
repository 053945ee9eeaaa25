// Library-internal: the class database, which finds and loads the library
// that holds a class id no loaded library has registered. Owned by the
// object manager and alive as long as it is.
//
// The table lists, for every engine library in the home folder's "bin"
// folder (ZuvGetHome() + "/bin/Z*.so"), its unit and the class ids and names
// of its classes. It is kept in the file "ZuvClsDb.dat" in the home folder,
// built by loading those libraries when the file is missing, damaged or
// tagged wrongly, and rebuilt once when a lookup does not find its class id
// in it. Libraries that a build loads stay loaded while the engine runs:
// their units and class records are registered by then.
//
// The file, all numbers little-endian: "MOO!", unit count U, the low 32
// bits of the time of writing, 0; U x {unit name, 16 bytes zero-padded;
// unit class id, 16 bytes}; then per unit {class count N; N x {class id, 16
// bytes; class name, 32 bytes zero-padded}}.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "win/types.h"

class ZuvClassDb {
 public:
  static constexpr uint32_t kUnitNameSize = 16;
  static constexpr uint32_t kClassNameSize = 32;

  ZuvClassDb() = default;
  ZuvClassDb(const ZuvClassDb&) = delete;
  ZuvClassDb& operator=(const ZuvClassDb&) = delete;

  // Loads the library that holds the class id, so that its classes are
  // registered: 0 when a library was loaded, negative otherwise. Only while
  // the engine runs (libraries loaded earlier could not initialise).
  HRESULT Lookup(REFCLSID clsid);

 private:
  struct ClassEntry {
    GUID clsid;
    char name[kClassNameSize + 1];
  };
  struct UnitEntry {
    char name[kUnitNameSize + 1];
    GUID unitClsid;
    std::vector<ClassEntry> classes;
  };

  // Reads the file into the table (0, loaded); when it is missing or cannot
  // be used, builds and writes the table instead (1, not marked loaded) or
  // returns the build's failure.
  HRESULT Load();
  HRESULT BuildAndWrite();
  HRESULT Build();
  HRESULT Write();
  // Parses the file's image; false when it is cut short or its counts do
  // not fit it.
  static bool Parse(const std::vector<uint8_t>& image, std::vector<UnitEntry>& units);
  // Takes a copy of what it needs: the load may change the table.
  HRESULT LoadLibraryOf(const UnitEntry& unit);
  const UnitEntry* FindUnitOf(REFCLSID clsid) const;

  std::string HomeFolder() const;
  std::string FilePath() const;
  std::string BinFolder() const;

  std::vector<UnitEntry> m_units;
  bool m_loaded = false;
  bool m_busy = false;  // reading or building the table
};
