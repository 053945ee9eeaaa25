// What the HUD's sprites share: they draw over the play field in their own
// render bin, with no depth test and no depth write.
#pragma once

#include <cstdint>

#include "app/IGraphicalResources.h"

inline void PrepareHudSprite(IGraphicalResources* graphics, uint32_t resource, int bin) {
  graphics->SetBin(resource, bin);
  graphics->SetDepthWrite(resource, false);
  graphics->SetDepthCheck(resource, false);
}
