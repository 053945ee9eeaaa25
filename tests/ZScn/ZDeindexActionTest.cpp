// The de-index action: indexed geo sets and indexed custom triangle sets
// become plain sets whose vertex data are read through the indices; the
// sources stay as they were, plain geometry is never touched, and a shape
// whose indices or streams do not fit its data keeps its geometry.
#include <gtest/gtest.h>

#include "ZCustomTriangleSet.h"
#include "ZDeindexAction.h"
#include "ZGeometryToolTestSupport.h"
#include "ZShape.h"
#include "ZuvLogCapture.h"

namespace {

// An indexed set of class T over n numbered vertices (coordinates, colours
// and texture coordinates).
template <class T>
T* IndexedOver(TGraph& g, const std::string& label, uint32_t n,
               std::initializer_list<uint16_t> indices) {
  // Every vertex array gets the same n numbered elements, so after de-indexing each array reads
  // back as the index list itself; for example, indices {2, 0, 1} give "2 0 1" in the coordinates,
  // colours and texture coordinates alike.
  T* set = g.Add<T>(label);
  set->SetCoordSet(NumberedCoords(g, label + ".coords", n));
  set->SetColorSet(NumberedColors(g, label + ".colors", n));
  set->SetTexCoordSet(NumberedTexCoords(g, label + ".uvs", n));
  set->SetIndexSet(Indices(g, label + ".indices", indices));
  return set;
}

// A group with no core holding the shapes; each test applies the action to this group rather than
// to a shape, so the conversion is reached through the walk.
ZGroup* Root(TGraph& g, std::initializer_list<ZNode*> children) {
  auto* root = g.Add<ZGroup>("root");
  AppendChildren(root, children);
  return root;
}

// An indexed custom set whose stream set holds one stream of the class,
// with that many vertices of stride bytes and `bytes` bytes of data.
template <class Stream>
ZGeometry* CustomOver(TGraph& g, std::initializer_list<uint16_t> indices, uint16_t stride,
                      uint32_t vertices, uint32_t bytes) {
  // Stride, vertex count and data length are set independently, so a case can make them disagree:
  // at stride 12, three vertices need 36 bytes, and passing 35 gives the short-data case.
  auto* set = g.Add<ZIndexedCustomTriangleSet>("set");
  set->SetIndexSet(Indices(g, "set.indices", indices));
  auto* stream = g.Add<Stream>("stream");
  stream->SetStride(stride);
  stream->SetVertexCount(vertices);
  stream->m_Data.Edit(bytes);
  auto* streams = g.Add<ZStreamSet>("streams");
  // Only ZSystemStream goes to the system list; any other class is appended as a vertex stream.
  if constexpr (std::is_same_v<Stream, ZSystemStream>) {
    streams->m_SystemStreams.Append(stream);
  } else {
    streams->m_VertexStreams.Append(stream);
  }
  set->SetStreamSet(streams);
  return set;
}

// The first byte of each vertex of a stream.
std::string StreamNumbers(const ZDataStream* stream) {
  std::string text;
  const uint32_t stride = stream->GetStride();
  // A zero stride yields an empty string instead of a division by zero, and the integer division
  // drops a trailing partial vertex: 7 bytes at stride 2 give three numbers.
  for (uint32_t i = 0; stride && i < stream->m_Data.GetCount() / stride; ++i)
    text += (i ? " " : "") + std::to_string(stream->m_Data[i * stride]);
  return text;
}

// A weight to one decimal, a byte as a number.
std::string Tenths(float v) { return std::to_string(v).substr(0, 3); }
// to_string takes the byte promoted to an integer, so it prints its value rather than a character:
// index 3 prints as "3".
std::string Number(uint8_t v) { return std::to_string(v); }

}  // namespace

