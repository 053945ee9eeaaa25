#include "ImageSheets.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>
#include <cstdlib>
#include <sstream>

#include "BitmapFont.h"
#include "DataFiles.h"
#include "Pictograms.h"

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

bool IsDrawnApart(const std::string& file) {
  return std::any_of(std::begin(kDrawnApart), std::end(kDrawnApart),
                     [&](const char* name) { return SameName(name, file); });
}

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

// Text of the bitmap font, centred in the box at the largest whole scale
// that fits, with a dark edge; nothing when even scale 1 does not fit.
void CentredText(Picture& sheet, int x, int y, int w, int h, const std::string& text, Rgba colour) {
  sheet.DrawLabel(x, y, w, h, text, colour);
}

// A digit of the font, twice as wide and four times as tall as the font's
// pixels, centred in the frame: narrow enough for the HUD's digits, which
// stand closer than a frame's width. An outline is the digit grown by two
// pixels all round, in one colour: drawn under a digit it edges it.
Picture DigitGlyph(int digit, int w, int h, Rgba colour, bool outline) {
  constexpr int kWide = 2, kTall = 4, kRoom = 2;
  Picture glyph(w, h);
  const uint8_t* font = FontGlyph(static_cast<char32_t>('0' + digit));
  const int left = (w - kFontColumns * kWide) / 2, top = (h - kFontRows * kTall) / 2;
  for (int column = 0; column < kFontColumns; ++column)
    for (int row = 0; row < kFontRows; ++row)
      if (FontPixel(font, column, row))
        glyph.FillRect(left + column * kWide, top + row * kTall, kWide, kTall, colour);
  if (outline) glyph.Grow(kRoom, colour);
  return glyph;
}

// The frame of a "pictures" sheet: its entry and the step within it,
// counting the entries' frames from the start again past the last up to
// the sheet's frame count; the frames that only fill the sheet's last row
// stay clear.
void DrawPictureFrame(Picture& sheet, const SheetSpec& spec, int frame, int x, int y, int w, int h) {
  int total = 0;
  for (const SheetPicture& entry : spec.pictures) total += entry.steps;
  if (total == 0 || frame >= spec.frames) return;
  int index = frame % total;
  for (const SheetPicture& entry : spec.pictures) {
    if (index < entry.steps) {
      sheet.Paste(DrawPictogram(entry.pictogram, w, h, entry.colour, index, entry.steps), x, y);
      return;
    }
    index -= entry.steps;
  }
}

// A block frame: flat inside a darker edge, no mark; the rainbow block in
// stripes of the five colours; the burst's steps and the flash drawn over
// a clear frame.
void DrawBlockFrame(Picture& sheet, int frame, int x, int y, int w, int h) {
  if (frame < 9) {
    Picture block = DrawPictogram("block", w, h, kBlockColours[frame]);
    if (frame == 6) {
      const int edge = BlockEdge(w);
      for (int s = 0; s < 5; ++s)
        block.FillRect(edge, edge + s * (h - 2 * edge) / 5, w - 2 * edge, (h - 2 * edge) / 5 + 1,
                       kBlockColours[s]);
    }
    sheet.Paste(block, x, y);
  } else if (frame < kBlockFlashFrame) {
    sheet.Paste(DrawPictogram("burst", w, h, kWhite, frame - kBlockBurstFirstFrame,
                              kBlockFlashFrame - kBlockBurstFirstFrame),
                x, y);
  } else if (frame == kBlockFlashFrame) {
    sheet.Paste(DrawPictogram("glow", w, h, kWhite), x, y);
  }
}

// The developer's start-up logo, drawn whole and cut into the four pieces
// that slide together: a round emblem (the sun over a moor, water below the
// horizon) whose top and bottom halves meet at the horizon, and in front of
// it a banner with the name whose left and right halves meet in the
// middle. The pieces' targets put the emblem's halves edge to edge one
// above the other and the banner's side by side, the banner across the
// emblem's lower half.
constexpr Rgba kLogoGold{240, 200, 60}, kLogoSun{255, 240, 170}, kLogoMoor{70, 120, 60};
constexpr Rgba kLogoWater{40, 170, 160}, kLogoBanner{130, 80, 190}, kLogoEdge{230, 120, 40};
constexpr const char* kLogoName = "ZUVSOFT";

