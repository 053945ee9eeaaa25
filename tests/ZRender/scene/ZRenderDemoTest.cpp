// The renderer end to end: a small scene drawn headless on OpenGL under
// SDL's offscreen driver, through the renderer and the procedural geometry
// library, both loaded by class id (this program links neither), each frame
// drawn as the game draws one. The scene, seen by the game's perspective
// camera: a clear colour; two quads of an effect file with a 2 x 2 texture,
// lit by a directional light gathered into the frames' scene, the second
// with its normals turned 60 degrees from the light; a procedural box of
// an emissive material and a procedural sphere drawn unlit; two characters
// of screen text in a font made from a generated image. The pixels are
// checked in that frame and in a second one with the light taken out of
// the scene. When a check fails, both frames are written as PNG files into
// a folder that is kept, and the folder is named on standard error.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "IZProcedural.h"
#include "ZAttribute.h"
#include "ZCustomShader.h"
#include "ZLight.h"
#include "ZNode.h"
#include "ZRenderFixtures.h"
#include "ZRenderScene.h"
#include "ZScnTestSupport.h"
#include "ZScreenText.h"
#include "ZShape.h"
#include "ZSimpleShader.h"
#include "ZTextureStage.h"
#include "ZUnit.h"
#include "ZuvCreateTexFont.h"
#include "ZuvEngine.h"
#include "win/gdi.h"
#include "win/zwin_user.h"

namespace rendertest {
namespace {

constexpr int kWidth = 160, kHeight = 120;
constexpr float kClear[4] = {0.25f, 0.25f, 0.5f, 1};
constexpr DWORD kClearColor = 0xFF3F3F7F;
constexpr float kQuadDepth = -5;
// The quads at kQuadDepth: x from kQuadLeft[i] to kQuadLeft[i] + kQuadSize,
// y from kQuadBottom up.
constexpr float kQuadLeft[2] = {-2.8f, -0.8f};
constexpr float kQuadBottom = 0.4f, kQuadSize = 1.6f;
const ZVector3 kBoxCentre(-1.6f, -1.2f, -5), kSphereCentre(1.6f, -1.2f, -5);
constexpr float kSphereRadius = 0.8f;
constexpr ZColor4f kEmissive(1, 0.5f, 0, 1);
constexpr DWORD kEmissiveColor = 0xFFFF7F00;
// The text "AC" at 16 pixels a character from the pixel (112, 16).
constexpr int kTextX = 112, kTextY = 16, kTextSize = 16;

// A rectangle of pixels, right and bottom excluded.
struct PixelRect {
  int left, top, right, bottom;
  bool Holds(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  PixelRect Grown(int by) const { return {left - by, top - by, right + by, bottom + by}; }
};

void SetFloatField(ZContainer* container, const char* name, float value) {
  const ZFieldDescriptor* field = FieldOf(container, name);
  if (field) field->SetFromFloats(container, 1, &value);
}

class DemoScene : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ZwinSetBackend(ZwinBackend::Sdl);
    ASSERT_EQ(ZuvInitialize(0), S_OK);
  }
  static void TearDownTestSuite() {
    ZuvCleanup();
    ZwinShutdown();
  }
  void TearDown() override {
    root.Release();
    sun.Release();
    overlay.Release();
    renderer.Close();
  }