// Each case pairs an indexed set with the plain class it should become; where the class has a
// lengths field, the plain set must hold the same non-empty array as the source.
TEST(ZDeindexAction, ReadsTheVertexDataThroughTheIndicesAndKeepsTheLengths) {
  using Make = ZIndexedGeoSet* (*)(TGraph&);
  struct Case {
    const char* what;
    Make make;
    const char* plainClass;
    const char* order;
    const char* lengths;  // the name of the lengths field, or null
  };
  const Case cases[] = {
      {"triangles",
       [](TGraph& g) -> ZIndexedGeoSet* {
         return IndexedOver<ZIndexedTriangleSet>(g, "set", 4, {0, 1, 2, 2, 1, 3});
       },
       "ZTriangleSet", "0 1 2 2 1 3", nullptr},
      {"triangle strips",
       [](TGraph& g) -> ZIndexedGeoSet* {
         auto* set = IndexedOver<ZIndexedTriangleStripSet>(g, "set", 7, {3, 2, 1, 0, 4, 5, 6});
         // Lengths 4 and 3 add up to the seven indices; the action copies them as they stand.
         for (uint16_t n : {4, 3}) set->m_StripLength.Append(n);
         return set;
       },
       "ZTriangleStripSet", "3 2 1 0 4 5 6", "StripLength"},
      {"triangle fans",
       [](TGraph& g) -> ZIndexedGeoSet* {
         // One fan of length 5 covers all five indices.
         auto* set = IndexedOver<ZIndexedTriangleFanSet>(g, "set", 5, {4, 0, 1, 2, 3});
         set->m_FanLength.Append(5);
         return set;
       },
       "ZTriangleFanSet", "4 0 1 2 3", "FanLength"},
      {"line strips",
       [](TGraph& g) -> ZIndexedGeoSet* {
         auto* set = IndexedOver<ZIndexedLineStripSet>(g, "set", 3, {2, 0, 1});
         set->m_StripLength.Append(3);
         return set;
       },
       "ZLineStripSet", "2 0 1", "StripLength"},
  };
  // One action serves every case, each with a fresh graph, so the cases also show that one Apply
  // leaves nothing behind that changes the next.
  Held<ZDeindexAction> action = MakeAction<ZDeindexAction>();
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    TGraph g;
    ZIndexedGeoSet* source = test.make(g);
    // Flags and primitive count are checked on the plain set below, showing these fields carry
    // over.
    source->SetFlags(4);
    source->SetPrimitiveCount(2);
    ZShape* shape = ShapeOver(g, "shape", source);
    // Captured before Apply so the archive comparison after it can show the source was not edited
    // in place.
    const Bytes before = SaveArchive(source);

    ASSERT_EQ(action->Apply(Root(g, {shape})), S_OK);
    // The cast is checked only by the class-name assertion that follows.
    auto* plain = static_cast<ZGeoSet*>(shape->GetGeometry());
    ASSERT_STREQ(plain->GetContainerClass()->GetClassName(), test.plainClass);
    EXPECT_EQ(Numbers(plain->GetCoordSet()), test.order);
    EXPECT_EQ(Numbers(plain->GetColorSet()), test.order);
    EXPECT_EQ(Numbers(plain->GetTexCoordSet()), test.order);
    EXPECT_EQ(plain->GetFlags(), 4u);
    EXPECT_EQ(plain->GetPrimitiveCount(), 2u);
    if (test.lengths) {
      const ZFieldDescriptor* lengths = FieldOf(plain, test.lengths);
      EXPECT_EQ(FieldText(lengths, plain), FieldText(FieldOf(source, test.lengths), source));
      EXPECT_GT(ArrayCount(lengths, plain), 0u);
    }
    // The source and its vertex data are as they were, and only the
    // graph holds the source now.
    EXPECT_EQ(SaveArchive(source), before);
    EXPECT_EQ(source->GetRefCount(), 1);
    EXPECT_EQ(plain->GetRefCount(), 1);
  }
}

