// The vertex-shading effects on vertex data in memory, called as the draw
// handlers call them: the recording draw action of the render-services
// double carries the variant parameters, the view, the streams of the shape
// "being drawn" and its skinning record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "IZuvmo.h"
#include "RenderServicesDouble.h"
#include "ZDataStream.h"
#include "ZDataStreamDeclarator.h"
#include "ZMatrix4.h"
#include "ZSkin.h"
#include "ZTextureStage.h"
#include "ZVertexDataSet.h"
#include "ZuvLog.h"
#include "ZuvLogCapture.h"
#include "app/EngineObjects.h"
#include "app/ZEFShadingEffects.h"
#include "app/ZuvHelpUnit.h"

// A palette weight set under another name: skinned with the plain function.
inline constexpr CLSID CLSID_TDerivedPaletteWeights =
    ZuvGuid("27167BCE-CEB3-4E27-B784-07CD1D2C401B");

// A palette weight set under its own class id: with the same weights and indices as a
// ZPaletteWeightSet, the skin effect gives bone 0 the whole vertex (11) where the exact palette
// class gives bone 1 (21), so the palette path follows the exact class, not derivation.
class TDerivedPaletteWeights final : public ZPaletteWeightSet {
  ZUV_DECLARE_CONTAINER(TDerivedPaletteWeights)

 private:
  explicit TDerivedPaletteWeights(uint16_t classIndex) : ZPaletteWeightSet(classIndex) {}
};

ZUV_BEGIN_CONTAINER(TDerivedPaletteWeights, ZPaletteWeightSet, CLSID_TDerivedPaletteWeights,
                    g_ZuvHelpUnit, kComponentCategoryContainer)
ZUV_END_CONTAINER()

namespace {

// Normalizes a copy, leaving the argument alone; (0, √3, 1) has length 2, so its unit form (0,
// 0.866, 0.5) lies at t = 0.5 against a light along z.
ZVector3 Unit(ZVector3 v) { return v.Normalize(); }

// Each test builds vertex streams in memory, hands them to the draw double and checks what an
// effect wrote into an output buffer prefilled with 0xEE, so any byte still 0xEE was never
// written.
class ShadingEffectsTest : public ::testing::Test {
 protected:
  // A system stream of three-float vectors (component `code` at offset 0,
  // `stride` bytes a vertex).
  ZDataStream* Vectors(uint32_t streamCode, uint32_t code, std::initializer_list<ZVector3> values,
                       uint16_t stride = 12) {
    // This ZuvPtr is released on return; the copy pushed into m_held is what keeps the stream
    // alive for the returned raw pointer and for the draw action's list.
    ZuvPtr<ZSystemStream> stream = MakeContainer<ZSystemStream>();
    stream->SetFourCC(streamCode);
    stream->SetStride(stride);
    stream->SetVertexCount(static_cast<uint32_t>(values.size()));
    stream->m_ComponentFourCC.Append(code);
    stream->m_ComponentOffset.Append(0);
    uint8_t* data = stream->m_Data.Edit(static_cast<uint32_t>(values.size() * stride));
    // Zeroes the padding past the twelve vector bytes, so with a stride of 16 each vertex's fourth
    // float reads 0.
    std::memset(data, 0, values.size() * stride);
    size_t i = 0;
    for (const ZVector3& v : values) std::memcpy(data + stride * i++, &v, sizeof v);
    m_held.push_back(stream.Get());
    m_streams.push_back(stream.Get());
    // Each call hands over the whole list built so far, so a later call adds a stream rather than
    // replacing one; re-sending after every push also keeps the draw action off a buffer that
    // push_back may have moved.
    render.draw->SetStreamLists(m_streams.data(), static_cast<uint32_t>(m_streams.size()), nullptr,
                                0);
    return stream;
  }
  // An output buffer of `count` vertices of `stride` bytes filled with 0xEE.
  ZProceduralComponent Output(uint32_t count, uint32_t stride, StreamDataType type,
                              uint8_t offset = 0) {
    // size_t{count} widens before the multiply, so the size can't wrap in 32 bits; five vertices
    // of 20 bytes give 100 bytes, all 0xEE.
    m_output.assign(size_t{count} * stride, 0xEE);
    // With offset 4 and stride 20, vertex i is written from byte 20 i + 4, which is where the
    // checks below read.
    return ZProceduralComponent{m_output.data(), offset, stride, count, type};
  }
  // memcpy reads a float at any byte offset without alignment or aliasing trouble; callers pass
  // vertex × stride plus the component offset.
  float FloatAt(size_t byte) const {
    float value;
    std::memcpy(&value, m_output.data() + byte, sizeof value);
    return value;
  }
  uint32_t WordAt(size_t byte) const {
    uint32_t value;
    std::memcpy(&value, m_output.data() + byte, sizeof value);
    return value;
  }
  // True only when no byte differs from the fill, that is, the effect wrote nothing.
  bool Untouched() const {
    for (uint8_t byte : m_output)
      if (byte != 0xEE) return false;
    return true;
  }
  // Sets the draw action's parameter to the four-character code.
  void Variant(uint32_t parameter, const char* code) {
    uint32_t value = 0;
    // Packs the first character into the high byte: "TRUE" becomes 'T' << 24 | 'R' << 16 | 'U' <<
    // 8 | 'E'; exactly four characters are read, so the code needs at least four.
    for (int i = 0; i < 4; ++i) value = value << 8 | static_cast<uint8_t>(code[i]);
    render.draw->SetParameter(parameter, static_cast<int32_t>(value));
  }