// The emblem, w wide and 2h tall, its horizon at row h.
Picture StartupLogoEmblem(int w, int h) {
  const float cx = w * 0.5f, cy = static_cast<float>(h), r = std::min(w, h) * 0.45f;
  Picture art(w, 2 * h);
  art.FillRect(0, 0, w, h, kLogoGold);
  art.FillCircle(cx, cy - r * 0.45f, r * 0.32f, kLogoSun);
  art.FillPolygon({0.0f, cy, w * 0.2f, cy - r * 0.25f, w * 0.42f, cy - r * 0.12f, w * 0.68f, cy - r * 0.32f,
                   static_cast<float>(w), cy - r * 0.05f, static_cast<float>(w), cy},
                  kLogoMoor);
  art.FillRect(0, h, w, h, kLogoWater);
  for (int wave = 1; wave <= 3; ++wave)
    art.DrawLine(cx - r * 0.6f, cy + wave * r * 0.22f, cx + r * 0.6f, cy + wave * r * 0.22f, std::max(2.0f, r * 0.04f),
                 Shade(kLogoWater, 1.4f));
  // Round: everything outside the disc cleared, a dark ring on its edge.
  Picture emblem(w, 2 * h);
  emblem.FillCircle(cx, cy, r, Darker(kLogoGold));
  const float inner = r - std::max(3.0f, r * 0.05f);
  for (int y = 0; y < 2 * h; ++y)
    for (int x = 0; x < w; ++x) {
      const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
      if (dx * dx + dy * dy <= inner * inner) emblem.Set(x, y, art.At(x, y));
    }
  return emblem;
}

// The banner, 2w wide and h tall, its middle at column w.
Picture StartupLogoBanner(int w, int h) {
  // Its left end well in from the piece's edge, so that banner and emblem
  // together stand about the middle of the screen.
  const float half = h * 0.14f, cy = h * 0.5f, left = w * 0.27f + half, right = 2 * w - w * 0.03f - half;
  Picture banner(2 * w, h);
  const float edge = std::max(2.0f, half * 0.12f);
  for (const auto& [colour, grow] : {std::pair{kLogoEdge, edge}, std::pair{kLogoBanner, 0.0f}}) {
    banner.FillRect(static_cast<int>(left), static_cast<int>(cy - half - grow), static_cast<int>(right - left),
                    static_cast<int>(2 * (half + grow)), colour);
    banner.FillCircle(left, cy, half + grow, colour);
    banner.FillCircle(right, cy, half + grow, colour);
  }
  banner.DrawLabel(static_cast<int>(left), static_cast<int>(cy - half * 0.8f), static_cast<int>(right - left),
                   static_cast<int>(half * 1.6f), kLogoName, kWhite);
  return banner;
}

void DrawStartupLogoPiece(Picture& sheet, const std::string& piece, int x, int y, int w, int h) {
  if (piece == "top" || piece == "bottom")
    sheet.Paste(StartupLogoEmblem(w, h).Crop(0, piece == "top" ? 0 : h, w, h), x, y);
  else
    sheet.Paste(StartupLogoBanner(w, h).Crop(piece == "left" ? 0 : w, 0, w, h), x, y);
}

