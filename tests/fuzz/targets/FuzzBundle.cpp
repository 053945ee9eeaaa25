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
//
// After each input (then what the manager keeps of its last use made the
// same for every input, and the engine's resource manager's collection of
// what the input offered it), the busy blocks of the arenas a load fills
// ("ZString", "ZContainer", "MField") must be back where they were before
// it: an input whose load keeps memory (objects that hold each other in a
// loop) ends the run on that input, with a line naming the arena, rather
// than thousands of inputs later when the arena is full. An input that
// changes them is read once more and the check is of that second pass: the
// first use of a class in the process keeps what the class keeps for good
// (an attribute class's default instance, a library loaded for it), once,
// while a load that keeps memory keeps it at every pass. A fatal error that
// ends the process, and a manager that cannot start again, say so on
// standard error with the arenas' use.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ArenaBlocks.h"
#include "BundleFiles.h"
#include "FuzzEngine.h"
#include "FuzzResourceManager.h"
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
// An animated model of section 2, which stays loaded: an instance of it is
// made and deleted after each input (see Settle).
constexpr uint32_t kSettle = 0x01020001;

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
    {kResourceGraph, kSettle, 0, 0, "Graphs\\settle.zuv"},
    {kResourceEnd, 0, 0, 0, ""},
};

// The arenas a load fills, by name.
const char* const kArenas[] = {"ZString", "ZContainer", "MField"};

// Whether the arena can no longer give 4 KiB.
bool IsFull(ZMemoryArena* arena) {
  void* probe = arena->TryAlloc(4096);
  if (probe) arena->Free(probe);
  return !probe;
}

// A line naming the arenas that are full (none: nothing), and a line for
// each arena's use.
void PrintArenas() {
  std::string full;
  for (const char* name : kArenas) {
    ZMemoryArena* arena = ArenaNamed(name);
    if (arena && IsFull(arena)) full += std::string(full.empty() ? "the '" : ", the '") + name + "'";
  }
  if (!full.empty()) std::fprintf(stderr, "zuv-fuzz bundle: full: %s arena\n", full.c_str());
  for (const char* name : kArenas) {
    ZMemoryArena* arena = ArenaNamed(name);
    if (!arena) continue;
    const ArenaUse use = UseOf(arena);
    std::fprintf(stderr, "zuv-fuzz bundle:   the '%s' arena: %zu of its %u bytes busy in %u blocks\n",
                 name, use.bytes, arena->GetCapacity(), use.blocks);
  }
}

[[noreturn]] void Abort(const char* why) {
  std::fprintf(stderr, "zuv-fuzz bundle: %s\n", why);
  PrintArenas();
  std::abort();
}

// The manager's fatal errors for a damaged installation are recorded, not
// fatal. One that ends the process anyway (an arena out of memory) is told
// on standard error as the process ends.
std::string c_fatal;
void RecordFatal(ZuvErrorDetails* details) {
  c_fatal = details && details->text ? details->text : "";
}
void TellFatalAtExit() {
  if (c_fatal.empty()) return;
  std::fprintf(stderr, "zuv-fuzz bundle: the process ends on the fatal error \"%s\"\n",
               c_fatal.c_str());
  PrintArenas();
}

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

// Whether the bundle loads as the manager loads it.
bool Loads(const char* path) {
  IZTypedObject* root = nullptr;
  const bool loaded = SUCCEEDED(ZuvLoadObject(path, &root)) && root;
  if (root) root->Release();
  return loaded;
}

// Has the manager read the bytes as section 3's bundle and uses what it
// made; whether the manager must be made again (nothing made, or the
// section still loaded).
bool Use(GraphicalResourceManager& manager, const uint8_t* data, size_t size) {
  zuvfuzz::WriteFile("demo/bundles/Bundle03.zuv", data, size);
  if (!Loads("demo/bundles/Bundle03.zuv")) return false;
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
  return handles.empty() || manager.GetBundle(3) != nullptr;
}

struct Resources {
  RenderServicesDouble render;
  ZuvPtr<ZGroup> root;
  std::unique_ptr<GraphicalResourceManager> manager;
  // A whole bundle that each new manager reads and uses once, so that what
  // a manager makes on first use and keeps (its search action and the name
  // it searched for) is there before an input's arenas are measured.
  std::string firstUse;

