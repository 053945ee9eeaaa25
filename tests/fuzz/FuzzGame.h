// What the game's fuzz targets share: seeds read from the demo data's text
// sources (data/ of the source tree), the files the game reads beside its
// own at start-up.
#pragma once

#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>

#include "FuzzSupport.h"

namespace zuvfuzz {

// The named files of a folder of the demo data's sources ("tables",
// "demo/modes"), each a seed under its own name; a file that is missing is
// left out.
inline Seeds DemoDataSeeds(const std::string& folder, std::initializer_list<const char*> names,
                           const std::string& prefix = "") {
  Seeds seeds;
  for (const char* name : names) {
    std::ifstream in(std::string(ZUV_FUZZ_DATA_FOLDER) + "/" + folder + "/" + name, std::ios::binary);
    if (!in) continue;
    seeds.push_back({name, prefix + std::string(std::istreambuf_iterator<char>(in),
                                                std::istreambuf_iterator<char>())});
  }
  return seeds;
}

}  // namespace zuvfuzz
