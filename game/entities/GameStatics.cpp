/*
 * Puts the process-wide values of the game's entities, weapons, front end, game modes and tasks
 * back to their program-start state in one call, ResetGameStatics. Most families own their reset
 * as a static ResetStatics or a free Reset function, and this file calls each in turn, grouped as
 * the comments below name them. A few plain globals, the play-field squash, the block baseline and
 * the command-line and game-mode switches, are assigned here directly.
 */
#include "entities/GameStatics.h"

#include "app/GameSwitches.h"
#include "entities/BackdropTheme.h"
#include "entities/BoatEntity.h"
#include "entities/BubbleEntity.h"
#include "entities/DividerEntity.h"
#include "entities/DummyCBEntity.h"
#include "entities/EyesEntity.h"
#include "entities/FallingObjectEntity.h"
#include "entities/FishEntity.h"
#include "entities/FloatGaugeEntity.h"
#include "entities/FloatingGraphicEntity.h"
#include "entities/FogGeneratorEntity.h"
#include "entities/HavocDisplayEntity.h"
#include "entities/LandBlockEntity.h"
#include "entities/LeafGeneratorEntity.h"
#include "entities/LightFlashEntity.h"
#include "entities/LightningBoltEntity.h"
#include "entities/MeteorGeneratorEntity.h"
#include "entities/NewHealthDisplay.h"
#include "entities/ParticleEmitterEntity.h"
#include "entities/ParticleParams.h"
#include "entities/PlayField.h"
#include "entities/SeaMonsterEntity.h"
#include "entities/SmokeEntity.h"
#include "entities/StarEntity.h"
#include "entities/SteamEntity.h"
#include "entities/SurfletEntity.h"
#include "entities/WaterDropletEntity.h"
#include "entities/WaterEntity.h"
#include "frontend/Fonts.h"
#include "frontend/FrontendState.h"
#include "frontend/MapData.h"
#include "frontend/MapRouteButton.h"
#include "tasks/CheatsTask.h"
#include "tasks/GameModeCounters.h"
#include "tasks/GameModeNode.h"
#include "tasks/ParticleTask.h"
#include "tasks/RoundReport.h"
#include "tasks/StartupLogoTask.h"
#include "weapons/BazookaMissile.h"
#include "weapons/ComputerPlayerShared.h"
#include "weapons/ComputerPlayerState.h"
#include "weapons/ExplosionEntity.h"
#include "weapons/LaserMissile.h"

void ResetGameStatics() {
  // Entities.
  g_PlayFieldSquash = 1.0f;
  g_BlockBaseline = kDefaultBlockBaseline;
  // Empties the water registration slots, so entities of an earlier round are no longer
  // registered.
  WaterEntity::ClearRegistrations();
  BubbleEntity::ResetStatics();
  WaterDropletEntity::ResetStatics();
  ResetBackdropTheme();
  ResetParticleBurstStatics();
  BoatEntity::ResetStatics();
  SurfletEntity::ResetStatics();
  EyesEntity::ResetStatics();
  NewHealthDisplay::ResetStatics();
  FloatGaugeEntity::ResetStatics();
  LandBlockEntity::ResetStatics();
  DividerEntity::ResetStatics();
  StarEntity::ResetStatics();
  JunkEntity::ResetStatics();
  FishEntity::ResetStatics();
  ExplodingFishEntity::ResetStatics();
  // HUD entities, set pieces and emitters.
  HavocDisplayEntity::ResetStatics();
  FloatingGraphicEntity::ResetStatics();
  DummyCBEntity::ResetStatics();
  SteamEntity::ResetStatics();
  SmokeEntity::ResetStatics();
  ParticleEmitterEntity::ResetStatics();
  // Weather and the sea monster.
  LightningBoltEntity::ResetStatics();
  LightFlashEntity::ResetStatics();
  FogEntity::ResetStatics();
  LeafEntity::ResetStatics();
  ButtonBashIconEntity::ResetStatics();
  CosmicMeteorEntity::ResetStatics();
  // Switches of the command line and the game mode.
  g_ShowCharacterRadius = 0;
  g_ShowBoatRadius = 0;
  g_ScoreActive = false;
  // Cleared by range, so every flag of the AI display array is zeroed whatever its length.
  for (uint8_t& flag : g_AiDisplayFlags) flag = 0;
  g_WaterMode = 0;
  // Weapons.
  ExplosionEntity::ResetStatics();
  BazookaMissile::ResetStatics();
  LaserMissile::ResetStatics();
  // The computer players keep shared state, per-state statics and instruction statics, each with
  // its own reset; all three run, so no AI data outlives a test.
  ResetComputerPlayerShared();
  ComputerPlayerState::ResetStatics();
  ComputerPlayerState::ResetInstructionStatics();
  // Front end.
  ResetFonts();
  // Undoes the front end's once-per-run set-ups, so the next test's front end performs them again.
  FrontendState::ResetForTests();
  MapRouteButton::ResetStatics();
  MapData::Clear();
  // Game modes.
  ResetGameModeCounters();
  GameModeNode::ResetRunBudgetReport();
  // Tasks.
  ParticleTask::ResetStatics();
  RoundReport::ResetStatics();
  // Scenes between games.
  StartupLogoTask::ResetSkipping();
  CheatsTask::ResetBuildText();
}
