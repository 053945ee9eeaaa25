// The gather-scene action: cameras, lights and proxies reported with their
// root and the matrix cores above them; shapes end the walk.
#include <gtest/gtest.h>

#include "ZActionTestSupport.h"
#include "ZDefaultTraversal.h"
#include "ZGatherSceneAction.h"
#include "ZGeoSet.h"
#include "ZLight.h"
#include "ZMatrix.h"
#include "ZShape.h"
#include "ZSimpleShader.h"

namespace {

// Records every report as "kind label @root [core, core]".
class SceneRecorder final : public IZScene {
 public:
  // The graph is held by reference and must outlive the recorder; it turns every reported pointer
  // into its label.
  explicit SceneRecorder(const TGraph& graph) : m_graph(graph) {}

  // Only IUnknown and IZScene are answered; for any other id *out is left untouched.
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (iid != IID_IUnknown && iid != IID_IZScene) return E_NOINTERFACE;
    *out = static_cast<IZScene*>(this);
    AddRef();
    return S_OK;
  }
  // AddRef returns the count before the increment and Release the count after it. Nothing deletes
  // the stack-held recorder, so refs only measures whether the action's references balance.
  ULONG AddRef() override { return static_cast<ULONG>(refs++); }
  ULONG Release() override { return static_cast<ULONG>(--refs); }

  // Every Add method funnels into Record, which differs only by the kind word.
  HRESULT AddCamera(ZContainer* n, ZContainer* r, ZMatrix* const* p, uint32_t c) override {
    return Record("camera", n, r, p, c);
  }
  HRESULT AddLight(ZContainer* n, ZContainer* r, ZMatrix* const* p, uint32_t c) override {
    return Record("light", n, r, p, c);
  }
  HRESULT AddProxy(ZContainer* n, ZContainer* r, ZMatrix* const* p, uint32_t c) override {
    return Record("proxy", n, r, p, c);
  }
  // The query and removal members answer E_NOTIMPL or zero; these tests check only the reports.
  HRESULT RemoveCamera(ZContainer*, ZContainer*) override { return E_NOTIMPL; }
  uint32_t GetCameraCount() override { return 0; }
  HRESULT GetCamera(uint32_t, ZContainer**, ZContainer**) override { return E_NOTIMPL; }
  HRESULT GetCameraWorldMatrix(ZContainer*, ZContainer*, const ZMatrix43**) override {
    return E_NOTIMPL;
  }
  HRESULT RemoveLight(ZContainer*, ZContainer*) override { return E_NOTIMPL; }
  uint32_t GetLightCount() override { return 0; }
  HRESULT GetLight(uint32_t, ZContainer**, ZContainer**) override { return E_NOTIMPL; }
  HRESULT GetLightWorldMatrix(ZContainer*, ZContainer*, const ZMatrix43**) override {
    return E_NOTIMPL;
  }
  HRESULT RemoveProxy(ZContainer*, ZContainer*) override { return E_NOTIMPL; }
  uint32_t GetProxyCount() override { return 0; }
  HRESULT GetProxy(uint32_t, ZContainer**, ZContainer**) override { return E_NOTIMPL; }
  HRESULT GetProxyWorldMatrix(ZContainer*, ZContainer*, const ZMatrix43**) override {
    return E_NOTIMPL;
  }
  ZuvClass* GetClass() override { return nullptr; }

  // One line per Add call, in call order.
  std::vector<std::string> reports;
  int32_t refs = 0;
  // Returned from every Add call, so a test can make every report fail.
  HRESULT answer = S_OK;

 private:
  // The path arrives outermost first. A camera under the cores outer and inner, reported from the
  // root "root", reads "camera camera @root [outer, inner]", and a count of zero gives "[]".
  HRESULT Record(const char* kind, ZContainer* node, ZContainer* root, ZMatrix* const* path,
                 uint32_t count) {
    std::string line = std::string(kind) + " " + m_graph.Label(node) + " @" + m_graph.Label(root) +
                       " [";
    for (uint32_t i = 0; i < count; ++i) line += (i ? ", " : "") + m_graph.Label(path[i]);
    reports.push_back(line + "]");
    return answer;
  }

  const TGraph& m_graph;
};

