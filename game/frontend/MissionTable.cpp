#include "frontend/MissionTable.h"

#include "IZStream.h"
#include "tasks/TextFileReader.h"

namespace {

// A text field that ended at a tab or a line end (anything but the end of
// the text).
bool ReadTextField(TextFileReader& reader, ZString* out) {
  const int ended = reader.ReadField(out);
  return ended != 0 && ended != TextFileReader::kEnd;
}

}  // namespace

void MissionTable::LoadFile(const char* fileName) {
  TextFileReader reader;
  if (FAILED(reader.Open(fileName, kZuvModeRead))) return;
  ZString field;
  // The header line; a text without a line end has no records.
  for (;;) {
    const int ended = reader.ReadField(&field);
    if (ended == '\n') break;
    if (ended == 0 || ended == TextFileReader::kEnd) return;
  }
  for (;;) {
    ZString modeName;
    ZString levelFile;
    ZString weaponFile;
    if (!ReadTextField(reader, &modeName) || !ReadTextField(reader, &levelFile) ||
        !ReadTextField(reader, &weaponFile))
      return;
    int32_t value = 0;
    const size_t before = reader.GetOffset();
    const int scanned = reader.ScanFields("%d\n", &value);
    // -1 after a move: the number was read and the text ended right after.
    const bool read = scanned == 1 || (scanned == -1 && reader.GetOffset() != before);
    if (!read) return;
    m_records.emplace_back(modeName, levelFile, weaponFile, value);
    if (scanned != 1) return;
  }
}

const MissionRecord* MissionTable::Record(int index) const {
  return index >= 0 && index < Count() ? &m_records[static_cast<size_t>(index)] : nullptr;
}

const ZString* MissionTable::GetModeName(int index) const {
  const MissionRecord* record = Record(index);
  return record ? &record->modeName : nullptr;
}

const ZString* MissionTable::GetLevelFile(int index) const {
  const MissionRecord* record = Record(index);
  return record ? &record->levelFile : nullptr;
}

const ZString* MissionTable::GetWeaponFile(int index) const {
  const MissionRecord* record = Record(index);
  return record ? &record->weaponFile : nullptr;
}

int32_t MissionTable::GetValue(int index) const {
  const MissionRecord* record = Record(index);
  return record ? record->value : 0;
}
