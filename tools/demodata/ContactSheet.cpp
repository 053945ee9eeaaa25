/*
 * Draws one review picture of the catalogue's bitmaps, full-screen pictures and the model table's
 * models. ContactSheetTiles makes a tile for each distinct file and each model. Each tile holds a
 * picture that Fit shrinks and OnCheckerboard flattens onto squares, plus two label lines. Models
 * are drawn by ModelFaces and ModelPreview, which project the triangles, shade them, sort them far
 * to near and paint them in that order. LayOutContactSheet places the tiles in rows of kColumns,
 * and MakeContactSheet chains the two steps.
 */
#include "ContactSheet.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "BitmapFont.h"
#include "FontSheets.h"
#include "ModelShapes.h"
#include "Pictograms.h"

namespace {

constexpr int kColumns = 6;
// kPictureWidth plus an 8-pixel gap between columns.
constexpr int kTileWidth = 264;
constexpr int kPictureWidth = 256;
constexpr int kPictureHeight = 192;
// Two model views of 128 with a 4-pixel gap make 260, which fits the 264-pixel tile.
constexpr int kModelSize = 128;
constexpr int kLabelRows = 2;
// Two label lines of kFontRows plus 3 pixels each: 20 pixels.
constexpr int kLabelHeight = (kFontRows + 3) * kLabelRows;
const Rgba kBackground(40, 40, 48);
const Rgba kCheckLight(120, 120, 130), kCheckDark(90, 90, 100);

// The picture made smaller by a whole factor until it fits, each pixel the
// mean of the pixels it stands for.
Picture Fit(const Picture& picture, int maxWidth, int maxHeight) {
  int factor = 1;
  while (picture.Width() / factor > maxWidth || picture.Height() / factor > maxHeight) ++factor;
  if (factor == 1) return picture;
  // Integer division drops the right and bottom pixels that do not fill a whole block.
  Picture small(picture.Width() / factor, picture.Height() / factor);
  for (int y = 0; y < small.Height(); ++y)
    for (int x = 0; x < small.Width(); ++x) {
      int sum[4] = {};
      for (int dy = 0; dy < factor; ++dy)
        for (int dx = 0; dx < factor; ++dx) {
          const Rgba p = picture.At(x * factor + dx, y * factor + dy);
          // Colours are weighted by alpha so that clear pixels do not darken the mean, while alpha
          // itself is the plain mean over all n pixels. For example, one opaque red pixel among
          // three clear ones stays full red with alpha 63.
          sum[0] += p.r * p.a, sum[1] += p.g * p.a, sum[2] += p.b * p.a, sum[3] += p.a;
        }
      const int n = factor * factor;
      small.Set(x, y,
                sum[3] ? Rgba(static_cast<uint8_t>(sum[0] / sum[3]), static_cast<uint8_t>(sum[1] / sum[3]),
                              static_cast<uint8_t>(sum[2] / sum[3]), static_cast<uint8_t>(sum[3] / n))
                       : kTransparent);
    }
  return small;
}

// The picture over a checkerboard (what is clear shows the squares).
Picture OnCheckerboard(const Picture& picture) {
  Picture board(picture.Width(), picture.Height());
  for (int y = 0; y < board.Height(); ++y)
    for (int x = 0; x < board.Width(); ++x) {
      // Squares of 8 pixels that alternate by column and row.
      const Rgba under = ((x / 8 + y / 8) % 2) ? kCheckLight : kCheckDark;
      const Rgba over = picture.At(x, y);
      auto mix = [&](uint8_t a, uint8_t b) {
        // The picture blended over the square by its alpha; the result has no clear parts left.
        return static_cast<uint8_t>((a * over.a + b * (255 - over.a)) / 255);
      };
      board.Set(x, y, Rgba(mix(over.r, under.r), mix(over.g, under.g), mix(over.b, under.b)));
    }
  return board;
}

// The comparison ignores case, so "images\WHITE.TGA" matches too.
bool SameName(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// A catalogue bitmap's sheet, wherever the generator draws it.
Picture WholeSheet(const SheetTable& sheets, const ResourceDefinition& row) {
  const std::string name = row.fileName;
  if (SameName(name, "Images\\white.tga")) return DrawLatinFaces();
  if (SameName(name, "Images\\black.tga")) return DrawLatinOutlines();
  if (SameName(name, "Images\\ywsmall.tga")) return DrawKanaFaces();
  if (SameName(name, "Images\\ybsmall.tga")) return DrawKanaOutlines();
  // These gradients are four texels wide, too narrow to see, so each texel is repeated 16 times
  // across.
  if (SameName(name, "ZEF\\w_tropic.tga") || SameName(name, "ZEF\\w_lava.tga")) {
    // Four texels wide: shown sixteen times as wide.
    const Picture gradient = DrawEffectTexture(name);
    Picture wide(gradient.Width() * 16, gradient.Height());
    for (int y = 0; y < wide.Height(); ++y)
      for (int x = 0; x < wide.Width(); ++x) wide.Set(x, y, gradient.At(x / 16, y));
    return wide;
  }
  return DrawSheet(sheets, row);
}

std::string Dimensions(float w, float h, float d) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f x %.1f x %.1f", w, h, d);
  return text;
}

// Where every node of the row stands at rest, from Body's origin.
std::map<std::string, ModelPoint> NodePlaces(const ModelRow& row) {
  // Body is the origin. Each node is placed at its parent's place plus its own offset, and a
  // parent not placed by an earlier row counts as the origin, so the node order of the row
  // matters.
  std::map<std::string, ModelPoint> places{{"Body", ModelPoint{}}};
  for (const ModelNode& node : row.nodes) {
    const ModelPoint parent = places.count(node.parent) ? places[node.parent] : ModelPoint{};
    places[node.name] = {parent.x + node.x, parent.y + node.y, parent.z + node.z};
  }
  return places;
}

struct Face {
  float xy[6];
  float depth;
  Rgba colour;
};

// The row's faces as seen from the front (from +z: x right) or from the
// side the game shows boats and characters from (from -x: z right), the
// farthest first.
std::vector<Face> ModelFaces(const ModelRow& row, bool side, float* minX, float* minY, float* maxX,
                             float* maxY) {
  const std::map<std::string, ModelPoint> places = NodePlaces(row);
  std::vector<Face> faces;
  *minX = *minY = 1e9f;
  *maxX = *maxY = -1e9f;
  for (const ModelPart& part : row.Shapes()) {
    const ModelPoint at = places.count(part.node) ? places.at(part.node) : ModelPoint{};
    // Part colours run from 0 to 1 and are scaled to bytes.
    const Rgba colour(static_cast<uint8_t>(part.colour[0] * 255), static_cast<uint8_t>(part.colour[1] * 255),
                      static_cast<uint8_t>(part.colour[2] * 255));
    for (const ModelTriangle& t : PartTriangles(part)) {
      ModelPoint p[3];
      for (int k = 0; k < 3; ++k) {
        const ModelPoint m{t.corner[k].x + at.x, t.corner[k].y + at.y, t.corner[k].z + at.z};
        // The side view turns (x, y, z) into (z, y, -x): model z runs right and the depth is -x.
        p[k] = side ? ModelPoint{m.z, m.y, -m.x} : m;
      }
      // The face's normal: faces turned up are lit, sideways ones darker.
      const float ux = p[1].x - p[0].x, uy = p[1].y - p[0].y, uz = p[1].z - p[0].z;
      const float vx = p[2].x - p[0].x, vy = p[2].y - p[0].y, vz = p[2].z - p[0].z;
      const float nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
      const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
      // Zero-area triangles have no normal and are dropped; they do not widen the bounds either.
      if (length <= 0) continue;
      // The weight 0.75 plus 0.25 times facing the viewer plus 0.15 times facing up: a face toward
      // the viewer gets 1.0, one facing up 0.9, one facing down 0.6. fabs makes both windings
      // equal.
      const float light = 0.75f + 0.25f * std::fabs(nz / length) + 0.15f * (ny / length);
      Face face{{p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y},
                (p[0].z + p[1].z + p[2].z) / 3,
                Shade(colour, light)};
      faces.push_back(face);
      for (int k = 0; k < 3; ++k) {
        *minX = std::min(*minX, p[k].x), *maxX = std::max(*maxX, p[k].x);
        *minY = std::min(*minY, p[k].y), *maxY = std::max(*maxY, p[k].y);
      }
    }
  }
  // Ascending depth paints the farthest first, since larger z is nearer the viewer. The stable
  // sort keeps table order among equal depths.
  std::stable_sort(faces.begin(), faces.end(), [](const Face& a, const Face& b) { return a.depth < b.depth; });
  return faces;
}

void AddLabel(Picture& sheet, int x, int y, const std::string& text) {
  // As many characters as fit the tile.
  const size_t fit = static_cast<size_t>(kTileWidth / (kFontColumns + 1));
  sheet.DrawText(x, y, text.size() > fit ? text.substr(0, fit) : text, 1, kWhite);
}

}  // namespace

