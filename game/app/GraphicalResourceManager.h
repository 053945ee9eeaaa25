// GraphicalResourceManager: the game's only road to the scene graph. Every
// picture, model, sprite and special mesh the game shows is a resource of
// the catalogue (ResourceCatalogue.h); the game creates instances of
// resources by id, gets a 32-bit handle back and names the instance by it
// from then on (IGraphicalResources).
//
// Resources come in sections (bits 16-23 of the id), loaded and unloaded
// together from one bundle file each, "demo/bundles/BundleNN.zuv": an
// object archive whose root is a graph set holding the section's prepared
// entries under their catalogue file names. Sections 2 and 1 load at Init
// and stay; sections 3 to 15 unload as soon as their last instance is
// deleted (SetSectionAutoUnload changes that), and any section loads again
// on demand when one of its resources is asked for.
//
// Instances live in a pool of 4096 slots (0 and 4095 are never used); a
// handle is slot | use counter << 12, so that a handle of a deleted
// instance is refused ("stale") by every operation, which logs its own
// not-found line and changes nothing. A graph-like instance owns a group
// with a transform under the root node; all instances of a bitmap are items
// of the bitmap's one sprite set.
//
// Instances are moved, turned, scaled, hidden and coloured by handle
// (GraphicalResourcePlacement.cpp); animated models play clips by name on
// the manager's one animation clock, which Update advances once a frame,
// and instances hang under named nodes of others
// (GraphicalResourceAnimation.cpp); the water, the divider and the screen
// filters are meshes built in code (GraphicalResourceMeshes.cpp). Instances
// of a model without a clip library share its one graph, and so its
// colour; an animated model's instances each colour their own clone.
//
// Render bins, depth state and bitmap offsets are settings of a resource,
// kept in its record and applied again whenever its section loads, so the
// game sets them once. Clone rows give a second id to the data of a bitmap
// or a full-screen picture, with settings and instances of their own.
//
// Owned by the application, which sets g_GraphicalResourceManager to it;
// main thread only.
//
// Changes from the original design (a fault mended or a safer form each):
// - A section whose bundle cannot be read leaves its resources unloaded,
//   and CreateInstance of one of them then fails with "*** Unable to create
//   instance - section %d could not be loaded ( 0x%.8x )" and leaves the
//   handle as it was, instead of building an instance from a missing graph.
// - Bundles are outside data: an entry of the wrong kind (a bitmap that is
//   not a shape with a sprite set, a picture that is not a bin selector, a
//   model that is not a graph set) is logged ("*** Bundle entry '%s' of
//   section %d is not ...") and its record stays unloaded; a frame size of
//   0 or a missing image gives no frames instead of a division by zero. The
//   two fatal errors for a name missing from a bundle and for a root that
//   is not a graph set are kept: they mark a damaged installation.
// - Settings are re-applied after a section load to the records that did
//   load only (a record that failed would load the section again from its
//   own re-application, without end).
// - Each problem is logged once a run: a section whose bundle cannot be
//   read logs its failure once and is not read again until the next start,
//   and each missing resource or refused handle logs its line once per
//   operation (asked for every frame, they flooded the log).
// - A bundle of play that is missing or cannot be read is named on standard
//   error and in the log with where it was looked for, once a run: at
//   start-up for those missing then (ReportMissingBundles), else when its
//   section is first asked for; only the log said it, and a round started
//   without its wall and nobody knew why.
// - SetBitmapOffset applies to bitmaps only (it moved a model's own core).
// - A section load whose compaction of the "MField" arena finds no room
//   for a block's copy fails, giving back what it built and its bundle,
//   instead of the process ending with the arena's out-of-memory error.
// - A bundle whose strings, objects or arrays the arenas cannot hold now
//   (its read fails with E_OUTOFMEMORY) fails the section's load with
//   "*** Section %d not loaded - its bundle does not fit the arenas", not
//   marked unreadable for the run; standard error names it once.
// - A section whose bundle did not fit (its read, or the compaction after
//   it) is not loaded on demand again until a section has been unloaded
//   (LoadSection itself still tries): retried at every request, a bundle
//   too big for the arenas was read over a hundred times in one frame.
// - Sections outside 0 to 255 (254 for the section flags) are refused.
// - A bitmap whose bundle set already holds items marks every item-bit
//   word up to a new item, so that an item given back is found again.
// - Init runs once; a second call changes nothing.
// - SetupShadingEffects, which runs after every creation of the display,
//   also gives the current resolve action the effect folder "ZEF\" and
//   hands it to the mesh helper (the plain design does both once, in Init,
//   so meshes and filters built after a display toggle found no effect file
//   and the helper kept the first renderer alive).
// - The root's children array, sized for 2048 instances at Init, doubles
//   its room when it is full: grown one element at a time, a few thousand
//   instances exhausted the array arena.
// - IsAnimationFinished answers true for an instance without a scheduler
//   (a model without clips, a bitmap): callers poll it until it is true.
//   The other clip operations answer false there, and those that name a
//   clip log "*** Animation not found (" as for a name the library lacks.
// - SetColour on a model applies the colour given (it wrote (1, 0, 0, 0))
//   to the first material's four colours; a material shared with other
//   graphs, or an animated instance's material that its resource holds,
//   is replaced in place by a copy of its own first.
// - A deleted instance is forgotten as a link target, and the walk to a
//   link root stops at a freed slot and after 64 steps: a slot reused by a
//   new instance no longer leads the walk astray. A group cannot hang
//   below itself, and a node found that cannot hold children is refused
//   like one not found.
// - A linked group hidden or shown changes places with its hide selector
//   under its node, not in the root (it would be drawn twice).
// - SetWaterHeights takes the grid's length and refuses a grid shorter
//   than the water's with a line (it read rows x columns floats blindly).
// - Only the layered water is built (the program's water mode stays 0).
// - The divider is built closed from 200 to -200 (any layout the first
//   SetDividerPositions replaces); a mesh texture that cannot be read is
//   logged ("*** Failed to load texture : ") and the mesh goes without.
// - The preparation of a sheet lays its frame table out by whole counts
//   (rows from the top, frames from the left), so that it holds exactly
//   the frames the section loader counts; stepping by float fractions gave
//   one frame more or fewer for some sizes.
// - A prepared picture's 4 x 3 tiles of 160 x 160 pixels are quads in
//   reading order from the top left, their corners in picture pixels
//   centred on the picture; a picture smaller than 640 x 480 leaves the
//   tiles it lacks untextured and says so, and one that cannot be read logs
//   "*** Failed to load picture : " with its name. The picture's outer tiles
//   reach 96 picture pixels beyond its edge, their texture coordinates
//   beyond 0 and 1 in step (clamped, so the edge pixels fill the margin):
//   the menus' backdrop fell short of the view, which tilts as the focus
//   moves, and the clear colour showed at the menus' edges.
// - Kept as designed, though worth knowing: both depth-write attributes
//   switch depth writes off (SetDepthWrite(true) leaves a bitmap without
//   them); growing the bundle array to a lower section releases the bundles
//   of higher sections while their resources stay loaded; the instance
//   counter of a slot wraps after 2^20 uses with a warning, after which a
//   handle that old would match again; GetTransform gives the matrix of the
//   last scene update, not the values set since; a target's deletion leaves
//   what hangs on its nodes hanging there (undrawn) until it is detached.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "IZOptimizeAttributesAction.h"
#include "ZAnimClipLibrary.h"
#include "ZAnimInstance.h"
#include "ZAnimScheduler.h"
#include "ZAttribute.h"
#include "ZBinSelector.h"
#include "ZCloneAction.h"
#include "ZCustomizeTexturesAction.h"
#include "ZFlattenAction.h"
#include "ZGatherSceneAction.h"
#include "ZGraphSet.h"
#include "ZInitTransparencyAction.h"
#include "ZMatrix.h"
#include "ZNode.h"
#include "ZScene.h"
#include "ZSearchAction.h"
#include "ZShape.h"
#include "ZSpriteSet.h"
#include "ZTextureStage.h"
#include "ZUpdateTransparencyAction.h"
#include "ZVerifyAction.h"
#include "ZuvGuid.h"
#include "ZuvPtr.h"
#include "app/ZEFShadingEffects.h"
#include "app/IGraphicalResources.h"
#include "app/ResourceCatalogue.h"

