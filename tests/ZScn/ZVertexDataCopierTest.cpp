// The vertex data element copier: every kind of vertex data set it knows,
// with its array and element size, copies into a clone of the source, sets
// it does not know, bad indices, and the untouched source.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "ZMField.h"
#include "ZScnTestSupport.h"
#include "ZVertexDataCopier.h"
#include "ZVertexDataSet.h"

namespace {

constexpr uint32_t kSourceElements = 8;

// The bytes of a vertex data set's array field.
Bytes ArrayBytes(const ZContainer* container, const char* field, uint32_t baseSize) {
  const auto* descriptor = static_cast<const ZMFDescriptor*>(FieldOf(container, field));
  uint32_t count = 0;
  const auto* data = static_cast<const uint8_t*>(descriptor->ReadField(container, &count));
  return Bytes(data, data + static_cast<size_t>(count) * baseSize);
}

// Fills n elements of `size` bytes with a pattern that tells elements and
// bytes apart.
template <class T>
void Fill(ZMField<T>& array, uint32_t n, uint32_t per) {
  auto* bytes = reinterpret_cast<uint8_t*>(array.Edit(n * per));
  for (size_t i = 0; i < n * per * sizeof(T); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
}

struct KindCase {
  const char* name;
  std::function<Held<ZContainer>()> make;  // filled with kSourceElements elements
  const char* field;
  uint32_t baseSize;  // of one array element
  ZVertexDataKind kind;
  uint32_t elementSize;
};

template <class T, class Member>
std::function<Held<ZContainer>()> Maker(Member T::*member, uint32_t per = 1) {
  return [member, per] {
    Held<T> set = Make<T>();
    Fill(set.Get()->*member, kSourceElements, per);
    return Held<ZContainer>(set.Get());
  };
}

std::vector<KindCase> Kinds() {
  auto weights = [](auto make, uint16_t count) {
    return [make, count] {
      auto set = make();
      set->SetWeightCount(count);
      Fill(set->m_Weight, kSourceElements, count);
      return Held<ZContainer>(set.Get());
    };
  };
  return {
      {"coords", Maker(&ZCoord3fSet::m_Coord), "Coord", 12, kVertexDataCoord3f, 12},
      {"float colours", Maker(&ZColor4fSet::m_Color), "Color", 16, kVertexDataColor4f, 16},
      {"byte colours", Maker(&ZColor4ubSet::m_Color), "Color", 4, kVertexDataColor4ub, 4},
      {"normals", Maker(&ZNormal3fSet::m_Normal), "Normal", 12, kVertexDataNormal3f, 12},
      {"texture coords", Maker(&ZTexCoord2fSet::m_TexCoord), "TexCoord", 8, kVertexDataTexCoord2f,
       8},
      {"weights", weights(Make<ZWeightSet>, 3), "Weight", 4, kVertexDataWeight, 12},
      {"palette weights", weights(Make<ZPaletteWeightSet>, 2), "Weight", 4, kVertexDataWeight, 8},
  };
}

}  // namespace

// For every kind: the target is a clone of the source's class, Resize gives
// it n elements, and CopyElement moves whole elements by index.
TEST(ZVertexDataCopier, CopiesEveryKindElementByElement) {
  const uint32_t order[] = {7, 0, 3, 3, 5, 1};
  for (const KindCase& c : Kinds()) {
    SCOPED_TRACE(c.name);
    Held<ZContainer> source = c.make();
    const Bytes before = ArrayBytes(source, c.field, c.baseSize);
    ASSERT_EQ(before.size(), kSourceElements * c.elementSize);

    ZVertexDataCopier copier;
    ASSERT_EQ(copier.BindSource(source), S_OK);
    EXPECT_EQ(copier.GetSourceView().kind, c.kind);
    EXPECT_EQ(copier.GetSourceView().elementSize, c.elementSize);
    EXPECT_EQ(copier.GetSourceView().copySize, c.elementSize);
    ASSERT_EQ(copier.CreateTarget(nullptr), S_OK);
    ZContainer* target = copier.GetTarget();
    ASSERT_NE(target, nullptr);
    EXPECT_NE(target, source.Get());
    EXPECT_EQ(target->GetClass(), source->GetClass());
    EXPECT_EQ(copier.GetTargetView().kind, c.kind);

    EXPECT_EQ(ZVertexDataCopier::CountElements(source), kSourceElements);
    ASSERT_EQ(copier.Resize(6), S_OK);
    EXPECT_EQ(ArrayBytes(target, c.field, c.baseSize).size(), 6u * c.elementSize);
    EXPECT_EQ(ZVertexDataCopier::CountElements(target), 6u);
    for (uint32_t i = 0; i < 6; ++i) ASSERT_EQ(copier.CopyElement(order[i], i), S_OK) << i;

    const Bytes after = ArrayBytes(target, c.field, c.baseSize);
    for (uint32_t i = 0; i < 6; ++i)
      EXPECT_EQ(std::memcmp(&after[i * c.elementSize], &before[order[i] * c.elementSize],
                            c.elementSize),
                0)
          << "element " << i;
    EXPECT_EQ(ArrayBytes(source, c.field, c.baseSize), before);

    // Indices outside either array are refused and change nothing.
    EXPECT_EQ(copier.CopyElement(kSourceElements, 0), E_INVALIDARG);
    EXPECT_EQ(copier.CopyElement(0, 6), E_INVALIDARG);
    EXPECT_EQ(ArrayBytes(target, c.field, c.baseSize), after);
  }
}

// Byte colours: element 7 into slot 0 gives the source's eighth colour.
TEST(ZVertexDataCopier, ByteColourIntoFirstSlot) {
  Held<ZColor4ubSet> colours = Make<ZColor4ubSet>();
  ZColor4ub* c = colours->m_Color.Edit(8);
  for (uint8_t i = 0; i < 8; ++i) std::memset(&c[i], 0x10 * i + 1, sizeof(ZColor4ub));
  ZVertexDataCopier copier;
  copier.BindSource(colours);
  copier.CreateTarget(nullptr);
  copier.Resize(2);
  ASSERT_EQ(copier.CopyElement(7, 0), S_OK);
  auto* target = static_cast<ZColor4ubSet*>(copier.GetTarget());
  EXPECT_EQ(std::memcmp(&target->m_Color[0], &colours->m_Color[7], 4), 0);
}

// Weight count 3: 12 bytes a vertex, so six vertices hold 18 floats.
TEST(ZVertexDataCopier, WeightsHoldWeightCountFloatsPerVertex) {
  Held<ZWeightSet> weights = Make<ZWeightSet>();
  weights->SetWeightCount(3);
  ZVertexDataCopier copier;
  copier.BindSource(weights);
  copier.CreateTarget(nullptr);
  ASSERT_EQ(copier.Resize(6), S_OK);
  EXPECT_EQ(static_cast<ZWeightSet*>(copier.GetTarget())->m_Weight.GetCount(), 18u);
}

// Resize keeps an array the target alone holds with exactly n elements, and
// makes a fresh one for an array it shares.
TEST(ZVertexDataCopier, ResizeKeepsOnlyAnOwnArrayOfTheSize) {
  Held<ZCoord3fSet> source = Make<ZCoord3fSet>();
  const ZVector3 points[] = {{1, 2, 3}, {4, 5, 6}};
  source->m_Coord.Insert(0, points, 2);
  Held<ZCoord3fSet> own = Make<ZCoord3fSet>();
  own->m_Coord.Insert(0, points, 2);

  ZVertexDataCopier copier;
  copier.BindSource(source);
  ASSERT_EQ(copier.CreateTarget(own), S_OK);
  const ZVector3* data = own->m_Coord.GetData();
  ASSERT_EQ(copier.Resize(2), S_OK);
  EXPECT_EQ(own->m_Coord.GetData(), data);
  EXPECT_EQ(own->m_Coord[1], points[1]);

  // The clone shares the source's block until it is resized.
  ASSERT_EQ(copier.CreateTarget(nullptr), S_OK);
  auto* clone = static_cast<ZCoord3fSet*>(copier.GetTarget());
  ASSERT_EQ(clone->m_Coord.GetData(), source->m_Coord.GetData());
  ASSERT_EQ(copier.Resize(2), S_OK);
  EXPECT_NE(clone->m_Coord.GetData(), source->m_Coord.GetData());
  EXPECT_EQ(source->m_Coord[0], points[0]);
  EXPECT_EQ(source->m_Coord[1], points[1]);
}

// Sets of other classes, mixed kinds and missing sides are refused.
TEST(ZVertexDataCopier, RefusesWhatItDoesNotKnow) {
  Held<ZCoord4fSet> wide = Make<ZCoord4fSet>();
  const ZVector4 point{1, 2, 3, 4};
  wide->m_Coord.Insert(0, &point, 1);
  ZVertexDataCopier copier;
  EXPECT_EQ(copier.BindSource(nullptr), E_POINTER);
  EXPECT_EQ(copier.CreateTarget(nullptr), E_FAIL);
  EXPECT_EQ(copier.Resize(1), E_FAIL);
  EXPECT_EQ(copier.CopyElement(0, 0), E_FAIL);

  ASSERT_EQ(copier.BindSource(wide), S_OK);
  EXPECT_EQ(ZVertexDataCopier::CountElements(wide), 0u);
  EXPECT_EQ(copier.GetSourceView().kind, kVertexDataOther);
  EXPECT_EQ(copier.GetSourceView().elementSize, 0u);
  ASSERT_EQ(copier.CreateTarget(nullptr), S_OK);
  EXPECT_EQ(copier.Resize(4), E_FAIL);
  EXPECT_EQ(copier.CopyElement(0, 0), E_FAIL);
  EXPECT_EQ(wide->m_Coord.GetCount(), 1u);

  // A normal set as the target of a coordinate source: the same element
  // size, another kind.
  Held<ZCoord3fSet> coords = Make<ZCoord3fSet>();
  coords->m_Coord.Insert(0, &ZVector3::X, 1);
  Held<ZNormal3fSet> normals = Make<ZNormal3fSet>();
  copier.BindSource(coords);
  copier.CreateTarget(normals);
  ASSERT_EQ(copier.Resize(1), S_OK);
  EXPECT_EQ(copier.CopyElement(0, 0), E_FAIL);

  // Weight sets of different weight counts.
  Held<ZWeightSet> two = Make<ZWeightSet>();
  two->SetWeightCount(2);
  Fill(two->m_Weight, 1, 2);
  Held<ZWeightSet> three = Make<ZWeightSet>();
  three->SetWeightCount(3);
  copier.BindSource(two);
  copier.CreateTarget(three);
  ASSERT_EQ(copier.Resize(1), S_OK);
  EXPECT_EQ(copier.CopyElement(0, 0), E_FAIL);
  // And a weight set without weights per vertex.
  Held<ZWeightSet> none = Make<ZWeightSet>();
  copier.BindSource(none);
  copier.CreateTarget(nullptr);
  EXPECT_EQ(copier.Resize(1), E_FAIL);
  EXPECT_EQ(copier.CopyElement(0, 0), E_FAIL);
}
