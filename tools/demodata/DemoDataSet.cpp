#include "DemoDataSet.h"

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "BundleWriter.h"
#include "DataFiles.h"
#include "FontSheets.h"
#include "ImageSheets.h"
#include "LevelFiles.h"
#include "ModelTable.h"
#include "ModelWriter.h"
#include "SoundGenerator.h"
#include "ZuvConfig.h"
#include "ZuvEngine.h"
#include "app/GameMain.h"
#include "app/ResourceCatalogue.h"

namespace fs = std::filesystem;

namespace {

// What the game reads at run time, by folder of the working folder: the
// folder, the extensions taken (empty: every file), and whether its
// subfolders go too.
struct InstalledFolder {
  const char* folder;
  std::vector<std::string> extensions;
  bool recursive;
};
const InstalledFolder kInstalled[] = {
    {"ZEF", {".zef"}, false},
    {"demo/bundles", {".zuv"}, false},
    {"demo/data", {".krn"}, false},
    {"audio", {".aud", ".sgt", ".sty", ".wav"}, true},
    {"demo", {".txt"}, false},
    {"demo/modes", {".txt"}, false},
    {"demo/levels", {".gzl", ".gzw"}, false},
};
// The text tables the game converts or reads at start-up, from the data
// folder's "tables" into the run folder itself.
const char* const kTextTables[] = {
    "boats.txt",    "chars.txt",       "tweakme.txt", "aitweaks.txt", "hiscore.txt",
    "controls.txt", "controlsps2.txt", "unilang.txt", "missions.txt", "mapnodes.txt"};
// Folders made whole from the data folder: emptied first, so that a file
// the data no longer has does not stay behind (a stale mode file would
// still be indexed).
const char* const kMadeFolders[] = {"demo/modes", "demo/levels"};
// What the game derives from the mode files: removed from the run folder
// at each installation, so that the next start builds it afresh.
const char* const kDerivedFiles[] = {"demo/data/gmindex.dat"};
// The ZEF textures the game loads itself (the others are bundle entries).
const char* const kRunTimeTextures[] = {"ZEF/Shader.tga", "ZEF/font.tga", "ZEF/divider.tga",
                                        "ZEF/w_temper.tga"};

bool Installed(const fs::path& file, const InstalledFolder& folder) {
  const std::string extension = file.extension().string();
  return folder.extensions.empty() ||
         std::any_of(folder.extensions.begin(), folder.extensions.end(), [&](const std::string& e) {
           return strcasecmp(e.c_str(), extension.c_str()) == 0;
         });
}

// Every file the installation takes, relative to the working folder, sorted.
std::vector<fs::path> FilesToInstall() {
  std::vector<fs::path> files;
  std::error_code ignored;
  for (const InstalledFolder& folder : kInstalled) {
    if (!fs::is_directory(folder.folder)) continue;
    auto take = [&](const fs::directory_entry& entry) {
      if (entry.is_regular_file() && Installed(entry.path(), folder)) files.push_back(entry.path());
    };
    if (folder.recursive) {
      for (const auto& entry : fs::recursive_directory_iterator(folder.folder, ignored))
        take(entry);
    } else {
      for (const auto& entry : fs::directory_iterator(folder.folder, ignored)) take(entry);
    }
  }
  for (const char* texture : kRunTimeTextures)
    if (fs::exists(texture)) files.push_back(texture);
  for (const char* table : kTextTables)
    if (fs::exists(table)) files.push_back(table);
  std::sort(files.begin(), files.end());
  return files;
}

bool CopyEffectFiles(const std::string& dataFolder, std::string* error) {
  std::error_code failed;
  fs::create_directories("ZEF", failed);
  for (const auto& entry : fs::directory_iterator(fs::path(dataFolder) / "ZEF", failed)) {
    if (entry.path().extension() != ".zef") continue;
    fs::copy_file(entry.path(), fs::path("ZEF") / entry.path().filename(),
                  fs::copy_options::overwrite_existing, failed);
    if (failed) break;
  }
  if (!failed) return true;
  if (error) *error = "cannot copy the effect files: " + failed.message();
  return false;
}

// A text source of the data folder written under the data name in the form
// the game reads (GameTextBytes): in ASCII as it is, with the letters of
// other languages in UTF-16. `what` names the kind of file in the error.
bool WriteGameText(const fs::path& source, const std::string& dataName, const char* what, std::string* error) {
  std::string text;
  std::vector<uint8_t> bytes;
  std::string why;
  if (!ReadWholeFile(source.string(), &text)) {
    why = "cannot be read";
  } else if (!GameTextBytes(text, &bytes, &why)) {
    why = "is not UTF-8 text: " + why;
  }
  if (!why.empty()) {
    if (error) *error = std::string(what) + " " + source.string() + " " + why;
    return false;
  }
  return WriteDataFile(dataName, bytes, error);
}

// The game-mode scripts into "demo/modes", each in the form the game reads.
bool WriteModeScripts(const fs::path& from, std::string* error) {
  std::error_code failed;
  for (const auto& entry : fs::directory_iterator(from, failed)) {
    if (!entry.is_regular_file()) continue;
    if (!WriteGameText(entry.path(), "demo/modes/" + entry.path().filename().string(), "the game mode file", error))
      return false;
  }
  if (!failed) return true;
  if (error) *error = "cannot list " + from.string() + ": " + failed.message();
  return false;
}

// The text half of the data set: the tables into the working folder, the
// front end's route file and the game-mode scripts under "demo", then the
// level files and weapon lists made from their descriptions. A file in the
// data folder's "tables" that the list does not name is an error, so that
// no table is left out of the run folder unnoticed.
bool MakeTextData(const fs::path& data, std::string* error) {
  std::error_code failed;
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  for (const auto& entry : fs::directory_iterator(data / "tables", failed)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() == ".md") continue;
    if (std::none_of(std::begin(kTextTables), std::end(kTextTables),
                     [&](const char* table) { return name == table; }))
      return fail("the data folder's table " + name + " is not one the game reads");
  }
  if (failed) return fail("cannot list " + (data / "tables").string() + ": " + failed.message());
  // The text table of the languages holds their letters: it goes in UTF-16,
  // the others as they are.
  for (const char* table : kTextTables)
    if (!WriteGameText(data / "tables" / table, table, "the table", error)) return false;
  for (const char* folder : kMadeFolders) {
    fs::remove_all(folder, failed);
    fs::create_directories(folder, failed);
    if (failed) return fail(std::string("cannot make ") + folder + ": " + failed.message());
  }
  fs::copy_file(data / "demo" / "demorts.txt", "demo/demorts.txt",
                fs::copy_options::overwrite_existing, failed);
  if (failed) return fail("cannot copy the routes: " + failed.message());
  return WriteModeScripts(data / "demo" / "modes", error) &&
         WriteLevelFiles((data / "source").string(), error);
}

