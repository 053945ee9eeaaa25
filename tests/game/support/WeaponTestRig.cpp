#include "WeaponTestRig.h"

#include <map>

#include "entities/BoatEntity.h"
#include "entities/CharacterEntity.h"
#include "entities/LandBlockEntity.h"
#include "tasks/GameRecords.h"
#include "entities/PowerBarEntity.h"
#include "tasks/GameRoot.h"
#include "weapons/BazookaMissile.h"
#include "weapons/BazookaWeapon.h"
#include "weapons/Crosshair.h"
#include "weapons/DynamiteWeapon.h"
#include "weapons/GrenadeMissile.h"
#include "weapons/LaserWeapon.h"
#include "weapons/ShotgunWeapon.h"

namespace {
// Stand-in types registered at once: each has a slot with its config and a
// creator of its own (the factory hands creators no type).
constexpr int kSlots = 6;
StandInWeapon::Config c_slotConfigs[kSlots];
bool c_slotUsed[kSlots] = {};

template <int N>
BaseEntity* MakeInSlot(int) {
  return new StandInWeapon(c_slotConfigs[N]);
}
constexpr EntityCreator kSlotCreators[kSlots] = {&MakeInSlot<0>, &MakeInSlot<1>, &MakeInSlot<2>,
                                                 &MakeInSlot<3>, &MakeInSlot<4>, &MakeInSlot<5>};

int TakeSlot() {
  for (int slot = 0; slot < kSlots; ++slot) {
    if (!c_slotUsed[slot]) {
      c_slotUsed[slot] = true;
      return slot;
    }
  }
  ADD_FAILURE() << "more than " << kSlots << " stand-in weapon types at once";
  return 0;
}
}  // namespace

StandInWeapon::Register::Register(int type, const Config& config)
    : m_type(type), m_slot(TakeSlot()) {
  c_slotConfigs[m_slot] = config;
  m_previous = EntityRegistry::Register(type, kSlotCreators[m_slot]);
  Calls().clear();
}

std::vector<std::string>& StandInWeapon::Calls() {
  static std::vector<std::string> c_calls;
  return c_calls;
}

StandInWeapon::Register::~Register() {
  EntityRegistry::Register(m_type, m_previous);
  c_slotUsed[m_slot] = false;
}

StandInWeapon::StandInWeapon(const Config& config) : m_config(config) {
  m_usesLeft = config.uses;
  if (config.aims) {
    MakeCrosshair();
    MakePowerBar();
  }
  CreateInstance(BazookaWeapon::kSprite, BazookaWeapon::kRenderBin);
}

int StandInWeapon::EvaluateShot(PlayerTask*, BaseEntity*, int counts[kShotCounts]) {
  int sum = 0;
  for (int i = 0; i < kShotCounts; ++i) {
    if (counts) counts[i] = m_config.shotCounts[static_cast<size_t>(i)];
    sum += m_config.shotCounts[static_cast<size_t>(i)];
  }
  return sum;
}

void StandInWeapon::Fire() {
  Calls().push_back("Fire");
  if (m_state != kWeaponStateCharging) return;
  if (g_GameRoot) g_GameRoot->SendMessage(MSG_WEAPON_USED, m_side, nullptr);
  BaseWeapon::Fire();
  if (m_config.thrown) {
    m_state = kWeaponStateFired;
    return;
  }
  --m_usesLeft;
  m_state = m_usesLeft > 0 ? kWeaponStateAiming : kWeaponStateFinished;
}

void StandInWeapon::FireAt(float, float, float) {
  Calls().push_back("FireAt");
  if (m_config.thrown && m_usesLeft > 0) --m_usesLeft;
}

