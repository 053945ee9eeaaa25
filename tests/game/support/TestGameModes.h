// A game-mode index of the test's own modes, in a manager that is the
// running game's (g_GameModeManager) for the scope: each mode a small
// script "demo/modes/mNN.txt" of the current folder (a test folder with
// "demo/data", such as ScopedMapFolder's), indexed as the start-up does
// (GameModeManager::BuildIndex), so the index lists them in the given
// order.
//
//   ScopedMapFolder folder;
//   ScopedGameModes modes({{"Clear", 2, 0, true, "Clear_All"}, {"Race", 0, 1, false, "Race"}});
//   // g_GameModeManager->GetModeCount() == 2
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ZString.h"
#include "app/GameServices.h"
#include "tasks/GameModeManager.h"

struct TestGameMode {
  std::string name;
  int gameType = 0;  // 0 versus, 1 quest, 2 tournament
  int hiddenId = 0;
  bool cpuCanPlay = false;
  std::string title;  // the English title (one word; "_" stands for a blank)
};

class ScopedGameModes {
 public:
  explicit ScopedGameModes(const std::vector<TestGameMode>& modes) : m_previous(g_GameModeManager) {
    static const char* const kTypes[] = {"VERSUS", "QUEST", "TOURNAMENT"};
    std::filesystem::create_directories("demo/modes");
    std::filesystem::create_directories("demo/data");
    std::filesystem::remove("demo/data/gmindex.dat");
    for (size_t i = 0; i < modes.size(); ++i) {
      const TestGameMode& mode = modes[i];
      char file[48];
      std::snprintf(file, sizeof file, "demo/modes/m%02u.txt", static_cast<unsigned>(i % 100));
      std::ofstream(file, std::ios::binary)
          << "GAMEMODE " << mode.name << "\nENGLISH " << (mode.title.empty() ? mode.name : mode.title)
          << "\nGAMETYPE " << kTypes[mode.gameType % 3] << "\n"
          << (mode.cpuCanPlay ? "CPUCANPLAY\n" : "") << "HIDDENID " << mode.hiddenId << "\nENDFILE\n";
    }
    manager.BuildIndex(GameModeManager::kIndexPath, GameModeManager::kModesFolder);
    g_GameModeManager = &manager;
  }
  ~ScopedGameModes() { g_GameModeManager = m_previous; }
  ScopedGameModes(const ScopedGameModes&) = delete;
  ScopedGameModes& operator=(const ScopedGameModes&) = delete;

  GameModeManager manager;

 private:
  GameModeManager* m_previous;
};
