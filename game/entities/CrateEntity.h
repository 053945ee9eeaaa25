// A crate (entity types 1121 and 1602, "Crate"): a body and a lid sprite
// that hold a contents code. Collected by a boat it gives the contents to
// the collecting side as a weapon (MSG_GIVE_WEAPON with the weapon's type
// id, or MSG_CRATE_NO_WEAPON for contents without one; nothing for the
// empty crate, code 1), sounds, feeds the side's sea life and scores. Shot
// on the other half from the shooter's, it scores for the shooter. Only the
// bazooka missile shatters it on contact.
//
// The entity factory sets contents 1 on every crate of type 1121; whoever
// creates a crate of type 1602 sets its contents right after.
#pragma once

#include <cstdint>

#include "entities/PickupEntity.h"

class CrateEntity : public PickupEntity, public ILandCrate {
 public:
  static constexpr int kTypeId = 1602;
  static constexpr int kEmptyCrateTypeId = 1121;
  static constexpr uint32_t kLidSprite = 0x204006d;
  static constexpr int kLidRenderBin = 15;
  static constexpr uint32_t kBodySprite = 0x204006c;
  static constexpr int kBodyRenderBin = 14;
  static constexpr uint16_t kCategory = 2048;
  static constexpr uint16_t kCollidesWith = 97;
  static constexpr int kEmpty = 1;

  // A circle of radius 15, still; no sprites until SetContents.
  CrateEntity();
  // Deletes the lid (the base deletes the body).
  ~CrateEntity() override;
  bool AnnounceCreation() override;
  bool AnnounceRemoval() override;
  void Update(int ms) override;
  void OnCollision(BaseEntity* other, const ZVector3* point, const ZVector3* normal) override;
  const char* GetName() override;
  void Collect(BaseEntity* boat) override;
  void Shatter(BaseEntity* striker) override;

  // Stores the contents (26, the piranha weapon, becomes 53, the torpedo),
  // chooses the collect message and makes the two sprites again.
  void SetContents(int code) override;
  int GetContents() const { return m_contents; }
  int GetCollectMessage() const { return m_collectMessage; }
  int32_t GetLid() const { return m_lidInstance; }
  const ZVector3& GetLidScale() const { return m_lidScale; }

  // The weapon entity type a contents code gives, 0 for none.
  static int WeaponForContents(int code);

 private:
  int32_t m_contents = 0;
  int32_t m_collectMessage = 0;
  int32_t m_lidInstance = -1;
  ZVector3 m_lidScale{0.5f, 0.5f, 1.0f};
};