  // The scene below `root`, the text in `overlay`.
  void Build() {
    ASSERT_TRUE(renderer.WriteEffect("LIT", kLitEffect));
    // The quads: white under the light, textured with the four colours.
    const LitQuadLook look = MakeLitQuadLook();
    ASSERT_TRUE(look.material && look.map);
    const float s = std::sin(60 * 3.14159265f / 180), c = 0.5f;
    const ZVector3 normals[2] = {{0, 0, 1}, {s, 0, c}};
    root = New<ZGroup>();
    for (int quad = 0; quad < 2; ++quad) {
      const float l = kQuadLeft[quad], r = l + kQuadSize, b = kQuadBottom, t = b + kQuadSize;
      const ZVector3 corners[4] = {{l, b, kQuadDepth}, {r, b, kQuadDepth}, {l, t, kQuadDepth}, {r, t, kQuadDepth}};
      ZuvPtr<ZShape> shape = renderer.EffectQuad("LIT", corners, normals[quad], look.material.Get(), look.map.Get());
      ASSERT_TRUE(shape) << "quad " << quad;
      const auto* shader = static_cast<const ZCustomShader*>(shape->GetShader());
      ASSERT_EQ(shader->m_Techniques.GetCount(), 1u) << "the effect's technique on this device";
      root->m_Children.Append(shape.Get());
    }

    // The box lit by its emissive colour alone, the sphere unlit.
    ZuvPtr<ZShape> boxShape = ProceduralShape(CLSID_ZCubeGeom, ProceduralShader(&kEmissive).Get());
    ZuvPtr<ZShape> sphereShape = ProceduralShape(CLSID_ZSphereGeom, ProceduralShader(nullptr).Get());
    ASSERT_TRUE(boxShape && sphereShape);
    ZContainer* sphereFields = sphereShape->GetGeometry();
    SetFloatField(sphereFields, "Radius", kSphereRadius);
    SetFloatField(sphereFields, "SubdivisionsAxis", 16);
    SetFloatField(sphereFields, "SubdivisionsHeight", 12);
    root->m_Children.Append(Placed(kBoxCentre, 1, boxShape.Get()).Get());
    root->m_Children.Append(Placed(kSphereCentre, 1, sphereShape.Get()).Get());

    // The light, shining along -z, gathered into the frames' scene.
    sun = New<ZDirectionalLight>();
    sun->SetDirection(ZVector3(0, 0, -1));
    root->m_Children.Append(sun.Get());
    ASSERT_EQ(renderer.GatherLights(root.Get()), S_OK);
    ASSERT_EQ(renderer.Scene()->GetLightCount(), 1u);

    // The text, drawn after the draw list as the game draws its debug text.
    ZuvPtr<ZImage> glyphs = TwoGlyphFontImage(8);
    ASSERT_TRUE(glyphs);
    ZuvPtr<ZTexFont> font(ZuvCreateTexFontFromImage(glyphs.Get(), 16, 16));
    ASSERT_TRUE(font);
    auto* fontMap = static_cast<ZTextureMap*>(font->m_TextureStages[0]);
    fontMap->SetMagFilter(kFilterModeNearest);
    fontMap->SetMinFilter(kFilterModeNearest);
    ZuvPtr<ZScreenText> text = New<ZScreenText>();
    text->Print(ZString("AC"), ZVector2(kTextX, kTextY), kTextSize, ZColor4f(1, 1, 1, 1));
    overlay = New<ZShape>();
    overlay->SetShader(font.Get());
    overlay->SetGeometry(text.Get());
  }

  // Draws a frame and reads it.
  std::vector<DWORD> Draw() {
    EXPECT_EQ(renderer.Frame(root.Get(), overlay.Get(), kClear), S_OK);
    std::vector<DWORD> pixels;
    EXPECT_EQ(renderer.ReadPixels(&pixels), S_OK);
    pixels.resize(kWidth * kHeight);
    return pixels;
  }

  // The pixels of a quad at kQuadDepth.
  PixelRect QuadRect(int quad) const {
    const ZVector3 lowerLeft(kQuadLeft[quad], kQuadBottom, kQuadDepth);
    const ZVector3 upperRight(kQuadLeft[quad] + kQuadSize, kQuadBottom + kQuadSize, kQuadDepth);
    return {renderer.PixelX(lowerLeft), renderer.PixelY(upperRight), renderer.PixelX(upperRight),
            renderer.PixelY(lowerLeft)};
  }

  // Writes the frames when a check has failed, for a person to look at.
  void KeepFramesOnFailure(std::initializer_list<const std::vector<DWORD>*> frames) {
    if (!HasFailure()) return;
    std::string folder = (std::filesystem::temp_directory_path() / "zrender-demo-XXXXXX").string();
    if (!mkdtemp(folder.data())) return;
    int number = 1;
    for (const std::vector<DWORD>* frame : frames) {
      const std::string path = folder + "/frame-" + std::to_string(number++) + ".png";
      ZwinWritePng(path.c_str(), frame->data(), kWidth, kHeight, kWidth);
    }
    std::fprintf(stderr, "The demo scene's frames are in %s\n", folder.c_str());
  }

