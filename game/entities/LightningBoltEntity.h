// The lightning cloud's strike (entity type 1604, "Lightning Bolt"): a bolt
// 70 above the side's player that flickers the full-screen overlay between
// a white flash and the cloud's darkness every 50 ms for half a second.
// When the side may be hit (the Player Task answers MSG_CAN_GRAB_BOAT: no
// shield), it also zaps the player: a zap model over the boat (mirrored
// with the boat's heading, a model of its own for boat type 1218), a puff
// of smoke, 20 damage with a panic (MSG_BOAT_HIT_PANIC), and the character
// and boat hidden in the lit flashes and shown in the dark ones; the bolt
// and zap model then show only while lit. A shielded side sees the bolt
// and the flashes and nothing else.
//
// Its end (SetAlive(false)) shows the player again, gives the overlay the
// cloud's colour back and deletes the bolt and zap models.
//
// Change from the plain design: the end runs once, however often SetAlive
// is called (the design posted MSG_SHOW_PLAYER and deleted the models again
// on every call), and a bolt deleted without being killed (a purge) still
// deletes its models.
#pragma once

#include <cstdint>

#include "ZVector3.h"
#include "entities/BaseEntity.h"

class LightningBoltEntity : public BaseEntity {
 public:
  static constexpr int kTypeId = 1604;
  static constexpr uint32_t kBoltResource = 0x204002d;
  static constexpr uint32_t kZapResource = 0x10c0004;
  // The zap model of boat type 1218.
  static constexpr uint32_t kWideZapResource = 0x10d0003;
  static constexpr int kWideZapBoat = 1218;
  static constexpr int kBoltBin = 31;
  static constexpr int kZapBin = 32;
  static constexpr int kDamage = 20;
  static constexpr int kFlashEveryMs = 50;
  static constexpr int kLifeMs = 500;
  static constexpr uint8_t kLightningFlashColour[4] = {255, 255, 255, 200};

  LightningBoltEntity();
  // Deletes the bolt and zap models when the end has not.
  ~LightningBoltEntity() override;
  void Update(int ms) override;
  const char* GetName() override;
  uint8_t SetAlive(bool alive) override;

  // At the side's player, flashing the overlay (an instance the cloud owns)
  // between white and the cloud's colour.
  void Start(int side, int32_t overlayInstance, const uint8_t* cloudColour);

  int GetSide() const { return m_side; }
  bool IsZapped() const { return m_zapped != 0; }
  bool IsLit() const { return m_lit != 0; }
  int32_t GetBoltInstance() const { return m_boltInstance; }
  int32_t GetZapInstance() const { return m_zapInstance; }
  const ZVector3& GetBoltPosition() const { return m_boltPosition; }

  // Program start: the next bolt sets the render bins again.
  static void ResetStatics() { c_binsSet = false; }

 private:
  void Flash();
  // Deletes the bolt and zap models (once).
  void DeleteModels();

  int32_t m_elapsed = 0;
  int32_t m_boltInstance = -1;
  int32_t m_zapInstance = -1;
  int32_t m_overlayInstance = -1;
  int32_t m_side = 0;
  int32_t m_flashTimer = 0;
  uint8_t m_lit = 0;
  ZVector3 m_boltPosition{0.0f, 0.0f, 0.0f};
  uint8_t m_cloudColour[4] = {0, 0, 0, 0};
  uint8_t m_zapped = 0;
  uint8_t m_ended = 0;

  static bool c_binsSet;
};
