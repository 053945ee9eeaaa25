// One droplet of a splash (entity type 1134, "Water Droplet"): it flies up
// from the water surface, falls, shrinks and points along its flight; on
// meeting the water it becomes a two-frame ring ("Images\minispl.tga")
// that shows each frame for just over 50 ms and then ends. A splash of
// |size| below 10 starts its droplets as rings. Only big splashes make
// droplets.
//
// The droplet sprite of a scene is a process-wide resource id that the Game
// Logic Task sets with each scene (the front end sets "Images\droplet.tga"
// for its screens); it starts as "Images\droplet.tga".
#pragma once

#include <cstdint>

#include "entities/BaseEntity.h"

class WaterDropletEntity : public BaseEntity {
 public:
  static constexpr int kTypeId = 1134;
  static constexpr uint32_t kDropletSprite = 0x202001C;  // "Images\droplet.tga"
  static constexpr uint32_t kLavaSprite = 0x202001F;     // "Images\lavadrop.tga"
  static constexpr uint32_t kSurfletSprite = 0x2020020;  // "Images\surflet.tga"
  static constexpr uint32_t kRingSprite = 0x202001E;     // "Images\minispl.tga"
  static constexpr int kRenderBin = 24;

  WaterDropletEntity();
  ~WaterDropletEntity() override;
  void Update(int ms) override;
  const char* GetName() override;

  // Starts the droplet at the water surface at x; |size| below 10 makes a
  // ring, otherwise a surflet or the scene's droplet flying up at
  // |size| x 0.06 x (0.2 ... 0.3) units per ms. The first start of the
  // program's run sets the render bins of the four sprites.
  void Start(float x, float size);

  uint32_t GetResource() const { return m_resource; }
  uint8_t GetRingFrame() const { return m_ringFrame; }
  int GetRingTimer() const { return m_ringTimer; }
  float GetSize() const { return m_size; }
  bool IsRing() const { return m_resource == kRingSprite; }

  static void SetSceneDropletResource(uint32_t resourceId) { c_sceneDroplet = resourceId; }
  static uint32_t GetSceneDropletResource() { return c_sceneDroplet; }
  // Program start: bins set again on the next first start, the scene's
  // droplet back to "Images\droplet.tga".
  static void ResetStatics();

 private:
  void BecomeRing();

  uint32_t m_resource = 0;
  uint8_t m_ringFrame = 0;
  int32_t m_ringTimer = 0;
  float m_size = 0.0f;

  static bool c_binsSet;
  static uint32_t c_sceneDroplet;
};
