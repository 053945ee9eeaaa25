// The resource manager and its request handler over files written to a
// folder of their own (the default storage for the test): loading and
// caching by name ignoring case, the extensions and what each refuses,
// object archives, Collect, ShareGraph and names that climb out of the
// storage's folder.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <filesystem>
#include <string>

#include "IZuvmo.h"
#include "ZImageTestSupport.h"
#include "ZNode.h"
#include "ZResourceManager.h"
#include "ZResourceRequestHandler.h"
#include "ZShape.h"
#include "ZSimpleShader.h"
#include "ZScnTempStorage.h"
#include "ZuvLogCapture.h"

namespace {

// A stand-in under the generic image loader's class id, which no library
// of the system registers: it records what it is given and can refuse to
// be created or to load.
class TGenericImageLoader final : public ZuvObjectRootBase, public IZImageLoader {
 public:
  static ZuvClass c_class;
  static const _ZUV_INTMAP_ENTRY* _GetEntries();
  static constexpr bool kZuvIsSingleton = false;
  HRESULT QueryInterface(REFIID iid, void** out) override {
    return ZuvInternalQueryInterface(this, _GetEntries(), iid, out);
  }
  ULONG AddRef() override { return InternalAddRef(); }
  ULONG Release() override { return ZuvClassAccess::Release<TGenericImageLoader>(this); }
  ZuvClass* GetClass() override { return &c_class; }

  HRESULT Load(IZStream* data, ZImage* target) override {
    ZStreamStats stats{};
    data->Stat(&stats);
    c_loadedBytes = stats.size;
    if (!c_loads) return E_FAIL;
    target->SetWidth(1);
    return S_OK;
  }

  static IUnknown* Create() {
    return c_creatable ? ZuvClassAccess::Create<TGenericImageLoader>() : nullptr;
  }

  static inline bool c_creatable = false;
  static inline bool c_loads = false;
  static inline uint32_t c_loadedBytes = 0;

 private:
  friend struct ::ZuvClassAccess;
  TGenericImageLoader() = default;
  ~TGenericImageLoader() = default;
};

ZuvClass TGenericImageLoader::c_class("TGenericImageLoader", &TGenericImageLoader::c_class,
                                      &TGenericImageLoader::Create, &CLSID_ZGenericImageLoader,
                                      &g_ZScnUnit, 1, kComponentCategoryClass, nullptr);
ZUV_BEGIN_INTERFACE_MAP(TGenericImageLoader)
  ZUV_INTERFACE_ENTRY(IZImageLoader)
ZUV_END_INTERFACE_MAP()

// A 2 x 1 true-colour TGA.
Bytes SmallTga() {
  Tga tga;
  tga.width = 2;
  tga.height = 1;
  tga.pixels = {3, 2, 1, 6, 5, 4};
  return tga.Build();
}

class ZResourceManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(m_storage.Folder() + "/sub");
    m_manager = ZuvClassAccess::New<ZResourceManager>();
    ASSERT_NE(m_manager, nullptr);
    m_manager->AddRef();
    TGenericImageLoader::c_creatable = false;
    TGenericImageLoader::c_loads = false;
  }

  void TearDown() override { m_manager->Release(); }

  void WriteFile(const std::string& name, const Bytes& bytes) { m_storage.Write(name, bytes); }

  // Load's answer, held (it carries the caller's reference).
  ZuvPtr<IZTypedObject> Loaded(const char* uri, HRESULT* result = nullptr) {
    ZuvPtr<IZTypedObject> out;
    const HRESULT hr = m_manager->Load(uri, &out);
    if (result) *result = hr;
    return out;
  }

  TempDefaultStorage m_storage;
  ZResourceManager* m_manager = nullptr;
};

