// A private temporary tree for each test: drives C: and D:, the
// configuration, runtime and data folders, and the current folder on D:.
#pragma once

#include <gtest/gtest.h>

#include <string>

class SystemTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Host paths inside the tree.
  std::string Host(const std::string& relative) const { return root_ + "/" + relative; }
  std::string DriveC() const { return Host("c"); }
  std::string DriveD() const { return Host("d"); }

  static void WriteFile(const std::string& path, const std::string& data);
  static bool ReadFile(const std::string& path, std::string& data);
  static bool Exists(const std::string& path);
  static void MakeDir(const std::string& path);
  // The helper program next to the test program.
  static std::string ChildProgram();

  std::string root_;

 private:
  std::string savedCwd_;
};
