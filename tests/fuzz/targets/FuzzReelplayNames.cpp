// The long/short name table ("longshrt.txt", -L2S:): the input is the table
// file on drive Q, loaded as the program loads it at start-up, then asked
// for names as the file-opening objects ask (MapFileName). Every long name
// the table holds is found again at its own place, the entries stay in
// order (the search finds each).
#include <filesystem>
#include <string>

#include "FuzzSupport.h"
#include "NameServices.h"
#include "win/drives.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool c_drive = [] {
    std::filesystem::create_directories(zuvfuzz::WorkFolder() + "/Q");
    zwin::DriveMap::Get().Clear();
    zwin::DriveMap::Get().Set('Q', zuvfuzz::WorkFolder() + "/Q", DRIVE_FIXED);
    NameSettings().tableFileName = "Q:\\LONGSHRT.TXT";
    NameSettings().dataDrive = 'Q';
    NameSettings().authoringFolder = "demo";
    return true;
  }();
  (void)c_drive;
  zuvfuzz::WriteFile("Q/longshrt.txt", data, size);
  FreeLongShortTable();
  if (!LoadLongShortTable()) return 0;
  const CLongShortTable& table = LongShortTable();
  for (int32_t i = 0; i < table.GetCount(); ++i) {
    std::string name = table.LongName(i);
    if (name.empty() || table.ShortName(i).empty()) __builtin_trap();
    if (table.FindLongName(name, '\0') != i) __builtin_trap();
  }
  for (const char* name : {"Q:\\demo\\Long Picture Name.bmp", "c:\\gen\\Long Picture Name.bmp",
                           "C:\\GEN\\sounds\\a.wav", "plain"})
    (void)MapFileName(name);
  FreeLongShortTable();
  return 0;
}

zuvfuzz::Seeds ZuvFuzzSeeds() {
  return {{"table.txt",
           "\"Q:\\demo\\Long Picture Name.bmp\" Q:\\demo\\LONGPI~1.BMP\r\n"
           "\"q:\\demo\\sounds\\a.wav\"\tA.WAV trailing words\r\n"
           "\"unclosed Q:\\x\n\"no short\"\n\"\" EMPTY\n"
           "\"Q:\\DEMO\\LONG PICTURE NAME.BMP\" REPLACED.BMP\n"},
          {"lf-only.txt", "\"b\" B\n\"a\" A\n\"C\" C\n"}};
}