// Both shapes point at one indexed set, yet each receives its own plain set with its own
// coordinate set, so the action does not reuse a conversion by source.
TEST(ZDeindexAction, ShapesSharingAnIndexedSetGetAPlainSetEach) {
  TGraph g;
  auto* shared = IndexedOver<ZIndexedTriangleSet>(g, "shared", 3, {2, 1, 0});
  ZShape* first = ShapeOver(g, "first", shared);
  ZShape* second = ShapeOver(g, "second", shared);
  Held<ZDeindexAction> action = MakeAction<ZDeindexAction>();
  ASSERT_EQ(action->Apply(Root(g, {first, second})), S_OK);
  auto* a = static_cast<ZGeoSet*>(first->GetGeometry());
  auto* b = static_cast<ZGeoSet*>(second->GetGeometry());
  ASSERT_NE(a, shared);
  ASSERT_NE(b, shared);
  EXPECT_NE(a, b);
  EXPECT_NE(a->GetCoordSet(), b->GetCoordSet());
  EXPECT_EQ(Numbers(a->GetCoordSet()), "2 1 0");
  EXPECT_EQ(Numbers(b->GetCoordSet()), "2 1 0");
  // Once both shapes are rewritten, only the graph still holds the shared source.
  EXPECT_EQ(shared->GetRefCount(), 1);
}

TEST(ZDeindexAction, RewritesACustomTriangleSetThroughAClonedStreamSet) {
  TGraph g;
  auto* source = g.Add<ZIndexedCustomTriangleSet>("custom");
  source->SetPrimitiveCount(2);
  source->SetIndexSet(Indices(g, "custom.indices", {0, 1, 2, 2, 1, 3}));
  auto* streams = g.Add<ZStreamSet>("streams");
  auto* system = g.Add<ZSystemStream>("system");
  system->SetStride(4);
  system->SetVertexCount(4);
  auto* vertex = g.Add<ZVertexStream>("vertex");
  vertex->SetStride(2);
  vertex->SetVertexCount(4);
  // The source's handle 7 and lock flag must survive the action, while the clone's both read zero.
  vertex->SetDataAPIHandle(7);
  vertex->SetLocked(1);
  auto* weights = g.Add<ZPaletteWeightSet>("weights");
  weights->SetWeightCount(2);
  // Vertex i starts with byte i in both streams, so StreamNumbers reads back the index order; its
  // weights are i and i + 0.5, and its palette indices are i and i + 1.
  for (uint8_t i = 0; i < 4; ++i) {
    for (uint8_t b : {i, uint8_t(i + 10), uint8_t(i + 20), uint8_t(i + 30)})
      system->m_Data.Append(b);
    for (uint8_t b : {i, uint8_t(i + 100)}) vertex->m_Data.Append(b);
    weights->m_Weight.Append(i);
    weights->m_Weight.Append(i + 0.5f);
    weights->m_Indices.Append(i);
    weights->m_Indices.Append(static_cast<uint8_t>(i + 1));
  }
  streams->m_SystemStreams.Append(system);
  streams->m_VertexStreams.Append(vertex);
  streams->SetWeightSet(weights);
  source->SetStreamSet(streams);
  ZShape* shape = ShapeOver(g, "shape", source);
  const Bytes before = SaveArchive(source);

  Held<ZDeindexAction> action = MakeAction<ZDeindexAction>();
  ASSERT_EQ(action->Apply(Root(g, {shape})), S_OK);
  auto* plain = static_cast<ZCustomTriangleSet*>(shape->GetGeometry());
  ASSERT_EQ(plain->GetClass(), &ZCustomTriangleSet::c_class);
  EXPECT_EQ(plain->GetPrimitiveCount(), 2u);
  ZStreamSet* clone = plain->GetStreamSet();
  ASSERT_NE(clone, nullptr);
  ASSERT_NE(clone, streams);
  ASSERT_EQ(clone->m_SystemStreams.GetCount(), 1u);
  ASSERT_EQ(clone->m_VertexStreams.GetCount(), 1u);
  ZSystemStream* newSystem = clone->m_SystemStreams[0];
  ZVertexStream* newVertex = clone->m_VertexStreams[0];
  ASSERT_NE(newSystem, system);
  ASSERT_NE(newVertex, vertex);
  EXPECT_EQ(StreamNumbers(newSystem), "0 1 2 2 1 3");
  // Position 5 is the sixth de-indexed vertex, index 3, and byte 3 of that vertex is 3 + 30 = 33;
  // this checks the whole 4-byte vertex is copied, not only its first byte.
  EXPECT_EQ(newSystem->m_Data[5 * 4 + 3], 33);  // every byte of the vertex comes along
  // Six indices give six vertices, up from four.
  EXPECT_EQ(newSystem->GetVertexCount(), 6u);
  EXPECT_EQ(StreamNumbers(newVertex), "0 1 2 2 1 3");
  EXPECT_EQ(newVertex->GetVertexCount(), 6u);
  // The clone has no device buffer of its own yet.
  EXPECT_EQ(newVertex->GetDataAPIHandle(), 0u);
  EXPECT_EQ(newVertex->GetLocked(), 0);
  auto* newWeights = static_cast<ZPaletteWeightSet*>(clone->GetWeightSet());
  ASSERT_NE(newWeights, weights);
  // Weights go two per vertex through indices 0 1 2 2 1 3, so vertex 2's pair 2.0 2.5 appears
  // twice; Tenths cuts the six-decimal text of to_string to its first three characters, turning
  // 2.5 into "2.5".
  EXPECT_EQ(Joined(newWeights->m_Weight, Tenths),
            "0.0 0.5 1.0 1.5 2.0 2.5 2.0 2.5 1.0 1.5 3.0 3.5");
  // Palette indices follow the same order in pairs: vertex 1 gives "1 2" and vertex 3 gives "3 4".
  EXPECT_EQ(Joined(newWeights->m_Indices, Number), "0 1 1 2 2 3 2 3 1 2 3 4");
  // The source keeps its streams, unchanged.
  EXPECT_EQ(SaveArchive(source), before);
  EXPECT_EQ(streams->m_SystemStreams[0], system);
  EXPECT_EQ(vertex->GetDataAPIHandle(), 7u);
}

