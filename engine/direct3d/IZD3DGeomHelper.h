// The geometry helper of the Direct3D renderer: the scene library's
// IZGeomHelper (ZGeomHelper.h) doing its work on the vertex and index
// buffers the renderer made for custom triangle sets. It answers the scene
// library's interface id and the renderer's own, both as IZGeomHelper:
//
//   IZGeomHelper* helper = nullptr;
//   ZuvGetZuvmo()->CreateInstance(CLSID_ZD3DGeomHelper, IID_IZGeomHelper,
//                                 reinterpret_cast<void**>(&helper));
//   helper->SetDevice(screen->GetDevice());
//   void* data; uint8_t offset; uint32_t stride, count;
//   helper->GetComponentData(shape, code, &data, &offset, &stride, &count);
//   ... write count components of stride bytes from data + offset ...
//   helper->ReleaseComponentData(shape, code);
//
// This header only declares interfaces: code that includes it does not
// link against ZRenderDLL.
#pragma once

#include "ZGeomHelper.h"
#include "ZuvGuid.h"

inline constexpr CLSID CLSID_ZD3DGeomHelper = ZuvGuid("22A2FDB9-55E5-4C85-A7FA-0C4AE3AE81DD");
inline constexpr IID IID_IZD3DGeomHelper = ZuvGuid("9578354C-EF8B-4CE6-9746-056F93F24D9A");
