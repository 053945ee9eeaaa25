// A fixture for sprite objects and buttons: the zone fixture's display,
// system object and recording script manager, with drive Q: a fresh
// temporary folder, and the resource manager and the load manager as the
// program makes them (the load manager in immediate mode unless a test
// queues). Pictures are written as PNG, JPEG and RLX bytes.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "CFileSystem.h"
#include "CRPLoadMan.h"
#include "CRPResourceManager.h"
#include "NameServices.h"
#include "PictureTestSupport.h"
#include "ZoneTestSupport.h"
#include "win/drives.h"

namespace sprite_test {

// A PNG of red, green and blue pixels (0x00RRGGBB), or with alpha
// (0xAARRGGBB) when withAlpha; pixel(x, y) gives each colour.
inline Bytes Png(uint32_t width, uint32_t height, const std::function<uint32_t(uint32_t, uint32_t)>& pixel,
                 bool withAlpha = false) {
  PngSpec s;
  s.width = width;
  s.height = height;
  s.colourType = withAlpha ? 6 : 2;
  for (uint32_t y = 0; y < height; ++y) {
    Bytes row;
    for (uint32_t x = 0; x < width; ++x) {
      const uint32_t c = pixel(x, y);
      row.insert(row.end(), {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)});
      if (withAlpha) row.push_back(static_cast<uint8_t>(c >> 24));
    }
    s.rows.push_back(std::move(row));
  }
  return MakePng(s);
}
inline Bytes SolidPng(uint32_t width, uint32_t height, uint32_t rgb) {
  return Png(width, height, [rgb](uint32_t, uint32_t) { return rgb; });
}

// An RLX sprite header: the frames as stored (moved by minus the hot spot),
// the byte that is not read, size and hot spot; then pixel bytes.
struct RlxFrame {
  uint16_t left, top, right, bottom;
};
inline std::string Rlx(const std::vector<RlxFrame>& frames, uint16_t width, uint16_t height, uint16_t hotX,
                       uint16_t hotY, const std::string& pixels = "") {
  auto le16 = [](uint16_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; };
  std::string out = le16(static_cast<uint16_t>(frames.size()));
  for (const RlxFrame& f : frames) out += le16(f.left) + le16(f.top) + le16(f.right) + le16(f.bottom);
  out += '\x7F';
  out += le16(width) + le16(height) + le16(hotX) + le16(hotY);
  return out + pixels;
}

inline std::string AsString(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace sprite_test

class CSpriteTest : public CZoneTest {
 public:
  CSpriteTest() {
    char pattern[] = "/tmp/reelplay-sprite-XXXXXX";
    m_base = mkdtemp(pattern);
    std::filesystem::create_directories(m_base + "/Q");
    zwin::DriveMap::Get().Clear();
    zwin::DriveMap::Get().Set('Q', m_base + "/Q", DRIVE_FIXED);
    ResetFileSystems();
    UseDisplay();
    m_resources = std::make_unique<CRPResourceManager>();
    m_registry.RegisterTopLevel(m_resources.get());
    m_loadMan = std::make_unique<CRPLoadMan>();
    m_registry.RegisterTopLevel(m_loadMan.get());
    SetImmediateLoading(true);
  }
  ~CSpriteTest() override {
    // The objects go while the resource manager that holds their pictures
    // still exists.
    m_registry.ClearQueue();
    std::vector<CRPObject*> objects(m_registry.AllObjects().Items());
    for (CRPObject* object : objects)
      if (!object->m_locked) delete object;
    m_loadMan.reset();
    m_resources.reset();
    ResetFileSystems();
    NameSettings() = CRPNameSettings();
    zwin::DriveMap::Get().Clear();
    std::filesystem::remove_all(m_base);
  }

  // Writes a file below the drive root ("PICS/A.PNG").
  void PutFile(const std::string& relative, const std::string& bytes) {
    const std::filesystem::path path = std::filesystem::path(m_base) / "Q" / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  void PutFile(const std::string& relative, const Bytes& bytes) { PutFile(relative, sprite_test::AsString(bytes)); }

  // DISABLE (loads at once) or ENABLE (loads wait for the load manager's update).
  void SetImmediateLoading(bool immediate) {
    m_loadMan->ReceiveMessage(CMessageRecord(immediate ? CRPLoadMan::kMsgDisable : CRPLoadMan::kMsgEnable, 1,
                                             nullptr, kIdLoadMan, CReceiverGroup::TopLevel(), false));
  }

  // The screen image after the queued rectangles are recomposed (0x00RRGGBB).
  uint32_t ScreenPixel(int32_t x, int32_t y) {
    m_display->FlushDirty();
    return PixelAt(*m_display->Screen(), x, y);
  }
  std::vector<RECT> TakeDirty() {
    std::vector<RECT> dirty = m_display->DirtyRects();
    m_display->FlushDirty();
    return dirty;
  }
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const CShownBox& b : m_sink.boxes) texts.push_back(b.text);
    return texts;
  }

  std::string m_base;
  std::unique_ptr<CRPResourceManager> m_resources;
  std::unique_ptr<CRPLoadMan> m_loadMan;
};
