// The process's current folder for a scope; the one before comes back.
#pragma once

#include <filesystem>
#include <string>

class InFolder {
 public:
  explicit InFolder(const std::string& folder) : m_previous(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~InFolder() { std::filesystem::current_path(m_previous); }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  std::filesystem::path m_previous;
};
