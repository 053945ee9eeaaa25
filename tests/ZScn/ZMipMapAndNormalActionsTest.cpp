// The mip-map action made by class id: the chain of a 256 x 64 image level
// by level against box averages and the scaler, runs that change nothing
// unless forced, formats the scaler refuses, and the walk from a group to
// the images of its shaders. The normal action: normal sets dropped only
// with flags 0.
#include <gtest/gtest.h>

#include "ZActionTestSupport.h"
#include "ZCalculateMipMapsAction.h"
#include "ZCalculateNormalsAction.h"
#include "ZEngineObjectSupport.h"
#include "ZGeoSet.h"
#include "ZImageOperations.h"
#include "ZImageTestSupport.h"
#include "ZShape.h"
#include "ZSimpleShader.h"
#include "ZuvLogCapture.h"

namespace {

// Made through the class id and the interface id; a failed creation gives an empty pointer, which
// the first test that needs a live action asserts against.
ZuvPtr<ZCalculateMipMapsAction> MakeMipMapper() {
  return CreateHeld<ZCalculateMipMapsAction, IZCalculateMipMapsAction>(
      CLSID_ZCalculateMipMapsAction, IID_IZCalculateMipMapsAction);
}

// Texels that differ from their neighbours, so that every average shows.
Bytes Pattern(size_t count) {
  Bytes bytes(count);
  // Each byte is (i * 37) ^ (i >> 3) cut to eight bits, so neighbours differ: i = 0, 1, 2 give 0,
  // 37, 74, and averaging the wrong four bytes changes the result.
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>((i * 37) ^ (i >> 3));
  return bytes;
}

// A level's texels as packed rows.
Bytes LevelTexels(const ZImage* image, uint32_t level, ZuvImageLevel* out) {
  // A level that cannot be fetched gives an empty vector, which the caller's ASSERT_FALSE turns
  // into a failure for that level.
  if (!ZuvGetImageLevel(image, level, out)) return {};
  Bytes texels;
  // Rows are copied rowBytes at a time from stride-spaced starts, so any padding between rows is
  // dropped and the result compares with tightly packed expectations.
  for (uint32_t y = 0; y < out->height; ++y)
    texels.insert(texels.end(), out->texels + size_t{y} * out->stride,
                  out->texels + size_t{y} * out->stride + out->rowBytes);
  return texels;
}

}  // namespace

TEST(ZCalculateMipMapsAction, LevelCountsAreTheBitsOfTheLargerSide) {
  // Each pair is a side and its expected level count, the bit length of the side: 255 has 8 bits
  // and gives 8, 256 and 300 give 9, and 0 gives 0.
  const uint32_t sizes[][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {255, 8}, {256, 9}, {300, 9},
                               {65535, 16}};
  for (const auto& size : sizes) EXPECT_EQ(ZuvMipLevelCount(size[0]), size[1]) << size[0];
}

TEST(ZCalculateMipMapsAction, BuildsEveryLevelFromTheOneAbove) {
  // 256 * 64 texels of four bytes each give 65536 bytes for level 0.
  const Bytes top = Pattern(size_t{256} * 64 * 4);
  Held<ZImage> image = MakeImage(kImageFormat_A8R8G8B8, 256, 64, top);
  ZuvPtr<ZCalculateMipMapsAction> action = MakeMipMapper();
  ASSERT_TRUE(action);
  ASSERT_EQ(action->Apply(image), S_OK);
  // Nine levels, the bit length of the larger side 256; the stride and offset arrays hold one
  // entry per level.
  ASSERT_EQ(image->GetMipLevels(), 9);
  ASSERT_EQ(image->m_Strides.GetCount(), 9u);
  ASSERT_EQ(image->m_Offsets.GetCount(), 9u);
  // Building the chain leaves the top level's texels as they were given.
  EXPECT_EQ(Level0(image), top);

  // Each side halves until it reaches 1 and then stays there: the height is 1 from level 6, so
  // levels 7 and 8 halve only the width.
  const uint32_t sizes[9][2] = {{256, 64}, {128, 32}, {64, 16}, {32, 8}, {16, 4},
                                {8, 2},    {4, 1},    {2, 1},   {1, 1}};
  for (uint32_t level = 1; level < 9; ++level) {
    SCOPED_TRACE(level);
    ZuvImageLevel above;
    ZuvImageLevel here;
    const Bytes source = LevelTexels(image, level - 1, &above);
    const Bytes texels = LevelTexels(image, level, &here);
    ASSERT_FALSE(texels.empty());
    EXPECT_EQ(here.width, sizes[level][0]);
    EXPECT_EQ(here.height, sizes[level][1]);
    // Only levels where both sides halved are checked against a box average; 4 x 1 to 2 x 1 and 2
    // x 1 to 1 x 1 go to the scaler branch.
    if (above.width == 2 * here.width && above.height == 2 * here.height) {
      // The 2 x 2 box average of each byte, truncated.
      const uint32_t row = above.width * 4;
      for (uint32_t y = 0; y < here.height; ++y)
        for (uint32_t x = 0; x < here.width * 4; ++x) {
          // The byte index in the level above is row 2y, texel 2 * (x / 4), channel x % 4. For
          // level 1 (row = 1024), x = 5, y = 1 gives 2048 + 8 + 1 = 2057.
          const uint32_t at = 2 * y * row + 2 * (x / 4) * 4 + x % 4;
          const uint32_t sum =
              source[at] + source[at + 4] + source[at + row] + source[at + row + 4];
          // The sum of four bytes is shifted right by 2, which truncates: a sum of 6 gives 1, not
          // 1.5 rounded.
          ASSERT_EQ(texels[y * here.width * 4 + x], sum >> 2) << x << ", " << y;
        }
    } else {
      // A side that is already 1: what the scaler gives for the level above.
      Bytes expected(texels.size());
      // Both pitches are width * 4 because LevelTexels has already packed the rows.
      ASSERT_EQ(ZuvScaleImage(source.data(), above.width * 4, above.width, above.height,
                              expected.data(), here.width * 4, here.width, here.height,
                              kImageFormat_A8R8G8B8),
                S_OK);
      EXPECT_EQ(texels, expected);
    }
  }
}

