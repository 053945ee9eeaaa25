#include "entities/GameStatics.h"

#include "entities/BubbleEntity.h"
#include "entities/ParticleParams.h"
#include "entities/PlayField.h"
#include "entities/WaterDropletEntity.h"
#include "entities/WaterEntity.h"
#include "frontend/Fonts.h"
#include "weapons/ExplosionEntity.h"

void ResetGameStatics() {
  // Entities.
  g_PlayFieldSquash = 1.0f;
  WaterEntity::ClearRegistrations();
  BubbleEntity::ResetStatics();
  WaterDropletEntity::ResetStatics();
  ResetParticleBurstStatics();
  // Weapons.
  ExplosionEntity::ResetStatics();
  // Front end.
  ResetFonts();
}
