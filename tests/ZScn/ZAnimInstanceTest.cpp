// The animation instance: channels bound to the nodes, cores and fields of a
// graph by path, weighted clips blended at their local times, which
// channels are written and with how many set-from-floats calls, the
// binding errors, and the references it holds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ZActionTestSupport.h"
#include "ZAnimTestSupport.h"
#include "ZAnimatedTestNode.h"
#include "ZMatrix.h"
#include "ZNode.h"
#include "ZuvLogCapture.h"

namespace {

constexpr uint8_t kOffset = TAnimatedNode::kOffsetField;
constexpr uint8_t kFade = TAnimatedNode::kFadeField;
constexpr uint8_t kSamples = TAnimatedNode::kSamplesField;
constexpr uint8_t kName = 2;       // ZNode's Name
constexpr uint8_t kTranslate = 2;  // ZTransform's Translate
// The value every animated field starts with: a field that still holds it
// was not written.
constexpr float kUntouched = -99.0f;

// "Root" (a group whose core is a transform) holds the groups "Arm" and
// "Leg", each with a transform core, and the group "Tail" without one. Arm
// and Leg each hold an animated node "Head".
struct Graph {
  Held<ZGroup> root = Named<ZGroup>("Root");
  Held<ZGroup> arm = Named<ZGroup>("Arm");
  Held<ZGroup> leg = Named<ZGroup>("Leg");
  Held<ZGroup> tail = Named<ZGroup>("Tail");
  Held<TAnimatedNode> head = Named<TAnimatedNode>("Head");
  Held<TAnimatedNode> legHead = Named<TAnimatedNode>("Head");
  Held<ZTransform> rootCore = Make<ZTransform>();
  Held<ZTransform> armCore = Make<ZTransform>();
  Held<ZTransform> legCore = Make<ZTransform>();

  Graph() {
    root->SetCore(rootCore);
    arm->SetCore(armCore);
    leg->SetCore(legCore);
    Append(root, {arm, leg, tail});
    Append(arm, {head});
    Append(leg, {legHead});
    const ZVector3 untouched(kUntouched, kUntouched, kUntouched);
    for (ZTransform* core : {armCore.Get(), legCore.Get()}) core->SetTranslate(untouched);
    for (TAnimatedNode* node : {head.Get(), legHead.Get()}) {
      node->SetFade(kUntouched);
      node->SetOffset(untouched);
      node->m_offsetSets.clear();
      node->m_offsetReads = 0;
    }
  }

  template <class T>
  static Held<T> Named(const char* name) {
    Held<T> node = Make<T>();
    node->SetName(ZString(name));
    return node;
  }
  static void Append(ZInteriorNode* parent, std::initializer_list<ZNode*> children) {
    std::vector<ZNode*> list(children);
    parent->m_Children.Insert(parent->m_Children.GetCount(), list.data(),
                              static_cast<uint32_t>(list.size()));
  }
};

Held<ZAnimInstance> BoundInstance(ZAnimClipLibrary* library, ZContainer* root) {
  Held<ZAnimInstance> instance = NewAnimInstance();
  EXPECT_EQ(instance->SetClipLibrary(library), S_OK);
  EXPECT_EQ(instance->Bind(root), S_OK);
  return instance;
}

// The error lines ("* " on the error channel) of a capture.
std::vector<std::string> ErrorLines(const ZuvLogCapture& log) {
  std::vector<std::string> lines;
  for (const std::string& line : log.Lines())
    if (line.rfind("* ", 0) == 0) lines.push_back(line);
  return lines;
}

ZAnimCurve Ramp() { return LinearCurve({{0, 0}, {1, 10}}); }

}  // namespace