  // render.resolve is where Setup registers an effect by name (FindMethod finds it again);
  // render.draw carries the parameters, view, streams and skinning record the effects read.
  RenderServicesDouble render;
  // Owns every container the fixture makes; the stream list and the skinning record only borrow
  // raw pointers into it.
  std::vector<ZuvPtr<ZContainer>> m_held;
  std::vector<ZDataStream*> m_streams;
  std::vector<uint8_t> m_output;
};

// --- Classes --------------------------------------------------------------------------

TEST_F(ShadingEffectsTest, EachClassIsMadeByClassIdAndAnswersItsInterfaces) {
  struct Case {
    CLSID clsid;
    IID iid;
    const char* name;
  };
  for (const Case& c : {Case{CLSID_ZEFSkin, IID_IZEFSkin, "ZEFSkin"},
                        Case{CLSID_ZEFNormSkin, IID_IZEFNormSkin, "ZEFNormSkin"},
                        Case{CLSID_ZEFManualShading, IID_IZEFManualShading, "ZEFManualShading"},
                        Case{CLSID_ZEFToonCalc, IID_IZEFToonCalc, "ZEFToonCalc"}}) {
    SCOPED_TRACE(c.name);
    // Each class must be made three ways: for IUnknown, for its own interface id and for
    // IZProceduralMethod.
    ZuvPtr<IUnknown> object = CreateByClassId<IUnknown>(c.clsid, IID_IUnknown);
    ASSERT_TRUE(object);
    ZuvPtr<IUnknown> own = CreateByClassId<IUnknown>(c.clsid, c.iid);
    ZuvPtr<IZProceduralMethod> method = CreateByClassId<IZProceduralMethod>(c.clsid, IID_IZProceduralMethod);
    ASSERT_TRUE(own && method);
    IUnknown* same = nullptr;
    // Querying the method interface for the class's own id must return that same pointer, so both
    // interfaces share one address.
    ASSERT_EQ(method->QueryInterface(c.iid, reinterpret_cast<void**>(&same)), S_OK);
    EXPECT_EQ(same, static_cast<IUnknown*>(method.Get()));
    // Balances the reference QueryInterface added; the ZuvPtrs release their own.
    same->Release();
    ZuvClass* record = ZuvGetZuvmo()->FindClass(c.clsid);
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->GetClassName(), c.name);
    EXPECT_EQ(record->GetUnit(), &g_ZuvHelpUnit);
  }
  // The manual shading and the toon value share one interface id.
  EXPECT_EQ(IID_IZEFManualShading, IID_IZEFToonCalc);
}

