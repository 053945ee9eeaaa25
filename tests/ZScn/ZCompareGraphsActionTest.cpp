// The compare-graphs action: one table of graph pairs with the expected
// answer (0 equal, 1 different), covering attribute arrays, the disabled
// test shortcuts, fields that are not persisted, null and shared
// containers, cycles, and an action without a reference.
#include <gtest/gtest.h>

#include <functional>

#include "ZActionTestSupport.h"
#include "ZAttribute.h"
#include "ZBinSelector.h"
#include "ZCompareGraphsAction.h"
#include "ZMatrix.h"
#include "ZEngineObjectSupport.h"
#include "ZSimpleShader.h"
#include "ZTextureStage.h"

namespace {

// Creates the action by class id, asking for the compare interface; the table loop asserts the
// result is non-null before using it.
ZuvPtr<ZCompareGraphsAction> MakeCompare() {
  return CreateHeld<ZCompareGraphsAction, IZCompareGraphsAction>(CLSID_ZCompareGraphsAction,
                                                                 IID_IZCompareGraphsAction);
}

// The start distance is the one value the rows vary, so two fogs made here differ only when their
// starts differ, as with 1 and 2 below.
ZFog* Fog(TGraph& g, const std::string& label, float start) {
  ZFog* fog = g.Add<ZFog>(label);
  fog->SetEnable(true);
  fog->SetStart(start);
  return fog;
}

// Attributes are appended in the order given, and a nullptr in the list is appended as a null
// element, which the null-element row depends on.
ZSimpleShader* Shader(TGraph& g, const std::string& label,
                      std::initializer_list<ZAttribute*> attributes) {
  ZSimpleShader* shader = g.Add<ZSimpleShader>(label);
  for (ZAttribute* attribute : attributes) shader->m_Attributes.Append(attribute);
  return shader;
}

// Both tests of a pair made here are disabled, so rows can vary the compare function and near Z to
// show which fields still count.
ZDepthTest* DisabledDepthTest(TGraph& g, const std::string& label, CompareFunction function,
                              float nearZ) {
  ZDepthTest* test = g.Add<ZDepthTest>(label);
  test->SetEnable(false);
  test->SetCompareFunction(function);
  test->SetNearZ(nearZ);
  return test;
}

// Only the compare function is set; when shared is true, kContainerFlagShared is ORed into the
// existing flags, so the other flags keep their values.
ZAlphaTest* DisabledAlphaTest(TGraph& g, const std::string& label, CompareFunction function,
                              bool shared) {
  ZAlphaTest* test = g.Add<ZAlphaTest>(label);
  test->SetCompareFunction(function);
  if (shared) test->SetFlags(test->GetFlags() | kContainerFlagShared);
  return test;
}

// The reference goes to SetReference and the candidate to Apply; the loop then runs each pair a
// second time with the two sides swapped.
struct Pair {
  ZContainer* reference;
  ZContainer* candidate;
};

// The make function builds its pair into the TGraph it is given, so each row starts from an empty
// graph; expected is what Apply returns, 0 for equal and 1 for different.
struct Row {
  const char* name;
  std::function<Pair(TGraph&)> make;
  HRESULT expected;
};

}  // namespace

