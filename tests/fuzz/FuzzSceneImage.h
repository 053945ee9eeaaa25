// The scene library's image files as the resource manager reads them: the
// request handler, made by class id, reads the named file whole through the
// default storage and hands it to the loader its extension picks.
#pragma once

#include <string>

#include "FuzzEngine.h"
#include "FuzzSupport.h"
#include "IZResourceRequestHandler.h"
#include "IZuvmo.h"
#include "ZImage.h"

namespace zuvfuzz {

inline void LoadSceneImage(const char* fileName, const uint8_t* data, size_t size) {
  StartEngine();
  WriteFile(fileName, data, size);
  IZResourceRequestHandler* handler = nullptr;
  if (FAILED(ZuvGetZuvmo()->CreateInstance(CLSID_ZResourceRequestHandler,
                                           IID_IZResourceRequestHandler,
                                           reinterpret_cast<void**>(&handler))))
    return;
  ZImage* image = nullptr;
  if (SUCCEEDED(handler->LoadImage(fileName, &image)) && image) {
    // What a texture upload reads: every level's texels.
    const uint8_t* texels = image->m_Data.GetData();
    uint32_t sum = 0;
    for (uint32_t i = 0; i < image->m_Data.GetCount(); i += 61) sum += texels[i];
    asm volatile("" : : "r"(sum));
    image->Release();
  }
  handler->Release();
}

}  // namespace zuvfuzz
