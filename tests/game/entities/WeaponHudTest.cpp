// The weapon panel: its one-time set-up and layout, the moves of Refresh
// (weapons that glide to a new position, grow in or leave), the ring
// colours and icons, and the easing towards the targets.
#include <array>
#include <map>
#include <string>

#include "GameTestWorld.h"
#include "entities/WeaponHudEntity.h"

namespace {

using Rgba = std::array<uint8_t, 4>;

struct Pair {
  int type;
  int colour;
  bool operator==(const Pair&) const = default;
};
constexpr Pair kEmpty{-1, -1};
constexpr Pair kRedBazooka{1302, 2};
constexpr Pair kGreenShotgun{1304, 3};
constexpr Pair kYellowGrenade{1305, 1};
constexpr Pair kPurpleDynamite{1307, 4};

WeaponHudRecord Record(Pair stacked, Pair held, Pair next, bool changed) {
  WeaponHudRecord r;
  r.changed = changed ? 1 : 0;
  r.stackedType = stacked.type;
  r.stackedColour = stacked.colour;
  r.heldType = held.type;
  r.heldColour = held.colour;
  r.nextType = next.type;
  r.nextColour = next.colour;
  return r;
}

// Where a slot's panel came from: an old slot, a new sprite, or none.
constexpr int kNew = -2;
constexpr int kNone = -1;

class WeaponHudTest : public GameWorldTest {
 protected:
  WeaponHudEntity* MakePanel() {
    auto* hud = world.Create<WeaponHudEntity>(WeaponHudEntity::kTypeId);
    hud->Setup(200.0f, 200.0f, 0.0f);
    hud->Place(200.0f, 200.0f, 0.0f);
    return hud;
  }
  Pair PairOf(const WeaponHudEntity& hud, int n) {
    return Pair{hud.GetSlot(n).type, hud.GetSlot(n).colour};
  }
  std::array<int32_t, 6> Panels(const WeaponHudEntity& hud) {
    std::array<int32_t, 6> panels;
    for (int n = 0; n < 6; ++n) panels[n] = hud.GetSlot(n).panel;
    return panels;
  }
  const FakeGraphicalResources::Instance& Sprite(int32_t handle) {
    return world.graphics.Get(handle);
  }
  // Every slot with a panel stands on its targets.
  void ExpectSettled(const WeaponHudEntity& hud) {
    for (int n = 0; n < 6; ++n) {
      const WeaponHudSlot& slot = hud.GetSlot(n);
      if (slot.panel == -1) continue;
      EXPECT_TRUE(slot.position.IsAlmostEqual(slot.targetPosition, 1e-4f)) << n;
      EXPECT_TRUE(slot.panelScale.IsAlmostEqual(slot.panelTargetScale, 1e-6f)) << n;
      EXPECT_TRUE(slot.iconScale.IsAlmostEqual(slot.iconTargetScale, 1e-6f)) << n;
      EXPECT_TRUE(Sprite(slot.panel).position.IsAlmostEqual(slot.targetPosition, 1e-4f)) << n;
    }
  }
};

TEST_F(WeaponHudTest, SetupPreparesTheSpritesOnceAndPlaceLaysTheSlotsOut) {
  auto* hud = world.Create<WeaponHudEntity>(WeaponHudEntity::kTypeId);
  ASSERT_NE(hud, nullptr);
  EXPECT_STREQ(hud->GetName(), "Weapon HUD");
  EXPECT_FALSE(hud->IsSetUp());
  hud->Setup(200.0f, 150.0f, 0.0f);
  EXPECT_TRUE(hud->IsSetUp());
  EXPECT_EQ(hud->GetPosition(), ZVector3(200, 150, 0));
  for (auto [resource, bin] : {std::pair{WeaponHudEntity::kRingSprite, 40},
                               std::pair{WeaponHudEntity::kPanelSprite, 39},
                               std::pair{0x2040089u, 41}, std::pair{0x20400CEu, 41},
                               std::pair{0x20400B6u, 41},
                               std::pair{WeaponHudEntity::kAimingMarkerSprite, 40}}) {
    EXPECT_EQ(world.graphics.GetBin(resource), std::make_pair(bin, bin)) << std::hex << resource;
    EXPECT_EQ(world.graphics.GetDepthWrite(resource), 0);
    EXPECT_EQ(world.graphics.GetDepthCheck(resource), 0);
  }
  // The layout waits for Place; a second Setup changes nothing at all.
  EXPECT_EQ(hud->GetSlotPosition(1), ZVector3(0, 0, 0));
  world.graphics.ClearCalls();
  hud->Setup(0.0f, 0.0f, 0.0f);
  EXPECT_EQ(hud->GetPosition(), ZVector3(200, 150, 0));
  EXPECT_TRUE(world.graphics.Calls().empty());

  hud->Place(100.0f, 50.0f, 7.0f);
  const ZVector3 positions[6] = {{34, 30, 0}, {65, 20, 0}, {96, 10, 0},
                                 {32, 30, 0}, {65, 20, 0}, {98, 10, 0}};
  const float icons[6] = {0.35f, 0.75f, 0.35f, 0.05f, 0.0f, 0.05f};
  const float panels[6] = {0.45f, 0.85f, 0.45f, 0.1f, 0.0f, 0.1f};
  for (int n = 0; n < 6; ++n) {
    EXPECT_EQ(hud->GetSlotPosition(n), positions[n]) << n;
    EXPECT_EQ(hud->GetSlot(n).targetPosition, positions[n]) << n;
    EXPECT_EQ(hud->GetSlot(n).iconTargetScale, ZVector3(icons[n], icons[n], 1)) << n;
    EXPECT_EQ(hud->GetSlot(n).panelTargetScale, ZVector3(panels[n], panels[n], 1)) << n;
  }
}

TEST_F(WeaponHudTest, RefreshMovesGrowsAndRetiresTheRecordsAsTheWeaponsChange) {
  const WeaponHudRecord start = Record(kRedBazooka, kGreenShotgun, kYellowGrenade, false);
  struct Scenario {
    const char* name;
    WeaponHudRecord update;
    std::array<Pair, 6> pairs;   // after the refresh
    std::array<int, 6> origins;  // each slot's panel: an old slot, kNew or kNone
  };
  const Scenario scenarios[] = {
      // The character takes out its next weapon: the right record glides to
      // the centre, the old centre leaves through slot 4, a new next grows.
      {"next taken out",
       Record(kRedBazooka, kYellowGrenade, kPurpleDynamite, true),
       {kRedBazooka, kYellowGrenade, kPurpleDynamite, kEmpty, kGreenShotgun, kEmpty},
       {0, 2, kNew, kNone, 1, kNone}},
      {"next taken out, unchanged flag",
       Record(kRedBazooka, kYellowGrenade, kPurpleDynamite, false),
       {kRedBazooka, kYellowGrenade, kPurpleDynamite, kEmpty, kGreenShotgun, kEmpty},
       {0, 2, kNew, kNone, 1, kNone}},
      // Another weapon object of the same type and colour in hand.
      {"changed, same pair",
       Record(kRedBazooka, kGreenShotgun, kYellowGrenade, true),
       {kRedBazooka, kGreenShotgun, kYellowGrenade, kEmpty, kGreenShotgun, kEmpty},
       {0, kNew, 2, kNone, 1, kNone}},
      {"identical", start,
       {kRedBazooka, kGreenShotgun, kYellowGrenade, kEmpty, kEmpty, kEmpty},
       {0, 1, 2, kNone, kNone, kNone}},
      // The stacked weapon is never taken from the right.
      {"stacked from the right",
       Record(kYellowGrenade, kGreenShotgun, kPurpleDynamite, false),
       {kYellowGrenade, kGreenShotgun, kPurpleDynamite, kRedBazooka, kEmpty, kYellowGrenade},
       {kNew, 1, kNew, 0, kNone, 2}},
      // The weapon in hand comes from the left when it was stacked.
      {"stacked weapon drawn",
       Record(Pair{0, 0}, kRedBazooka, kYellowGrenade, true),
       {Pair{0, 0}, kRedBazooka, kYellowGrenade, kEmpty, kGreenShotgun, kEmpty},
       {kNew, 0, 2, kNone, 1, kNone}},
  };
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.name);
    WeaponHudEntity* hud = MakePanel();
    hud->Refresh(start);
    world.Step(100);
    const std::array<int32_t, 6> before = Panels(*hud);
    const std::array<ZVector3, 6> placesBefore = {
        hud->GetSlot(0).position, hud->GetSlot(1).position, hud->GetSlot(2).position,
        hud->GetSlot(3).position, hud->GetSlot(4).position, hud->GetSlot(5).position};
    hud->Refresh(s.update);
    const std::array<int32_t, 6> after = Panels(*hud);
    for (int n = 0; n < 6; ++n) {
      EXPECT_EQ(PairOf(*hud, n), s.pairs[n]) << "slot " << n;
      const int origin = s.origins[n];
      if (origin >= 0) {
        EXPECT_EQ(after[n], before[origin]) << "slot " << n;
        // It keeps its place and glides from there.
        EXPECT_EQ(hud->GetSlot(n).position, placesBefore[origin]) << "slot " << n;
        EXPECT_TRUE(Sprite(after[n]).visible) << "slot " << n;
      } else if (origin == kNew) {
        EXPECT_TRUE(world.graphics.IsLive(after[n])) << "slot " << n;
        for (int32_t old : before) EXPECT_NE(after[n], old) << "slot " << n;
        EXPECT_EQ(hud->GetSlot(n).panelScale, ZVector3(0, 0, 0)) << "slot " << n;
        EXPECT_EQ(hud->GetSlot(n).position, hud->GetSlotPosition(n)) << "slot " << n;
      } else {
        EXPECT_EQ(after[n], -1) << "slot " << n;
      }
    }
    // A panel that went on nowhere was deleted.
    for (int32_t old : before) {
      const bool kept = std::find(after.begin(), after.end(), old) != after.end();
      EXPECT_EQ(world.graphics.IsLive(old), kept && old != -1);
    }
    // At 100 ms frames every slot reaches its targets in one frame, and the
    // leaving copies are hidden once shrunk.
    world.Step(100);
    ExpectSettled(*hud);
    for (int n = 3; n < 6; ++n) {
      if (after[n] != -1) {
        EXPECT_FALSE(Sprite(after[n]).visible) << "slot " << n;
      }
    }
    for (int n = 0; n < 3; ++n) EXPECT_TRUE(Sprite(after[n]).visible) << "slot " << n;
    hud->SetAlive(false);
    world.Step(100);
    EXPECT_EQ(world.graphics.LiveCount(), 0u);
  }
}

