// The API resource manager: ties of resources to containers as a table of
// steps, its one instance, and the device objects of a drawn graph, which
// are made again after every tie was let go or on another device and go
// with the graph.
#include <functional>

#include "ZD3DApiResourceManager.h"
#include "ZD3DDeviceObjects.h"
#include "ZImage.h"
#include "ZRenderDrawSupport.h"
#include "win/handles.h"

using testing::ElementsAre;

namespace rendertest {
namespace {

// A resource that counts its releases; the test holds no reference, the
// one it starts with passes to the tie.
struct TResource final : IUnknown {
  int refs = 1;
  int releases = 0;
  HRESULT QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return static_cast<ULONG>(++refs); }
  ULONG Release() override {
    ++releases;
    return static_cast<ULONG>(--refs);
  }
};

ZD3DApiResourceManager* Manager() { return ZD3DApiResourceManager::GetManager(); }

TEST(ZD3DApiResourceManager, TiesResourcesToContainers) {
  struct Fixture {
    Containers g;
    ZContainer* containers[2];
    TResource resources[3];
    Fixture() : containers{g.Add<ZTextureMap>(), g.Add<ZIndexSet>()} {}
    HRESULT Add(int c, int r) { return Manager()->AddResource(containers[c], &resources[r]); }
    HRESULT Remove(int c, int r) { return Manager()->RemoveResource(containers[c], &resources[r]); }
  };
  struct Row {
    const char* what;
    std::function<void(Fixture&)> steps;
    std::vector<int> tied;  // the resource of each container, -1 for none
    std::vector<int> releases;
    uint32_t listed;
    std::vector<bool> added;
  };
  const Row rows[] = {
      {"nothing added", [](Fixture&) {}, {-1, -1}, {0, 0, 0}, 0, {false, false, false}},
      {"one tie", [](Fixture& f) { EXPECT_EQ(f.Add(0, 0), S_OK); }, {0, -1}, {0, 0, 0}, 1,
       {true, false, false}},
      {"every tie let go",
       [](Fixture& f) {
         f.Add(0, 0);
         f.Add(1, 1);
         EXPECT_EQ(Manager()->ReleaseAllResources(), S_OK);
       },
       {-1, -1}, {1, 1, 0}, 0, {true, true, false}},
      {"a second tie releases the first",
       [](Fixture& f) {
         f.Add(0, 0);
         f.Add(1, 2);
         EXPECT_EQ(f.Add(0, 1), S_OK);
       },
       {1, 2}, {1, 0, 0}, 2, {true, true, true}},
      {"removing an entry the list lacks",
       [](Fixture& f) {
         f.Add(0, 0);
         EXPECT_EQ(f.Remove(1, 0), E_FAIL);
         EXPECT_EQ(f.Remove(0, 1), E_FAIL);
       },
       {0, -1}, {0, 0, 0}, 1, {true, false, false}},
      {"removing an entry keeps the tie",
       [](Fixture& f) {
         f.Add(0, 0);
         EXPECT_EQ(f.Remove(0, 0), S_OK);
       },
       {0, -1}, {0, 0, 0}, 0, {true, false, false}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const uint32_t before = Manager()->GetResourceCount();
    {
      Fixture f;
      row.steps(f);
      for (int c = 0; c < 2; ++c)
        EXPECT_EQ(Manager()->GetResource(f.containers[c]),
                  row.tied[c] < 0 ? nullptr : static_cast<IUnknown*>(&f.resources[row.tied[c]]));
      for (int r = 0; r < 3; ++r) EXPECT_EQ(f.resources[r].releases, row.releases[r]) << r;
      EXPECT_EQ(Manager()->GetResourceCount() - before, row.listed);
      // The containers go, and with them every tie they still hold: each
      // resource ever tied is released exactly once.
      f.g.Clear();
      for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(f.resources[r].releases, row.added[r] ? 1 : 0) << r;
        EXPECT_EQ(f.resources[r].refs, row.added[r] ? 0 : 1) << r;
      }
    }
    EXPECT_EQ(Manager()->GetResourceCount(), before);
  }
}

TEST(ZD3DApiResourceManager, AContainerThatGoesReleasesItsResource) {
  Containers g;
  auto* map = g.Add<ZTextureMap>();
  TResource resource;
  const uint32_t before = Manager()->GetResourceCount();
  ASSERT_EQ(Manager()->AddResource(map, &resource), S_OK);
  EXPECT_EQ(Manager()->GetResourceCount(), before + 1);
  g.Clear();
  EXPECT_EQ(resource.releases, 1);
  EXPECT_EQ(resource.refs, 0);
  EXPECT_EQ(Manager()->GetResourceCount(), before);
  // Refused: nothing to tie to or nothing to tie, the resource released.
  TResource refused;
  EXPECT_EQ(Manager()->AddResource(nullptr, &refused), E_POINTER);
  EXPECT_EQ(refused.refs, 0);
  EXPECT_EQ(Manager()->GetResource(nullptr), nullptr);
}

TEST(ZD3DApiResourceManager, EveryCreationByClassIdGivesTheOneInstance) {
  IUnknown* first = ZuvGetZuvmo()->CreateInstance(CLSID_ZD3DApiResourceManager);
  IUnknown* second = ZuvGetZuvmo()->CreateInstance(CLSID_ZD3DApiResourceManager);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(ZuvGetZuvmo()->GetSingleton(CLSID_ZD3DApiResourceManager), first);
  void* face = nullptr;
  ASSERT_EQ(first->QueryInterface(IID_IZD3DApiResourceManager, &face), S_OK);
  EXPECT_EQ(face, static_cast<IZD3DApiResourceManager*>(Manager()));
  static_cast<IUnknown*>(face)->Release();
  EXPECT_EQ(Manager()->Reserved1(), E_NOTIMPL);
}

// A graph whose drawing makes every kind of device object: a texture, a
// vertex shader, a vertex and an index buffer.
class DeviceObjectTest : public DrawTest {
 protected:
  ZShape* Graph() {
    auto* image = g.Add<ZImage>();
    image->SetWidth(2);
    image->SetHeight(2);
    EXPECT_EQ(image->Initialize(), S_OK);
    map = g.Add<ZTextureMap>();
    map->SetTexture(image);
    auto* pass = g.Add<ZAttrPass>();
    pass->m_TextureStages.Append(map);
    pass->SetVertexShaderFourCC(Code("VS01"));
    ZCustomShader* effect = g.Effect({pass});
    shader = g.VertexShader(Code("VS01"), {Code("POS0")}, {0},
                            {D3DVSD_STREAM(0), D3DVSD_REG(D3DVSDE_POSITION, D3DVSDT_FLOAT3), D3DVSD_END()});
    effect->m_VertexShaders.Append(shader);
    stream = g.Stream(Code("POS0"), 12, {0, 0, 0, 1, 0, 0, 0, 1, 0});
    indices = g.Add<ZIndexSet>();
    Fill(indices->m_Index, {uint16_t{0}, uint16_t{1}, uint16_t{2}});
    auto* set = g.Add<ZIndexedCustomTriangleSet>();
    set->SetStreamSet(g.CustomSet({stream}, 0)->GetStreamSet());
    set->SetIndexSet(indices);
    set->SetPrimitiveCount(1);
    return g.Shape(effect, set);
  }
  std::vector<uint32_t> Handles() {
    return {map->GetApiHandle(), stream->GetDataAPIHandle(), indices->GetIndexAPIHandle(),
            shader->GetAPIHandle()};
  }
  size_t Made() {
    return Calls("CreateTexture").size() + Calls("CreateVertexBuffer").size() +
           Calls("CreateIndexBuffer").size() + Calls("CreateVertexShader").size();
  }

