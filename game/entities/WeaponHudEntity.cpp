#include "entities/WeaponHudEntity.h"

#include <cstring>

#include "app/IGraphicalResources.h"
#include "entities/HudSprite.h"
#include "tasks/EntityRegistry.h"

namespace {
BaseEntity* MakeWeaponHud(int) { return new WeaponHudEntity(); }
const EntityRegistration c_registration({WeaponHudEntity::kTypeId}, &MakeWeaponHud);

constexpr int kRingBin = 40;
constexpr int kPanelBin = 39;
constexpr int kIconBin = 41;
constexpr int kMarkerBin = 40;
// How fast a slot closes on its targets: the share of the gap per second.
constexpr float kEaseRate = 10.0f;
// A leaving copy is hidden once its panel scale is this close to its target.
constexpr float kShrunkTolerance = 0.01f;

struct IconRow {
  int first;
  int last;
  uint32_t resource;
};
constexpr IconRow kIcons[] = {
    {1302, 1302, 0x2040089}, {1625, 1629, 0x2040089},  // bazooka
    {1304, 1304, 0x2040088}, {1632, 1636, 0x2040088},  // shotgun
    {1305, 1305, 0x204008E}, {1639, 1643, 0x204008E}, {1606, 1606, 0x204008E},  // grenade
    {1307, 1307, 0x204008F}, {1646, 1650, 0x204008F},  // dynamite
    {1607, 1607, 0x204009B},  // sea monster
    {1608, 1608, 0x204009C},  // weather
    {1609, 1609, 0x204009D},  // reverse controls
    {1610, 1610, 0x204009E},  // time stop
    {1611, 1611, 0x204009F},  // water balance
    {1612, 1612, 0x20400A0},  // boat repair
    {1613, 1613, 0x20400A8},  // piranha
    {1615, 1615, 0x20400A9},  // fish food
    {1616, 1616, 0x20400AA},  // sailors delight
    {1617, 1617, 0x20400B2},  // shield
    {1618, 1618, 0x20400BB},  // double damage
    {1619, 1619, 0x20400B4},  // torpedo
    {1621, 1621, 0x20400B8},  // speed up
    {1622, 1622, 0x20400B9},  // ghost crates
    {1623, 1623, 0x20400CE},  // laser
    {1656, 1656, 0x20400B6},  // mine
};

// The layout relative to the anchor (X, Y): position, icon target scale and
// panel target scale of each slot.
struct LayoutRow {
  float dx, dy;
  float icon;
  float panel;
};
constexpr LayoutRow kLayout[WeaponHudEntity::kSlots] = {
    {-66.0f, -20.0f, 0.35f, 0.45f}, {-35.0f, -30.0f, 0.75f, 0.85f},
    {-4.0f, -40.0f, 0.35f, 0.45f},  {-68.0f, -20.0f, 0.05f, 0.1f},
    {-35.0f, -30.0f, 0.0f, 0.0f},   {-2.0f, -40.0f, 0.05f, 0.1f},
};

}  // namespace

// --- WeaponHudSlot ---

void WeaponHudSlot::Reset() {
  type = colour = -1;
  icon = panel = ring = -1;
  const ZVector3 zero(0.0f, 0.0f, 0.0f);
  panelScale = position = iconScale = zero;
  iconTargetScale = panelTargetScale = targetPosition = zero;
  std::memset(ringColour, 0, sizeof(ringColour));
}

void WeaponHudSlot::Clear() {
  if (IGraphicalResources* graphics = g_GraphicalResourceManager) {
    for (int32_t sprite : {icon, panel, ring}) {
      if (sprite != -1) graphics->DeleteInstance(sprite);
    }
  }
  Reset();
}

void WeaponHudSlot::MoveFrom(WeaponHudSlot& other) {
  type = other.type;
  colour = other.colour;
  icon = other.icon;
  panel = other.panel;
  ring = other.ring;
  panelScale = other.panelScale;
  position = other.position;
  iconScale = other.iconScale;
  iconTargetScale = other.iconTargetScale;
  panelTargetScale = other.panelTargetScale;
  targetPosition = other.targetPosition;
  std::memcpy(ringColour, other.ringColour, sizeof(ringColour));
  other.Reset();
  Show(true);
}

void WeaponHudSlot::Show(bool visible) {
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  if (!graphics) return;
  for (int32_t sprite : {icon, panel, ring}) {
    if (sprite != -1) graphics->SetVisible(sprite, visible);
  }
}

