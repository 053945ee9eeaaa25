// The shader, pass and texture handlers over the recording double: the
// technique chosen by level of detail, table-pass operations, the default
// texture stage, textures published under a code, texture stages, pixel
// conversions and textures made from images.
#include "ZD3DImageTexture.h"
#include "ZD3DShaderHandlers.h"
#include "ZExternalReference.h"
#include "ZImage.h"
#include "ZRenderDrawSupport.h"
#include "ZuvLogCapture.h"
#include "win/handles.h"

using testing::Contains;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::StartsWith;

namespace rendertest {
namespace {

// Fixture over DrawTest with three helpers. Image builds an initialized image whose bytes are
// filled by a callback. Map puts that image in an enabled texture map. Words reads one texture
// level back as 32-bit texels.
class ShaderTest : public DrawTest {
 protected:
  // An image of the format whose data is filled by `texel(level, index)`
  // byte by byte.
  ZImage* Image(ImageFormat format, uint16_t width, uint16_t height, uint16_t mips,
                std::function<uint8_t(uint32_t level, uint32_t byte)> texel) {
    auto* image = g.Add<ZImage>();
    image->SetFormat(format);
    image->SetWidth(width);
    image->SetHeight(height);
    image->SetMipLevels(mips);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions returning
    // void, and this helper returns the image.
    EXPECT_EQ(image->Initialize(), S_OK);
    uint8_t* data = image->m_Data.EditInPlace();
    // Each level's bytes run from its own offset to the next level's offset, or to the end of the
    // data for the last level. The callback gets the byte's index counted from the start of its
    // level, so the first byte of level 1 gets texel(1, 0).
    for (uint32_t level = 0; level < mips; ++level) {
      const uint32_t end =
          level + 1 < mips ? image->m_Offsets[level + 1] : image->m_Data.GetCount();
      for (uint32_t i = image->m_Offsets[level]; i < end; ++i)
        data[i] = texel(level, i - image->m_Offsets[level]);
    }
    return image;
  }
  // The map is enabled here; the tests below expect an enabled map's image to be turned into a
  // device texture.
  ZTextureMap* Map(ZImage* image) {
    auto* map = g.Add<ZTextureMap>();
    map->SetTexture(image);
    map->SetEnable(true);
    return map;
  }
  // The 32-bit words of a texture level, rows one after another.
  static std::vector<uint32_t> Words(IDirect3DTexture8* texture, UINT level, UINT width, UINT height) {
    std::vector<BYTE> bytes;
    UINT pitch = 0;
    EXPECT_EQ(ZwinD3D8ReadTexture(texture, level, &bytes, &pitch), D3D_OK);
    std::vector<uint32_t> words;
    for (UINT y = 0; y < height; ++y)
      for (UINT x = 0; x < width; ++x) {
        uint32_t word = 0;
        std::memcpy(&word, bytes.data() + y * pitch + x * 4, 4);
        words.push_back(word);
      }
    return words;
  }
};

// In these rows a technique with LODValid v is drawn at level lod when v ≤ lod, and the first such
// technique wins. Valid 2 draws nothing at levels 0 and 1 but draws at level 2. With {2, 0} at
// level 1, the second technique (factor 11) is drawn. When none qualifies, no factor is set.
TEST_F(ShaderTest, TheFirstTechniqueValidAtTheLevelOfDetailIsDrawn) {
  const uint32_t lodKey = Code("LOD0");
  struct Row {
    uint32_t lod;
    std::vector<uint32_t> valid;  // LODValid of each technique
    std::vector<std::string> drawn;
  };
  const Row rows[] = {
      {0, {2}, {}},
      {1, {2}, {}},
      {2, {2}, {"SetRenderState(60, 10)"}},
      {5, {0, 0}, {"SetRenderState(60, 10)"}},
      {1, {2, 0}, {"SetRenderState(60, 11)"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.lod);
    auto* shader = g.Add<ZCustomShader>();
    shader->SetLODSwitchFourCC(lodKey);
    for (uint32_t i = 0; i < row.valid.size(); ++i) {
      auto* technique = g.Add<ZTechnique>();
      technique->SetLODValid(row.valid[i]);
      // Technique i sets the texture factor (render state 60) to 10 + i, so the recorded value
      // shows which technique was drawn.
      technique->m_Passes.Append(g.StatePass({{D3DRS_TEXTUREFACTOR, 10 + i}}));
      shader->m_Techniques.Append(technique);
    }
    // The level of detail is read from the draw's parameter named by the shader's LOD switch code.
    draw->SetParameter(lodKey, static_cast<int32_t>(row.lod));
    // Clearing the calls keeps an earlier row's draw from being counted in this row's result.
    recorder.ClearCalls();
    ASSERT_EQ(draw->Apply(g.Shape(shader, nullptr)), S_OK);
    std::vector<std::string> factor;
    for (const std::string& call : Calls("SetRenderState"))
      if (call.rfind("SetRenderState(60,", 0) == 0) factor.push_back(call);
    EXPECT_THAT(factor, ElementsAreArray(row.drawn));
  }
}

// Fixed types are masked to their low three bits: 9 acts as 1 (render state P1 = P2, giving
// SetRenderState(60, 5)), 11 acts as 3 (stage Index state P1 = P2, giving stage 2, ALPHAOP 4,
// value 2). Parameter types are used unmasked. So parameter type 9 sets nothing, while type 1 sets
// ALPHAREF (24) to the table value 3 and type 3 sets stage 1 COLOROP to 3.
TEST_F(ShaderTest, TablePassOperationsSetStatesByTheirType) {
  const uint32_t key = Code("PARM");
  auto* pass = g.Add<ZTablePass>();
  // Fixed operations: the low three bits of the type count.
  Fill(pass->m_PassOpType, {uint8_t{9}, uint8_t{11}, uint8_t{2}});
  Fill(pass->m_PassOpP1, {uint32_t{D3DRS_TEXTUREFACTOR}, uint32_t{D3DTSS_ALPHAOP}, uint32_t{D3DRS_FOGCOLOR}});
  Fill(pass->m_PassOpP2, {5u, 2u, 0u});
  Fill(pass->m_PassOpIndex, {uint8_t{0}, uint8_t{2}, uint8_t{0}});
  // Parameter operations: the type as it is.
  Fill(pass->m_ParameterPassOpType, {uint8_t{9}, uint8_t{1}, uint8_t{3}});
  Fill(pass->m_ParameterPassOpP1,
       {uint32_t{D3DRS_ALPHAREF}, uint32_t{D3DRS_ALPHAREF}, uint32_t{D3DTSS_COLOROP}});
  Fill(pass->m_ParameterPassOpP2, {key, key, key});
  Fill(pass->m_ParameterPassOpIndex, {uint8_t{0}, uint8_t{0}, uint8_t{1}});
  // And values for codes of the shader's table.
  Fill(pass->m_SetParameterFourCCs, {Code("OUT0")});
  Fill(pass->m_SetParameterValues, {77u});
  // The pass's code becomes the draw's user value once the pass is applied.
  pass->SetFourCC(Code("PAS0"));
  ZCustomShader* shader = g.Effect({pass});
  // Table: PARM has the value 3, read by the parameter operations above; OUT0 starts at 0.
  Fill(shader->m_ParameterNames, {key, Code("OUT0")});
  Fill(shader->m_ParameterValues, {3u, 0u});
  ASSERT_EQ(draw->Apply(g.Shape(shader, nullptr)), S_OK);
  std::vector<std::string> set;
  // Render state 34 (fog colour) is in the filter so that the expected list also proves the fixed
  // type-2 operation set no fog colour.
  for (const std::string& call : CallsOf({"SetRenderState", "SetTextureStageState"}))
    if (call.rfind("SetRenderState(60,", 0) == 0 || call.rfind("SetRenderState(24,", 0) == 0 ||
        call.rfind("SetRenderState(34,", 0) == 0 || call.rfind("SetTextureStageState(2,", 0) == 0 ||
        call.rfind("SetTextureStageState(1,", 0) == 0)
      set.push_back(call);
  EXPECT_THAT(set, ElementsAre("SetRenderState(60, 5)", "SetTextureStageState(2, 4, 2)",
                               "SetRenderState(24, 3)", "SetTextureStageState(1, 1, 3)"));
  EXPECT_EQ(draw->GetUserValue(), static_cast<int32_t>(Code("PAS0")));
  EXPECT_EQ(shader->m_ParameterValues[1], 77u);
}

TEST_F(ShaderTest, AnAttributePassWithoutStagesAppliesTheDefaultStage) {
  auto* stage = g.Add<ZTextureStage>();
  stage->SetEnable(true);
  auto* withStage = g.Add<ZAttrPass>();
  withStage->m_TextureStages.Append(stage);
  ASSERT_EQ(draw->Apply(g.Shape(g.Effect({withStage}), nullptr)), S_OK);
  EXPECT_THAT(Calls("SetTextureStageState"), testing::Contains("SetTextureStageState(0, 1, 4)"));
  recorder.ClearCalls();
  ASSERT_EQ(draw->Apply(g.Shape(g.Effect({g.Add<ZAttrPass>()}), nullptr)), S_OK);
  EXPECT_THAT(Calls("SetTextureStageState"),
              ElementsAre("SetTextureStageState(0, 11, 0)", "SetTextureStageState(0, 1, 1)"));
}

// Parameter operation type 2 binds, on stage Index (1), the texture whose handle is the value
// stored under its code. A map with that same code writes its device handle into the value before
// the pass reads it.
TEST_F(ShaderTest, AMapWithACodePublishesItsTextureForThePasses) {
  const uint32_t key = Code("TEX0");
  ZTextureMap* map = Map(Image(kImageFormat_R8G8B8, 1, 1, 1, [](uint32_t, uint32_t) { return 9; }));
  map->SetFourCC(key);
  auto* pass = g.Add<ZTablePass>();
  Fill(pass->m_ParameterPassOpType, {uint8_t{2}});
  Fill(pass->m_ParameterPassOpP1, {0u});
  Fill(pass->m_ParameterPassOpP2, {key});
  Fill(pass->m_ParameterPassOpIndex, {uint8_t{1}});
  ZCustomShader* shader = g.Effect({pass});
  shader->m_TextureStages.Append(map);
  Fill(shader->m_ParameterNames, {key});
  Fill(shader->m_ParameterValues, {0u});
  // An equal shader shares the value array.
  Held<ZCustomShader> twin(static_cast<ZCustomShader*>(shader->CreateClone()));
  ASSERT_EQ(twin->m_ParameterValues.Get(), shader->m_ParameterValues.Get());

  ASSERT_EQ(draw->Apply(g.Shape(shader, nullptr)), S_OK);
  ASSERT_NE(map->GetApiHandle(), 0u);
  EXPECT_THAT(Calls("SetTexture"),
              ElementsAre("SetTexture(1, #" + std::to_string(map->GetApiHandle()) + ")"));
  EXPECT_EQ(shader->m_ParameterValues[0], map->GetApiHandle());
  EXPECT_EQ(twin->m_ParameterValues[0], 0u);
  // A handle that names nothing on the device draws the stage untextured.
  map->SetApiHandle(0);
  recorder.ClearCalls();
  Fill(shader->m_ParameterValues, {0x12345678u});
  map->SetFourCC(0);
  ASSERT_EQ(draw->Apply(g.Shape(shader, nullptr)), S_OK);
  EXPECT_THAT(Calls("SetTexture"), ElementsAre("SetTexture(1, null)"));
}

// Stage state numbers follow Direct3D 8: 11 coordinate index, 1 colour operation, 13 and 14
// address U and V, 16 to 18 mag, min and mip filter. The rows also fix particular mappings: a
// mirror S address becomes 2, a clamp T address 3, an anisotropic min filter 2, an invalid address
// 1. A disabled stage sends only its coordinate index and COLOROP 1. Stage 1 reading coordinates
// of index 0 fails after sending the coordinate index.
TEST_F(ShaderTest, ATextureStageSetsItsStageStates) {
  struct Row {
    const char* what;
    uint32_t stage;
    std::function<void(ZTextureStage*)> set;
    HRESULT result;
    std::vector<std::string> calls;  // "state, value" of the stage
  };
  const Row rows[] = {
      {"repeat and linear", 0,
       [](ZTextureStage* s) {
         s->SetEnable(true);
         s->SetMipFilter(kFilterModeLinear);
       },
       S_OK, {"11, 0", "1, 4", "13, 1", "14, 1", "16, 2", "17, 2", "18, 2"}},
      {"mirror, clamp, nearest", 1,
       [](ZTextureStage* s) {
         s->SetEnable(true);
         s->SetTexCoordIndex(1);
         s->SetAddressModeS(kAddressModeMirror);
         s->SetAddressModeT(kAddressModeClamp);
         s->SetMagFilter(kFilterModeNearest);
         s->SetMinFilter(kFilterModeAnisotropic);
       },
       S_OK, {"11, 1", "1, 4", "13, 2", "14, 3", "16, 0", "17, 2", "18, 0"}},
      {"border", 0,
       [](ZTextureStage* s) {
         s->SetEnable(true);
         s->SetAddressModeS(kAddressModeBorder);
         s->SetAddressModeT(kAddressModeInvalid);
       },
       S_OK, {"11, 0", "1, 4", "13, 4", "14, 1", "16, 2", "17, 2", "18, 0"}},
      {"disabled", 0, [](ZTextureStage*) {}, S_OK, {"11, 0", "1, 1"}},
      {"coordinates of another stage", 1, [](ZTextureStage* s) { s->SetEnable(true); }, E_FAIL,
       {"11, 0"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    auto* stage = g.Add<ZTextureStage>();
    row.set(stage);
    // Each row starts from a fresh PreApply, and the calls are cleared afterwards, so only the
    // stage call's own states are compared.
    ASSERT_EQ(draw->PreApply(nullptr), S_OK);
    recorder.ClearCalls();
    // The stage number in the recorded calls comes from the draw state's stage index, not from the
    // stage object.
    draw->State().stageIndex = row.stage;
    EXPECT_EQ(ZuvD3DDrawTextureStage(draw.Get(), stage), row.result);
    std::vector<std::string> expected;
    for (const std::string& call : row.calls)
      expected.push_back("SetTextureStageState(" + std::to_string(row.stage) + ", " + call + ")");
    EXPECT_THAT(Calls("SetTextureStageState"), ElementsAreArray(expected));
  }
}

TEST_F(ShaderTest, PixelsAreConvertedToTheTextureFormat) {
  struct Row {
    uint32_t from;
    D3DFORMAT to;
    std::vector<uint8_t> pixel;
    uint32_t expected;
  };
  // Worked case: red 0x10, green 0x20, blue 0x30 packed as R5G6B5 is (2 << 11) | (8 << 5) | 6 =
  // 0x1106. A8R8G8B8 image bytes are red, green, blue, alpha; with alpha 0x80 and the top nibble
  // of each colour they give 0x8123 as A4R4G4B4.
  const Row rows[] = {
      {kImageFormat_R8G8B8, D3DFMT_A8R8G8B8, {0x10, 0x20, 0x30}, 0xFF102030},
      {kImageFormat_R8G8B8, D3DFMT_R5G6B5, {0x10, 0x20, 0x30}, 0x1106},
      {kImageFormat_A8R8G8B8, D3DFMT_A8R8G8B8, {0x10, 0x20, 0x30, 0x80}, 0x80102030},
      {kImageFormat_A8R8G8B8, D3DFMT_A4R4G4B4, {0x10, 0x20, 0x30, 0x80}, 0x8123},
      {kImageFormat_X8R8G8B8, D3DFMT_A8R8G8B8, {0x10, 0x20, 0x30, 0x00}, 0xFF102030},
      {kImageFormat_A8, D3DFMT_A8R8G8B8, {0x7F}, 0x7F000000},
      {kImageFormat_A8, D3DFMT_A8, {0x7F}, 0x7F},
      // The image's 16-bit texels keep red in the low bits.
      {kImageFormat_R5G6B5, D3DFMT_A8R8G8B8, {0x1F, 0x00}, 0xFFFF0000},
      {kImageFormat_R5G6B5, D3DFMT_A8R8G8B8, {0xE0, 0x07}, 0xFF00FF00},
      {kImageFormat_R5G6B5, D3DFMT_A8R8G8B8, {0x10, 0xF8}, 0xFF8400FF},
      {kImageFormat_R5G6B5, D3DFMT_R5G6B5, {0x1F, 0x00}, 0xF800},
      {kImageFormat_A1R5G5B5, D3DFMT_A8R8G8B8, {0x00, 0xFC}, 0xFF0000FF},
      {kImageFormat_A1R5G5B5, D3DFMT_A8R8G8B8, {0x1F, 0x00}, 0x00FF0000},
      {kImageFormat_A1R5G5B5, D3DFMT_A1R5G5B5, {0x1F, 0x80}, 0xFC00},
      {kImageFormat_X1R5G5B5, D3DFMT_A8R8G8B8, {0x1F, 0x00}, 0xFFFF0000},
      {kImageFormat_X1R5G5B5, D3DFMT_X1R5G5B5, {0x00, 0x7C}, 0x801F},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.from << " to " << row.to);
    uint8_t out[4] = {};
    ASSERT_TRUE(ZD3DConvertPixels(row.from, row.to, row.pixel.data(), out, 1));
    uint32_t word = 0;
    std::memcpy(&word, out, 4);
    // The 16-bit and 8-bit targets are masked to their own bytes before comparing.
    if (row.to != D3DFMT_A8R8G8B8) word &= row.to == D3DFMT_A8 ? 0xFF : 0xFFFF;
    EXPECT_EQ(word, row.expected);
  }
  const uint8_t pixel[4] = {};
  uint8_t out[4] = {};
  // Formats these rows don't cover are refused: R8G8B8 to A8, palette P8 as the source, and a
  // format for which no texture formats can be chosen.
  EXPECT_FALSE(ZD3DConvertPixels(kImageFormat_R8G8B8, D3DFMT_A8, pixel, out, 1));
  EXPECT_FALSE(ZD3DConvertPixels(kImageFormat_P8, D3DFMT_A8R8G8B8, pixel, out, 1));
  EXPECT_FALSE(ZD3DGetTextureFormats(kImageFormat_NgcRGBA8, nullptr, nullptr));
}

// Texel bytes are red, 0, 0, 0xFF, so each texture word reads 0xFF000000 plus the level's red in
// bits 16 to 23. Level 1, for example, gives 0xFF200000.
TEST_F(ShaderTest, ImagesBecomeTexturesOfEveryLevelTheyHold) {
  // Level l holds texels of red 0x10 (l + 1).
  ZImage* mipped = Image(kImageFormat_A8R8G8B8, 4, 4, 3, [](uint32_t level, uint32_t byte) {
    return static_cast<uint8_t>(byte % 4 == 0 ? 0x10 * (level + 1) : byte % 4 == 3 ? 0xFF : 0);
  });
  IDirect3DTexture8* texture = ZD3DCreateImageTexture(mipped, Device());
  ASSERT_TRUE(texture);
  ASSERT_EQ(texture->GetLevelCount(), 3u);
  for (UINT level = 0; level < 3; ++level) {
    // The levels are 4, 2 and 1 texels wide and high.
    const UINT size = 4 >> level;
    EXPECT_THAT(Words(texture, level, size, size),
                testing::Each(0xFF000000u | (0x10u * (level + 1)) << 16))
        << level;
  }
  texture->Release();

  // Data for the first level only: one level.
  mipped->m_Data.Edit(64);
  texture = ZD3DCreateImageTexture(mipped, Device());
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->GetLevelCount(), 1u);
  texture->Release();

  struct Row {
    ImageFormat format;
    std::vector<uint8_t> texel;
    uint32_t expected;
  };
  const Row rows[] = {{kImageFormat_R5G6B5, {0xE0, 0x07}, 0xFF00FF00},
                      {kImageFormat_A1R5G5B5, {0x1F, 0x00}, 0x00FF0000}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.format);
    ZImage* image = Image(row.format, 2, 1, 1, [&](uint32_t, uint32_t byte) { return row.texel[byte % 2]; });
    recorder.ClearCalls();
    texture = ZD3DCreateImageTexture(image, Device());
    ASSERT_TRUE(texture);
    EXPECT_THAT(Words(texture, 0, 2, 1), ElementsAre(row.expected, row.expected));
    // Each texture is made twice: once in pool 0 (default) and once in pool 2 (system memory),
    // both in format 21 (A8R8G8B8).
    EXPECT_THAT(Calls("CreateTexture"), ElementsAre(HasSubstr("(2, 1, 1, 0x0, 21, 0)"),
                                                    HasSubstr("(2, 1, 1, 0x0, 21, 2)")));
    texture->Release();
  }
}

// When format 21 is refused, the texture is made as format 23 (R5G6B5) instead, and the texel then
// reads as the packed 0x1106 from the conversion test.
TEST_F(ShaderTest, ARefusedFirstChoiceGivesTheSecond) {
  recorder.Script().refusedFormats = {D3DFMT_A8R8G8B8};
  const uint8_t rgb[] = {0x10, 0x20, 0x30};
  ZImage* image = Image(kImageFormat_R8G8B8, 2, 2, 1, [&](uint32_t, uint32_t byte) { return rgb[byte % 3]; });
  IDirect3DTexture8* texture = ZD3DCreateImageTexture(image, Device());
  ASSERT_TRUE(texture);
  EXPECT_THAT(Calls("CreateTexture"),
              ElementsAre(HasSubstr("(2, 2, 1, 0x0, 21, 0) -> "), HasSubstr("(2, 2, 1, 0x0, 23, 0) -> #"),
                          HasSubstr("(2, 2, 1, 0x0, 23, 2) -> #")));
  std::vector<BYTE> bytes;
  UINT pitch = 0;
  ASSERT_EQ(ZwinD3D8ReadTexture(texture, 0, &bytes, &pitch), D3D_OK);
  EXPECT_EQ(bytes[0] | bytes[1] << 8, 0x1106);
  texture->Release();
}

// Two ways to get no texture. The first is a palette image with no conversion. The second is data
// of 20 bytes, short of the 4 x 4 x 3 = 48 that R8G8B8 needs. Both are logged, and no
// CreateTexture is tried for either.
TEST_F(ShaderTest, ImagesWithoutAConversionGetNoTexture) {
  ZuvLogCapture log;
  ZImage* palette = Image(kImageFormat_P8, 2, 2, 1, [](uint32_t, uint32_t) { return 0; });
  palette->SetName(ZString("pal"));
  EXPECT_EQ(ZD3DCreateImageTexture(palette, Device()), nullptr);
  ZImage* cut = Image(kImageFormat_R8G8B8, 4, 4, 1, [](uint32_t, uint32_t) { return 0; });
  cut->m_Data.Edit(20);  // fewer bytes than its 4 x 4 pixels
  EXPECT_EQ(ZD3DCreateImageTexture(cut, Device()), nullptr);
  EXPECT_TRUE(Calls("CreateTexture").empty());
  std::vector<std::string> lines;
  for (const std::string& line : log.Lines())
    if (line.find("No texture") != std::string::npos) lines.push_back(line);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_THAT(lines[0], HasSubstr("No texture for image 'pal': format 7 has no texture conversion"));
  EXPECT_THAT(lines[1], HasSubstr("does not hold its 4 x 4 pixels"));
}

// The image is drawn three times: once directly and twice through the list. Each draw makes two
// textures, and no handle or created texture is left afterwards.
TEST_F(ShaderTest, TheImageHandlerLeavesNoTextureBehind) {
  ZImage* image = Image(kImageFormat_R8G8B8, 2, 2, 1, [](uint32_t, uint32_t) { return 1; });
  auto* list = g.Add<ZDisplayList>();
  Fill<void*>(list->m_Children, {image, image});
  const uint32_t handles = ZwinHandleCount();
  ASSERT_EQ(draw->Apply(image), S_OK);
  EXPECT_EQ(ZwinHandleCount(), handles);
  ASSERT_EQ(draw->Apply(list), S_OK);
  EXPECT_EQ(ZwinHandleCount(), handles);
  EXPECT_EQ(Calls("CreateTexture").size(), 6u);  // two textures per image drawn
  EXPECT_EQ(draw->PeekCreatedTexture(), nullptr);
}

// The texture goes on stage 0, and its width and height are recorded in the draw state.
TEST_F(ShaderTest, AMapSetsItsTextureOnTheStageBeingApplied) {
  ZTextureMap* map = Map(Image(kImageFormat_R8G8B8, 4, 2, 1, [](uint32_t, uint32_t) { return 1; }));
  auto* shader = g.Add<ZSimpleShader>();
  shader->m_TextureStages.Append(map);
  ASSERT_EQ(draw->Apply(g.Shape(shader, nullptr)), S_OK);
  const std::string texture = "#" + std::to_string(map->GetApiHandle());
  EXPECT_THAT(Calls("SetTexture"), ElementsAre("SetTexture(0, " + texture + ")"));
  EXPECT_EQ(draw->State().textureWidth, 4u);
  EXPECT_EQ(draw->State().textureHeight, 2u);
  // Made once: the map keeps it.
  ASSERT_EQ(draw->Apply(g.Shape(shader, nullptr)), S_OK);
  // The second draw adds no CreateTexture, because the map keeps the texture made on the first
  // draw.
  EXPECT_EQ(Calls("CreateTexture").size(), 2u);
  EXPECT_EQ(draw->PrepareTextureMap(map), S_OK);
  // A map with no image cannot be prepared.
  EXPECT_EQ(draw->PrepareTextureMap(g.Add<ZTextureMap>()), E_FAIL);
}

TEST_F(ShaderTest, AMapFollowsAnExternalReferenceToItsImage) {
  ZImage* image = Image(kImageFormat_R8G8B8, 4, 2, 1, [](uint32_t, uint32_t) { return 1; });
  auto reference = [&](ZContainer* target) {
    auto* stand = g.Add<ZExternalReference>();
    stand->SetResourceName(ZString("image.tga"));
    stand->SetResolvedTarget(target);
    return stand;
  };
  // Reference A points at reference B, and B points back at A, forming a cycle with no image at
  // the end.
  ZExternalReference* looped = reference(nullptr);
  looped->SetResolvedTarget(reference(looped));
  struct Case {
    const char* name;
    ZContainer* texture;
    bool textured;
  };
  const Case kCases[] = {
      {"a resolved reference", reference(image), true},
      {"a reference to a reference", reference(reference(image)), true},
      {"an unresolved reference", reference(nullptr), false},
      {"references in a loop", looped, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    auto* map = g.Add<ZTextureMap>();
    // The map's texture slot holds the reference itself; resolving it to the image is left to the
    // draw.
    map->SetTexture(static_cast<ZImage*>(c.texture));
    map->SetEnable(true);
    auto* shader = g.Add<ZSimpleShader>();
    shader->m_TextureStages.Append(map);
    // Zeroing the size keeps a previous case's 4 x 2 from passing the untextured check.
    draw->State().textureWidth = draw->State().textureHeight = 0;
    recorder.ClearCalls();
    ASSERT_EQ(draw->Apply(g.Shape(shader, nullptr)), S_OK);
    EXPECT_EQ(ZD3DImageOfMap(map), c.textured ? image : nullptr);
    if (c.textured) {
      EXPECT_THAT(Calls("CreateTexture"), Contains(StartsWith("CreateTexture(4, 2, 1, 0x0, 21, 0)")));
      EXPECT_THAT(Calls("SetTexture"),
                  ElementsAre("SetTexture(0, #" + std::to_string(map->GetApiHandle()) + ")"));
      EXPECT_EQ(draw->State().textureWidth, 4u);
    } else {
      // Drawn untextured.
      EXPECT_TRUE(Calls("CreateTexture").empty());
      EXPECT_EQ(map->GetApiHandle(), 0u);
      EXPECT_EQ(draw->State().textureWidth, 0u);
      EXPECT_EQ(draw->PrepareTextureMap(map), E_FAIL);
    }
  }
  // Breaks the A to B to A cycle once the cases are done.
  looped->SetResolvedTarget(nullptr);
}

}  // namespace
}  // namespace rendertest