// --- Manual shading -------------------------------------------------------------------

TEST_F(ShadingEffectsTest, ManualShadingWithTheGamesLevelsGivesItsOutputsPerVariant) {
  ZuvPtr<IZEFManualShading> shading =
      CreateByClassId<IZEFManualShading>(CLSID_ZEFManualShading, IID_IZEFManualShading);
  const ZVector3 light(0.0f, 0.0f, 2.0f);  // stored as given, used as a unit vector
  // 0.65 × 255 = 165.75 is kept as 165 and 1.0 × 255 as 255, the levels checked below; Setup also
  // registers the effect under "MANUALSHADING".
  ASSERT_EQ(shading->Setup(render.resolve, render.draw, &light, 0.65f, 1.0f), S_OK);
  EXPECT_EQ(render.resolve->FindMethod("MANUALSHADING"),
            static_cast<IZProceduralMethod*>(shading.Get()));
  auto* object = static_cast<ZEFManualShading*>(shading.Get());
  EXPECT_EQ(object->GetAmbientLevel(), 165);
  EXPECT_EQ(object->GetFullLevel(), 255);
  // t = 1, t <= 0 (opposite), t = 0 (perpendicular), t = 0.5, t = 2 (a
  // normal of length 2).
  const std::initializer_list<ZVector3> normals = {
      ZVector3(0, 0, 1), ZVector3(0, 0, -1), ZVector3(1, 0, 0),
      Unit(ZVector3(0, std::sqrt(3.0f), 1)), ZVector3(0, 0, 2)};
  // Both normal streams carry the same normals, so whichever a variant reads, the expected values
  // match.
  Vectors(ZEFCode("SYS0"), ZEFCode("SNRM"), normals);
  Vectors(ZEFCode("SYS1"), ZEFCode("HNRM"), normals);
  const float ambient = 165.0f / 255.0f;

  struct Case {
    const char* variant;
    bool floats;
  };
  for (const Case& c : {Case{"FLOT", true}, Case{"FLTS", true}, Case{"TRUE", false},
                        Case{"SKND", false}}) {
    SCOPED_TRACE(c.variant);
    Variant(kZEFLightParameter, c.variant);
    ZProceduralComponent none{nullptr, 0, 16, 5, kStreamDataTypeFloat4};
    // Output with no data is refused before anything is written.
    EXPECT_EQ(shading->Evaluate(render.draw, &none), E_ACCESSDENIED);
    ZProceduralComponent record =
        Output(5, 20, c.floats ? kStreamDataTypeFloat4 : kStreamDataTypeColor4ub, 4);
    const HRESULT hr = shading->Evaluate(render.draw, &record);
    // Float variants answer 1, byte variants S_OK (0).
    EXPECT_EQ(hr, c.floats ? 1 : 0);
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(m_output[i * 20], 0xEE) << "before the offset";
    if (c.floats) {
      // Worked values: ambient 165/255 ≈ 0.647; t = 0.5 adds 45/255, giving 210/255; t at or below
      // 0 stays at ambient, and t = 2 still gives 1.0, so the float path stops at full.
      const float expected[5] = {1.0f, ambient, ambient, ambient + 0.5f * 90.0f / 255.0f, 1.0f};
      for (size_t i = 0; i < 5; ++i) {
        for (size_t k = 0; k < 3; ++k)
          EXPECT_NEAR(FloatAt(i * 20 + 4 + 4 * k), expected[i], 1e-6f) << i;
        EXPECT_EQ(FloatAt(i * 20 + 16), 1.0f);
      }
    } else {
      // Bytes: 165 + round(t x 90), all four equal; 'TRUE' stops at 255,
      // 'SKND' does not (t = 2 gives 345, which spills over the bytes).
      const uint32_t lit = std::string(c.variant) == "TRUE" ? 255u : 345u;
      const uint32_t expected[5] = {255, 165, 165, 210, lit};
      for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(WordAt(i * 20 + 4), static_cast<uint32_t>(expected[i] * 0x01010101u)) << i;
    }
  }
}

