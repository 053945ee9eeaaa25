// Files of the demo data: names as the game's data gives them (backslashes,
// e.g. "Images\map.tga") turned into paths of the working folder, whole
// files read and written, and a text source in the form the game reads.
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

// A text file the game reads (a game-mode script) from its UTF-8 source:
// plain ASCII stays as it is (the game reads an 8-bit file as ISO 8859-1,
// which agrees with it); a text with other characters becomes UTF-16LE
// behind the byte-order mark FF FE, the other form the game reads, since
// ISO 8859-1 holds neither Polish nor Japanese letters. A leading UTF-8
// byte-order mark is dropped, not written as a character. False with a
// message naming the first byte at fault when the source is not UTF-8 of
// characters up to U+FFFF (the game's texts have no others).
bool GameTextBytes(const std::string& source, std::vector<uint8_t>* bytes, std::string* error);
