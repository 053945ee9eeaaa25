// Actions: method tables built from binding rows, propagation to
// subclasses, inheritance by derived actions, rebuilding when a container
// class (or a library) arrives later, and Apply.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BoxPlug.h"
#include "ZAction.h"
#include "ZBoxTestClasses.h"
#include "ZuvLogCapture.h"
#include "win/modules.h"

namespace {

// Container classes: CA > CB > CC, CA > CD, CA > CE (initialised late),
// CF (no rows name it or an ancestor).
inline constexpr CLSID CLSID_CA = ZuvGuid("A2000000-0000-4000-8000-00000000000A");
inline constexpr CLSID CLSID_CB = ZuvGuid("A2000000-0000-4000-8000-00000000000B");
inline constexpr CLSID CLSID_CC = ZuvGuid("A2000000-0000-4000-8000-00000000000C");
inline constexpr CLSID CLSID_CD = ZuvGuid("A2000000-0000-4000-8000-00000000000D");
inline constexpr CLSID CLSID_CE = ZuvGuid("A2000000-0000-4000-8000-00000000000E");
inline constexpr CLSID CLSID_CF = ZuvGuid("A2000000-0000-4000-8000-00000000000F");

// Each container class passes the class index it is built with on to its parent, and its
// constructor is protected.
#define TEST_CONTAINER(Class, Parent)                                      \
  class Class : public Parent {                                            \
    ZUV_DECLARE_CONTAINER(Class)                                           \
   protected:                                                              \
    explicit Class(uint16_t classIndex) : Parent(classIndex) {}            \
  };
TEST_CONTAINER(CA, ZContainer)
TEST_CONTAINER(CB, CA)
TEST_CONTAINER(CC, CB)
TEST_CONTAINER(CD, CA)
TEST_CONTAINER(CE, CA)
TEST_CONTAINER(CF, ZContainer)
#undef TEST_CONTAINER

// Each handler answers its own number.
template <HRESULT N>
HRESULT H(ZActionBase*, ZContainer*) {
  // Since each handler's result is its template number, the value Apply returns names the row
  // whose handler ran.
  return N;
}

// Action classes.
inline constexpr CLSID CLSID_TActOrder1 = ZuvGuid("A3000000-0000-4000-8000-000000000001");
inline constexpr CLSID CLSID_TActOrder2 = ZuvGuid("A3000000-0000-4000-8000-000000000002");
inline constexpr CLSID CLSID_TActDup = ZuvGuid("A3000000-0000-4000-8000-000000000003");
inline constexpr CLSID CLSID_TActBase = ZuvGuid("A3000000-0000-4000-8000-000000000004");
inline constexpr CLSID CLSID_TActDerived = ZuvGuid("A3000000-0000-4000-8000-000000000005");
inline constexpr CLSID CLSID_TActBind = ZuvGuid("A3000000-0000-4000-8000-000000000006");
inline constexpr CLSID CLSID_TActLogged = ZuvGuid("A3000000-0000-4000-8000-000000000007");
inline constexpr CLSID CLSID_TActPre = ZuvGuid("A3000000-0000-4000-8000-000000000008");
inline constexpr CLSID CLSID_TActLoop = ZuvGuid("A3000000-0000-4000-8000-000000000009");

// Plain actions with no behaviour of their own: everything they answer comes from their method
// rows.
#define TEST_ACTION(Class, Parent)          \
  class Class : public Parent {             \
    ZUV_DECLARE_ACTION_CLASS(Class)         \
   protected:                               \
    Class() = default;                      \
    ~Class() override = default;            \
  };
TEST_ACTION(TActOrder1, ZAction)
TEST_ACTION(TActOrder2, ZAction)
TEST_ACTION(TActDup, ZAction)
TEST_ACTION(TActBase, ZAction)
TEST_ACTION(TActDerived, TActBase)
TEST_ACTION(TActBind, ZAction)
TEST_ACTION(TActLogged, ZAction)
TEST_ACTION(ZBoxTestAction, ZAction)
#undef TEST_ACTION

// Records its calls; PreApply fails while `refuse` is set.
class TActPre final : public ZAction {
  ZUV_DECLARE_ACTION_CLASS(TActPre)