class ZUVShadedGeomHelper;
struct RenderServices;

// The bundle-building switch: on, the preparation operations file what they
// make in the section's bundle instead of finishing it for the device. Off
// in the game; the demo data's bundle builder turns it on.
extern bool g_BuildingBundles;

class GraphicalResourceManager : public IGraphicalResources {
 public:
  static constexpr int kPoolSize = 4096;
  static constexpr int kSectionCount = 255;  // sections 0 to 254 keep counts and flags
  static constexpr int kBucketCount = 63;
  static constexpr int kDefaultOpaqueBin = 10;
  static constexpr int kDefaultTransparentBin = 11;
  // The folder of the bundle files, in the default storage.
  static constexpr const char* kBundleFolder = "demo/bundles/";
  // The sections Init loads, in this order; they stay for the whole run.
  static constexpr int kFirstStartSection = 2;
  static constexpr int kSecondStartSection = 1;
  static constexpr bool IsStartSection(int section) {
    return section == kFirstStartSection || section == kSecondStartSection;
  }
  // The bundle file of a section: "demo/bundles/Bundle09.zuv".
  static std::string BundlePath(int section);
  // The sections that rows of a catalogue belong to, in ascending order.
  static std::vector<int> CatalogueSections(const ResourceDefinition* catalogue);

