// The class database: the input is "ZuvClsDb.dat" in the engine's home, and
// a class id no loaded library registers is created, which reads the file
// (and rebuilds it from the home's empty "bin" folder when it does not list
// the class). The file is read once per object manager, so the engine is
// started and stopped for every input.
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "IZuvmo.h"
#include "ZuvConfig.h"
#include "ZuvEngine.h"

namespace {

constexpr CLSID CLSID_FuzzGhost = ZuvGuid("2E8A4B63-1D5F-4CAB-8F38-7B4C6D9E1A25");
constexpr CLSID CLSID_FuzzGhostUnit = ZuvGuid("1D7F3A52-0C4E-4B9A-9E27-6A3B5C8D0F14");

void PutU32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}

void PutGuid(std::string& out, const GUID& id) {
  PutU32(out, id.Data1);
  for (uint16_t half : {id.Data2, id.Data3}) {
    out.push_back(static_cast<char>(half));
    out.push_back(static_cast<char>(half >> 8));
  }
  out.append(reinterpret_cast<const char*>(id.Data4), 8);
}

void PutName(std::string& out, const std::string& name, size_t size) {
  std::string padded = name.substr(0, size);
  padded.resize(size, '\0');
  out += padded;
}

struct Unit {
  std::string name;
  GUID id;
  std::vector<std::pair<GUID, std::string>> classes;
};

std::string Database(const std::vector<Unit>& units) {
  std::string out = "MOO!";
  PutU32(out, static_cast<uint32_t>(units.size()));
  PutU32(out, 12345);
  PutU32(out, 0);
  for (const Unit& unit : units) {
    PutName(out, unit.name, 16);
    PutGuid(out, unit.id);
  }
  for (const Unit& unit : units) {
    PutU32(out, static_cast<uint32_t>(unit.classes.size()));
    for (const auto& [id, name] : unit.classes) {
      PutGuid(out, id);
      PutName(out, name, 32);
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& home = zuvfuzz::WorkFolder();
  zuvfuzz::WriteFile("bin/.keep", "");  // makes the empty "bin" folder
  zuvfuzz::WriteFile("ZuvClsDb.dat", data, size);
  if (FAILED(ZuvInitialize(0))) return 0;
  ZuvSetConfigVar("HOME", ZString(home.c_str()));
  IUnknown* made = nullptr;
  if (SUCCEEDED(ZuvGetZuvmo()->CreateInstance(CLSID_FuzzGhost, IID_IUnknown,
                                              reinterpret_cast<void**>(&made))) &&
      made)
    made->Release();
  ZuvCleanup();
  return 0;
}

zuvfuzz::Seeds ZuvFuzzSeeds() {
  const Unit ghost = {"ZGhost", CLSID_FuzzGhostUnit, {{CLSID_FuzzGhost, "ZGhostThing"}}};
  const Unit other = {"ZOther", CLSID_FuzzGhostUnit,
                      {{CLSID_FuzzGhostUnit, "ZOtherThing"}, {CLSID_FuzzGhostUnit, "ZMore"}}};
  return {{"ghost.dat", Database({ghost})},
          {"two-units.dat", Database({other, ghost})},
          {"empty.dat", Database({})}};
}
