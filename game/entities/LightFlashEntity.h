// A short white flash of the whole screen (entity type 1139, "Light
// Flash"), as the meteor shower makes them: the full-screen overlay is
// nearly black (0, 0, 0, 230) for the first 100 ms, then white
// (255, 255, 255, 200) until 250 ms, when the flash ends.
//
// Only one flash shows at a time: a flash created while another is still
// counted clears its own alive flag at once and creates nothing. The count
// of flashes is shared by the class: construction adds one, the destructor
// takes one away, so a flash made after the last one was deleted shows
// again.
#pragma once

#include <cstdint>

#include "entities/BaseEntity.h"

class LightFlashEntity : public BaseEntity {
 public:
  static constexpr int kTypeId = 1139;
  static constexpr int kDarkMs = 100;
  static constexpr int kLifeMs = 250;
  static constexpr uint8_t kDarkColour[4] = {0, 0, 0, 230};
  static constexpr uint8_t kWhiteColour[4] = {255, 255, 255, 200};

  LightFlashEntity();
  ~LightFlashEntity() override;
  void Update(int ms) override;
  const char* GetName() override;

  int GetElapsed() const { return m_elapsed; }
  // The flashes constructed and not yet deleted.
  static int GetLiveCount() { return c_liveCount; }
  // Program start: no flash counted.
  static void ResetStatics() { c_liveCount = 0; }

 private:
  int32_t m_elapsed = 0;

  static int c_liveCount;
};
