// The resource manager and its request handler over files written to a
// folder of their own (the default storage for the test): loading and
// caching by name ignoring case, the extensions and what each refuses,
// object archives, Collect, ShareGraph and names that climb out of the
// storage's folder.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "IZuvmo.h"
#include "ZImageTestSupport.h"
#include "ZNode.h"
#include "ZResourceManager.h"
#include "ZResourceRequestHandler.h"
#include "ZShape.h"
#include "ZSimpleShader.h"
#include "ZuvLogCapture.h"
#include "ZuvStorage.h"
#include "ZWin32Storage.h"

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
    char pattern[] = "/tmp/zscn_resources_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_folder = pattern;
    std::filesystem::create_directory(m_folder + "/sub");
    m_previousStorage = ZuvGetDefaultStorage();
    ZuvSetDefaultStorage(ZWin32Storage::Create(m_folder.c_str()));
    m_manager = ZuvClassAccess::New<ZResourceManager>();
    ASSERT_NE(m_manager, nullptr);
    m_manager->AddRef();
    TGenericImageLoader::c_creatable = false;
    TGenericImageLoader::c_loads = false;
  }

  void TearDown() override {
    m_manager->Release();
    ZuvSetDefaultStorage(m_previousStorage);
    std::filesystem::remove_all(m_folder);
  }

  void WriteFile(const std::string& name, const Bytes& bytes) {
    FILE* file = std::fopen((m_folder + "/" + name).c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }

  std::string m_folder;
  ZuvPtr<IZStorage> m_previousStorage;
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

  std::remove((m_folder + "/Pic.tga").c_str());  // the second call reads nothing
  ZImage* second = nullptr;
  ASSERT_EQ(m_manager->LoadImage("PIC.TGA", &second), S_OK);
  EXPECT_EQ(second, first);
  EXPECT_EQ(first->GetRefCount(), 3);
  EXPECT_EQ(m_manager->GetImageCount(), 1u);

  // Load hands out the cached object without a reference.
  ZContainer* loaded = nullptr;
  ASSERT_EQ(m_manager->Load("pic.tga", &loaded), S_OK);
  EXPECT_EQ(loaded, first);
  EXPECT_EQ(first->GetRefCount(), 3);
  first->Release();
  second->Release();
}

TEST_F(ZResourceManagerTest, LoadPicksTheLoaderByExtension) {
  WriteFile("a.TGA", SmallTga());
  WriteFile("b.Tif", WriteTiff(1, 1, 3, {9, 8, 7}));
  WriteFile("c.tiff", WriteTiff(1, 1, 3, {9, 8, 7}));
  WriteFile("d.png", Bytes(40, 1));

  ZContainer* out = nullptr;
  ASSERT_EQ(m_manager->Load("a.TGA", &out), S_OK);
  EXPECT_EQ(out->GetRefCount(), 1);  // the table's only
  ASSERT_EQ(m_manager->Load("b.Tif", &out), S_OK);
  EXPECT_EQ(Level0(static_cast<ZImage*>(out)), (Bytes{9, 8, 7}));

  // ".tiff" reaches LoadImage, but only "tif" has a loader of its own: the
  // handler tries the generic loader id.
  ZuvLogCapture log;
  EXPECT_EQ(m_manager->Load("c.tiff", &out), E_FAIL);
  EXPECT_EQ(out, nullptr);
  EXPECT_NE(log.Text().find("Unable to instantiate appropriate loader for \"c.tiff\""),
            std::string::npos);

  // With a generic loader it gets the whole file (LoadImage; Load itself
  // takes no other image extension).
  TGenericImageLoader::c_creatable = true;
  TGenericImageLoader::c_loads = true;
  ZImage* image = nullptr;
  ASSERT_EQ(m_manager->LoadImage("d.png", &image), S_OK);
  EXPECT_EQ(TGenericImageLoader::c_loadedBytes, 40u);
  EXPECT_STREQ(image->GetName(), "d.png");
  image->Release();
  EXPECT_EQ(m_manager->Load("d.png", &out), S_OK) << "cached images are found by name";

  EXPECT_EQ(m_manager->Load("e.bmp", &out), E_INVALIDARG);
  log.Clear();
  EXPECT_EQ(m_manager->Load("noextension", &out), E_FAIL);
  EXPECT_NE(log.Text().find("Unknown URI extension: URI = noextension"), std::string::npos);
  EXPECT_EQ(m_manager->Load(nullptr, &out), E_INVALIDARG);
  EXPECT_EQ(m_manager->Load("a.tga", nullptr), E_INVALIDARG);
  EXPECT_EQ(m_manager->GetImageCount(), 3u);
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
  ZContainer* graph = nullptr;
  EXPECT_EQ(m_manager->LoadGraph("x.obj", &graph), E_FAIL);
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

  ZContainer* out = nullptr;
  ASSERT_EQ(m_manager->Load("group.zuv", &out), S_OK);
  ASSERT_NE(out, nullptr);
  EXPECT_STREQ(static_cast<ZGroup*>(out)->GetName(), "saved");
  EXPECT_EQ(out->GetRefCount(), 1);
  EXPECT_EQ(m_manager->GetGraphCount(), 1u);
  ZContainer* again = nullptr;
  ASSERT_EQ(m_manager->LoadGraph("GROUP.zuv", &again), S_OK);
  EXPECT_EQ(again, out);

  ASSERT_EQ(m_manager->Load("image.ZUV", &out), S_OK);
  EXPECT_EQ(static_cast<ZImage*>(out)->m_Data[0], 77);
  EXPECT_EQ(m_manager->GetImageCount(), 1u);

  ZuvLogCapture log;
  EXPECT_EQ(m_manager->Load("palette.zuv", &out), E_FAIL);
  EXPECT_EQ(out, nullptr);
  EXPECT_NE(log.Text().find("ZResourceManagerImpl(335): Unknown resource type (ZPalette)=>"
                            "palette.zuv"),
            std::string::npos);
  EXPECT_LT(m_manager->Load("broken.zuv", &out), 0);
  EXPECT_EQ(m_manager->Load("absent.zuv", &out), kZuvCannotOpenFile);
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

TEST_F(ZResourceManagerTest, ShareGraphKeepsEachNewGraph) {
  Held<ZMaterial> one = Make<ZMaterial>();
  EXPECT_EQ(m_manager->ShareGraph(one), one.Get());
  EXPECT_EQ(one->GetRefCount(), 2);
  EXPECT_EQ(m_manager->ShareGraph(one), one.Get());
  EXPECT_EQ(m_manager->ShareGraph(nullptr), nullptr);
  EXPECT_GE(m_manager->GetSharedGraphCount(), 1u);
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
