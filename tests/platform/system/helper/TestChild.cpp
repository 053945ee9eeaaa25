// Started by the process tests.
//
//   zwin_test_child [args...]       writes a report to $ZWIN_CHILD_OUT:
//       "cwd=<folder>", "session=<1 when it leads its own session>",
//       "fds=<descriptors open above 2>", "blocked=<1 when SIGUSR1 is blocked>",
//       "argc=<n>", then "<length>:<bytes>" per argument after the program;
//     sleeps $ZWIN_CHILD_SLEEP_MS first and exits with $ZWIN_CHILD_EXIT.
//   zwin_test_child --lock <runtime folder> <product>
//       exits 0 when it could take the product's single-instance lock, 1 when not.
#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "win/instance.h"
#include "win/sysconfig.h"

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--lock") == 0) {
    zwin::SystemConfig::SetRuntimeRoot(argv[2]);
    zwin::InstanceLock lock;
    return lock.TryAcquire(argv[3]) ? 0 : 1;
  }
  if (const char* ms = std::getenv("ZWIN_CHILD_SLEEP_MS")) usleep(static_cast<useconds_t>(std::atoi(ms)) * 1000);
  const char* out = std::getenv("ZWIN_CHILD_OUT");
  if (out) {
    std::string report;
    char cwd[4096] = {};
    if (getcwd(cwd, sizeof cwd)) report += std::string("cwd=") + cwd + "\n";
    report += std::string("session=") + (getsid(0) == getpid() ? "1" : "0") + "\n";
    int fds = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
      while (dirent* e = readdir(d))
        if (e->d_name[0] != '.' && std::atoi(e->d_name) > 2 && std::atoi(e->d_name) != dirfd(d)) ++fds;
      closedir(d);
    }
    report += "fds=" + std::to_string(fds) + "\n";
    sigset_t mask;
    sigprocmask(SIG_BLOCK, nullptr, &mask);
    report += std::string("blocked=") + (sigismember(&mask, SIGUSR1) ? "1" : "0") + "\n";
    report += "argc=" + std::to_string(argc - 1) + "\n";
    for (int i = 1; i < argc; ++i) report += std::to_string(std::strlen(argv[i])) + ":" + argv[i] + "\n";
    std::string tmp = std::string(out) + ".part";
    if (FILE* f = std::fopen(tmp.c_str(), "wb")) {
      std::fwrite(report.data(), 1, report.size(), f);
      std::fclose(f);
      std::rename(tmp.c_str(), out);
    }
  }
  const char* code = std::getenv("ZWIN_CHILD_EXIT");
  return code ? std::atoi(code) : 0;
}
