#include "ImageSheets.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>
#include <sstream>

#include "BitmapFont.h"
#include "DataFiles.h"

namespace {

constexpr int kMaxSheetWidth = 512;
constexpr int kMaxFrames = 256;

// Sheets drawn elsewhere: the glyph pages (FontSheets.h) and the water
// gradients (WriteEffectTextures).
const char* const kDrawnApart[] = {"Images\\white.tga",   "Images\\black.tga",
                                   "Images\\ywsmall.tga", "Images\\ybsmall.tga",
                                   "ZEF\\w_tropic.tga",   "ZEF\\w_lava.tga"};

bool SameName(const std::string& a, const std::string& b) {
  return strcasecmp(a.c_str(), b.c_str()) == 0;
}

}  // namespace

// A colour of the sheet's own, from its name (FNV-1a): every sheet looks
// different and every build alike.
Rgba SheetColour(const std::string& name) {
  uint32_t hash = 2166136261u;
  for (unsigned char c : name) hash = (hash ^ c) * 16777619u;
  // A strong hue: one channel high, one low, one in between.
  const uint8_t high = static_cast<uint8_t>(170 + hash % 70),
                low = static_cast<uint8_t>(30 + (hash >> 8) % 50);
  const uint8_t mid = static_cast<uint8_t>(low + (hash >> 16) % (high - low));
  switch ((hash >> 24) % 6) {
    case 0:
      return Rgba(high, mid, low);
    case 1:
      return Rgba(mid, high, low);
    case 2:
      return Rgba(low, high, mid);
    case 3:
      return Rgba(low, mid, high);
    case 4:
      return Rgba(mid, low, high);
    default:
      return Rgba(high, low, mid);
  }
}

namespace {

Rgba Darker(Rgba c) { return Rgba(c.r / 2, c.g / 2, c.b / 2, c.a); }

const Rgba kDropColours[7] = {{250, 220, 30}, {220, 40, 40},   {40, 180, 60},  {150, 60, 200},
                              {255, 140, 0},  {255, 255, 255}, {255, 250, 180}};

void DrawFrame(Picture& sheet, const SheetSpec* spec, const std::string& name, int frame, int x,
               int y, int w, int h) {
  const std::string look = spec ? spec->look : "numbered";
  if (look == "plain") {
    sheet.FillRect(x, y, w, h, spec->plain);
    return;
  }
  Rgba colour = SheetColour(name);
  if (look == "blocks" && frame < 9) colour = kBlockColours[frame];
  if (look == "drops" && frame < 7) {
    // A round drop of the colour on a clear frame.
    const float r = std::min(w, h) * 0.4f;
    for (int py = 0; py < h; ++py)
      for (int px = 0; px < w; ++px) {
        const float dx = px + 0.5f - w * 0.5f, dy = py + 0.5f - h * 0.5f;
        if (dx * dx + dy * dy <= r * r) sheet.Set(x + px, y + py, kDropColours[frame]);
      }
    return;
  }
  if (look == "menubar") {
    // The bar's pieces join up: ends rounded off by a darker cap.
    sheet.FillRect(x, y + h / 4, w, h / 2, colour);
    if (frame == 0) sheet.FillRect(x, y + h / 4, w / 4, h / 2, Darker(colour));
    if (frame == 4) sheet.FillRect(x + w - w / 4, y + h / 4, w / 4, h / 2, Darker(colour));
    sheet.DrawLabel(x, y + h / 4, w, h / 2, std::to_string(frame), kWhite);
    return;
  }
  if (look == "blocks" && frame == 6) {
    // The rainbow block: the five colours in stripes.
    for (int s = 0; s < 5; ++s)
      sheet.FillRect(x + 1, y + 1 + s * (h - 2) / 5, w - 2, (h - 2) / 5 + 1, kBlockColours[s]);
  } else {
    sheet.FillRect(x + 1, y + 1, w - 2, h - 2, colour);
  }
  if (w > 2 && h > 2) sheet.FrameRect(x, y, w, h, Darker(colour));
  sheet.DrawLabel(x + 1, y + 1, w - 2, h - 2, std::to_string(frame), kWhite);
}

// A 640 x 480 picture with a label, over a gradient of the colour.
Picture LabelledPicture(Rgba colour, const std::string& label) {
  Picture picture(640, 480, colour);
  picture.VerticalGradient(0, 640, colour, Darker(colour));
  for (int i = 0; i < 5; ++i)
    picture.FillHexagon(80.0f + i * 120.0f, 380.0f, 40.0f, Rgba(255, 255, 255, 255));
  picture.DrawLabel(120, 120, 400, 120, label, kWhite);
  return picture;
}

}  // namespace

