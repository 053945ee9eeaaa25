/*
 * Builds the game's bundle files by running GraphicalResourceManager with g_BuildingBundles set
 * over every graph, bitmap and full-screen row of g_ResourceCatalogue, then saves each non-empty
 * section's graph set. The order matters: the bundle folder is emptied first, three renderer
 * actions are made by class id and handed to a RenderServices record, the manager starts over an
 * empty root, each missing row is prepared into its section's bundle, and sections 0 to 255 are
 * saved. The manager is released inside the switched-on block, and the services are cleared after
 * it. A failure stops both loops through `written` and leaves its message in `error`.
 */
#include "BundleWriter.h"

#include <cstdio>
#include <filesystem>

#include "IZD3DCompileAction.h"
#include "IZD3DResolveZUVShadersAction.h"
#include "IZObjectStream.h"
#include "IZOptimizeAttributesAction.h"
#include "app/EngineObjects.h"
#include "app/GraphicalResourceManager.h"
#include "app/RenderServices.h"

namespace {

// Turns the switch on for the builder's life.
struct BuildingBundles {
  // Scoped so that the flag goes back off when the block ends, before services.Clear(), whichever
  // way the loops end.
  BuildingBundles() { g_BuildingBundles = true; }
  ~BuildingBundles() { g_BuildingBundles = false; }
};

// The kind FindByName looks under: a graph set for model rows, a geometry graph for bitmap and
// full-screen rows.
const GUID& EntryKind(uint32_t type) {
  return type == kResourceGraph ? kGraphSetKindGraphSet : kGraphSetKindGeometryGraph;
}

}  // namespace

bool WriteBundles(std::string* error) {
  // Bundles of an earlier run would be loaded by the manager's start-up.
  std::error_code ignored;
  // Errors are ignored here: a folder that does not exist yet is the normal first run.
  std::filesystem::remove_all("demo/bundles", ignored);
  std::filesystem::create_directories("demo/bundles", ignored);

  auto compile =
      CreateByClassId<IZD3DCompileAction>(CLSID_ZD3DCompileAction, IID_IZD3DCompileAction);
  auto resolve = CreateByClassId<IZD3DResolveZUVShadersAction>(CLSID_ZD3DResolveZUVShadersAction,
                                                               IID_IZD3DResolveZUVShadersAction);
  auto sharing = CreateByClassId<IZOptimizeAttributesAction>(CLSID_ZOptimizeAttributesAction,
                                                             IID_IZOptimizeAttributesAction);
  // All three actions are needed; the run ends with the bundle folder already emptied and nothing
  // prepared.
  if (!compile || !resolve || !sharing) {
    if (error) *error = "the renderer's actions cannot be made (is ZRenderDLL in the home's bin?)";
    return false;
  }
  RenderServices services;
  // Only compile and resolve are given; the two other slots stay null.
  services.Set(compile.Get(), resolve.Get(), nullptr, nullptr);
  bool written = true;
  {
    BuildingBundles building;
    ZuvPtr<ZGroup> root = MakeContainer<ZGroup>();
    root->SetName(ZString("Root Node"));
    GraphicalResourceManager manager(g_ResourceCatalogue);
    // No bundle exists yet: the sections the start-up loads stay empty.
    manager.Init(root, &services, sharing);
    // The catalogue ends at its kResourceEnd row, and the first failed row stops the loop.
    for (int row = 0; written && g_ResourceCatalogue[row].type != kResourceEnd; ++row) {
      const ResourceDefinition& definition = g_ResourceCatalogue[row];
      if (definition.type != kResourceGraph && definition.type != kResourceBitmap &&
          definition.type != kResourceFullScreen)
        continue;
      // Rows whose file name already has an entry of the same kind in their section are skipped,
      // so a shared file is prepared once. The reference FindByName hands back is released before
      // moving on.
      if (IZGraphSet* bundle = manager.GetBundle(ResourceSection(definition.resourceId))) {
        IZTypedObject* found = nullptr;
        if (SUCCEEDED(
                bundle->FindByName(&EntryKind(definition.type), definition.fileName, &found)) &&
            found) {
          found->Release();
          continue;
        }
      }
      if (!manager.PrepareResource(definition.resourceId)) {
        if (error) {
          char id[16];
          // The id in eight hex digits, e.g. 42 gives "0x0000002a".
          std::snprintf(id, sizeof id, "0x%.8x", definition.resourceId);
          *error = std::string("cannot prepare ") + id + " (" + definition.fileName + ")";
        }
        written = false;
      }
    }
    // Sections without a bundle or with no entries get no file; the loop stops at the first file
    // that fails to save.
    for (int section = 0; written && section <= 255; ++section) {
      IZGraphSet* bundle = manager.GetBundle(section);
      if (!bundle || bundle->GetCount() == 0) continue;
      char path[64];
      // For section 7 this gives kBundleFolder followed by "Bundle07.zuv"; sections above 99 get
      // three digits.
      std::snprintf(path, sizeof path, "%sBundle%02d.zuv", GraphicalResourceManager::kBundleFolder,
                    section);
      if (FAILED(ZuvSaveObject(path, bundle))) {
        if (error) *error = std::string("cannot write ") + path;
        written = false;
      }
    }
    // Done while the building switch is still on and before the manager goes out of scope.
    manager.ReleaseAll();
  }
  // After the block, so that the manager no longer exists when the actions are taken out of the
  // record.
  services.Clear();
  return written;
}
