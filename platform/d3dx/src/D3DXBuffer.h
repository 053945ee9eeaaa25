// Buffers handed out by the assembler.
#pragma once

#include <cstddef>

#include "win/d3dx8.h"

namespace zwin_d3dx {

// A buffer with a copy of `size` bytes of `data` (zeros when `data` is null).
HRESULT MakeBuffer(const void* data, size_t size, ID3DXBuffer** buffer);

}  // namespace zwin_d3dx