const Rgba kBlockColours[9] = {
    {250, 220, 30},   // 1 yellow
    {220, 40, 40},    // 2 red
    {40, 180, 60},    // 3 green
    {150, 60, 200},   // 4 purple
    {255, 140, 0},    // 5 orange
    {128, 128, 128},  // 6 grey
    {255, 255, 255},  // 7 rainbow (drawn in stripes)
    {60, 70, 90},     // 8 pin
    {255, 120, 200},  // 9 bouncy
};

// --- The table --------------------------------------------------------------------------

bool SheetTable::Load(const std::string& path, std::string* error) {
  std::string text;
  if (ReadWholeFile(path, &text)) return Parse(text, error);
  if (error) *error = "cannot read " + path;
  return false;
}

bool SheetTable::Parse(const std::string& text, std::string* error) {
  std::istringstream lines(text);
  int number = 0;
  for (std::string line; std::getline(lines, line);) {
    ++number;
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream in(line);
    SheetSpec spec;
    if (!(in >> spec.file)) continue;
    auto fail = [&](const char* why) {
      if (error) *error = "line " + std::to_string(number) + ": " + why;
      return false;
    };
    if (!(in >> spec.frames) || spec.frames < 1 || spec.frames > kMaxFrames)
      return fail("a sheet needs a frame count from 1 to 256");
    std::string look;
    if (in >> look) spec.look = look;
    if (spec.look == "plain") {
      int r = -1, g = -1, b = -1;
      if (!(in >> r >> g >> b) || r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255)
        return fail("plain needs a colour of three numbers from 0 to 255");
      spec.plain = Rgba(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b));
    } else if (spec.look != "numbered" && spec.look != "blocks" && spec.look != "drops" &&
               spec.look != "menubar") {
      return fail("unknown look");
    }
    if (Find(spec.file)) return fail("a sheet listed twice");
    m_specs.push_back(spec);
  }
  return true;
}

const SheetSpec* SheetTable::Find(const std::string& file) const {
  for (const SheetSpec& spec : m_specs)
    if (SameName(spec.file, file)) return &spec;
  return nullptr;
}

// --- Sheets -----------------------------------------------------------------------------

int SheetFrames(const SheetTable& table, const ResourceDefinition& row) {
  if (const SheetSpec* spec = table.Find(row.fileName)) return spec->frames;
  const int side = std::max(row.param1, row.param2);
  if (side <= 32) return 16;
  if (side <= 64) return 8;
  if (side <= 128) return 4;
  return 1;
}

Picture DrawSheet(const SheetTable& table, const ResourceDefinition& row) {
  const int w = std::max(row.param1, 1), h = std::max(row.param2, 1);
  const int frames = SheetFrames(table, row);
  const int columns = std::clamp(kMaxSheetWidth / w, 1, frames);
  const int rows = (frames + columns - 1) / columns;
  Picture sheet(columns * w, rows * h);
  const SheetSpec* spec = table.Find(row.fileName);
  for (int frame = 0; frame < columns * rows; ++frame)
    DrawFrame(sheet, spec, row.fileName, frame, (frame % columns) * w, (frame / columns) * h, w, h);
  return sheet;
}

bool SavePicture(const Picture& picture, const std::string& catalogueName, std::string* error) {
  return WriteDataFile(catalogueName, picture.TgaBytes(), error);
}

bool WriteBitmapSheets(const ResourceDefinition* catalogue, const SheetTable& table,
                       std::string* error) {
  std::set<std::string> written;
  for (int i = 0; catalogue[i].type != kResourceEnd; ++i) {
    const ResourceDefinition& row = catalogue[i];
    if (row.type != kResourceBitmap || !row.fileName || !*row.fileName) continue;
    if (std::any_of(std::begin(kDrawnApart), std::end(kDrawnApart),
                    [&](const char* name) { return SameName(name, row.fileName); }))
      continue;
    // Rows that share a file share its sheet: the first row draws it.
    std::string key = row.fileName;
    std::transform(key.begin(), key.end(), key.begin(), ::tolower);
    if (!written.insert(key).second) continue;
    if (!SavePicture(DrawSheet(table, row), row.fileName, error)) return false;
  }
  return true;
}