TEST(ZCalculateMipMapsAction, ASecondRunChangesNothingUnlessForced) {
  // A 16 x 8 R8G8B8 image gets five levels, the bit length of 16.
  Held<ZImage> image = MakeImage(kImageFormat_R8G8B8, 16, 8, Pattern(16 * 8 * 3));
  ZuvPtr<ZCalculateMipMapsAction> action = MakeMipMapper();
  ASSERT_EQ(action->Apply(image), S_OK);
  ASSERT_EQ(image->GetMipLevels(), 5);
  // The data pointer is kept so that the later checks can tell an untouched block from a rebuilt
  // one.
  const uint8_t* block = image->m_Data.GetData();
  const Bytes chain(block, block + image->m_Data.GetCount());
  ASSERT_EQ(action->Apply(image), S_OK);
  // The same block address after the second run shows that an image that already has its chain is
  // left alone.
  EXPECT_EQ(image->m_Data.GetData(), block);

  // Only the low byte of the flags forces.
  action->SetFlags(0x100);
  // Only the low byte is kept, so 0x100 is stored as 0 and the next run does not rebuild.
  EXPECT_EQ(action->GetFlags(), 0u);
  ASSERT_EQ(action->Apply(image), S_OK);
  EXPECT_EQ(image->m_Data.GetData(), block);
  action->SetFlags(0x101);
  EXPECT_EQ(action->GetFlags(), 1u);
  // Written again, the same chain.
  image->m_Data.EditInPlace()[image->m_Data.GetCount() - 1] ^= 0xFF;
  ASSERT_EQ(action->Apply(image), S_OK);
  EXPECT_EQ(Bytes(image->m_Data.GetData(), image->m_Data.GetData() + image->m_Data.GetCount()),
            chain);
}

TEST(ZCalculateMipMapsAction, ASinglePixelKeepsOneLevelAndItsTexel) {
  // With flags 1 forcing a run, a 1 x 1 image still gets one level, the bit length of 1, and its
  // texel is unchanged.
  Held<ZImage> image = MakeImage(kImageFormat_A8R8G8B8, 1, 1, {9, 8, 7, 6});
  ZuvPtr<ZCalculateMipMapsAction> action = MakeMipMapper();
  action->SetFlags(1);
  ASSERT_EQ(action->Apply(image), S_OK);
  EXPECT_EQ(image->GetMipLevels(), 1);
  EXPECT_EQ(Level0(image), (Bytes{9, 8, 7, 6}));
}

