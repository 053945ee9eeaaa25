// The optimize-attributes action with the real resource manager (the
// object manager's singleton): equal marked attributes shared, share-all,
// pruning by class and by instance across runs, removal order, long
// arrays, the warning for a prune instance of a prune class, and the three
// kinds of attribute array.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZActionTestSupport.h"
#include "ZAttribute.h"
#include "ZCustomShader.h"
#include "ZEngineObjectSupport.h"
#include "ZOptimizeAttributesAction.h"
#include "ZShape.h"
#include "ZSimpleShader.h"
#include "ZTechnique.h"
#include "ZuvLogCapture.h"

namespace {

ZuvPtr<ZOptimizeAttributesAction> MakeOptimizer() {
  return CreateHeld<ZOptimizeAttributesAction, IZOptimizeAttributesAction>(
      CLSID_ZOptimizeAttributesAction, IID_IZOptimizeAttributesAction);
}

// A fog unlike those of other tests (the shared list lives as long as the
// process), marked shared or not.
ZFog* Fog(TGraph& g, const std::string& label, float start, bool marked) {
  ZFog* fog = g.Add<ZFog>(label);
  fog->SetEnable(true);
  fog->SetStart(start);
  if (marked) fog->SetFlags(fog->GetFlags() | kContainerFlagShared);
  return fog;
}

ZLineWidth* Line(TGraph& g, const std::string& label, float width) {
  ZLineWidth* line = g.Add<ZLineWidth>(label);
  line->SetLineWidth(width);
  return line;
}

ZSimpleShader* Shader(TGraph& g, const std::string& label,
                      std::initializer_list<ZAttribute*> attributes) {
  ZSimpleShader* shader = g.Add<ZSimpleShader>(label);
  for (ZAttribute* attribute : attributes) shader->m_Attributes.Append(attribute);
  return shader;
}

// A node holding shapes with these shaders, so that the walk reaches them.
ZInteriorNode* Scene(TGraph& g, std::initializer_list<ZContainer*> shaders) {
  ZInteriorNode* root = g.Add<ZInteriorNode>("root");
  for (ZContainer* shader : shaders) {
    ZShape* shape = g.Add<ZShape>("shape");
    shape->SetShader(static_cast<ZShader*>(shader));
    AppendChildren(root, {shape});
  }
  return root;
}

std::vector<ZAttribute*> Elements(const ZMField<ZAttribute*>& attributes) {
  return std::vector<ZAttribute*>(attributes.begin(), attributes.end());
}

}  // namespace

TEST(ZOptimizeAttributesAction, EqualMarkedAttributesBecomeOneInstance) {
  TGraph g;
  ZFog* one = Fog(g, "one", 101, true);
  ZFog* two = Fog(g, "two", 101, true);
  ZFog* unmarked = Fog(g, "unmarked", 101, false);
  ZSimpleShader* first = Shader(g, "first", {one});
  ZSimpleShader* second = Shader(g, "second", {two, unmarked});
  ZuvPtr<ZOptimizeAttributesAction> action = MakeOptimizer();
  ASSERT_TRUE(action);
  ASSERT_EQ(action->Apply(Scene(g, {first, second})), S_OK);
  ASSERT_EQ(second->m_Attributes.GetCount(), 2u);
  EXPECT_EQ(first->m_Attributes[0], second->m_Attributes[0]);
  EXPECT_EQ(second->m_Attributes[0], one);
  EXPECT_EQ(second->m_Attributes[1], unmarked) << "an unmarked attribute stays";
  EXPECT_EQ(two->GetRefCount(), 1) << "the replaced attribute is let go";
}

TEST(ZOptimizeAttributesAction, ShareAllMarksAndSharesEveryAttribute) {
  TGraph g;
  ZLineWidth* a = Line(g, "a", 201);
  ZLineWidth* b = Line(g, "b", 201);
  ZSimpleShader* first = Shader(g, "first", {a});
  ZSimpleShader* second = Shader(g, "second", {b});
  ZInteriorNode* scene = Scene(g, {first, second});
  ZuvPtr<ZOptimizeAttributesAction> action = MakeOptimizer();
  ASSERT_EQ(action->Apply(scene), S_OK);
  EXPECT_EQ(second->m_Attributes[0], b) << "without share-all unmarked attributes stay";
  EXPECT_EQ(b->GetFlags() & kContainerFlagShared, 0);

  ASSERT_EQ(action->SetShareAll(0x100), S_OK);  // only the low byte counts
  ASSERT_EQ(action->Apply(scene), S_OK);
  EXPECT_EQ(second->m_Attributes[0], b);
  ASSERT_EQ(action->SetShareAll(1), S_OK);
  ASSERT_EQ(action->Apply(scene), S_OK);
  EXPECT_NE(a->GetFlags() & kContainerFlagShared, 0);
  EXPECT_EQ(first->m_Attributes[0], a);
  EXPECT_EQ(second->m_Attributes[0], a);
}

