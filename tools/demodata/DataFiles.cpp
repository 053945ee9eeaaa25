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