namespace WeaponTestRig {
namespace {

// Every clip the state machine plays on a character or its boat, with a
// length of its own, so that a test can tell which one a state waits for.
const std::map<std::string, float>& Clips() {
  static const std::map<std::string, float> c_clips = {
      {"Start", 0.4f},          {"DrawPrep", 0.2f},       {"Draw", 0.3f},
      {"Fire", 0.25f},          {"BackDraw", 0.2f},       {"DrawThrown", 0.3f},
      {"Throw", 0.5f},          {"BackDrawThrown", 0.2f}, {"Move", 0.5f},
      {"Turn", 0.6f},           {"MovePrep", 0.2f},       {"BackDrawPrep", 0.2f},
      {"BackMovePrep", 0.2f},   {"DrawPaddle", 0.3f},     {"BackDrawPaddle", 0.3f},
      {"Hit", 0.5f},            {"Panic", 1.0f},          {"SinkPrep", 0.8f},
      {"SinkLoop", 1.0f},       {"Breathe", 1.5f},        {"AirStrike", 0.6f},
      {"Win", 1.0f},            {"LWin", 1.0f},           {"RWin", 1.0f},
      {"Lose", 1.0f},           {"LLose", 1.0f},          {"RLose", 1.0f},
  };
  return c_clips;
}

void RigCharacter(FakeGraphicalResources& graphics, uint32_t model, uint32_t boat) {
  using Axis = FakeGraphicalResources::TurnAxis;
  graphics.AddNode(model, "CharHand", kHandOffset);
  graphics.AddNode(model, "bubble_locator", ZVector3(0.0f, -50.0f, 0.0f));
  for (const auto& [clip, seconds] : Clips()) {
    graphics.AddClip(model, clip, seconds);
    graphics.AddClip(boat, clip, seconds);
  }
  graphics.AddClip(model, "FireAim", 6.0f, "CharHand", Axis::kX);
  graphics.AddClip(model, "ThrowAim", 6.0f, "CharHand", Axis::kX);
}
}  // namespace

const std::vector<uint32_t>& WeaponSprites() {
  static const std::vector<uint32_t> c_sprites = {
      BazookaWeapon::kSprite,      DynamiteWeapon::kSprite,         LaserWeapon::kSprite,
      ShotgunWeapon::kSprite,      GrenadeMissile::ModelOf(0),      GrenadeMissile::ModelOf(1),
      GrenadeMissile::ModelOf(2),  GrenadeMissile::ModelOf(3),      GrenadeMissile::ModelOf(4),
      GrenadeMissile::ModelOf(5)};
  return c_sprites;
}

float ClipSeconds(const std::string& clip) {
  auto found = Clips().find(clip);
  return found == Clips().end() ? 0.0f : found->second;
}

void Install(GameTestWorld& world) {
  RigCharacter(world.graphics, CharacterEntity::kGrubModel, BoatEntity::kGrubModel);
  RigCharacter(world.graphics, CharacterEntity::kGoatModel, BoatEntity::kGoatModel);
  for (uint32_t sprite : WeaponSprites()) {
    world.graphics.AddNode(sprite, "CrosshairPivot", kPivotOffset);
    world.graphics.AddNode(sprite, "CrosshairOrigin", ZVector3(0, 0, 0));
  }
  for (uint32_t model : {DynamiteWeapon::kSprite}) {
    world.graphics.AddNode(model, "ParticleLocator", kFuseTipOffset);
    world.graphics.AddClip(model, "Burn", kBurnSeconds);
  }

  CharacterRecord character = CharacterRecord::Default();
  for (int word = 0; word <= 17; ++word) character.SetFloat(word, 1.0f);
  character.SetFloat(27, kCharacterRadius);
  character.SetFloat(28, kCheckerRadius);
  for (int id : {CharacterEntity::kGrubCharacterId, CharacterEntity::kGoatCharacterId}) {
    world.store.SetValue(GameDataStore::kKindCharacter, id, false, &character);
  }
  BoatRecord boat = BoatRecord::Default();
  boat.SetFloat(7, kBoatRadius);
  for (int id : {4000001, 4000011}) world.store.SetValue(GameDataStore::kKindBoat, id, false, &boat);
  world.AddWater(1, kWaterLevel);
}

bool RunUntilState(GameTestWorld& world, const CharacterEntity& character, int state,
                   int limit) {
  for (int frame = 0; frame < limit; ++frame) {
    if (character.GetAnimState() == state) return true;
    world.Step(40);
  }
  return character.GetAnimState() == state;
}

bool RunUntilAiming(GameTestWorld& world, const CharacterEntity& character, int limit) {
  for (int frame = 0; frame <= limit; ++frame) {
    BaseWeapon* weapon = character.GetHeldWeapon();
    // In a ready state (a weapon drawing back may still aim); a thrown
    // weapon's aim clip shows the aim at once, and a utility (not held in
    // the hand) has none.
    const bool ready = character.IsWeaponReady() || character.GetAnimState() == 4;
    if (ready && weapon && weapon->IsAiming() &&
        (weapon->IsThrown() || !weapon->IsHandHeld() || character.IsAimSettled())) {
      return true;
    }
    if (frame < limit) world.Step(40);
  }
  return false;
}

void PressFire(GameTestWorld& world, int side) {
  world.root().PostMessage(MSG_INPUT_FIRE_PRESSED, side, nullptr);
  world.Step(40);
}

void ReleaseFire(GameTestWorld& world, int side) {
  world.root().PostMessage(MSG_INPUT_FIRE_RELEASED, side, nullptr);
  world.Step(40);
}

CharacterEntity* HoldingFromStack(GameTestWorld& world, int type, int colour) {
  CharacterEntity* character = world.AddCharacter(1201, 0);
  if (!character) return nullptr;
  character->PushWeapon(type, colour);
  character->SwapWeapon();
  if (!RunUntilAiming(world, *character)) return nullptr;
  BaseWeapon* weapon = character->GetHeldWeapon();
  return weapon && weapon->GetTypeId() == type ? character : nullptr;
}

LandBlockEntity* PlaceBlock(GameTestWorld& world, int colour, const ZVector3& at) {
  auto* block = world.Create<LandBlockEntity>(LandBlockEntity::kTypeId);
  if (!block) return nullptr;
  block->SetPosition(at);
  block->SetColourType(colour);
  block->SetState(1);
  return block;
}

BazookaMissile* LaunchBazookaMissile(GameTestWorld& world, const ZVector3& at,
                                     const ZVector3& velocity, int colour, int side) {
  auto* missile = dynamic_cast<BazookaMissile*>(world.root().CreateEntityOfType(1316));
  if (!missile) return nullptr;
  missile->SetPosition(at.x, at.y, at.z);
  missile->SetVelocity(velocity.x, velocity.y, velocity.z);
  missile->SetSide(side);
  missile->SetColour(colour);
  return missile;
}

}  // namespace WeaponTestRig
