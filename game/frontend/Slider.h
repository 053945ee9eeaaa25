// A level from 0 to 5 shown as a row of five bars (entity type 1504,
// "Slider"): the volume settings. Right and left change the level by one
// ("MenuDuff" when it changed) and post the select message with the level
// every time; up and down move the focus to the neighbour above or below.
// Bar i ("Images\slider.tga", frame i) stands 18 x the pulse scale to the
// right of the one before; the level's bars are bright, the rest dark.
// The pulse scale grows to 1.4 while the slider has the focus and shrinks
// back to 1 without it. A label (a TitleButton the screen made) shows white
// with the focus and pale yellow without; the slider lets go of it when it
// starts leaving. The first slider of the run sets the bars' render bin.
//
// Changes from the plain design:
// - SetValue clamps the level to 0..5: the level comes from the save game
//   (the effects level x 5) and goes on to the volume setters, which must
//   not see a negative or larger level.
// - The label is an EntityRef, so a label the world deleted is not touched.
// - The bars below the level are bright and the rest dark (the plain design
//   has it the other way round, so a full level showed five dark bars).
#pragma once

#include <cstdint>

#include "entities/EntityRef.h"
#include "frontend/Button.h"

class TitleButton;

class Slider : public Button {
 public:
  static constexpr int kTypeId = 1504;
  static constexpr uint32_t kBarSprite = 0x2030029;  // "Images\slider.tga"
  static constexpr int kBarBin = 41;
  static constexpr int kBarCount = 5;
  static constexpr int kMaxValue = 5;
  static constexpr float kBarSpacing = 18.0f;
  static constexpr float kLargestPulse = 1.4f;
  static constexpr uint8_t kDarkBar[4] = {87, 47, 14, 255};
  static constexpr uint8_t kBrightBar[4] = {191, 139, 14, 255};
  static constexpr uint8_t kLabelFocused[4] = {255, 255, 255, 255};
  static constexpr uint8_t kLabelUnfocused[4] = {240, 243, 187, 255};

  // Level 0, pulse scale (the value field) 1, no label; the five bars.
  Slider();
  // Deletes the bars.
  ~Slider() override;

  // Button::Update, the pulse, then the bars and the label's colour.
  void Update(int ms) override;
  const char* GetName() override;
  Button* HandleInput(Message* message) override;
  // Button::StartLeaving; the label is let go.
  void StartLeaving() override;

  // The level, clamped to 0..5; nothing is posted.
  void SetValue(int32_t value);
  int32_t GetValue() const { return m_level; }
  void SetLabel(TitleButton* label);
  TitleButton* GetLabel() const;
  int32_t GetBar(int i) const { return m_bars[i]; }

 private:
  // The level moves by delta within 0..5: "MenuDuff" when it moved; the
  // select message is posted with the level either way.
  void Step(int delta);

  int32_t m_bars[kBarCount] = {-1, -1, -1, -1, -1};
  int32_t m_level = 0;
  EntityRef m_label;
};
