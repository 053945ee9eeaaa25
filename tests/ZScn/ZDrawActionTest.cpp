// The draw action base: its parameter lists and table, the saved view,
// context and font references, default attributes, stream lookups, and the
// handlers it binds: matrices, bones, the draw list's matrix entries,
// shapes, fonts and procedural system streams.
#include <gtest/gtest.h>

#include <atomic>

#include "ZActionTestSupport.h"
#include "ZAttribute.h"
#include "ZDataStream.h"
#include "ZDrawAction.h"
#include "ZEngineObjectSupport.h"
#include "ZGeoSet.h"
#include "ZMatrix.h"
#include "ZMatrixEntry.h"
#include "ZScene.h"
#include "ZShape.h"
#include "ZSimpleShader.h"
#include "ZSkin.h"
#include "ZStateManager.h"

namespace {

// A class id for the test's own draw action, registered by ZUV_IMPLEMENT_ACTION_RECORD below.
inline constexpr CLSID CLSID_TDrawAction = ZuvGuid("B2300000-0000-4000-8000-000000000002");

// Packs the four characters with the first in the lowest byte, so "ABCD" gives 0x44434241; the
// uint8_t casts keep characters above 0x7F from sign-extending.
constexpr uint32_t FourCC(const char (&code)[5]) {
  return uint32_t(uint8_t(code[0])) | uint32_t(uint8_t(code[1])) << 8 |
         uint32_t(uint8_t(code[2])) << 16 | uint32_t(uint8_t(code[3])) << 24;
}

}  // namespace

// A draw action the way a renderer derives one: the traversal of ZAction,
// and handlers that record what they draw with the view matrix's
// translation.
class TDrawAction final : public ZDrawAction {
  ZUV_DECLARE_ACTION_CLASS(TDrawAction)

  HRESULT Apply(ZContainer* container) override { return ZAction::Apply(container); }
  // The base answers E_NOTIMPL here too; answering S_OK lets the traversal continue.
  HRESULT PreApply(ZContainer*) override { return S_OK; }
  HRESULT PostApply(ZContainer*) override { return S_OK; }

  // Supplies the labels that Draw records; NewDrawAction sets it, and Draw dereferences it without
  // a check.
  const TGraph* graph = nullptr;
  std::vector<std::string> drawn;
  // The result Draw returns for a container; containers not in the map answer S_OK.
  std::map<const ZContainer*, HRESULT> results;

 private:
  // Construction and destruction are private; the tests make instances only through MakeAction.
  TDrawAction() = default;
  ~TDrawAction() override = default;
};

ZUV_IMPLEMENT_ACTION_RECORD(TDrawAction, ZDrawAction, CLSID_TDrawAction, g_ZScnUnit, nullptr)
ZUV_BEGIN_INTERFACE_MAP(TDrawAction)
  ZUV_CHAIN_INTERFACE_MAP(ZDrawAction)
ZUV_END_INTERFACE_MAP()

namespace {

// "label@x,y,z" with the view matrix's translation; answers the set result.
HRESULT Draw(ZActionBase* base, ZContainer* container) {
  // The cast holds because Draw is bound only in TDrawAction's method table.
  auto* action = static_cast<TDrawAction*>(base);
  const ZMatrix4& view = *action->GetViewMatrix();
  char where[64];
  // The translation sits in row 3, and %g drops trailing zeros, so a view at (1,2,-7) records
  // "@1,2,-7".
  snprintf(where, sizeof where, "@%g,%g,%g", view.m[3][0], view.m[3][1], view.m[3][2]);
  action->drawn.push_back(action->graph->Label(container) + where);
  auto found = action->results.find(container);
  return found == action->results.end() ? S_OK : found->second;
}

}  // namespace