// Every kind of attribute array is emptied by pruning ZAttribute: a simple
// shader's and a custom shader's reached through shapes, an attribute
// pass's through its technique. An empty array stays empty.
TEST(ZOptimizeAttributesAction, PruningTheClassZAttributeEmptiesEveryArray) {
  TGraph g;
  ZSimpleShader* simple = Shader(g, "simple", {Fog(g, "f", 301, true), Line(g, "l", 301)});
  ZCustomShader* custom = g.Add<ZCustomShader>("custom");
  custom->m_Attributes.Append(Line(g, "l2", 302));
  ZSimpleShader* empty = Shader(g, "empty", {});
  ZuvPtr<ZOptimizeAttributesAction> action = MakeOptimizer();
  ASSERT_EQ(action->AddPruneClass(&ZAttribute::c_class), S_OK);
  ASSERT_EQ(action->Apply(Scene(g, {simple, custom, empty})), S_OK);
  EXPECT_EQ(simple->m_Attributes.GetCount(), 0u);
  EXPECT_EQ(custom->m_Attributes.GetCount(), 0u);
  EXPECT_EQ(empty->m_Attributes.GetCount(), 0u);

  ZTechnique* technique = g.Add<ZTechnique>("technique");
  ZAttrPass* pass = g.Add<ZAttrPass>("pass");
  pass->m_Attributes.Append(Line(g, "l3", 303));
  technique->m_Passes.Append(pass);
  ASSERT_EQ(action->Apply(technique), S_OK);
  EXPECT_EQ(pass->m_Attributes.GetCount(), 0u);
}

// A prune instance prunes its equals in every run until the action goes,
// and pruned elements leave the others in order.
TEST(ZOptimizeAttributesAction, PruneInstancesWorkInEveryRunAndKeepTheOrder) {
  TGraph g;
  ZuvPtr<ZOptimizeAttributesAction> action = MakeOptimizer();
  ZFog* unwanted = Fog(g, "unwanted", 401, false);
  ASSERT_EQ(action->AddPruneInstance(unwanted), S_OK);
  EXPECT_EQ(action->AddPruneInstance(nullptr), E_INVALIDARG);

  ZLineWidth* kept1 = Line(g, "kept1", 401);
  ZLineWidth* kept3 = Line(g, "kept3", 402);
  ZSimpleShader* shader =
      Shader(g, "shader", {Fog(g, "0", 401, false), kept1, Fog(g, "2", 401, true), kept3});
  ASSERT_EQ(action->Apply(Scene(g, {shader})), S_OK);
  EXPECT_EQ(Elements(shader->m_Attributes), (std::vector<ZAttribute*>{kept1, kept3}));

  ZSimpleShader* next = Shader(g, "next", {Fog(g, "again", 401, false), Fog(g, "other", 402, false)});
  ASSERT_EQ(action->Apply(Scene(g, {next})), S_OK);
  ASSERT_EQ(next->m_Attributes.GetCount(), 1u);
  EXPECT_EQ(static_cast<ZFog*>(next->m_Attributes[0])->GetStart(), 402.0f);
  EXPECT_EQ(unwanted->GetRefCount(), 2) << "the action holds its prune instance";
  action.Release();
  EXPECT_EQ(unwanted->GetRefCount(), 1);
}

// More pruned elements than a small fixed list holds, at indices beyond
// 255: every other element goes, the rest keep their order.
TEST(ZOptimizeAttributesAction, LongArraysArePrunedWhole) {
  TGraph g;
  ZSimpleShader* shader = g.Add<ZSimpleShader>("shader");
  std::vector<ZAttribute*> kept;
  for (int i = 0; i < 300; ++i) {
    if (i % 2 == 0) {
      shader->m_Attributes.Append(g.Add<ZCullFace>("cull"));
    } else {
      ZLineWidth* line = Line(g, "line", 500.0f + static_cast<float>(i));
      shader->m_Attributes.Append(line);
      kept.push_back(line);
    }
  }
  ZuvPtr<ZOptimizeAttributesAction> action = MakeOptimizer();
  ASSERT_EQ(action->AddPruneClass(&ZCullFace::c_class), S_OK);
  ASSERT_EQ(action->Apply(Scene(g, {shader})), S_OK);
  EXPECT_EQ(Elements(shader->m_Attributes), kept);
}

TEST(ZOptimizeAttributesAction, APruneInstanceOfAPruneClassIsWarnedAboutAndKept) {
  TGraph g;
  ZuvPtr<ZOptimizeAttributesAction> action = MakeOptimizer();
  ASSERT_EQ(action->AddPruneClass(&ZAttribute::c_class), S_OK);
  ZFog* fog = Fog(g, "fog", 601, false);
  ZuvLogCapture log;
  ASSERT_EQ(action->AddPruneInstance(fog), S_OK);
  const std::string warning =
      "Adding prune instance to prune list, but the type is already in the prune class list!";
  size_t count = 0;
  for (size_t at = log.Text().find(warning); at != std::string::npos;
       at = log.Text().find(warning, at + 1))
    ++count;
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(fog->GetRefCount(), 2) << "appended all the same";

  // The contexts are only held.
  Held<ZFog> context = Make<ZFog>();
  ASSERT_EQ(action->SetContext(static_cast<IZTypedObject*>(context.Get())), S_OK);
  ASSERT_EQ(action->SetAuxiliaryContext(static_cast<IZTypedObject*>(context.Get())), S_OK);
  EXPECT_EQ(action->GetContext(), static_cast<IZTypedObject*>(context.Get()));
  EXPECT_EQ(context->GetRefCount(), 3);
}
