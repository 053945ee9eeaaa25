// The customize-textures action made by class id: resizing by rounding
// mode, square flag and limits; the format map SetSupportedFormats builds
// and its warnings; conversion refused for one image while the walk goes
// on; alpha rescaled once; filters remapped; mip maps through the action
// it creates.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "ZActionTestSupport.h"
#include "ZCalculateMipMapsAction.h"
#include "ZCustomizeTexturesAction.h"
#include "ZEngineObjectSupport.h"
#include "ZImageTestSupport.h"
#include "ZShape.h"
#include "ZSimpleShader.h"
#include "ZuvLogCapture.h"

namespace {

// Creates the action through its class id and interface id, but hands it back as the concrete
// class. Each call gives a fresh action with default settings.
ZuvPtr<ZCustomizeTexturesAction> MakeCustomizer() {
  return CreateHeld<ZCustomizeTexturesAction, IZCustomizeTexturesAction>(
      CLSID_ZCustomizeTexturesAction, IID_IZCustomizeTexturesAction);
}

// Texels numbered byte by byte, so that a changed texel shows.
Bytes Numbered(size_t count) {
  Bytes bytes(count);
  // Byte i is (i*7+3) mod 256, so 0→3, 36→255 and 37→6. Because 7 is odd, no value repeats within
  // 256 bytes, and every image used here is smaller than that.
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  return bytes;
}

// A shape whose shader holds one texture map per image, under a node.
struct TexturedScene {
  TGraph g;
  // Members are initialised in the order they are declared, so the graph g exists before root and
  // shader are added to it.
  ZInteriorNode* root = g.Add<ZInteriorNode>("root");
  ZSimpleShader* shader = g.Add<ZSimpleShader>("shader");
  std::vector<ZTextureMap*> maps;

  // Images become texture maps in the order they are listed and are appended to the shader's
  // texture stages in that order. Tests reach them again through maps, in the same order.
  explicit TexturedScene(std::initializer_list<ZImage*> images) {
    for (ZImage* image : images) {
      ZTextureMap* map = g.Add<ZTextureMap>("map");
      map->SetTexture(image);
      shader->m_TextureStages.Append(map);
      maps.push_back(map);
    }
    ZShape* shape = g.Add<ZShape>("shape");
    shape->SetShader(shader);
    AppendChildren(root, {shape});
  }
};

std::vector<std::string> WarningsContaining(const ZuvLogCapture& log, const std::string& text) {
  // Keeps every captured line that contains the text, in the order logged. The result is empty
  // when nothing matches.
  std::vector<std::string> lines;
  for (const std::string& line : log.Lines())
    if (line.find(text) != std::string::npos) lines.push_back(line);
  return lines;
}

}  // namespace