// Geometry and attributes go to Draw, and fonts to the library's ZuvDrawTexFont, which makes the
// font current.
ZUV_BEGIN_ACTION_METHODS(TDrawAction, CLSID_TDrawAction)
  ZUV_ACTION_METHOD(CLSID_ZGeometry, Draw, 1)
  ZUV_ACTION_METHOD(CLSID_ZAttribute, Draw, 1)
  ZUV_ACTION_METHOD(CLSID_ZTexFont, ZuvDrawTexFont, 1)
ZUV_END_ACTION_METHODS(TDrawAction)

namespace {

using Drawn = std::vector<std::string>;

Held<TDrawAction> NewDrawAction(const TGraph* graph) {
  Held<TDrawAction> action = MakeAction<TDrawAction>();
  action->graph = graph;
  return action;
}

ZMatrix4 Translation(float x, float y, float z) {
  ZMatrix4 m = ZMatrix4::Identity;
  m.SetTranslation(x, y, z);
  return m;
}

// A shape whose geometry records itself.
ZShape* Drawable(TGraph& g, const std::string& label) {
  // The shape is labelled label.shape and its geometry label, so drawn entries carry the plain
  // label.
  auto* shape = g.Add<ZShape>(label + ".shape");
  shape->SetGeometry(g.Add<ZTriangleSet>(label));
  return shape;
}

// A counted object that answers no interface of its own.
struct TUnknown final : IUnknown {
  // The count starts at 0 and the object is never deleted, so the tests can read the balance of
  // AddRef and Release calls directly.
  std::atomic<int> refs{0};
  HRESULT QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The post-increment returns the count before the AddRef, while Release returns the count after
  // it.
  ULONG AddRef() override { return static_cast<ULONG>(refs++); }
  ULONG Release() override { return static_cast<ULONG>(--refs); }
};

// A procedural method that records its calls and answers `answer`.
struct TMethod final : IZProceduralMethod {
  std::atomic<int> refs{0};
  int calls = 0;
  HRESULT answer = 0;
  // A copy of the component from the latest Evaluate, kept after the call so the test can check
  // every field.
  ZProceduralComponent last{};
  IZDrawAction* caller = nullptr;
  HRESULT QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return static_cast<ULONG>(refs++); }
  ULONG Release() override { return static_cast<ULONG>(--refs); }
  HRESULT Evaluate(IZDrawAction* action, ZProceduralComponent* component) override {
    ++calls;
    caller = action;
    last = *component;
    // Writes 42 into the first float at the component's data, which the test reads back from the
    // stream's buffer.
    static_cast<float*>(component->data)[0] = 42.0f;
    return answer;
  }
};

}  // namespace

TEST(ZDrawAction, BaseAnswersItsInterfacesAndLeavesTheTraversalToTheRenderer) {
  Held<ZDrawAction> action = MakeAction<ZDrawAction>();
  ASSERT_TRUE(action);
  // Each of the three interfaces resolves to the same IZDrawAction pointer, and the Release
  // balances the reference QueryInterface adds.
  for (const IID* iid : {&IID_IZDrawAction, &IID_IZAction, &IID_IZTypedObject}) {
    void* out = nullptr;
    ASSERT_EQ(static_cast<IZDrawAction*>(action.Get())->QueryInterface(*iid, &out), S_OK);
    EXPECT_EQ(out, static_cast<IZDrawAction*>(action.Get()));
    static_cast<IUnknown*>(out)->Release();
  }
  TGraph g;
  ZShape* shape = Drawable(g, "s");
  // The base leaves traversal and these hooks to a renderer and answers E_NOTIMPL for each.
  EXPECT_EQ(action->Apply(shape), E_NOTIMPL);
  EXPECT_EQ(action->PreApply(shape), E_NOTIMPL);
  EXPECT_EQ(action->PostApply(shape), E_NOTIMPL);
  EXPECT_EQ(action->Unsupported(nullptr), E_NOTIMPL);
  EXPECT_EQ(action->PrepareTextureMap(nullptr), E_NOTIMPL);
  EXPECT_EQ(action->DirtyAttributes(), E_NOTIMPL);
  // The base answers 0 whatever it is given: a scene (the game's
  // argument), a container or nothing.
  ZuvPtr<ZScene> scene = CreateHeld<ZScene, IZScene>(CLSID_ZScene, IID_IZScene);
  ASSERT_TRUE(scene);
  EXPECT_EQ(action->DrawGraph(static_cast<IZScene*>(scene.Get())), S_OK);
  EXPECT_EQ(action->DrawGraph(shape), S_OK);
  EXPECT_EQ(action->DrawGraph(nullptr), S_OK);
  EXPECT_EQ(action->ApplyViewMatrix(), S_OK);
  // Option 0 tests true on a fresh action, and the view starts as the identity.
  EXPECT_TRUE(action->TestOption(0));
  EXPECT_EQ(*action->GetViewMatrix(), ZMatrix4::Identity);
}