// Shapes a and f share one plain set, and shapes b and d lie between the untouched shapes, so the
// walk must skip plain geometry and still convert what follows it.
TEST(ZDeindexAction, LeavesPlainGeometryOfAMixedGraphAsItWas) {
  TGraph g;
  // Plain sets before, between and after the indexed ones, one of them a
  // custom set with a stream set of its own.
  auto* plain = g.Add<ZTriangleSet>("plain");
  plain->SetPrimitiveCount(1);
  plain->SetCoordSet(NumberedCoords(g, "plain.coords", 3));
  plain->SetColorSet(NumberedColors(g, "plain.colors", 3));
  auto* custom = g.Add<ZCustomTriangleSet>("custom");
  auto* streams = g.Add<ZStreamSet>("streams");
  auto* system = g.Add<ZSystemStream>("system");
  system->SetStride(1);
  system->SetVertexCount(3);
  for (uint8_t b : {7, 8, 9}) system->m_Data.Append(b);
  streams->m_SystemStreams.Append(system);
  custom->SetStreamSet(streams);
  auto* strips = g.Add<ZTriangleStripSet>("strips");
  strips->SetCoordSet(NumberedCoords(g, "strips.coords", 4));
  strips->m_StripLength.Append(4);

  ZShape* a = ShapeOver(g, "a", plain);
  ZShape* b = ShapeOver(g, "b", IndexedOver<ZIndexedTriangleSet>(g, "b.set", 3, {0, 2, 1}));
  ZShape* c = ShapeOver(g, "c", custom);
  // A repeated index copies vertex 1 three times, giving "1 1 1".
  ZShape* d = ShapeOver(g, "d", IndexedOver<ZIndexedTriangleSet>(g, "d.set", 3, {1, 1, 1}));
  ZShape* e = ShapeOver(g, "e", strips);
  ZShape* f = ShapeOver(g, "f", plain);
  ZGroup* root = Root(g, {a, b, c, d, e, f});
  const Bytes plainBefore = SaveArchive(plain);
  const Bytes customBefore = SaveArchive(custom);
  const Bytes stripsBefore = SaveArchive(strips);

  Held<ZDeindexAction> action = MakeAction<ZDeindexAction>();
  ASSERT_EQ(action->Apply(root), S_OK);
  EXPECT_EQ(Numbers(static_cast<ZGeoSet*>(b->GetGeometry())->GetCoordSet()), "0 2 1");
  EXPECT_EQ(Numbers(static_cast<ZGeoSet*>(d->GetGeometry())->GetCoordSet()), "1 1 1");
  // Both shapes still point at the same plain set; it was neither cloned nor replaced.
  for (ZShape* shape : {a, f}) EXPECT_EQ(shape->GetGeometry(), plain);
  EXPECT_EQ(c->GetGeometry(), custom);
  EXPECT_EQ(e->GetGeometry(), strips);
  EXPECT_EQ(SaveArchive(plain), plainBefore);
  EXPECT_EQ(SaveArchive(custom), customBefore);
  EXPECT_EQ(SaveArchive(strips), stripsBefore);
  EXPECT_EQ(streams->m_SystemStreams[0], system);
}

