// The demo data set's steps in order, with the engine started around them:
// effect files and textures, bitmap sheets, pictures, glyph sheets and
// kerning files, models, bundles, sounds, then the text half (the tables,
// the map routes, the game modes, and the level files and weapon lists made
// from their descriptions); then the files the game reads are installed in
// the run folder. The mode and level folders are made whole on each run,
// and installing removes the run folder's mode index, which the game
// rebuilds from the mode files. DemoDataGenerator runs it; the tests run it
// into folders of their own.
#pragma once

#include <string>
#include <vector>

struct DemoDataPaths {
  std::string data;  // the repository's data folder
  std::string work;  // where everything is made (made when missing)
  std::string run;   // the run folder the game's files go to
  std::string bin;   // the build's engine libraries and plug-ins
};

// The run folder's files the generator installs, as paths below it.
std::vector<std::string> InstalledFiles(const std::string& runFolder);

// Starts the engine (ZuvInitialize) in the working folder, makes the data
// set, stops the engine and installs. The current folder is the working
// folder afterwards. False with a message at the first failing step.
bool MakeDemoData(const DemoDataPaths& paths, std::string* error);

// The steps alone, for a caller whose engine runs already in the working
// folder (with a home that finds the plug-ins).
bool MakeDemoDataFiles(const std::string& dataFolder, std::string* error);
// Copies the game's files from the working folder (the current folder)
// into the run folder.
bool InstallDemoData(const std::string& runFolder, std::string* error);
