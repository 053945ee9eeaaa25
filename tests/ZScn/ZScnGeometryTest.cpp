// Geometry: the twin table and the counterpart function, the transparency
// mode every geometry answers, the renderer slots, sprite visibility and
// the stream data-type map.
#include <gtest/gtest.h>

#include "ZCustomTriangleSet.h"
#include "ZDataStreamDeclarator.h"
#include "ZGeoSet.h"
#include "ZScnTestClasses.h"
#include "ZScnTestSupport.h"
#include "ZSpriteSet.h"

namespace {

// A new container of the class with this id, held.
Held<ZContainer> Create(const CLSID& clsid) {
  // The class id goes straight to the creation call, and the result is wrapped without a check.
  // Callers check Get() for null themselves.
  return Held<ZContainer>(ZuvContainerOf(ZuvInternalCreateInstance(clsid)));
}

}  // namespace

// Checks the twin table row by row, and checks that each counterpart is a new instance of the
// class in the requested column.
TEST(ZScnGeometry, CounterpartsFollowTheTwinTable) {
  // Must list the pairs in the same order as the twin table. Column 0 holds the non-indexed class
  // and column 1 the indexed one.
  const CLSID* const rows[kGeoSetTwinCount][2] = {
      {&CLSID_ZTriangleSet, &CLSID_ZIndexedTriangleSet},
      {&CLSID_ZTriangleStripSet, &CLSID_ZIndexedTriangleStripSet},
      {&CLSID_ZTriangleFanSet, &CLSID_ZIndexedTriangleFanSet},
      {&CLSID_ZLineSet, &CLSID_ZIndexedLineSet},
      {&CLSID_ZLineStripSet, &CLSID_ZIndexedLineStripSet},
      {&CLSID_ZPointSet, &CLSID_ZIndexedPointSet},
      {&CLSID_ZCustomTriangleSet, &CLSID_ZIndexedCustomTriangleSet},
      {&CLSID_ZCustomTriangleStripSet, &CLSID_ZIndexedCustomTriangleStripSet},
  };
  // Every class of each pair is asked for both columns. Asking for its own column must still
  // create a fresh instance of the same class, as the check against `geometry` below shows.
  for (uint32_t row = 0; row < kGeoSetTwinCount; ++row) {
    for (uint32_t from = 0; from < 2; ++from) {
      Held<ZContainer> geometry = Create(*rows[row][from]);
      ASSERT_NE(geometry.Get(), nullptr);
      for (uint32_t column = 0; column < 2; ++column) {
        SCOPED_TRACE(testing::Message() << geometry->GetClass()->GetClassName() << " column "
                                        << column);
        EXPECT_EQ(*ZuvGetGeoSetTwin(row, column), *rows[row][column]);
        // The counterpart comes back with no reference held for the caller. Held at the end of the
        // loop takes it so that it is released.
        ZContainer* twin = ZuvCreateGeoSetCounterpart(geometry, column);
        ASSERT_NE(twin, nullptr);
        // No reference for the caller; a new instance, not the geometry.
        EXPECT_EQ(twin->GetRefCount(), 0);
        EXPECT_NE(twin, geometry.Get());
        EXPECT_EQ(*twin->GetClass()->GetClsId(), *rows[row][column]);
        Held<ZContainer> held(twin);
      }
    }
  }
}

// Classes outside the twin table, including the bases ZGeoSet and ZIndexedGeoSet, yield null for
// both columns.
TEST(ZScnGeometry, ClassesWithoutATwinGetNoCounterpart) {
  const CLSID* const none[] = {&CLSID_ZPointSpriteSet, &CLSID_ZGeoSet, &CLSID_ZIndexedGeoSet,
                               &CLSID_ZSpriteSet, &CLSID_ZCoord3fSet,
                               &CLSID_TDerivedTriangleSet};
  for (const CLSID* clsid : none) {
    Held<ZContainer> geometry = Create(*clsid);
    ASSERT_NE(geometry.Get(), nullptr);
    SCOPED_TRACE(geometry->GetClass()->GetClassName());
    // The ZTriangleSet instance count is taken before and after the calls. Its being unchanged
    // shows that no instance was built and then dropped.
    const uint32_t triangles = ZTriangleSet::c_class.GetInstanceCount();
    EXPECT_EQ(ZuvCreateGeoSetCounterpart(geometry, 0), nullptr);
    EXPECT_EQ(ZuvCreateGeoSetCounterpart(geometry, 1), nullptr);
    EXPECT_EQ(ZTriangleSet::c_class.GetInstanceCount(), triangles);
  }
  // Bad arguments create nothing either.
  Held<ZTriangleSet> set = Make<ZTriangleSet>();
  // Column 2 is past the two columns, a null geometry gives null, and a row index equal to the
  // table size has no twin.
  EXPECT_EQ(ZuvCreateGeoSetCounterpart(set, 2), nullptr);
  EXPECT_EQ(ZuvCreateGeoSetCounterpart(nullptr, 0), nullptr);
  EXPECT_EQ(ZuvGetGeoSetTwin(kGeoSetTwinCount, 0), nullptr);
}

