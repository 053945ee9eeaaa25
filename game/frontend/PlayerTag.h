// A player's name tag on the character screens (a plain class that lives
// inside its widget, not an entity): the name as a text entity, a coloured
// marker from the marker strip and a backing sprite beside the name.
//
// The tag index picks the marker's frame (strip (2, 3, 22), indices 0-7;
// above 7 the single sprite (2, 3, 42)) and the colour of the backing and
// the name (GetTagColour). A tag shows character number n (1-9) as tag
// index n - 1 with the name of game text 3100113 + n, visible only while
// character n is unlocked (bit n of game value 7000014).
//
// The text entity is the world's; the tag keeps it as an EntityRef and
// kills it when cleared (and so when it is destroyed), with the marker and
// the backing.
//
// Changes from the plain design:
// - GetTagColour gives 0, 0, 0, 0 for a negative index (the plain design
//   reads before its table), and SetMarker shows a negative index as frame
//   0 of the strip in that colour.
// - Character numbers outside 0-31 are never unlocked (the bit test would
//   shift past the value).
#pragma once

#include <cstdint>

#include "ZVector3.h"
#include "entities/EntityRef.h"

class TextEntity;

class PlayerTag {
 public:
  static constexpr uint32_t kMarkerStrip = 0x02030016;   // (2, 3, 22), frames 0-7
  static constexpr uint32_t kSingleMarker = 0x0203002A;  // (2, 3, 42)
  static constexpr uint32_t kBacking = 0x02030020;       // (2, 3, 32)
  static constexpr int kLastStripFrame = 7;
  static constexpr int kGameValueNames = 3100113;     // + character number
  static constexpr int kGameValueUnlocked = 7000014;  // bit per character number
  static constexpr float kTextScale = 0.175f;
  static constexpr float kSpriteScale = 0.4f;
  // The markers' place from the tag's position.
  static constexpr float kMarkerDx = 20.0f;
  static constexpr float kMarkerDy = 14.0f;

  PlayerTag() = default;
  // Clear.
  virtual ~PlayerTag();
  PlayerTag(const PlayerTag&) = delete;
  PlayerTag& operator=(const PlayerTag&) = delete;

  // Stores the side of the markers; makes the text (scale 0.175, centred,
  // "a" in transparent black at (-600, 600, 0)) and the hidden marker and
  // backing (scale 0.4) that the tag does not have yet.
  void Create(bool markersOnRight);
  // The name of character n, tag index n - 1, shown while n is unlocked.
  void SetPlayer(int n);
  // The marker of the tag index; the backing and the name's fill take the
  // index's colour.
  void SetMarker(int tagIndex);
  void SetText(const char* text);
  // Shown: the name's outline 0, 0, 0, 200; hidden: the name transparent.
  // Marker and backing shown or hidden.
  void SetVisible(bool shown);
  // The name at the position, marker and backing 20 to its right (or left)
  // and 14 up.
  void SetPosition(float x, float y, float z);
  void SetMarkersOnRight(bool right) { m_markersOnRight = right; }
  // Kills the text and deletes marker and backing.
  void Clear();

  // Red, green, blue, alpha of a tag index.
  static void GetTagColour(int tagIndex, uint8_t* rgba);

  TextEntity* GetText() const;
  int32_t GetMarker() const { return m_marker; }
  int32_t GetBacking() const { return m_backing; }
  const ZVector3& GetPosition() const { return m_position; }
  bool AreMarkersOnRight() const { return m_markersOnRight; }

 private:
  EntityRef m_text;
  int32_t m_marker = -1;
  int32_t m_backing = -1;
  ZVector3 m_position{0.0f, 0.0f, 0.0f};
  bool m_markersOnRight = false;
};
