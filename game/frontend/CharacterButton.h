// A character's 3D model on a front-end screen (entity type 1502): the
// model of the character type set with SetCharacter grows from nothing to
// scale 0.3 in one second and plays its "Idle1" clip. Built at (0, 0, 0)
// with scale 0.26 and the first character's model (1, 12, 1). The front
// end shows the character it cycles through (15029 and 15030) on the
// CharacterButton of its slot 6.
//
// Only two characters have models: 1201 (1, 12, 1) and 1208 (1, 13, 1);
// any other type leaves the button without one.
//
// Changes from the plain design:
// - The growth stops at 0.3 instead of overshooting it for one frame.
// - Without a model no clip is asked for (the plain design asks anyway and
//   the manager logs the unknown handle).
#pragma once

#include <cstdint>

#include "frontend/Button.h"

class CharacterButton : public Button {
 public:
  static constexpr int kTypeId = 1502;
  static constexpr uint32_t kFirstModel = 0x010C0001;   // (1, 12, 1): character 1201
  static constexpr uint32_t kSecondModel = 0x010D0001;  // (1, 13, 1): character 1208
  static constexpr float kStartScale = 0.26f;
  static constexpr float kFullScale = 0.3f;
  // Scale units a second.
  static constexpr float kGrowth = 0.3f;
  static constexpr const char* kIdleClip = "Idle1";

  CharacterButton();
  ~CharacterButton() override;

  // The scale grows towards 0.3 and the model takes it on every axis; then
  // the Button's update.
  void Update(int ms) override;
  // Not alive; the model goes with the entity.
  void Release() override;

  // The model of the character type (none for a type without one), grown
  // again from 0, playing "Idle1" once.
  void SetCharacter(int characterType);

  int32_t GetAnimation() const { return m_animation; }

 private:
  int32_t m_animation = -1;
};
