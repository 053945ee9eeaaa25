/*
 * Loads font files through a RIFF reader into three parallel lists (names, fonts, character
 * tables) that share one index, and frees them by name or on destruction. LoadFont fills a Font
 * and a table on the heap and appends to all three lists only after every chunk has been read, so
 * a failure at any step leaves the lists as they were. UnloadFont erases the same index from each
 * list, which keeps them aligned.
 */
#include "CRPFontManager.h"

#include "CRPErrorManager.h"
#include "CRiffReader.h"
#include "RPStrings.h"
#include "StringTable.h"

namespace {
void Warn(uint32_t textId, std::initializer_list<CFormatArg> args) {
  CRPErrorManager::ShowMessage(kMbOk | kMbIconExclamation, textId, kStrErreur, args);
}

// Reads one chunk of the font into an area of `room` bytes (the rest stays
// zero). A chunk that is missing gives 40027, one that is larger than its
// area or cannot be read whole gives 40028; the texts name the chunk as
// `label`.
bool ReadChunk(CRiffReader& riff, const char* name, const char* label, const std::string& file, uint8_t* area,
               size_t room) {
  uint32_t size = 0;
  // A successful Descend leaves the reader inside the chunk; the Ascend at the end steps back out
  // so that the next sibling chunk can be found.
  if (riff.Descend(name, size) != CRiffReader::kOk) {
    Warn(kStrRiffChunkMissing, {label, file});
    return false;
  }
  // The size is checked before reading, so the read never writes past the area; a Read result
  // other than 0 counts as a failure.
  if (size > room || riff.Read(area, size) != 0) {
    Warn(kStrRiffChunkError, {label, file});
    return false;
  }
  riff.Ascend();
  return true;
}
}  // namespace

// The saved flag starts active as well, so a restore also leaves the manager active.
CRPFontManager::CRPFontManager() { m_active = m_savedActive = 1; }

// Each call removes the front entry, because that name matches itself byte for byte, so the loop
// runs once per font and ends.
CRPFontManager::~CRPFontManager() {
  while (!m_names.empty()) UnloadFont(m_names.front().c_str());
}

std::unique_ptr<CRPFontManager> CRPFontManager::CreateSystemObject() {
  auto manager = std::make_unique<CRPFontManager>();
  manager->m_id = kIdFontManager;
  manager->m_locked = true;
  return manager;
}

void CRPFontManager::ReceiveMessage(const CMessageRecord& msg) {
  if (msg.m_id != kMsgLoadFont && msg.m_id != kMsgUnloadFont) return;
  // The name is the message's first text, read in the manager's group; a message without one is
  // ignored.
  const std::optional<std::string> name = msg.GetString1(0, m_group);
  if (!name) return;
  if (msg.m_id == kMsgLoadFont) LoadFont(name->c_str());
  else UnloadFont(name->c_str());
}

int32_t CRPFontManager::LoadFont(const char* name) {
  if (name == nullptr) return -1;
  // Example: with "Title.fnt" at index 0, LoadFont("TITLE.FNT") returns 0 without opening any
  // file.
  for (size_t i = 0; i < m_names.size(); ++i)
    if (EqualsNoCase(m_names[i], name)) return static_cast<int32_t>(i);

  CRiffReader riff;
  if (!riff.Open(name)) return -1;
  const std::string file = name;
  uint32_t size = 0;
  // The outer "FONT" chunk stays entered while its four inner chunks are read; the two Ascend
  // calls below leave "BITM" and then "FONT".
  if (riff.Descend("FONT", size) != CRiffReader::kOk) {
    Warn(kStrRiffChunkMissing, {"FONT", file});
    return -1;
  }
  auto font = std::make_unique<Font>();
  if (!ReadChunk(riff, "HEAD", "HEAD", file, font->head.data(), kHeadBytes)) return -1;
  if (!ReadChunk(riff, "WOAR", "WOAR", file, font->woar.data(), kWoarBytes)) return -1;
  if (font->Version() < kMinVersion) {
    Warn(kStrObsoleteFileVersion, {file});
    return -1;
  }
  auto table = std::make_unique<std::array<uint8_t, kAbcBytes>>();
  if (!ReadChunk(riff, "ABC ", "ABC", file, table->data(), kAbcBytes)) return -1;

  if (riff.Descend("BITM", size) != CRiffReader::kOk) {
    Warn(kStrRiffChunkMissing, {"BITM", file});
    return -1;
  }
  // The size comes from the file: nothing is allocated for bytes the file
  // does not hold.
  if (size > kMaxBitmapBytes || size > riff.Remaining()) {
    Warn(kStrRiffChunkError, {"BITM", file});
    return -1;
  }
  // kMaxBitmapBytes is 64u << 20, that is 64 MiB.
  font->bitmap.resize(size);
  if (riff.Read(font->bitmap.data(), size) != 0) {
    Warn(kStrRiffChunkError, {"BITM", file});
    return -1;
  }
  riff.Ascend();
  riff.Ascend();
  riff.Close();

  // Only here do the lists grow, each by one entry, so index i names the same font in all three;
  // with two fonts loaded, the third gets index 2.
  m_names.push_back(file);
  m_fonts.push_back(std::move(font));
  m_tables.push_back(std::move(table));
  return static_cast<int32_t>(m_names.size()) - 1;
}

void CRPFontManager::UnloadFont(const char* name) {
  if (name == nullptr) return;
  for (size_t i = 0; i < m_names.size(); ++i) {
    if (m_names[i] != name) continue;
    m_names.erase(m_names.begin() + static_cast<std::ptrdiff_t>(i));
    m_fonts.erase(m_fonts.begin() + static_cast<std::ptrdiff_t>(i));
    m_tables.erase(m_tables.begin() + static_cast<std::ptrdiff_t>(i));
    return;
  }
}