Picture ModelPreview(const ModelRow& row, int size, bool side) {
  Picture picture(size, size);
  float minX, minY, maxX, maxY;
  const std::vector<Face> faces = ModelFaces(row, side, &minX, &minY, &maxX, &maxY);
  if (faces.empty()) return picture;
  // The larger of width and height. The 0.001 floor keeps a flat or single-point model from
  // dividing by zero.
  const float extent = std::max({maxX - minX, maxY - minY, 0.001f});
  // Leaves a 4-pixel margin on each side, e.g. size 128 and extent 2 give 60 pixels per unit.
  const float scale = (size - 8) / extent;
  const float cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
  for (const Face& face : faces) {
    std::vector<float> xy(6);
    for (int k = 0; k < 3; ++k) {
      xy[2 * k] = size / 2.0f + (face.xy[2 * k] - cx) * scale;
      // The y axis is flipped because picture rows count downward.
      xy[2 * k + 1] = size / 2.0f - (face.xy[2 * k + 1] - cy) * scale;
    }
    picture.FillPolygon(xy, face.colour);
  }
  return picture;
}

std::vector<ContactTile> ContactSheetTiles(const ResourceDefinition* catalogue, const SheetTable& sheets,
                                           const ModelTable& models) {
  std::vector<ContactTile> tiles;
  std::set<std::string> seen;
  for (int i = 0; catalogue[i].type != kResourceEnd; ++i) {
    const ResourceDefinition& row = catalogue[i];
    if (row.type != kResourceBitmap && row.type != kResourceFullScreen) continue;
    std::string key = row.fileName;
    // Lowercased, so file names that differ only in case share one tile.
    std::transform(key.begin(), key.end(), key.begin(), ::tolower);
    if (!seen.insert(key).second) continue;
    const Picture picture = row.type == kResourceBitmap ? WholeSheet(sheets, row)
                                                        : DrawFullScreenPicture(row.fileName);
    // The frame size given by the row's two parameters.
    std::string size = std::to_string(row.param1) + " x " + std::to_string(row.param2);
    if (row.type == kResourceBitmap) {
      const SheetSpec* spec = sheets.Find(row.fileName);
      size += " a frame, ";
      // Glyph pages and gradients are drawn apart from the sheet table; the "zef" prefix tells the
      // gradients. Other sheets show their frame count and look, or "numbered" when the table has
      // no spec for the file.
      size += IsDrawnApart(row.fileName)
                  ? std::string(key.rfind("zef", 0) == 0 ? "gradient" : "glyphs")
                  : std::to_string(SheetFrames(sheets, row)) + " " + (spec ? spec->look : std::string("numbered"));
    }
    tiles.push_back({OnCheckerboard(Fit(picture, kPictureWidth, kPictureHeight)), row.fileName, size});
  }
  for (const ModelRow& row : models.Rows()) {
    // The front and the side view side by side, and the width, height and
    // depth.
    float minX, minY, maxX, maxY, minZ, maxZ, unused;
    // Only the bounds are used: the front pass gives the x and y ranges. The side pass's x is
    // model z, which gives the depth; its y is discarded.
    ModelFaces(row, false, &minX, &minY, &maxX, &maxY);
    ModelFaces(row, true, &minZ, &unused, &maxZ, &unused);
    Picture views(2 * kModelSize + 4, kModelSize);
    views.Paste(OnCheckerboard(ModelPreview(row, kModelSize, false)), 0, 0);
    views.Paste(OnCheckerboard(ModelPreview(row, kModelSize, true)), kModelSize + 4, 0);
    tiles.push_back({views, row.file, Dimensions(maxX - minX, maxY - minY, maxZ - minZ)});
  }
  return tiles;
}

