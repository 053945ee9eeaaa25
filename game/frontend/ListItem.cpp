/*
 * A carousel entry that owns a picture instance, two arrow instances and a caption text entity,
 * and keeps a position that eases toward a target. The Move helpers set the target and either jump
 * there or leave Update to slide the item. PlaceParts then moves the picture, arrows and caption
 * to follow the position. A handle of -1 means none, and the destructor deletes each live handle
 * and kills the caption.
 */
#include "frontend/ListItem.h"

#include "app/IGraphicalResources.h"
#include "frontend/TextEntity.h"
#include "frontend/WidgetParts.h"
#include "tasks/Task.h"

ListItem::ListItem() {
  if (auto* caption = dynamic_cast<TextEntity*>(CreateEntity(TextEntity::kTypeId))) {
    caption->SetAlignment(TextEntity::kAlignCentre);
    m_caption = EntityRef(caption);
  }
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  if (!graphics) return;
  // The left arrow gets frame 0 and the right frame 1. An arrow whose instance is not created
  // stays -1, and every later use checks for that.
  for (int32_t* arrow : {&m_leftArrow, &m_rightArrow}) {
    if (!graphics->CreateInstance(kArrows, arrow)) continue;
    graphics->SetFrame(*arrow, arrow == &m_leftArrow ? 0 : 1);
    graphics->SetColour(*arrow, kArrowColour);
  }
}

ListItem::~ListItem() {
  if (IGraphicalResources* graphics = g_GraphicalResourceManager) {
    for (int32_t handle : {m_picture, m_leftArrow, m_rightArrow})
      if (handle != -1) graphics->DeleteInstance(handle);
  }
  KillPart(m_caption);
}

TextEntity* ListItem::GetCaption() const { return m_caption.Get<TextEntity>(); }

// The caption's x is mirrored: an item at x 500 has its caption at x -500, while at the centre
// both stand at 0.
ZVector3 ListItem::CaptionPosition() const { return ZVector3(-m_position.x, m_position.y + 85.0f, m_position.z); }

void ListItem::Set(uint32_t picture, int32_t value, const char* text) {
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  if (graphics) {
    // Any earlier picture is deleted first, so calling Set again replaces the instance.
    if (m_picture != -1) graphics->DeleteInstance(m_picture);
    m_picture = -1;
    graphics->CreateInstance(picture, &m_picture);
  }
  m_value = value;
  TextEntity* caption = GetCaption();
  if (caption) caption->SetText(text, 0, 1.0f);
  if (graphics && m_picture != -1) graphics->SetPosition(m_picture, m_position);
  if (caption) caption->SetPosition(CaptionPosition());
}

void ListItem::Move(const ZVector3& target, Place place, bool jump) {
  m_target = target;
  m_place = place;
  if (jump) m_position = target;
}

void ListItem::MoveLeft() { Move(ZVector3(-500.0f, 0.0f, 200.0f), kLeft, true); }
void ListItem::MoveRight() { Move(ZVector3(500.0f, 0.0f, 200.0f), kRight, true); }
void ListItem::MoveCentre() { Move(ZVector3(0.0f, 0.0f, 10.0f), kCentre, false); }

void ListItem::Update(int ms) {
  // The rate is 0.005 per ms, so a 10 ms frame covers a twentieth of the remaining distance; for
  // example, x going from 0 toward 500 moves by 25.
  const float rate = static_cast<float>(ms) * 5.0f * 0.001f;
  m_position.x += (m_target.x - m_position.x) * rate;
  m_position.y += (m_target.y - m_position.y) * rate;
  m_position.z += (m_target.z - m_position.z) * rate;
  PlaceParts();
}

void ListItem::PlaceParts() {
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  if (graphics) {
    if (m_picture != -1) graphics->SetPosition(m_picture, m_position);
    if (m_rightArrow != -1)
      graphics->SetPosition(m_rightArrow, m_position + ZVector3(90.0f, 0.0f, 0.0f));
    if (m_leftArrow != -1)
      graphics->SetPosition(m_leftArrow, m_position - ZVector3(90.0f, 0.0f, 0.0f));
  }
  if (TextEntity* caption = GetCaption()) caption->SetPosition(CaptionPosition());
}

void ListItem::HideLeftArrow(bool hide) {
  if (m_leftArrow != -1 && g_GraphicalResourceManager) g_GraphicalResourceManager->SetVisible(m_leftArrow, !hide);
}

void ListItem::HideRightArrow(bool hide) {
  if (m_rightArrow != -1 && g_GraphicalResourceManager)
    g_GraphicalResourceManager->SetVisible(m_rightArrow, !hide);
}

void ListItem::Hide() {
  // The parts are moved away rather than deleted, so the handles stay for the destructor to
  // delete.
  const ZVector3 away(800.0f, 800.0f, 0.0f);
  if (IGraphicalResources* graphics = g_GraphicalResourceManager) {
    for (int32_t handle : {m_picture, m_leftArrow, m_rightArrow})
      if (handle != -1) graphics->SetPosition(handle, away);
  }
  if (TextEntity* caption = GetCaption()) caption->SetPosition(away);
}
