// TGA pictures through the scene library's resource request handler and its
// TGA loader.
#include "../../ZScn/ZImageTestSupport.h"
#include "FuzzSceneImage.h"

// Each input is handed, under the name "input.tga", to the shared scene-image loading path.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zuvfuzz::LoadSceneImage("input.tga", data, size);
  return 0;
}

zuvfuzz::Seeds ZuvFuzzSeeds() {
  // Builds a Tga's bytes and wraps them as a named seed.
  auto seed = [](const char* name, const Tga& tga) {
    const Bytes bytes = tga.Build();
    return zuvfuzz::Seed{name, std::string(bytes.begin(), bytes.end())};
  };
  Tga rgb;
  rgb.pixels = Bytes(2 * 2 * 3, 0x40);
  Tga rgba;
  rgba.bits = 32;
  rgba.descriptor = 0x28;  // top-left origin, 8 alpha bits
  rgba.pixels = {1, 2, 3, 0, 4, 5, 6, 128, 7, 8, 9, 255, 10, 11, 12, 255};
  Tga grey;
  grey.imageType = 11;  // run-length luminance
  grey.bits = 8;
  grey.width = 5;
  grey.height = 3;
  // Run-length packets: 0x83 repeats the next value 4 times, and 0x02 copies the 3 values after
  // it.
  grey.pixels = {0x83, 9, 0x02, 1, 2, 3, 0x84, 7, 0x03, 4, 5, 6, 7};
  Tga mapped;
  mapped.colorMapType = 1;
  mapped.imageType = 1;
  mapped.mapLength = 4;
  mapped.mapBits = 24;
  mapped.bits = 8;
  // Four 3-byte entries, matching mapLength 4 and mapBits 24, so pixels 0 to 3 each index one
  // entry.
  mapped.map = Bytes(4 * 3, 0x7F);
  mapped.pixels = {0, 1, 2, 3};
  mapped.id = {'i', 'd'};
  mapped.footer = false;
  Tga colour;
  colour.imageType = 10;  // run-length true colour
  colour.width = 3;
  colour.height = 2;
  // 0x82 repeats the pixel 1,2,3 three times, then 0x02 copies three raw pixels, filling all 3 × 2
  // = 6.
  colour.pixels = {0x82, 1, 2, 3, 0x02, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  return {seed("rgb.tga", rgb), seed("rgba.tga", rgba), seed("grey-rle.tga", grey),
          seed("mapped.tga", mapped), seed("colour-rle.tga", colour)};
}