TEST_F(WeaponHudTest, AnIdenticalRecordOnlyWipesTheLeavingCopiesOfPositionsThatStayed) {
  WeaponHudEntity* hud = MakePanel();
  hud->Refresh(Record(kRedBazooka, kGreenShotgun, kYellowGrenade, false));
  const WeaponHudRecord next = Record(kRedBazooka, kYellowGrenade, kPurpleDynamite, true);
  hud->Refresh(next);
  const std::array<int32_t, 6> before = Panels(*hud);
  ASSERT_NE(before[4], -1);
  world.graphics.ClearCalls();
  hud->Refresh(Record(kRedBazooka, kYellowGrenade, kPurpleDynamite, false));
  const std::array<int32_t, 6> after = Panels(*hud);
  for (int n = 0; n < 3; ++n) EXPECT_EQ(after[n], before[n]) << n;
  EXPECT_EQ(after[4], -1);
  EXPECT_FALSE(world.graphics.IsLive(before[4]));
  // Only the leaving shotgun's three sprites went; nothing was created.
  EXPECT_EQ(world.graphics.CallsOf("DeleteInstance").size(), 3u);
  EXPECT_TRUE(world.graphics.CallsOf("CreateInstance").empty());
}

TEST_F(WeaponHudTest, EachPositionShowsADiscARingInTheWeaponsColourAndItsIcon) {
  WeaponHudEntity* hud = MakePanel();
  // No weapon in hand: the disc alone; a utility weapon of colour 0: a
  // clear ring.
  hud->Refresh(Record(Pair{1617, 0}, Pair{0, 0}, Pair{1529, 0}, false));
  const WeaponHudSlot& shield = hud->GetSlot(0);
  ASSERT_NE(shield.ring, -1);
  EXPECT_EQ(Sprite(shield.ring).colour, (Rgba{255, 255, 255, 0}));
  EXPECT_EQ(Sprite(shield.icon).resourceId, 0x20400B2u);
  EXPECT_EQ(Sprite(shield.panel).resourceId, WeaponHudEntity::kPanelSprite);
  for (int n : {1, 2}) {
    EXPECT_NE(hud->GetSlot(n).panel, -1) << n;
    EXPECT_EQ(hud->GetSlot(n).ring, -1) << n;
    EXPECT_EQ(hud->GetSlot(n).icon, -1) << n;
  }
  // A new record starts at scale 0 on its own position.
  EXPECT_EQ(Sprite(shield.panel).scale, ZVector3(0, 0, 0));
  EXPECT_EQ(Sprite(shield.ring).scale, ZVector3(0, 0, 0));
  EXPECT_EQ(Sprite(shield.icon).position, hud->GetSlotPosition(0));

  const struct {
    int type;
    int colour;
    Rgba ring;
  } rings[] = {{1302, 1, {255, 255, 0, 255}}, {1302, 2, {255, 0, 0, 255}},
               {1302, 3, {0, 255, 0, 255}},   {1302, 4, {200, 0, 255, 255}},
               {1302, 5, {255, 128, 0, 255}}, {1302, 9, {255, 255, 255, 0}},
               {0, 2, {0, 0, 0, 0}}};
  for (const auto& row : rings) {
    uint8_t rgba[4];
    WeaponHudEntity::GetRingColour(row.type, row.colour, rgba);
    EXPECT_EQ((Rgba{rgba[0], rgba[1], rgba[2], rgba[3]}), row.ring) << row.type << " " << row.colour;
  }
  const std::map<int, uint32_t> icons = {
      {1302, 0x2040089}, {1627, 0x2040089}, {1636, 0x2040088}, {1606, 0x204008E},
      {1646, 0x204008F}, {1607, 0x204009B}, {1612, 0x20400A0}, {1619, 0x20400B4},
      {1623, 0x20400CE}, {1656, 0x20400B6}, {1614, 0},         {1529, 0},
      {0, 0},            {1630, 0}};
  for (auto [type, resource] : icons) {
    EXPECT_EQ(WeaponHudEntity::GetIconResource(type), resource) << type;
  }

  // Easing: a tenth of the gap per 10 ms; the icon at its own scale.
  hud->Refresh(Record(kRedBazooka, kGreenShotgun, kYellowGrenade, false));
  const WeaponHudSlot& centre = hud->GetSlot(1);
  world.Step(50);
  EXPECT_TRUE(centre.panelScale.IsAlmostEqual(ZVector3(0.425f, 0.425f, 0.5f), 1e-6f));
  EXPECT_TRUE(Sprite(centre.icon).scale.IsAlmostEqual(ZVector3(0.375f, 0.375f, 0.5f), 1e-6f));
  EXPECT_EQ(Sprite(centre.ring).scale, centre.panelScale);
  EXPECT_EQ(Sprite(centre.ring).colour, (Rgba{0, 255, 0, 255}));
  world.Step(100);
  ExpectSettled(*hud);
  hud->SetSlotNotified(true);
  EXPECT_TRUE(hud->IsNotified());
}

}  // namespace
