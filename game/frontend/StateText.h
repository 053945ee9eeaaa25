// An option chooser (entity type 1503, "State Text"): a text button that
// shows one of up to eight option texts. Left and right (up and down when
// vertical; select counts as right, or up) move the focus to the neighbour
// in that direction when there is one; otherwise they step the option,
// wrapping at both ends, play "MenuSelect" and post the select message with
// the option shown. An option without a text is not shown (the caption
// keeps the previous one). A label (a TitleButton the screen made) shows
// white with the focus and pale yellow without.
//
// Changes from the plain design:
// - Without options (count 0) nothing steps an option: the direction that
//   would change it plays nothing and posts nothing (the plain design takes
//   a modulo by zero), and SetOption does nothing; a neighbour still takes
//   the focus.
// - SetOption with an index at or above the count shows the last option
//   (and posts it) with one warning line: the values come from the save
//   game and were read out of bounds.
// - The label is an EntityRef, so a label the world deleted is not touched.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "entities/EntityRef.h"
#include "frontend/TextButton.h"

class TitleButton;

class StateText : public TextButton {
 public:
  static constexpr int kTypeId = 1503;
  static constexpr uint32_t kMaxOptions = 8;
  static constexpr uint8_t kLabelFocused[4] = {255, 255, 255, 255};
  static constexpr uint8_t kLabelUnfocused[4] = {240, 243, 187, 255};

  StateText();
  ~StateText() override;

  // TextButton::Update; the label's colour follows the focus.
  void Update(int ms) override;
  const char* GetName() override;
  Button* HandleInput(Message* message) override;

  // n options (n below 9: true); more keep 8 and give false.
  bool SetOptionCount(uint32_t count);
  // The option's text; false for an index at or above the count.
  bool SetOptionText(uint32_t index, const char* text);
  // The same with the text game value of the id; false (nothing changes)
  // when the id has no text.
  bool SetOptionTextId(uint32_t index, int textId);
  // The option becomes current, is shown, and the select message is posted
  // with it.
  void SetOption(uint32_t index);
  // The normal and the focus colour both; the option is shown again.
  void SetColours(const uint8_t* rgba);
  void SetHorizontal(bool horizontal) { m_horizontal = horizontal; }
  void SetLabel(TitleButton* label);

  uint32_t GetOptionCount() const { return m_count; }
  uint32_t GetOption() const { return m_current; }
  bool IsHorizontal() const { return m_horizontal; }
  TitleButton* GetLabel() const;

 protected:
  // The current option's text on the caption (bar centred, first font).
  void ShowOption();
  // SetOption with the int game value of the id (0 when it is missing).
  void SetOptionFromValue(int valueId);

 private:
  uint32_t m_count = 0;
  std::array<std::optional<std::string>, kMaxOptions> m_options;
  uint32_t m_current = 0;
  bool m_horizontal = true;
  EntityRef m_label;
};
