// A Land Task in a test world, with stand-in blocks, stars, crates, targets
// and missiles in the entity factory (or the real classes), and the world's
// storage a temporary
// folder where level files are written ("demo\levels\<name>" as the game
// names them).
//
//   class LandTest : public GameWorldTest {
//    protected:
//     LandTestRig rig{world};
//   };
//   TEST_F(LandTest, ...) {
//     LandTask& land = rig.Create(2);
//     land.LoadLevel(rig.WriteLevel("a.gzl", GzlFile::FromRows({{1, 2}, {3, 4}})).c_str());
//     land.ResetLand();
//     EXPECT_EQ(rig.Kinds(0)[24], ...);
//   }
//
// Game values it sets: the number of sides (5000003, by Create) and the
// chain delay (1000004, 200 ms unless the test changes it). The journal
// collects the stand-ins' calls.
#pragma once

#include <string>
#include <vector>

#include "GameTestWorld.h"
#include "GzlFile.h"
#include "StandInEntities.h"
#include "StreamTestSupport.h"
#include "ZuvPtr.h"
#include "ZuvStorage.h"
#include "tasks/LandTask.h"

class LandTestRig {
 public:
  static constexpr int kChainDelay = 200;

  // With the stand-ins in the entity factory, or with the real classes
  // (the missiles are stand-ins either way).
  explicit LandTestRig(GameTestWorld& world, bool standIns = true);
  ~LandTestRig();
  LandTestRig(const LandTestRig&) = delete;
  LandTestRig& operator=(const LandTestRig&) = delete;

  // The Land Task of a game of that many sides, made by MSG_CREATE_TASK.
  LandTask& Create(int sides);
  LandTask& land() { return *m_land; }
  // The Land Task the game made (the Game Logic Task posts its creation),
  // from now on the rig's; null when the root lists none.
  LandTask* FindLand();

  // Writes the level file under demo/levels and returns the game's name for
  // it ("demo\levels\<name>").
  std::string WriteLevel(const std::string& name, const GzlFile& level);
  // Loads the level and resets the land, as MSG_LAND_LOAD_FILE does.
  void LoadAndReset(const GzlFile& level, const std::string& name = "test.gzl");

  // The grid of a side, row by row: 0 for an empty cell, a block's colour,
  // 10 + n for an object (10 star, 11 crate, 12 target).
  std::vector<std::vector<int>> Kinds(int side) const;
  // The stand-in block or object at a grid position (null when none).
  StandInLandBlock* Block(int side, int row, int column) const;
  StandInPickup* Object(int side, int row, int column) const;
  // How many grid entries name no entity the root still lists (a deleted
  // entity: the entity arena is not watched by AddressSanitizer, so tests
  // look for stale entries themselves).
  int StaleEntries() const;
  // A stand-in missile of the type, colour and owner at a point.
  StandInMissile* Missile(int type, int colour, int owner, const ZVector3& at);

  Journal journal;
  TempFolder folder;
  StandInScope standIns{&journal};

 private:
  GameTestWorld& m_world;
  ZuvPtr<IZStorage> m_previousStorage;
  LandTask* m_land = nullptr;
};