  // One per catalogue row, kept sorted by resource id.
  struct ResourceRecord {
    uint8_t loaded = 0;
    uint32_t resourceId = 0;
    int32_t catalogueRow = 0;
    // The row's type; a clone holds its original's type while loaded.
    uint32_t type = 0;
    // The model's geometry graph (type 0), the built mesh (2, 3, 5), the
    // picture's bin selector (4), the empty node (6); for a bitmap the
    // group that carries its offset.
    ZuvPtr<ZContainer> graph;
    ZuvPtr<ZAnimClipLibrary> clipLibrary;
    int32_t frameCount = 0;
    // A bitmap's shape, or the bin selector that wraps it after SetBin.
    ZuvPtr<ZContainer> spriteNode;
    // One bit per item of a bitmap's sprite set; a set bit is in use.
    std::vector<uint32_t> itemBits;
    int32_t opaqueBin = kDefaultOpaqueBin;
    int32_t transparentBin = kDefaultTransparentBin;
    uint8_t depthWrite = 1;
    uint8_t depthCheck = 1;
    ZVector3 bitmapOffset{0.0f, 0.0f, 0.0f};
    uint8_t isClone = 0;
  };

  // One slot of the instance pool.
  struct InstanceRecord {
    int32_t resource = -1;  // position in the resource array; -1: free
    int32_t catalogueRow = -1;
    uint32_t handle = 0xFFFFFFFFu;
    uint32_t counter = 1;  // 20 bits; survives a delete
    ZuvPtr<ZGroup> group;
    ZuvPtr<IZAnimInstance> animInstance;
    ZuvPtr<IZAnimScheduler> scheduler;
    ZuvPtr<ZBinSelector> hideSelector;
    int32_t item = -1;
    ZuvPtr<ZSpriteSet> spriteSet;
    ZuvPtr<ZNode> linkParent;
    InstanceRecord* linkTarget = nullptr;  // not owned
    ZuvPtr<IZScene> linkScene;
    ZuvPtr<ZProxy> linkProxy;
    ZuvPtr<ZGroup> linkRoot;
    ZuvPtr<ZMatrix> linkMatrix;
    // The copy of its model's first material that SetColour gave an
    // animated instance's own clone (the original stays shared).
    ZuvPtr<ZMaterial> ownMaterial;
    ZVector3 rotation{0.0f, 0.0f, 0.0f};
    ZVector3 scale{1.0f, 1.0f, 1.0f};
    ZVector3 position{0.0f, 0.0f, 0.0f};
    uint8_t visible = 1;
  };