  Resources() {
    zuvfuzz::StartEngine();
    ZuvSetFatalErrorHandler(&RecordFatal);
    std::atexit(&TellFatalAtExit);
    firstUse = ValidBundle(true);
    {
      // Sections 1 and 2, which Init loads: 1 is empty, 2 holds the
      // animated model of kSettle. (The folder is the engine's storage
      // while it lives: the manager reads the work folder once it is gone.)
      GameDataFolder folder;
      folder.WriteMeshEffects();
      BundleBuilder().Save(folder, 1);
      BundleBuilder two;
      two.AddModel("Graphs\\settle.zuv", MakeAnimatedModel(), MakeSpinClips());
      two.Save(folder, 2);
      for (const char* name : {"ZEF/UNOZ.zef", "ZEF/FILTER.zef", "demo/bundles/Bundle01.zuv",
                               "demo/bundles/Bundle02.zuv"}) {
        std::ifstream in(folder.Path() + "/" + name, std::ios::binary);
        zuvfuzz::WriteFile(name, std::string(std::istreambuf_iterator<char>(in),
                                             std::istreambuf_iterator<char>()));
      }
    }
    Renew();
  }

  // The manager's clone action keeps the copy it made last (an animated
  // model's instance graph) until it makes the next: a copy of section 2's
  // model, made and let go after each input, takes the place of the
  // input's, so that what the manager keeps is the same after every input.
  // Then the engine's resource manager collects what the input offered it.
  void Settle() {
    int32_t handle = -1;
    if (!manager->CreateInstance(kSettle, &handle)) Abort("no instance of section 2's model was made");
    manager->DeleteInstance(handle);
    zuvfuzz::ResourceManager()->Collect();
  }

  // A manager as the game starts one, over a root of its own.
  void Renew() {
    g_GraphicalResourceManager = nullptr;
    manager.reset();
    root = ZuvPtr<ZGroup>(ZuvCreateContainer<ZGroup>());
    manager = std::make_unique<GraphicalResourceManager>(kCatalogue);
    g_GraphicalResourceManager = manager.get();
    if (!manager->Init(root, &render.services, nullptr))
      Abort("the graphical resource manager did not start (its first sections did not load)");
    int32_t handle = -1;
    if (manager->CreateInstance(kMissingSectionNode, &handle))  // section 4 has no bundle
      Abort("an instance of section 4, which has no bundle, was made");
    if (Use(*manager, reinterpret_cast<const uint8_t*>(firstUse.data()), firstUse.size()))
      Abort("the manager did not use a whole bundle of section 3");
    Settle();
    c_fatal.clear();
  }
};

Resources& TheResources() {
  static Resources* c_resources = new Resources;  // lives as long as the process
  return *c_resources;
}

// Ends the run when the pass kept busy blocks of an arena that were free
// before it.
void CheckArenas(const ArenaBlocks& before) {
  const ArenaBlocks after;
  if (after == before) return;
  const ArenaUse ArenaBlocks::*uses[] = {&ArenaBlocks::strings, &ArenaBlocks::containers,
                                         &ArenaBlocks::arrays};
  char why[256] = "the input changed the arenas' busy blocks";
  for (size_t i = 0; i < 3; ++i) {
    const ArenaUse& was = before.*uses[i];
    const ArenaUse& is = after.*uses[i];
    if (was == is) continue;
    std::snprintf(why, sizeof why,
                  "the '%s' arena had %u busy blocks (%zu bytes) before the input's second pass "
                  "and %u (%zu bytes) after it: the input's load kept memory",
                  kArenas[i], was.blocks, was.bytes, is.blocks, is.bytes);
    break;
  }
  Abort(why);
}

// One pass of the input: the manager reads and uses it, then settles.
void Pass(Resources& resources, const uint8_t* data, size_t size) {
  if (Use(*resources.manager, data, size)) resources.Renew();
  resources.Settle();
  c_fatal.clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Resources& resources = TheResources();
  const ArenaBlocks before;
  Pass(resources, data, size);
  if (ArenaBlocks() == before) return 0;
  const ArenaBlocks again;
  Pass(resources, data, size);
  CheckArenas(again);
  return 0;
}

zuvfuzz::Seeds ZuvFuzzSeeds() {
  TheResources();
  return {{"section.zuv", ValidBundle(true)}, {"no-clips.zuv", ValidBundle(false)}};
}