void DrawFrame(Picture& sheet, const SheetSpec* spec, const std::string& name, int frame, int x,
               int y, int w, int h) {
  const std::string look = spec ? spec->look : "numbered";
  if (look == "plain") {
    sheet.FillRect(x, y, w, h, spec->colour);
    return;
  }
  if (look == "blocks") {
    DrawBlockFrame(sheet, frame, x, y, w, h);
    return;
  }
  if (look == "drops") {
    // A round drop of the colour on a clear frame.
    const float r = std::min(w, h) * 0.4f;
    sheet.FillCircle(x + w * 0.5f, y + h * 0.5f, r, kDropColours[frame % 7]);
    return;
  }
  if (look == "menubar") {
    // The bar's pieces join up: ends rounded off by a darker cap. The band
    // runs from 13/64 of the frame's height to 51/64, as far below the
    // frame's middle as above it: a menu text lays its bar two units below
    // its letters, which leaves room over them for the marks of capitals
    // (the tilde of CAMPAÑA stood over the top of a band from 1/4) and under
    // them for the marks that the character mapping lowers a tenth of a
    // cell, their dark edge and all, with the band's darker lower edge clear
    // under them (to 3/4, the edge under the ogonek of JĘZYK's Ę lay on the
    // bar's last two rows).
    const Rgba colour = spec->colour;
    const int top = h / 4 - 3 * h / 64, bottom = 3 * h / 4 + 3 * h / 64, band = bottom - top;
    const float middle = y + (top + bottom) * 0.5f, radius = band * 0.5f;
    sheet.FillRect(x, y + top, w, band, colour);
    sheet.FillRect(x, y + top, w, std::max(1, h / 16), Shade(colour, 1.3f));
    sheet.FillRect(x, y + bottom - std::max(1, h / 16), w, std::max(1, h / 16), Darker(colour));
    if (frame == 0) sheet.FillEllipse(x + w * 0.5f, middle, w * 0.5f, radius, Darker(colour));
    if (frame == 0) sheet.FillRect(x + w / 2, y + top, w - w / 2, band, colour);
    if (frame == 4) sheet.FillEllipse(x + w * 0.5f, middle, w * 0.5f, radius, Darker(colour));
    if (frame == 4) sheet.FillRect(x, y + top, w / 2, band, colour);
    return;
  }
  if (look == "digits" || look == "outlines") {
    if (frame < 10) sheet.Paste(DigitGlyph(frame, w, h, spec->colour, look == "outlines"), x, y);
    return;
  }
  if (look == "letters") {
    const size_t letter = static_cast<size_t>(frame / 2);
    if (letter < spec->text.size()) {
      const bool lit = frame % 2 == 1;
      sheet.DrawLabel(x, y, w, h, spec->text.substr(letter, 1), lit ? spec->colour : spec->second);
    }
    return;
  }
  if (look == "points") {
    if (static_cast<size_t>(frame) < spec->numbers.size())
      CentredText(sheet, x, y, w, h, spec->numbers[frame], spec->colour);
    return;
  }
  if (look == "logo") {
    CentredText(sheet, x, y, w, h, spec->text, spec->colour);
    return;
  }
  if (look == "pictures") {
    DrawPictureFrame(sheet, *spec, frame, x, y, w, h);
    return;
  }
  if (look == "startlogo") {
    if (frame == 0) DrawStartupLogoPiece(sheet, spec->text, x, y, w, h);
    return;
  }
  const Rgba colour = SheetColour(name);
  sheet.FillRect(x + 1, y + 1, w - 2, h - 2, colour);
  if (w > 2 && h > 2) sheet.FrameRect(x, y, w, h, Darker(colour));
  sheet.DrawLabel(x + 1, y + 1, w - 2, h - 2, std::to_string(frame), kWhite);
}

// A 640 x 480 picture with a label in the box, over a gradient of the
// colour and above a row of hexagons (rows 340 to 420).
Picture LabelledPicture(Rgba colour, const std::string& label, const LabelBox& box = {120, 120, 400, 120}) {
  Picture picture(640, 480, colour);
  picture.VerticalGradient(0, 640, colour, Darker(colour));
  for (int i = 0; i < 5; ++i)
    picture.FillHexagon(80.0f + i * 120.0f, 380.0f, 40.0f, Rgba(255, 255, 255, 255));
  picture.DrawLabel(box.x, box.y, box.width, box.height, label, kWhite);
  return picture;
}

}  // namespace

int BlockEdge(int frameWidth) { return std::max(1, frameWidth / 16); }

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

