// One entry of the language carousel (a plain object that its ListButton
// owns, not an entity): a picture with a caption above it (a text entity,
// type 1124, centred) and two arrows ("Images\arrows.tga", (2, 3, 14),
// frames 0 and 1, in 178, 70, 0) beside it. The item slides towards its
// target (a twentieth of the remaining way per 10 ms): the centre
// (0, 0, 10), or the left (-500, 0, 200) or right (500, 0, 200), which it
// jumps to at once. The caption stands at (-x, y + 85, z) of the item.
//
// Changes from the plain design:
// - The caption is an EntityRef: a caption the world already deleted (a
//   purge) is not touched.
#pragma once

#include <cstdint>

#include "ZVector3.h"
#include "entities/EntityRef.h"

class TextEntity;

class ListItem {
 public:
  static constexpr uint32_t kArrows = 0x203000E;  // (2, 3, 14)
  static constexpr uint8_t kArrowColour[4] = {178, 70, 0, 255};
  enum Place : int32_t { kLeft = 0, kCentre = 1, kRight = 2 };

  // The caption and the arrows, off to the left.
  ListItem();
  // Deletes the picture and the arrows and kills the caption.
  virtual ~ListItem();
  ListItem(const ListItem&) = delete;
  ListItem& operator=(const ListItem&) = delete;

  // A new picture of the resource, the value, and the caption's text;
  // picture and caption are placed at once.
  void Set(uint32_t picture, int32_t value, const char* caption);
  // Left and right set the target and jump there; the centre is slid to.
  void MoveLeft();
  void MoveRight();
  void MoveCentre();
  // One frame of the slide; the picture, caption and arrows follow.
  void Update(int ms);
  // The arrow is shown when hide is false.
  void HideLeftArrow(bool hide);
  void HideRightArrow(bool hide);
  // Picture, arrows and caption go off screen, to (800, 800, 0).
  void Hide();

  int32_t GetValue() const { return m_value; }
  int32_t GetPlace() const { return m_place; }
  const ZVector3& GetPosition() const { return m_position; }
  const ZVector3& GetTarget() const { return m_target; }
  int32_t GetPicture() const { return m_picture; }
  int32_t GetLeftArrow() const { return m_leftArrow; }
  int32_t GetRightArrow() const { return m_rightArrow; }
  TextEntity* GetCaption() const;
  // (-x, y + 85, z) of the item's position.
  ZVector3 CaptionPosition() const;

 private:
  void PlaceParts();
  void Move(const ZVector3& target, Place place, bool jump);

  EntityRef m_caption;
  ZVector3 m_position{-500.0f, 0.0f, 200.0f};
  int32_t m_picture = -1;
  int32_t m_value = 0;
  ZVector3 m_target{-500.0f, 0.0f, 200.0f};
  int32_t m_leftArrow = -1;
  int32_t m_rightArrow = -1;
  int32_t m_place = kLeft;
};