  // The catalogue the manager is built over: the game's, or a table of a
  // test's own (ended by a row of type kResourceEnd; the table is not
  // copied and must outlive the manager).
  explicit GraphicalResourceManager(const ResourceDefinition* catalogue = g_ResourceCatalogue);
  ~GraphicalResourceManager() override;
  GraphicalResourceManager(const GraphicalResourceManager&) = delete;
  GraphicalResourceManager& operator=(const GraphicalResourceManager&) = delete;

  // Start-up, once: keeps the root (with a reference), the render services
  // record (a pointer: the application refills it) and the application's
  // attribute-sharing action (null: nothing is shared); makes the shading
  // effects and the shading texture, builds the records and their index,
  // and loads sections 2 and 1. True when both loaded; a second call
  // changes nothing and answers false.
  bool Init(ZGroup* root, RenderServices* services, IZOptimizeAttributesAction* attributeSharing);
  // Hands the current render objects to the shading effects, the effect
  // folder to the current resolve action and that action to the mesh
  // helper; also after the display has been made anew. Nothing before Init.
  void SetupShadingEffects();

  // The resource's position in the sorted records; false and -1 when the
  // id is not in the catalogue.
  bool FindResource(uint32_t resourceId, int32_t* position) const;
  // Reads the section's bundle when it is not in memory and builds every
  // resource of the section that is not loaded. False when the bundle
  // cannot be read or a resource could not be built, and when the
  // compaction of the "MField" arena before or after the build finds the
  // arena full: then the resources this load built go again with the
  // bundle, and "*** Section %d not loaded - the MField arena is full" is
  // logged once a run.
  bool LoadSection(int section);
  // Drops the section's bundle and every loaded resource of the section.
  // A section whose bundle did not fit the arenas loads on demand again
  // after it.
  void UnloadSection(int section);
  // Names on standard error and in the log each bundle of the catalogue's
  // sections of play (all but the start-up ones) that is not there, once a
  // run (ReadBundle does not name it again). The application calls it once
  // the start-up sections are in.
  void ReportMissingBundles();
  // Builds a clone row from its original (at the section load).
  bool InitializeClone(int32_t catalogueRow, ResourceRecord* clone);

  // Bundle entries made from the catalogue row's own file instead of a
  // bundle (GraphicalResourceManagerPrepare.cpp): a model's graph set (type
  // 0), a bitmap's sprite shape (type 1) and a full-screen picture's partly
  // built tiles (type 4). With g_BuildingBundles on each files its result
  // in the section's bundle under the file name, where the section loader
  // looks for it. The record is not marked loaded. False when the file
  // cannot be used (logged).
  bool PrepareModel(int32_t catalogueRow, ResourceRecord* record);
  bool PrepareBitmap(int32_t catalogueRow, ResourceRecord* record);
  bool PrepareBackdrop(int32_t catalogueRow, ResourceRecord* record);
  // The preparation of the resource's type (0, 1 or 4) for its record;
  // false for an id the catalogue lacks or another type. Records exist
  // after Init.
  bool PrepareResource(uint32_t resourceId);

  // The census of live instances per resource, most first, in the log.
  void DumpInstanceCounts() override;
  // Shutdown: reports instances still live ("*** Some resources have not
  // been released (" ...), releases them, unloads sections 2 and 1 and
  // drops every resource and the manager's objects. The manager serves
  // nothing afterwards.
  void ReleaseAll();

  // --- IGraphicalResources ---
  bool CreateInstance(uint32_t resourceId, int32_t* handle) override;
  void DeleteInstance(int32_t handle) override;
  bool IsValidHandle(int32_t handle) override;
  bool SetBin(uint32_t resourceId, int bin) override;
  bool SetBin(uint32_t resourceId, int opaqueBin, int transparentBin) override;
  bool SetDepthWrite(uint32_t resourceId, bool enable) override;
  bool SetDepthCheck(uint32_t resourceId, bool enable) override;
  bool SetBitmapOffset(uint32_t resourceId, const ZVector3& offset) override;
  void SetSectionAutoUnload(int section, bool autoUnload) override;
  bool IsSectionEmpty(int section) override;