  HRESULT PreApply(ZContainer*) override {
    calls.push_back("pre");
    // The failing code is one the test then expects Apply to return unchanged.
    return refuse ? static_cast<HRESULT>(0x80004005) : S_OK;
  }
  HRESULT PostApply(ZContainer*) override {
    calls.push_back("post");
    return S_OK;
  }
  bool refuse = false;
  std::vector<std::string> calls;

 private:
  TActPre() = default;
  ~TActPre() override = default;
};

// The method that runs between pre and post. Its 9 is what Apply returns when PreApply succeeds.
HRESULT Record(ZActionBase* base, ZContainer*) {
  static_cast<TActPre*>(base)->calls.push_back("method");
  return 9;
}

// Hands its container on to itself twice, as a group does with children
// that lead back to the group; counts its calls.
class TActLoop final : public ZAction {
  ZUV_DECLARE_ACTION_CLASS(TActLoop)

 public:
  uint32_t calls = 0;
  bool loop = true;

 private:
  TActLoop() = default;
  ~TActLoop() override = default;
};

// Each call counts, then hands the container on twice, as siblings would. The test expects exactly
// kZuvActionMaxDepth calls, so once the limit is hit neither dispatch runs this handler again for
// that walk.
HRESULT Loop(ZActionBase* base, ZContainer* container) {
  auto* action = static_cast<TActLoop*>(base);
  ++action->calls;
  if (!action->loop) return S_OK;
  action->Dispatch(container);  // the first result ignored, as siblings go on
  return action->Dispatch(container);
}

}  // namespace

// Registers each container class under its parent, id, unit and category. The action rows further
// down, one macro block per action class, bind handlers to these ids. The last argument of each
// row is its flag, and flag 2 keeps an entry from being taken over by a derived action's row.
ZUV_BEGIN_CONTAINER(CA, ZContainer, CLSID_CA, g_ZBoxUnit, kComponentCategoryContainer)
ZUV_END_CONTAINER()
ZUV_BEGIN_CONTAINER(CB, CA, CLSID_CB, g_ZBoxUnit, kComponentCategoryContainer)
ZUV_END_CONTAINER()
ZUV_BEGIN_CONTAINER(CC, CB, CLSID_CC, g_ZBoxUnit, kComponentCategoryContainer)
ZUV_END_CONTAINER()
ZUV_BEGIN_CONTAINER(CD, CA, CLSID_CD, g_ZBoxUnit, kComponentCategoryContainer)
ZUV_END_CONTAINER()
ZUV_BEGIN_CONTAINER(CE, CA, CLSID_CE, g_ZBoxUnit, kComponentCategoryContainer)
ZUV_END_CONTAINER()
ZUV_BEGIN_CONTAINER(CF, ZContainer, CLSID_CF, g_ZBoxUnit, kComponentCategoryContainer)
ZUV_END_CONTAINER()