TEST_F(ZResourceManagerTest, ImagesLoadOnceUnderNamesThatDifferInCase) {
  WriteFile("Pic.tga", SmallTga());
  ZImage* first = nullptr;
  ASSERT_EQ(m_manager->LoadImage("Pic.tga", &first), S_OK);
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->GetName(), "Pic.tga");
  EXPECT_EQ(first->GetFormat(), kImageFormat_R8G8B8);
  EXPECT_EQ(Level0(first), (Bytes{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(first->GetRefCount(), 2);  // the caller's and the table's

  m_storage.Remove("Pic.tga");  // the second call reads nothing
  ZImage* second = nullptr;
  ASSERT_EQ(m_manager->LoadImage("PIC.TGA", &second), S_OK);
  EXPECT_EQ(second, first);
  EXPECT_EQ(first->GetRefCount(), 3);
  EXPECT_EQ(m_manager->GetImageCount(), 1u);

  // Load hands out the cached object with a reference of its own too.
  {
    ZuvPtr<IZTypedObject> loaded = Loaded("pic.tga");
    EXPECT_EQ(ZuvContainerOf(loaded), first);
    EXPECT_EQ(first->GetRefCount(), 4);
  }
  EXPECT_EQ(first->GetRefCount(), 3);
  first->Release();
  second->Release();
}

TEST_F(ZResourceManagerTest, LoadPicksTheLoaderByExtension) {
  WriteFile("a.TGA", SmallTga());
  WriteFile("b.Tif", WriteTiff(1, 1, 3, {9, 8, 7}));
  WriteFile("c.TIFF", WriteTiff(1, 1, 3, {6, 5, 4}));
  WriteFile("d.png", Bytes(40, 1));

  ZuvPtr<IZTypedObject> out = Loaded("a.TGA");
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(ZuvContainerOf(out)->GetRefCount(), 2);  // the caller's and the table's
  out = Loaded("b.Tif");
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(Level0(static_cast<ZImage*>(ZuvContainerOf(out))), (Bytes{9, 8, 7}));
  // Both TIFF extensions go to the TIFF loader.
  out = Loaded("c.TIFF");
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(Level0(static_cast<ZImage*>(ZuvContainerOf(out))), (Bytes{6, 5, 4}));

  // Any other image extension gets the generic loader, which nothing but a
  // plug-in registers, and the whole file (LoadImage; Load itself takes no
  // other image extension).
  ZuvLogCapture log;
  ZImage* image = nullptr;
  EXPECT_EQ(m_manager->LoadImage("d.png", &image), E_FAIL);
  EXPECT_EQ(image, nullptr);
  EXPECT_NE(log.Text().find("Unable to instantiate appropriate loader for \"d.png\""),
            std::string::npos);
  TGenericImageLoader::c_creatable = true;
  TGenericImageLoader::c_loads = true;
  ASSERT_EQ(m_manager->LoadImage("d.png", &image), S_OK);
  EXPECT_EQ(TGenericImageLoader::c_loadedBytes, 40u);
  EXPECT_STREQ(image->GetName(), "d.png");
  image->Release();
  HRESULT hr = E_FAIL;
  EXPECT_NE(Loaded("d.png", &hr), nullptr) << "cached images are found by name";
  EXPECT_EQ(hr, S_OK);

  Loaded("e.bmp", &hr);
  EXPECT_EQ(hr, E_INVALIDARG);
  log.Clear();
  EXPECT_EQ(Loaded("noextension", &hr), nullptr);
  EXPECT_EQ(hr, E_FAIL);
  EXPECT_NE(log.Text().find("Unknown URI extension: URI = noextension"), std::string::npos);
  Loaded(nullptr, &hr);
  EXPECT_EQ(hr, E_INVALIDARG);
  EXPECT_EQ(m_manager->Load("a.tga", nullptr), E_INVALIDARG);
  EXPECT_EQ(m_manager->GetImageCount(), 4u);
}

TEST_F(ZResourceManagerTest, FailedLoadsCacheNothing) {
  WriteFile("bad.tga", Bytes(40, 0xEE));
  WriteFile("x.obj", Bytes(4, 0));
  ZImage* image = nullptr;
  struct Row {
    const char* uri;
    HRESULT result;
  };
  const Row rows[] = {
      {"missing.tga", kZuvCannotOpenFile},
      {"bad.tga", E_FAIL},
      {"../outside.tga", kZuvCannotOpenFile},    // names may not climb out
      {"sub\\..\\..\\x.tga", kZuvCannotOpenFile},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(m_manager->LoadImage(row.uri, &image), row.result) << row.uri;
    EXPECT_EQ(image, nullptr);
  }
  TGenericImageLoader::c_creatable = true;  // creatable but refusing
  WriteFile("y.gif", Bytes(4, 0));
  EXPECT_EQ(m_manager->LoadImage("y.gif", &image), E_FAIL);

  ZuvLogCapture log;
  IZTypedObject* graph = nullptr;
  EXPECT_EQ(m_manager->LoadGraph("x.obj", &graph), E_FAIL);
  EXPECT_EQ(graph, nullptr);
  // A text scene that does not parse is refused too.
  WriteFile("scene.rtg", Bytes(4, 'x'));
  EXPECT_EQ(m_manager->LoadGraph("scene.rtg", &graph), E_FAIL);
  EXPECT_EQ(graph, nullptr);
  EXPECT_NE(log.Text().find("ZResourceRequestHandlerImpl(159): Unknown file format : obj"),
            std::string::npos);
  EXPECT_EQ(m_manager->GetImageCount(), 0u);
  EXPECT_EQ(m_manager->GetGraphCount(), 0u);

  // Without a handler nothing loads.
  WriteFile("ok.tga", SmallTga());
  ASSERT_EQ(m_manager->SetRequestHandler(nullptr), S_OK);
  EXPECT_EQ(m_manager->LoadImage("ok.tga", &image), E_FAIL);
  EXPECT_EQ(m_manager->LoadGraph("ok.rtg", &graph), E_FAIL);
}

TEST_F(ZResourceManagerTest, ArchivesAddImagesAndNodesAndRefuseOtherRoots) {
  Held<ZGroup> group = Make<ZGroup>();
  group->SetName(ZString("saved"));
  WriteFile("group.zuv", SaveArchive(group));
  Held<ZImage> picture = MakeImage(kImageFormat_A8, 1, 1, {77});
  WriteFile("image.ZUV", SaveArchive(picture));
  WriteFile("palette.zuv", SaveArchive(Make<ZPalette>()));
  WriteFile("broken.zuv", Bytes(30, 0x41));

  HRESULT hr = E_FAIL;
  ZuvPtr<IZTypedObject> out = Loaded("group.zuv", &hr);
  ASSERT_EQ(hr, S_OK);
  ASSERT_NE(out, nullptr);
  ZContainer* root = ZuvContainerOf(out);
  EXPECT_STREQ(static_cast<ZGroup*>(root)->GetName(), "saved");
  EXPECT_EQ(root->GetRefCount(), 2);  // the caller's and the table's
  EXPECT_EQ(m_manager->GetGraphCount(), 1u);
  {
    ZuvPtr<IZTypedObject> again;
    ASSERT_EQ(m_manager->LoadGraph("GROUP.zuv", &again), S_OK);
    EXPECT_EQ(ZuvContainerOf(again), root);
    EXPECT_EQ(root->GetRefCount(), 3);
  }

  out = Loaded("image.ZUV", &hr);
  ASSERT_EQ(hr, S_OK);
  EXPECT_EQ(static_cast<ZImage*>(ZuvContainerOf(out))->m_Data[0], 77);
  EXPECT_EQ(m_manager->GetImageCount(), 1u);

  ZuvLogCapture log;
  EXPECT_EQ(Loaded("palette.zuv", &hr), nullptr);
  EXPECT_EQ(hr, E_FAIL);
  EXPECT_NE(log.Text().find("ZResourceManagerImpl(335): Unknown resource type (ZPalette)=>"
                            "palette.zuv"),
            std::string::npos);
  EXPECT_EQ(Loaded("broken.zuv", &hr), nullptr);
  EXPECT_LT(hr, 0);
  EXPECT_EQ(Loaded("absent.zuv", &hr), nullptr);
  EXPECT_EQ(hr, kZuvCannotOpenFile);
  EXPECT_NE(log.Text().find("Failed to open input file! =>absent.zuv"), std::string::npos);
  EXPECT_EQ(m_manager->GetGraphCount(), 1u);
  EXPECT_EQ(m_manager->GetImageCount(), 1u);
}

// An image held only by a graph that only the table holds goes in the same
// Collect as the graph; what someone else holds stays.
TEST_F(ZResourceManagerTest, CollectDropsChainsThatOnlyTheTableHolds) {
  const uint32_t imagesBefore = ZImage::c_class.GetInstanceCount();
  {
    Held<ZImage> image = Make<ZImage>();
    Held<ZOglTextureMap> map = Make<ZOglTextureMap>();
    map->SetTexture(image);
    Held<ZSimpleShader> shader = Make<ZSimpleShader>();
    shader->m_TextureStages.Append(map);
    Held<ZShape> shape = Make<ZShape>();
    shape->SetShader(shader);
    Held<ZGroup> group = Make<ZGroup>();
    group->m_Children.Append(shape);
    ASSERT_EQ(m_manager->AddImage("image", image), S_OK);
    ASSERT_EQ(m_manager->AddGraph("graph", group), S_OK);
    EXPECT_EQ(m_manager->ShareGraph(shader), shader.Get());
  }
  Held<ZImage> kept = Make<ZImage>();
  m_manager->AddImage("kept", kept);
  EXPECT_EQ(m_manager->AddImage(nullptr, kept), E_INVALIDARG);
  EXPECT_EQ(m_manager->AddGraph("x", nullptr), E_INVALIDARG);
  EXPECT_EQ(ZImage::c_class.GetInstanceCount(), imagesBefore + 2);

  ASSERT_EQ(m_manager->Collect(), S_OK);
  EXPECT_EQ(m_manager->GetGraphCount(), 0u);
  EXPECT_EQ(m_manager->GetSharedGraphCount(), 0u);
  EXPECT_EQ(m_manager->GetImageCount(), 1u);
  EXPECT_EQ(ZImage::c_class.GetInstanceCount(), imagesBefore + 1);
  ZImage* found = nullptr;
  ASSERT_EQ(m_manager->LoadImage("KEPT", &found), S_OK);
  EXPECT_EQ(found, kept.Get());
  found->Release();
}

// Equal graphs end up as one instance: the first one offered. The same
// object offered again changes nothing, and the caller never gets a
// reference.
TEST_F(ZResourceManagerTest, ShareGraphKeepsOneInstanceOfEqualGraphs) {
  auto shader = [](float start) {
    Held<ZSimpleShader> made = Make<ZSimpleShader>();
    Held<ZFog> fog = Make<ZFog>();
    fog->SetStart(start);
    made->m_Attributes.Append(fog);
    made->m_Attributes.Append(Make<ZCullFace>());
    return made;
  };
  Held<ZSimpleShader> first = shader(1);
  Held<ZSimpleShader> equal = shader(1);
  Held<ZSimpleShader> other = shader(2);
  EXPECT_EQ(m_manager->ShareGraph(first), first.Get());
  EXPECT_EQ(first->GetRefCount(), 2);  // the test's and the list's
  EXPECT_EQ(m_manager->ShareGraph(equal), first.Get());
  EXPECT_EQ(m_manager->ShareGraph(first), first.Get());
  EXPECT_EQ(first->GetRefCount(), 2);
  EXPECT_EQ(equal->GetRefCount(), 1);
  EXPECT_EQ(m_manager->GetSharedGraphCount(), 1u);
  EXPECT_EQ(m_manager->ShareGraph(other), other.Get());
  EXPECT_EQ(m_manager->GetSharedGraphCount(), 2u);
  EXPECT_EQ(m_manager->ShareGraph(nullptr), nullptr);
}

TEST_F(ZResourceManagerTest, SingletonComesWithItsRequestHandler) {
  ZuvLogCapture log;
  ZResourceManager* fresh = ZuvClassAccess::New<ZResourceManager>();
  fresh->AddRef();
  EXPECT_NE(fresh->GetRequestHandler(), nullptr);
  EXPECT_NE(log.Text().find("Resource manager created"), std::string::npos);
  fresh->Release();
  EXPECT_NE(log.Text().find("Resource manager destroyed"), std::string::npos);

  ZuvPtr<IZResourceRequestHandler> handler;
  ASSERT_EQ(ZuvGetZuvmo()->CreateInstance(CLSID_ZResourceRequestHandler,
                                          IID_IZResourceRequestHandler,
                                          reinterpret_cast<void**>(&handler)),
            S_OK);
  IZTypedObject* object = reinterpret_cast<IZTypedObject*>(1);
  EXPECT_EQ(handler->LoadResource("x", &object), E_NOTIMPL);
  EXPECT_EQ(object, nullptr);
}

}  // namespace