// --- WeaponHudEntity ---

WeaponHudEntity::WeaponHudEntity() {
  m_shape.SetMasks(0, 0);
  const ZVector3 zero(0.0f, 0.0f, 0.0f);
  for (int n = 0; n < kSlots; ++n) {
    m_slotPositions[n] = m_iconTargetScales[n] = m_panelTargetScales[n] = zero;
  }
}

WeaponHudEntity::~WeaponHudEntity() {
  for (int n = 0; n < kSlots; ++n) {
    m_slots[n].Clear();
    m_staging[n].Clear();
  }
}

const char* WeaponHudEntity::GetName() { return "Weapon HUD"; }

uint32_t WeaponHudEntity::GetIconResource(int type) {
  for (const IconRow& row : kIcons) {
    if (type >= row.first && type <= row.last) return row.resource;
  }
  return 0;
}

void WeaponHudEntity::GetRingColour(int type, int colour, uint8_t* rgba) {
  static constexpr uint8_t kColours[6][4] = {
      {255, 255, 255, 0}, {255, 255, 0, 255}, {255, 0, 0, 255},
      {0, 255, 0, 255},   {200, 0, 255, 255}, {255, 128, 0, 255},
  };
  if (type == 0) {
    std::memset(rgba, 0, 4);
    return;
  }
  std::memcpy(rgba, kColours[(colour >= 1 && colour <= 5) ? colour : 0], 4);
}

void WeaponHudEntity::Setup(float x, float y, float z) {
  if (m_setUp) return;
  m_position.Set(x, y, z);
  if (IGraphicalResources* graphics = g_GraphicalResourceManager) {
    PrepareHudSprite(graphics, kRingSprite, kRingBin);
    PrepareHudSprite(graphics, kPanelSprite, kPanelBin);
    for (const IconRow& row : kIcons) PrepareHudSprite(graphics, row.resource, kIconBin);
    PrepareHudSprite(graphics, kAimingMarkerSprite, kMarkerBin);
  }
  m_setUp = true;
}

void WeaponHudEntity::Place(float x, float y, float z) {
  m_position.Set(x, y, z);
  ComputeLayout();
}

void WeaponHudEntity::ComputeLayout() {
  for (int n = 0; n < kSlots; ++n) {
    const LayoutRow& row = kLayout[n];
    m_slotPositions[n].Set(m_position.x + row.dx, m_position.y + row.dy, 0.0f);
    m_iconTargetScales[n].Set(row.icon, row.icon, 1.0f);
    m_panelTargetScales[n].Set(row.panel, row.panel, 1.0f);
  }
  CopyTargets();
}

void WeaponHudEntity::CopyTargets() {
  for (int n = 0; n < kSlots; ++n) {
    m_slots[n].targetPosition = m_slotPositions[n];
    m_slots[n].iconTargetScale = m_iconTargetScales[n];
    m_slots[n].panelTargetScale = m_panelTargetScales[n];
  }
}

int32_t WeaponHudEntity::CreateIconSprite(int type) {
  int32_t sprite = -1;
  const uint32_t resource = GetIconResource(type);
  if (resource != 0 && g_GraphicalResourceManager) {
    g_GraphicalResourceManager->CreateInstance(resource, &sprite);
  }
  return sprite;
}

void WeaponHudEntity::CreateSlotSprites(int n, const uint8_t* ringColour, int type) {
  WeaponHudSlot& slot = m_slots[n];
  slot.icon = slot.panel = slot.ring = -1;
  const ZVector3 zero(0.0f, 0.0f, 0.0f);
  slot.panelScale = slot.iconScale = zero;
  slot.position = slot.targetPosition = m_slotPositions[n];
  slot.iconTargetScale = m_iconTargetScales[n];
  slot.panelTargetScale = m_panelTargetScales[n];
  std::memcpy(slot.ringColour, ringColour, sizeof(slot.ringColour));
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  if (!graphics) return;
  if (graphics->CreateInstance(kPanelSprite, &slot.panel)) {
    graphics->SetAllItems(slot.panel, &slot.position, nullptr, &zero, nullptr);
  }
  slot.icon = CreateIconSprite(type);
  if (slot.icon == -1) return;
  if (graphics->CreateInstance(kRingSprite, &slot.ring)) {
    graphics->SetAllItems(slot.ring, &slot.position, nullptr, &zero, slot.ringColour);
  }
  graphics->SetAllItems(slot.icon, &slot.position, nullptr, &zero, nullptr);
}

