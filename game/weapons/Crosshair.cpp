/*
 * Implements the aiming reticle entity. A factory registered under kTypeId builds it, the
 * constructor sets up an unlit sprite with no collision, and Update moves it each frame kDistance
 * along the owner's weapon aim. SetColour stores the colour and pushes it to the sprite at once,
 * while SetLit swaps the sprite between that stored colour and black only when the lit state
 * changes. The owner is held as an entity handle and read back through GetOwner on every use.
 */
#include "weapons/Crosshair.h"

#include <cstring>

#include "app/IGraphicalResources.h"
#include "entities/CharacterEntity.h"
#include "tasks/EntityRegistry.h"

namespace {
BaseEntity* MakeCrosshair(int) { return new Crosshair(); }
const EntityRegistration c_registration({Crosshair::kTypeId}, &MakeCrosshair);

constexpr uint8_t kBlack[4] = {0, 0, 0, 255};

// The reticle's colour of a weapon colour code.
void ColourOf(int colour, uint8_t rgba[4]) {
  static constexpr uint8_t kColours[6][3] = {
      {255, 255, 255},  // any other code
      {255, 229, 18},   // 1 yellow
      {234, 58, 6},     // 2 red
      {85, 197, 38},    // 3 green
      {152, 51, 252},   // 4 purple
      {255, 142, 5},    // 5 orange
  };
  // Codes outside 1 to 5, such as 0 or 9, fall back to row 0.
  const uint8_t* rgb = kColours[colour >= 1 && colour <= 5 ? colour : 0];
  rgba[0] = rgb[0];
  rgba[1] = rgb[1];
  rgba[2] = rgb[2];
  rgba[3] = 255;
}
}  // namespace

Crosshair::Crosshair() {
  if (IGraphicalResources* graphics = g_GraphicalResourceManager) {
    graphics->SetDepthCheck(kSprite, false);
    graphics->SetDepthWrite(kSprite, false);
    graphics->SetBin(kSprite, kRenderBin);
    // Frame and scale are set only when instance creation succeeds.
    if (graphics->CreateInstance(kSprite, &m_instance)) {
      graphics->SetFrame(m_instance, 0);
      graphics->SetScale(m_instance, kScale);
    }
  }
  // No shape and zero category and collide masks, so the reticle never collides.
  m_shape.SetNone();
  m_shape.SetMasks(0, 0);
  // Lit so that the first SetLit(false) colours the sprite black.
  m_lit = true;
  SetLit(false);
}

Crosshair::~Crosshair() = default;

const char* Crosshair::GetName() { return "Crosshair"; }

void Crosshair::SetVisible(bool visible) { m_shown = visible; }

void Crosshair::SetOwner(CharacterEntity* owner) { m_owner = EntityRef(owner); }

CharacterEntity* Crosshair::GetOwner() const { return m_owner.Get<CharacterEntity>(); }

void Crosshair::SetColour(int colour) {
  ColourOf(colour, m_colourRgba);
  if (m_instance != -1 && g_GraphicalResourceManager) {
    g_GraphicalResourceManager->SetColour(m_instance, m_colourRgba);
  }
}

void Crosshair::SetLit(bool lit) {
  // Only a change reaches the sprite; repeated calls with the same state leave its colour alone.
  if (lit == m_lit) return;
  m_lit = lit;
  if (m_instance != -1 && g_GraphicalResourceManager) {
    g_GraphicalResourceManager->SetColour(m_instance, lit ? m_colourRgba : kBlack);
  }
}

ZVector3 Crosshair::GetWeaponPosition() {
  CharacterEntity* owner = GetOwner();
  return owner ? owner->GetWeaponPosition() : m_position;
}

const ZVector3& Crosshair::GetOffsetFromWeapon() {
  // A function-local static shared by every crosshair, so the returned reference is overwritten by
  // the next call on any instance.
  static ZVector3 c_offset;
  c_offset = m_position - GetWeaponPosition();
  return c_offset;
}

void Crosshair::Update(int) {
  CharacterEntity* owner = GetOwner();
  // Without a live owner, or once the reticle is dead, it neither moves nor changes visibility.
  if (!owner || !IsAlive()) return;
  m_position = owner->GetWeaponPosition();
  const ZVector3 aim = owner->GetWeaponAimDirection();
  const float length = aim.Magnitude();
  // The aim is normalised and scaled to kDistance. An aim of (3, 4, 0) has length 5 and adds (27,
  // 36, 0), while a zero aim leaves the reticle on the weapon.
  if (length > 0.0f) m_position += aim * (kDistance / length);
  if (IGraphicalResources* graphics = g_GraphicalResourceManager; graphics && m_instance != -1) {
    graphics->SetAllItems(m_instance, &m_position, &m_rotation, nullptr, nullptr);
    // Shown only when the owner allows firing and the weapon has not hidden it.
    graphics->SetVisible(m_instance, owner->IsFiringAllowed() && m_shown);
  }
}