// Geometry sets answer bits 1 and 2 of Flags; every other geometry 0,
// whatever its fields hold.
TEST(ZScnGeometry, TransparencyModeComesFromTheSetFlags) {
  // The mode is bits 1 and 2 of Flags, that is (flags >> 1) & 3. For example, 0x12 is 10010 in
  // binary, which has bit 1 set and bit 2 clear, so the mode is 1. 0xFFFFFFF9 has both of those
  // bits clear, so it gives 0 even though every other bit is set.
  const struct {
    uint32_t flags;
    uint32_t mode;
  } rows[] = {{0, 0}, {1, 0}, {2, 1}, {4, 2}, {6, 3}, {0xFFFFFFF9u, 0}, {0x12, 1}};
  Held<ZIndexedTriangleStripSet> set = Make<ZIndexedTriangleStripSet>();
  Held<ZCustomTriangleSet> custom = Make<ZCustomTriangleSet>();
  Held<ZSpriteSet> sprites = Make<ZSpriteSet>();
  for (const auto& row : rows) {
    set->SetFlags(row.flags);
    EXPECT_EQ(static_cast<ZGeometry*>(set.Get())->GetTransparencyMode(), row.mode) << row.flags;
    // The custom set gets the same numbers in its PrimitiveCount, to show that a geometry which is
    // not a set answers 0 whatever its fields hold.
    custom->SetPrimitiveCount(row.flags);
    EXPECT_EQ(static_cast<ZGeometry*>(custom.Get())->GetTransparencyMode(), 0u);
  }
  EXPECT_EQ(static_cast<ZGeometry*>(sprites.Get())->GetTransparencyMode(), 0u);
  // For 0xFB to come out, bits 1 and 2 of 0xFF must be cleared to 0xF9 and the blended mode then
  // written into them as 2. The other bits must be kept.
  EXPECT_EQ(ZuvSetTransparencyMode(0xFF, kTransparencyBlended), 0xFBu);
  EXPECT_EQ(ZuvGetTransparencyMode(ZuvSetTransparencyMode(0, kTransparencyAlphaTested)),
            kTransparencyAlphaTested);
}

TEST(ZScnGeometry, RendererSlotsStartEmpty) {
  Held<ZSpriteSet> sprites = Make<ZSpriteSet>();
  for (uint32_t i = 0; i < ZGeometry::kRendererSlotCount; ++i) {
    EXPECT_EQ(sprites->GetRendererSlot(i), nullptr);
  }
  // The set itself serves only as some non-null pointer to store in slot 0.
  sprites->SetRendererSlot(0, sprites.Get());
  EXPECT_EQ(sprites->GetRendererSlot(0), sprites.Get());
  // Out-of-range slots hold nothing and take nothing.
  sprites->SetRendererSlot(ZGeometry::kRendererSlotCount, sprites.Get());
  EXPECT_EQ(sprites->GetRendererSlot(ZGeometry::kRendererSlotCount), nullptr);
}

TEST(ZScnGeometry, SpriteSetsWithNothingEnabledHaveNothingToDraw) {
  const struct {
    uint32_t sprites;
    std::vector<uint8_t> enable;
    bool visible;
  } rows[] = {
      {0, {}, false},       {2, {}, true},     {2, {0, 0}, false},
      {2, {0, 3}, true},    {1, {1}, true},    {0, {1}, false},
  };
  // A set is visible only with at least one sprite and either no enable entries or a nonzero entry
  // among them. {2, {0, 3}} counts as visible because any nonzero value counts, while {0, {1}} has
  // nothing to draw.
  for (const auto& row : rows) {
    Held<ZSpriteSet> set = Make<ZSpriteSet>();
    set->m_FrameNumber.Edit(row.sprites);
    if (!row.enable.empty()) {
      set->m_Enable.Insert(0, row.enable.data(), static_cast<uint32_t>(row.enable.size()));
    }
    EXPECT_EQ(set->HasVisibleSprites(), row.visible)
        << row.sprites << " sprites, " << row.enable.size() << " enable entries";
  }
}

