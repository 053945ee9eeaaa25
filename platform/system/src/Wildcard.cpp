/*
 * Lists the entries of one folder whose names match a DOS wildcard pattern. FindFiles splits the
 * pattern into a folder and a name part and has the drive map turn the folder into a host path. It
 * then keeps each entry that WildcardMatch accepts, with its attributes and size, and returns them
 * sorted by name.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "SystemInternal.h"
#include "win/drives.h"
#include "win/files.h"

namespace zwin {
namespace {

// Glob matching with '*' and '?' and no regard to ASCII case; the classic
// single-backtrack loop, linear in practice and never recursive.
bool Glob(std::string_view p, std::string_view n) {
  size_t pi = 0, ni = 0, starP = std::string_view::npos, starN = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == '?' || detail::LowerAscii(p[pi]) == detail::LowerAscii(n[ni]))) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == '*') {
      starP = pi++;
      starN = ni;
    } else if (starP != std::string_view::npos) {
      // After a mismatch, the last '*' takes one more name character and matching resumes just
      // after it; "*.txt" on "a.b.txt" retries from each later position until ".txt" lines up.
      pi = starP + 1;
      ni = ++starN;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

}  // namespace

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  if (pattern.empty()) return false;
  if (Glob(pattern, name)) return true;
  // A trailing ".*" may also match nothing, so "*.*" accepts "README".
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*")
    return Glob(pattern.substr(0, pattern.size() - 2), name);
  // A trailing dot matches names that have no dot: "abc." accepts "abc".
  if (pattern.back() == '.' && name.find('.') == std::string_view::npos)
    return Glob(pattern.substr(0, pattern.size() - 1), name);
  return false;
}

bool FindFiles(std::string_view dosPattern, std::vector<FoundFile>& found) {
  found.clear();
  size_t sep = dosPattern.find_last_of("\\/");
  std::string_view folder, pattern;
  if (sep == std::string_view::npos) {
    // "X:name" searches the drive's folder; a plain name the current folder.
    bool drive = dosPattern.size() >= 2 && dosPattern[1] == ':';
    folder = drive ? dosPattern.substr(0, 2) : std::string_view(".");
    pattern = drive ? dosPattern.substr(2) : dosPattern;
  } else {
    folder = dosPattern.substr(0, sep + 1);
    pattern = dosPattern.substr(sep + 1);
  }
  std::string host;
  if (pattern.empty() || !DriveMap::Get().Translate(folder, host)) return false;
  int dfd = open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return false;
  // Once fdopendir succeeds the stream owns dfd and closedir closes it; only the failure path
  // closes dfd directly.
  DIR* d = fdopendir(dfd);
  if (!d) {
    close(dfd);
    return false;
  }
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == ".." || !WildcardMatch(pattern, name)) continue;
    struct stat st {};
    // Links are described themselves rather than their targets, and entries that vanished after
    // readdir are skipped.
    if (fstatat(dfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    FoundFile f;
    f.name = name;
    f.attributes = detail::AttributesOf(st);
    f.size = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
    found.push_back(std::move(f));
  }
  closedir(d);
  // Sorting uses byte order, so case matters here even though matching ignores it.
  std::sort(found.begin(), found.end(), [](const FoundFile& a, const FoundFile& b) { return a.name < b.name; });
  return true;
}

}  // namespace zwin