ZUV_IMPLEMENT_ACTION_CLASS(TActOrder1, ZAction, CLSID_TActOrder1, g_ZBoxUnit, nullptr)
ZUV_IMPLEMENT_ACTION_CLASS(TActOrder2, ZAction, CLSID_TActOrder2, g_ZBoxUnit, nullptr)
ZUV_IMPLEMENT_ACTION_CLASS(TActDup, ZAction, CLSID_TActDup, g_ZBoxUnit, nullptr)
ZUV_IMPLEMENT_ACTION_CLASS(TActBase, ZAction, CLSID_TActBase, g_ZBoxUnit, nullptr)
ZUV_IMPLEMENT_ACTION_CLASS(TActDerived, TActBase, CLSID_TActDerived, g_ZBoxUnit, nullptr)
ZUV_IMPLEMENT_ACTION_CLASS(TActBind, ZAction, CLSID_TActBind, g_ZBoxUnit, nullptr)
ZUV_IMPLEMENT_ACTION_CLASS(TActLogged, ZAction, CLSID_TActLogged, g_ZBoxUnit, nullptr)
ZUV_IMPLEMENT_ACTION_CLASS(ZBoxTestAction, ZAction, CLSID_ZBoxTestAction, g_ZBoxUnit, nullptr)
ZUV_IMPLEMENT_ACTION_CLASS(TActPre, ZAction, CLSID_TActPre, g_ZBoxUnit, nullptr)
ZUV_IMPLEMENT_ACTION_CLASS(TActLoop, ZAction, CLSID_TActLoop, g_ZBoxUnit, nullptr)

ZUV_BEGIN_ACTION_METHODS(TActOrder1, CLSID_TActOrder1)
  ZUV_ACTION_METHOD(CLSID_CA, H<1>, 1)
  ZUV_ACTION_METHOD(CLSID_CB, H<2>, 1)
ZUV_END_ACTION_METHODS(TActOrder1)

ZUV_BEGIN_ACTION_METHODS(TActOrder2, CLSID_TActOrder2)
  ZUV_ACTION_METHOD(CLSID_CB, H<2>, 1)
  ZUV_ACTION_METHOD(CLSID_CA, H<1>, 1)
ZUV_END_ACTION_METHODS(TActOrder2)

ZUV_BEGIN_ACTION_METHODS(TActDup, CLSID_TActDup)
  ZUV_ACTION_METHOD(CLSID_CA, H<11>, 1)
  ZUV_ACTION_METHOD(CLSID_CA, H<12>, 1)
ZUV_END_ACTION_METHODS(TActDup)

ZUV_BEGIN_ACTION_METHODS(TActBase, CLSID_TActBase)
  ZUV_ACTION_METHOD(CLSID_CA, H<1>, 1)
  ZUV_ACTION_METHOD(CLSID_CC, H<3>, 2)
ZUV_END_ACTION_METHODS(TActBase)

ZUV_BEGIN_ACTION_METHODS(TActDerived, CLSID_TActDerived)
  ZUV_ACTION_METHOD(CLSID_CB, H<4>, 1)
ZUV_END_ACTION_METHODS(TActDerived)

ZUV_BEGIN_ACTION_METHODS(TActBind, CLSID_TActBind)
  ZUV_ACTION_METHOD(CLSID_CA, H<1>, 1)
  ZUV_ACTION_METHOD(CLSID_CB, H<2>, 1)
ZUV_END_ACTION_METHODS(TActBind)

ZUV_BEGIN_ACTION_METHODS(ZBoxTestAction, CLSID_ZBoxTestAction)
  ZUV_ACTION_METHOD(CLSID_CA, H<1>, 1)
ZUV_END_ACTION_METHODS(ZBoxTestAction)

ZUV_BEGIN_ACTION_METHODS(TActPre, CLSID_TActPre)
  ZUV_ACTION_METHOD(CLSID_CA, Record, 1)
ZUV_END_ACTION_METHODS(TActPre)

ZUV_BEGIN_ACTION_METHODS(TActLoop, CLSID_TActLoop)
  ZUV_ACTION_METHOD(CLSID_CA, Loop, 1)
ZUV_END_ACTION_METHODS(TActLoop)

