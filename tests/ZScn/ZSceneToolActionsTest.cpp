// What the scene-tool actions share (creation by class id, their output
// streams), and the four reserved actions, which only walk.
#include <gtest/gtest.h>

#include <bit>

#include "ZCore.h"
#include "ZCustomizeGeometryAction.h"
#include "ZDefaultTraversal.h"
#include "ZDeindexAction.h"
#include "ZDotPrintAction.h"
#include "ZExternalizeAction.h"
#include "ZExtractGeometryAction.h"
#include "ZGeoSet.h"
#include "ZMatrix.h"
#include "ZPrintAction.h"
#include "ZPruneAction.h"
#include "ZReservedActions.h"
#include "ZSceneToolTestSupport.h"
#include "ZShape.h"
#include "ZToTriangleSetAction.h"
#include "ZVerifyAction.h"
#include "ZVertexDataSet.h"

namespace {

// A new action of the class id, held through its IUnknown.
ZuvPtr<IUnknown> CreateAction(REFCLSID clsid) {
  // Callers check the returned holder with ASSERT_TRUE before they use it, so a class id that
  // yields no object stops that case.
  ZuvPtr<IUnknown> object(ZuvInternalCreateInstance(clsid));
  return object;
}

template <class I>
ZuvPtr<I> Query(IUnknown* object, REFIID iid) {
  // out starts null so that nothing is attached when the query fails; held then stays empty and
  // tests false as a bool, which the settings check below relies on.
  I* out = nullptr;
  ZuvPtr<I> held;
  if (SUCCEEDED(object->QueryInterface(iid, reinterpret_cast<void**>(&out)))) held.Attach(out);
  return held;
}

}  // namespace

// Each row pairs a class id with its own interface id, the class name its type record must report,
// and whether the object must also answer IID_IZActionSettings.
TEST(ZSceneToolActions, AreCreatedByClassIdAndAnswerTheirInterfaces) {
  struct Row {
    const CLSID* clsid;
    const IID* iid;
    const char* name;
    bool settings;
  };
  const Row rows[] = {
      {&CLSID_ZPrintAction, &IID_IZPrintAction, "ZPrintAction", false},
      {&CLSID_ZDotPrintAction, &IID_IZDotPrintAction, "ZDotPrintAction", false},
      {&CLSID_ZVerifyAction, &IID_IZVerifyAction, "ZVerifyAction", false},
      {&CLSID_ZPruneAction, &IID_IZPruneAction, "ZPruneAction", true},
      {&CLSID_ZDiceAction, &IID_IZDiceAction, "ZDiceAction", false},
      {&CLSID_ZOptimizeTexturesAction, &IID_IZOptimizeTexturesAction, "ZOptimizeTexturesAction",
       true},
      {&CLSID_ZPalettizeImagesAction, &IID_IZPalettizeImagesAction, "ZPalettizeImagesAction", false},
      {&CLSID_ZTesselateTrianglesAction, &IID_IZTesselateTrianglesAction,
       "ZTesselateTrianglesAction", false},
      {&CLSID_ZCustomizeGeometryAction, &IID_IZCustomizeGeometryAction,
       "ZCustomizeGeometryAction", true},
      {&CLSID_ZDeindexAction, &IID_IZDeindexAction, "ZDeindexAction", false},
      {&CLSID_ZToTriangleSetAction, &IID_IZToTriangleSetAction, "ZToTriangleSetAction", false},
      {&CLSID_ZExternalizeAction, &IID_IZExternalizeAction, "ZExternalizeAction", true},
      {&CLSID_ZExtractGeometryAction, &IID_IZExtractGeometryAction, "ZExtractGeometryAction",
       false},
  };
  for (const Row& row : rows) {
    // SCOPED_TRACE tags every failure inside this iteration with the row's class name, so one
    // failing action is told apart from the others.
    SCOPED_TRACE(row.name);
    ZuvPtr<IUnknown> object = CreateAction(*row.clsid);
    ASSERT_TRUE(object);
    // Three ids are queried for each action: its own interface, the common action interface and
    // the typed-object interface.
    for (const IID* iid : {row.iid, &IID_IZAction, &IID_IZTypedObject}) {
      ZuvPtr<IUnknown> face = Query<IUnknown>(object, *iid);
      // Every face is the action's own interface.
      EXPECT_EQ(face.Get(), object.Get());
    }
    // The settings check runs both ways: a row marked false fails if the query succeeds.
    EXPECT_EQ(static_cast<bool>(Query<IZActionSettings>(object, IID_IZActionSettings)),
              row.settings);
    ZuvClass* record = Query<IZTypedObject>(object, IID_IZTypedObject)->GetClass();
    EXPECT_STREQ(record->GetClassName(), row.name);
    // The superclass must be ZAction's record itself, so each action derives directly from the
    // base action class.
    EXPECT_EQ(record->GetSuperClass(), &ZAction::c_class);
  }
}

