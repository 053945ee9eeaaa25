// Section bundles: the input is "demo\bundles\Bundle03.zuv", the bundle of
// a section that loads on demand, read by the game's graphical resource
// manager when an instance of one of its resources is asked for (an object
// archive whose root must be a graph set of the section's entries, each
// checked for its kind as its row of the catalogue needs it). Every
// resource of the section is made and used as the game uses it (moved,
// coloured, framed, animated, hung on a model's node), then deleted, which
// unloads the section again, so that each input is read afresh. The
// manager's two fatal errors for a damaged installation (a root that is no
// graph set, a name missing from the bundle) are recorded, not fatal.
//
// A manager does not read again, until the next start, a section's bundle
// that it could not read. So the input is first read as the manager reads
// it (ZuvLoadObject of the file), and only a bundle that loads goes on to
// the manager; the manager's own answer to a bundle it cannot read (the
// section marked, no instance) is met once, at the start, on a row of
// section 4, whose bundle is missing. Should an input still leave section
// 3 loaded or unreadable, the next input gets a fresh manager, made as the
// game makes it at its start (which takes as long as hundreds of inputs).
// Every input is thus read by a manager in the same state.
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "BundleFiles.h"
#include "FuzzEngine.h"
#include "FuzzSupport.h"
#include "IZObjectStream.h"
#include "IZuvmo.h"
#include "RenderServicesDouble.h"
#include "ZuvLog.h"
#include "app/EngineObjects.h"
#include "app/GameServices.h"
#include "app/GraphicalResourceManager.h"

namespace {

constexpr uint32_t kModel = 0x01030001;
constexpr uint32_t kAnimated = 0x01030002;
constexpr uint32_t kHollow = 0x01030003;
constexpr uint32_t kPicture = 0x02030004;
constexpr uint32_t kPictureClone = 0x02030005;
constexpr uint32_t kBitmap = 0x02030006;
constexpr uint32_t kBitmapClone = 0x02030007;
constexpr uint32_t kNode = 0x03030008;
constexpr uint32_t kSection3[] = {kModel,         kAnimated, kHollow, kPicture,
                                  kPictureClone, kBitmap,   kBitmapClone, kNode};
constexpr uint32_t kMissingSectionNode = 0x03040001;

const ResourceDefinition kCatalogue[] = {
    {kResourceGraph, kModel, 0, 0, "Graphs\\ball.zuv"},
    {kResourceGraph, kAnimated, 0, 0, "Graphs\\spin.zuv"},
    {kResourceGraph, kHollow, 0, 0, "Graphs\\hollow.zuv"},
    {kResourceFullScreen, kPicture, 640, 480, "Images\\map.tga"},
    {kResourceClone, kPictureClone, static_cast<int32_t>(kPicture), 0, ""},
    {kResourceBitmap, kBitmap, 32, 16, "Images\\sky.tga"},
    {kResourceClone, kBitmapClone, static_cast<int32_t>(kBitmap), 0, ""},
    {kResourceNode, kNode, 0, 0, ""},
    {kResourceNode, kMissingSectionNode, 0, 0, ""},
    {kResourceEnd, 0, 0, 0, ""},
};

void RecordFatal(ZuvErrorDetails*) {}

// The bundle of section 3 with every entry its rows name (written through
// the tests' bundle builder into a folder of its own).
std::string ValidBundle(bool withClips) {
  GameDataFolder folder;
  BundleBuilder three;
  three.AddModel("Graphs\\ball.zuv");
  three.AddModel("Graphs\\spin.zuv", MakeAnimatedModel(), withClips ? MakeSpinClips().Get() : nullptr);
  three.AddModel("Graphs\\hollow.zuv", nullptr, nullptr, false);
  three.AddPicture("Images\\map.tga", 3);
  three.AddBitmap("Images\\sky.tga", 32, 16);  // one frame of the row's size
  three.Save(folder, 3);
  std::ifstream in(folder.BundlePath(3), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Resources {
  RenderServicesDouble render;
  ZuvPtr<ZGroup> root;
  std::unique_ptr<GraphicalResourceManager> manager;

  Resources() {
    zuvfuzz::StartEngine();
    ZuvSetFatalErrorHandler(&RecordFatal);
    // Sections 1 and 2, which Init loads, are empty.
    GameDataFolder folder;
    folder.WriteMeshEffects();
    for (int section : {1, 2}) BundleBuilder().Save(folder, section);
    for (const char* name : {"ZEF/UNOZ.zef", "ZEF/FILTER.zef", "demo/bundles/Bundle01.zuv",
                             "demo/bundles/Bundle02.zuv"}) {
      std::ifstream in(folder.Path() + "/" + name, std::ios::binary);
      zuvfuzz::WriteFile(name, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    Renew();
  }

  // A manager as the game starts one, over a root of its own.
  void Renew() {
    g_GraphicalResourceManager = nullptr;
    manager.reset();
    root = ZuvPtr<ZGroup>(ZuvCreateContainer<ZGroup>());
    manager = std::make_unique<GraphicalResourceManager>(kCatalogue);
    g_GraphicalResourceManager = manager.get();
    if (!manager->Init(root, &render.services, nullptr)) std::abort();
    int32_t handle = -1;
    if (manager->CreateInstance(kMissingSectionNode, &handle)) std::abort();  // section 4 has no bundle
  }
};

// Whether the bundle loads as the manager loads it.
bool Loads(const char* path) {
  IZTypedObject* root = nullptr;
  const bool loaded = SUCCEEDED(ZuvLoadObject(path, &root)) && root;
  if (root) root->Release();
  return loaded;
}

Resources& TheResources() {
  static Resources* c_resources = new Resources;  // lives as long as the process
  return *c_resources;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Resources& resources = TheResources();
  GraphicalResourceManager& manager = *resources.manager;
  zuvfuzz::WriteFile("demo/bundles/Bundle03.zuv", data, size);
  if (!Loads("demo/bundles/Bundle03.zuv")) return 0;
  std::vector<int32_t> handles;
  for (uint32_t id : kSection3) {
    int32_t handle = -1;
    if (manager.CreateInstance(id, &handle)) handles.push_back(handle);
  }
  const uint8_t red[4] = {255, 0, 0, 128};
  const ZVector3 place(10.0f, -20.0f, 5.0f);
  for (int32_t handle : handles) {
    manager.SetPosition(handle, place);
    manager.SetScale(handle, 2.0f);
    manager.SetColour(handle, red);
    manager.SetFrame(handle, 3);
    manager.SetVisible(handle, false);
    manager.SetVisible(handle, true);
    int32_t animation = -1;
    if (manager.PlayAnimation(handle, "spin", &animation, 1.0f, 0.0f)) {
      manager.IsAnimationFinished(handle, animation);
      manager.SetAnimationTimeAndWeight(handle, "spin", 0.5f, 1.0f);
    }
  }
  if (handles.size() >= 2) manager.ConnectInstances(handles.back(), handles.front(), "Body");
  manager.Update(40);
  for (int32_t handle : handles) manager.DeleteInstance(handle);
  if (handles.empty() || manager.GetBundle(3) != nullptr) resources.Renew();
  return 0;
}

zuvfuzz::Seeds ZuvFuzzSeeds() {
  TheResources();
  return {{"section.zuv", ValidBundle(true)}, {"no-clips.zuv", ValidBundle(false)}};
}