TEST(ZAnimInstance, NewInstanceAndClipStates) {
  Held<ZAnimInstance> instance = NewAnimInstance();
  ASSERT_TRUE(instance);
  EXPECT_STREQ(instance->GetClass()->GetClassName(), "ZAnimInstance");
  EXPECT_EQ(instance->Write(nullptr), E_NOTIMPL);
  EXPECT_EQ(instance->Read(nullptr), E_NOTIMPL);
  EXPECT_EQ(instance->Evaluate(), E_FAIL);
  Graph graph;
  EXPECT_EQ(instance->Bind(graph.root), E_FAIL);  // no library

  Held<ZAnimClipLibrary> library =
      MakeLibrary("lib", {{"Head", kFade, 0}}, {{"a", 1, {Constant(1)}}, {"b", 1, {Constant(2)}}});
  ASSERT_EQ(instance->SetClipLibrary(library), S_OK);
  EXPECT_EQ(instance->Bind(nullptr), E_FAIL);
  for (uint32_t clip = 0; clip < 2; ++clip) {
    const ZAnimClipState* state = instance->GetClipState(clip);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->weight, 0.0f);
    EXPECT_EQ(state->offset, 0.0f);
    EXPECT_EQ(state->scale, 1.0f);
  }
  EXPECT_EQ(instance->GetClipState(2), nullptr);
  EXPECT_EQ(instance->SetWeight(2, 1.0f), E_INVALIDARG);
  EXPECT_EQ(instance->SetClipTime(2, 0.0f, 1.0f), E_INVALIDARG);
  EXPECT_EQ(instance->SetClipTime(1, 0.5f, 2.0f), S_OK);
  EXPECT_EQ(instance->GetClipState(1)->offset, 0.5f);
  EXPECT_EQ(instance->GetClipState(1)->scale, 2.0f);
  EXPECT_EQ(instance->SetWeight(1, 0.75f), S_OK);
  EXPECT_EQ(instance->GetClipState(1)->weight, 0.75f);
  EXPECT_EQ(instance->SetTime(1.25f), S_OK);
  EXPECT_EQ(instance->GetTime(), 1.25f);
  // Bound, but a library without channels leaves nothing to evaluate.
  Held<ZAnimInstance> empty = BoundInstance(MakeLibrary("none", {}, {{"a", 1, {}}}), graph.root);
  EXPECT_EQ(empty->Evaluate(), E_FAIL);
}

struct EvaluateCase {
  const char* what;
  std::vector<std::vector<ZAnimCurve>> clips;  // each clip's curves by channel
  std::vector<float> weights;
  float time;
  float expected[4];  // by channel; kUntouched: not written
  float offset = 0;   // clip 0's local time: scale x time + offset
  float scale = 1;
};

// Channels: Arm's core Translate X and Y, Leg's core Translate X (by a path
// of two names) and the Fade of the first Head below the root (Arm's).
TEST(ZAnimInstance, EvaluatesWeightedClipsIntoTheBoundFields) {
  constexpr float U = kUntouched;
  ZAnimCurve inert = Constant(5);
  inert.animated = 0;
  ZAnimCurve oscillating = Ramp();
  oscillating.preInfinity = kAnimInfinityOscillate;
  ZAnimCurve step;
  step.animated = 1;
  step.keys = {Key(0, 1, 1, 0, 0, 0), Key(1, 5)};
  const EvaluateCase cases[] = {
      {"weights 0.25 and 0.75 mix", {{Constant(4)}, {Constant(8)}}, {0.25f, 0.75f}, 0.5f, {7, U, U, U}},
      {"one clip at half weight", {{{}, {}, {}, Ramp()}}, {0.5f}, 0.4f, {U, U, U, 2}},
      {"channels no weighted clip animates are not written",
       {{Constant(2), {}, {}, inert}, {{}, {}, Constant(5), Constant(6)}}, {1, 0}, 0.5f, {2, U, U, U}},
      {"local time is scale x time + offset", {{{}, {}, {}, Ramp()}}, {1}, 0.2f, {U, U, U, 9}, 0.5f, 2},
      {"oscillate at -0.25 gives the value at 0.25", {{{}, {}, {}, oscillating}}, {1}, -0.25f, {U, U, U, 2.5f}},
      {"oscillate at -1.25 gives the value at 0.75", {{{}, {}, {}, oscillating}}, {1}, -1.25f, {U, U, U, 7.5f}},
      {"a step segment holds until the next key", {{{}, {}, {}, step}}, {1}, 0.99f, {U, U, U, 1}},
      {"a step segment ends at the next key", {{{}, {}, {}, step}}, {1}, 1.0f, {U, U, U, 5}},
      {"use-core channels write the core's Translate",
       {{Constant(1), Constant(2), Constant(3)}}, {1}, 0.5f, {1, 2, 3, U}},
  };
  for (const EvaluateCase& c : cases) {
    SCOPED_TRACE(c.what);
    Graph graph;
    std::vector<ClipSpec> clips;
    for (const auto& curves : c.clips) clips.push_back({"clip", 1, curves});
    Held<ZAnimClipLibrary> library = MakeLibrary(
        "lib",
        {{"Arm", kTranslate, 0, 1}, {"Arm", kTranslate, 1, 1}, {"Root|Leg", kTranslate, 0, 1},
         {"Head", kFade, 0}},
        clips);
    Held<ZAnimInstance> instance = BoundInstance(library, graph.root);
    for (uint32_t clip = 0; clip < c.weights.size(); ++clip)
      ASSERT_EQ(instance->SetWeight(clip, c.weights[clip]), S_OK);
    instance->SetClipTime(0, c.offset, c.scale);
    instance->SetTime(c.time);
    ASSERT_EQ(instance->Evaluate(), S_OK);
    const float got[4] = {graph.armCore->GetTranslate().x, graph.armCore->GetTranslate().y,
                          graph.legCore->GetTranslate().x, graph.head->GetFade()};
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(got[k], c.expected[k], 1e-5f) << "channel " << k;
    // Components and nodes no channel names are never written.
    EXPECT_EQ(graph.armCore->GetTranslate().z, U);
    EXPECT_EQ(graph.legHead->GetFade(), U);
    EXPECT_EQ(graph.rootCore->GetTranslate(), ZVector3(0, 0, 0));
  }
}