// Unlike the support header's helper, this one takes a core already in the graph, so a ZTransform
// can be the core and the test can read back the matrix it rebuilt.
ZGroup* MatrixGroup(TGraph& g, const std::string& label, ZMatrix* core,
                    std::initializer_list<ZNode*> children) {
  ZGroup* group = g.Add<ZGroup>(label);
  group->SetCore(core);
  AppendChildren(group, children);
  return group;
}

}  // namespace

// The tree is root: spot, outerGroup(outer: innerGroup(inner: camera), proxy), shape, sun. The
// reports follow child order depth first, and each report lists only the cores of the groups above
// its node.
TEST(ZGatherSceneAction, ReportsNodesWithTheirRootAndMatrixPath) {
  TGraph g;
  SceneRecorder scene(g);
  ZSceneCamera* camera = g.Add<ZSceneCamera>("camera");
  ZTransform* inner = g.Add<ZTransform>("inner");
  inner->SetTranslate(ZVector3(0, 0, 5));
  ZGroup* innerGroup = MatrixGroup(g, "innerGroup", inner, {camera});
  ZGroup* outerGroup =
      MatrixGroup(g, "outerGroup", g.Add<ZMatrix>("outer"), {innerGroup, g.Add<ZProxy>("proxy")});
  ZInteriorNode* root = g.Add<ZInteriorNode>("root");
  ZShape* shape = g.Add<ZShape>("shape");
  shape->SetGeometry(g.Add<ZTriangleSet>("triangles"));
  AppendChildren(root, {g.Add<ZSpotLight>("spot"), outerGroup, shape,
                        g.Add<ZDirectionalLight>("sun")});

  Held<ZGatherSceneAction> action = MakeAction<ZGatherSceneAction>();
  EXPECT_EQ(action->SetScene(&scene), S_OK);
  EXPECT_EQ(action->GetScene(), &scene);
  // Every Add now fails, yet Apply still returns S_OK and all four reports appear.
  scene.answer = E_FAIL;  // the scene's answer does not stop the walk
  EXPECT_EQ(action->Apply(root), S_OK);
  const std::vector<std::string> expected = {
      "light spot @root []",
      "camera camera @root [outer, inner]",
      "proxy proxy @root [outer]",
      "light sun @root []",
  };
  EXPECT_EQ(scene.reports, expected);
  // The transform rebuilt its matrix on the way.
  EXPECT_EQ(inner->GetMatrixOutOfDate(), 0);
  EXPECT_EQ(inner->GetMatrix().translation.z, 5.0f);

  // Another root is reported as such; the path starts empty again.
  scene.reports.clear();
  // Started at innerGroup, the root label is innerGroup and the path holds only inner, not outer.
  EXPECT_EQ(action->Apply(innerGroup), S_OK);
  EXPECT_EQ(scene.reports, std::vector<std::string>{"camera camera @innerGroup [inner]"});

  // A refs of 0 after release means every reference the action took on the scene was given back.
  action.Release();
  EXPECT_EQ(scene.refs, 0);
}

// Shapes end the walk (their shader and geometry hold nothing to report);
// every light class is reported as a light and transforms rebuild first.
TEST(ZGatherSceneAction, RowsEndTheWalkAtShapes) {
  // MethodOf reads the action's method table row for a class: both shape classes continue without
  // descending, a light class uses the light handler and the pivot transform uses its own method.
  EXPECT_EQ(MethodOf(ZGatherSceneAction::c_class, ZShape::c_class), &ZuvActionContinue);
  EXPECT_EQ(MethodOf(ZGatherSceneAction::c_class, ZSkinShape::c_class), &ZuvActionContinue);
  EXPECT_EQ(MethodOf(ZGatherSceneAction::c_class, ZD3dSpotLight::c_class), &ZuvGatherSceneLight);
  EXPECT_EQ(MethodOf(ZGatherSceneAction::c_class, ZPivotTransform::c_class),
            &ZuvActionPivotTransform);
}

// With no scene set, Apply still walks and returns S_OK; there is nothing to record into.
TEST(ZGatherSceneAction, WithoutASceneNothingIsReported) {
  TGraph g;
  ZInteriorNode* root = g.Add<ZInteriorNode>("root");
  AppendChildren(root, {g.Add<ZSceneCamera>("camera"), g.Add<ZPointLight>("lamp")});
  Held<ZGatherSceneAction> action = MakeAction<ZGatherSceneAction>();
  EXPECT_EQ(action->Apply(root), S_OK);
}
