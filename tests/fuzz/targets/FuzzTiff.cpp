// TIFF pictures through the scene library's resource request handler and
// its TIFF loader (libtiff, loaded on first use).
#include "../../ZScn/ZImageTestSupport.h"
#include "FuzzSceneImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zuvfuzz::LoadSceneImage("input.tif", data, size);
  return 0;
}

zuvfuzz::Seeds ZuvFuzzSeeds() {
  auto seed = [](const char* name, const Bytes& bytes) {
    return zuvfuzz::Seed{name, std::string(bytes.begin(), bytes.end())};
  };
  Bytes rgb(3 * 2 * 3);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 13);
  Bytes rgba(2 * 2 * 4, 0x80);
  // Compression 32773 is PackBits, 5 LZW, 8 deflate.
  return {seed("rgb.tif", WriteTiff(3, 2, 3, rgb)), seed("rgba.tif", WriteTiff(2, 2, 4, rgba)),
          seed("packbits.tif", WriteTiff(3, 2, 3, rgb, 32773)),
          seed("lzw.tif", WriteTiff(3, 2, 3, rgb, 5)),
          seed("deflate.tif", WriteTiff(2, 2, 4, rgba, 8))};
}