struct GroupCase {
  const char* what;
  std::vector<ChannelSpec> channels;
  std::vector<ZAnimCurve> curves;
  std::vector<ZVector3> sets;  // the values of the Offset field's set calls
  uint32_t reads;              // reads of the field to keep left-out components
};

// Consecutive channels of one target and field are written with one
// set-from-floats call whose mask holds their components; the field is read
// only when the mask leaves components out.
TEST(ZAnimInstance, WritesTheComponentsOfOneFieldInOneCall) {
  constexpr float U = kUntouched;
  const ChannelSpec x{"Head", kOffset, 0}, y{"Head", kOffset, 1}, z{"Head", kOffset, 2};
  const ChannelSpec fade{"Head", kFade, 0};
  const GroupCase cases[] = {
      {"X, Y and Z: one call with mask 7", {x, y, z, fade},
       {Constant(1), Constant(2), Constant(3), Constant(4)}, {ZVector3(1, 2, 3)}, 0},
      {"X and Z: one call, Y kept", {x, y, z}, {Constant(1), {}, Constant(3)}, {ZVector3(1, U, 3)}, 1},
      {"no component animated: no call", {x, y, fade}, {{}, {}, Constant(4)}, {}, 0},
      {"split by another field: two calls", {x, fade, z}, {Constant(1), Constant(4), Constant(3)},
       {ZVector3(1, U, U), ZVector3(1, U, 3)}, 2},
  };
  for (const GroupCase& c : cases) {
    SCOPED_TRACE(c.what);
    Graph graph;
    Held<ZAnimInstance> instance =
        BoundInstance(MakeLibrary("lib", c.channels, {{"all", 1, c.curves}}), graph.root);
    instance->SetWeight(0, 1.0f);
    ASSERT_EQ(instance->Evaluate(), S_OK);
    EXPECT_EQ(graph.head->m_offsetSets, c.sets);
    EXPECT_EQ(graph.head->m_offsetReads, c.reads);
  }
}

// A field that floats cannot set (a string) is bound; its writes leave it
// as it was.
TEST(ZAnimInstance, FieldsThatTakeNoFloatsStayUnchanged) {
  Graph graph;
  Held<ZAnimInstance> instance = BoundInstance(
      MakeLibrary("lib", {{"Head", kName, 0}, {"Head", kFade, 0}}, {{"a", 1, {Constant(1), Constant(2)}}}),
      graph.root);
  instance->SetWeight(0, 1.0f);
  ASSERT_EQ(instance->Evaluate(), S_OK);
  EXPECT_STREQ(graph.head->GetName().GetText(), "Head");
  EXPECT_EQ(graph.head->GetFade(), 2.0f);
}

