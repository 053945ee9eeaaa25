/*
 * Keeps the entity type table, plus the functions and hooks tied to entity types. Table rows are
 * found by binary search on type id, and the same row index picks that row's creator in
 * c_creators. Side readers are instead indexed directly by type id up to BaseEntity::kTypeIdMask,
 * so a type can have one without a table row. Each Register or Set function stores its value and
 * returns the one it replaced. EntityRegistration registers one creator, and optionally one side
 * reader, for a list of type ids.
 */
#include "tasks/EntityRegistry.h"

#include <algorithm>
#include <iterator>

#include "entities/BaseEntity.h"

namespace {
// Marks rows that carry no colour.
constexpr int kNone = EntityRegistry::kNoColour;

// The entity factory's table, in type-id order. Boats get their model's
// game value id, characters their character record's, fish their own type
// id as kind, the two tree buttons a flag. The coloured bazooka, shotgun and
// grenade ids get colours 2, 3, 4, 5, 1 in id order (the bazookas also the
// crate-weapon flag); the coloured dynamite ids get colour 0.
constexpr EntityTypeInfo c_entityTypes[] = {
    {1006, "WaterEntity", 0, kNone, false},
    {1100, "TestEntity", 0, kNone, false},
    {1102, "FishFoodEntity", 0, kNone, false},
    {1103, "CosmicMeteorEntity", 0, kNone, false},
    {1104, "BubbleEntity", 0, kNone, false},
    {1106, "SailorsDelightEntity", 0, kNone, false},
    {1107, "BeachBallEntity", 0, kNone, false},
    {1109, "SeaMonsterEntity", 0, kNone, false},
    {1110, "BoatEntity", 4000001, kNone, false},
    {1111, "DividerEntity", 0, kNone, false},
    {1112, "DummyCBEntity", 0, kNone, false},
    {1113, "FishEntity", 1113, kNone, false},
    {1114, "FishEntity", 1114, kNone, false},
    {1116, "LandBlockEntity", 0, kNone, false},
    {1117, "StarEntity", 0, kNone, false},
    {1121, "CrateEntity", 0, kNone, false},
    {1124, "TextEntity", 0, kNone, false},
    {1125, "MenuText", 0, kNone, false},
    {1127, "ExplosionEntity", 0, kNone, false},
    {1128, "SmokeEntity", 0, kNone, false},
    {1129, "BigSplashEntity", 0, kNone, false},
    {1133, "TextButton", 0, kNone, false},
    {1134, "WaterDropletEntity", 0, kNone, false},
    {1135, "FishEntity", 1135, kNone, false},
    {1136, "FishEntity", 1136, kNone, false},
    {1139, "LightFlashEntity", 0, kNone, false},
    {1140, "SolarEclipseEntity", 0, kNone, false},
    {1141, "SteamEntity", 0, kNone, false},
    {1142, "EyesEntity", 0, kNone, false},
    {1143, "RainCloudEntity", 0, kNone, false},
    {1144, "HealthBuoyEntity", 0, kNone, false},
    {1145, "JunkEntity", 0, kNone, false},
    {1146, "FogEntity", 0, kNone, false},
    {1147, "ButtonBashIconEntity", 0, kNone, false},
    {1148, "LightningCloudEntity", 0, kNone, false},
    {1149, "MeteorGeneratorEntity", 0, kNone, false},
    {1150, "FogGeneratorEntity", 0, kNone, false},
    {1151, "LeafGeneratorEntity", 0, kNone, false},
    {1152, "FloatingGraphicEntity", 0, kNone, false},
    {1153, "ShieldEntity", 0, kNone, false},
    {1154, "TargetEntity", 0, kNone, false},
    {1155, "RadiusCollisionChecker", 0, kNone, false},
    {1156, "ScreenAdjustButton", 0, kNone, false},
    {1157, "RadiusCollisionChecker", 0, kNone, false},
    {1158, "ControlMapperDisplay", 0, kNone, false},
    {1159, "FloatingGraphicEntity", 0, kNone, false},
    {1160, "DemoScreenEntity", 0, kNone, false},
    {1200, "CharacterEntity", 4500001, kNone, false},
    {1201, "CharacterEntity", 4500001, kNone, false},
    {1202, "CharacterEntity", 4500002, kNone, false},
    {1203, "CharacterEntity", 4500003, kNone, false},
    {1204, "CharacterEntity", 4500007, kNone, false},
    {1205, "CharacterEntity", 4500005, kNone, false},
    {1206, "CharacterEntity", 4500004, kNone, false},
    {1207, "CharacterEntity", 4500008, kNone, false},
    {1208, "CharacterEntity", 4500006, kNone, false},
    {1209, "CharacterEntity", 4500009, kNone, false},
    {1211, "BoatEntity", 4000001, kNone, false},
    {1212, "BoatEntity", 4000003, kNone, false},
    {1213, "BoatEntity", 4000005, kNone, false},
    {1214, "BoatEntity", 4000017, kNone, false},
    {1215, "BoatEntity", 4000009, kNone, false},
    {1216, "BoatEntity", 4000007, kNone, false},
    {1217, "BoatEntity", 4000013, kNone, false},
    {1218, "BoatEntity", 4000011, kNone, false},
    {1219, "BoatEntity", 4000018, kNone, false},
    {1300, "WinchEntity", 0, kNone, false},
    {1302, "BazookaWeapon", 0, kNone, false},
    {1304, "ShotgunWeapon", 0, kNone, false},
    {1305, "GrenadeWeapon", 0, kNone, false},
    {1307, "DynamiteWeapon", 0, kNone, false},
    {1311, "Crosshair", 0, kNone, false},
    {1312, "WeaponHudEntity", 0, kNone, false},
    {1313, "AirstrikeCursorEntity", 0, kNone, false},
    {1314, "AirstrikeDeliveryEntity", 0, kNone, false},
    {1315, "AnimalMissile", 0, kNone, false},
    {1316, "BazookaMissile", 0, kNone, false},
    {1317, "LaserMissile", 0, kNone, false},
    {1318, "ShotgunMissile", 0, kNone, false},
    {1319, "GrenadeMissile", 0, kNone, false},
    {1320, "DynamiteMissile", 0, kNone, false},
    {1321, "PowerBarEntity", 0, kNone, false},
    {1322, "ScoreEntity", 0, kNone, false},
    {1323, "ScoreEntity", 0, kNone, false},
    {1324, "ParticleEmitterEntity", 0, kNone, false},
    {1325, "HavocDisplayEntity", 0, kNone, false},
    {1500, "FrontendBackground", 0, kNone, false},
    {1501, "TitleButton", 0, kNone, false},
    {1502, "CharacterButton", 0, kNone, false},
    {1503, "StateText", 0, kNone, false},
    {1504, "Slider", 0, kNone, false},
    {1505, "BackgroundButton", 0, kNone, false},
    {1506, "Logo", 0, kNone, false},
    {1507, "LetterButton", 0, kNone, false},
    {1508, "HiScoreButton", 0, kNone, false},
    {1509, "CreditTextLine", 0, kNone, false},
    {1510, "CreditSpooler", 0, kNone, false},
    {1511, "CharacterSelectButton", 0, kNone, false},
    {1512, "ControlMapperButton", 0, kNone, false},
    {1513, "TreeButton", 1, kNone, false},
    {1514, "TreeButton", 0, kNone, false},
    {1515, "SlidingButton", 0, kNone, false},
    {1516, "TeamStartButton", 0, kNone, false},
    {1517, "DriftingDecorationButton", 0, kNone, false},
    {1518, "PlayerTagButton", 0, kNone, false},
    {1519, "MapDisplay", 0, kNone, false},
    {1520, "MapRouteButton", 0, kNone, false},
    {1521, "MapMarker", 0, kNone, false},
    {1522, "SpriteButton", 0, kNone, false},
    {1523, "ListButton", 0, kNone, false},
    {1524, "Button", 0, kNone, false},
    {1525, "CupButton", 0, kNone, false},
    {1526, "SpinningButton", 0, kNone, false},
    {1528, "DialogBoxEntity", 0, kNone, false},
    {1529, "PhoneCallWeapon", 0, kNone, false},
    {1530, "FloatGaugeEntity", 0, kNone, false},
    {1532, "TwoSpriteButton", 0, kNone, false},
    {1533, "LinkedTextButton", 0, kNone, false},
    {1534, "ControlSchemeText", 0, kNone, false},
    {1535, "VibrationText", 0, kNone, false},
    {1601, "GameOverEntity", 0, kNone, false},
    {1602, "CrateEntity", 0, kNone, false},
    {1603, "ExplodingFishEntity", 0, kNone, false},
    {1604, "LightningBoltEntity", 0, kNone, false},
    {1605, "LeafEntity", 0, kNone, false},
    {1607, "SeaMonsterWeapon", 0, kNone, false},
    {1608, "WeatherWeapon", 0, kNone, false},
    {1609, "ReverseWeapon", 0, kNone, false},
    {1610, "TimeStopWeapon", 0, kNone, false},
    {1611, "WaterBalanceWeapon", 0, kNone, false},
    {1612, "BoatRepairWeapon", 0, kNone, false},
    {1613, "PiranhaWeapon", 0, kNone, false},
    {1614, "NewHealthDisplay", 0, kNone, false},
    {1615, "FishFoodWeapon", 0, kNone, false},
    {1616, "SailorsDelightWeapon", 0, kNone, false},
    {1617, "ShieldWeapon", 0, kNone, false},
    {1618, "DoubleDamageWeapon", 0, kNone, false},
    {1619, "TorpedoWeapon", 0, kNone, false},
    {1620, "TorpedoMissile", 0, kNone, false},
    {1621, "SpeedUpWeapon", 0, kNone, false},
    {1622, "GhostCratesWeapon", 0, kNone, false},
    {1623, "LaserWeapon", 0, kNone, false},
    {1625, "BazookaWeapon", 0, 2, true},
    {1626, "BazookaWeapon", 0, 3, true},
    {1627, "BazookaWeapon", 0, 4, true},
    {1628, "BazookaWeapon", 0, 5, true},
    {1629, "BazookaWeapon", 0, 1, true},
    {1632, "ShotgunWeapon", 0, 2, false},
    {1633, "ShotgunWeapon", 0, 3, false},
    {1634, "ShotgunWeapon", 0, 4, false},
    {1635, "ShotgunWeapon", 0, 5, false},
    {1636, "ShotgunWeapon", 0, 1, false},
    {1639, "GrenadeWeapon", 0, 2, false},
    {1640, "GrenadeWeapon", 0, 3, false},
    {1641, "GrenadeWeapon", 0, 4, false},
    {1642, "GrenadeWeapon", 0, 5, false},
    {1643, "GrenadeWeapon", 0, 1, false},
    {1646, "DynamiteWeapon", 0, 0, false},
    {1647, "DynamiteWeapon", 0, 0, false},
    {1648, "DynamiteWeapon", 0, 0, false},
    {1649, "DynamiteWeapon", 0, 0, false},
    {1650, "DynamiteWeapon", 0, 0, false},
    {1653, "SurfletEntity", 0, kNone, false},
    {1654, "ThinkBubbleEntity", 0, kNone, false},
    {1655, "MineEntity", 0, kNone, false},
    {1656, "MineWeapon", 0, kNone, false},
    {1658, "HudCounterEntity", 0, kNone, false},
    {1659, "HavocRadiusEntity", 0, kNone, false},
    {1660, "ParachuteEntity", 0, kNone, false},
    {1661, "BlockContentsEntity", 0, kNone, false},
    {1662, "HavocModeEntity", 0, kNone, false},
    {1664, "ScrollingBackgroundEntity", 0, kNone, false},
    {1666, "TextEntity", 0, kNone, false},
    {1667, "BarTextButton", 0, kNone, false},
    {1669, "AnimationLinkEntity", 0, kNone, false},
};
// Derived from the table, so adding a row also grows c_creators, which needs exactly one slot per
// row.
constexpr size_t kEntityTypeCount = std::size(c_entityTypes);

// Constant-initialised, so that registrations made by static initialisers
// of other files are never lost to initialisation order.
EntityCreator c_creators[kEntityTypeCount] = {};
// Indexed by the raw type id, hence kTypeIdMask + 1 entries, covering every id from 0 to the mask
// whether or not it has a table row.
EntitySideReader c_sideReaders[BaseEntity::kTypeIdMask + 1] = {};
// Each hook starts null and changes only through its Set function below.
EntityHook c_detonateHook = nullptr;
WeaponColourHook c_weaponColourHook = nullptr;
EntityHook c_crateWeaponHook = nullptr;

// Returns the row index for typeId, or -1. Example: 1113 matches its row; 1105 lands on the 1106
// row, whose id differs, so it gives -1; any id above 1669 reaches the end and also gives -1.
int IndexOf(int typeId) {
  const EntityTypeInfo* end = c_entityTypes + kEntityTypeCount;
  const EntityTypeInfo* found =
      std::lower_bound(c_entityTypes, end, typeId,
                       [](const EntityTypeInfo& row, int id) { return row.typeId < id; });
  // The index is valid for both c_entityTypes and c_creators.
  return found != end && found->typeId == typeId ? static_cast<int>(found - c_entityTypes) : -1;
}

// Stores the new value and hands back the old one, as std::exchange does; every Register and Set
// function uses it to report what it replaced.
template <class T>
T Exchange(T& slot, T value) {
  T previous = slot;
  slot = value;
  return previous;
}
}  // namespace