  // Placement, visibility and colour (GraphicalResourcePlacement.cpp).
  // Graph-like instances move their group's transform (positions x 0.1
  // into the scene); bitmap instances write their item of the sprite set.
  bool SetPosition(int32_t handle, const ZVector3& position) override;
  bool SetRotation(int32_t handle, const ZVector3& angles) override;
  bool SetScale(int32_t handle, const ZVector3& scale) override;
  bool SetScale(int32_t handle, float scale) override;
  bool SetColour(int32_t handle, const uint8_t* rgba) override;
  bool SetAllItems(int32_t handle, const ZVector3* position, const ZVector3* angles,
                   const ZVector3* scale, const uint8_t* rgba) override;
  bool SetVisible(int32_t handle, bool visible) override;
  bool SetFrame(int32_t handle, uint8_t frame) override;
  bool SetTransform(int32_t handle, const ZMatrix43& transform) override;
  bool GetTransform(int32_t handle, ZMatrix43* transform) override;
  bool SetDrawCharMode(int flag, int value) override;
  // The 3 x 3 part of the group's matrix, its translation kept (a bitmap:
  // nothing, true).
  bool SetRotationMatrix(int32_t handle, const ZMatrix3& rotation);
  // The group's whole matrix (translation in scene units); a bitmap item
  // takes the angle about the view axis, the size and the position (x 0.1)
  // of the matrix.
  bool SetMatrix(int32_t handle, const ZMatrix43& matrix);

  // Clip animation and linked instances (GraphicalResourceAnimation.cpp).
  bool PlayAnimation(int32_t handle, const char* clip, int32_t* animation, float rate,
                     float blend) override;
  bool PlayAnimationAtGameTime(int32_t handle, const char* clip, int32_t* animation, float rate,
                               float blend) override;
  bool IsAnimationFinished(int32_t handle, int32_t animation) override;
  bool StopAnimation(int32_t handle, int32_t animation) override;
  bool SetAnimationTimeAndWeight(int32_t handle, const char* clip, float time,
                                 float weight) override;
  bool ConnectInstances(int32_t child, int32_t parent, const char* nodeName) override;
  bool IsConnected(int32_t handle);
  // Once a frame after the world update (and once with 0 at start-up):
  // advances the animation clock while something plays, updates every
  // scheduler and moves the bitmap items linked to nodes after them.
  void Update(uint32_t frameMs);

  // The divider and the water meshes (GraphicalResourceMeshes.cpp).
  bool SetDividerPositions(int32_t handle, float top, float gapTop, float gapBottom,
                           float bottom) override;
  bool GetWaterDimensions(int32_t handle, uint16_t* columns, uint16_t* rows) override;
  bool GetPhysicalWaterDimensions(int32_t handle, float* width, float* depth) override;
  bool SetWaterHeights(int32_t handle, const float* heights, uint32_t count,
                       float offset) override;
  bool SetGradient(int32_t handle, uint32_t bitmapId) override;

  // --- Inspection (tests and diagnostics) ---
  bool IsInitialised() const { return m_initialised; }
  int32_t GetResourceCount() const { return static_cast<int32_t>(m_resources.size()); }
  // The record at a position of the sorted array, or null.
  const ResourceRecord* GetResource(int32_t position) const;
  // The record of an id, or null.
  const ResourceRecord* FindRecord(uint32_t resourceId) const;
  // The slot of a valid handle, or null.
  const InstanceRecord* GetInstance(int32_t handle) const;
  int32_t GetLiveCount(int section) const;
  bool IsSectionAutoUnload(int section) const;
  // The section's bundle while it is in memory (no reference added).
  IZGraphSet* GetBundle(int section) const;
  ZGroup* GetRoot() const { return m_root.Get(); }
  // The helper that builds the water and the divider (null before Init).
  ZUVShadedGeomHelper* GetShadedHelper() const { return m_shadedHelper.get(); }
  // The eight shared render attributes, in this order.
  enum SharedAttribute {
    kDepthTestOn,
    kLightingOff,
    kAlphaTest,
    kAlphaBlend,
    kNoCulling,
    kDepthWriteOff,
    kDepthWriteOn,
    kDepthTestOff,
    kSharedAttributeCount
  };
  ZAttribute* GetSharedAttribute(SharedAttribute which) const;
  IZEFSkin* GetSkin() const { return m_skin.Get(); }
  IZEFNormSkin* GetNormSkin() const { return m_normSkin.Get(); }
  IZEFToonCalc* GetToonCalc() const { return m_toonCalc.Get(); }
  IZEFManualShading* GetManualShading() const { return m_manualShading.Get(); }
  ZTextureMap* GetShadingTexture() const { return m_shadingTexture.Get(); }
  // The schedulers of the live animated instances, in creation order.
  size_t GetSchedulerCount() const { return m_schedulers.size(); }
  // The animation clock (seconds): 0 while nothing plays.
  float GetAnimationClock() const { return m_animationClock; }
  // The bitmap items linked to nodes, in the order they were linked.
  size_t GetLinkedItemCount() const { return m_linkedItems.size(); }

