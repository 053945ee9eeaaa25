// The graph filter (its action list, the order in which it runs the
// actions, stopping at the first failure) and the filter context.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IZuvmo.h"
#include "ZGraphFilter.h"
#include "ZGraphFilterContext.h"
#include "ZNode.h"
#include "ZScnTestSupport.h"
#include "ZScnUnit.h"

namespace {

// Fixed class ids register the two test action classes, so FindActionByClassId can tell them
// apart.
inline constexpr CLSID CLSID_TStepAction = ZuvGuid("B2000000-0000-4000-8000-0000000000B1");
inline constexpr CLSID CLSID_TOtherStepAction = ZuvGuid("B2000000-0000-4000-8000-0000000000B2");

// Shared by every TStepAction; each test clears it before the Apply it checks.
std::vector<std::string> g_steps;

// An action that writes each step it takes into g_steps ("A pre", "A apply",
// "A post") and answers each with the result the test gives it.
class TStepAction : public ZAction {
  ZUV_DECLARE_ACTION_CLASS(TStepAction)

  HRESULT Apply(ZContainer* container) override {
    g_steps.push_back(m_tag + " apply");
    if (FAILED(m_applyResult)) return m_applyResult;
    return ZAction::Apply(container);
  }
  HRESULT PreApply(ZContainer*) override {
    g_steps.push_back(m_tag + " pre");
    return m_preResult;
  }
  HRESULT PostApply(ZContainer*) override {
    g_steps.push_back(m_tag + " post");
    return m_postResult;
  }

  std::string m_tag;
  HRESULT m_preResult = S_OK;
  HRESULT m_applyResult = S_OK;
  HRESULT m_postResult = S_OK;

 protected:
  // The constructor is protected so TOtherStepAction can derive from it; instances come only from
  // the class record's _CreateInstance.
  TStepAction() = default;
  ~TStepAction() override = default;
};

// Its only role is a second class name and class id for the find lookups and ordering checks.
class TOtherStepAction final : public TStepAction {
  ZUV_DECLARE_ACTION_CLASS(TOtherStepAction)

 private:
  TOtherStepAction() = default;
  ~TOtherStepAction() override = default;
};

ZUV_IMPLEMENT_ACTION_CLASS(TStepAction, ZAction, CLSID_TStepAction, g_ZScnUnit, nullptr)
ZUV_IMPLEMENT_ACTION_CLASS(TOtherStepAction, TStepAction, CLSID_TOtherStepAction, g_ZScnUnit,
                           nullptr)

// A new action of the record's class, tagged, held.
template <class T>
ZuvPtr<T> NewStep(const char* tag) {
  // The IUnknown pointer from the class record is taken as the IZAction base and then cast down to
  // T, so T must be a ZAction class made by that record.
  IUnknown* unknown = T::c_class._CreateInstance();
  T* action = static_cast<T*>(static_cast<IZAction*>(static_cast<void*>(unknown)));
  ZuvPtr<T> held(action);
  held->m_tag = tag;
  return held;
}

// A failed creation is reported through EXPECT and returns a null pointer, which the callers then
// dereference.
ZuvPtr<IZGraphFilter> NewFilter() {
  ZuvPtr<IZGraphFilter> filter;
  EXPECT_EQ(ZuvGetZuvmo()->CreateInstance(CLSID_ZGraphFilter, IID_IZGraphFilter,
                                          reinterpret_cast<void**>(&filter)),
            S_OK);
  return filter;
}

// It converts to the IZAction base so that comparisons with GetAction's result compare the same
// pointer.
IZAction* AsAction(IZAction* action) { return action; }

}  // namespace

