// DemoDataContactSheet: draws the demo data's contact sheet (ContactSheet.h)
// from the text sources and writes it as one PNG file.
//
//   DemoDataContactSheet --data <repository>/data --out <file.png>
//
// The build's target "DemoDataContactSheet" runs it into
// <build>/demodata/contactsheet.png.
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ContactSheet.h"
#include "app/ResourceCatalogue.h"

namespace {

// An RGB PNG of the picture (its alpha dropped); false when the file
// cannot be written.
bool SavePng(const Picture& picture, const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool written = false;
  if (png && info && !setjmp(png_jmpbuf(png))) {
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.Width()), static_cast<png_uint_32>(picture.Height()),
                 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> line(static_cast<size_t>(picture.Width()) * 3);
    for (int y = 0; y < picture.Height(); ++y) {
      for (int x = 0; x < picture.Width(); ++x) {
        const Rgba p = picture.At(x, y);
        line[x * 3] = p.r, line[x * 3 + 1] = p.g, line[x * 3 + 2] = p.b;
      }
      png_write_row(png, line.data());
    }
    png_write_end(png, nullptr);
    written = true;
  }
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  std::string data, out;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--data") data = argv[i + 1];
    if (option == "--out") out = argv[i + 1];
  }
  if (data.empty() || out.empty() || argc % 2 == 0) {
    std::fprintf(stderr, "usage: DemoDataContactSheet --data <data folder> --out <file.png>\n");
    return 2;
  }
  SheetTable sheets;
  ModelTable models;
  std::string error;
  if (!sheets.Load(data + "/source/sheets.txt", &error) || !models.Load(data + "/source/models.txt", &error)) {
    std::fprintf(stderr, "DemoDataContactSheet: %s\n", error.c_str());
    return 1;
  }
  if (!SavePng(MakeContactSheet(g_ResourceCatalogue, sheets, models), out)) {
    std::fprintf(stderr, "DemoDataContactSheet: cannot write %s\n", out.c_str());
    return 1;
  }
  std::printf("%s\n", out.c_str());
  return 0;
}