TEST(ZCustomizeTexturesAction, StartsWithTheGameIndependentDefaults) {
  ZuvPtr<ZCustomizeTexturesAction> action = MakeCustomizer();
  ASSERT_TRUE(action);
  EXPECT_EQ(action->GetFlags(), 2u);
  EXPECT_EQ(action->GetMaxWidth(), 256u);
  EXPECT_EQ(action->GetMinHeight(), 1u);
  EXPECT_EQ(action->GetResizeFlags(), kResizePowerOfTwo);
  EXPECT_EQ(action->GetResizeEnable(), 1);
  EXPECT_EQ(action->GetRoundingMode(), kRoundingNearest);
  EXPECT_EQ(action->GetMipMapMode(), 2u);
  EXPECT_EQ(action->GetMipMapAction(), nullptr);
  // The format map starts as the identity for every format below kImageFormat_Count.
  for (uint32_t i = 0; i < kImageFormat_Count; ++i) EXPECT_EQ(action->GetFormatMapping(i), i);
  EXPECT_EQ(action->GetPaletteFormatMapping(1), kPaletteFormat_R8G8B8A8);
  EXPECT_EQ(action->GetMipFilterMapping(3), kFilterModeAnisotropic);
  // Indices beyond a map are refused, not written.
  EXPECT_EQ(action->SetFormatMapping(kImageFormat_Count, kImageFormat_P8), E_INVALIDARG);
  EXPECT_EQ(action->SetMinFilterMapping(4, kFilterModeNone), E_INVALIDARG);
  // A read past the end of the mag filter map returns kFilterMode_Count instead of failing.
  EXPECT_EQ(action->GetMagFilterMapping(4), kFilterMode_Count);
  EXPECT_EQ(action->SetPaletteFormatMapping(2, kPaletteFormat_R8G8B8X8), E_INVALIDARG);
  // The operations without a meaning keep their places and refuse.
  EXPECT_EQ(action->ReservedOperation1(0, 0), E_NOTIMPL);
  EXPECT_EQ(action->ReservedOperation2(0, 0), E_NOTIMPL);
  EXPECT_EQ(action->ReservedOperation3(0, 0), E_NOTIMPL);
  // Flags read through the IZActionSettings interface match GetFlags, so both interfaces see the
  // same state.
  ZuvPtr<IZActionSettings> settings;
  ASSERT_EQ(action->QueryInterface(IID_IZActionSettings, reinterpret_cast<void**>(&settings)),
            S_OK);
  EXPECT_EQ(settings->GetFlags(), 2u);
}

TEST(ZCustomizeTexturesAction, RoundsSizesByMode) {
  constexpr uint32_t kLargest = std::numeric_limits<uint32_t>::max();
  struct Row {
    uint32_t size, mode, rounded;
  };
  // Nearest rounding sends ties to the lower power: 3→2, 6→4 and 96→64, while 97→128. Size 0 stays
  // 0 in every mode shown. Up-rounding 0x80000001 has no 32-bit power of two above it, so it
  // saturates to the largest value. The unknown modes 5 and 77 return the size unchanged.
  const Row rows[] = {
      {5, kRoundingZero, 0},     {5, kRoundingDown, 4},       {1, kRoundingDown, 1},
      {0, kRoundingDown, 0},     {3, kRoundingNearest, 2},    {6, kRoundingNearest, 4},
      {7, kRoundingNearest, 8},  {96, kRoundingNearest, 64},  {97, kRoundingNearest, 128},
      {0, kRoundingNearest, 0},  {1, kRoundingUp, 1},         {5, kRoundingUp, 8},
      {8, kRoundingUp, 8},       {0, kRoundingUp, 0},         {0x80000001u, kRoundingUp, kLargest},
      {5, kRoundingLargest, kLargest}, {5, 5, 5},             {300, 77, 300},
  };
  // RoundSize is static, so no action is created for these rows.
  for (const Row& row : rows)
    EXPECT_EQ(ZCustomizeTexturesAction::RoundSize(row.size, row.mode), row.rounded)
        << row.size << " in mode " << row.mode;
}

