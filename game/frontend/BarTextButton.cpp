/*
 * Builds the game-type screen's " VS" text button and keeps its two pictures posed around the
 * caption. The constructor sets render bins on the first button of the run, creates both picture
 * instances and sets the caption. Update lets TextButton move the button first, then places the
 * pictures from the button's position, m_value as a pulse scale and m_bobPhase. UseFirstFrame and
 * UseSecondFrame switch only the right picture. Release and the destructor both go through
 * DeletePictures, which resets each handle to -1, so a second call deletes nothing.
 */
#include "frontend/BarTextButton.h"

#include <cmath>

#include "app/IGraphicalResources.h"
#include "frontend/FrontendState.h"
#include "frontend/MenuText.h"
#include "tasks/EntityRegistry.h"

namespace {
BaseEntity* MakeBarTextButton(int) { return new BarTextButton(); }
const EntityRegistration c_registration({BarTextButton::kTypeId}, &MakeBarTextButton);

constexpr uint32_t kEmptySlot = 0x203000F;
constexpr uint32_t kArrows = 0x203000E;
constexpr uint32_t kFullSlot = 0x2030010;
}  // namespace

BarTextButton::BarTextButton() {
  if (IGraphicalResources* graphics = g_GraphicalResourceManager) {
    if (FrontendState::First(FrontendState::kBarTextButtonBins)) {
      graphics->SetBin(kEmptySlot, 31);
      graphics->SetBin(kPicture, 41);
      graphics->SetBin(kArrows, 41);
      graphics->SetBin(kFullSlot, 32);
    }
    const ZVector3 scale(kPictureScale, kPictureScale, kPictureScale);
    // A picture whose instance cannot be created stays -1, and every later use checks for that;
    // the left starts on frame 0 and the right on frame 1.
    for (int32_t* picture : {&m_left, &m_right}) {
      if (!graphics->CreateInstance(kPicture, picture)) continue;
      graphics->SetFrame(*picture, picture == &m_left ? 0 : 1);
      graphics->SetScale(*picture, scale);
    }
  }
  SetText(" VS", MenuText::kBarCentred, 0);
}

BarTextButton::~BarTextButton() { DeletePictures(); }

void BarTextButton::DeletePictures() {
  for (int32_t* picture : {&m_left, &m_right}) {
    if (*picture != -1 && g_GraphicalResourceManager) g_GraphicalResourceManager->DeleteInstance(*picture);
    *picture = -1;
  }
}

void BarTextButton::UseFirstFrame() {
  if (m_right != -1 && g_GraphicalResourceManager) g_GraphicalResourceManager->SetFrame(m_right, 0);
}

void BarTextButton::UseSecondFrame() {
  if (m_right != -1 && g_GraphicalResourceManager) g_GraphicalResourceManager->SetFrame(m_right, 1);
}

void BarTextButton::Update(int ms) {
  TextButton::Update(ms);
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  // If the base update released the button, its pictures are already deleted, so nothing is
  // placed.
  if (!IsAlive() || !graphics) return;
  const float p = m_value;
  // With m_value 1 the tilt is (1 - 0.8) x 2.4 - 0.3 = 0.18; the right picture takes -0.18, so the
  // two lean as mirror images.
  const float tilt = (p - 0.8f) * 2.4f - 0.3f;
  const ZVector3 centre = m_position + ZVector3(0.0f, 0.0f, 0.4f * std::sin(m_bobPhase) + 1.0f);
  const ZVector3 scale(p * kPictureScale, p * kPictureScale, p * kPictureScale);
  if (m_left != -1) {
    // With m_value 1 the pictures stand 50 units either side of the centre; spacing and scale
    // shrink together as the value falls.
    const ZVector3 at = centre - ZVector3(50.0f * p, 0.0f, 0.0f);
    const ZVector3 turn(0.0f, 0.0f, tilt);
    graphics->SetAllItems(m_left, &at, &turn, &scale, nullptr);
  }
  if (m_right != -1) {
    const ZVector3 at = centre + ZVector3(50.0f * p, 0.0f, 0.0f);
    const ZVector3 turn(0.0f, 0.0f, -tilt);
    graphics->SetAllItems(m_right, &at, &turn, &scale, nullptr);
  }
}

void BarTextButton::Release() {
  if (m_instance != -1) {
    if (g_GraphicalResourceManager) g_GraphicalResourceManager->DeleteInstance(m_instance);
    m_instance = -1;
  }
  DeletePictures();
  TextButton::Release();
}
