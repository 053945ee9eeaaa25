/*
 * Checks before the engine starts that the files and folders the game needs exist, and describes
 * each one that is absent together with the absolute path that was looked at. Each name is first
 * translated to the host path the engine would open, then tested with stat. FindMissing covers the
 * start-up needs, and adds the play-time bundles only when the data folder exists. StopsStart
 * tells whether any entry blocks the start, and Report writes the list to a stream and to the log.
 */
#include "app/StartupDiagnosis.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "ZuvLog.h"
#include "app/GraphicalResourceManager.h"
#include "win/paths.h"

namespace {

// The host path of a name as the engine would open it (any letter case);
// the name as written when it cannot be translated.
std::string HostPath(const std::string& name) {
  std::string host;
  // A failed or empty translation falls back to the name as written, so the check still tests a
  // path and the report still shows one.
  if (!ZwinTranslatePath(name.c_str(), host, kZwinPathTrusted) || host.empty()) host = name;
  return host;
}

bool IsFolder(const std::string& host) {
  struct stat status {};
  // Any stat failure, including a denied path, counts as absent.
  return ::stat(host.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool IsFile(const std::string& host) {
  struct stat status {};
  return ::stat(host.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// Whether the folder holds a file of that name in any letter case.
bool FolderHolds(const std::string& folder, const char* name) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return false;
  bool found = false;
  while (dirent* entry = readdir(dir)) {
    // Names are compared without letter case, so "zrenderdll.so" also counts.
    if (strcasecmp(entry->d_name, name) == 0) {
      found = true;
      break;
    }
  }
  closedir(dir);
  return found;
}

std::string Absolute(const std::string& host) {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::absolute(host, error);
  // On error the host path is kept as given; otherwise parts such as "./" and "x/.." are folded
  // away.
  return error ? host : path.lexically_normal().string();
}

}  // namespace

std::string StartupDiagnosis::WhereLookedFor(const std::string& name) { return Absolute(HostPath(name)); }

bool StartupDiagnosis::HasFile(const std::string& name) { return IsFile(HostPath(name)); }

bool StartupDiagnosis::StopsStart(const std::vector<Missing>& missing) {
  return std::any_of(missing.begin(), missing.end(), [](const Missing& item) { return item.neededToStart; });
}

std::vector<StartupDiagnosis::Missing> StartupDiagnosis::FindMissingPlayBundles() {
  std::vector<Missing> missing;
  for (int section : GraphicalResourceManager::CatalogueSections(g_ResourceCatalogue)) {
    // Start sections are skipped here because FindMissing checks them as start-up bundles.
    if (GraphicalResourceManager::IsStartSection(section)) continue;
    const std::string bundle = GraphicalResourceManager::BundlePath(section);
    const std::string host = HostPath(bundle);
    // Play bundles are marked as not needed to start, so on their own they never make StopsStart
    // true.
    if (!IsFile(host)) missing.push_back({"the bundle " + bundle + ", loaded during play", Absolute(host), false});
  }
  return missing;
}

std::vector<StartupDiagnosis::Missing> StartupDiagnosis::FindMissing(const std::string& homeFolder) {
  std::vector<Missing> missing;
  // An empty home means the current folder, and trailing slashes are cut so that "game//" becomes
  // "game"; a lone "/" is kept.
  std::string home = homeFolder.empty() ? std::string(".") : homeFolder;
  while (home.size() > 1 && (home.back() == '/' || home.back() == '\\')) home.pop_back();

  // The class database is built from the plug-in folder when it is missing:
  // without either the engine finds none of its plug-ins.
  const std::string database = home + "/ZuvClsDb.dat";
  const std::string plugins = home + "/bin";
  const std::string databaseHost = HostPath(database);
  const std::string pluginsHost = HostPath(plugins);
  // The plug-in folder matters only when the database is absent, since the database is built from
  // it; a present database skips both checks.
  if (!IsFile(databaseHost)) {
    if (!IsFolder(pluginsHost)) {
      missing.push_back({"the plug-in folder " + plugins, Absolute(pluginsHost)});
      missing.push_back({"the class database " + database + ", which is built from the plug-in folder",
                         Absolute(databaseHost)});
    } else if (!FolderHolds(pluginsHost, "ZRenderDLL.so")) {
      missing.push_back({"the renderer plug-in ZRenderDLL.so in the plug-in folder " + plugins,
                         Absolute(pluginsHost + "/ZRenderDLL.so")});
    }
  }

  // The run folder's data: its folder, else the bundles read at start-up.
  const std::string data = "demo";
  const std::string dataHost = HostPath(data);
  // Without the data folder the bundle checks are skipped, because every bundle inside it would
  // only repeat the same gap.
  if (!IsFolder(dataHost)) {
    missing.push_back({"the game's data folder " + data, Absolute(dataHost)});
  } else {
    for (int section : {GraphicalResourceManager::kFirstStartSection, GraphicalResourceManager::kSecondStartSection}) {
      const std::string bundle = GraphicalResourceManager::BundlePath(section);
      const std::string host = HostPath(bundle);
      if (!IsFile(host)) missing.push_back({"the start-up bundle " + bundle, Absolute(host)});
    }
    const std::vector<Missing> play = FindMissingPlayBundles();
    missing.insert(missing.end(), play.begin(), play.end());
  }
  return missing;
}

void StartupDiagnosis::Tell(const std::string& line) {
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  g_GlobalApp_LogContext.Error() << line.c_str();
}

void StartupDiagnosis::Report(const std::vector<Missing>& missing, std::FILE* out) {
  std::error_code error;
  const std::string folder = std::filesystem::current_path(error).string();
  // If current_path fails, the folder name in the message is empty rather than the report
  // stopping.
  std::string text = "GrubsHavoc: cannot start in " + folder + ": what it needs is missing:\n";
  for (const Missing& item : missing) text += "  " + item.what + " (looked for " + item.where + ")\n";
  text += "GrubsHavoc runs in its run folder (build/release/run with ./run.sh), which the build makes.\n";
  // A null stream still sends the text to the log.
  if (out) {
    std::fputs(text.c_str(), out);
    std::fflush(out);
  }
  g_GlobalApp_LogContext.Error() << text.c_str();
}
