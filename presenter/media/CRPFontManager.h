// The bitmap-font manager (id 16375): loads font files (RIFF form "FONT")
// into memory on LOADGBF and frees them on UNLOADGBF. The fonts are kept as
// they were read; no object of the program draws with them.
//
// A font file holds, in exactly this order, the chunks "HEAD" (at most 110
// bytes, a 16-bit format version of at least 3 first), "WOAR" (at most 1530
// bytes), "ABC " (the 768-byte character table) and "BITM" (the glyph
// bitmap). A chunk larger than its area is refused.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CRPObject.h"

class CRPFontManager : public CRPObject {
 public:
  enum : int32_t { kMsgLoadFont = 226, kMsgUnloadFont = 227 };
  static constexpr size_t kHeadBytes = 110;
  static constexpr size_t kWoarBytes = 1530;
  static constexpr size_t kAbcBytes = 768;
  static constexpr uint32_t kMaxBitmapBytes = 64u << 20;
  static constexpr int16_t kMinVersion = 3;

  struct Font {
    std::array<uint8_t, kHeadBytes> head{};
    std::array<uint8_t, kWoarBytes> woar{};
    std::vector<uint8_t> bitmap;
    int16_t Version() const { return static_cast<int16_t>(head[0] | (head[1] << 8)); }
  };

  // No fonts, active.
  CRPFontManager();
  // Unloads every font, the first each time.
  ~CRPFontManager() override;

  // Id 16375, locked.
  static std::unique_ptr<CRPFontManager> CreateSystemObject();

  // LOADGBF and UNLOADGBF (one text: the file name); every other message is
  // ignored.
  void ReceiveMessage(const CMessageRecord& msg) override;

  // The font's index, or -1. A font of the same name (without regard to
  // case) is not loaded again: its index is returned. A file that cannot be
  // opened shows nothing; any later failure shows a warning box.
  int32_t LoadFont(const char* name);
  // The first font whose name is equal byte for byte leaves the list; the
  // others keep their order. (A name that differs only in case does not
  // unload the font it loaded.)
  void UnloadFont(const char* name);

  int32_t FontCount() const { return static_cast<int32_t>(m_names.size()); }
  const std::string& FontName(int32_t index) const { return m_names.at(static_cast<size_t>(index)); }
  const Font& FontAt(int32_t index) const { return *m_fonts.at(static_cast<size_t>(index)); }
  const std::array<uint8_t, kAbcBytes>& CharacterTable(int32_t index) const {
    return *m_tables.at(static_cast<size_t>(index));
  }

 private:
  std::vector<std::string> m_names;
  std::vector<std::unique_ptr<Font>> m_fonts;
  std::vector<std::unique_ptr<std::array<uint8_t, kAbcBytes>>> m_tables;
};
