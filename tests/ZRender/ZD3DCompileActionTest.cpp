// The Direct3D compile action: its class, faces and settings, a graph left
// as it was with the result 0, and shapes entered only while compiling is
// enabled (a geometry class of the tests counts the visits through a row
// of its own, as another library adds rows to this action).
#include <gtest/gtest.h>

#include "ZD3DCompileAction.h"
#include "ZMatrix.h"
#include "ZRenderDrawSupport.h"
#include "ZScnTestClasses.h"

namespace {
int g_compiledGeometry = 0;
HRESULT CountGeometry(ZActionBase*, ZContainer*) {
  ++g_compiledGeometry;
  return E_FAIL;  // the shape goes on whatever its geometry answers
}
}  // namespace

ZUV_BEGIN_ACTION_METHODS(ZD3DCompileAction, CLSID_ZD3DCompileAction)
  ZUV_ACTION_METHOD(CLSID_TDerivedTriangleSet, CountGeometry, 1)
ZUV_END_ACTION_METHODS(ZD3DCompileAction)

namespace rendertest {
namespace {

ZuvPtr<ZD3DCompileAction> MakeCompileAction() {
  return CreateHeld<ZD3DCompileAction, IZD3DCompileAction>(CLSID_ZD3DCompileAction,
                                                            IID_IZD3DCompileAction);
}

class CompileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    compile = MakeCompileAction();
    ASSERT_TRUE(compile);
    g_compiledGeometry = 0;
  }
  void TearDown() override { g.Clear(); }

  // A group with a matrix core over two shapes of the counted class, one
  // of them in a group of its own, and a textured triangle set.
  ZGroup* Graph() {
    auto* root = g.Add<ZGroup>();
    auto* matrix = g.Add<ZMatrix>();
    ZMatrix43 m;
    matrix->SetMatrix(m.SetTranslation(1, 2, 3));
    root->SetCore(matrix);
    auto* counted = g.Add<TDerivedTriangleSet>();
    counted->SetPrimitiveCount(1);
    counted->SetCoordSet(g.Coords({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
    auto* inner = g.Add<ZGroup>();
    inner->m_Children.Append(g.Shape(g.Add<ZSimpleShader>(), counted));
    auto* material = g.Add<ZMaterial>();
    material->SetDiffuse(ZColor4f(1, 0, 0, 1));
    auto* shader = g.Add<ZSimpleShader>();
    shader->m_Attributes.Append(material);
    root->m_Children.Append(inner);
    root->m_Children.Append(g.Shape(shader, counted));
    root->m_Children.Append(
        g.Shape(g.Add<ZSimpleShader>(), g.GeoSet<ZTriangleSet>({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, 1)));
    return root;
  }

  Containers g;
  ZuvPtr<ZD3DCompileAction> compile;
};

TEST_F(CompileTest, TheActionKeepsItsSettings) {
  EXPECT_STREQ(compile->GetClass()->GetClassName(), "ZD3DCompileAction");
  IZAction* action = nullptr;
  ASSERT_EQ(compile->QueryInterface(IID_IZAction, reinterpret_cast<void**>(&action)), S_OK);
  EXPECT_EQ(action, static_cast<IZAction*>(static_cast<IZD3DCompileAction*>(compile.Get())));
  action->Release();

  EXPECT_EQ(compile->GetCompileEnabled(), 1);
  EXPECT_EQ(compile->GetCompileFlag(), 0);
  EXPECT_EQ(compile->SetCompileFlag(9), S_OK);
  EXPECT_EQ(compile->GetCompileFlag(), 9);
  // Option bits are taken modulo 32.
  EXPECT_TRUE(compile->TestOption(32));
  EXPECT_EQ(compile->SetOption(33, true), S_OK);
  EXPECT_TRUE(compile->TestOption(1));

  // Interfaces are held.
  ZuvPtr<ZD3DDrawAction> draw = MakeDrawAction();
  auto* face = static_cast<IZD3DDrawAction*>(draw.Get());
  const ULONG before = RefCount(face);
  EXPECT_EQ(compile->SetDrawAction(face), S_OK);
  EXPECT_EQ(compile->SetContext(face), S_OK);
  EXPECT_EQ(RefCount(face), before + 2);
  EXPECT_EQ(compile->GetDrawAction(), face);
  EXPECT_EQ(compile->GetContext(), face);
  EXPECT_EQ(compile->SetDrawAction(nullptr), S_OK);
  EXPECT_EQ(compile->SetContext(nullptr), S_OK);
  EXPECT_EQ(RefCount(face), before);
}

TEST_F(CompileTest, AGraphIsWalkedAndLeftAsItWas) {
  ZGroup* root = Graph();
  const Bytes before = SaveArchive(root);
  ASSERT_EQ(compile->Apply(root), S_OK);
  EXPECT_EQ(g_compiledGeometry, 2);
  EXPECT_EQ(SaveArchive(root), before);

  // With compiling off no shape is entered.
  ASSERT_EQ(compile->SetCompileEnabled(0), S_OK);
  g_compiledGeometry = 0;
  ASSERT_EQ(compile->Apply(root), S_OK);
  EXPECT_EQ(g_compiledGeometry, 0);
  EXPECT_EQ(SaveArchive(root), before);
}

}  // namespace
}  // namespace rendertest