bool WritePictures(const ResourceDefinition* catalogue, std::string* error) {
  for (int i = 0; catalogue[i].type != kResourceEnd; ++i) {
    const ResourceDefinition& row = catalogue[i];
    if (row.type != kResourceFullScreen) continue;
    const std::string name = row.fileName;
    Picture picture;
    if (SameName(name, "Images\\fendbg.tga")) {
      picture = Picture(640, 480, kMenuBackgroundColour);
    } else if (SameName(name, "Images\\back1.tga")) {
      picture = Picture(640, 480, kGameBackdropColour);
    } else if (SameName(name, "Images\\map.tga")) {
      picture = Picture(640, 480, Rgba(30, 80, 150));
      const float islands[][3] = {{150, 140, 60}, {420, 110, 45}, {300, 300, 70}, {520, 360, 50}};
      for (const auto& island : islands)
        picture.FillHexagon(island[0], island[1], island[2], Rgba(70, 160, 70));
      picture.DrawLabel(20, 20, 160, 48, "MAP", kWhite);
    } else if (SameName(name, "Images\\demopic.tga")) {
      picture = LabelledPicture(Rgba(30, 40, 110), "DEMO");
    } else if (SameName(name, "Images\\people.tga")) {
      picture = LabelledPicture(Rgba(90, 50, 30), "CREDITS");
    } else {
      picture = LabelledPicture(SheetColour(name), "LOGO");
    }
    if (!SavePicture(picture, name, error)) return false;
  }
  return true;
}

// --- ZEF ------------------------------------------------------------------------------

Picture DrawDebugFont() {
  Picture font(256, 256);
  for (int code = 0x20; code < 0x7F; ++code) {
    const int x = (code % 16) * 16, y = (code / 16) * 16;
    font.DrawText(x + 3, y + 1, std::string(1, static_cast<char>(code)), 2, kWhite);
  }
  return font;
}

bool WriteEffectTextures(std::string* error) {
  // The toon shading ramp: black to white across.
  Picture ramp(64, 4);
  for (int x = 0; x < 64; ++x) {
    const uint8_t v = static_cast<uint8_t>(x * 255 / 63);
    ramp.FillRect(x, 0, 1, 4, Rgba(v, v, v));
  }
  // The divider: a dark cap at the top and the bottom (the top and bottom
  // 0.140625 of its height: 18 of 128 rows), a lighter stretch between.
  Picture divider(16, 128, Rgba(150, 110, 70));
  divider.FillRect(0, 0, 16, 18, Rgba(90, 60, 30));
  divider.FillRect(0, 110, 16, 18, Rgba(90, 60, 30));
  divider.FillRect(7, 18, 2, 92, Rgba(190, 150, 100));
  // The water gradients: each column colours one layer (3/4 the back, 1/2
  // the middle, 1/4 the front), light at the surface (the top) and deep
  // below.
  auto gradient = [](Rgba surface, Rgba deep) {
    Picture water(4, 64);
    for (int column = 0; column < 4; ++column) {
      const int shade = 3 - column;  // the back layers darker
      auto dim = [shade](Rgba c) {
        return Rgba(static_cast<uint8_t>(c.r * (10 - shade) / 10),
                    static_cast<uint8_t>(c.g * (10 - shade) / 10),
                    static_cast<uint8_t>(c.b * (10 - shade) / 10));
      };
      water.VerticalGradient(column, 1, dim(surface), dim(deep));
    }
    return water;
  };
  return SavePicture(ramp, "ZEF\\Shader.tga", error) &&
         SavePicture(DrawDebugFont(), "ZEF\\font.tga", error) &&
         SavePicture(divider, "ZEF\\divider.tga", error) &&
         SavePicture(gradient(Rgba(90, 200, 230), Rgba(10, 60, 120)), "ZEF\\w_temper.tga", error) &&
         SavePicture(gradient(Rgba(60, 230, 200), Rgba(0, 90, 110)), "ZEF\\w_tropic.tga", error) &&
         SavePicture(gradient(Rgba(255, 200, 40), Rgba(160, 20, 0)), "ZEF\\w_lava.tga", error);
}
