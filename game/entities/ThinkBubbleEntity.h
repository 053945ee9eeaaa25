// The thought bubble over a player while an effect lasts on it (entity
// type 1654, "Think Bubble"): time stop, reversed controls, speed-up and
// double damage each show one with their picture. The Player Task creates
// it, calls Show (through the bubble's view IThinkBubble), calls Pop when the effect is about to end (the picture
// and the hit mark then blink) and kills it when the effect ends.
//
// The bubble follows the player's boat (MSG_GET_PLAYER_POSITION) 20 above
// it; its picture shows only while the bubble scales up ("scaleup"), its
// hit mark changes between light blue and white every 350 ms, and its
// "live" animation loops. No collision.
//
// Changes from the plain design:
// - "No picture" is the instance handle -1, as for every instance handle
//   (the design wrote 0, which is no "none" for the resource manager and
//   could name a live instance).
// - When no Player Task answers the position query, the bubble stays where
//   it is (the design read an unwritten buffer).
#pragma once

#include <cstdint>

#include "entities/BaseEntity.h"
#include "entities/IThinkBubble.h"

class ThinkBubbleEntity : public BaseEntity, public IThinkBubble {
 public:
  static constexpr int kTypeId = 1654;
  static constexpr uint32_t kBubbleResource = 0x20400B0;
  static constexpr uint32_t kHitMark = 0x20400B7;
  static constexpr int kPictureBin = 40;
  static constexpr int kHitMarkBin = 4;
  static constexpr uint8_t kLightBlue[4] = {167, 225, 243, 255};
  static constexpr uint8_t kWhite[4] = {255, 255, 255, 255};

  ThinkBubbleEntity();
  // Deletes the picture, the hit mark and the bubble.
  ~ThinkBubbleEntity() override;
  void Update(int ms) override;
  const char* GetName() override;

  // Starts the bubble over the side's player with the picture inside.
  void Show(int side, uint32_t pictureResource, uint32_t bubbleResource) override;
  // The bubble is about to go: picture and hit mark blink.
  void Pop() override { m_popping = 1; }

  int GetSide() const { return m_side; }
  bool IsPopping() const { return m_popping != 0; }
  bool ArePartsVisible() const { return m_partsVisible != 0; }
  bool IsColourLit() const { return m_colourLit != 0; }
  int32_t GetBubbleInstance() const { return m_bubbleInstance; }
  int32_t GetPictureInstance() const { return m_pictureInstance; }
  int32_t GetHitMarkInstance() const { return m_hitMarkInstance; }

 private:
  // Detaches and deletes a part, and forgets it.
  static void DeletePart(int32_t* instance);

  int32_t m_side = 0;
  uint8_t m_colourLit = 0;
  uint32_t m_blinkTimer = 0;
  uint32_t m_colourTimer = 0;
  uint8_t m_partsVisible = 0;
  uint8_t m_popping = 0;
  int32_t m_bubbleInstance = -1;
  int32_t m_pictureInstance = -1;
  int32_t m_hitMarkInstance = -1;
  int32_t m_liveHandle = -1;
  int32_t m_scaleUpHandle = -1;
};