TEST(ZDrawAction, ParameterListsAndTheShapeTable) {
  Held<ZDrawAction> action = MakeAction<ZDrawAction>();
  const uint32_t k1 = FourCC("KEY1");
  const uint32_t k2 = FourCC("KEY2");
  const uint32_t k3 = FourCC("KEY3");

  EXPECT_EQ(action->SetParameter(k1, 1), S_OK);
  EXPECT_EQ(action->SetParameter(k2, 2), S_OK);
  EXPECT_EQ(action->GetParameter(k1), 1);
  EXPECT_EQ(action->GetParameter(k2), 2);
  // Setting an existing key replaces its value instead of adding a second entry.
  EXPECT_EQ(action->SetParameter(k1, 3), S_OK);
  EXPECT_EQ(action->GetParameter(k1), 3);
  // A key in neither list reads as 0.
  EXPECT_EQ(action->GetParameter(k3), 0);
  // The two lists are separate.
  EXPECT_EQ(action->GetRenderParameter(k1), 0);

  uint32_t keys[] = {k1, k2};
  int32_t values[] = {10, 20};
  // The table keeps the caller's arrays, not a copy: updates below write into values[] itself, so
  // the arrays must stay alive while the table is set.
  action->SetShapeParameters(2, keys, values);
  EXPECT_EQ(action->GetRenderParameter(k1), 10);
  EXPECT_EQ(action->SetRenderParameter(k1, 11), S_OK);
  EXPECT_EQ(action->GetRenderParameter(k1), 11);  // list 1 before the table
  EXPECT_EQ(action->GetRenderParameter(k2), 20);

  // Updates change what exists: the table first, then list 1; never insert.
  EXPECT_EQ(action->UpdateRenderParameter(k2, 21), S_OK);
  EXPECT_EQ(values[1], 21);
  // k1 lives in both places; the update writes only the table's entry (values[0] becomes 12), and
  // the read still finds list 1's 11 first.
  EXPECT_EQ(action->UpdateRenderParameter(k1, 12), S_OK);
  EXPECT_EQ(values[0], 12);
  EXPECT_EQ(action->GetRenderParameter(k1), 11);
  // A key found nowhere fails and is not added.
  EXPECT_EQ(action->UpdateRenderParameter(k3, 30), E_FAIL);
  EXPECT_EQ(action->GetRenderParameter(k3), 0);
  // With the table cleared, k1 remains only in list 1, so the next update reaches it there, while
  // k2, which lived only in the table, now fails.
  action->SetShapeParameters(0, nullptr, nullptr);
  EXPECT_EQ(action->UpdateRenderParameter(k1, 13), S_OK);
  EXPECT_EQ(action->GetRenderParameter(k1), 13);
  EXPECT_EQ(action->UpdateRenderParameter(k2, 22), E_FAIL);

  EXPECT_EQ(action->SetUserValue(-7), S_OK);
  EXPECT_EQ(action->GetUserValue(), -7);
  // A fresh action already has an extension block.
  EXPECT_NE(action->GetExtensionBlock(), nullptr);
}