// The record's three weapons go to their positions:
// 1. A changed weapon in hand sends the centre record to leave (slot 4).
// 2.-4. Records already shown are taken into staging where they are wanted:
//    the held weapon from any position, the stacked one from the left or
//    centre, the next one from the centre or right.
// 5. A position that found no record sends its old occupant to leave and
//    grows a new record; one whose record came from elsewhere passes what
//    is left in it to its leaving copy (whose sprites go). The centre's
//    leaving copy made in step 1 stays.
// 6.-7. Staging becomes the three positions, and every slot aims at its
//    row of the layout again.
void WeaponHudEntity::Refresh(const WeaponHudRecord& update) {
  const bool centreLeaving = (update.changed & 0xFF) != 0;
  if (centreLeaving) {
    m_slots[kLeavingHeld].Clear();
    m_slots[kLeavingHeld].MoveFrom(m_slots[kHeld]);
  }
  const int32_t wanted[kPositions][2] = {{update.stackedType, update.stackedColour},
                                         {update.heldType, update.heldColour},
                                         {update.nextType, update.nextColour}};
  // Where each position may take an existing record from, in search order.
  static constexpr int kSources[kPositions][4] = {{0, 1, -1, -1}, {0, 1, 2, -1}, {1, 2, -1, -1}};
  for (int p : {kHeld, kStacked, kNext}) {
    for (int source : kSources[p]) {
      if (source < 0) break;
      WeaponHudSlot& slot = m_slots[source];
      if (slot.type == wanted[p][0] && slot.colour == wanted[p][1]) {
        m_staging[p].MoveFrom(slot);
        break;
      }
    }
  }
  for (int p = 0; p < kPositions; ++p) {
    WeaponHudSlot& slot = m_slots[p];
    WeaponHudSlot& leaving = m_slots[p + kPositions];
    // The centre's old weapon is leaving already: the empty record left in
    // its place must not replace it.
    const bool keepLeaving = p == kHeld && centreLeaving;
    if (m_staging[p].IsEmpty()) {
      if (!keepLeaving) {
        leaving.Clear();
        leaving.MoveFrom(slot);
      }
      uint8_t ring[4];
      GetRingColour(wanted[p][0], wanted[p][1], ring);
      CreateSlotSprites(p, ring, wanted[p][0]);
      slot.type = wanted[p][0];
      slot.colour = wanted[p][1];
      m_staging[p].MoveFrom(slot);
    } else if ((slot.type != m_staging[p].type || slot.colour != m_staging[p].colour) &&
               !keepLeaving) {
      leaving.Clear();
      leaving.MoveFrom(slot);
    }
  }
  for (int p = 0; p < kPositions; ++p) {
    m_slots[p].Clear();
    m_slots[p].MoveFrom(m_staging[p]);
  }
  for (WeaponHudSlot& staging : m_staging) staging.Reset();
  CopyTargets();
}

void WeaponHudEntity::Update(int ms) {
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  const float k = static_cast<float>(ms) * 0.001f * kEaseRate;
  for (int n = 0; n < kSlots; ++n) {
    WeaponHudSlot& slot = m_slots[n];
    if (slot.panel == -1) continue;
    slot.panelScale = slot.panelScale + (slot.panelTargetScale - slot.panelScale) * k;
    slot.iconScale = slot.iconScale + (slot.iconTargetScale - slot.iconScale) * k;
    slot.position.x += (slot.targetPosition.x - slot.position.x) * k;
    slot.position.y += (slot.targetPosition.y - slot.position.y) * k;
    if (n >= kPositions && slot.panelScale.IsAlmostEqual(slot.panelTargetScale, kShrunkTolerance)) {
      slot.Show(false);
    }
    if (!graphics) continue;
    graphics->SetAllItems(slot.panel, &slot.position, nullptr, &slot.panelScale, nullptr);
    if (slot.ring != -1) {
      graphics->SetAllItems(slot.ring, &slot.position, nullptr, &slot.panelScale, slot.ringColour);
    }
    if (slot.icon != -1) {
      graphics->SetAllItems(slot.icon, &slot.position, nullptr, &slot.iconScale, nullptr);
    }
  }
}