TEST(ZGraphFilter, IsAnActionClassWithItsInterfaces) {
  ZuvPtr<IZGraphFilter> filter = NewFilter();
  ASSERT_TRUE(filter);
  ZuvClass* record = filter->GetClass();
  EXPECT_STREQ(record->GetClassName(), "ZGraphFilter");
  EXPECT_EQ(record->GetCategory(), kComponentCategoryAction);
  EXPECT_EQ(record->GetSuperClass(), &ZAction::c_class);
  const IID* iids[] = {&IID_IZGraphFilter, &IID_IZActionSettings, &IID_IZAction,
                       &IID_IZTypedObject};
  for (const IID* iid : iids) {
    ZuvPtr<IUnknown> answer;
    EXPECT_EQ(filter->QueryInterface(*iid, reinterpret_cast<void**>(&answer)), S_OK);
  }
  // A new filter starts enabled; SetEnabled(0) is read back as 0.
  EXPECT_EQ(filter->GetEnabled(), 1);
  EXPECT_EQ(filter->SetEnabled(0), S_OK);
  EXPECT_EQ(filter->GetEnabled(), 0);

  // The context is held; the settings interface shares it and has no flags.
  Held<ZGroup> context = Make<ZGroup>();
  ZuvPtr<IZActionSettings> settings;
  ASSERT_EQ(filter->QueryInterface(IID_IZActionSettings, reinterpret_cast<void**>(&settings)),
            S_OK);
  // The context set through the settings interface is the one the filter returns, so both
  // interfaces share one stored context.
  EXPECT_EQ(settings->SetContext(context), S_OK);
  EXPECT_EQ(filter->GetContext(), static_cast<IUnknown*>(static_cast<IZTypedObject*>(context)));
  // A count of 2 means the test's hold plus one reference the filter took.
  EXPECT_EQ(context->GetRefCount(), 2);
  // Flags are refused, and GetFlags still reads 0 afterwards.
  EXPECT_EQ(settings->SetFlags(5), E_NOTIMPL);
  EXPECT_EQ(settings->GetFlags(), 0u);
  settings = nullptr;
  filter = nullptr;
  // Dropping both interface pointers destroys the filter, which releases the context and leaves
  // only the test's reference.
  EXPECT_EQ(context->GetRefCount(), 1);
}

TEST(ZGraphFilter, RunsEachActionsStepsInListOrder) {
  ZuvPtr<IZGraphFilter> filter = NewFilter();
  Held<ZGroup> root = Make<ZGroup>();
  g_steps.clear();
  // With an empty list, Apply succeeds and no step runs.
  EXPECT_EQ(filter->Apply(root), S_OK);  // no actions: nothing happens
  EXPECT_TRUE(g_steps.empty());

  ZuvPtr<TStepAction> a = NewStep<TStepAction>("A");
  ZuvPtr<TOtherStepAction> b = NewStep<TOtherStepAction>("B");
  ASSERT_EQ(filter->AddAction(a), S_OK);
  ASSERT_EQ(filter->AddAction(b), S_OK);
  EXPECT_EQ(filter->Apply(root), S_OK);
  // Each action's own Apply runs its PreApply and PostApply again.
  EXPECT_EQ(g_steps, (std::vector<std::string>{"A pre", "A apply", "A pre", "A post", "A post",
                                               "B pre", "B apply", "B pre", "B post", "B post"}));
}

TEST(ZGraphFilter, StopsAtTheFirstFailingStep) {
  // The top bit is set, so FAILED treats the value as a failure, and it differs from any result
  // the filter would produce itself.
  const HRESULT kFailure = static_cast<HRESULT>(0x90000005u);
  const struct {
    const char* step;
    std::vector<std::string> steps;
  } rows[] = {
      {"pre", {"A pre"}},
      {"apply", {"A pre", "A apply"}},
      {"post", {"A pre", "A apply", "A pre", "A post", "A post"}},
  };
  // In every row B never appears, and the filter returns A's failure code unchanged. A failing
  // PreApply stops before Apply, a failing Apply stops before the outer PostApply, and a failing
  // PostApply stops only after it.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.step);
    ZuvPtr<IZGraphFilter> filter = NewFilter();
    ZuvPtr<TStepAction> a = NewStep<TStepAction>("A");
    ZuvPtr<TStepAction> b = NewStep<TStepAction>("B");
    std::string step = row.step;
    (step == "pre" ? a->m_preResult : step == "apply" ? a->m_applyResult : a->m_postResult) =
        kFailure;
    filter->AddAction(a);
    filter->AddAction(b);
    Held<ZGroup> root = Make<ZGroup>();
    g_steps.clear();
    EXPECT_EQ(filter->Apply(root), kFailure);
    EXPECT_EQ(g_steps, row.steps);
  }
}