TEST_F(ShadingEffectsTest, ManualShadingTurnsTheLightByTheSavedViewAndWritesNothingItCannot) {
  ZuvPtr<IZEFManualShading> shading =
      CreateByClassId<IZEFManualShading>(CLSID_ZEFManualShading, IID_IZEFManualShading);
  const ZVector3 light(1.0f, 0.0f, 0.0f);
  shading->Setup(render.resolve, render.draw, &light, 0.0f, 1.0f);
  // A view turning x onto y (rows of four: the light's x goes to the
  // result's y through element (1, 0)).
  ZMatrix4 view = ZMatrix4::Identity;
  // Rotated by this view the light (1, 0, 0) becomes (0, 1, 0): the first normal faces it (t = 1,
  // 0xFFFFFFFF) and the second is perpendicular (t = 0, ambient 0); unrotated, the two results
  // would swap.
  view.m[0][0] = 0, view.m[1][0] = 1, view.m[0][1] = -1, view.m[1][1] = 0;
  render.draw->SetViewMatrix(&view);
  Vectors(ZEFCode("SYS0"), ZEFCode("SNRM"), {ZVector3(0, 1, 0), ZVector3(1, 0, 0)});
  Variant(kZEFLightParameter, "TRUE");
  ZProceduralComponent record = Output(2, 4, kStreamDataTypeColor4ub);
  EXPECT_EQ(shading->Evaluate(render.draw, &record), S_OK);
  EXPECT_EQ(WordAt(0), 0xFFFFFFFFu);
  EXPECT_EQ(WordAt(4), 0u);
  // 'FLTS' ignores the view.
  Vectors(ZEFCode("SYS1"), ZEFCode("HNRM"), {ZVector3(0, 1, 0), ZVector3(1, 0, 0)});
  Variant(kZEFLightParameter, "FLTS");
  record = Output(2, 16, kStreamDataTypeFloat4);
  EXPECT_EQ(shading->Evaluate(render.draw, &record), 1);
  // Without the view the light stays (1, 0, 0): normal (0, 1, 0) gives 0 and (1, 0, 0) gives 1, at
  // bytes 0 and 16.
  EXPECT_EQ(FloatAt(0), 0.0f);
  EXPECT_EQ(FloatAt(16), 1.0f);

  // Four floats into a three-float component, a missing normal stream,
  // and a variant no case names: nothing written.
  record = Output(2, 12, kStreamDataTypeFloat3);
  EXPECT_EQ(shading->Evaluate(render.draw, &record), S_OK);
  EXPECT_TRUE(Untouched());
  // Both the fixture's list and the draw action's are emptied, leaving no normal stream.
  m_streams.clear();
  render.draw->SetStreamLists(nullptr, 0, nullptr, 0);
  record = Output(2, 16, kStreamDataTypeFloat4);
  EXPECT_EQ(shading->Evaluate(render.draw, &record), S_OK);
  EXPECT_TRUE(Untouched());
  // An unnamed variant answers S_OK even with no data, so the variant is checked before the data
  // is refused.
  Variant(kZEFLightParameter, "NONE");
  ZProceduralComponent none{nullptr, 0, 16, 2, kStreamDataTypeFloat4};
  EXPECT_EQ(shading->Evaluate(render.draw, &none), S_OK);
}

// --- Toon value -----------------------------------------------------------------------

