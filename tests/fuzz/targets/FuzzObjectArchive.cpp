// Object archives: ZuvLoadObject reads the input from a file as the game
// reads its bundles and scenes, with the scene library's node, geometry,
// shading, image, game data and animation classes and its actions known by
// class id. A graph that loads is walked by the bound action, as the game
// does before it draws. Objects the archive makes may offer attributes to
// the resource manager's shared list (an init-transparency action shares
// its blend, alpha test and depth write there), so the manager collects
// after every input, loaded or not.
#include "../../ZScn/ZAnimTestSupport.h"
#include "../../ZScn/ZScnTestSupport.h"
#include "FuzzEngine.h"
#include "FuzzResourceManager.h"
#include "FuzzSupport.h"
#include "IZObjectStream.h"
#include "IZuvmo.h"
#include "ZBoundAction.h"
#include "ZExternalReference.h"
#include "ZImage.h"
#include "ZInitTransparencyAction.h"
#include "ZNode.h"
#include "ZPalette.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zuvfuzz::StartEngine();
  const std::string path = zuvfuzz::WriteFile("input.zuv", data, size);
  IZTypedObject* root = nullptr;
  if (SUCCEEDED(ZuvLoadObject(path.c_str(), &root)) && root) {
    if (ZContainer* container = ZuvContainerOf(root)) {
      IZAction* bound = nullptr;
      if (SUCCEEDED(ZuvGetZuvmo()->CreateInstance(CLSID_ZBoundAction, IID_IZAction,
                                                  reinterpret_cast<void**>(&bound)))) {
        bound->Apply(container);
        bound->Release();
      }
    }
    root->Release();
  }
  zuvfuzz::ResourceManager()->Collect();
  return 0;
}

namespace {

zuvfuzz::Seed SeedOf(const char* name, IZTypedObject* root) {
  const Bytes bytes = SaveArchive(root);
  return {name, std::string(bytes.begin(), bytes.end())};
}

}  // namespace

zuvfuzz::Seeds ZuvFuzzSeeds() {
  zuvfuzz::StartEngine();
  Held<ZImage> image = Make<ZImage>();
  image->SetFormat(kImageFormat_P8);
  image->SetWidth(4);
  image->SetHeight(2);
  image->SetMipLevels(2);
  image->Initialize();
  Held<ZPalette> palette = Make<ZPalette>();
  palette->SetIndexSize(8);
  palette->m_Data.Edit(16 * 4, kZMFDiscard);
  image->SetPalette(palette);

  Held<ZAnimClipLibrary> clips = MakeLibrary(
      "clips", {{"root/child", 3, 0, 0}, {"root", 4, 1, 1}},
      {{"walk", 1.0f, {ZAnimCurve(), ZAnimCurve()}}});

  Held<ZExternalReference> reference = Make<ZExternalReference>();
  reference->SetResourceName(ZString("levels\\sea.zuv"));

  const Bytes action = ArchiveNamingClass(&ZInitTransparencyAction::c_class);
  return {SeedOf("graph.zuv", SmallSceneGraph()), SeedOf("image.zuv", image),
          SeedOf("clips.zuv", clips), SeedOf("reference.zuv", reference),
          {"action.zuv", std::string(action.begin(), action.end())}};
}
