// The closing panel of the demo (entity type 1160, "Demo Screen"): a
// full-screen picture ((2, 3, 71), scale (4.256, 2.1504, 0.64)) with nine
// right-aligned lines of text (texts 3100141-3100149, half size, 20 apart
// from y 200 down; the first larger, at y 210), which the data set's
// picture leaves free (its "DEMO" label stands below them, whatever the
// language). It keeps the menus' input blocked (MSG_FE_BLOCK_INPUT at its
// making and every update) and ends the program (MSG_FE_QUIT) at the first
// update that finds the Escape key held.
//
// Changes from the plain design:
// - The texts are EntityRefs: a text the world already deleted (a purge) is
//   not touched.
#pragma once

#include <cstdint>

#include "entities/BaseEntity.h"
#include "entities/EntityRef.h"

class TextEntity;

class DemoScreenEntity : public BaseEntity {
 public:
  static constexpr int kTypeId = 1160;
  static constexpr uint32_t kPicture = 0x2030047;  // (2, 3, 71)
  static constexpr int kFirstText = 3100141;
  static constexpr int kLineCount = 9;
  static constexpr int kKeyEscape = 1;

  DemoScreenEntity();
  // Kills the texts.
  ~DemoScreenEntity() override;

  // Blocks the menus' input again; quits while Escape is held.
  void Update(int ms) override;
  const char* GetName() override;

  TextEntity* GetLine(int i) const;

 private:
  EntityRef m_lines[kLineCount];
};