TEST_F(ShadingEffectsTest, TheToonValueRunsFromZeroThroughHalfToOne) {
  ZuvPtr<IZEFToonCalc> toon = CreateByClassId<IZEFToonCalc>(CLSID_ZEFToonCalc, IID_IZEFToonCalc);
  ZuvPtr<ZTextureMap> texture = MakeContainer<ZTextureMap>();
  texture->SetApiHandle(42);
  const ZVector3 light(0.0f, 3.0f, 0.0f);
  // Setup copies the texture's handle into the toon texture parameter and keeps the draw action.
  ASSERT_EQ(toon->Setup(render.resolve, render.draw, texture, &light), S_OK);
  EXPECT_EQ(render.draw->GetParameter(kZEFToonTexture), 42);
  EXPECT_EQ(static_cast<ZEFToonCalc*>(toon.Get())->GetDrawAction(),
            static_cast<IZDrawAction*>(render.draw.Get()));
  // Against light (0, 3, 0), normals along, across and against it give 1, 0.5 and 0.
  const std::initializer_list<ZVector3> normals = {ZVector3(0, 1, 0), ZVector3(1, 0, 0),
                                                   ZVector3(0, -1, 0)};
  Vectors(ZEFCode("SYS0"), ZEFCode("SNRM"), normals);
  Vectors(ZEFCode("SYS1"), ZEFCode("HNRM"), normals);
  for (const char* variant : {"TRUE", "SKND"}) {
    SCOPED_TRACE(variant);
    Variant(kZEFToonParameter, variant);
    ZProceduralComponent none{nullptr, 0, 4, 3, kStreamDataTypeFloat1};
    EXPECT_EQ(toon->Evaluate(render.draw, &none), E_ACCESSDENIED);
    // Float1 at offset 0 with a stride of 8: vertex i sits at byte 8 i.
    ZProceduralComponent record = Output(3, 8, kStreamDataTypeFloat1);
    EXPECT_EQ(toon->Evaluate(render.draw, &record), S_OK);
    EXPECT_FLOAT_EQ(FloatAt(0), 1.0f);
    EXPECT_FLOAT_EQ(FloatAt(8), 0.5f);
    EXPECT_FLOAT_EQ(FloatAt(16), 0.0f);
  }
}

TEST_F(ShadingEffectsTest, TheToonSequenceMovesTheViewportAndEndsWhereItBegan) {
  ZuvPtr<IZEFToonCalc> toon = CreateByClassId<IZEFToonCalc>(CLSID_ZEFToonCalc, IID_IZEFToonCalc);
  ZuvPtr<ViewportContext> context(ViewportContext::Create());
  context->SetViewport(10, 20, 64, 48);
  ASSERT_EQ(render.draw->SetContext(static_cast<IZD3DContext*>(context.Get())), S_OK);
  ZuvPtr<ZTextureMap> texture = MakeContainer<ZTextureMap>();
  const ZVector3 light(0, 0, 1);
  toon->Setup(render.resolve, render.draw, texture, &light);
  Vectors(ZEFCode("SYS0"), ZEFCode("SNRM"), {ZVector3(0, 0, 1)});
  Vectors(ZEFCode("SYS1"), ZEFCode("HNRM"), {ZVector3(0, 0, 1)});

  for (const char* last : {"TRU5", "SKN5"}) {
    SCOPED_TRACE(last);
    struct Step {
      const char* variant;
      uint32_t x, y;
    };
    // Each move is taken from the base (10, 20), not from the last move: 'RGHT' after 'LEFT' gives
    // 11, not 10.
    for (const Step& step : {Step{"LEFT", 9, 20}, Step{"RGHT", 11, 20}, Step{"UPUP", 10, 19},
                             Step{"DOWN", 10, 21}}) {
      Variant(kZEFToonParameter, step.variant);
      ZProceduralComponent none{nullptr, 0, 4, 1, kStreamDataTypeFloat1};
      // The moves need no vertex data: with none they still answer S_OK.
      EXPECT_EQ(toon->Evaluate(render.draw, &none), S_OK) << step.variant;
      EXPECT_EQ(context->Viewport(), (std::array<uint32_t, 4>{step.x, step.y, 64, 48}))
          << step.variant;
    }
    // Refused for want of data: no move; with the data: the last move.
    Variant(kZEFToonParameter, last);
    ZProceduralComponent none{nullptr, 0, 4, 1, kStreamDataTypeFloat1};
    EXPECT_EQ(toon->Evaluate(render.draw, &none), E_ACCESSDENIED);
    // 'DOWN' left the viewport at (10, 21); the refused call keeps it there.
    EXPECT_EQ(context->Viewport(), (std::array<uint32_t, 4>{10, 21, 64, 48}));
    ZProceduralComponent record = Output(1, 4, kStreamDataTypeFloat1);
    EXPECT_EQ(toon->Evaluate(render.draw, &record), S_OK);
    EXPECT_FLOAT_EQ(FloatAt(0), 1.0f);
    // With data the value 1 is written and the viewport returns to (10, 20), so the second pass
    // over the moves starts from the same base.
    EXPECT_EQ(context->Viewport(), (std::array<uint32_t, 4>{10, 20, 64, 48}));
  }
}

