// Files of the demo data: names as the game's data gives them (backslashes,
// e.g. "Images\map.tga") turned into paths of the working folder, and
// whole files read and written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The data name as a path of the working folder ("Images/map.tga").
std::string DataPath(const std::string& dataName);
// The whole file; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string* text);
// Writes the bytes under the data name, making its folders; false with a
// message naming the file when it cannot be written.
bool WriteDataFile(const std::string& dataName, const std::vector<uint8_t>& bytes,
                   std::string* error);
