#include "DataFiles.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

std::string DataPath(const std::string& dataName) {
  std::string path = dataName;
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

bool ReadWholeFile(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream whole;
  whole << in.rdbuf();
  *text = whole.str();
  return true;
}

bool WriteDataFile(const std::string& dataName, const std::vector<uint8_t>& bytes,
                   std::string* error) {
  const std::filesystem::path path = DataPath(dataName);
  std::error_code ignored;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ignored);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (out.good()) return true;
  if (error) *error = "cannot write " + path.string();
  return false;
}

bool GameTextBytes(const std::string& source, std::vector<uint8_t>* bytes, std::string* error) {
  bytes->clear();
  // A leading UTF-8 byte-order mark only says how the source is stored:
  // it is no character of the text (the UTF-16 form has a mark of its own).
  // The bytes named in a message still count from the file's start.
  const size_t start = source.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  if (std::all_of(source.begin() + start, source.end(), [](char c) { return (c & 0x80) == 0; })) {
    bytes->assign(source.begin() + start, source.end());
    return true;
  }
  bytes->reserve(2 * source.size() + 2);
  bytes->push_back(0xFF);
  bytes->push_back(0xFE);
  for (size_t at = start; at < source.size();) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(source[i]); };
    const uint8_t lead = byte(at);
    // The sequence's length and the smallest code it may carry (shorter
    // forms of a code are not UTF-8).
    size_t length = 1;
    uint32_t code = lead, least = 0;
    if (lead >= 0xC0 && lead < 0xE0) {
      length = 2, code = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead < 0xF0) {
      length = 3, code = lead & 0x0F, least = 0x800;
    } else if (lead >= 0x80) {
      length = 0;  // a continuation byte, or the lead of a code above U+FFFF
    }
    bool valid = length > 0 && at + length <= source.size();
    for (size_t i = 1; valid && i < length; ++i) {
      valid = (byte(at + i) & 0xC0) == 0x80;
      code = (code << 6) | (byte(at + i) & 0x3F);
    }
    valid = valid && code >= least && (code < 0xD800 || code > 0xDFFF);
    if (!valid) {
      if (error) *error = "byte " + std::to_string(at) + " starts no UTF-8 character up to U+FFFF";
      bytes->clear();
      return false;
    }
    bytes->push_back(static_cast<uint8_t>(code & 0xFF));
    bytes->push_back(static_cast<uint8_t>(code >> 8));
    at += length;
  }
  return true;
}
