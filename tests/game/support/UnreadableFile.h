// A file that this thread cannot open, as a person meets a file without the
// permission to read it (restored or copied from another account): for the
// scope its mode is cleared, and when the process runs as root, which passes
// file permissions, the thread's right to pass them (CAP_DAC_OVERRIDE and
// CAP_DAC_READ_SEARCH) leaves its effective capabilities. Both come back
// at the end of the scope. Usable() is false where the right cannot be
// dropped (the test then has nothing to show).
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <string>

class UnreadableFile {
 public:
  explicit UnreadableFile(const std::string& path) : m_path(path) {
    m_mode = std::filesystem::status(m_path).permissions();
    std::filesystem::permissions(m_path, std::filesystem::perms::none);
    if (geteuid() == 0) {
      m_header.version = _LINUX_CAPABILITY_VERSION_3;
      if (syscall(SYS_capget, &m_header, m_saved) != 0) return;
      __user_cap_data_struct dropped[2] = {m_saved[0], m_saved[1]};
      dropped[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
      m_dropped = syscall(SYS_capset, &m_header, dropped) == 0;
    }
  }
  ~UnreadableFile() {
    if (m_dropped) syscall(SYS_capset, &m_header, m_saved);
    std::error_code error;
    std::filesystem::permissions(m_path, m_mode, error);
  }
  UnreadableFile(const UnreadableFile&) = delete;
  UnreadableFile& operator=(const UnreadableFile&) = delete;

  bool Usable() const { return geteuid() != 0 || m_dropped; }

 private:
  std::string m_path;
  std::filesystem::perms m_mode{};
  __user_cap_header_struct m_header{};
  __user_cap_data_struct m_saved[2]{};
  bool m_dropped = false;
};
