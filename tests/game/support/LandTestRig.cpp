#include "LandTestRig.h"

#include <algorithm>

#include "ZWin32Storage.h"
#include "tasks/GameRoot.h"

LandTestRig::LandTestRig(GameTestWorld& world, bool standIns)
    : m_world(world), m_previousStorage(ZuvGetDefaultStorage()) {
  // Level paths that the land opens later resolve inside the temporary folder. The destructor
  // restores the earlier storage.
  ZuvSetDefaultStorage(ZWin32Storage::Create(folder.Path().c_str()));
  int delay = kChainDelay;
  // The chain delay is stored before any land exists.
  world.store.SetValue(GameDataStore::kKindInt, LandTask::kChainDelayValue, false, &delay);
  if (standIns) {
    this->standIns.Use<StandInLandBlock>({LandTask::kBlockType});
    this->standIns.Use<StandInPickup>({LandTask::kStarType, LandTask::kTargetType});
    this->standIns.Use<StandInCrate>({LandTask::kCrateType});
  }
  this->standIns.Use<StandInMissile>({1316, 1317, 1318, 1319, 1320});
}

LandTestRig::~LandTestRig() { ZuvSetDefaultStorage(m_previousStorage); }

LandTask& LandTestRig::Create(int sides) {
  // The side count is in the store before the create message is sent.
  m_world.store.SetValue(GameDataStore::kKindInt, LandTask::kSidesValue, false, &sides);
  m_world.root().SendMessage(MSG_CREATE_TASK, LandTask::kTypeId, nullptr);
  EXPECT_NE(FindLand(), nullptr);
  return *m_land;
}

LandTask* LandTestRig::FindLand() {
  m_land = nullptr;
  // If the root lists several Land Tasks, the last one wins.
  for (size_t i = 0; i < m_world.root().GetChildCount(); ++i) {
    if (auto* land = dynamic_cast<LandTask*>(m_world.root().GetChild(i))) m_land = land;
  }
  return m_land;
}

std::string LandTestRig::WriteLevel(const std::string& name, const GzlFile& level) {
  folder.Write("demo/levels/" + name, level.Bytes());
  // The file is written under a slash path in the folder, while the returned name uses
  // backslashes.
  return "demo\\levels\\" + name;
}

void LandTestRig::LoadAndReset(const GzlFile& level, const std::string& name) {
  const std::string path = WriteLevel(name, level);
  // The message takes a non-const char pointer, and path stays alive until SendMessage returns.
  m_world.root().SendMessage(MSG_LAND_LOAD_FILE, 0, const_cast<char*>(path.c_str()));
}

std::vector<std::vector<int>> LandTestRig::Kinds(int side) const {
  std::vector<std::vector<int>> rows;
  if (!m_land || !m_land->HasGrid(side)) return rows;
  for (int row = 0; row < LandTask::kRows; ++row) {
    std::vector<int> kinds;
    for (int column = 0; column < m_land->GetWidth(); ++column) {
      int kind = 0;
      // When a cell has both a block and an object, the object's code wins. For example, a block
      // of colour 3 under a star reads 10, and any object that is neither a star nor a crate reads
      // 12.
      if (ILandBlock* block = LandBlockOf(m_land->GetBlock(side, row, column))) {
        kind = block->GetColourType();
      }
      if (BaseEntity* object = m_land->GetObject(side, row, column)) {
        const int type = object->GetTypeId();
        kind = type == LandTask::kStarType ? 10 : type == LandTask::kCrateType ? 11 : 12;
      }
      kinds.push_back(kind);
    }
    rows.push_back(kinds);
  }
  return rows;
}

int LandTestRig::StaleEntries() const {
  if (!m_land) return 0;
  const std::vector<BaseEntity*>& listed = m_world.root().GetEntities();
  int stale = 0;
  for (int side = 0; side < 2; ++side) {
    for (int row = 0; row < LandTask::kRows; ++row) {
      for (int column = 0; column < m_land->GetWidth(); ++column) {
        // The block and the object of a cell are each checked, so one cell can add 2.
        for (BaseEntity* entry : {m_land->GetBlock(side, row, column), m_land->GetObject(side, row, column)}) {
          if (entry && std::find(listed.begin(), listed.end(), entry) == listed.end()) ++stale;
        }
      }
    }
  }
  return stale;
}

StandInLandBlock* LandTestRig::Block(int side, int row, int column) const {
  return m_land ? dynamic_cast<StandInLandBlock*>(m_land->GetBlock(side, row, column)) : nullptr;
}

StandInPickup* LandTestRig::Object(int side, int row, int column) const {
  return m_land ? dynamic_cast<StandInPickup*>(m_land->GetObject(side, row, column)) : nullptr;
}

StandInMissile* LandTestRig::Missile(int type, int colour, int owner, const ZVector3& at) {
  auto* missile = m_world.Create<StandInMissile>(type);
  // Returns null when the world makes no missile of the type.
  if (!missile) return nullptr;
  missile->SetColour(colour);
  missile->SetSide(owner);
  missile->SetPosition(at);
  return missile;
}