  ZTextureMap* map = nullptr;
  ZVertexShader* shader = nullptr;
  ZVertexStream* stream = nullptr;
  ZIndexSet* indices = nullptr;
};

TEST_F(DeviceObjectTest, ObjectsLetGoAreMadeAgainAndGoWithTheGraph) {
  const uint32_t handles = ZwinHandleCount();
  ZShape* shape = Graph();
  ASSERT_EQ(draw->Apply(shape), S_OK);
  // A texture with its staging copy, a buffer of each kind, a shader.
  EXPECT_EQ(Made(), 5u);
  EXPECT_EQ(Calls("DrawIndexedPrimitive").size(), 1u);
  const std::vector<uint32_t> first = Handles();
  for (uint32_t handle : first) EXPECT_NE(handle, 0u);

  // Kept while tied.
  recorder.ClearCalls();
  ASSERT_EQ(draw->Apply(shape), S_OK);
  EXPECT_EQ(Made(), 0u);
  EXPECT_EQ(Handles(), first);

  // Let go: the next draw makes the buffers and the shader again, named by
  // new handles. The texture stays bound on the device, and the state
  // manager does not apply the stage again, so it draws on until the stage
  // changes.
  ASSERT_EQ(Manager()->ReleaseAllResources(), S_OK);
  char deleted[48];
  snprintf(deleted, sizeof deleted, "DeleteVertexShader(0x%x)", first[3]);
  EXPECT_THAT(Calls("DeleteVertexShader"), ElementsAre(deleted));
  recorder.ClearCalls();
  ASSERT_EQ(draw->Apply(shape), S_OK);
  EXPECT_EQ(Made(), 3u);
  EXPECT_EQ(Calls("DrawIndexedPrimitive").size(), 1u);
  const std::vector<uint32_t> second = Handles();
  for (size_t i = 1; i < 3; ++i) EXPECT_NE(second[i], first[i]) << i;
  EXPECT_EQ(DeviceState().textures[0], ZD3DTextureOf(first[0], Device()));

  // Tied objects of another device are replaced by objects of the current.
  ZuvPtr<ZD3DScreen> otherScreen = MakeScreen();
  ZuvPtr<ZD3DWindow> otherWindow = MakeWindow();
  ZuvPtr<ZD3DContext> otherContext = MakeContext();
  ASSERT_EQ(otherWindow->Create(otherScreen.Get(), "2", 0, 0, 64, 48, nullptr, false, false), S_OK);
  ASSERT_EQ(otherContext->Attach(otherWindow.Get()), S_OK);
  ASSERT_EQ(otherContext->MakeCurrent(), S_OK);
  recorder.ClearCalls();
  ASSERT_EQ(draw->Apply(shape), S_OK);
  EXPECT_EQ(Made(), 5u);
  EXPECT_NE(ZD3DTiedObject(map, IID_IDirect3DBaseTexture8, otherScreen->GetDevice()), nullptr);
  EXPECT_EQ(ZD3DTiedObject(map, IID_IDirect3DBaseTexture8, Device()), nullptr);
  ASSERT_EQ(context->MakeCurrent(), S_OK);
  otherContext.Release();
  otherWindow.Release();
  otherScreen.Release();

  // The graph goes, and every object with it once the device binds none.
  g.Clear();
  Device()->SetTexture(0, nullptr);
  Device()->SetStreamSource(0, nullptr, 0);
  Device()->SetIndices(nullptr, 0);
  EXPECT_EQ(ZwinHandleCount(), handles);
}

TEST_F(DeviceObjectTest, AHandleNamesAnObjectOnlyOnItsDevice) {
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(Device()->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
  const ZwinHandle handle = ZwinD3D8Handle(texture);
  EXPECT_EQ(ZD3DTextureOf(handle, Device()), texture);
  EXPECT_EQ(ZD3DTextureOf(0, Device()), nullptr);
  EXPECT_EQ(ZD3DTextureOf(ZwinD3D8Handle(Device()), Device()), nullptr);  // not a texture
  ZuvPtr<ZD3DScreen> otherScreen = MakeScreen();
  ZuvPtr<ZD3DWindow> otherWindow = MakeWindow();
  ASSERT_EQ(otherWindow->Create(otherScreen.Get(), "2", 0, 0, 64, 48, nullptr, false, false), S_OK);
  EXPECT_EQ(ZD3DTextureOf(handle, otherScreen->GetDevice()), nullptr);
  texture->Release();
  EXPECT_EQ(ZD3DTextureOf(handle, Device()), nullptr);  // stale
}

}  // namespace
}  // namespace rendertest