// Returns a pointer into the static table, valid for the whole run, or null for an unknown id.
const EntityTypeInfo* EntityRegistry::Find(int typeId) {
  int index = IndexOf(typeId);
  return index < 0 ? nullptr : &c_entityTypes[index];
}

// count may be null when only the table pointer is wanted.
const EntityTypeInfo* EntityRegistry::GetTypes(size_t* count) {
  if (count) *count = kEntityTypeCount;
  return c_entityTypes;
}

// An id without a table row stores nothing and returns null, which looks the same as a known id
// that had no creator. Registering a known id again replaces its creator and returns the previous
// one; a null creator clears the slot.
EntityCreator EntityRegistry::Register(int typeId, EntityCreator creator) {
  int index = IndexOf(typeId);
  return index < 0 ? nullptr : Exchange(c_creators[index], creator);
}

// Returns null both for an unknown id and for a known id that nobody registered.
EntityCreator EntityRegistry::GetCreator(int typeId) {
  int index = IndexOf(typeId);
  return index < 0 ? nullptr : c_creators[index];
}

// The check is on the id range, not on the table: ids outside 0 to kTypeIdMask store nothing and
// return null.
EntitySideReader EntityRegistry::RegisterSideReader(int typeId, EntitySideReader reader) {
  if (typeId < 0 || typeId > static_cast<int>(BaseEntity::kTypeIdMask)) return nullptr;
  return Exchange(c_sideReaders[typeId], reader);
}