TEST(ZGraphFilter, KeepsAnOrderedListOfHeldActions) {
  ZuvPtr<IZGraphFilter> filter = NewFilter();
  ZuvPtr<TStepAction> a = NewStep<TStepAction>("A");
  ZuvPtr<TOtherStepAction> b = NewStep<TOtherStepAction>("B");
  ZuvPtr<TStepAction> c = NewStep<TStepAction>("C");
  EXPECT_EQ(filter->AddAction(a), S_OK);
  EXPECT_EQ(filter->AddAction(c), S_OK);
  // Inserting at 1 shifts C to index 2, giving the order A, B, C.
  EXPECT_EQ(filter->InsertAction(1, b), S_OK);
  ASSERT_EQ(filter->GetActionCount(), 3u);
  EXPECT_EQ(filter->GetAction(0), AsAction(a));
  EXPECT_EQ(filter->GetAction(1), AsAction(b));
  EXPECT_EQ(filter->GetAction(2), AsAction(c));
  // One reference is the test's pointer, the other the filter's.
  EXPECT_EQ(a->m_refCount, 2);

  // Lookups match the class name exactly and case-sensitively and return the first index, so
  // "TStepAction" finds A at 0, not C at 2; a class name with no action gives -1.
  EXPECT_EQ(filter->FindActionByName("TOtherStepAction"), 1);
  EXPECT_EQ(filter->FindActionByName("TStepAction"), 0);
  EXPECT_EQ(filter->FindActionByName("tstepaction"), -1);
  EXPECT_EQ(filter->FindActionByName("ZGraphFilter"), -1);
  EXPECT_EQ(filter->FindActionByClassId(&CLSID_TOtherStepAction), 1);
  EXPECT_EQ(filter->FindActionByClassId(&CLSID_ZGraphFilter), -1);

  EXPECT_EQ(filter->RemoveAction(0), S_OK);
  // Removing releases the filter's reference, and the later actions move down by one.
  EXPECT_EQ(a->m_refCount, 1);
  EXPECT_EQ(filter->GetAction(0), AsAction(b));
  EXPECT_EQ(filter->GetAction(1), AsAction(c));

  // Indices past the end and null actions are refused.
  EXPECT_EQ(filter->RemoveAction(2), E_INVALIDARG);
  EXPECT_EQ(filter->InsertAction(3, a), E_INVALIDARG);
  EXPECT_EQ(filter->GetAction(2), nullptr);
  EXPECT_EQ(filter->AddAction(nullptr), E_POINTER);
  EXPECT_EQ(filter->GetActionCount(), 2u);
  EXPECT_EQ(filter->InsertAction(2, a), S_OK);  // at the end
  EXPECT_EQ(filter->GetAction(2), AsAction(a));

  // Destroying the filter releases every action it still holds, leaving the test's single
  // references.
  filter = nullptr;
  EXPECT_EQ(a->m_refCount, 1);
  EXPECT_EQ(b->m_refCount, 1);
}

// Entries are keyed by exact, case-sensitive names, and each holds an object reference and an
// integer. SumValues adds all the integers: 2 + 5 = 7, then -10 + 5 = -5 after the replacement,
// then 5 after the removal.
TEST(ZGraphFilterContext, StoresNamedObjectsAndValues) {
  ZuvPtr<IZGraphFilterContext> context;
  ASSERT_EQ(ZuvGetZuvmo()->CreateInstance(CLSID_ZGraphFilterContext, IID_IZGraphFilterContext,
                                          reinterpret_cast<void**>(&context)),
            S_OK);
  EXPECT_STREQ(context->GetClass()->GetClassName(), "ZGraphFilterContext");
  Held<ZGroup> first = Make<ZGroup>(), second = Make<ZGroup>();
  IUnknown* firstUnknown = static_cast<IZTypedObject*>(first);
  IUnknown* secondUnknown = static_cast<IZTypedObject*>(second);

  EXPECT_EQ(context->SetEntry("mesh", firstUnknown, 2), S_OK);
  EXPECT_EQ(context->SetEntry("count", nullptr, 5), S_OK);
  EXPECT_EQ(context->SumValues(), 7);
  EXPECT_EQ(context->GetEntry("mesh"), firstUnknown);
  EXPECT_EQ(context->GetEntry("Mesh"), nullptr);
  // An entry stored with a null object reads as null, the same as an absent name.
  EXPECT_EQ(context->GetEntry("count"), nullptr);
  EXPECT_EQ(first->GetRefCount(), 2);

  // Setting an existing name replaces its object and value.
  EXPECT_EQ(context->SetEntry("mesh", secondUnknown, -10), S_OK);
  EXPECT_EQ(context->GetEntry("mesh"), secondUnknown);
  EXPECT_EQ(first->GetRefCount(), 1);
  EXPECT_EQ(context->SumValues(), -5);

  // Removing a name that is not present fails with E_FAIL and changes nothing.
  EXPECT_EQ(context->RemoveEntry("absent"), E_FAIL);
  EXPECT_EQ(context->RemoveEntry("mesh"), S_OK);
  EXPECT_EQ(second->GetRefCount(), 1);
  EXPECT_EQ(context->SumValues(), 5);

  context->SetEntry("a", firstUnknown, 1);
  // Clear releases every held object and drops all values, so the sum becomes 0.
  EXPECT_EQ(context->Clear(), S_OK);
  EXPECT_EQ(first->GetRefCount(), 1);
  EXPECT_EQ(context->GetEntry("a"), nullptr);
  EXPECT_EQ(context->SumValues(), 0);
}
