// The game's renderer for programs that link no plug-in (the demo scene
// test and the frame-rate benchmark). The engine's home is a temporary
// folder whose "bin" folder holds ZRenderDLL and ZProcDLL; every object is
// made by class id as the game's 3D creation makes it (screen, window,
// context, draw action, shader-resolution action, geometry helper, the
// game's default render states, camera and cull-sort action), and each
// frame is drawn as the game draws one. Effect files are written into the
// home's "ZEF" folder, which the resolution action reads.
//
//   ZuvInitialize(0);
//   PlugInRenderer renderer(ZUV_BIN_FOLDER);   // the build's bin folder
//   std::string failed = renderer.Open(640, 480);
//   renderer.WriteEffect("LIT", kLitEffect);
//   ZuvPtr<ZShape> quad = renderer.EffectQuad("LIT", corners, normal, material, map);
//   renderer.GatherLights(root);
//   renderer.Frame(root, overlay, clearColour);
//   renderer.Close();
//   ZuvCleanup();
//
// The camera is the game's (ZCamera with the game's perspective frustum,
// 1.28 x 0.96 at the near distance 1, far 1000) at the origin looking down
// -z with y up. Its depths run from -1 to 1 and Direct3D clips those below
// 0, so nothing nearer than about 2 is drawn.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "IZD3DContext.h"
#include "IZD3DDrawAction.h"
#include "IZD3DResolveZUVShadersAction.h"
#include "IZD3DScreen.h"
#include "IZD3DWindow.h"
#include "ZAttribute.h"
#include "ZBoundAction.h"
#include "ZCamera.h"
#include "ZCullSortAction.h"
#include "ZGatherSceneAction.h"
#include "ZGeomHelper.h"
#include "ZNode.h"
#include "ZScene.h"
#include "ZShape.h"
#include "ZSimpleShader.h"
#include "ZTextureStage.h"
#include "ZUVShadedGeomHelper.h"
#include "ZuvPlugInHome.h"
#include "ZuvPtr.h"

class ZAttribute;
class ZTextureMap;

namespace rendertest {

// A new container of class T, held.
template <class T>
ZuvPtr<T> New() {
  return ZuvPtr<T>(ZuvCreateContainer<T>());
}

// A group whose matrix scales the child by `scale` and moves it to `at`.
ZuvPtr<ZGroup> Placed(const ZVector3& at, float scale, ZNode* child);

// What quads of the effect kLitEffect are drawn with: a white material
// that takes no ambient light, and the map of QuarterImage's four colours
// for the effect's texture; nulls when they cannot be made.
struct LitQuadLook {
  ZuvPtr<ZMaterial> material;
  ZuvPtr<ZTextureMap> map;
};
LitQuadLook MakeLitQuadLook();

// The shader of procedural shapes: a simple shader with culling off (their
// triangles are not all wound one way: the fixed box's all face into it,
// the sphere's face in and out in turn), lit by the emissive colour alone,
// or unlit (white) when there is none; `cull` gives another cull mode.
ZuvPtr<ZSimpleShader> ProceduralShader(const ZColor4f* emissive, CullMode cull = kCullModeOff);
// A shape of a procedural geometry class, made by class id, under the
// shader; null when the class cannot be made.
ZuvPtr<ZShape> ProceduralShape(REFCLSID clsid, ZShader* shader);

// The game's projection: the frustum at the near distance.
constexpr float kFrustumHalfWidth = 0.64f, kFrustumHalfHeight = 0.48f;

class PlugInRenderer {
 public:
  // The home; nothing is made yet.
  explicit PlugInRenderer(const std::string& binFolder);
  ~PlugInRenderer();
  PlugInRenderer(const PlugInRenderer&) = delete;
  PlugInRenderer& operator=(const PlugInRenderer&) = delete;

  // Points the engine (started) at the home and makes the renderer of a
  // window of width x height. "" when it is up, else what failed.
  std::string Open(int width, int height);
  // Releases everything made (also done by the destructor). The engine
  // keeps the plug-ins loaded.
  void Close();

  // Writes the effect file "<name>.zef" where the resolution action looks.
  bool WriteEffect(const std::string& name, const std::string& text);
  // A quad of the effect: corners lower left, lower right, upper left and
  // upper right, at texture coordinates (0, 0), (1, 0), (0, 1) and (1, 1),
  // all with one normal, filled through the geometry helper; the material
  // goes into the shader's attributes and the map (when given) into its
  // texture stages. Held; null when it cannot be made.
  ZuvPtr<ZShape> EffectQuad(const char* effect, const ZVector3 (&corners)[4], const ZVector3& normal,
                     ZAttribute* material, ZTextureMap* map);

  // Gathers the lights below root into the scene the frames light with
  // (the lights found are added to those already there).
  HRESULT GatherLights(ZNode* root);
  IZScene* Scene() const { return m_scene.Get(); }

  // One frame as the game draws it: the bound pass over root (which keeps
  // the spheres the cull-sort tests), the cull-sort action's draw list,
  // begin, clear to `clear`, the camera's projection and view, the scene's
  // lights, the draw list, the overlay drawn at once (as the game draws its
  // debug text; screen text has no bounds for the cull-sort), end and
  // present. The first failure.
  HRESULT Frame(ZNode* root, ZContainer* overlay, const float clear[4]);
  // A frame without a scene: begin, clear, end and present.
  HRESULT BareFrame(const float clear[4]);
  // The back buffer as drawn: width x height pixels 0xAARRGGBB, top row
  // first.
  HRESULT ReadPixels(std::vector<DWORD>* pixels) const;

  // The pixel (from the top left) where a point in front of the camera
  // (z < 0) is drawn.
  int PixelX(const ZVector3& point) const;
  int PixelY(const ZVector3& point) const;

  int Width() const { return m_width; }
  int Height() const { return m_height; }
  IZD3DScreen* Screen() const { return m_screen.Get(); }
  IZD3DDrawAction* DrawAction() const { return m_draw.Get(); }

 private:
  ZuvPlugInHome m_home;
  int m_width = 0;
  int m_height = 0;
  ZuvPtr<IZD3DScreen> m_screen;
  ZuvPtr<IZD3DWindow> m_window;
  ZuvPtr<IZD3DContext> m_context;
  ZuvPtr<IZD3DDrawAction> m_draw;
  ZuvPtr<IZD3DResolveZUVShadersAction> m_resolve;
  ZuvPtr<IZGeomHelper> m_helper;
  ZuvPtr<IZCamera> m_camera;
  ZuvPtr<IZCullSortAction> m_cull;
  ZuvPtr<IZBoundAction> m_bound;
  ZuvPtr<IZScene> m_scene;
  ZuvPtr<IZGatherSceneAction> m_gather;
  ZUVShadedGeomHelper m_shapes;
};

}  // namespace rendertest