namespace {

// An action that writes to a stream holds one reference to it: a new
// stream replaces the old, and the action lets go of it when it goes.
template <class I>
void CheckOutputStreamReferences(REFCLSID clsid, REFIID iid) {
  ZuvPtr<TRecordingStream> first = TRecordingStream::Create();
  ZuvPtr<TRecordingStream> second = TRecordingStream::Create();
  {
    ZuvPtr<I> action = Query<I>(CreateAction(clsid), iid);
    ASSERT_TRUE(action);
    SCOPED_TRACE(action->GetClass()->GetClassName());
    EXPECT_EQ(action->SetOutputStream(first), S_OK);
    // Each stream starts with the one reference this function holds, so a count of 2 means
    // SetOutputStream took exactly one more.
    EXPECT_EQ(first->GetRefCount(), 2);
    EXPECT_EQ(action->SetOutputStream(second), S_OK);
    // The first stream dropping back to 1 shows that setting the second stream released the first.
    EXPECT_EQ(first->GetRefCount(), 1);
    EXPECT_EQ(action->GetOutputStream(), second.Get());
    EXPECT_EQ(second->GetRefCount(), 2);
    TGraph g;
    // Apply over the model graph must write some text, and it must go to the stream set last.
    EXPECT_EQ(action->Apply(ModelGraph(g)), S_OK);
    EXPECT_FALSE(second->text.empty());
  }
  // The action's holder ends with the inner block, so this count shows destruction released the
  // stream.
  EXPECT_EQ(second->GetRefCount(), 1);
}

}  // namespace

TEST(ZSceneToolActions, ReleaseTheirOutputStreamWhenDestroyed) {
  CheckOutputStreamReferences<IZPrintAction>(CLSID_ZPrintAction, IID_IZPrintAction);
  CheckOutputStreamReferences<IZDotPrintAction>(CLSID_ZDotPrintAction, IID_IZDotPrintAction);
  CheckOutputStreamReferences<IZVerifyAction>(CLSID_ZVerifyAction, IID_IZVerifyAction);
}

// The model is dumped once and shared by every action in the loop, so each later check also covers
// every earlier action.
TEST(ZReservedActions, WalkAndChangeNothing) {
  TGraph g;
  ZGroup* model = ModelGraph(g);
  const std::string before = Dump(model);
  // What the default traversal alone gives.
  ZuvPtr<IZAction> plain = Query<IZAction>(CreateAction(CLSID_ZAction), IID_IZAction);
  ASSERT_TRUE(plain);
  // The plain ZAction's result on the same model is the baseline that every reserved action must
  // return.
  const HRESULT expected = plain->Apply(model);
  for (const CLSID* clsid : {&CLSID_ZDiceAction, &CLSID_ZOptimizeTexturesAction,
                             &CLSID_ZPalettizeImagesAction, &CLSID_ZTesselateTrianglesAction}) {
    ZuvPtr<IZAction> action = Query<IZAction>(CreateAction(*clsid), IID_IZAction);
    ASSERT_TRUE(action);
    SCOPED_TRACE(action->GetClass()->GetClassName());
    EXPECT_EQ(action->Apply(model), expected);
    EXPECT_EQ(Dump(model), before);
  }
  // The three without rows keep the whole default table.
  for (ZActionClass* record : {&ZDiceAction::c_class, &ZOptimizeTexturesAction::c_class,
                               &ZPalettizeImagesAction::c_class}) {
    // For each of the five container classes, the method must be the same pointer as ZAction's,
    // not merely behave alike.
    for (ZContainerClass* container : {&ZGroup::c_class, &ZShape::c_class, &ZMatrix::c_class,
                                       &ZDetail::c_class, &ZTransform::c_class})
      EXPECT_EQ(MethodOf(*record, *container), MethodOf(ZAction::c_class, *container));
  }
  // The tessellation action differs from the default table at least for ZMatrix, where it uses
  // ZuvActionCore.
  EXPECT_EQ(MethodOf(ZTesselateTrianglesAction::c_class, ZMatrix::c_class), &ZuvActionCore);
}