TEST(ZDeindexAction, AShapeWhoseIndicesDoNotFitItsDataKeepsItsGeometry) {
  using Make = ZGeometry* (*)(TGraph&);
  struct Case {
    const char* what;
    Make make;
    const char* warning;
  };
  // The numbers of each case: four coordinates allow indices 0 to 3, so 4 is out; a two-element
  // colour set rejects 3 although the coordinates hold it; a stream of three vertices at stride 2
  // holds exactly its 6 bytes but rejects index 3; three vertices at stride 12 need 36 bytes, one
  // more than the 35 held.
  const Case cases[] = {
      {"an index past the coordinates",
       [](TGraph& g) -> ZGeometry* {
         return IndexedOver<ZIndexedTriangleSet>(g, "set", 4, {0, 1, 4});
       },
       "index 4 is beyond the 4 elements of its ZCoord3fSet"},
      {"an index past the colours alone",
       [](TGraph& g) -> ZGeometry* {
         auto* set = IndexedOver<ZIndexedTriangleSet>(g, "set", 4, {0, 3, 2});
         // Replaces the four-element colour set, leaving the coordinates long enough for index 3.
         set->SetColorSet(NumberedColors(g, "short", 2));
         return set;
       },
       "index 3 is beyond the 2 elements of its ZColor4ubSet"},
      {"an index past a stream's vertices",
       [](TGraph& g) { return CustomOver<ZSystemStream>(g, {0, 1, 3}, 2, 3, 6); },
       "index 3 is beyond the 3 vertices of its ZSystemStream"},
      {"stream data shorter than its vertices",
       [](TGraph& g) { return CustomOver<ZVertexStream>(g, {0, 1, 2}, 12, 3, 35); },
       "its ZVertexStream holds 35 bytes, fewer than 3 vertices of 12 bytes"},
  };
  Held<ZDeindexAction> action = MakeAction<ZDeindexAction>();
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    TGraph g;
    ZGeometry* bad = test.make(g);
    ZShape* shape = ShapeOver(g, "bad", bad);
    // A shape after it still converts.
    ZShape* good =
        ShapeOver(g, "good", IndexedOver<ZIndexedTriangleSet>(g, "good.set", 2, {1, 0, 1}));
    const Bytes before = SaveArchive(bad);
    // The capture is set up before Apply so it records the warning that the action writes.
    ZuvLogCapture log;
    // A shape that cannot be converted still lets Apply return S_OK; it only produces a warning.
    ASSERT_EQ(action->Apply(Root(g, {shape, good})), S_OK);
    EXPECT_EQ(shape->GetGeometry(), bad);
    EXPECT_EQ(SaveArchive(bad), before);
    EXPECT_EQ(Numbers(static_cast<ZGeoSet*>(good->GetGeometry())->GetCoordSet()), "1 0 1");
    const std::string expected =
        std::string("ZDeindexAction: shape \"bad\" keeps its indexed geometry: ") + test.warning;
    // A substring search, so other log lines around the warning do not fail the test.
    EXPECT_NE(log.Text().find(expected), std::string::npos) << log.Text();
  }
}