namespace {

// Creates an action through its class. _CreateInstance gives an IZAction pointer, which is cast
// down through ZAction so that each step adjusts the address for the base it leaves. The ZuvPtr
// adopts that reference, and AddRef then takes one more, so the object keeps a reference after the
// returned pointer lets go.
template <class T>
ZuvPtr<T> NewAction() {
  ZuvPtr<T> action;
  action.Attach(static_cast<T*>(static_cast<ZAction*>(
      static_cast<IZAction*>(T::c_class._CreateInstance()))));
  action->AddRef();
  return action;
}

// A fixture with one instance of each of CA, CB, CC and CD.
class ZActionTest : public ::testing::Test {
 protected:
  // Making one instance of each initialises their container classes, so every action built in a
  // test has table entries for all four.
  void SetUp() override {
    a = Make<CA>();
    b = Make<CB>();
    c = Make<CC>();
    d = Make<CD>();
  }
  // What the action answers for CA, CB, CC and CD.
  std::vector<HRESULT> Answers(ZAction* action) {
    // Results come in the order CA, CB, CC, CD, which is the order the expected vectors use.
    return {action->Apply(a), action->Apply(b), action->Apply(c), action->Apply(d)};
  }
  Held<CA> a;
  Held<CB> b;
  Held<CC> c;
  Held<CD> d;
};

TEST_F(ZActionTest, RowsBindTheirClassAndUnboundSubclassesInEitherOrder) {
  // TActOrder1 binds CA to 1 and CB to 2. CC takes CB's 2 as its nearest bound ancestor and CD
  // takes CA's 1, giving {1, 2, 2, 1}. TActOrder2 lists the rows the other way round and must give
  // the same.
  EXPECT_EQ(Answers(NewAction<TActOrder1>()), (std::vector<HRESULT>{1, 2, 2, 1}));
  EXPECT_EQ(Answers(NewAction<TActOrder2>()), (std::vector<HRESULT>{1, 2, 2, 1}));
  // Of two rows for one class the first stays.
  EXPECT_EQ(Answers(NewAction<TActDup>()), (std::vector<HRESULT>{11, 11, 11, 11}));
  // Classes no row reaches continue.
  Held<CF> f = Make<CF>();
  EXPECT_EQ(NewAction<TActOrder1>()->Apply(f), S_OK);
  // CF's entry is ZuvActionContinue itself, which is what makes Apply on f give S_OK.
  EXPECT_EQ(TActOrder1::c_class.GetMethod(CF::c_class.GetClassIndex()), &ZuvActionContinue);
}

TEST_F(ZActionTest, DerivedActionsInheritAndKeepFlagTwoEntries) {
  ZuvPtr<TActBase> base = NewAction<TActBase>();
  ZuvPtr<TActDerived> derived = NewAction<TActDerived>();
  // TActBase binds CA to 1 and CC to 3 with flag 2. CB and CD inherit 1 from CA.
  EXPECT_EQ(Answers(base), (std::vector<HRESULT>{1, 1, 3, 1}));
  // The derived row for CB reaches CB but not CC, which the parent bound
  // with flag 2.
  EXPECT_EQ(Answers(derived), (std::vector<HRESULT>{1, 4, 3, 1}));
  // The derived action's entry states show how each was reached: CC kept with the parent's flag 2
  // method, CA inherited from the parent, and CB bound by the derived row.
  EXPECT_EQ(TActDerived::c_class.GetEntryState(CC::c_class.GetClassIndex()), kZActionEntryKept);
  EXPECT_EQ(TActDerived::c_class.GetEntryState(CA::c_class.GetClassIndex()),
            kZActionEntryInherited);
  EXPECT_EQ(TActDerived::c_class.GetEntryState(CB::c_class.GetClassIndex()), kZActionEntryBound);
}

TEST_F(ZActionTest, BindAndUnbindMethods) {
  ZuvPtr<TActBind> action = NewAction<TActBind>();
  ZActionClass& record = TActBind::c_class;
  uint32_t bIndex = CB::c_class.GetClassIndex();
  uint32_t dIndex = CD::c_class.GetClassIndex();
  // An entry a row bound stays.
  EXPECT_EQ(record.BindMethod(bIndex, H<7>), S_OK);
  EXPECT_EQ(action->Apply(b), 2);
  // An inherited entry takes the method; unbinding gives back the parent's.
  EXPECT_EQ(record.BindMethod(dIndex, H<7>), S_OK);
  EXPECT_EQ(action->Apply(d), 7);
  // Unbinding a method that is not the one bound fails with E_FAIL and leaves 7 in place.
  EXPECT_EQ(record.UnbindMethod(dIndex, H<8>), E_FAIL);
  EXPECT_EQ(action->Apply(d), 7);
  EXPECT_EQ(record.UnbindMethod(dIndex, H<7>), S_OK);
  // Once unbound, CD answers CA's 1 again and its entry reports inherited.
  EXPECT_EQ(action->Apply(d), 1);
  EXPECT_EQ(record.GetEntryState(dIndex), kZActionEntryInherited);
}

TEST_F(ZActionTest, ApplyRunsPreApplyTheMethodAndPostApply) {
  ZuvPtr<TActPre> action = NewAction<TActPre>();
  // Apply runs PreApply, the method and PostApply in that order, and returns the method's result.
  EXPECT_EQ(action->Apply(a), 9);
  EXPECT_EQ(action->calls, (std::vector<std::string>{"pre", "method", "post"}));
  action->calls.clear();
  action->refuse = true;
  // When PreApply fails, its code is the result and neither the method nor PostApply runs.
  EXPECT_EQ(action->Apply(a), static_cast<HRESULT>(0x80004005));
  EXPECT_EQ(action->calls, std::vector<std::string>{"pre"});
  EXPECT_EQ(action->Apply(nullptr), E_POINTER);
  // Handlers hand containers on through the action's table.
  EXPECT_EQ(action->DispatchAs(CA::c_class, b), 9);
  // Dispatch on null gives S_OK, unlike Apply, which returns E_POINTER.
  EXPECT_EQ(action->Dispatch(nullptr), S_OK);
  // The base action's archive methods are not implemented.
  EXPECT_EQ(action->Write(nullptr), E_NOTIMPL);
  EXPECT_EQ(action->Read(nullptr), E_NOTIMPL);
  // ZuvActionStop answers kZuvActionStopped, which the next line shows is a failure code.
  EXPECT_EQ(ZuvActionStop(action, a), kZuvActionStopped);
  EXPECT_LT(kZuvActionStopped, 0);
}

// A walk that leads back into itself ends at the depth limit, once, however
// many siblings its handlers go on to, and the action walks again after it.
TEST_F(ZActionTest, AWalkThatLeadsBackIntoItselfEndsAtTheDepthLimit) {
  ZuvPtr<TActLoop> action = NewAction<TActLoop>();
  // The loop's walk fails with kZuvActionTooDeep after exactly kZuvActionMaxDepth handler calls,
  // not one call per sibling dispatch.
  EXPECT_EQ(action->Apply(a), kZuvActionTooDeep);
  EXPECT_EQ(action->calls, kZuvActionMaxDepth);
  EXPECT_LT(kZuvActionTooDeep, 0);
  action->calls = 0;
  action->loop = false;
  // With looping off, the same action makes one call and gets S_OK, so the depth from the previous
  // walk was not left behind.
  EXPECT_EQ(action->Apply(a), S_OK);
  EXPECT_EQ(action->calls, 1u);
  action->loop = true;
  // Dispatch without Apply is bounded the same way, and the count goes on from the earlier 1.
  EXPECT_EQ(action->Dispatch(a), kZuvActionTooDeep);
  EXPECT_EQ(action->calls, 1u + kZuvActionMaxDepth);
}

TEST(ZAction, OptionBitsStartWithBitZero) {
  ZuvPtr<ZAction> action = NewAction<ZAction>();
  // A new action starts with bit 0 set and bit 3 clear.
  EXPECT_TRUE(action->TestOption(0));
  EXPECT_FALSE(action->TestOption(3));
  EXPECT_EQ(action->SetOption(3, true), S_OK);
  EXPECT_TRUE(action->TestOption(3));
  action->SetOption(0, false);
  EXPECT_FALSE(action->TestOption(0));
  // Only bit 3 is left, so the options are 1 << 3 = 8.
  EXPECT_EQ(action->GetOptions(), 8u);
  // ZAction answers IZAction and IZTypedObject.
  void* typed = nullptr;
  ASSERT_EQ(action->QueryInterface(IID_IZAction, &typed), S_OK);
  // QueryInterface adds a reference, which this Release gives back.
  static_cast<IZAction*>(typed)->Release();
}

TEST(ZAction, ActionClassesTakeIdsParentsFirstAndLogThem) {
  ZuvLogCapture log;
  ZuvPtr<TActLogged> action = NewAction<TActLogged>();
  // ZAction's own class has id 0 and is found by it.
  EXPECT_EQ(ZAction::c_class.GetID(), 0u);
  EXPECT_EQ(ZActionClass::GetActionClass(0), &ZAction::c_class);
  uint32_t id = TActLogged::c_class.GetID();
  EXPECT_EQ(ZActionClass::GetActionClass(id), &TActLogged::c_class);
  // The log line is matched exactly, including the padding after the unit name.
  std::string line = "+ ZBox       | Action class 'TActLogged' assigned ID " + std::to_string(id);
  std::vector<std::string> lines = log.Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << log.Text();
}

TEST_F(ZActionTest, AContainerClassAddedLaterExtendsLiveActions) {
  ZuvPtr<TActOrder1> action = NewAction<TActOrder1>();
  // The count taken before CE and CF exist is the number of container classes initialised so far.
  uint32_t before = action->GetMethodCount();
  // CE (a CA) and CF initialise now; the live action's table grows with
  // them, CE inheriting CA's row.
  Held<CE> e = Make<CE>();
  Held<CF> f = Make<CF>();
  EXPECT_GT(action->GetMethodCount(), before);
  // The live action reads its class's table, and that table has one entry per container class.
  EXPECT_EQ(action->GetMethods(), TActOrder1::c_class.GetMethodTable());
  EXPECT_EQ(action->GetMethodCount(), ZContainerClass::GetContainerClassCount());
  // CE answers CA's 1 by inheritance, and CF continues with S_OK.
  EXPECT_EQ(action->Apply(e), 1);
  EXPECT_EQ(action->Apply(f), S_OK);
}

TEST(ZAction, ALibraryLoadedLaterAddsItsClassAndItsRows) {
  ZuvPtr<ZBoxTestAction> action = NewAction<ZBoxTestAction>();
  // Loading the library registers its container class and its rows for ZBoxTestAction in the
  // action already built.
  ASSERT_NE(LoadLibrary("BoxPlugDLL.dll"), nullptr);
  ZContainer* thing = ZuvContainerOf(ZuvInternalCreateInstance(CLSID_ZBoxPlugThing));
  ASSERT_NE(thing, nullptr);
  // The test takes its own reference to the new thing and gives it back at the end.
  thing->AddRef();
  // kBoxPlugHandled is the answer of the library's handler, so the row the library added reached
  // the live action.
  EXPECT_EQ(action->Apply(thing), kBoxPlugHandled);
  // Its field table came with it.
  const ZFieldDescriptor* tag = thing->GetContainerClass()->FindField("Tag");
  ASSERT_NE(tag, nullptr);
  EXPECT_EQ(*static_cast<const uint32_t*>(tag->ReadField(thing)), 7u);
  uint32_t index = 0;
  // Looking up the library's class id gives the same class index that the instance reports.
  EXPECT_EQ(ZContainerClass::GetContainerIdFromClsId(CLSID_ZBoxPlugThing, &index), S_OK);
  EXPECT_EQ(index, thing->GetClassIndex());
  thing->Release();
}

}  // namespace