TEST(ZDrawAction, SavedViewHoldsTheFirstViewSavedAfterTheLastSet) {
  Held<ZDrawAction> action = MakeAction<ZDrawAction>();
  const ZMatrix4 a = Translation(1, 0, 0);
  const ZMatrix4 m = Translation(2, 0, 0);
  ZMatrix43 n = ZMatrix43::Identity;
  n.translation.Set(3, 0, 0);

  // Before any save, the saved view is the current view itself, compared here by pointer.
  EXPECT_EQ(action->GetSavedViewMatrix(), action->GetViewMatrix());
  action->SetViewMatrix(&a);
  action->SaveViewMatrix();
  action->SetViewMatrix(&m);
  EXPECT_EQ(*action->GetSavedViewMatrix(), m);  // the saved copy was dropped

  // The second save leaves the first copy, which still holds m.
  action->SaveViewMatrix();
  action->SaveViewMatrix();  // keeps the first copy
  // Unlike SetViewMatrix, the 4x3 setter keeps the saved copy; it widens the matrix to 4x4 with 1
  // in the corner.
  action->SetViewMatrix43(&n);
  EXPECT_EQ(*action->GetSavedViewMatrix(), m);
  EXPECT_EQ(*action->GetViewMatrix(), ZMatrix4(n));
  EXPECT_EQ(action->GetViewMatrix()->m[3][3], 1.0f);
}

TEST(ZDrawAction, ContextAndFontAreHeldReferences) {
  TGraph g;
  TUnknown first;
  TUnknown second;
  {
    Held<ZDrawAction> action = MakeAction<ZDrawAction>();
    // Setting the same context twice keeps a single reference, so refs stays 1.
    EXPECT_EQ(action->SetContext(&first), S_OK);
    EXPECT_EQ(action->SetContext(&first), S_OK);
    EXPECT_EQ(first.refs, 1);
    EXPECT_EQ(action->GetContext(), &first);
    EXPECT_EQ(action->SetContext(&second), S_OK);
    // Replacing the context releases the old one.
    EXPECT_EQ(first.refs, 0);
    // A null context answers E_INVALIDARG, yet the current context is released and cleared all the
    // same.
    EXPECT_EQ(action->SetContext(nullptr), E_INVALIDARG);
    EXPECT_EQ(second.refs, 0);
    EXPECT_EQ(action->GetContext(), nullptr);
    EXPECT_EQ(action->SetContext(&second), S_OK);

    auto* font = g.Add<ZTexFont>("font");
    // The font's count is read before SetFont, so the action's one added reference shows as before
    // + 1.
    uint16_t before = font->GetRefCount();
    EXPECT_EQ(action->SetFont(font), S_OK);
    EXPECT_EQ(font->GetRefCount(), before + 1);
    EXPECT_EQ(action->GetFont(), font);
  }
  // Destroying the action at the block's end released the second context.
  EXPECT_EQ(second.refs, 0);  // released with the action
}