// The model table must name every model file of the catalogue.
bool CheckModelTable(const ModelTable& table, std::string* error) {
  for (int row = 0; g_ResourceCatalogue[row].type != kResourceEnd; ++row) {
    const ResourceDefinition& definition = g_ResourceCatalogue[row];
    if (definition.type != kResourceGraph || !*definition.fileName) continue;
    if (!table.Find(definition.fileName)) {
      if (error) *error = std::string("the model table has no row for ") + definition.fileName;
      return false;
    }
  }
  return true;
}

}  // namespace

std::vector<std::string> InstalledFiles(const std::string& runFolder) {
  std::vector<std::string> files;
  const fs::path previous = fs::current_path();
  std::error_code failed;
  fs::current_path(runFolder, failed);
  if (failed) return files;
  for (const fs::path& file : FilesToInstall()) files.push_back(file.generic_string());
  fs::current_path(previous, failed);
  return files;
}

bool MakeDemoDataFiles(const std::string& dataFolder, std::string* error) {
  const fs::path data = fs::absolute(dataFolder);
  SheetTable sheets;
  ModelTable models;
  if (!sheets.Load((data / "source" / "sheets.txt").string(), error) ||
      !models.Load((data / "source" / "models.txt").string(), error) ||
      !CheckModelTable(models, error))
    return false;
  return CopyEffectFiles(data.string(), error) && WriteEffectTextures(error) &&
         WriteBitmapSheets(g_ResourceCatalogue, sheets, error) &&
         WritePictures(g_ResourceCatalogue, error) && WriteFontSheets(error) &&
         WriteModels(models, ".", error) && WriteBundles(error) &&
         WriteSounds((data / "audio").string(), error) && MakeTextData(data, error);
}

bool InstallDemoData(const std::string& runFolder, std::string* error) {
  std::error_code failed;
  for (const char* folder : kMadeFolders) fs::remove_all(fs::path(runFolder) / folder, failed);
  for (const char* file : kDerivedFiles) fs::remove(fs::path(runFolder) / file, failed);
  for (const fs::path& file : FilesToInstall()) {
    const fs::path target = fs::path(runFolder) / file;
    fs::create_directories(target.parent_path(), failed);
    if (!failed) fs::copy_file(file, target, fs::copy_options::overwrite_existing, failed);
    if (failed) {
      if (error) *error = "cannot install " + target.string() + ": " + failed.message();
      return false;
    }
  }
  return true;
}

bool MakeDemoData(const DemoDataPaths& paths, std::string* error) {
  const fs::path data = fs::absolute(paths.data), run = fs::absolute(paths.run);
  const fs::path work = fs::absolute(paths.work), bin = fs::absolute(paths.bin);
  std::error_code failed;
  fs::create_directories(work / "ZUV", failed);
  fs::current_path(work, failed);
  if (failed) {
    if (error) *error = "cannot work in " + work.string() + ": " + failed.message();
    return false;
  }
  // The home through which the engine finds its plug-ins; its class
  // database is made afresh.
  fs::remove(work / "ZUV" / "bin", failed);
  fs::remove(work / "ZUV" / "ZuvClsDb.dat", failed);
  fs::create_directory_symlink(bin, work / "ZUV" / "bin", failed);
  if (failed) {
    if (error) *error = "cannot link " + bin.string() + ": " + failed.message();
    return false;
  }
  fs::remove("ZUV_log.txt", failed);

  if (FAILED(ZuvInitialize(0))) {
    ZuvCleanup();
    if (error) *error = "the engine did not start";
    return false;
  }
  ZuvSetConfigVar("HOME", ZString((work / "ZUV").c_str()));
  const bool made = MakeDemoDataFiles(data.string(), error);
  CleanUpEngineSingletons();
  ZuvCleanup();
  return made && InstallDemoData(run.string(), error);
}
