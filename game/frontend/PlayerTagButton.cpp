/*
 * A character-screen button that pairs a picture sprite with a PlayerTag it owns. The constructor
 * builds the tag with its markers on the right, showing character 1. Update keeps the tag under
 * the picture, SetFrame switches the tag's side by the frame's parity, and Release clears the tag
 * before the Button's release.
 */
#include "frontend/PlayerTagButton.h"

#include "app/IGraphicalResources.h"
#include "frontend/FrontendState.h"
#include "tasks/EntityRegistry.h"

namespace {
BaseEntity* MakePlayerTagButton(int) { return new PlayerTagButton(); }
// The static registration object maps kTypeId to the factory; the factory ignores its int
// argument.
const EntityRegistration c_registration({PlayerTagButton::kTypeId}, &MakePlayerTagButton);
}  // namespace

PlayerTagButton::PlayerTagButton() {
  if (IGraphicalResources* graphics = g_GraphicalResourceManager) {
    // The bin and depth-write settings are applied only when FrontendState::First answers true for
    // this key.
    if (FrontendState::First(FrontendState::kPlayerTagButtonBins)) {
      graphics->SetBin(kPicture, 30);
      graphics->SetDepthWrite(kPicture, false);
    }
    if (graphics->CreateInstance(kPicture, &m_instance)) graphics->SetFrame(m_instance, 0);
  }
  m_value = kPictureScale;
  m_scale = ZVector3(kPictureScale, kPictureScale, kPictureScale);
  m_tag.Create(true);
  m_tag.SetPlayer(1);
  m_tag.SetVisible(true);
}

PlayerTagButton::~PlayerTagButton() = default;

void PlayerTagButton::SetFrame(int n) {
  m_frame = n;
  if (m_instance != -1 && g_GraphicalResourceManager)
    g_GraphicalResourceManager->SetFrame(m_instance, static_cast<uint8_t>(n));
  // Example: frame 2 puts the markers on the right, frame 3 on the left.
  m_tag.SetMarkersOnRight(n % 2 == 0);
  const ZVector3 at = m_tag.GetPosition();
  // Re-applying the stored position moves the sprites to the new side at once instead of waiting
  // for Update.
  m_tag.SetPosition(at.x, at.y, at.z);
}

void PlayerTagButton::SetPlayer(int n) { m_tag.SetPlayer(n); }

void PlayerTagButton::Update(int ms) {
  Button::Update(ms);
  // Example: a picture at y = 100 puts the tag at y = 85.
  m_tag.SetPosition(m_position.x, m_position.y - kTagDrop, m_position.z);
}

void PlayerTagButton::Release() {
  m_tag.Clear();
  Button::Release();
}