TEST(ZDrawAction, DefaultAttributesReplaceByStateIdAndReachTheStateManager) {
  TGraph g;
  Held<TDrawAction> action = NewDrawAction(&g);
  Held<ZStateManager> manager;
  manager.Attach(ZStateManager::Create());
  manager->AddRef();
  auto* face = static_cast<IZDrawAction*>(action.Get());
  // The manager is given the action both as its object and as its IZDrawAction.
  manager->Init(action.Get(), face);
  action->SetStateManager(manager.Get());

  auto* early = g.Add<ZMaterial>("m1");
  auto* later = g.Add<ZMaterial>("m2");
  auto* alpha = g.Add<ZAlphaTest>("alpha");
  EXPECT_EQ(action->AddDefaultAttribute(early), S_OK);
  EXPECT_EQ(action->AddDefaultAttribute(alpha), S_OK);
  // Both materials share a state id, so the later one takes the earlier one's slot and keeps its
  // position before alpha, and the earlier one is released.
  EXPECT_EQ(action->AddDefaultAttribute(later), S_OK);
  uint32_t count = 0;
  ZAttribute* const* defaults = action->GetDefaultAttributes(&count);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(defaults[0], later);
  EXPECT_EQ(defaults[1], alpha);
  EXPECT_EQ(early->GetRefCount(), 1);  // only the graph holds it

  uint32_t all = 0;
  // This array is indexed by state id, so its count must exceed each attribute's id.
  ZAttribute* const* managed = action->GetAllDefaultAttributes(&all);
  ASSERT_GT(all, later->GetStateId());
  EXPECT_EQ(managed[later->GetStateId()], later);
  EXPECT_EQ(managed[alpha->GetStateId()], alpha);

  // Removal goes by class; once the material is gone, a second removal of the class fails.
  EXPECT_EQ(action->RemoveDefaultAttribute(&ZMaterial::c_class), S_OK);
  EXPECT_EQ(action->RemoveDefaultAttribute(&ZMaterial::c_class), E_FAIL);
  defaults = action->GetDefaultAttributes(&count);
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(defaults[0], alpha);

  manager->AddRef();
  // With a state manager set, DirtyAttributes answers S_OK; the bare base answered E_NOTIMPL.
  EXPECT_EQ(action->DirtyAttributes(), S_OK);
  manager->Release();
}

TEST(ZDrawAction, StreamComponentsAreFoundInTheStreamLists) {
  TGraph g;
  Held<ZDrawAction> action = MakeAction<ZDrawAction>();
  auto* system = g.Add<ZSystemStream>("sys");
  system->SetFourCC(FourCC("SYS0"));
  // Stride 24 with components at offsets 0 and 12; the 48 bytes of data below make two vertices.
  system->SetStride(24);
  system->m_ComponentFourCC.Append(FourCC("POS0"));
  system->m_ComponentFourCC.Append(FourCC("NRM0"));
  system->m_ComponentOffset.Append(0);
  system->m_ComponentOffset.Append(12);
  system->m_Data.Edit(48);
  auto* vertex = g.Add<ZVertexStream>("vtx");
  vertex->SetFourCC(FourCC("VTX0"));
  vertex->SetStride(8);
  vertex->m_ComponentFourCC.Append(FourCC("UV00"));
  vertex->m_ComponentOffset.Append(4);
  ZDataStream* listA[] = {system};
  ZDataStream* listB[] = {vertex};
  // Streams in list A can be found by component alone (FindComponent); list B streams only by
  // stream code and component.
  action->SetStreamLists(listA, 1, listB, 1);

  void* data = nullptr;
  uint8_t offset = 0;
  uint32_t stride = 0;
  uint32_t code = 0;
  // Both the stream's code and the component's code must match; the answer is the stream's data,
  // the component offset and the stride.
  ASSERT_EQ(action->FindStreamComponent(FourCC("SYS0"), FourCC("NRM0"), &data, &offset, &stride),
            S_OK);
  EXPECT_EQ(data, system->m_Data.GetData());
  EXPECT_EQ(offset, 12);
  EXPECT_EQ(stride, 24u);
  ASSERT_EQ(action->FindStreamComponent(FourCC("VTX0"), FourCC("UV00"), &data, &offset, &stride),
            S_OK);
  EXPECT_EQ(offset, 4);
  EXPECT_EQ(stride, 8u);
  // The stream exists but holds no NRM0 component, so the search fails.
  EXPECT_EQ(action->FindStreamComponent(FourCC("VTX0"), FourCC("NRM0"), &data, &offset, &stride),
            E_FAIL);
  EXPECT_EQ(action->FindStreamComponent(FourCC("NONE"), FourCC("POS0"), &data, &offset, &stride),
            E_FAIL);

  // Finds the first list-A stream holding the component and reports that stream's code.
  ASSERT_EQ(action->FindComponent(FourCC("NRM0"), &data, &offset, &stride, &code), S_OK);
  EXPECT_EQ(code, FourCC("SYS0"));
  EXPECT_EQ(offset, 12);
  // List B is not searched by component.
  EXPECT_EQ(action->FindComponent(FourCC("UV00"), &data, &offset, &stride, &code), E_FAIL);
}