// --- Skinning -------------------------------------------------------------------------

class SkinningTest : public ShadingEffectsTest {
 protected:
  // Bone i translates by (10 (i + 1), 0, 0) and turns a quarter about z
  // when `turn`.
  void Bones(int count, bool turn = false) {
    for (int i = 0; i < count; ++i) {
      ZuvPtr<ZBone> bone = MakeContainer<ZBone>();
      ZMatrix4 m = ZMatrix4::Identity;
      // Row vectors: x (1, 0, 0) goes to (0, 1, 0) and y to (-1, 0, 0), the turn the normal test
      // expects.
      if (turn) m.m[0][0] = 0, m.m[0][1] = 1, m.m[1][0] = -1, m.m[1][1] = 0;
      // Bone 0 moves x by 10, bone 1 by 20.
      m.m[3][0] = 10.0f * static_cast<float>(i + 1);
      bone->SetTransform(m);
      m_bones.push_back(bone.Get());
      m_held.push_back(bone.Get());
    }
    // m_bones.data() may move as bones are added, so pointer and count are set again after every
    // call.
    render.draw->Skinning().bones = m_bones.data();
    render.draw->Skinning().boneCount = static_cast<uint32_t>(m_bones.size());
  }
  template <class T>
  T* Weights(std::initializer_list<float> weights) {
    ZuvPtr<T> set = MakeContainer<T>();
    for (float w : weights) set->m_Weight.Append(w);
    m_held.push_back(set.Get());
    // The newest set replaces the record's weight set; older ones stay alive in m_held.
    render.draw->Skinning().weightSet = set.Get();
    return set;
  }
  // Clears the record's borrowed bone and weight pointers before the fixture's members, m_held
  // among them, are destroyed.
  void TearDown() override { render.draw->Skinning() = ZDrawActionExtension{}; }

  std::vector<ZBone*> m_bones;
};