TEST(ZCompareGraphsAction, AnswersEveryPairOfTheTable) {
  const Row rows[] = {
      {"equal attributes in the same order",
       [](TGraph& g) {
         return Pair{Shader(g, "a", {Fog(g, "a0", 1), g.Add<ZCullFace>("a1")}),
                     Shader(g, "b", {Fog(g, "b0", 1), g.Add<ZCullFace>("b1")})};
       },
       0},
      {"the same attributes in another order",
       [](TGraph& g) {
         // Arrays are compared element by element at the same index, so the same two attributes in
         // swapped order make the shaders differ.
         return Pair{Shader(g, "a", {Fog(g, "a0", 1), g.Add<ZCullFace>("a1")}),
                     Shader(g, "b", {g.Add<ZCullFace>("b1"), Fog(g, "b0", 1)})};
       },
       1},
      {"attributes that differ in one value",
       [](TGraph& g) {
         return Pair{Shader(g, "a", {Fog(g, "a0", 1)}), Shader(g, "b", {Fog(g, "b0", 2)})};
       },
       1},
      {"arrays of different lengths",
       [](TGraph& g) {
         return Pair{Shader(g, "a", {Fog(g, "a0", 1)}),
                     Shader(g, "b", {Fog(g, "b0", 1), Fog(g, "b1", 1)})};
       },
       1},
      {"one array element null",
       [](TGraph& g) {
         // A null element against a non-null one at the same index counts as different.
         return Pair{Shader(g, "a", {Fog(g, "a0", 1)}), Shader(g, "b", {nullptr})};
       },
       1},
      {"the same attribute instance in both arrays",
       [](TGraph& g) {
         // One fog instance in both arrays gives equal shaders.
         ZFog* shared = Fog(g, "shared", 1);
         return Pair{Shader(g, "a", {shared}), Shader(g, "b", {shared})};
       },
       0},
      {"different classes",
       [](TGraph& g) { return Pair{g.Add<ZCullFace>("a"), g.Add<ZFillMode>("b")}; }, 1},
      {"disabled depth tests whose other fields differ",
       [](TGraph& g) {
         // The tests differ in compare function (Less against Always) and near Z (0.25 against
         // 0.5), yet compare equal because both are disabled.
         return Pair{DisabledDepthTest(g, "a", kCompareFunctionLess, 0.25f),
                     DisabledDepthTest(g, "b", kCompareFunctionAlways, 0.5f)};
       },
       0},
      {"an enabled and a disabled depth test",
       [](TGraph& g) {
         // The enabled test starts out like its partner and is only switched on, so the enable
         // state alone makes the pair differ.
         ZDepthTest* enabled = DisabledDepthTest(g, "a", kCompareFunctionLess, 0.25f);
         enabled->SetEnable(true);
         return Pair{enabled, DisabledDepthTest(g, "b", kCompareFunctionLess, 0.25f)};
       },
       1},
      {"disabled stencil tests whose other fields differ",
       [](TGraph& g) {
         // Neither stencil test is enabled here; they differ in ref value (3) and test mask (7),
         // yet compare equal.
         ZStencilTest* a = g.Add<ZStencilTest>("a");
         ZStencilTest* b = g.Add<ZStencilTest>("b");
         a->SetRefValue(3);
         b->SetTestMask(7);
         return Pair{a, b};
       },
       0},
      {"disabled alpha tests, both with the shared mark",
       [](TGraph& g) {
         return Pair{DisabledAlphaTest(g, "a", kCompareFunctionLess, true),
                     DisabledAlphaTest(g, "b", kCompareFunctionGreater, true)};
       },
       0},
      {"disabled alpha tests, one with the shared mark",
       [](TGraph& g) {
         return Pair{DisabledAlphaTest(g, "a", kCompareFunctionLess, true),
                     DisabledAlphaTest(g, "b", kCompareFunctionGreater, false)};
       },
       1},
      {"disabled alpha tests without marks but with equal fields",
       [](TGraph& g) {
         return Pair{DisabledAlphaTest(g, "a", kCompareFunctionLess, false),
                     DisabledAlphaTest(g, "b", kCompareFunctionLess, false)};
       },
       0},
      {"texture maps that differ only in a field not persisted",
       [](TGraph& g) {
         // The API handles differ (12 against 34), but the handle is not persisted, so the maps
         // compare equal.
         ZOglTextureMap* a = g.Add<ZOglTextureMap>("a");
         ZOglTextureMap* b = g.Add<ZOglTextureMap>("b");
         a->SetApiHandle(12);
         b->SetApiHandle(34);
         return Pair{a, b};
       },
       0},
      {"a container compared with itself",
       [](TGraph& g) {
         ZSimpleShader* shader = Shader(g, "a", {Fog(g, "a0", 1), g.Add<ZCullFace>("a1")});
         return Pair{shader, shader};
       },
       0},
      {"groups whose Core is null on both sides",
       [](TGraph& g) { return Pair{g.Add<ZGroup>("a"), g.Add<ZGroup>("b")}; }, 0},
      {"a group with a core and one without",
       [](TGraph& g) {
         // A null core on one side and a matrix core on the other makes the groups differ.
         ZGroup* a = g.Add<ZGroup>("a");
         a->SetCore(g.Add<ZMatrix>("a.m"));
         return Pair{a, g.Add<ZGroup>("b")};
       },
       1},
      {"groups whose cores differ",
       [](TGraph& g) {
         ZGroup* a = g.Add<ZGroup>("a");
         ZGroup* b = g.Add<ZGroup>("b");
         // The two matrix cores differ only in container flags (5 on one side), and that alone
         // makes the groups differ.
         ZMatrix* flagged = g.Add<ZMatrix>("b.m");
         flagged->SetFlags(5);
         a->SetCore(g.Add<ZMatrix>("a.m"));
         b->SetCore(flagged);
         return Pair{a, b};
       },
       1},
  };
  for (const Row& row : rows) {
    // Each row gets a fresh graph and a fresh action, so neither a reference nor state from an
    // earlier row carries over.
    TGraph g;
    const Pair pair = row.make(g);
    ZuvPtr<ZCompareGraphsAction> compare = MakeCompare();
    ASSERT_TRUE(compare) << "the action is made by its class id";
    ASSERT_EQ(compare->SetReference(pair.reference), S_OK);
    EXPECT_EQ(compare->Apply(pair.candidate), row.expected) << row.name;
    // The answer does not depend on which side is the reference.
    ASSERT_EQ(compare->SetReference(pair.candidate), S_OK);
    EXPECT_EQ(compare->Apply(pair.reference), row.expected) << row.name << " (swapped)";
  }
}

