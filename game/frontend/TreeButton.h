// The two animated trees that frame the menus (entity types 1513 left and
// 1514 right, "TreeButton"): a model that arrives from the side, wobbles
// (its clip played again each time it has ended) and leaves outwards,
// faster and faster, until it is beyond x = 500 or -500, where it is
// released. They belong to the front end's background set, which is not
// counted among a screen's widgets, and post no MSG_BUTTON_GONE. They
// stand still while the game is paused.
//
// Changes from the plain design:
// - The wobble clip plays once and ends (a negative last argument of
//   PlayAnimation queues it behind the clips playing; it does not repeat),
//   so Update plays it again when the manager reports it finished. A clip
//   the model lacks (its first play failed) is not asked for again every
//   frame.
#pragma once

#include <cstdint>

#include "ZVector3.h"
#include "frontend/Button.h"

class TreeButton : public Button {
 public:
  static constexpr int kLeftTypeId = 1513;
  static constexpr int kRightTypeId = 1514;
  static constexpr uint32_t kLeftModel = 0x1030002;
  static constexpr uint32_t kRightModel = 0x1030003;
  static constexpr int kModelBin = 25;
  static constexpr const char* kLeftWobble = "Left_Tree_Wobble";
  static constexpr const char* kRightWobble = "Right_Tree_WobbleSource";

  // The left or the right tree: its model turned and its wobble started,
  // at its start position with its arrive target, delays 0.
  explicit TreeButton(bool left);
  ~TreeButton() override;

  // Button::Update; the wobble again once it has ended; then the model
  // takes the position, rotation and scale vector.
  void Update(int ms) override;
  // Nothing: the trees stand still while the game is paused.
  void PausedUpdate(int ms) override;
  const char* GetName() override;
  // Velocity 0, then the Button's.
  void StartLeaving() override;
  // Only the alive flag (the model goes with the entity).
  void Release() override;
  // After the leave delay, x speeds up outwards (20 a second to the right;
  // 56 to the left) and the right tree tilts; released beyond |x| 500.
  void UpdateLeaving(int ms) override;

  bool IsLeft() const { return m_left; }
  int32_t GetWobble() const { return m_wobble; }
  const ZVector3& GetScaleVector() const { return m_scaleVector; }

 private:
  void PlayWobble();

  int32_t m_wobble = -1;
  ZVector3 m_scaleVector;
  const char* m_wobbleName;
  bool m_left;
};
