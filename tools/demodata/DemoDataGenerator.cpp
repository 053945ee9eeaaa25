// DemoDataGenerator: makes the game's demo data set and installs it in a run
// folder.
//
//   DemoDataGenerator --data <repository>/data --work <folder> --run <run folder>
//                     --bin <folder of the engine libraries>
//
// Everything is made in the working folder, which the program makes its
// current folder (the engine resolves every data name against it): the
// pictures, models, bundles, kerning files, effect files and sound banks,
// the text tables, game modes and routes, levels and weapon lists.
// The engine finds its plug-ins (the renderer's actions, the bank builder)
// through a home "ZUV" there whose "bin" links to the given folder. What
// the game reads at run time is then copied into the run folder: "ZEF",
// "demo/bundles", "demo/data", "audio" (banks and music folders), the text
// tables, "demo/demorts.txt", "demo/modes" and "demo/levels". The
// same inputs give the same bytes on every run.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "DemoDataSet.h"
#include "ZuvConfig.h"
#include "ZuvEngine.h"

int main(int argc, char** argv) {
  DemoDataPaths paths;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--data")
      paths.data = argv[i + 1];
    else if (option == "--work")
      paths.work = argv[i + 1];
    else if (option == "--run")
      paths.run = argv[i + 1];
    else if (option == "--bin")
      paths.bin = argv[i + 1];
  }
  if (paths.data.empty() || paths.work.empty() || paths.run.empty() || paths.bin.empty() ||
      argc % 2 == 0) {
    std::fprintf(stderr,
                 "usage: DemoDataGenerator --data <data folder> --work <folder> --run <run folder> "
                 "--bin <engine library folder>\n");
    return 2;
  }
  std::string error;
  if (!MakeDemoData(paths, &error)) {
    std::fprintf(stderr, "DemoDataGenerator: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
