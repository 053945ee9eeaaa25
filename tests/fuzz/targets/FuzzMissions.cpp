// The mission table: the input is "missions.txt" as the Front End Task reads
// it when it is made (8-bit or UTF-16 text, one record a line or one field
// a line). Every record that was kept must answer its texts and number, and
// an index outside the table none.
#include <string>

#include "FuzzEngine.h"
#include "FuzzSupport.h"
#include "frontend/MissionTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zuvfuzz::StartEngine();
  zuvfuzz::WriteFile(MissionTable::kFileName, data, size);
  MissionTable table;
  table.LoadFile(MissionTable::kFileName);
  size_t characters = 0;
  for (int i = 0; i < table.Count(); ++i) {
    const ZString* mode = table.GetModeName(i);
    const ZString* level = table.GetLevelFile(i);
    const ZString* weapons = table.GetWeaponFile(i);
    if (!mode || !level || !weapons) __builtin_trap();  // a kept record is whole
    characters += std::string(mode->GetText()).size() + std::string(level->GetText()).size() +
                  std::string(weapons->GetText()).size();
    (void)table.GetValue(i);
  }
  if (table.GetModeName(table.Count()) || table.GetModeName(-1) || table.GetValue(table.Count()) != 0)
    __builtin_trap();  // outside the table there is nothing
  (void)characters;
  return 0;
}

zuvfuzz::Seeds ZuvFuzzSeeds() {
  const std::string lines =
      "MODE\tLEVEL\tWEAPONS\tNUMBER\r\n"
      "Clearance\tdemo\\levels\\test01.gzl\tdemo\\levels\\Challenge.gzw\t1\r\n"
      "StarHunt\tdemo\\levels\\Challenge.gzl\tdemo\\levels\\Challenge.gzw\t2\r\n";
  const std::string fieldALine = "MODE\ntut1\ndemo\\levels\\VS.gzl\ndemo\\levels\\Challenge.gzw\n3\n";
  // The first file again as UTF-16 with its byte-order mark.
  std::string utf16("\xFF\xFE", 2);
  for (char c : lines) {
    utf16.push_back(c);
    utf16.push_back('\0');
  }
  return {{"lines.txt", lines}, {"field-a-line.txt", fieldALine}, {"utf16.txt", utf16}};
}