  PlugInRenderer renderer{ZUV_RENDER_SCENE_BIN};
  ZuvPtr<ZGroup> root;
  ZuvPtr<ZDirectionalLight> sun;
  ZuvPtr<ZShape> overlay;
};

TEST_F(DemoScene, EveryPartShowsAndOnlyTheQuadsGoDarkWithoutTheLight) {
  ASSERT_EQ(ZUnit::FindUnit("ZRender"), nullptr);
  ASSERT_EQ(ZUnit::FindUnit("ZProc"), nullptr);
  // The first request for a renderer class builds the class database, which
  // loads both libraries of the home's "bin"; the procedural shapes are
  // then made by class id from the library loaded there.
  ASSERT_EQ(renderer.Open(kWidth, kHeight), "");
  ZUnit* render = ZUnit::FindUnit("ZRender");
  ZUnit* procedural = ZUnit::FindUnit("ZProc");
  ASSERT_TRUE(render && procedural);
  EXPECT_TRUE(render->IsLoadedByClassDb());
  EXPECT_TRUE(render->IsInitialized() && procedural->IsInitialized());
  Build();
  if (HasFatalFailure()) return;

  const std::vector<DWORD> lit = Draw();
  auto at = [&](const std::vector<DWORD>& frame, int x, int y) { return frame[y * kWidth + x]; };
  auto expectNear = [&](const std::vector<DWORD>& frame, int x, int y, DWORD expected, const char* what) {
    EXPECT_TRUE(NearColor(at(frame, x, y), expected, 3))
        << what << " at " << x << ", " << y << ": " << std::hex << at(frame, x, y) << " not " << expected;
  };

  // The background.
  for (auto [x, y] : {std::pair{1, 1}, {kWidth - 2, 1}, {1, kHeight - 2}, {kWidth - 2, kHeight - 2},
                      {kWidth / 2, kHeight / 2}, {55, 30}})
    expectNear(lit, x, y, kClearColor, "background");

  // The quads' quarters: the texels facing the light, half of them turned
  // away from it (texture rows bottom first).
  const DWORD texels[2][2] = {{kRed, kGreen}, {kBlue, kWhite}};
  for (int quad = 0; quad < 2; ++quad) {
    for (int row = 0; row < 2; ++row) {
      for (int column = 0; column < 2; ++column) {
        const ZVector3 centre(kQuadLeft[quad] + kQuadSize * (0.25f + 0.5f * column),
                              kQuadBottom + kQuadSize * (0.25f + 0.5f * row), kQuadDepth);
        const DWORD texel = texels[row][column];
        expectNear(lit, renderer.PixelX(centre), renderer.PixelY(centre), quad == 0 ? texel : Half(texel),
                   quad == 0 ? "quad facing the light" : "quad turned away");
      }
    }
  }

  // The box in its emissive colour, the sphere white, around their centres;
  // the background beside the sphere.
  for (float dx : {-0.3f, 0.0f, 0.3f}) {
    for (float dy : {-0.3f, 0.0f, 0.3f}) {
      const ZVector3 box(kBoxCentre.x + dx, kBoxCentre.y + dy, kBoxCentre.z + 0.5f);
      expectNear(lit, renderer.PixelX(box), renderer.PixelY(box), kEmissiveColor, "box");
      const ZVector3 sphere(kSphereCentre.x + 1.5f * dx, kSphereCentre.y + 1.5f * dy, kSphereCentre.z);
      expectNear(lit, renderer.PixelX(sphere), renderer.PixelY(sphere), kWhite, "sphere");
    }
  }
  for (float dx : {-1.1f, 1.1f}) {
    const ZVector3 beside(kSphereCentre.x + dx, kSphereCentre.y, kSphereCentre.z);
    expectNear(lit, renderer.PixelX(beside), renderer.PixelY(beside), kClearColor, "beside the sphere");
  }

  // The glyphs' squares in the font's colours and the pixels around them
  // in the background's.
  const PixelRect glyphA{kTextX, kTextY, kTextX + kTextSize, kTextY + kTextSize};
  const PixelRect glyphC{kTextX + kTextSize, kTextY, kTextX + 2 * kTextSize, kTextY + kTextSize};
  int textMisses = 0;
  std::ostringstream firstMiss;
  for (int y = kTextY - 8; y < kTextY + kTextSize + 8; ++y) {
    for (int x = kTextX - 8; x < kTextX + 2 * kTextSize + 8; ++x) {
      const DWORD expected = glyphA.Holds(x, y) ? kRed : glyphC.Holds(x, y) ? kGreen : kClearColor;
      if (NearColor(at(lit, x, y), expected, 3)) continue;
      if (textMisses++ == 0)
        firstMiss << x << ", " << y << " is " << std::hex << at(lit, x, y) << " not " << expected;
    }
  }
  EXPECT_EQ(textMisses, 0) << "pixels of the text differ, the first " << firstMiss.str();

  // Without the light, the quads are black and every other pixel is as it
  // was (their edges, which the rasteriser may take or leave, are skipped).
  ASSERT_EQ(renderer.Scene()->RemoveLight(sun.Get(), root.Get()), S_OK);
  ASSERT_EQ(renderer.Scene()->GetLightCount(), 0u);
  const std::vector<DWORD> dark = Draw();
  const PixelRect quads[2] = {QuadRect(0), QuadRect(1)};
  int darkMisses = 0, changed = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      bool edge = false, inside = false;
      for (const PixelRect& quad : quads) {
        inside = inside || quad.Grown(-1).Holds(x, y);
        edge = edge || (quad.Grown(1).Holds(x, y) && !quad.Grown(-1).Holds(x, y));
      }
      if (inside) {
        darkMisses += NearColor(at(dark, x, y), kBlack, 1) ? 0 : 1;
      } else if (!edge) {
        changed += at(dark, x, y) == at(lit, x, y) ? 0 : 1;
      }
    }
  }
  EXPECT_EQ(darkMisses, 0) << "pixels of the quads not black without the light";
  EXPECT_EQ(changed, 0) << "pixels outside the quads that changed with the light";

  KeepFramesOnFailure({&lit, &dark});
}

}  // namespace
}  // namespace rendertest