TEST(ZDrawAction, MatricesBonesAndTheDrawList) {
  TGraph g;
  Held<TDrawAction> action = NewDrawAction(&g);

  // A matrix group draws its children under Matrix times the view and
  // gives the view back, also when a child fails.
  auto* group = g.Add<ZGroup>("g");
  auto* transform = g.Add<ZTransform>("t");
  // The core's translation (1,2,3) with the view's (0,0,-10) puts children at (1,2,-7).
  transform->SetTranslate(ZVector3(1, 2, 3));
  group->SetCore(transform);
  ZShape* first = Drawable(g, "a");
  ZShape* second = Drawable(g, "b");
  auto* bone = g.Add<ZBone>("bone");
  // The bone between the two shapes draws nothing but takes the combined transform.
  AppendChildren(group, {first, bone, second});
  const ZMatrix4 view = Translation(0, 0, -10);
  action->SetViewMatrix(&view);
  EXPECT_EQ(action->Apply(group), S_OK);
  EXPECT_EQ(action->drawn, (Drawn{"a@1,2,-7", "b@1,2,-7"}));
  EXPECT_EQ(bone->GetTransform(), Translation(1, 2, -7));
  EXPECT_EQ(*action->GetViewMatrix(), view);
  // Once the first geometry fails, the group stops: b is not drawn, the group answers the failure,
  // and the view is still given back.
  action->results[first->GetGeometry()] = E_FAIL;
  action->drawn.clear();
  EXPECT_EQ(action->Apply(group), E_FAIL);
  EXPECT_EQ(action->drawn, (Drawn{"a@1,2,-7"}));
  EXPECT_EQ(*action->GetViewMatrix(), view);
  action->results.clear();

  // [entry A, shape 1, shape 2, entry B, shape 3].
  auto* a = g.Add<ZMatrixEntry>("A");
  a->SetMatrix(Translation(5, 0, 0));
  auto* b = g.Add<ZMatrixEntry>("B");
  b->SetMatrix(Translation(0, 6, 0));
  auto* list = g.Add<ZDisplayList>("list");
  for (ZContainer* element : std::initializer_list<ZContainer*>{
           a, Drawable(g, "s1"), Drawable(g, "s2"), b, Drawable(g, "s3")})
    list->m_Children.Append(element);
  action->drawn.clear();
  EXPECT_EQ(action->Apply(list), S_OK);
  EXPECT_EQ(action->drawn, (Drawn{"s1@5,0,0", "s2@5,0,0", "s3@0,6,0"}));
}

TEST(ZDrawAction, ShapesReturnTheirGeometrysResultAndFontsBecomeCurrent) {
  TGraph g;
  Held<TDrawAction> action = NewDrawAction(&g);
  auto* font = g.Add<ZTexFont>("font");
  font->m_Attributes.Append(g.Add<ZMaterial>("mat"));
  auto* shape = g.Add<ZShape>("s");
  shape->SetShader(font);
  auto* geometry = g.Add<ZTriangleSet>("geo");
  shape->SetGeometry(geometry);
  // The shape answers its geometry's result, 3 here, after drawing the shader's attributes first.
  action->results[geometry] = 3;
  EXPECT_EQ(action->Apply(shape), 3);
  EXPECT_EQ(action->drawn, (Drawn{"mat@0,0,0", "geo@0,0,0"}));
  EXPECT_EQ(action->GetFont(), font);

  // Without geometry the shader's result, without both 0.
  auto* material = font->m_Attributes[0];
  // With the geometry gone, the shape answers the shader's failure; with the shader gone as well,
  // it answers S_OK.
  action->results[material] = E_FAIL;
  shape->SetGeometry(nullptr);
  EXPECT_EQ(action->Apply(shape), E_FAIL);
  shape->SetShader(nullptr);
  EXPECT_EQ(action->Apply(shape), S_OK);
}