struct BindErrorCase {
  const char* what;
  ChannelSpec channel;
  const char* message;  // what the error line ends with
};

// A channel that cannot be bound: its error line, E_FAIL, no bindings, no
// root, and an Evaluate that fails and writes nothing, also for the
// channels before it.
TEST(ZAnimInstance, BindFailures) {
  const BindErrorCase cases[] = {
      {"a missing first node", {"Nowhere|Head", kFade, 0},
       "AnimInstanceImpl(154): Failed to find node: Nowhere|Head"},
      {"a missing later node", {"Root|Nowhere", kFade, 0},
       "AnimInstanceImpl(167): Failed to find node: Root|Nowhere"},
      {"an array field", {"Head", kSamples, 0},
       "AnimInstanceImpl(186): Cannot animate multi-value field: Samples <- Head"},
      {"a field index past the class", {"Head", 7, 0},
       "Animation channel on field 7, past the 7 fields of TAnimatedNode: Head"},
      {"a component of 32", {"Head", kOffset, 32},
       "Animation channel on component 32 of Offset, past the last (31): Head"},
      {"use-core on a group without a core", {"Tail", kTranslate, 0, 1},
       "Animation channel on the core of a node without one: Tail"},
      {"use-core on a node that is no group", {"Head", kTranslate, 0, 1},
       "Animation channel on the core of a node without one: Head"},
  };
  for (const BindErrorCase& c : cases) {
    SCOPED_TRACE(c.what);
    Graph graph;
    Held<ZAnimClipLibrary> library =
        MakeLibrary("lib", {{"Head", kFade, 0}, c.channel, {"Arm", kTranslate, 0, 1}},
                    {{"a", 1, {Constant(1), Constant(2), Constant(3)}}});
    Held<ZAnimInstance> instance = NewAnimInstance();
    instance->SetClipLibrary(library);
    const uint16_t headRefs = graph.head->GetRefCount();
    ZuvLogCapture log;
    EXPECT_EQ(instance->Bind(graph.root), E_FAIL);
    const std::vector<std::string> errors = ErrorLines(log);
    ASSERT_EQ(errors.size(), 1u);
    const std::string& line = errors[0];
    EXPECT_EQ(line.compare(line.size() - std::strlen(c.message), std::string::npos, c.message), 0)
        << line;
    EXPECT_TRUE(instance->GetBindings().empty());
    EXPECT_EQ(instance->GetRoot(), nullptr);
    EXPECT_EQ(graph.head->GetRefCount(), headRefs);
    instance->SetWeight(0, 1.0f);
    EXPECT_EQ(instance->Evaluate(), E_FAIL);
    EXPECT_EQ(graph.head->GetFade(), kUntouched);
    EXPECT_EQ(graph.armCore->GetTranslate().x, kUntouched);
  }
}

// A Bind that fails keeps what an earlier Bind made: the instance goes on
// writing the graph it was bound to.
TEST(ZAnimInstance, FailedBindKeepsTheEarlierBinding) {
  Graph graph, other;
  Held<ZAnimClipLibrary> library =
      MakeLibrary("lib", {{"Root|Arm|Head", kFade, 0}}, {{"a", 1, {Constant(3)}}});
  Held<ZAnimInstance> instance = BoundInstance(library, graph.root);
  ZuvLogCapture log;
  EXPECT_EQ(instance->Bind(other.arm), E_FAIL);  // no "Root" below Arm
  EXPECT_EQ(instance->GetRoot(), graph.root.Get());
  instance->SetWeight(0, 1.0f);
  ASSERT_EQ(instance->Evaluate(), S_OK);
  EXPECT_EQ(graph.head->GetFade(), 3.0f);
  EXPECT_EQ(other.head->GetFade(), kUntouched);
}