TEST(ZCalculateMipMapsAction, FormatsTheScalerRefusesStayExactlyAsTheyWere) {
  struct Row {
    ImageFormat format;
    uint16_t width, height;
    uint32_t bytesPerTexel;
  };
  const Row rows[] = {
      {kImageFormat_A8, 8, 8, 1},
      {kImageFormat_P8, 8, 4, 1},
      // 16-bit chains stop at 2 x 1, which is no exact 2:1 reduction of 4 x 1.
      {kImageFormat_R5G6B5, 8, 2, 2},
  };
  // For each row the action refuses: the data pointer, the stride count and the texels stay as
  // they were, and the log names the image.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.format);
    const Bytes texels = Pattern(size_t{row.width} * row.height * row.bytesPerTexel);
    Held<ZImage> image = MakeImage(row.format, row.width, row.height, texels);
    const uint8_t* block = image->m_Data.GetData();
    ZuvPtr<ZCalculateMipMapsAction> action = MakeMipMapper();
    // The capture is set up before Apply so that the refusal message lands in it.
    ZuvLogCapture log;
    ASSERT_EQ(action->Apply(image), S_OK);
    EXPECT_EQ(image->GetMipLevels(), 1);
    EXPECT_EQ(image->m_Data.GetData(), block);
    EXPECT_EQ(image->m_Strides.GetCount(), 1u);
    EXPECT_EQ(Level0(image), texels);
    EXPECT_NE(log.Text().find("No mip maps for image"), std::string::npos);
  }
  // A square 16-bit image halves exactly all the way down.
  Held<ZImage> square = MakeImage(kImageFormat_R5G6B5, 4, 4, Pattern(32));
  // A 4 x 4 R5G6B5 image halves to 2 x 2 and then 1 x 1, giving three levels.
  ASSERT_EQ(MakeMipMapper()->Apply(square), S_OK);
  EXPECT_EQ(square->GetMipLevels(), 3);
}

TEST(ZCalculateMipMapsAction, AGroupLeadsToTheImagesOfItsShadersOnly) {
  TGraph g;
  Held<ZImage> image = MakeImage(kImageFormat_A8R8G8B8, 4, 4, Pattern(64));
  ZTextureMap* map = g.Add<ZTextureMap>("map");
  map->SetTexture(image);
  ZSimpleShader* shader = g.Add<ZSimpleShader>("shader");
  shader->m_TextureStages.Append(map);
  ZCoord3fSet* coords = g.Add<ZCoord3fSet>("coords");
  coords->m_Coord.Append(ZVector3(1, 2, 3));
  ZTriangleSet* triangles = g.Add<ZTriangleSet>("triangles");
  triangles->SetCoordSet(coords);
  ZShape* shape = g.Add<ZShape>("shape");
  shape->SetShader(shader);
  shape->SetGeometry(triangles);
  ZGroup* group = TranslatedGroup(g, "group", ZVector3(1, 0, 0), {shape});
  // The image is reached only through shape, shader, texture stage and map; the 4 x 4 image gains
  // three levels.
  ASSERT_EQ(MakeMipMapper()->Apply(group), S_OK);
  EXPECT_EQ(image->GetMipLevels(), 3);
  // The walk leaves the geometry alone: the coordinates and the shape's geometry pointer are as
  // before.
  EXPECT_EQ(coords->m_Coord.GetCount(), 1u);
  EXPECT_EQ(shape->GetGeometry(), triangles);

  // The table of the action: the shape row walks only the shader.
  EXPECT_EQ(MethodOf(ZCalculateMipMapsAction::c_class, ZShape::c_class),
            &ZuvCalculateMipMapsShape);
  EXPECT_EQ(MethodOf(ZCalculateMipMapsAction::c_class, ZSkinShape::c_class),
            &ZuvCalculateMipMapsShape);
}

TEST(ZCalculateNormalsAction, DropsNormalSetsOnlyWithFlagsZero) {
  TGraph g;
  ZInteriorNode* root = g.Add<ZInteriorNode>("root");
  std::vector<ZGeoSet*> sets = {g.Add<ZTriangleSet>("plain"),
                                g.Add<ZIndexedTriangleSet>("indexed")};
  ZNormal3fSet* normals = g.Add<ZNormal3fSet>("normals");
  for (ZGeoSet* set : sets) {
    set->SetNormalSet(normals);
    ZShape* shape = g.Add<ZShape>("shape");
    shape->SetGeometry(set);
    // Each set sits under its own shape in a translated group, so both the plain and the indexed
    // set are reached through a group.
    AppendChildren(root, {TranslatedGroup(g, "group", ZVector3(0, 1, 0), {shape})});
  }
  ZuvPtr<ZCalculateNormalsAction> action =
      CreateHeld<ZCalculateNormalsAction, IZCalculateNormalsAction>(CLSID_ZCalculateNormalsAction,
                                                                    IID_IZCalculateNormalsAction);
  ASSERT_TRUE(action);
  // The default flags of 1 keep normal sets, so the first run leaves both sets pointing at
  // normals.
  EXPECT_EQ(action->GetFlags(), 1u);
  ASSERT_EQ(action->Apply(root), S_OK);
  for (ZGeoSet* set : sets) EXPECT_EQ(set->GetNormalSet(), normals);
  // With flags 0 the next run clears the normal set of each geo set.
  action->SetFlags(0);
  ASSERT_EQ(action->Apply(root), S_OK);
  for (ZGeoSet* set : sets) EXPECT_EQ(set->GetNormalSet(), nullptr);
  EXPECT_EQ(normals->GetRefCount(), 1);  // only the test's graph holds it now
}
