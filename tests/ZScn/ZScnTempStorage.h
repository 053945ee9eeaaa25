// A folder of its own under /tmp made the default storage for the life of
// the object (the previous default storage comes back afterwards), with
// files written into it by the test.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "ZScnTestSupport.h"
#include "ZWin32Storage.h"
#include "ZuvStorage.h"

class TempDefaultStorage {
 public:
  TempDefaultStorage() {
    char pattern[] = "/tmp/zscn_storage_XXXXXX";
    EXPECT_NE(mkdtemp(pattern), nullptr);
    m_folder = pattern;
    m_previous = ZuvGetDefaultStorage();
    ZuvSetDefaultStorage(ZWin32Storage::Create(m_folder.c_str()));
  }
  ~TempDefaultStorage() {
    ZuvSetDefaultStorage(m_previous);
    std::filesystem::remove_all(m_folder);
  }
  TempDefaultStorage(const TempDefaultStorage&) = delete;
  TempDefaultStorage& operator=(const TempDefaultStorage&) = delete;

  const std::string& Folder() const { return m_folder; }
  // Writes the bytes to the file of that name in the folder.
  void Write(const std::string& name, const Bytes& bytes) const {
    FILE* file = std::fopen((m_folder + "/" + name).c_str(), "wb");
    ASSERT_NE(file, nullptr);
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  void Remove(const std::string& name) const { std::remove((m_folder + "/" + name).c_str()); }

 private:
  std::string m_folder;
  ZuvPtr<IZStorage> m_previous;
};
