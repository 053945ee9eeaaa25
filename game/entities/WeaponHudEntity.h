// A player's weapon panel on the HUD (entity type 1312, "Weapon HUD"):
// three positions, left the weapon on top of the player's weapon stack,
// centre the weapon in hand, right the next weapon the weapon list deals.
// Each position is a background disc, a ring in the weapon's colour and the
// weapon's icon. When the weapons change, a weapon still shown glides from
// its old position to its new one, an arriving weapon grows from nothing
// on its own position and a leaving weapon shrinks away into one of three
// leaving positions, where it is hidden once it has shrunk.
//
// The HUD task makes one panel per player, calls Setup once, Place for its
// layout and Refresh with each MSG_HUD_WEAPON_UPDATE (25120) record of its
// player, through the panel's view IWeaponPanel. Never collides.
//
// Change from the plain design: when the record says the weapon in hand
// changed, the old centre record moves to its leaving copy and stays there
// to shrink away. The plain design then replaced that copy again with the
// empty record left at the centre, deleting its sprites at once, so the old
// weapon never shrank away as the panel means it to.
#pragma once

#include <cstdint>

#include "ZVector3.h"
#include "entities/BaseEntity.h"
#include "entities/IHudDisplays.h"
#include "entities/WeaponHudRecord.h"

// One panel position: the weapon shown there, its three sprites and where
// they are and are going. Destroying a record deletes its sprites.
struct WeaponHudSlot {
  int32_t type = -1;    // weapon type id, -1 when empty
  int32_t colour = -1;  // colour code, -1 when empty
  int32_t icon = -1;
  int32_t panel = -1;
  int32_t ring = -1;
  ZVector3 panelScale{0.0f, 0.0f, 0.0f};  // of the panel and the ring
  ZVector3 position{0.0f, 0.0f, 0.0f};
  ZVector3 iconScale{0.0f, 0.0f, 0.0f};
  ZVector3 iconTargetScale{0.0f, 0.0f, 0.0f};
  ZVector3 panelTargetScale{0.0f, 0.0f, 0.0f};
  ZVector3 targetPosition{0.0f, 0.0f, 0.0f};
  uint8_t ringColour[4] = {0, 0, 0, 0};

  WeaponHudSlot() = default;
  ~WeaponHudSlot() { Clear(); }
  WeaponHudSlot(const WeaponHudSlot&) = delete;
  WeaponHudSlot& operator=(const WeaponHudSlot&) = delete;

  bool IsEmpty() const { return type == -1 && colour == -1 && panel == -1; }
  // Empty again, without deleting the sprites (another record owns them).
  void Reset();
  // Deletes the sprites, then empties the record.
  void Clear();
  // Takes every field of the other record (which becomes empty) and shows
  // the sprites it took.
  void MoveFrom(WeaponHudSlot& other);
  void Show(bool visible);
};

class WeaponHudEntity : public BaseEntity, public IWeaponPanel {
 public:
  static constexpr int kTypeId = 1312;
  static constexpr int kSlots = 6;
  static constexpr int kPositions = 3;
  static constexpr uint32_t kRingSprite = 0x2040087;
  static constexpr uint32_t kPanelSprite = 0x20400C1;
  static constexpr uint32_t kAimingMarkerSprite = 0x20400BA;
  // Positions 0-2 and their leaving copies 3-5.
  enum Slot : int {
    kStacked = 0,
    kHeld = 1,
    kNext = 2,
    kLeavingStacked = 3,
    kLeavingHeld = 4,
    kLeavingNext = 5
  };

  // Empty slots and tables, no collision, not set up.
  WeaponHudEntity();
  // Deletes every sprite of the slots.
  ~WeaponHudEntity() override;
  // Eases every slot towards its targets and draws it; leaving copies are
  // hidden once they have shrunk.
  void Update(int ms) override;
  const char* GetName() override;
  // Its own operation, after BaseEntity's (and the view IWeaponPanel's):
  // the anchor and the layout.
  void Place(float x, float y, float z) override;

  // Once: the anchor, and the render bins and depth state of the panel's
  // sprites. Later calls do nothing.
  void Setup(float x, float y, float z) override;
  // Shows the weapons of the record (see the .cpp for the moves).
  void Refresh(const WeaponHudRecord& update) override;
  void SetSlotNotified(bool notified) { m_notified = notified; }

  // The icon resource of a weapon type, or 0 when it has none.
  static uint32_t GetIconResource(int type);
  // The ring's colour for a weapon: clear for type 0, else by colour code.
  static void GetRingColour(int type, int colour, uint8_t* rgba);

  const WeaponHudSlot& GetSlot(int n) const { return m_slots[n]; }
  const ZVector3& GetSlotPosition(int n) const { return m_slotPositions[n]; }
  bool IsSetUp() const { return m_setUp; }
  bool IsNotified() const { return m_notified; }

 private:
  void ComputeLayout();
  // New sprites in slot n for the weapon, at row n's position, scale 0.
  void CreateSlotSprites(int n, const uint8_t* ringColour, int type);
  int32_t CreateIconSprite(int type);
  // The three table rows into the targets of all six slots.
  void CopyTargets();

  WeaponHudSlot m_slots[kSlots];
  WeaponHudSlot m_staging[kSlots];
  ZVector3 m_slotPositions[kSlots];
  ZVector3 m_iconTargetScales[kSlots];
  ZVector3 m_panelTargetScales[kSlots];
  bool m_setUp = false;
  bool m_notified = false;
};