bool SheetTable::ReadColour(const std::string& word, Rgba* colour) const {
  const auto named = m_colours.find(word);
  if (named != m_colours.end()) {
    *colour = named->second;
    return true;
  }
  int r = -1, g = -1, b = -1;
  char extra = 0;
  if (std::sscanf(word.c_str(), "%d,%d,%d%c", &r, &g, &b, &extra) != 3) return false;
  if (r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255) return false;
  *colour = Rgba(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b));
  return true;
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
    auto fail = [&](const std::string& why) {
      if (error) *error = "line " + std::to_string(number) + ": " + why;
      return false;
    };
    auto colour = [&](Rgba* out) {
      std::string word;
      return (in >> word) && ReadColour(word, out);
    };
    if (spec.file == "colour") {
      std::string name;
      int r = -1, g = -1, b = -1;
      if (!(in >> name >> r >> g >> b) || r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255)
        return fail("a colour is: colour <name> <red> <green> <blue>, each from 0 to 255");
      m_colours[name] = Rgba(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b));
      continue;
    }
    if (!(in >> spec.frames) || spec.frames < 1 || spec.frames > kMaxFrames)
      return fail("a sheet needs a frame count from 1 to 256");
    std::string look;
    if (in >> look) spec.look = look;
    if (spec.look == "plain" || spec.look == "menubar" || spec.look == "digits" ||
        spec.look == "outlines") {
      if (!colour(&spec.colour)) return fail(spec.look + " needs a colour");
    } else if (spec.look == "letters") {
      if (!(in >> spec.text) || !colour(&spec.second) || !colour(&spec.colour))
        return fail("letters needs a word, an unlit and a lit colour");
    } else if (spec.look == "logo") {
      if (!colour(&spec.colour) || !(in >> spec.text)) return fail("logo needs a colour and a text");
      for (std::string word; in >> word;) spec.text += " " + word;
    } else if (spec.look == "startlogo") {
      if (!(in >> spec.text) ||
          (spec.text != "left" && spec.text != "right" && spec.text != "top" && spec.text != "bottom"))
        return fail("startlogo needs its piece: left, right, top or bottom");
    } else if (spec.look == "points") {
      if (!colour(&spec.colour)) return fail("points needs a colour");
      for (std::string word; in >> word;) spec.numbers.push_back(word);
      if (spec.numbers.empty()) return fail("points needs the numbers of its frames");
    } else if (spec.look == "pictures") {
      for (std::string word; in >> word;) {
        // <pictogram>[*<steps>][:<colour>]
        SheetPicture entry;
        const size_t colon = word.find(':');
        if (colon != std::string::npos) {
          if (!ReadColour(word.substr(colon + 1), &entry.colour))
            return fail("unknown colour in \"" + word + "\"");
          word.erase(colon);
        }
        const size_t star = word.find('*');
        if (star != std::string::npos) {
          char* end = nullptr;
          const long steps = std::strtol(word.c_str() + star + 1, &end, 10);
          if (*end || steps < 1 || steps > kMaxFrames) return fail("bad step count in \"" + word + "\"");
          entry.steps = static_cast<int>(steps);
          word.erase(star);
        }
        if (!IsKnownPictogram(word)) return fail("unknown pictogram \"" + word + "\"");
        entry.pictogram = word;
        spec.pictures.push_back(entry);
      }
      if (spec.pictures.empty()) return fail("pictures needs at least one pictogram");
    } else if (spec.look != "numbered" && spec.look != "blocks" && spec.look != "drops") {
      return fail("unknown look \"" + spec.look + "\"");
    }
    std::string extra;
    if (in >> extra) return fail("more than the look takes: \"" + extra + "\"");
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
    if (IsDrawnApart(row.fileName)) continue;
    // Rows that share a file share its sheet: the first row draws it.
    std::string key = row.fileName;
    std::transform(key.begin(), key.end(), key.begin(), ::tolower);
    if (!written.insert(key).second) continue;
    if (!SavePicture(DrawSheet(table, row), row.fileName, error)) return false;
  }
  return true;
}

Picture DrawFullScreenPicture(const std::string& name) {
  if (SameName(name, "Images\\fendbg.tga")) return Picture(640, 480, kMenuBackgroundColour);
  if (SameName(name, "Images\\back1.tga")) return Picture(640, 480, kGameBackdropColour);
  if (SameName(name, "Images\\map.tga")) {
    Picture picture(640, 480, Rgba(30, 80, 150));
    const float islands[][3] = {{150, 140, 60}, {420, 110, 45}, {300, 300, 70}, {520, 360, 50}};
    for (const auto& island : islands)
      picture.FillHexagon(island[0], island[1], island[2], Rgba(70, 160, 70));
    picture.DrawLabel(20, 20, 160, 48, "MAP", kWhite);
    // The keys are named by the game below the lowest places, as they are
    // bound: the picture names none.
    return picture;
  }
  if (SameName(name, "Images\\demopic.tga")) return LabelledPicture(Rgba(30, 40, 110), "DEMO", kDemoPictureLabel);
  // The credits' backdrop: the game writes its heading over the top in the
  // game's language and rolls texts up the rest, so it holds no word and
  // no shapes.
  if (SameName(name, "Images\\people.tga")) {
    Picture picture(640, 480, kCreditsBackdropColour);
    picture.VerticalGradient(0, 640, kCreditsBackdropColour, Darker(kCreditsBackdropColour));
    return picture;
  }
  return LabelledPicture(SheetColour(name), "LOGO");
}

