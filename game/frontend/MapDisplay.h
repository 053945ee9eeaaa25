// The campaign map's picture (entity type 1519, "Button"): the map
// ((2, 3, 4)) filling the screen at z -299, with three twinkles and five
// puffs of smoke. A twinkle ((2, 3, 47)) steps every 120 ms: it appears at
// one of seven spots (rand() mod 7 of the platform runtime) with frame 0,
// shows frames 1, 2 and 3, then hides for a step and starts again. A puff
// ((2, 2, 35)) rises from (-5, 26, 11) for 6620 to 7819 ms (a random
// lifetime), drifting right with a random jitter, fading from opaque to
// transparent while it grows from 0.5 to 2.0; the five start 1324 ms apart.
// The map leaves at once when the screen changes (MSG_BUTTON_GONE, not
// alive). The first map of the run puts the twinkles into render bin 3 and
// the smoke into bin 10.
//
// The keys line (ShowKeys, which the map screen calls): along the bottom,
// the keys the map takes, named as CONTROL OPTIONS names them, from player
// 1's bindings, in three parts side by side: "<left>/<right>/<up>/<down>:
// CHOOSE A ROUTE", "<fire>: SAIL" and "<Escape>: BACK", the words in the
// game's language (texts 3100150, 3100151, 3000061), white on a black
// outline, shrunk together to fit the screen. The menus take the players'
// keys, so a key moved in CONTROL OPTIONS is the key named; the line
// leaves with the map.
//
// Changes from the plain design:
// - A keys line of the map's own (the plain design has none): the map
//   picture names no keys, so that the line names the keys that work after
//   a player moved them (a picture named Return after fire moved to Space).
// - The jitter is computed in floating point, (rand() mod j) / j x 10; in
//   integers it is always 0.
// - A puff that starts (again) is drawn opaque at once, as its fading
//   rule gives at the start; a restarted puff kept the transparency of its
//   end until its next step.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "entities/EntityRef.h"
#include "frontend/Button.h"

class TextEntity;

class MapDisplay : public Button {
 public:
  static constexpr int kTypeId = 1519;
  static constexpr uint32_t kMap = 0x2030004;       // (2, 3, 4)
  static constexpr uint32_t kTwinkle = 0x203002F;   // (2, 3, 47)
  static constexpr uint32_t kSmoke = 0x2020023;     // (2, 2, 35)
  static constexpr int kTwinkleCount = 3;
  static constexpr int kPuffCount = 5;
  static constexpr int kTwinkleStepMs = 120;
  static constexpr float kPuffStartScale = 0.5f;
  // The keys line: the words, player 1's bindings (press) of the map's
  // controls, the place (centred) and the widest it may be, in text units.
  static constexpr int kChooseRouteText = 3100150;
  static constexpr int kSailText = 3100151;
  static constexpr int kBackText = 3000061;
  static constexpr int kLeftBinding = 5002, kRightBinding = 5004, kUpBinding = 5006, kDownBinding = 5008;
  static constexpr int kFireBinding = 5000;
  static constexpr int32_t kEscapeKey = 1;
  static constexpr int kKeysParts = 3;
  static constexpr float kKeysY = -214.0f;
  static constexpr float kKeysZ = 0.0f;
  static constexpr float kKeysScale = 0.5f;
  static constexpr float kKeysGap = 64.0f;      // between the parts, at scale 1
  static constexpr float kKeysWidest = 560.0f;  // the whole line

  struct Twinkle {
    int32_t phase = 0;
    int32_t sprite = -1;
    int32_t timer = 0;
  };
  struct SmokePuff {
    ZVector3 position{0.0f, 0.0f, 0.0f};
    int32_t sprite = -1;
    int32_t timeLeft = 0;
    int32_t lifetime = 0;
    float riseSpeed = 0.0f;
    float driftSpeed = 0.0f;
    int32_t jitter = 0;
  };
  // Where a twinkle appears.
  static constexpr float kSpots[7][2] = {{-100, 126}, {52, 120}, {-203, 14}, {113, -64},
                                         {-134, -153}, {73, -174}, {226, -86}};

  MapDisplay();
  // Deletes the twinkles and the puffs' sprites.
  ~MapDisplay() override;

  // Button::Update, the twinkles, then the puffs.
  void Update(int ms) override;
  // Deletes the map, the twinkles and the keys line, MSG_BUTTON_GONE, not
  // alive.
  void StartLeaving() override;

  // Shows the keys line (again, with the bindings as they are now).
  void ShowKeys();
  // The keys line's parts: player 1's keys of the map's controls and the
  // words, as the Input Task names the keys (MSG_INPUT_GET_CONTROL_NAME).
  static std::array<std::string, kKeysParts> KeysLine();
  TextEntity* GetKeys(int part) const;

  const Twinkle& GetTwinkle(int i) const { return m_twinkles[i]; }
  const SmokePuff& GetPuff(int i) const { return m_puffs[i]; }

 private:
  void StepTwinkle(Twinkle& twinkle);
  void StartPuff(SmokePuff& puff);
  void UpdatePuff(SmokePuff& puff, int ms);

  Twinkle m_twinkles[kTwinkleCount];
  SmokePuff m_puffs[kPuffCount];
  EntityRef m_keys[kKeysParts];
};