 private:
  // What the builders need of a catalogue row.
  const ResourceDefinition& Row(int32_t catalogueRow) const { return m_catalogue[catalogueRow]; }
  ResourceRecord* Record(uint32_t resourceId);
  void BuildRecords();
  void BuildIndex();
  // Reads the section's bundle into the bundle array; false when it cannot
  // be read.
  bool ReadBundle(int section);
  // Why a bundle of play could not be used.
  enum class BundleProblem { kMissing, kUnreadable, kTooBig };
  // The line on standard error and in the log for a bundle of play that is
  // missing, cannot be read or does not fit the arenas; once a section.
  void NameBundle(int section, BundleProblem problem);
  // A load of the section failed for want of arena room: named (a section
  // of play), and not loaded on demand again until a section is unloaded.
  void BundleDoesNotFit(int section);

  // The builders by type; each marks the record loaded when it succeeds.
  bool BuildResource(ResourceRecord* record, IZGraphSet* bundle, int section);
  bool BuildModel(ResourceRecord* record, IZGraphSet* bundle, int section);
  bool BuildBitmap(ResourceRecord* record, IZGraphSet* bundle, int section);
  bool BuildFullScreen(ResourceRecord* record, IZGraphSet* bundle, int section);
  bool BuildNode(ResourceRecord* record);
  // The meshes built in code (GraphicalResourceMeshes.cpp).
  bool BuildWater(ResourceRecord* record);
  bool BuildDivider(ResourceRecord* record);
  bool BuildFilter(ResourceRecord* record);
  // The bundle's entry of that kind and name with a reference; the fatal
  // error when it is missing (null if the handler lets the program go on).
  ZuvPtr<IZTypedObject> FindEntry(IZGraphSet* bundle, const GUID& kind, const char* name,
                                  int section);
  // The bundle's geometry entry of that name as a container (the fatal
  // error when it is missing; null when it is not a container).
  ZuvPtr<ZContainer> GeometryEntry(IZGraphSet* bundle, const char* name, int section);
  // Logs an entry of the wrong kind ("*** Bundle entry ... is not <what>");
  // false.
  static bool DamagedEntry(const char* name, int section, const char* what);
  // A new group whose core is a transform at rest (no move, no turn, scale
  // 1).
  static ZuvPtr<ZGroup> NewTransformGroup();
  // Shares the attributes of a graph that comes from a bundle.
  void ShareAttributes(ZContainer* graph);
  // Applies the saved bins, depth flags and offset of the section's loaded
  // records again.
  void ReapplySettings(int section);
  // Drops a loaded record's graph, sprite node, clip library and items (a
  // clone row becomes a clone row again).
  void UnloadRecord(ResourceRecord* record);
  // The end of a load whose array arena compaction found the arena full:
  // the records it built are unloaded and the bundle released; false.
  bool ArrayArenaFull(int section, const std::vector<ResourceRecord*>& built);