// Graphs with cycles end: a pair met again on its own path counts as
// equal, and the pair's first visit decides.
TEST(ZCompareGraphsAction, GraphsWithCyclesGetAnAnswer) {
  // Comparing a with b leads to the pair (b, a) through the chains and then back to (a, b), which
  // is already on the path and so counts as equal.
  TGraph g;
  ZBinSelector* a = g.Add<ZBinSelector>("a");
  ZBinSelector* b = g.Add<ZBinSelector>("b");
  a->SetChain(b);
  b->SetChain(a);
  ZuvPtr<ZCompareGraphsAction> compare = MakeCompare();
  ASSERT_EQ(compare->SetReference(a), S_OK);
  EXPECT_EQ(compare->Apply(b), 0) << "two selectors that refer to each other";

  // Each a cycle of its own, once equal and once with a different bin.
  ZBinSelector* c = g.Add<ZBinSelector>("c");
  ZBinSelector* d = g.Add<ZBinSelector>("d");
  c->SetChain(c);
  d->SetChain(d);
  // The action keeps its reference between Applys, so d is compared against c again after its
  // opaque bin changes to 2.
  ASSERT_EQ(compare->SetReference(c), S_OK);
  EXPECT_EQ(compare->Apply(d), 0);
  d->SetOpaqueBin(2);
  EXPECT_EQ(compare->Apply(d), 1);

  // The graphs hold each other: break the cycles so they can go.
  a->SetChain(nullptr);
  b->SetChain(nullptr);
  c->SetChain(nullptr);
  d->SetChain(nullptr);
}

// With no reference set, Apply answers 1 even for the fog that later becomes the reference.
TEST(ZCompareGraphsAction, WithoutAReferenceEveryGraphIsDifferent) {
  TGraph g;
  ZFog* fog = Fog(g, "fog", 1);
  ZuvPtr<ZCompareGraphsAction> compare = MakeCompare();
  EXPECT_EQ(compare->Apply(fog), 1);
  ASSERT_EQ(compare->SetReference(fog), S_OK);
  // The count of 2 is the graph's reference plus the one the action takes in SetReference; setting
  // a null reference gives that one back.
  EXPECT_EQ(fog->GetRefCount(), 2) << "the reference is held";
  EXPECT_EQ(compare->Apply(fog), 0);
  ASSERT_EQ(compare->SetReference(nullptr), S_OK);
  EXPECT_EQ(fog->GetRefCount(), 1);
  EXPECT_EQ(compare->Apply(fog), 1);

  // The interfaces the action answers.
  for (const IID* iid : {&IID_IZCompareGraphsAction, &IID_IZAction, &IID_IZTypedObject}) {
    // Each interface found by QueryInterface is released at once, so the fog and action counts are
    // left as they were.
    IUnknown* answer = nullptr;
    EXPECT_EQ(compare->QueryInterface(*iid, reinterpret_cast<void**>(&answer)), S_OK);
    if (answer) answer->Release();
  }
}