// Uses the same range check as registering, so an out-of-range id reads as having no reader.
EntitySideReader EntityRegistry::GetSideReader(int typeId) {
  if (typeId < 0 || typeId > static_cast<int>(BaseEntity::kTypeIdMask)) return nullptr;
  return c_sideReaders[typeId];
}

// Returns the hook it replaces; passing null removes the hook.
EntityHook EntityRegistry::SetDetonateHook(EntityHook hook) {
  return Exchange(c_detonateHook, hook);
}

EntityHook EntityRegistry::GetDetonateHook() { return c_detonateHook; }

WeaponColourHook EntityRegistry::SetWeaponColourHook(WeaponColourHook hook) {
  return Exchange(c_weaponColourHook, hook);
}

WeaponColourHook EntityRegistry::GetWeaponColourHook() { return c_weaponColourHook; }

EntityHook EntityRegistry::SetCrateWeaponHook(EntityHook hook) {
  return Exchange(c_crateWeaponHook, hook);
}

EntityHook EntityRegistry::GetCrateWeaponHook() { return c_crateWeaponHook; }

// Each id in the list gets the same creator, and ids without a table row are skipped silently by
// Register. A later registration for the same id replaces an earlier one.
EntityRegistration::EntityRegistration(std::initializer_list<int> typeIds, EntityCreator creator,
                                       EntitySideReader sideReader) {
  for (int typeId : typeIds) {
    EntityRegistry::Register(typeId, creator);
    // A null side reader is not stored, so it never clears a reader registered for that id by
    // another registration.
    if (sideReader) EntityRegistry::RegisterSideReader(typeId, sideReader);
  }
}