  bool IsValid(uint32_t handle) const;
  // True the first time a problem (its line, with what it names) is met
  // this run; later meetings are not logged again. Past kMaxReports
  // problems one line says so and nothing more is logged.
  bool FirstReport(const std::string& problem);
  static constexpr size_t kMaxReports = 4096;
  // The live slot of a handle, or null after logging the line (once per
  // line and handle).
  InstanceRecord* LiveInstance(int32_t handle, const char* notFoundLine);
  // Resets a slot (the counter is kept by the caller when it must be).
  void ResetSlot(InstanceRecord* slot);
  // The pieces CreateInstance builds.
  void BuildGroup(InstanceRecord* slot, ResourceRecord* resource, uint32_t handle);
  void BuildSpriteItem(InstanceRecord* slot, ResourceRecord* resource);
  // The sprite set of a bitmap resource (through a bin selector).
  ZSpriteSet* SpriteSetOf(const ResourceRecord* resource) const;
  // The bitmap's shape (through a bin selector), or null.
  ZShape* ShapeOf(const ResourceRecord* resource) const;
  // Puts the new node at the old one's place among the root's children (or
  // another parent's); false when the old one is not there.
  static bool ReplaceChild(ZInteriorNode* parent, ZContainer* old, ZContainer* replacement);
  static void RemoveChild(ZInteriorNode* parent, ZContainer* child);
  static void AppendChild(ZInteriorNode* parent, ZContainer* child);
  // Makes the parent's children array hold room elements without growing.
  static void ReserveChildren(ZInteriorNode* parent, uint32_t room);

  // Makes the array hold at least n elements, the new ones equal to value.
  template <class T>
  static void FillTo(ZMField<T>& field, uint32_t n, const T& value) {
    const uint32_t old = field.GetCount();
    if (old >= n) return;
    T* data = field.Edit(n);
    for (uint32_t i = old; i < n; ++i) data[i] = value;
  }

  // --- Placement (GraphicalResourcePlacement.cpp) ---
  // A bitmap instance: an item of its resource's sprite set.
  static bool IsItem(const InstanceRecord* slot) { return slot->spriteSet && slot->item >= 0; }
  uint32_t TypeOf(const InstanceRecord* slot) const { return m_resources[slot->resource].type; }
  // The transform of the instance's group, or null (no group).
  static ZTransform* TransformOf(const InstanceRecord* slot);
  // What stands for the group among its parent's children (the hide
  // selector while hidden), and that parent (the link node while linked,
  // else the root).
  static ZContainer* PlacedNode(const InstanceRecord* slot);
  ZInteriorNode* PlacementParent(const InstanceRecord* slot) const;
  // The single operations after the handle test (SetAllItems, Update).
  bool ApplyPosition(InstanceRecord* slot, const ZVector3& position);
  bool ApplyRotation(InstanceRecord* slot, const ZVector3& angles);
  bool ApplyScale(InstanceRecord* slot, const ZVector3& scale);
  bool ApplyColour(InstanceRecord* slot, const uint8_t* rgba);
  bool ApplyMatrix(InstanceRecord* slot, const ZMatrix43& matrix);
  bool ApplyVisible(InstanceRecord* slot, bool show);
  bool ReadTransform(InstanceRecord* slot, ZMatrix43* transform);
  bool ColourModel(InstanceRecord* slot, const uint8_t* rgba);
  bool ColourFilter(InstanceRecord* slot, const uint8_t* rgba);
  // The shape the instance's group holds first (through a bin selector),
  // or null.
  static ZShape* FirstShape(const InstanceRecord* slot);

  // --- Animation and links (GraphicalResourceAnimation.cpp) ---
  // The index of the clip named so in the instance's clip library; false
  // after "*** Animation not found (" when there is none.
  bool FindClip(InstanceRecord* slot, const char* name, uint32_t* clip);
  bool StartClip(InstanceRecord* slot, const char* name, int32_t* animation, float rate,
                 float blend, bool atGameTime);
  void Detach(InstanceRecord* slot);
  void Attach(InstanceRecord* slot, InstanceRecord* target, ZInteriorNode* node);
  // The group at the top of the target's chain of links; null when the
  // chain leads back to the source (a group cannot hang below itself).
  ZGroup* LinkRootOf(InstanceRecord* target, const InstanceRecord* source) const;
  // The world matrix of a linked instance's proxy (scene units).
  bool LinkWorldMatrix(InstanceRecord* slot, ZMatrix43* matrix);
  // Forgets every link target that is the freed slot.
  void ForgetLinkTarget(const InstanceRecord* freed);

