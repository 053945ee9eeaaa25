// The showcase generator: draws the media of the Reelplay showcase from the
// text sources of presenter/showcase (media.txt, font.txt) and writes them,
// with the script run.rps, into a folder the program can play from:
//
//   reelplay-showcase <source folder> <output folder>
//
// Pictures are 24-bit PNG files drawn from shapes, gradients and labels of a
// small bitmap font; sounds are 16-bit PCM WAVE files of sine tones; the
// cursor is a two-colour .CUR file; the resource container is an "rpRC"
// RIFF form with its "FSys" index and "FSto" data. Everything is made the
// same, byte for byte, on every run. A source it cannot read is reported
// with its line, and nothing is written then.
#include <png.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Bytes = std::string;

// A glyph cell is 5 x 7; text advances one column more per character, which leaves a gap.
constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
constexpr int kMaxPictureSide = 4096;
constexpr int kCursorSide = 32;
constexpr double kPi = 3.14159265358979323846;

struct SourceError {
  std::string file;
  int line;
  std::string what;
};

// ---- Little-endian writing ---------------------------------------------------

void Put16(Bytes& out, uint32_t v) {
  // The low byte is written first, and only the low 16 bits of v are written.
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(Bytes& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
// A RIFF chunk with its pad byte.
Bytes Chunk(const std::string& id, const Bytes& body) {
  // The size field counts the body alone. The pad byte keeps the next chunk at an even offset but
  // is not counted.
  Bytes out = id;
  Put32(out, static_cast<uint32_t>(body.size()));
  out += body;
  if (body.size() % 2 != 0) out += '\0';
  return out;
}

// ---- The font -----------------------------------------------------------------

using Glyph = std::vector<std::string>;

// A line "char X" or "char space" starts a glyph, and the rows that follow fill it. Naming a
// character again clears the glyph and starts it over. Every glyph must end up with exactly 7
// rows.
std::map<char, Glyph> ReadFont(const fs::path& path) {
  std::ifstream in(path);
  if (!in) throw SourceError{path.string(), 0, "cannot be read"};
  std::map<char, Glyph> font;
  std::string line;
  int number = 0;
  std::optional<char> current;
  while (std::getline(in, line)) {
    ++number;
    // Strips the carriage return of CRLF files so that row lengths come out right.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A glyph row may begin with '#' too; a comment never is one.
    const bool row = line.size() == kGlyphWidth && line.find_first_not_of("#.") == std::string::npos;
    // Example: "#...#" is a glyph row, while "# comment" is skipped as a comment.
    if (line.empty() || (line[0] == '#' && !row)) continue;
    if (line.rfind("char ", 0) == 0) {
      const std::string name = line.substr(5);
      if (name == "space") current = ' ';
      else if (name.size() == 1) current = name[0];
      else throw SourceError{path.string(), number, "a glyph is named by one character or \"space\""};
      font[*current].clear();
      continue;
    }
    // A row before any "char" line, a malformed line, or an eighth row of one glyph all fail here.
    if (!current || !row || font[*current].size() >= kGlyphHeight)
      throw SourceError{path.string(), number, "a glyph row is 5 characters of '#' and '.'"};
    font[*current].push_back(line);
  }
  for (const auto& [c, rows] : font)
    if (rows.size() != kGlyphHeight) throw SourceError{path.string(), number, std::string("glyph ") + c + " is not 7 rows"};
  return font;
}

// ---- Pictures -------------------------------------------------------------------

struct Colour {
  uint8_t r = 0, g = 0, b = 0;
};

// An RGB picture held row-major; every drawing call goes through Set, which clips to the canvas.
class Canvas {
 public:
  Canvas(int width, int height, Colour fill)
      : m_width(width), m_height(height), m_pixels(static_cast<size_t>(width) * height, fill) {}

  int Width() const { return m_width; }
  int Height() const { return m_height; }

  void Set(int x, int y, Colour c) {
    // Pixels outside the canvas are dropped without an error.
    if (x >= 0 && y >= 0 && x < m_width && y < m_height) m_pixels[static_cast<size_t>(y) * m_width + x] = c;
  }
  void Rect(int x, int y, int w, int h, Colour c) {
    // The loops are clipped to the canvas, so a zero or negative width or height draws nothing.
    for (int j = std::max(y, 0); j < std::min(y + h, m_height); ++j)
      for (int i = std::max(x, 0); i < std::min(x + w, m_width); ++i) Set(i, j, c);
  }
  // Four bands of thickness t inside the box. When t exceeds half a side, the bands overlap and
  // fill it.
  void Frame(int x, int y, int w, int h, int t, Colour c) {
    Rect(x, y, w, t, c);
    Rect(x, y + h - t, w, t, c);
    Rect(x, y, t, h, c);
    Rect(x + w - t, y, t, h, c);
  }
  // Row by row from the top colour to the bottom one.
  void Gradient(int x, int y, int w, int h, Colour top, Colour bottom) {
    for (int j = 0; j < h; ++j) {
      auto mix = [&](uint8_t a, uint8_t b) {
        // Integer interpolation. Example h = 3: row 0 gets top, row 1 gets top + (bottom - top) /
        // 2 rounded toward zero, and row 2 gets bottom. The max keeps h = 1 from dividing by zero,
        // and that single row gets top.
        return static_cast<uint8_t>(a + (static_cast<int>(b) - a) * j / std::max(h - 1, 1));
      };
      Rect(x, y + j, w, 1, Colour{mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b)});
    }
  }
  // Pixels whose centre lies within the radii; a quarter from 0 (top right)
  // on clockwise, or -1 for the whole ring.
  void Ring(int cx, int cy, int outer, int inner, Colour c, int quarter = -1) {
    // (cx, cy) is a pixel corner, since distances are measured to pixel centres at +0.5. inner = 0
    // gives a full disc. With y growing downwards, the quarters run 0 top right, 1 bottom right, 2
    // bottom left, 3 top left.
    for (int j = cy - outer; j <= cy + outer; ++j)
      for (int i = cx - outer; i <= cx + outer; ++i) {
        const double dx = i + 0.5 - cx;
        const double dy = j + 0.5 - cy;
        const double d2 = dx * dx + dy * dy;
        if (d2 > double(outer) * outer || d2 < double(inner) * inner) continue;
        const int q = dy < 0 ? (dx >= 0 ? 0 : 3) : (dx >= 0 ? 1 : 2);
        if (quarter < 0 || q == quarter) Set(i, j, c);
      }
  }
  void Text(const std::map<char, Glyph>& font, int x, int y, int scale, Colour c, const std::string& text) {
    for (char ch : text) {
      // Lookup is upper-cased, so the font needs only capital letters. A character missing from
      // the font leaves a blank cell but still advances.
      const char key = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      auto glyph = font.find(key);
      if (glyph != font.end())
        for (int row = 0; row < kGlyphHeight; ++row)
          for (int col = 0; col < kGlyphWidth; ++col)
            if (glyph->second[static_cast<size_t>(row)][static_cast<size_t>(col)] == '#')
              Rect(x + col * scale, y + row * scale, scale, scale, c);
      x += (kGlyphWidth + 1) * scale;
    }
  }
  static int TextWidth(const std::string& text, int scale) {
    // The gap after the last character is not counted. Example: "AB" at scale 2 gives 2 * 6 * 2 -
    // 2 = 22, two 10-pixel glyphs and one 2-pixel gap.
    return text.empty() ? 0 : static_cast<int>(text.size()) * (kGlyphWidth + 1) * scale - scale;
  }

  // The picture as a PNG file (8-bit RGB, no time stamp, so that the same
  // picture gives the same bytes).
  Bytes Png() const {
    // Nothing that the writer's error jump could leave half made lives on
    // this function's stack: the bytes and the row are on the heap.
    auto out = std::make_unique<Bytes>();
    auto row = std::make_unique<std::vector<png_byte>>(static_cast<size_t>(m_width) * 3);
    // With no error callbacks, libpng's default error handling jumps back to the setjmp below on
    // any failure.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // setjmp also returns nonzero here when a later libpng call in this function fails; the
    // structures are then freed and the failure is thrown.
    if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
      png_destroy_write_struct(&png, &info);
      throw SourceError{"", 0, "the PNG writer failed"};
    }
    // Every write appends to the heap string; no flush function is given.
    png_set_write_fn(
        png, out.get(),
        [](png_structp p, png_bytep data, png_size_t length) {
          static_cast<Bytes*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), length);
        },
        nullptr);
    // 8 bits per channel, RGB, not interlaced; each row is 3 bytes per pixel, the size the row
    // buffer was allocated with.
    png_set_IHDR(png, info, static_cast<png_uint_32>(m_width), static_cast<png_uint_32>(m_height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < m_height; ++y) {
      for (int x = 0; x < m_width; ++x) {
        const Colour& c = m_pixels[static_cast<size_t>(y) * m_width + x];
        (*row)[static_cast<size_t>(x) * 3] = c.r;
        (*row)[static_cast<size_t>(x) * 3 + 1] = c.g;
        (*row)[static_cast<size_t>(x) * 3 + 2] = c.b;
      }
      png_write_row(png, row->data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Moves the finished bytes out of the heap buffer, which is freed on return.
    return std::move(*out);
  }

 private:
  int m_width;
  int m_height;
  std::vector<Colour> m_pixels;
};

// ---- Sounds --------------------------------------------------------------------------

// 16-bit mono PCM in a WAVE file.
Bytes Wave(const std::vector<int16_t>& samples, uint32_t rate) {
  Bytes format;
  // fmt fields in order: format tag, 1 channel, sample rate, byte rate (2 bytes per sample), block
  // align 2, 16 bits per sample.
  Put16(format, 1);  // PCM
  Put16(format, 1);
  Put32(format, rate);
  Put32(format, rate * 2);
  Put16(format, 2);
  Put16(format, 16);
  Bytes data;
  // Each sample is written little-endian as its two's-complement bit pattern.
  for (int16_t s : samples) Put16(data, static_cast<uint16_t>(s));
  return Chunk("RIFF", "WAVE" + Chunk("fmt ", format) + Chunk("data", data));
}

// A sine of the frequency, faded in and out over 5 ms so that it does not click.
void AddTone(std::vector<int16_t>& samples, uint32_t rate, double hertz, uint32_t ms, double percent) {
  // Example: rate 22050 and 300 ms give count 6615 and fade 110. The envelope rises from 0 over
  // the first 110 samples and falls over the last 110. percent 100 peaks at 32767.
  const uint32_t count = rate * ms / 1000;
  const uint32_t fade = std::max<uint32_t>(1, rate * 5 / 1000);
  for (uint32_t i = 0; i < count; ++i) {
    const double envelope = std::min({1.0, double(i) / fade, double(count - i) / fade});
    const double value = std::sin(2.0 * kPi * hertz * i / rate) * envelope * percent / 100.0;
    samples.push_back(static_cast<int16_t>(std::lround(value * 32767.0)));
  }
}

// ---- The cursor ------------------------------------------------------------------------

// A two-colour 32 x 32 .CUR file: '#' black, 'o' white, '.' clear.
Bytes Cursor(const std::vector<std::string>& rows, int hotX, int hotY) {
  // 32 one-bit pixels make 4 bytes, so the rows need no padding.
  constexpr uint32_t kRowBytes = kCursorSide / 8;  // already a multiple of 4
  constexpr uint32_t kMaskBytes = kRowBytes * kCursorSide;
  Bytes xorMask, andMask;
  // Bitmap rows are stored bottom-up.
  for (int y = kCursorSide - 1; y >= 0; --y) {  // bottom row first
    for (uint32_t byte = 0; byte < kRowBytes; ++byte) {
      uint8_t x = 0, a = 0;
      for (int bit = 0; bit < 8; ++bit) {
        const char c = rows[static_cast<size_t>(y)][byte * 8 + static_cast<uint32_t>(bit)];
        // 'o' sets the XOR bit (white from the palette) and '.' sets the AND bit (transparent).
        // '#' leaves both clear, which draws palette entry 0, black.
        if (c == 'o') x |= static_cast<uint8_t>(0x80 >> bit);
        if (c == '.') a |= static_cast<uint8_t>(0x80 >> bit);
      }
      xorMask += static_cast<char>(x);
      andMask += static_cast<char>(a);
    }
  }
  Bytes image;
  // A BITMAPINFOHEADER: size 40, width, doubled height for the two stacked masks, 1 plane, 1 bit
  // per pixel, no compression, image size, then four zero fields for resolution and colour counts.
  Put32(image, 40);
  Put32(image, kCursorSide);
  Put32(image, kCursorSide * 2);  // both masks
  Put16(image, 1);
  Put16(image, 1);
  Put32(image, 0);
  Put32(image, kMaskBytes * 2);
  for (int i = 0; i < 4; ++i) Put32(image, 0);
  Put32(image, 0x000000);  // palette: black, white
  Put32(image, 0xFFFFFF);
  image += xorMask + andMask;

  Bytes out;
  // The icon directory: reserved 0, type 2 for a cursor, one image. Its entry gives width, height,
  // 2 colours and a reserved byte, then the hot spot.
  Put16(out, 0);
  Put16(out, 2);  // a cursor
  Put16(out, 1);
  out += static_cast<char>(kCursorSide);
  out += static_cast<char>(kCursorSide);
  out += static_cast<char>(2);
  out += '\0';
  Put16(out, static_cast<uint32_t>(hotX));
  Put16(out, static_cast<uint32_t>(hotY));
  Put32(out, static_cast<uint32_t>(image.size()));
  // The image follows the 6-byte directory and the single 16-byte entry.
  Put32(out, 6 + 16);
  return out + image;
}

// ---- The resource container ----------------------------------------------------------

struct ContainerEntry {
  std::string path;  // folders joined by '\'
  Bytes data;
  // When nonzero, data is left empty and diskPath names the file on the disk instead.
  int32_t outsideCode = 0;  // -1 to -4: the file lies on the disk
  std::string diskPath;
};

// A tree built from entry paths. files point into the caller's entries, which must outlive the
// tree.
struct Folder {
  std::string name;
  std::vector<const ContainerEntry*> files;
  std::vector<Folder> folders;
};

// The reference points into parent.folders, and a later push_back on the same parent can move it,
// so Container holds only the reference it got last.
Folder& SubFolder(Folder& parent, const std::string& name) {
  for (Folder& f : parent.folders)
    if (f.name == name) return f;
  parent.folders.push_back(Folder{name, {}, {}});
  return parent.folders.back();
}

// The "rpRC" form: its version, the index (folders in breadth-first order,
// each folder's sub-folders and files consecutive) and the stored data.
Bytes Container(const std::vector<ContainerEntry>& entries) {
  Folder root;
  for (const ContainerEntry& e : entries) {
    Folder* folder = &root;
    size_t start = 0;
    // Splits at each backslash, and the part after the last one is the file. Example: "PICS\A.PNG"
    // puts A.PNG in folder PICS; a path without a backslash goes to the root.
    for (size_t cut = e.path.find('\\'); cut != std::string::npos; cut = e.path.find('\\', start)) {
      folder = &SubFolder(*folder, e.path.substr(start, cut - start));
      start = cut + 1;
    }
    folder->files.push_back(&e);
  }
  Bytes dirs, files, names, data;
  // Appends a NUL-terminated string to NLst and returns its offset there. Equal strings are stored
  // again each time.
  auto name = [&names](const std::string& text) {
    const auto at = static_cast<uint32_t>(names.size());
    names += text;
    names += '\0';
    return at;
  };
  // Breadth-first order: the list grows while being walked by index. No Folder vector changes from
  // here on, so the stored pointers stay valid.
  std::vector<const Folder*> order{&root};
  for (size_t i = 0; i < order.size(); ++i)
    for (const Folder& sub : order[i]->folders) order.push_back(&sub);
  // Each DLst record holds the name offset (0 for the root), the sub-folder count, the index of
  // the first sub-folder, the file count and the index of the first file. Example: a root with
  // PICS and SOUNDS gets first sub-folder 1, so PICS is folder 1 and SOUNDS folder 2.
  uint32_t nextFolder = 1, nextFile = 0;
  for (const Folder* f : order) {
    Put32(dirs, f == &root ? 0 : name(f->name));
    Put32(dirs, static_cast<uint32_t>(f->folders.size()));
    Put32(dirs, nextFolder);
    Put32(dirs, static_cast<uint32_t>(f->files.size()));
    Put32(dirs, nextFile);
    nextFolder += static_cast<uint32_t>(f->folders.size());
    nextFile += static_cast<uint32_t>(f->files.size());
  }
  // Walks folders in the same order as DLst, so the running nextFile indices match the FLst record
  // positions.
  for (const Folder* f : order)
    for (const ContainerEntry* e : f->files) {
      const std::string file = e->path.substr(e->path.find_last_of('\\') + 1);
      Put32(files, name(file));
      if (e->outsideCode != 0) {
        // Outside files record their negative code as a 32-bit two's-complement value and the
        // offset of their disk path in NLst, where stored files record size and offset into FSto.
        Put32(files, static_cast<uint32_t>(e->outsideCode));
        Put32(files, name(e->diskPath));
      } else {
        Put32(files, static_cast<uint32_t>(e->data.size()));
        Put32(files, static_cast<uint32_t>(data.size()));
        data += e->data;
      }
      Put32(files, 0);
    }
  Bytes version;
  Put32(version, 1);
  // The index is a LIST form "FSys" holding the folder, file and name tables in that order.
  const Bytes index = Chunk("LIST", "FSys" + Chunk("DLst", dirs) + Chunk("FLst", files) + Chunk("NLst", names));
  return Chunk("RIFF", "rpRC" + Chunk("FInf", version) + index + Chunk("LIST", "FSto" + data));
}

// ---- The recipe -------------------------------------------------------------------------

class Recipe {
 public:
  // Only a reference to the font is kept, so the font must outlive the Recipe.
  Recipe(fs::path path, const std::map<char, Glyph>& font) : m_path(std::move(path)), m_font(font) {}

  // Parses media.txt as a small state machine. A line "picture", "sound", "cursor" or "container"
  // with a name opens a block, the lines inside add to it, and "end" turns it into bytes stored
  // under that name.
  void Read() {
    std::ifstream in(m_path);
    if (!in) Fail("cannot be read");
    std::string line;
    while (std::getline(in, line)) {
      ++m_line;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::istringstream words(line);
      std::string word;
      if (!(words >> word)) continue;
      // Inside a cursor every line is a row ('#' is black there).
      if (m_block == Block::Cursor && word != "end") {
        CursorRow(word);
        continue;
      }
      // Only a first word that starts with '#' makes a comment line.
      if (word[0] == '#') continue;
      if (word == "end") {
        End();
        continue;
      }
      switch (m_block) {
        case Block::None: Begin(word, words); break;
        case Block::Picture: Shape(word, words); break;
        case Block::Sound: Tone(word, words); break;
        case Block::Cursor: break;
        case Block::Container: Listing(word, words); break;
      }
    }
    if (m_block != Block::None) Fail("the last block has no \"end\"");
  }

  // Files that no container stores go beside the containers.
  std::map<std::string, Bytes> Outputs() const {
    // Starts from a copy of all made files, drops those some container stores, then adds the
    // containers. Begin keeps file and container names distinct.
    std::map<std::string, Bytes> out = m_files;
    for (const std::string& stored : m_stored) out.erase(stored);
    for (const auto& [name, bytes] : m_containers) out[name] = bytes;
    return out;
  }

 private:
  enum class Block { None, Picture, Sound, Cursor, Container };

  [[noreturn]] void Fail(const std::string& what) const { throw SourceError{m_path.string(), m_line, what}; }

  // The word is kept in m_lastWord so that LastNumber can parse it and name it in errors.
  int Number(std::istringstream& words, int low, int high) {
    std::string word;
    if (!(words >> word)) Fail("a number is missing");
    m_lastWord = word;
    return LastNumber(low, high);
  }
  // The word read last as a number within the range.
  int LastNumber(int low, int high) {
    const std::string& word = m_lastWord;
    long value = 0;
    try {
      size_t used = 0;
      // std::stol throws invalid_argument or out_of_range, both logic_error, and the used check
      // rejects trailing text such as "12px". SourceError from Fail is not a logic_error, so it
      // passes through the catch.
      value = std::stol(word, &used);
      if (used != word.size()) Fail("\"" + word + "\" is not a number");
    } catch (const std::logic_error&) {
      Fail("\"" + word + "\" is not a number");
    }
    if (value < low || value > high) Fail("the number " + word + " is out of range");
    return static_cast<int>(value);
  }
  Colour ColourOf(std::istringstream& words) {
    std::string word;
    if (!(words >> word) || word.size() != 7 || word[0] != '#' ||
        word.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
      Fail("a colour is written #RRGGBB");
    // Example: "#FF8000" gives r 255, g 128, b 0.
    const auto v = static_cast<uint32_t>(std::stoul(word.substr(1), nullptr, 16));
    return Colour{static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
  }
  // The rest of the line, without its leading blanks; kept as the last word.
  std::string Rest(std::istringstream& words) {
    std::string rest;
    std::getline(words, rest);
    // Only spaces are trimmed, so the text keeps tabs and inner spacing.
    const size_t first = rest.find_first_not_of(' ');
    m_lastWord = first == std::string::npos ? std::string() : rest.substr(first);
    return m_lastWord;
  }
  std::string Name(std::istringstream& words) {
    std::string name;
    if (!(words >> name)) Fail("a name is missing");
    return name;
  }

  void Begin(const std::string& kind, std::istringstream& words) {
    m_name = Name(words);
    // Picture, sound, cursor and container names share one namespace.
    if (m_files.count(m_name) != 0 || m_containers.count(m_name) != 0) Fail(m_name + " is made twice");
    if (kind == "picture") {
      const int w = Number(words, 1, kMaxPictureSide);
      const int h = Number(words, 1, kMaxPictureSide);
      // The canvas starts filled with the given background colour.
      m_canvas.emplace(w, h, ColourOf(words));
      m_block = Block::Picture;
    } else if (kind == "sound") {
      m_rate = static_cast<uint32_t>(Number(words, 8000, 48000));
      m_samples.clear();
      m_block = Block::Sound;
    } else if (kind == "cursor") {
      m_hotX = Number(words, 0, kCursorSide - 1);
      m_hotY = Number(words, 0, kCursorSide - 1);
      m_rows.clear();
      m_block = Block::Cursor;
    } else if (kind == "container") {
      m_entries.clear();
      m_block = Block::Container;
    } else {
      Fail("unknown block \"" + kind + "\"");
    }
  }

  void Shape(const std::string& shape, std::istringstream& words) {
    // Begin sets m_canvas for every picture block, and End resets it, so it holds a value only
    // inside one.
    Canvas& c = *m_canvas;
    constexpr int kMax = kMaxPictureSide;
    if (shape == "gradient") {
      // Positions may be negative or beyond the canvas, since drawing clips.
      const int x = Number(words, -kMax, kMax), y = Number(words, -kMax, kMax);
      const int w = Number(words, 0, kMax), h = Number(words, 0, kMax);
      // The top colour is read in its own statement because the order in which function arguments
      // are evaluated is unspecified.
      const Colour top = ColourOf(words);
      c.Gradient(x, y, w, h, top, ColourOf(words));
    } else if (shape == "rect" || shape == "frame") {
      const int x = Number(words, -kMax, kMax), y = Number(words, -kMax, kMax);
      const int w = Number(words, 0, kMax), h = Number(words, 0, kMax);
      if (shape == "rect") {
        c.Rect(x, y, w, h, ColourOf(words));
      } else {
        const int t = Number(words, 1, kMax);
        c.Frame(x, y, w, h, t, ColourOf(words));
      }
    } else if (shape == "circle") {
      const int x = Number(words, -kMax, kMax), y = Number(words, -kMax, kMax), r = Number(words, 0, kMax);
      c.Ring(x, y, r, 0, ColourOf(words));
    } else if (shape == "ring") {
      const int x = Number(words, -kMax, kMax), y = Number(words, -kMax, kMax);
      const int outer = Number(words, 0, kMax), inner = Number(words, 0, kMax);
      const Colour colour = ColourOf(words);
      // Anything left on the line is parsed as the quarter. Example: "ring 50 50 20 10 #ffffff 2"
      // draws only the bottom-left quarter.
      const bool quarter = !Rest(words).empty();  // an optional last number
      c.Ring(x, y, outer, inner, colour, quarter ? LastNumber(0, 3) : -1);
    } else if (shape == "text" || shape == "centred") {
      const int x = shape == "text" ? Number(words, -kMax, kMax) : 0;
      const int y = Number(words, -kMax, kMax);
      const int scale = Number(words, 1, 16);
      const Colour colour = ColourOf(words);
      const std::string text = Rest(words);
      // Centred text starts at half the spare width. Example: width 320, "HI" at scale 2: (320 -
      // 22) / 2 = 149.
      c.Text(m_font, shape == "text" ? x : (c.Width() - Canvas::TextWidth(text, scale)) / 2, y, scale, colour, text);
    } else {
      Fail("unknown shape \"" + shape + "\"");
    }
  }

  void Tone(const std::string& kind, std::istringstream& words) {
    if (kind == "tone") {
      const int hertz = Number(words, 20, 20000);
      const int ms = Number(words, 1, 10000);
      AddTone(m_samples, m_rate, hertz, static_cast<uint32_t>(ms), Number(words, 0, 100));
    } else if (kind == "rest") {
      // Example: rate 22050 and 250 ms give 22050 * 250 / 1000 = 5512 zero samples.
      m_samples.insert(m_samples.end(), m_rate * static_cast<uint32_t>(Number(words, 1, 10000)) / 1000, 0);
    } else {
      Fail("a sound holds tones and rests");
    }
  }

  void CursorRow(const std::string& row) {
    // At most 32 rows are accepted here; End checks that exactly 32 were given.
    if (row.size() != kCursorSide || row.find_first_not_of("#o.") != std::string::npos ||
        m_rows.size() >= kCursorSide)
      Fail("a cursor row is 32 characters of '#', 'o' and '.'");
    m_rows.push_back(row);
  }

  void Listing(const std::string& kind, std::istringstream& words) {
    const std::string name = Name(words);
    if (kind == "store") {
      auto file = m_files.find(name);
      // A stored file must be made earlier in media.txt. Its bytes are copied, and its name
      // becomes its container path.
      if (file == m_files.end()) Fail(name + " is not made before the container");
      m_entries.push_back(ContainerEntry{name, file->second, 0, {}});
      // Recorded so that Outputs leaves the file out of the loose files.
      m_stored.push_back(name);
    } else if (kind == "outside") {
      const int code = Number(words, -4, -1);
      // An outside entry carries a code from -4 to -1 and a disk path, and no data.
      m_entries.push_back(ContainerEntry{name, {}, code, Name(words)});
    } else {
      Fail("a container lists \"store\" and \"outside\" files");
    }
  }

  void End() {
    switch (m_block) {
      case Block::None: Fail("\"end\" without a block"); break;
      // Only a completed block produces bytes, under the name given when it began.
      case Block::Picture: m_files[m_name] = m_canvas->Png(); break;
      case Block::Sound: m_files[m_name] = Wave(m_samples, m_rate); break;
      case Block::Cursor:
        if (m_rows.size() != kCursorSide) Fail("a cursor has 32 rows");
        m_files[m_name] = Cursor(m_rows, m_hotX, m_hotY);
        break;
      case Block::Container: m_containers[m_name] = Container(m_entries); break;
    }
    m_block = Block::None;
    m_canvas.reset();
  }

  fs::path m_path;
  const std::map<char, Glyph>& m_font;
  int m_line = 0;
  std::string m_lastWord;
  Block m_block = Block::None;
  std::string m_name;
  std::optional<Canvas> m_canvas;
  // Replaced by Begin for every sound block.
  uint32_t m_rate = 22050;
  std::vector<int16_t> m_samples;
  int m_hotX = 0, m_hotY = 0;
  std::vector<std::string> m_rows;
  std::vector<ContainerEntry> m_entries;
  std::map<std::string, Bytes> m_files;
  std::vector<std::string> m_stored;
  std::map<std::string, Bytes> m_containers;
};

// A name of the recipe ("PICS\A.PNG") as a path below the output folder.
fs::path OutputPath(const fs::path& folder, const std::string& name) {
  // Example: "PICS\A.PNG" becomes <folder>/PICS/A.PNG.
  fs::path path = folder;
  size_t start = 0;
  for (size_t cut = name.find('\\'); cut != std::string::npos; cut = name.find('\\', start)) {
    path /= name.substr(start, cut - start);
    start = cut + 1;
  }
  return path / name.substr(start);
}

bool Write(const fs::path& path, const Bytes& bytes) {
  std::error_code error;
  // The error is ignored; a folder that cannot be made makes the stream below fail instead.
  fs::create_directories(path.parent_path(), error);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // False when opening or writing failed.
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: reelplay-showcase <source folder> <output folder>\n");
    return 2;
  }
  const fs::path source = argv[1];
  const fs::path output = argv[2];
  try {
    // Every source is read and built before the first write, so a source error leaves the output
    // folder untouched.
    const std::map<char, Glyph> font = ReadFont(source / "font.txt");
    Recipe recipe(source / "media.txt", font);
    recipe.Read();
    std::map<std::string, Bytes> files = recipe.Outputs();
    std::ifstream script(source / "run.rps", std::ios::binary);
    if (!script) throw SourceError{(source / "run.rps").string(), 0, "cannot be read"};
    std::ostringstream text;
    text << script.rdbuf();
    // run.rps is copied byte for byte and replaces any made file of the same name.
    files["run.rps"] = text.str();
    // The map writes files in name order. A failed write stops the run and leaves files already
    // written in place.
    for (const auto& [name, bytes] : files) {
      if (!Write(OutputPath(output, name), bytes)) {
        std::fprintf(stderr, "reelplay-showcase: cannot write %s\n", OutputPath(output, name).c_str());
        return 1;
      }
    }
  } catch (const SourceError& e) {
    std::fprintf(stderr, "reelplay-showcase: %s:%d: %s\n", e.file.c_str(), e.line, e.what.c_str());
    return 1;
  }
  return 0;
}