TEST(ZScnGeometry, StreamDataTypesMapToThemselves) {
  for (uint32_t type = 0; type < kStreamDataTypeCount; ++type) {
    EXPECT_EQ(g_DrawActionTypeMap[type], type);
    // 0xFFF8FFFF has bits 16 to 18 clear and all other bits set. The type placed in those bits
    // must come back alone, so every other bit is ignored.
    EXPECT_EQ(ZuvStreamFormatDataType((type << 16) | 0xFFF8FFFFu), type);
  }
  EXPECT_EQ(ZuvStreamFormatDataType(0x00070000), 7u);
}

// Strips follow each other without gaps: strips of 4, 3 and 5 vertices use
// vertices 0-3, 4-6 and 7-11 and make 2 + 1 + 3 triangles.
TEST(ZScnGeometry, StripsAndFansAddUpTheirLengths) {
  Held<ZTriangleStripSet> strips = Make<ZTriangleStripSet>();
  const uint16_t lengths[] = {4, 3, 5};
  strips->m_StripLength.Insert(0, lengths, 3);
  strips->SetPrimitiveCount(3);
  // Total vertices is the sum of the lengths: 4 + 3 + 5 = 12.
  EXPECT_EQ(ZuvGetGeoSetVertexCount(strips), 12u);
  uint32_t first = 0, triangles = 0;
  const uint32_t starts[] = {0, 4, 7};
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(first, starts[i]);
    first += lengths[i];
    // A strip of n vertices gives n - 2 triangles, here 2, 1 and 3.
    triangles += ZuvStripTriangleCount(lengths[i]);
  }
  EXPECT_EQ(triangles, 6u);
  // A count above the strips there are reads only those; a smaller one
  // reads the first ones.
  strips->SetPrimitiveCount(1000);
  EXPECT_EQ(ZuvGetGeoSetVertexCount(strips), 12u);
  strips->SetPrimitiveCount(2);
  EXPECT_EQ(ZuvGetGeoSetVertexCount(strips), 7u);
  // A strip shorter than three gives 0 triangles rather than wrapping around below zero.
  EXPECT_EQ(ZuvStripTriangleCount(2), 0u);
  // A line strip of n vertices gives n - 1 lines, and a single vertex gives none.
  EXPECT_EQ(ZuvStripLineCount(5), 4u);
  EXPECT_EQ(ZuvStripLineCount(1), 0u);
}

TEST(ZScnGeometry, ListSetsReadOneTwoOrThreeVerticesAPrimitive) {
  const struct {
    const CLSID* clsid;
    uint64_t perPrimitive;
  } rows[] = {
      {&CLSID_ZPointSet, 1},        {&CLSID_ZIndexedPointSet, 1},
      {&CLSID_ZPointSpriteSet, 1},  {&CLSID_ZLineSet, 2},
      {&CLSID_ZIndexedLineSet, 2},  {&CLSID_ZTriangleSet, 3},
      {&CLSID_ZIndexedTriangleSet, 3}, {&CLSID_ZGeoSet, 0},
      {&CLSID_ZIndexedGeoSet, 0},   {&CLSID_TDerivedTriangleSet, 3},
  };
  for (const auto& row : rows) {
    Held<ZContainer> held = Create(*row.clsid);
    auto* set = static_cast<ZGeoSet*>(held.Get());
    // The largest count is used so that the expected product, computed in 64 bits, would reveal
    // any 32-bit overflow in the vertex count. The base classes, which list 0, yield no vertices.
    set->SetPrimitiveCount(0xFFFFFFFFu);
    EXPECT_EQ(ZuvGetGeoSetVertexCount(set), row.perPrimitive * 0xFFFFFFFFu)
        << set->GetClass()->GetClassName();
  }
  // The indexed strip and fan sets count through their own length arrays.
  Held<ZIndexedTriangleFanSet> fans = Make<ZIndexedTriangleFanSet>();
  fans->m_FanLength.Append(6);
  fans->SetPrimitiveCount(1);
  EXPECT_EQ(ZuvGetGeoSetVertexCount(fans), 6u);
  // A null set has no vertices.
  EXPECT_EQ(ZuvGetGeoSetVertexCount(nullptr), 0u);
}
