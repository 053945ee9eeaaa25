// The callback action: callbacks before and after every container the
// default traversal reaches, through the entry of the class whose handler
// runs, and stopping results.
#include <gtest/gtest.h>

#include <set>

#include "ZActionTestSupport.h"
#include "ZCallbackAction.h"
#include "ZCore.h"
#include "ZGeoSet.h"
#include "ZMatrix.h"
#include "ZShape.h"
#include "ZSimpleShader.h"

namespace {

struct Recorder {
  const TGraph* graph = nullptr;
  std::vector<std::string> calls;
  const ZContainer* stopAt = nullptr;
};

// "pre label" or "post label", with ">Class" when the call came through the
// entry of another class than the container's own.
std::string Describe(ZCallbackAction* action, ZContainer* container, const Recorder* recorder) {
  std::string text = recorder->graph->Label(container);
  ZContainerClass* via = ZContainerClass::GetContainerClassByIndex(action->GetDispatchIndex());
  if (via != container->GetContainerClass()) text += std::string(">") + via->GetClassName();
  return text;
}

HRESULT Pre(ZCallbackAction* action, ZContainer* container, void* user) {
  auto* recorder = static_cast<Recorder*>(user);
  recorder->calls.push_back("pre " + Describe(action, container, recorder));
  return container == recorder->stopAt ? kZuvActionStopped : S_OK;
}

HRESULT Post(ZCallbackAction* action, ZContainer* container, void* user) {
  auto* recorder = static_cast<Recorder*>(user);
  recorder->calls.push_back("post " + Describe(action, container, recorder));
  return S_OK;
}

using Calls = std::vector<std::string>;

}  // namespace

TEST(ZCallbackAction, EveryTableEntryIsItsOwnEntryPoint) {
  Held<ZCallbackAction> action = MakeAction<ZCallbackAction>();
  ASSERT_TRUE(action);
  ZActionClass& record = ZCallbackAction::c_class;
  uint32_t count = record.GetMethodCount();
  EXPECT_EQ(count, ZContainerClass::GetContainerClassCount());
  std::set<ZActionMethod> distinct;
  for (uint32_t i = 0; i < count; ++i) {
    EXPECT_NE(record.GetMethod(i), &ZuvCallbackContainer);
    distinct.insert(record.GetMethod(i));
  }
  EXPECT_EQ(distinct.size(), count);
}

TEST(ZCallbackAction, CallbacksSurroundEveryContainerInNestingOrder) {
  TGraph g;
  auto* shape = g.Add<ZShape>("shape");
  shape->SetShader(g.Add<ZSimpleShader>("shader"));
  shape->SetGeometry(g.Add<ZTriangleSet>("geo"));
  auto* group = g.Add<ZGroup>("group");
  auto* transform = g.Add<ZTransform>("t");
  transform->SetTranslate(ZVector3(1, 0, 0));
  group->SetCore(transform);
  AppendChildren(group, {shape});

  Held<ZCallbackAction> action = MakeAction<ZCallbackAction>();
  Recorder recorder;
  recorder.graph = &g;
  action->SetPreCallback(&Pre);
  action->SetPostCallback(&Post);
  action->SetUserData(&recorder);
  ASSERT_EQ(action->Apply(group), S_OK);
  // The transform twice: through its own entry, then handed to ZMatrix's.
  const Calls expected = {"pre group",   "pre t",      "pre t>ZMatrix", "pre shape",
                          "pre shader",  "post shader", "pre geo",      "post geo",
                          "post shape",  "post t>ZMatrix", "post t",    "post group"};
  EXPECT_EQ(recorder.calls, expected);
  EXPECT_EQ(transform->GetMatrix().translation, ZVector3(1, 0, 0));

  // A stopping pre-callback for the first child ends the walk.
  recorder.calls.clear();
  recorder.stopAt = transform;
  EXPECT_EQ(action->Apply(group), kZuvActionStopped);
  EXPECT_EQ(recorder.calls, (Calls{"pre group", "pre t"}));
}

TEST(ZCallbackAction, WithoutCallbacksItVisitsWhatTheBaseActionVisits) {
  TGraph g;
  auto* group = g.Add<ZGroup>("group");
  auto* detail = g.Add<ZDetail>("lod");
  detail->SetDetail(1);
  group->SetCore(detail);
  auto* near = g.Add<ZGroup>("near");
  auto* nearTransform = g.Add<ZTransform>("nt");
  near->SetCore(nearTransform);
  auto* far = g.Add<ZGroup>("far");
  auto* farTransform = g.Add<ZTransform>("ft");
  far->SetCore(farTransform);
  AppendChildren(group, {near, far});

  Held<ZCallbackAction> action = MakeAction<ZCallbackAction>();
  ASSERT_EQ(action->Apply(group), S_OK);
  // Only the chosen level is visited: its transform is rebuilt.
  EXPECT_EQ(nearTransform->GetMatrixOutOfDate(), 1);
  EXPECT_EQ(farTransform->GetMatrixOutOfDate(), 0);
}
