/*
 * Adds two red marker sprites beside a Button's face sprite and keeps them next to the button as
 * it moves. Both markers come from the marker sheet, showing frames 1 and 0. Each frame, the first
 * is placed kMarkerDy below and the second kMarkerDy above, both kMarkerDx along x. The markers
 * are deleted in Release and in the destructor; DeleteMarkers resets the handles to -1, so the
 * second call deletes nothing.
 */
#include "frontend/TwoSpriteButton.h"

#include "app/IGraphicalResources.h"
#include "tasks/EntityRegistry.h"

namespace {
BaseEntity* MakeTwoSpriteButton(int) { return new TwoSpriteButton(); }
const EntityRegistration c_registration({TwoSpriteButton::kTypeId}, &MakeTwoSpriteButton);
}  // namespace

TwoSpriteButton::TwoSpriteButton() {
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  if (!graphics) return;
  graphics->SetBin(kFace, kBin);
  graphics->SetBin(kMarker, kBin);
  graphics->CreateInstance(kFace, &m_instance);
  static const uint8_t kRed[4] = {255, 10, 40, 255};
  for (int i = 0; i < 2; ++i) {
    // A marker the manager cannot create is skipped, and its handle stays -1.
    if (!graphics->CreateInstance(kMarker, &m_markers[i])) continue;
    graphics->SetFrame(m_markers[i], i == 0 ? 1 : 0);
    graphics->SetColour(m_markers[i], kRed);
  }
}

TwoSpriteButton::~TwoSpriteButton() { DeleteMarkers(); }

void TwoSpriteButton::DeleteMarkers() {
  for (int32_t& marker : m_markers) {
    if (marker != -1 && g_GraphicalResourceManager) g_GraphicalResourceManager->DeleteInstance(marker);
    marker = -1;
  }
}

void TwoSpriteButton::Update(int ms) {
  Button::Update(ms);
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  // Without the first marker, neither marker is moved.
  if (m_markers[0] == -1 || !graphics) return;
  const ZVector3& p = m_position;
  graphics->SetPosition(m_markers[0], ZVector3(p.x + kMarkerDx, p.y - kMarkerDy, p.z));
  if (m_markers[1] != -1) graphics->SetPosition(m_markers[1], ZVector3(p.x + kMarkerDx, p.y + kMarkerDy, p.z));
}

void TwoSpriteButton::Release() {
  Button::Release();
  DeleteMarkers();
}