TEST_F(SkinningTest, PositionsComeFromMeshOrPos4ByTheDestinationType) {
  ZuvPtr<IZEFSkin> skin = CreateByClassId<IZEFSkin>(CLSID_ZEFSkin, IID_IZEFSkin);
  // 'MESH' is pushed first, so it is the element erased further down.
  Vectors(ZEFCode("MESH"), ZEFCode("POSN"), {ZVector3(1, 2, 3), ZVector3(4, 5, 6)});
  Vectors(ZEFCode("POS4"), ZEFCode("POSN"), {ZVector3(-1, 0, 0), ZVector3(-2, 0, 0)}, 16);
  Variant(kZEFSkinParameter, "VRTX");
  // Without a weight set nothing happens, not even to the view.
  ZProceduralComponent record = Output(2, 16, kStreamDataTypeFloat3);
  EXPECT_EQ(skin->Evaluate(render.draw, &record), S_OK);
  EXPECT_TRUE(Untouched());
  EXPECT_EQ(render.draw->ViewApplications(), 0);

  Bones(1);
  // One bone, two vertices, weight 1 each: every vertex moves by bone 0's 10.
  Weights<ZWeightSet>({1.0f, 1.0f});
  ZMatrix4 view = ZMatrix4::Identity;
  view.m[3][2] = -50.0f;
  render.draw->SetViewMatrix(&view);
  ZProceduralComponent none{nullptr, 0, 16, 2, kStreamDataTypeFloat3};
  EXPECT_EQ(skin->Evaluate(render.draw, &none), E_ACCESSDENIED);
  record = Output(2, 16, kStreamDataTypeFloat3);
  EXPECT_EQ(skin->Evaluate(render.draw, &record), S_OK);
  // MESH (1, 2, 3) and (4, 5, 6) moved by 10: x 11 at byte 0, y 2 at byte 4, x 14 at byte 16 and z
  // 6 at byte 24.
  EXPECT_EQ(FloatAt(0), 11.0f);
  EXPECT_EQ(FloatAt(4), 2.0f);
  EXPECT_EQ(FloatAt(16), 14.0f);
  EXPECT_EQ(FloatAt(24), 6.0f);
  // Drawn under an identity view, the view of the frame saved.
  EXPECT_EQ(render.draw->ViewApplications(), 1);
  EXPECT_EQ(*render.draw->GetViewMatrix(), ZMatrix4::Identity);
  EXPECT_EQ(render.draw->GetSavedViewMatrix()->m[3][2], -50.0f);

  record = Output(2, 16, kStreamDataTypeFloat4);
  // A Float4 destination takes 'POS4': -1 + 10 = 9 and -2 + 10 = 8.
  EXPECT_EQ(skin->Evaluate(render.draw, &record), S_OK);
  EXPECT_EQ(FloatAt(0), 9.0f);
  EXPECT_EQ(FloatAt(16), 8.0f);

  // Without 'MESH': "Bleh!" and 'POS4'.
  m_streams.erase(m_streams.begin());
  // Only 'POS4' is left, so the Float3 destination falls back to it, giving 9 again.
  render.draw->SetStreamLists(m_streams.data(), 1, nullptr, 0);
  ZuvLogCapture log;
  record = Output(2, 16, kStreamDataTypeFloat3);
  EXPECT_EQ(skin->Evaluate(render.draw, &record), S_OK);
  EXPECT_NE(log.Text().find("Bleh!"), std::string::npos);
  // The text has no line end: end the error line, so that the next error
  // line of the process starts with its prefix.
  g_GlobalApp_LogContext.Error() << "\n";
  EXPECT_EQ(FloatAt(0), 9.0f);
  // Other variants do nothing.
  Variant(kZEFSkinParameter, "NRML");
  record = Output(2, 16, kStreamDataTypeFloat3);
  EXPECT_EQ(skin->Evaluate(render.draw, &record), S_OK);
  EXPECT_TRUE(Untouched());
}