bool WritePictures(const ResourceDefinition* catalogue, std::string* error) {
  for (int i = 0; catalogue[i].type != kResourceEnd; ++i) {
    const ResourceDefinition& row = catalogue[i];
    if (row.type != kResourceFullScreen) continue;
    if (!SavePicture(DrawFullScreenPicture(row.fileName), row.fileName, error)) return false;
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

const std::vector<std::string>& EffectTextureNames() {
  static const std::vector<std::string> names = {"ZEF\\Shader.tga",   "ZEF\\font.tga",
                                                 "ZEF\\divider.tga",  "ZEF\\w_temper.tga",
                                                 "ZEF\\w_tropic.tga", "ZEF\\w_lava.tga"};
  return names;
}

Picture DrawEffectTexture(const std::string& name) {
  if (SameName(name, "ZEF\\Shader.tga")) {
    // The toon shading ramp: black to white across.
    Picture ramp(64, 4);
    for (int x = 0; x < 64; ++x) {
      const uint8_t v = static_cast<uint8_t>(x * 255 / 63);
      ramp.FillRect(x, 0, 1, 4, Rgba(v, v, v));
    }
    return ramp;
  }
  if (SameName(name, "ZEF\\font.tga")) return DrawDebugFont();
  if (SameName(name, "ZEF\\divider.tga")) {
    // The divider: a dark cap at the top and the bottom (the top and bottom
    // 0.140625 of its height: 18 of 128 rows), a lighter stretch between.
    Picture divider(16, 128, Rgba(150, 110, 70));
    divider.FillRect(0, 0, 16, 18, Rgba(90, 60, 30));
    divider.FillRect(0, 110, 16, 18, Rgba(90, 60, 30));
    divider.FillRect(7, 18, 2, 92, Rgba(190, 150, 100));
    return divider;
  }
  // The water gradients: each column colours one layer (3/4 the back, 1/2
  // the middle, 1/4 the front), light at the surface (the top) and deep
  // below.
  auto dim = [](Rgba c, int column) {
    const int shade = 3 - column;  // the back layers darker
    return Rgba(static_cast<uint8_t>(c.r * (10 - shade) / 10), static_cast<uint8_t>(c.g * (10 - shade) / 10),
                static_cast<uint8_t>(c.b * (10 - shade) / 10));
  };
  auto gradient = [&dim](Rgba surface, Rgba deep) {
    Picture water(4, 64);
    for (int column = 0; column < 4; ++column)
      water.VerticalGradient(column, 1, dim(surface, column), dim(deep, column));
    return water;
  };
  if (SameName(name, "ZEF\\w_temper.tga")) return gradient(Rgba(90, 200, 230), Rgba(10, 60, 120));
  if (SameName(name, "ZEF\\w_tropic.tga")) {
    // The tropical sea, the menus' too. Texts stand on the menus' sea: the
    // title's "DEMO VERSION" on its front layer and the high-score tables'
    // bottom rows across all three layers' crests, gold (255, 178, 0) and
    // pale gold (255, 233, 137). So every layer is a deep teal, at least
    // 3:1 against that gold from its crest down (a light turquoise crest
    // was 1.1:1). The front layer (columns 0 and 1) is darker still below
    // its crest (the top rows, down to v 0.883); the middle layer, which
    // shares column 1, comes out between.
    constexpr int kCrestRows = 7;
    Picture water = gradient(Rgba(0, 118, 106), Rgba(0, 64, 84));
    Picture body(2, 64 - kCrestRows);
    for (int column = 0; column < 2; ++column)
      body.VerticalGradient(column, 1, dim(Rgba(0, 70, 86), column), dim(Rgba(0, 40, 60), column));
    water.Paste(body, 0, kCrestRows);
    return water;
  }
  if (SameName(name, "ZEF\\w_lava.tga")) return gradient(Rgba(255, 200, 40), Rgba(160, 20, 0));
  return Picture();
}

bool WriteEffectTextures(std::string* error) {
  for (const std::string& name : EffectTextureNames())
    if (!SavePicture(DrawEffectTexture(name), name, error)) return false;
  return true;
}