// Paths resolve by their first name anywhere below the root, then as a
// whole from that node. The instance holds its library, its root and each
// binding's target, and hands out the library and the root without a
// reference; a new library drops the bindings.
TEST(ZAnimInstance, BindingsAndReferences) {
  Graph graph;
  Held<ZAnimClipLibrary> library = MakeLibrary(
      "lib", {{"Head", kFade, 0}, {"Leg|Head", kFade, 0}, {"Leg", kTranslate, 1, 1}},
      {{"a", 1, {Constant(1), Constant(2), Constant(3)}}});
  Held<ZSearchAction> search = MakeAction<ZSearchAction>();
  const uint16_t rootRefs = graph.root->GetRefCount();
  const uint16_t headRefs = graph.head->GetRefCount();
  const uint16_t coreRefs = graph.legCore->GetRefCount();
  const int32_t libraryRefs = library->m_refCount;
  {
    Held<ZAnimInstance> instance = NewAnimInstance();
    instance->SetClipLibrary(library);
    EXPECT_EQ(instance->SetSearchAction(search), S_OK);
    ASSERT_EQ(instance->Bind(graph.root), S_OK);
    EXPECT_EQ(instance->GetClipLibrary(), library.Get());
    EXPECT_EQ(instance->GetRoot(), graph.root.Get());
    const std::vector<ZAnimBinding>& bindings = instance->GetBindings();
    ASSERT_EQ(bindings.size(), 3u);
    EXPECT_EQ(bindings[0].target.Get(), graph.head.Get());
    EXPECT_EQ(bindings[1].target.Get(), graph.legHead.Get());
    EXPECT_EQ(bindings[2].target.Get(), graph.legCore.Get());
    EXPECT_EQ(bindings[2].component, 1);
    EXPECT_STREQ(bindings[2].descriptor->GetName(), "Translate");
    EXPECT_EQ(graph.root->GetRefCount(), rootRefs + 1);
    EXPECT_EQ(graph.head->GetRefCount(), headRefs + 1);
    EXPECT_EQ(graph.legCore->GetRefCount(), coreRefs + 1);
    EXPECT_EQ(library->m_refCount, libraryRefs + 1);
    instance->SetWeight(0, 1.0f);
    ASSERT_EQ(instance->Evaluate(), S_OK);
    EXPECT_EQ(graph.legHead->GetFade(), 2.0f);
    EXPECT_EQ(graph.legCore->GetTranslate().y, 3.0f);

    // Another library: the bindings go with the old channels.
    Held<ZAnimClipLibrary> next = MakeLibrary("next", {{"Head", kFade, 0}}, {{"b", 1, {Constant(9)}}});
    instance->SetClipLibrary(next);
    EXPECT_TRUE(instance->GetBindings().empty());
    EXPECT_EQ(graph.head->GetRefCount(), headRefs);
    EXPECT_EQ(instance->Evaluate(), E_FAIL);
    EXPECT_EQ(library->m_refCount, libraryRefs);
    ASSERT_EQ(instance->Bind(graph.root), S_OK);
    EXPECT_EQ(graph.head->GetRefCount(), headRefs + 1);
  }
  EXPECT_EQ(graph.root->GetRefCount(), rootRefs);
  EXPECT_EQ(graph.head->GetRefCount(), headRefs);
  EXPECT_EQ(graph.legCore->GetRefCount(), coreRefs);
}

// The library may change after the instance took it: sorting moves every
// curve, and each evaluator follows its clip and channel to the curve now
// there instead of reading the one that was moved away.
TEST(ZAnimInstance, FollowsTheLibraryAfterItChanges) {
  Graph graph;
  Held<ZAnimClipLibrary> library =
      MakeLibrary("lib", {{"Head", kFade, 0}, {"Arm", kTranslate, 0, 1}},
                  {{"b", 1, {Constant(1), Constant(2)}}, {"a", 1, {Constant(3), Constant(4)}}});
  Held<ZAnimInstance> instance = BoundInstance(library, graph.root);
  instance->SetWeight(0, 1.0f);
  ASSERT_EQ(instance->Evaluate(), S_OK);
  EXPECT_EQ(graph.head->GetFade(), 1.0f);
  EXPECT_EQ(graph.armCore->GetTranslate().x, 2.0f);
  library->SortChannels();  // Arm's channel first
  library->SortClips();     // "a" is clip 0
  ASSERT_EQ(instance->Evaluate(), S_OK);
  EXPECT_EQ(graph.head->GetFade(), 4.0f);
  EXPECT_EQ(graph.armCore->GetTranslate().x, 3.0f);
}
