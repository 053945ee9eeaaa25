// The palette side of the presentation program: the nearest-colour search
// over a palette, and the one program-wide shading table, which records the
// shading that scripts ask for and builds a remap of a palette to its
// shaded colours. Drawing does not apply the table: it is kept as data for
// the sprites that read it.
#pragma once

#include <array>
#include <cstdint>

#include "win/gdi.h"

// The index of the palette entry nearest to the colour (squared distance
// over red, green and blue) among entries first to end - 1; first -1 means
// 0 and end -1 means count. Ties keep the lower index; an exact match ends
// the search. Entries past count are not searched; -1 when no entry is.
int32_t NearestColour(const PALETTEENTRY* entries, int32_t count, uint8_t red, uint8_t green, uint8_t blue,
                      int32_t first = -1, int32_t end = -1);

class CShadowTable {
 public:
  CShadowTable();

  // The base remap back to the identity.
  void ResetBase();
  void SetShade(int32_t mode, int32_t redPercent, int32_t greenPercent, int32_t bluePercent);
  void SetChangeColor(int32_t index) { m_changeColor = index; }
  void ClearChangeColor() { m_changeColor = -1; }
  void SetTarget(int32_t lineLength, int32_t lines, int32_t flag);
  // With a shade mode of 0 or more: entry e of the shade remap, for e from
  // 10 to 245, becomes the entry among 10 to 244 nearest to entry e's colour
  // shaded by the percentages (each channel at most 255). Entries the
  // palette does not have are left as they are.
  void BuildShade(const PALETTEENTRY* entries, int32_t count);

  const std::array<uint8_t, 256>& BaseRemap() const { return m_base; }
  const std::array<uint8_t, 256>& ShadeRemap() const { return m_shade; }
  int32_t ShadeMode() const { return m_shadeMode; }
  int32_t RedPercent() const { return m_red; }
  int32_t GreenPercent() const { return m_green; }
  int32_t BluePercent() const { return m_blue; }
  int32_t ChangeColor() const { return m_changeColor; }
  int32_t TargetLineLength() const { return m_targetLineLength; }
  int32_t TargetLines() const { return m_targetLines; }
  int32_t TargetFlag() const { return m_targetFlag; }

 private:
  std::array<uint8_t, 256> m_base{};
  int32_t m_targetLineLength = 800;
  int32_t m_targetLines = 600;
  int32_t m_targetFlag = 1;
  std::array<uint8_t, 256> m_shade{};
  int32_t m_shadeMode = -1;
  int32_t m_red = 100;
  int32_t m_green = 100;
  int32_t m_blue = 100;
  int32_t m_changeColor = -1;
};

// The program's shading table, from start-up to exit.
CShadowTable& ShadowTable();
