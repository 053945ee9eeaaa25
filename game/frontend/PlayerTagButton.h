// A player's picture with the name tag under it (entity type 1518), on the
// character screen: one per player taking part, its frame the player's
// number (the front end passes the character number of MSG_FE_SET_PLAYER_TAG
// to the tag button whose frame is that message's player). An even frame
// puts the tag's markers on the right of the name, an odd one on the left.
// Built with the picture (2, 3, 33) at scale 0.5 and frame 0, its tag
// showing character 1; the first one of the run draws the picture in
// render bin 30 without depth writing.
#pragma once

#include <cstdint>

#include "frontend/Button.h"
#include "frontend/PlayerTag.h"

class PlayerTagButton : public Button {
 public:
  static constexpr int kTypeId = 1518;
  static constexpr uint32_t kPicture = 0x02030021;  // (2, 3, 33)
  static constexpr float kPictureScale = 0.5f;
  // The tag hangs this far below the picture.
  static constexpr float kTagDrop = 15.0f;

  PlayerTagButton();
  ~PlayerTagButton() override;

  // The Button's update, then the tag follows the picture.
  void Update(int ms) override;
  // The tag is cleared (its text killed, its sprites deleted), then the
  // Button's release.
  void Release() override;

  // The picture's frame (the player's number), the tag's markers by its
  // parity.
  void SetFrame(int n);
  // The tag shows character number n.
  void SetPlayer(int n);

  int GetFrame() const { return m_frame; }
  PlayerTag& GetTag() { return m_tag; }

 private:
  int32_t m_frame = 0;
  PlayerTag m_tag;
};