TEST(ZReservedActions, KeepTheirSettings) {
  Held<ZTesselateTrianglesAction> tessellate = MakeAction<ZTesselateTrianglesAction>();
  EXPECT_EQ(std::bit_cast<uint32_t>(tessellate->GetTessellationValue()), 0u);
  // The value comes back bit for bit, whatever it is.
  for (uint32_t bits : {0x3F800000u, 0x80000000u, 0x00000001u, 0x7F800000u, 0x7FC00123u,
                        0xFFBFFFFFu, 0xC2F6E979u}) {
    // Comparing through bit_cast checks the stored bits rather than float equality, so every
    // pattern in the list must come back exactly.
    EXPECT_EQ(tessellate->SetTessellationValue(std::bit_cast<float>(bits)), S_OK);
    EXPECT_EQ(std::bit_cast<uint32_t>(tessellate->GetTessellationValue()), bits) << std::hex << bits;
  }

  Held<ZDiceAction> dice = MakeAction<ZDiceAction>();
  // SetDiceValue hands back the value it was given, here -17, rather than a status code.
  EXPECT_EQ(dice->SetDiceValue(-17), -17);
  EXPECT_EQ(dice->ReservedA(1, 2, 3), S_OK);
  EXPECT_EQ(dice->ReservedB(1, 2), S_OK);

  Held<ZOptimizeTexturesAction> optimize = MakeAction<ZOptimizeTexturesAction>();
  // The static_cast picks one interface of the object to query through; the settings holder then
  // refers to the same optimize action.
  ZuvPtr<IZActionSettings> settings = Query<IZActionSettings>(
      static_cast<IZOptimizeTexturesAction*>(optimize.Get()), IID_IZActionSettings);
  ASSERT_TRUE(settings);
  // Setting flags is refused with E_NOTIMPL, and the flags stay at 0 afterwards.
  EXPECT_EQ(settings->SetFlags(5), E_NOTIMPL);
  EXPECT_EQ(settings->GetFlags(), 0u);

  // Every one holds its context until it goes.
  ZuvPtr<TRecordingStream> context = TRecordingStream::Create();
  EXPECT_EQ(settings->SetContext(context), S_OK);
  EXPECT_EQ(optimize->GetContext(), context.Get());
  EXPECT_EQ(dice->SetContext(context), S_OK);
  EXPECT_EQ(tessellate->SetContext(context), S_OK);
  // 4 is the test's own holder plus one reference each for the optimize, dice and tessellate
  // actions; setting the context through settings and reading it through optimize reach the same
  // object.
  EXPECT_EQ(context->GetRefCount(), 4);
  // All four holders must go, settings included, before the context count falls back to 1.
  settings.Release();
  optimize.Release();
  dice.Release();
  tessellate.Release();
  EXPECT_EQ(context->GetRefCount(), 1);
}

TEST(ZReservedActions, TessellationWorkListIsSizedOnlyForTrianglesThatExist) {
  TGraph g;
  auto* set = g.Add<ZTriangleSet>("tris");
  auto* coords = g.Add<ZCoord3fSet>("coords");
  // Six coordinates: two triangles need exactly six, so three triangles, which need nine, exceed
  // the set.
  for (int i = 0; i < 6; ++i) coords->m_Coord.Append(ZVector3(static_cast<float>(i), 0, 0));
  set->SetCoordSet(coords);
  struct Case {
    uint32_t triangles;
    bool texCoords;
    HRESULT result;
  };
  for (const Case& test : {Case{2, false, S_OK}, Case{2, true, S_OK}, Case{0, false, S_OK},
                           Case{3, false, E_INVALIDARG}, Case{0xFFFFFFFFu, true, E_INVALIDARG}}) {
    set->SetPrimitiveCount(test.triangles);
    // Each case with texture coordinates adds a new, empty texture-coordinate set to the graph;
    // with two triangles this still succeeds.
    set->SetTexCoordSet(test.texCoords ? g.Add<ZTexCoord2fSet>("uvs") : nullptr);
    // The function is called with a null first argument in every case; the triangle count is
    // streamed so that a failure names its case.
    EXPECT_EQ(ZuvTesselateTrianglesTriangleSet(nullptr, set), test.result) << test.triangles;
  }
  // Not a triangle set: nothing to do.
  EXPECT_EQ(ZuvTesselateTrianglesTriangleSet(nullptr, coords), S_OK);
}
