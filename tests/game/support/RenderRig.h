// The renderer of the game's OpenGL tests, made by class id as the game's
// 3D creation makes it (the test programs link neither the renderer nor its
// classes), in a small window on SDL's offscreen driver: the screen, window
// and context; the draw, resolve and compile actions and the geometry
// helper in a render-services record; an attribute-sharing action; and a
// camera on the z axis looking at the origin, whose frames the rig draws
// from a root and reads back.
//
//   RenderRig rig(64, 64);
//   ASSERT_TRUE(rig.IsReady());
//   GraphicalResourceManager manager;
//   manager.Init(root, &rig.services, rig.sharing);
//   std::vector<DWORD> pixels = rig.Frame(root);
//
// The caller points the engine's home at the renderer first (ZuvPlugInHome)
// and lets go of what it made from the rig before the rig goes.
#pragma once

#include <cstdint>
#include <vector>

#include "IZD3DCompileAction.h"
#include "IZD3DContext.h"
#include "IZD3DDrawAction.h"
#include "IZD3DGeomHelper.h"
#include "IZD3DResolveZUVShadersAction.h"
#include "IZD3DScreen.h"
#include "IZD3DWindow.h"
#include "IZOptimizeAttributesAction.h"
#include "ZBoundAction.h"
#include "ZCamera.h"
#include "ZCullSortAction.h"
#include "ZuvPtr.h"
#include "app/RenderServices.h"
#include "win/d3d8.h"

class ZGroup;

class RenderRig {
 public:
  // The game's camera at (0, 0, 50) looking at the origin through the view
  // window given (at distance 1): by default a quarter turn across both
  // ways, near 1, far 200.
  RenderRig(int width, int height, const ZFrustum& view = ZFrustum(-1, 1, -1, 1, 1, 200, false));
  ~RenderRig();
  RenderRig(const RenderRig&) = delete;
  RenderRig& operator=(const RenderRig&) = delete;

  bool IsReady() const { return m_ready; }
  // Sorts into the game's bins: 47, of which 46 (where hidden groups wait)
  // is never drawn. False when the cull-sort action refuses.
  bool UseGameBins();
  // A root as the game's ("Root Node"), whose fixed bound lies inside the
  // view, so that nothing below it is culled.
  static ZuvPtr<ZGroup> GameRoot();
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  // Draws one frame of the root on the clear colour (0xAARRGGBB) and
  // reads it back, rows from the top (width x height pixels, all 0 when the
  // frame fails).
  std::vector<DWORD> Frame(ZGroup* root, DWORD clear = kSky);

  static constexpr DWORD kSky = 0xFF2DA6FF;  // the game's clear colour

  ZuvPtr<IZD3DScreen> screen;
  ZuvPtr<IZD3DWindow> window;
  ZuvPtr<IZD3DContext> context;
  ZuvPtr<IZD3DDrawAction> draw;
  ZuvPtr<IZD3DResolveZUVShadersAction> resolve;
  ZuvPtr<IZD3DCompileAction> compile;
  ZuvPtr<IZGeomHelper> geometry;
  ZuvPtr<IZOptimizeAttributesAction> sharing;
  ZuvPtr<IZBoundAction> bound;
  ZuvPtr<IZCullSortAction> cull;
  ZuvPtr<IZCamera> camera;
  RenderServices services;

 private:
  int m_width;
  int m_height;
  bool m_ready = false;
};

// Whether each colour channel of 0xAARRGGBB is within `tolerance` of the
// expected.
bool NearColour(DWORD pixel, DWORD expected, int tolerance = 2);