  // --- Meshes (GraphicalResourceMeshes.cpp) ---
  // The shape of layer 0 to 2 of a water instance, or null.
  static ZShape* WaterLayer(const InstanceRecord* slot, int layer);
  // A texture map of the image file (null after a log line when the image
  // cannot be read).
  ZuvPtr<ZOglTextureMap> LoadTextureMap(const char* file, uint32_t blend);

  // The setters' common start: the record of an id, loading its section
  // when needed; null after logging the function's not-found line.
  ResourceRecord* RecordForSetting(uint32_t resourceId, const char* function, bool loadOnDemand);
  bool ApplyDepthAttribute(ResourceRecord* record, bool write, bool enable);
  void LoadOnDemand(uint32_t resourceId);
  void ReleaseObjects();
  // The section's bundle for building, made when the section has none
  // (growing the bundle array, never shrinking it).
  IZGraphSet* BuildingBundle(int section);

  const ResourceDefinition* m_catalogue;
  bool m_initialised = false;
  bool m_released = false;

  // Records, their index and the sections.
  std::vector<ResourceRecord> m_resources;
  std::array<uint16_t, kBucketCount> m_bucketStart{};
  std::array<uint16_t, kBucketCount> m_bucketCount{};
  std::vector<uint32_t> m_keys;
  std::vector<uint16_t> m_values;
  std::array<int32_t, kSectionCount> m_liveCount{};
  std::array<uint8_t, kSectionCount> m_autoUnload{};
  std::vector<ZuvPtr<IZGraphSet>> m_bundles;
  // Sections whose bundle could not be read this run: not tried again.
  std::array<uint8_t, 256> m_bundleFailed{};
  // Counts the section unloads, which give arena room back.
  uint32_t m_unloads = 0;
  // For a section whose bundle did not fit the arenas: m_unloads at that
  // time plus one (0: none); on demand it waits while that still holds.
  std::array<uint32_t, 256> m_didNotFitAt{};
  // Sections whose bundle standard error has named this run.
  std::array<uint8_t, 256> m_bundleNamed{};
  std::unordered_set<std::string> m_reported;

  // The instance pool and its free list (0xFFFF ends it).
  std::unique_ptr<InstanceRecord[]> m_pool;
  std::unique_ptr<uint16_t[]> m_next;
  uint16_t m_freeHead = 0xFFFF;
  std::vector<ZuvPtr<IZAnimScheduler>> m_schedulers;
  float m_animationClock = 0.0f;
  // The bitmap items linked to nodes of other instances (their slots).
  std::vector<InstanceRecord*> m_linkedItems;

  // Objects of the manager's whole life.
  ZuvPtr<ZGroup> m_root;
  RenderServices* m_services = nullptr;
  ZuvPtr<IZOptimizeAttributesAction> m_attributeSharing;
  ZuvPtr<IZCloneAction> m_cloneAction;
  ZuvPtr<IZGatherSceneAction> m_gatherAction;
  ZuvPtr<IZVerifyAction> m_verifyAction;
  ZuvPtr<IZInitTransparencyAction> m_initTransparency;
  ZuvPtr<IZUpdateTransparencyAction> m_updateTransparency;
  ZuvPtr<IZSearchAction> m_searchAction;
  std::array<ZuvPtr<ZAttribute>, kSharedAttributeCount> m_sharedAttributes;
  ZuvPtr<IZEFSkin> m_skin;
  ZuvPtr<IZEFNormSkin> m_normSkin;
  ZuvPtr<IZEFToonCalc> m_toonCalc;
  ZuvPtr<IZEFManualShading> m_manualShading;
  std::unique_ptr<ZUVShadedGeomHelper> m_shadedHelper;
  ZuvPtr<ZTextureMap> m_shadingTexture;
  // The model preparation's actions, made on first use.
  ZuvPtr<IZCustomizeTexturesAction> m_customizeTextures;
  ZuvPtr<IZFlattenAction> m_flatten;
};