Picture LayOutContactSheet(const std::vector<ContactTile>& tiles) {
  // Rows of kColumns tiles, each row as high as its highest picture.
  std::vector<int> rowHeights;
  // Each row is as high as its tallest picture plus both labels and an 8-pixel gap.
  for (size_t i = 0; i < tiles.size(); i += kColumns) {
    int high = 0;
    for (size_t k = i; k < std::min(tiles.size(), i + kColumns); ++k) high = std::max(high, tiles[k].picture.Height());
    rowHeights.push_back(high + kLabelHeight + 8);
  }
  int height = 8;
  for (int h : rowHeights) height += h;
  // Six tiles wide plus the left margin: 1592 pixels.
  Picture sheet(kColumns * kTileWidth + 8, height, kBackground);
  int y = 8;
  for (size_t i = 0; i < tiles.size(); ++i) {
    const int column = static_cast<int>(i % kColumns);
    const int x = 8 + column * kTileWidth;
    sheet.Paste(tiles[i].picture, x, y);
    AddLabel(sheet, x, y + tiles[i].picture.Height() + 2, tiles[i].name);
    // The size line sits one label line (kFontRows + 3) below the name.
    AddLabel(sheet, x, y + tiles[i].picture.Height() + 2 + kFontRows + 3, tiles[i].size);
    // y moves down only after a row's last column; a final partial row needs no move.
    if (column == kColumns - 1) y += rowHeights[i / kColumns];
  }
  return sheet;
}

Picture MakeContactSheet(const ResourceDefinition* catalogue, const SheetTable& sheets,
                         const ModelTable& models) {
  return LayOutContactSheet(ContactSheetTiles(catalogue, sheets, models));
}