TEST(ZDrawAction, SystemStreamMethodsRunUntilTheyAnswerOne) {
  TGraph g;
  Held<TDrawAction> action = NewDrawAction(&g);
  auto* declarator = g.Add<ZDataStreamDeclarator>("decl");
  // Each format entry carries its data type in the upper 16 bits; the second entry's type is what
  // the method at offset 12 receives.
  declarator->m_Format.Append(uint32_t{kStreamDataTypeFloat3} << 16);
  declarator->m_Format.Append(uint32_t{kStreamDataTypeColor4ub} << 16);
  auto* stream = g.Add<ZSystemStream>("sys");
  stream->SetResolvedDeclarator(declarator);
  stream->SetStride(16);
  stream->SetVertexCount(3);
  // 48 bytes fit exactly 3 vertices at stride 16.
  stream->m_Data.Edit(48);
  TMethod once;
  once.answer = 1;
  TMethod always;
  stream->m_ComponentProc.Append(&once);
  stream->m_ComponentProc.Append(&always);
  stream->m_ComponentProcOffset.Append(0);
  stream->m_ComponentProcOffset.Append(12);

  // Another container shares the data: the method writes a private copy.
  auto* sharer = g.Add<ZSystemStream>("sharer");
  // Copying the Data field leaves both streams on one buffer, as the assert checks.
  ZuvCopyMField(sharer, FieldOf(sharer, "Data")->GetId(), stream,
                FieldOf(stream, "Data")->GetId());
  ASSERT_EQ(sharer->m_Data.GetData(), stream->m_Data.GetData());

  EXPECT_EQ(action->Apply(stream), S_OK);
  EXPECT_EQ(action->Apply(stream), S_OK);
  // The method answering 1 runs once and is then detached, its slot set to null; the method
  // answering 0 runs on every Apply.
  EXPECT_EQ(once.calls, 1);
  EXPECT_EQ(always.calls, 2);
  EXPECT_EQ(once.refs, 0);  // detached
  EXPECT_EQ(stream->m_ComponentProc[0], nullptr);
  EXPECT_EQ(always.caller, static_cast<IZDrawAction*>(action.Get()));
  EXPECT_EQ(always.last.data, stream->m_Data.GetData());
  EXPECT_EQ(always.last.offset, 12);
  EXPECT_EQ(always.last.stride, 16u);
  EXPECT_EQ(always.last.vertexCount, 3u);
  EXPECT_EQ(always.last.type, kStreamDataTypeColor4ub);
  // Writing through the method gave the stream a private buffer, so the sharer still holds zeros.
  EXPECT_NE(sharer->m_Data.GetData(), stream->m_Data.GetData());
  EXPECT_EQ(reinterpret_cast<const float*>(stream->m_Data.GetData())[0], 42.0f);
  EXPECT_EQ(reinterpret_cast<const float*>(sharer->m_Data.GetData())[0], 0.0f);

  // Data too short for the vertices, or a type code that names no type:
  // the method is not run.
  stream->SetVertexCount(4);
  EXPECT_EQ(action->Apply(stream), S_OK);
  EXPECT_EQ(always.calls, 2);
  stream->SetVertexCount(3);
  declarator->m_Format.Set(1, 6u << 16);
  EXPECT_EQ(action->Apply(stream), S_OK);
  EXPECT_EQ(always.calls, 2);
  // Clearing the list releases the remaining method's reference.
  stream->m_ComponentProc.Clear();
  EXPECT_EQ(always.refs, 0);
}