TEST_F(SkinningTest, OnlyAnExactPaletteWeightSetIsSkinnedWithThePalette) {
  ZuvPtr<IZEFSkin> skin = CreateByClassId<IZEFSkin>(CLSID_ZEFSkin, IID_IZEFSkin);
  Vectors(ZEFCode("MESH"), ZEFCode("POSN"), {ZVector3(1, 0, 0)});
  Variant(kZEFSkinParameter, "VXNR");
  Bones(2);
  // One weight a vertex naming bone 1 by palette; as plain weights (one a
  // bone) the same numbers give bone 0 the whole vertex.
  auto* palette = Weights<ZPaletteWeightSet>({1.0f, 0.0f});
  palette->SetWeightCount(1);
  palette->m_Indices.Append(1);
  ZProceduralComponent record = Output(1, 12, kStreamDataTypeFloat3);
  EXPECT_EQ(skin->Evaluate(render.draw, &record), S_OK);
  // Bone 1 moves the vertex by 20: 1 + 20 = 21.
  EXPECT_EQ(FloatAt(0), 21.0f);

  auto* derived = Weights<TDerivedPaletteWeights>({1.0f, 0.0f});
  derived->SetWeightCount(1);
  derived->m_Indices.Append(1);
  record = Output(1, 12, kStreamDataTypeFloat3);
  EXPECT_EQ(skin->Evaluate(render.draw, &record), S_OK);
  // Read as plain weights, bone 0 takes weight 1 and bone 1 weight 0: 1 + 10 = 11.
  EXPECT_EQ(FloatAt(0), 11.0f);

  // Weights or indices that do not cover the vertices: nothing written.
  auto* outside = Weights<ZPaletteWeightSet>({1.0f});
  outside->SetWeightCount(1);
  // Index 7 names neither of the two bones.
  outside->m_Indices.Append(7);
  record = Output(1, 12, kStreamDataTypeFloat3);
  EXPECT_EQ(skin->Evaluate(render.draw, &record), S_OK);
  EXPECT_TRUE(Untouched());
  Weights<ZWeightSet>({1.0f});  // one weight for two bones
  // The record from above is reused; it is still all 0xEE, so Untouched tells whether this call
  // wrote.
  EXPECT_EQ(skin->Evaluate(render.draw, &record), S_OK);
  EXPECT_TRUE(Untouched());
}

TEST_F(SkinningTest, NormalsTurnWithTheBonesAndVxn1AnswersOne) {
  ZuvPtr<IZEFNormSkin> normals = CreateByClassId<IZEFNormSkin>(CLSID_ZEFNormSkin, IID_IZEFNormSkin);
  Vectors(ZEFCode("SYS0"), ZEFCode("SNRM"), {ZVector3(1, 0, 0), ZVector3(0, 1, 0)});
  Bones(1, true);
  Weights<ZWeightSet>({1.0f, 1.0f});
  struct Case {
    const char* variant;
    HRESULT answer;
  };
  // All three normal variants give the same turned normals; only 'VXN1' answers 1.
  for (const Case& c : {Case{"NRML", S_OK}, Case{"VXN1", 1}, Case{"VXNR", S_OK}}) {
    SCOPED_TRACE(c.variant);
    Variant(kZEFSkinParameter, c.variant);
    ZProceduralComponent none{nullptr, 0, 12, 2, kStreamDataTypeFloat3};
    EXPECT_EQ(normals->Evaluate(render.draw, &none), E_ACCESSDENIED);
    ZProceduralComponent record = Output(2, 12, kStreamDataTypeFloat3);
    EXPECT_EQ(normals->Evaluate(render.draw, &record), c.answer);
    // (1, 0, 0) turns to (0, 1, 0) and (0, 1, 0) to (-1, 0, 0), read within 1e-3.
    EXPECT_NEAR(FloatAt(0), 0.0f, 1e-3f);
    EXPECT_NEAR(FloatAt(4), 1.0f, 1e-3f);
    EXPECT_NEAR(FloatAt(12), -1.0f, 1e-3f);
    EXPECT_NEAR(FloatAt(16), 0.0f, 1e-3f);
  }
  // 'VRTX' is the position method's alone.
  Variant(kZEFSkinParameter, "VRTX");
  ZProceduralComponent record = Output(2, 12, kStreamDataTypeFloat3);
  EXPECT_EQ(normals->Evaluate(render.draw, &record), S_OK);
  EXPECT_TRUE(Untouched());
  // Without the normal stream: nothing written.
  Variant(kZEFSkinParameter, "VXN1");
  render.draw->SetStreamLists(nullptr, 0, nullptr, 0);
  // The record from the 'VRTX' call is reused, still untouched, so this checks the call alone.
  EXPECT_EQ(normals->Evaluate(render.draw, &record), S_OK);
  EXPECT_TRUE(Untouched());
}

}  // namespace