TEST(ZCustomizeTexturesAction, ResizesImagesByFlagsModeAndLimits) {
  struct Row {
    const char* what;
    uint32_t resizeFlags, mode, minSize, maxSize;
    uint16_t width, height, newWidth, newHeight;
  };
  // For 300x200 the width is limited to 256 and 200 rounds to 256. With kResizeSquare, rounding up
  // gives 8x4, and the larger side makes it 8x8. An unknown mode still clamps 300 to 256. Rounding
  // to zero with a minimum of 0 leaves the image as it is, while a minimum of 2 lifts the zero to
  // 2x2.
  const Row rows[] = {
      {"larger than the maximum", kResizePowerOfTwo, kRoundingNearest, 1, 256, 300, 200, 256, 256},
      {"nearest powers", kResizePowerOfTwo, kRoundingNearest, 1, 256, 100, 60, 128, 64},
      {"already fitting", kResizePowerOfTwo, kRoundingNearest, 1, 256, 256, 256, 256, 256},
      {"square and up", kResizePowerOfTwo | kResizeSquare, kRoundingUp, 1, 256, 5, 3, 8, 8},
      {"unknown mode: only the clamp", kResizePowerOfTwo, 5, 1, 256, 300, 200, 256, 200},
      {"size 0 is refused", kResizePowerOfTwo, kRoundingZero, 0, 256, 4, 2, 4, 2},
      {"size 0 raised to the minimum", kResizePowerOfTwo, kRoundingZero, 2, 256, 4, 4, 2, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Held<ZImage> image = MakeImage(kImageFormat_A8R8G8B8, row.width, row.height,
                                   Numbered(size_t{4} * row.width * row.height));
    // The data pointer is saved to check that an image keeping its size was not reallocated.
    const uint8_t* before = image->m_Data.GetData();
    ZuvPtr<ZCustomizeTexturesAction> action = MakeCustomizer();
    action->SetResizeFlags(row.resizeFlags);
    action->SetRoundingMode(row.mode);
    action->SetMinWidth(row.minSize);
    action->SetMinHeight(row.minSize);
    action->SetMaxWidth(row.maxSize);
    action->SetMaxHeight(row.maxSize);
    ASSERT_EQ(action->Apply(image), S_OK);
    EXPECT_EQ(image->GetWidth(), row.newWidth);
    EXPECT_EQ(image->GetHeight(), row.newHeight);
    // A8R8G8B8 has 4 bytes per texel, so the buffer must match the new size exactly.
    EXPECT_EQ(image->m_Data.GetCount(), size_t{4} * row.newWidth * row.newHeight);
    // An image that keeps its size keeps its texels untouched.
    if (row.width == row.newWidth && row.height == row.newHeight) {
      EXPECT_EQ(image->m_Data.GetData(), before);
    }
  }
}

TEST(ZCustomizeTexturesAction, ASizeBeyondSixteenBitsKeepsTheImageWithAWarning) {
  Held<ZImage> image = MakeImage(kImageFormat_A8R8G8B8, 4, 4, Numbered(64));
  image->SetName(ZString("rock"));
  ZuvPtr<ZCustomizeTexturesAction> action = MakeCustomizer();
  // Largest rounding with a maximum width of 70000 asks for a width that a 16-bit size cannot
  // hold. The image keeps its size and texels, and one warning naming it is logged.
  action->SetRoundingMode(kRoundingLargest);
  action->SetMaxWidth(70000);
  ZuvLogCapture log;
  ASSERT_EQ(action->Apply(image), S_OK);
  EXPECT_EQ(image->GetWidth(), 4);
  EXPECT_EQ(image->GetHeight(), 4);
  EXPECT_EQ(Level0(image), Numbered(64));
  const std::vector<std::string> warnings = WarningsContaining(log, "'rock'");
  ASSERT_EQ(warnings.size(), 1u);
  // rfind with position 0 only matches at the start, so this checks that the warning begins with
  // "! ZScn".
  EXPECT_EQ(warnings[0].rfind("! ZScn", 0), 0u) << warnings[0];
}

// With only A8R8G8B8 supported, each format that can reach it is mapped to it. Formats that cannot
// are mapped to kImageFormat_Count and give one warning each, in the order of the format table.
// The console format mappings are not rebuilt, so the earlier NgcI8→P8 entry survives.
TEST(ZCustomizeTexturesAction, SupportedFormatsBuildTheMapAndWarnInTableOrder) {
  ZuvPtr<ZCustomizeTexturesAction> action = MakeCustomizer();
  action->SetFormatMapping(kImageFormat_NgcI8, kImageFormat_P8);
  const ImageFormat supported[] = {kImageFormat_A8R8G8B8};
  ZuvLogCapture log;
  ASSERT_EQ(action->SetSupportedFormats(supported, 1), S_OK);
  EXPECT_EQ(WarningsContaining(log, "No valid conversion"),
            (std::vector<std::string>{"! ZScn       | No valid conversion found for format 3",
                                      "! ZScn       | No valid conversion found for format 5",
                                      "! ZScn       | No valid conversion found for format 6"}));
  for (ImageFormat format : {kImageFormat_R8G8B8, kImageFormat_A8R8G8B8, kImageFormat_X8R8G8B8,
                             kImageFormat_A1R5G5B5, kImageFormat_P8, kImageFormat_P4})
    EXPECT_EQ(action->GetFormatMapping(format), kImageFormat_A8R8G8B8) << format;
  for (ImageFormat format : {kImageFormat_X1R5G5B5, kImageFormat_R5G6B5, kImageFormat_A8})
    EXPECT_EQ(action->GetFormatMapping(format), kImageFormat_Count) << format;
  // The console formats keep what they held.
  EXPECT_EQ(action->GetFormatMapping(kImageFormat_NgcI8), kImageFormat_P8);
  EXPECT_EQ(action->GetFormatMapping(kImageFormat_NgcRGBA8), kImageFormat_NgcRGBA8);

  // A richer target: the first supported format of each list, or the
  // format itself.
  const ImageFormat richer[] = {kImageFormat_X8R8G8B8, kImageFormat_R5G6B5, kImageFormat_A8R8G8B8,
                                kImageFormat_A1R5G5B5};
  // Clearing the capture makes the check below count only the second call's warnings.
  log.Clear();
  // A second call rebuilds the map from the new list. Each format takes the first of its
  // candidates that is supported, or itself when it is supported, as R5G6B5 does. Only one format
  // still has no target.
  ASSERT_EQ(action->SetSupportedFormats(richer, 4), S_OK);
  EXPECT_EQ(action->GetFormatMapping(kImageFormat_R8G8B8), kImageFormat_X8R8G8B8);
  EXPECT_EQ(action->GetFormatMapping(kImageFormat_X1R5G5B5), kImageFormat_R5G6B5);
  EXPECT_EQ(action->GetFormatMapping(kImageFormat_R5G6B5), kImageFormat_R5G6B5);
  EXPECT_EQ(action->GetFormatMapping(kImageFormat_P8), kImageFormat_A8R8G8B8);
  EXPECT_EQ(WarningsContaining(log, "No valid conversion"),
            std::vector<std::string>{"! ZScn       | No valid conversion found for format 6"});
}

TEST(ZCustomizeTexturesAction, ARefusedConversionLeavesTheImageAndTheWalkGoesOn) {
  const Bytes xrgb = Numbered(4 * 4 * 4);
  const Bytes rgb = Numbered(4 * 4 * 3);
  Held<ZImage> refused = MakeImage(kImageFormat_X8R8G8B8, 4, 4, xrgb);
  Held<ZImage> converted = MakeImage(kImageFormat_R8G8B8, 4, 4, rgb);
  // The refused image comes first in the shader's stages. The converted second image proves that
  // the walk went on past the refusal, and Apply still returns S_OK.
  TexturedScene scene({refused, converted});
  ZuvPtr<ZCustomizeTexturesAction> action = MakeCustomizer();
  action->SetConvertFormats(1);
  // Mapping to kImageFormat_Count leaves X8R8G8B8 images with no target format, which is how the
  // refusal is produced.
  action->SetFormatMapping(kImageFormat_X8R8G8B8, kImageFormat_Count);
  action->SetFormatMapping(kImageFormat_R8G8B8, kImageFormat_A8R8G8B8);
  ASSERT_EQ(action->Apply(scene.root), S_OK);
  EXPECT_EQ(refused->GetFormat(), kImageFormat_X8R8G8B8);
  EXPECT_EQ(Level0(refused), xrgb);
  EXPECT_EQ(converted->GetFormat(), kImageFormat_A8R8G8B8);
  // R8G8B8 to A8R8G8B8 keeps the colours and makes every texel opaque.
  const Bytes texels = Level0(converted);
  ASSERT_EQ(texels.size(), size_t{4 * 4 * 4});
  // Each of the 16 texels keeps its three source bytes in the same order, and its fourth byte is
  // 255.
  for (size_t t = 0; t < 16; ++t) {
    EXPECT_EQ(Bytes(texels.begin() + 4 * t, texels.begin() + 4 * t + 3),
              Bytes(rgb.begin() + 3 * t, rgb.begin() + 3 * t + 3));
    EXPECT_EQ(texels[4 * t + 3], 255);
  }
}

TEST(ZCustomizeTexturesAction, AlphaIsRescaledOnceWithFlagsThree) {
  const Bytes texels = {10, 20, 30, 255, 40, 50, 60, 128, 70, 80, 90, 1, 1, 2, 3, 0};
  Held<ZImage> image = MakeImage(kImageFormat_A8R8G8B8, 4, 1, texels);
  // The image's own flag bits must survive, with the alpha-rescaled flag only added to them.
  image->SetFlags(0x20);
  TexturedScene scene({image});
  ZuvPtr<ZCustomizeTexturesAction> action = MakeCustomizer();
  // With the default flags (2) alpha is left alone.
  ASSERT_EQ(action->Apply(scene.root), S_OK);
  EXPECT_EQ(Level0(image), texels);
  action->SetFlags(kCustomizeTexturesRescaleAlpha);
  ASSERT_EQ(action->Apply(scene.root), S_OK);
  // Only alpha changes: 255→128, 128→64, 1→0 and 0→0. The third Apply leaves these bytes alone
  // because the image now carries kImageFlagAlphaRescaled.
  const Bytes rescaled = {10, 20, 30, 128, 40, 50, 60, 64, 70, 80, 90, 0, 1, 2, 3, 0};
  EXPECT_EQ(Level0(image), rescaled);
  EXPECT_EQ(image->GetFlags(), 0x20 | kImageFlagAlphaRescaled);
  ASSERT_EQ(action->Apply(scene.root), S_OK);
  EXPECT_EQ(Level0(image), rescaled);
}

TEST(ZCustomizeTexturesAction, FiltersAreRemappedOnlyWhenEnabledAndOnlyInsideTheMaps) {
  Held<ZImage> image = MakeImage(kImageFormat_A8R8G8B8, 2, 2, Numbered(16));
  TexturedScene scene({image});
  ZTextureStage* stage = scene.g.Add<ZTextureStage>("stage");
  scene.shader->m_TextureStages.Append(stage);
  ZuvPtr<ZCustomizeTexturesAction> action = MakeCustomizer();
  // The min map reverses the modes, so i maps to 3−i. Every mag mode maps to Nearest and every mip
  // mode to Linear.
  for (uint32_t i = 0; i < kFilterMode_Count; ++i) {
    action->SetMinFilterMapping(i, static_cast<FilterMode>(3 - i));
    action->SetMagFilterMapping(i, kFilterModeNearest);
    action->SetMipFilterMapping(i, kFilterModeLinear);
  }
  struct Row {
    uint8_t enable;
    FilterMode min, mag, mip;
    FilterMode newMin, newMag, newMip;
  };
  // With the remap disabled, nothing changes. With it enabled, None→Anisotropic for min. The
  // out-of-range values kFilterMode_Count and 9 are kept for min and mag, while mip Nearest still
  // becomes Linear.
  const Row rows[] = {
      {0, kFilterModeNone, kFilterModeLinear, kFilterModeAnisotropic, kFilterModeNone,
       kFilterModeLinear, kFilterModeAnisotropic},
      {1, kFilterModeNone, kFilterModeLinear, kFilterModeAnisotropic, kFilterModeAnisotropic,
       kFilterModeNearest, kFilterModeLinear},
      {1, kFilterMode_Count, static_cast<FilterMode>(9), kFilterModeNearest, kFilterMode_Count,
       static_cast<FilterMode>(9), kFilterModeLinear},
  };
  for (const Row& row : rows) {
    // Both stages are reset to the row's values before each Apply, so a row never sees what the
    // previous one remapped.
    for (ZTextureStage* s : {static_cast<ZTextureStage*>(scene.maps[0]), stage}) {
      s->SetMinFilter(row.min);
      s->SetMagFilter(row.mag);
      s->SetMipFilter(row.mip);
    }
    action->SetFilterRemapEnable(row.enable);
    ASSERT_EQ(action->Apply(scene.root), S_OK);
    // The texture map and the plain ZTextureStage are checked against the same expectations.
    for (ZTextureStage* s : {static_cast<ZTextureStage*>(scene.maps[0]), stage}) {
      EXPECT_EQ(s->GetMinFilter(), row.newMin);
      EXPECT_EQ(s->GetMagFilter(), row.newMag);
      EXPECT_EQ(s->GetMipFilter(), row.newMip);
    }
  }
}

TEST(ZCustomizeTexturesAction, MipMapsComeFromTheActionItCreatesUnlessTheModeIsZero) {
  Held<ZImage> image = MakeImage(kImageFormat_A8R8G8B8, 8, 4, Numbered(128));
  TexturedScene scene({image});
  ZuvPtr<ZCustomizeTexturesAction> action = MakeCustomizer();
  action->SetGenerateMipMaps(1);
  // In mode 0 no mip map action is made, even with generation on, and the image keeps a single
  // level.
  action->SetMipMapMode(0);
  ASSERT_EQ(action->Apply(scene.root), S_OK);
  EXPECT_EQ(action->GetMipMapAction(), nullptr);
  EXPECT_EQ(image->GetMipLevels(), 1);

  action->SetMipMapMode(2);
  ASSERT_EQ(action->Apply(scene.root), S_OK);
  IZAction* mipMaps = action->GetMipMapAction();
  ASSERT_NE(mipMaps, nullptr);
  EXPECT_EQ(mipMaps->GetClass(), &ZCalculateMipMapsAction::c_class);
  // An 8x4 image gives four levels: 8x4, 4x2, 2x1 and 1x1. Level 0 keeps the original texels.
  EXPECT_EQ(image->GetMipLevels(), 4);
  EXPECT_EQ(Level0(image), Numbered(128));
  // The action made once stays held.
  ASSERT_EQ(action->Apply(scene.root), S_OK);
  EXPECT_EQ(action->GetMipMapAction(), mipMaps);

  // Without the generate flag the held action is not applied.
  Held<ZImage> other = MakeImage(kImageFormat_A8R8G8B8, 8, 4, Numbered(128));
  // The new texture has one level, so any later change to it could only come from the held action.
  scene.maps[0]->SetTexture(other);
  action->SetGenerateMipMaps(0);
  ASSERT_EQ(action->Apply(scene.root), S_OK);
  EXPECT_EQ(other->GetMipLevels(), 1);
}

TEST(ZCustomizeTexturesAction, ColourKeyTexelsBecomeTransparent) {
  // A 2x2 R8G8B8 image is 12 bytes. Texels 0 and 2 are 255,0,255, which matches the float key
  // (1,0,1).
  const Bytes texels = {255, 0, 255, 1, 2, 3, 255, 0, 255, 4, 5, 6};
  Held<ZImage> image = MakeImage(kImageFormat_R8G8B8, 2, 2, texels);
  ZuvPtr<ZCustomizeTexturesAction> action = MakeCustomizer();
  action->SetColorKeyEnable(1);
  action->SetColorKey(ZColor4f(1.0f, 0.0f, 1.0f, 0.0f));
  // GetColorKey returns a pointer to the stored colour, so its fields can be read directly.
  EXPECT_EQ(action->GetColorKey()->r, 1.0f);
  ASSERT_EQ(action->Apply(image), S_OK);
  EXPECT_EQ(image->GetFormat(), kImageFormat_A8R8G8B8);
  // The image becomes A8R8G8B8. Key texels turn into four zero bytes, and the other texels keep
  // their colours and gain alpha 255.
  EXPECT_EQ(Level0(image), (Bytes{0, 0, 0, 0, 1, 2, 3, 255, 0, 0, 0, 0, 4, 5, 6, 255}));
}
