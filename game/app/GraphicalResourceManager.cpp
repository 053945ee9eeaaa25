// The catalogue's records, the sections and their bundles, the builders of
// the resource kinds, clones and the per-resource render settings. The
// instance pool is in GraphicalResourceInstances.cpp.
#include "app/GraphicalResourceManager.h"

#include <algorithm>
#include <cstdio>

#include "IZResolveZUVShadersAction.h"
#include "IZResourceManager.h"
#include "IZResourceRequestHandler.h"
#include "IZOptimizeAttributesAction.h"
#include "IZuvmo.h"
#include "ZAnimClipLibrary.h"
#include "ZAttribute.h"
#include "ZBinSelector.h"
#include "ZCloneAction.h"
#include "ZContainer.h"
#include "ZDrawAction.h"
#include "ZGatherSceneAction.h"
#include "ZGraphSet.h"
#include "ZInitTransparencyAction.h"
#include "ZMatrix.h"
#include "ZMemoryManager.h"
#include "ZNode.h"
#include "ZShape.h"
#include "ZSimpleShader.h"
#include "ZSpriteSet.h"
#include "ZTextureStage.h"
#include "ZUVShadedGeomHelper.h"
#include "ZUpdateTransparencyAction.h"
#include "ZVerifyAction.h"
#include "ZuvLog.h"
#include "app/EngineObjects.h"
#include "app/RenderServices.h"
#include "app/StartupDiagnosis.h"
#include "app/ZEFShadingEffects.h"

namespace {

// The draw action's parameter that SetDrawCharMode sets when its flag is 0.
constexpr uint32_t kCharParameter = ZEFCode("CHAR");
constexpr const char* kShadingTextureFile = "ZEF\\Shader.tga";
constexpr const char* kEffectFolder = "ZEF\\";
// Init reserves this many extra children on the root, and AppendChild starts doubling a parent's
// child array only once it holds this many.
constexpr int kRootReserve = 2048;

ZTextStream& Info() { return g_GlobalApp_LogContext.Info(); }
ZTextStream& Error() { return g_GlobalApp_LogContext.Error(); }

// The scene walks every child of a group by its class, so any container
// can stand among the children (the bin selectors that wrap resources do).
ZNode* AsChild(ZContainer* container) { return reinterpret_cast<ZNode*>(container); }

}  // namespace

// --- Construction --------------------------------------------------------------------

GraphicalResourceManager::GraphicalResourceManager(const ResourceDefinition* catalogue)
    : m_catalogue(catalogue),
      m_pool(new InstanceRecord[kPoolSize]),
      m_next(new uint16_t[kPoolSize]) {
  // Slots 1 to 4094 in ascending order; 0 and 4095 are never handed out.
  for (int slot = 0; slot < kPoolSize; ++slot) m_next[slot] = 0xFFFF;
  // Slot s links to s + 1 up to kPoolSize - 3, so kPoolSize - 2 keeps the 0xFFFF written above and
  // ends the list.
  for (int slot = 1; slot < kPoolSize - 2; ++slot) m_next[slot] = static_cast<uint16_t>(slot + 1);
  m_freeHead = 1;
  // Sections 1 and 2 stay for the whole run; 3 to 15 go with their last
  // instance.
  for (int section = 3; section <= 15; ++section) m_autoUnload[section] = 1;

  m_cloneAction = CreateByClassId<IZCloneAction>(CLSID_ZCloneAction, IID_IZCloneAction);
  // Attributes are a shared class for the clone action, so the deep copies BuildGroup makes of
  // animated models reuse the original attributes.
  if (m_cloneAction) m_cloneAction->AddSharedClass(&ZAttribute::c_class);
  m_gatherAction =
      CreateByClassId<IZGatherSceneAction>(CLSID_ZGatherSceneAction, IID_IZGatherSceneAction);
  m_verifyAction = CreateByClassId<IZVerifyAction>(CLSID_ZVerifyAction, IID_IZVerifyAction);
  // The verify action writes to the log only when the log is open.
  if (m_verifyAction && ZuvIsLogOpen())
    m_verifyAction->SetOutputStream(Info().GetOutStream());
  m_initTransparency = CreateByClassId<IZInitTransparencyAction>(CLSID_ZInitTransparencyAction,
                                                                 IID_IZInitTransparencyAction);
  m_updateTransparency = CreateByClassId<IZUpdateTransparencyAction>(
      CLSID_ZUpdateTransparencyAction, IID_IZUpdateTransparencyAction);

  // The shared render attributes, each replaced by an equal one the
  // engine's resource manager already shares.
  auto depthTest = MakeContainer<ZDepthTest>();
  depthTest->SetCompareFunction(kCompareFunctionLessEqual);
  depthTest->SetEnable(true);
  auto lighting = MakeContainer<ZLightingEnable>();
  lighting->SetEnable(false);
  auto alphaTest = MakeContainer<ZAlphaTest>();
  alphaTest->SetEnable(true);
  alphaTest->SetCompareFunction(kCompareFunctionGreater);
  // Only fragments whose alpha is above 0.05 pass the alpha test.
  alphaTest->SetRefValue(0.05f);
  auto blend = MakeContainer<ZBlendModeGL>();
  blend->SetSourceFactor(kBlendFactorSrcAlpha);
  blend->SetDestFactor(kBlendFactorOneMinusSrcAlpha);
  auto culling = MakeContainer<ZCullFace>();
  culling->SetCullMode(kCullModeOff);
  auto writeOff = MakeContainer<ZZBufferWriteEnable>();
  writeOff->SetEnable(false);
  // Writes stay off for "true" too: bitmaps never write depth.
  auto writeOn = MakeContainer<ZZBufferWriteEnable>();
  writeOn->SetEnable(false);
  auto testOff = MakeContainer<ZDepthTest>();
  // The depth test stays enabled but its compare always passes, so nothing is rejected by depth.
  testOff->SetCompareFunction(kCompareFunctionAlways);
  testOff->SetEnable(true);
  // Entry i of this list becomes m_sharedAttributes[i], which GetSharedAttribute and
  // ApplyDepthAttribute read by SharedAttribute value, so this order fixes which attribute each
  // value names.
  const std::array<ZAttribute*, kSharedAttributeCount> made = {
      depthTest.Get(), lighting.Get(), alphaTest.Get(), blend.Get(),
      culling.Get(),   writeOff.Get(), writeOn.Get(),   testOff.Get()};
  ZuvPtr<IZResourceManager> shared = EngineResourceManager();
  for (int i = 0; i < kSharedAttributeCount; ++i) {
    ZAttribute* attribute = made[i];
    attribute->SetDirty();
    if (shared) {
      // ShareGraph may hand back an equal attribute the engine already holds; a result that is not
      // an attribute leaves the one made here in use.
      ZContainer* equal = shared->ShareGraph(attribute);
      if (IsA<ZAttribute>(equal)) attribute = static_cast<ZAttribute*>(equal);
    }
    // The shared flag goes on whichever attribute is kept.
    attribute->SetFlags(attribute->GetFlags() | kContainerFlagShared);
    m_sharedAttributes[i] = attribute;
  }
}

GraphicalResourceManager::~GraphicalResourceManager() {
  // Whatever ReleaseAll has not released yet goes without a report.
  for (int slot = 0; slot < kPoolSize; ++slot) ResetSlot(&m_pool[slot]);
  m_resources.clear();
  m_bundles.clear();
  // ReleaseObjects is shared with ReleaseAll; the shared attributes and the four actions released
  // below are released only here.
  ReleaseObjects();
  for (auto& attribute : m_sharedAttributes) attribute.Release();
  m_gatherAction.Release();
  m_verifyAction.Release();
  m_initTransparency.Release();
  m_updateTransparency.Release();
}

void GraphicalResourceManager::ReleaseObjects() {
  m_shadingTexture.Release();
  m_skin.Release();
  m_normSkin.Release();
  m_toonCalc.Release();
  m_manualShading.Release();
  m_shadedHelper.reset();
  m_cloneAction.Release();
  m_searchAction.Release();
  m_attributeSharing.Release();
  m_root.Release();
}

// --- Start-up -------------------------------------------------------------------------

bool GraphicalResourceManager::Init(ZGroup* root, RenderServices* services,
                                    IZOptimizeAttributesAction* attributeSharing) {
  // Once: the records and the pool are built for the whole run.
  if (m_initialised) {
    // A second Init logs and returns false, leaving the first call's root and services in place.
    Info() << "*** Graphical resource manager already initialised\n";
    return false;
  }
  m_attributeSharing = attributeSharing;
  // Set before SetupShadingEffects runs below, which returns at once while m_initialised is false.
  m_initialised = true;
  m_root = root;
  m_services = services;

  // Room for the instances' groups, so that creating them does not grow
  // the root's children again and again.
  if (root) ReserveChildren(root, root->m_Children.GetCount() + kRootReserve);

  m_skin = CreateByClassId<IZEFSkin>(CLSID_ZEFSkin, IID_IZEFSkin);
  m_normSkin = CreateByClassId<IZEFNormSkin>(CLSID_ZEFNormSkin, IID_IZEFNormSkin);
  m_toonCalc = CreateByClassId<IZEFToonCalc>(CLSID_ZEFToonCalc, IID_IZEFToonCalc);
  m_manualShading =
      CreateByClassId<IZEFManualShading>(CLSID_ZEFManualShading, IID_IZEFManualShading);
  m_shadedHelper = std::make_unique<ZUVShadedGeomHelper>();
  // Has an effect only if services with a draw action were given.
  SetDrawCharMode(0, 1);

  // The shading texture, read through a request handler of its own.
  ZuvPtr<IZResourceRequestHandler> handler =
      CreateByClassId<IZResourceRequestHandler>(CLSID_ZResourceRequestHandler,
                                       IID_IZResourceRequestHandler);
  m_shadingTexture = MakeContainer<ZTextureMap>();
  ZuvPtr<ZImage> image;
  if (handler) {
    ZImage* loaded = nullptr;
    // The image is kept only when the load succeeds and hands back an image.
    if (SUCCEEDED(handler->LoadImage(kShadingTextureFile, &loaded)) && loaded) image.Attach(loaded);
  }
  if (image) {
    m_shadingTexture->SetTexture(image);
  } else {
    // Without an image the texture map still exists and is passed to the shading effects.
    Info() << "*** Failed to load shading texture : " << kShadingTextureFile << "\n";
  }
  // Needs m_services, the shading texture and the effect objects made above.
  SetupShadingEffects();

  // BuildIndex stores positions into m_resources, so it must follow BuildRecords, and no record
  // may be inserted or removed while the index is in use.
  BuildRecords();
  BuildIndex();
  // The second start section is tried only if the first loaded.
  const bool loaded = LoadSection(kFirstStartSection) && LoadSection(kSecondStartSection);
  ZContainer::OptimizeMFSharing();
  return loaded;
}

bool GraphicalResourceManager::SetDrawCharMode(int flag, int value) {
  // Only flag 0 is acted on; every call returns true whatever it did.
  if (flag == 0 && m_services && m_services->drawAction)
    m_services->drawAction->SetParameter(kCharParameter, value);
  return true;
}

void GraphicalResourceManager::SetupShadingEffects() {
  // Does nothing before Init, after ReleaseAll or without render services; each effect below is
  // set up only if its object exists.
  if (!m_initialised || m_released || !m_services) return;
  IZResolveZUVShadersAction* resolve = m_services->resolveAction;
  IZDrawAction* draw = m_services->drawAction;
  // Each renderer makes its own resolve action.
  if (resolve) resolve->SetEffectDirectory(ZString(kEffectFolder));
  if (m_shadedHelper) m_shadedHelper->SetResolveZUVShadersAction(resolve);
  if (draw) {
    draw->PreApply(nullptr);
    draw->PostApply(nullptr);
  }
  if (m_skin) m_skin->Setup(resolve);
  if (m_normSkin) m_normSkin->Setup(resolve);
  if (draw && m_shadingTexture) draw->PrepareTextureMap(m_shadingTexture);
  // (-2, 1, 1) normalised is about (-0.816, 0.408, 0.408).
  ZVector3 toon(-2.0f, 1.0f, 1.0f);
  toon.Normalize();
  if (m_toonCalc) m_toonCalc->Setup(resolve, draw, m_shadingTexture, &toon);
  // (-0.25, 0.5, 1) has length about 1.146 and normalises to about (-0.218, 0.436, 0.873).
  ZVector3 light(-0.25f, 0.5f, 1.0f);
  light.Normalize();
  if (m_manualShading) m_manualShading->Setup(resolve, draw, &light, 0.65f, 1.0f);
}

void GraphicalResourceManager::BuildRecords() {
  m_resources.clear();
  if (!m_catalogue) return;
  // The catalogue ends at its first row of type kResourceEnd, which gets no record.
  for (int32_t row = 0; m_catalogue[row].type != kResourceEnd; ++row) {
    ResourceRecord record;
    record.resourceId = m_catalogue[row].resourceId;
    record.catalogueRow = row;
    record.type = m_catalogue[row].type;
    // After the records of an equal id.
    auto at =
        std::upper_bound(m_resources.begin(), m_resources.end(), record.resourceId,
                         [](uint32_t id, const ResourceRecord& r) { return id < r.resourceId; });
    // The records stay sorted by id and equal ids stay in catalogue order, so a record's position
    // differs from its row; catalogueRow keeps the row.
    m_resources.insert(at, std::move(record));
  }
}

void GraphicalResourceManager::BuildIndex() {
  m_bucketStart.fill(0);
  m_bucketCount.fill(0);
  // At most 0xFFFF records are indexed, since positions and bucket starts are 16-bit; a record
  // past that is never found.
  const size_t count = std::min<size_t>(m_resources.size(), 0xFFFF);
  for (size_t i = 0; i < count; ++i) ++m_bucketCount[m_resources[i].resourceId % kBucketCount];
  uint16_t start = 0;
  // Bucket starts are running sums of the counts. Example: records 0, 1 and 2 in buckets 2, 0 and
  // 2 give counts 1, 0, 2 and starts 0, 1, 1 for buckets 0 to 2.
  for (int bucket = 0; bucket < kBucketCount; ++bucket) {
    m_bucketStart[bucket] = start;
    start = static_cast<uint16_t>(start + m_bucketCount[bucket]);
  }
  m_keys.assign(count, 0);
  m_values.assign(count, 0);
  std::array<uint16_t, kBucketCount> placed{};
  for (size_t i = 0; i < count; ++i) {
    const uint32_t bucket = m_resources[i].resourceId % kBucketCount;
    // Continuing the example, record 0 lands at 1, record 1 at 0 and record 2 at 2; within a
    // bucket the keys keep record order.
    const size_t at = m_bucketStart[bucket] + placed[bucket]++;
    m_keys[at] = m_resources[i].resourceId;
    m_values[at] = static_cast<uint16_t>(i);
  }
}

bool GraphicalResourceManager::FindResource(uint32_t resourceId, int32_t* position) const {
  const uint32_t bucket = resourceId % kBucketCount;
  if (!m_keys.empty()) {
    const size_t end = size_t{m_bucketStart[bucket]} + m_bucketCount[bucket];
    for (size_t i = m_bucketStart[bucket]; i < end; ++i) {
      // The first match wins, so among equal ids the record earliest in m_resources, which is also
      // the earliest in the catalogue, is found.
      if (m_keys[i] == resourceId) {
        if (position) *position = m_values[i];
        return true;
      }
    }
  }
  // An id not found, or no index yet, gives position -1 and false.
  if (position) *position = -1;
  return false;
}

GraphicalResourceManager::ResourceRecord* GraphicalResourceManager::Record(uint32_t resourceId) {
  int32_t position = -1;
  return FindResource(resourceId, &position) ? &m_resources[position] : nullptr;
}

const GraphicalResourceManager::ResourceRecord* GraphicalResourceManager::GetResource(
    int32_t position) const {
  return position >= 0 && position < GetResourceCount() ? &m_resources[position] : nullptr;
}

const GraphicalResourceManager::ResourceRecord* GraphicalResourceManager::FindRecord(
    uint32_t resourceId) const {
  int32_t position = -1;
  return FindResource(resourceId, &position) ? &m_resources[position] : nullptr;
}

int32_t GraphicalResourceManager::GetLiveCount(int section) const {
  // Out-of-range sections read as 0 live instances, so IsSectionEmpty says true for them.
  return section >= 0 && section < kSectionCount ? m_liveCount[section] : 0;
}

bool GraphicalResourceManager::IsSectionAutoUnload(int section) const {
  return section >= 0 && section < kSectionCount && m_autoUnload[section];
}

void GraphicalResourceManager::SetSectionAutoUnload(int section, bool autoUnload) {
  if (section >= 0 && section < kSectionCount) m_autoUnload[section] = autoUnload ? 1 : 0;
}

bool GraphicalResourceManager::IsSectionEmpty(int section) {
  return GetLiveCount(section) == 0;
}

IZGraphSet* GraphicalResourceManager::GetBundle(int section) const {
  return section >= 0 && static_cast<size_t>(section) < m_bundles.size() ? m_bundles[section].Get()
                                                                          : nullptr;
}

ZAttribute* GraphicalResourceManager::GetSharedAttribute(SharedAttribute which) const {
  return which >= 0 && which < kSharedAttributeCount ? m_sharedAttributes[which].Get() : nullptr;
}

// --- Sections -------------------------------------------------------------------------

bool GraphicalResourceManager::ReadBundle(int section) {
  // Sizing the array to this section releases the bundles of higher
  // sections; their loaded resources keep their own references.
  m_bundles.resize(static_cast<size_t>(section) + 1);
  // A bundle already read is reused.
  if (m_bundles[section]) return true;
  // A bundle that could not be read is not read again every time one of its
  // resources is asked for: once a start is enough to say it is missing.
  if (m_bundleFailed[section]) return false;
  const std::string bundlePath = BundlePath(section);
  const char* path = bundlePath.c_str();
  IZTypedObject* root = nullptr;
  const HRESULT loaded = ZuvLoadObject(path, &root);
  // Out of memory does not mark the section as failed, so it can be tried again later.
  if (loaded == E_OUTOFMEMORY) {
    // The arenas cannot hold it now (the reader named the one): it may fit
    // once a section has given its room back.
    char line[80];
    std::snprintf(line, sizeof line, "*** Section %d not loaded - its bundle does not fit the arenas\n",
                  section);
    if (FirstReport(line)) Info() << line;
    BundleDoesNotFit(section);
    return false;
  }
  if (FAILED(loaded) || !root) {
    // Any other failure marks the section for the rest of the run; later calls return false
    // without reading.
    m_bundleFailed[section] = 1;
    Info().PrintF("Failed to load resource section bundle: %d\n", section);
    // The start-up diagnosis names a missing start-up bundle.
    if (!IsStartSection(section))
      NameBundle(section,
                 StartupDiagnosis::HasFile(bundlePath) ? BundleProblem::kUnreadable : BundleProblem::kMissing);
    return false;
  }
  ZuvPtr<IZTypedObject> held;
  // held releases the loaded object when this function returns, whether or not it is a graph set.
  held.Attach(root);
  IZGraphSet* set = nullptr;
  // The reference QueryInterface puts in set is the one m_bundles takes over below.
  if (FAILED(root->QueryInterface(IID_IZGraphSet, reinterpret_cast<void**>(&set))) || !set) {
    ZuvFatalError("Invalid resource section bundle:", static_cast<uint32_t>(section));
    return false;
  }
  m_bundles[section].Attach(set);
  // A successful read clears the mark that stops LoadOnDemand.
  m_didNotFitAt[section] = 0;
  return true;
}

std::string GraphicalResourceManager::BundlePath(int section) {
  char path[64];
  // Example: section 7 gives kBundleFolder followed by "Bundle07.zuv"; %02d is a minimum width, so
  // section 123 gives "Bundle123.zuv".
  std::snprintf(path, sizeof path, "%sBundle%02d.zuv", kBundleFolder, section);
  return path;
}

std::vector<int> GraphicalResourceManager::CatalogueSections(const ResourceDefinition* catalogue) {
  std::vector<int> sections;
  // A null catalogue yields an empty list.
  for (const ResourceDefinition* row = catalogue; row && row->type != kResourceEnd; ++row)
    sections.push_back(ResourceSection(row->resourceId));
  std::sort(sections.begin(), sections.end());
  // Sorting then dropping equal neighbours leaves each section once, in ascending order.
  sections.erase(std::unique(sections.begin(), sections.end()), sections.end());
  return sections;
}

void GraphicalResourceManager::NameBundle(int section, BundleProblem problem) {
  // Each section is named at most once in a run, with whichever problem comes first.
  if (section < 0 || section >= static_cast<int>(m_bundleNamed.size()) || m_bundleNamed[section]) return;
  m_bundleNamed[section] = 1;
  const std::string bundle = BundlePath(section);
  // kTooBig and any other value take the last text.
  const char* what = problem == BundleProblem::kMissing      ? " is missing (looked for "
                     : problem == BundleProblem::kUnreadable ? " could not be read (looked for "
                                                             : " does not fit in the game's memory (read from ";
  const std::string line = "GrubsHavoc: the bundle " + bundle + what + StartupDiagnosis::WhereLookedFor(bundle) +
                           "); the game goes on without what it holds.\n";
  StartupDiagnosis::Tell(line);
}

void GraphicalResourceManager::BundleDoesNotFit(int section) {
  if (section < 0 || section >= static_cast<int>(m_didNotFitAt.size())) return;
  // The mark is one past the unload count, so LoadOnDemand skips the section until UnloadSection
  // raises m_unloads. Example: after 3 unloads the mark is 4 and equals m_unloads + 1; after one
  // more unload it is 4 against 5 and the section may be tried again.
  m_didNotFitAt[section] = m_unloads + 1;
  // Start sections are left to the start-up diagnosis.
  if (!IsStartSection(section)) NameBundle(section, BundleProblem::kTooBig);
}

void GraphicalResourceManager::ReportMissingBundles() {
  for (int section : CatalogueSections(m_catalogue)) {
    // Only sections outside the start pair whose file is absent are named here; a file that exists
    // but cannot be read is named when ReadBundle tries it.
    if (!IsStartSection(section) && !StartupDiagnosis::HasFile(BundlePath(section)))
      NameBundle(section, BundleProblem::kMissing);
  }
}

bool GraphicalResourceManager::LoadSection(int section) {
  if (section < 0 || section > 255 || m_released) return false;
  if (!ReadBundle(section)) return false;
  IZGraphSet* bundle = m_bundles[section].Get();

  Info() << "Loading Section : " << section << "\n";
  // Memory is compacted before and after building; a failed compaction of the array arena at
  // either point abandons the section.
  ZMemoryManager::Compact();
  if (FAILED(ZContainer::CompactMFArena())) return ArrayArenaFull(section, {});
  bool result = true;
  std::vector<ResourceRecord*> built;  // the section load does not move records
  for (ResourceRecord& record : m_resources) {
    // Records already loaded are skipped, so loading a section again builds only the records still
    // unbuilt.
    if (ResourceSection(record.resourceId) != section || record.loaded) continue;
    if (record.type == kResourceEnd) continue;
    // A type above kResourceEnd stops the load at once, returning false with the records built
    // before it left loaded and the bundle held.
    if (record.type > kResourceEnd) {
      Info() << "*** Unrecoginsed resource type found.\n";
      return false;
    }
    // A failed builder makes the result false, but the load goes on with the next record.
    if (!BuildResource(&record, bundle, section)) result = false;
    // built lists only the records this call loaded, which ArrayArenaFull unloads if the second
    // compaction fails.
    if (record.loaded) built.push_back(&record);
  }
  // Settings stored in the records before the load, such as bins SetBin gave an unloaded record,
  // reach the new nodes here.
  ReapplySettings(section);
  ZMemoryManager::Compact();
  if (FAILED(ZContainer::CompactMFArena())) return ArrayArenaFull(section, built);
  ZMemoryManager::DumpStats(nullptr, true);
  return result;
}

bool GraphicalResourceManager::ArrayArenaFull(int section, const std::vector<ResourceRecord*>& built) {
  char line[80];
  std::snprintf(line, sizeof line, "*** Section %d not loaded - the MField arena is full\n", section);
  if (FirstReport(line)) Info() << line;
  BundleDoesNotFit(section);
  // Only the records this call built are unloaded; records of the section loaded earlier keep
  // their nodes.
  for (ResourceRecord* record : built) UnloadRecord(record);
  // Releasing the bundle lets ReadBundle read it again on a later try.
  if (static_cast<size_t>(section) < m_bundles.size()) m_bundles[section].Release();
  // Collect runs only when something was built and then unloaded.
  if (!built.empty())
    if (ZuvPtr<IZResourceManager> manager = EngineResourceManager()) manager->Collect();
  return false;
}

void GraphicalResourceManager::ReapplySettings(int section) {
  for (ResourceRecord& record : m_resources) {
    if (ResourceSection(record.resourceId) != section || !record.loaded) continue;
    // Default bins need no selector, so SetBin is skipped and the graphs stay bare.
    const bool defaultBins =
        record.opaqueBin == kDefaultOpaqueBin && record.transparentBin == kDefaultTransparentBin;
    switch (record.type) {
      case kResourceGraph:
      case kResourceDivider:
        if (!defaultBins) SetBin(record.resourceId, record.opaqueBin, record.transparentBin);
        break;
      case kResourceBitmap: {
        // Bitmaps always get their depth flags and offset applied again; SetBitmapOffset gives a
        // bitmap an offset group on its first call, even for a zero offset.
        if (!defaultBins) SetBin(record.resourceId, record.opaqueBin, record.transparentBin);
        // Copies: the setters store what they are given into this record.
        const bool write = record.depthWrite != 0, check = record.depthCheck != 0;
        const ZVector3 offset = record.bitmapOffset;
        SetDepthWrite(record.resourceId, write);
        SetDepthCheck(record.resourceId, check);
        SetBitmapOffset(record.resourceId, offset);
        break;
      }
      default:
        break;
    }
  }
}

void GraphicalResourceManager::UnloadSection(int section) {
  if (section < 0 || section > 255) return;
  // The bundle goes first, so only the records' own references keep their nodes until UnloadRecord
  // releases them.
  if (static_cast<size_t>(section) < m_bundles.size()) m_bundles[section].Release();
  Info() << "Unloading Section : " << section << "\n";
  // Raising m_unloads lifts every does-not-fit mark set before it, letting LoadOnDemand try those
  // sections again.
  ++m_unloads;
  for (ResourceRecord& record : m_resources)
    if (ResourceSection(record.resourceId) == section && record.loaded) UnloadRecord(&record);
  if (ZuvPtr<IZResourceManager> manager = EngineResourceManager()) manager->Collect();
}

void GraphicalResourceManager::UnloadRecord(ResourceRecord* record) {
  record->clipLibrary.Release();
  if (record->spriteNode) {
    // The root holds the bitmap through its offset group when it has one.
    RemoveChild(m_root, record->graph ? record->graph.Get() : record->spriteNode.Get());
    record->spriteNode.Release();
  }
  record->graph.Release();
  // Clearing itemBits forgets every sprite item, so after a reload items start again from the
  // sprite set's own count.
  record->itemBits.clear();
  record->loaded = 0;
  // A clone row goes back to kResourceClone so that the next load of its section runs
  // InitializeClone again through BuildResource's default case.
  if (record->isClone) record->type = kResourceClone;
}

// --- Builders -------------------------------------------------------------------------

bool GraphicalResourceManager::BuildResource(ResourceRecord* record, IZGraphSet* bundle,
                                             int section) {
  switch (record->type) {
    case kResourceGraph:
      return BuildModel(record, bundle, section);
    case kResourceBitmap:
      return BuildBitmap(record, bundle, section);
    case kResourceFullScreen:
      return BuildFullScreen(record, bundle, section);
    case kResourceNode:
      return BuildNode(record);
    case kResourceWater:
      return BuildWater(record);
    case kResourceDivider:
      return BuildDivider(record);
    case kResourceScreenFilter:
      return BuildFilter(record);
    default:
      // A clone that cannot be built stays a clone row; the load goes on.
      InitializeClone(record->catalogueRow, record);
      return true;
  }
}

ZuvPtr<IZTypedObject> GraphicalResourceManager::FindEntry(IZGraphSet* bundle, const GUID& kind,
                                                          const char* name, int section) {
  IZTypedObject* entry = nullptr;
  ZuvPtr<IZTypedObject> held;
  if (SUCCEEDED(bundle->FindByName(&kind, name, &entry)) && entry) {
    held.Attach(entry);
    return held;
  }
  char text[384];
  std::snprintf(text, sizeof text, "Failed to find '%s' in bundle %d", name, section);
  // The entry's name is cut short if the message would pass 384 characters.
  ZuvFatalError(text, 0);
  // If ZuvFatalError returns, the caller gets an empty pointer and its builder returns false.
  return held;
}

void GraphicalResourceManager::ShareAttributes(ZContainer* graph) {
  if (!m_attributeSharing || !graph) return;
  // Share-all is on for this one Apply only.
  m_attributeSharing->SetShareAll(1);
  m_attributeSharing->Apply(graph);
  m_attributeSharing->SetShareAll(0);
}

bool GraphicalResourceManager::BuildModel(ResourceRecord* record, IZGraphSet* bundle,
                                          int section) {
  const ResourceDefinition& row = Row(record->catalogueRow);
  ZuvPtr<IZTypedObject> entry = FindEntry(bundle, kGraphSetKindGraphSet, row.fileName, section);
  if (!entry) return false;
  ZuvPtr<IZGraphSet> model;
  if (FAILED(entry->QueryInterface(IID_IZGraphSet, reinterpret_cast<void**>(&model))) || !model)
    return DamagedEntry(row.fileName, section, "a graph set");
  IZTypedObject* found = nullptr;
  ZuvPtr<IZTypedObject> geometry;
  // param1 of the row goes with the geometry-graph kind to FindByKind, and param2 below with the
  // clip-library kind.
  if (SUCCEEDED(model->FindByKind(&kGraphSetKindGeometryGraph, static_cast<uint32_t>(row.param1),
                                  &found)) &&
      found)
    geometry.Attach(found);
  ZContainer* graph = ContainerOf(geometry);
  if (!graph) {
    Info() << "*** File \"" << row.fileName << "\" does not contain a geometry graph.\n";
    // A model without a geometry graph still counts as loaded, with no graph; BuildGroup then
    // gives its instances empty groups.
    record->loaded = 1;
    return true;
  }
  record->graph = graph;
  ShareAttributes(graph);
  found = nullptr;
  ZuvPtr<IZTypedObject> clips;
  if (SUCCEEDED(model->FindByKind(&kGraphSetKindClipLibrary, static_cast<uint32_t>(row.param2),
                                  &found)) &&
      found)
    clips.Attach(found);
  record->clipLibrary = ZAnimClipLibrary::FromObject(clips);
  // Only models without a clip library go through the compile action; every model with a graph is
  // resolved.
  if (!record->clipLibrary && m_services && m_services->compileAction)
    m_services->compileAction->Apply(graph);
  if (m_services && m_services->resolveAction) m_services->resolveAction->Apply(graph);
  record->loaded = 1;
  return true;
}

ZuvPtr<ZContainer> GraphicalResourceManager::GeometryEntry(IZGraphSet* bundle, const char* name,
                                                           int section) {
  ZuvPtr<IZTypedObject> entry = FindEntry(bundle, kGraphSetKindGeometryGraph, name, section);
  return ZuvPtr<ZContainer>(ContainerOf(entry));
}

bool GraphicalResourceManager::DamagedEntry(const char* name, int section, const char* what) {
  Info().PrintF("*** Bundle entry '%s' of section %d is not %s\n", name, section, what);
  return false;
}

bool GraphicalResourceManager::BuildBitmap(ResourceRecord* record, IZGraphSet* bundle,
                                           int section) {
  const ResourceDefinition& row = Row(record->catalogueRow);
  ZuvPtr<ZContainer> entry = GeometryEntry(bundle, row.fileName, section);
  auto* shape = IsA<ZShape>(entry) ? static_cast<ZShape*>(entry.Get()) : nullptr;
  if (!shape || !IsA<ZSpriteSet>(shape->GetGeometry()))
    return DamagedEntry(row.fileName, section, "a bitmap shape");
  record->spriteNode = shape;
  // Frames: whole frames across times whole frames down the image of the
  // font's first texture stage.
  record->frameCount = 0;
  ZShader* shader = shape->GetShader();
  if (IsA<ZSimpleShader>(shader)) {
    const auto& stages = static_cast<ZSimpleShader*>(shader)->m_TextureStages;
    ZTextureStage* stage = stages.GetCount() ? stages[0] : nullptr;
    ZImage* image =
        IsA<ZTextureMap>(stage) ? static_cast<ZTextureMap*>(stage)->GetTexture() : nullptr;
    if (IsA<ZImage>(image) && row.param1 > 0 && row.param2 > 0)
      record->frameCount = (image->GetWidth() / row.param1) * (image->GetHeight() / row.param2);
  }
  ShareAttributes(shape);
  // The shape itself sits under the root: a bitmap's instances are items in its one sprite set,
  // not groups.
  AppendChild(m_root, shape);
  record->loaded = 1;
  return true;
}

bool GraphicalResourceManager::BuildFullScreen(ResourceRecord* record, IZGraphSet* bundle,
                                               int section) {
  const ResourceDefinition& row = Row(record->catalogueRow);
  ZuvPtr<ZContainer> entry = GeometryEntry(bundle, row.fileName, section);
  auto* selector = IsA<ZBinSelector>(entry) ? static_cast<ZBinSelector*>(entry.Get()) : nullptr;
  if (!selector || !IsA<ZInteriorNode>(selector->GetChain()))
    return DamagedEntry(row.fileName, section, "a picture");
  record->graph = selector;
  // The picture's shapes are filed partly built: their streams are
  // completed on this device.
  ZUVShadedGeomHelper helper;
  if (m_services) {
    helper.SetResolveZUVShadersAction(m_services->resolveAction);
    helper.SetDrawAction(m_services->drawAction);
  }
  helper.CompletePartialGeometry(static_cast<ZInteriorNode*>(selector->GetChain()));
  ShareAttributes(selector);
  record->loaded = 1;
  return true;
}

bool GraphicalResourceManager::BuildNode(ResourceRecord* record) {
  ZuvPtr<ZNode> node = MakeContainer<ZNode>();
  if (!node) return false;
  record->graph = node.Get();
  record->loaded = 1;
  return true;
}

// --- Clones ---------------------------------------------------------------------------

bool GraphicalResourceManager::InitializeClone(int32_t catalogueRow, ResourceRecord* clone) {
  const ResourceDefinition& row = Row(catalogueRow);
  // param1 of the clone's row is the id of the original.
  ResourceRecord* original = Record(static_cast<uint32_t>(row.param1));
  if (!original) {
    Error() << "*** ERROR - unable to find original resource to clone in InitializeClone()\n";
    Error() << "            Note that a clone MUST be listed AFTER the original in the resource "
               "list!\n";
    return false;
  }
  // The original must already be loaded, so the clone can be built only after it.
  if (!original->loaded) {
    Error() << "*** ERROR - attempting to clone an unloaded resource!\n";
    return false;
  }
  // Only bitmaps and full-screen pictures can be cloned; every other type fails with its own
  // message.
  switch (original->type) {
    case kResourceBitmap:
    case kResourceFullScreen:
      break;
    case kResourceClone:
      Error() << "*** ERROR - you cannot clone a clone!\n";
      return false;
    case kResourceGraph:
    case kResourceWater:
    case kResourceDivider:
    case kResourceScreenFilter:
    case kResourceNode:
      Error() << "*** ERROR - unsupported original type in InitializeClone()\n";
      return false;
    default:
      Error() << "*** ERROR - unrecognised resource type in InitializeClone()\n";
      return false;
  }

  if (original->type == kResourceBitmap) {
    ZShape* source = ShapeOf(original);
    if (!source) return false;
    // A shape of its own (its instances are items of its own sprite set)
    // that shows the original's image through the original's shader.
    ZuvPtr<ZShape> shape = MakeContainer<ZShape>();
    ZuvPtr<ZSpriteSet> sprites = MakeContainer<ZSpriteSet>();
    ZuvPtr<ZGroup> group = NewTransformGroup();
    shape->SetName(ZString((std::string(source->GetName()) + "<clone>").c_str()));
    shape->SetGeometry(sprites);
    // The shader is shared, so a depth attribute later replaced on it through either resource
    // affects both.
    shape->SetShader(source->GetShader());
    clone->spriteNode = shape.Get();
    clone->type = kResourceBitmap;
    clone->frameCount = original->frameCount;
    clone->loaded = 1;
    clone->graph = group.Get();
    AppendChild(group, shape);
    // The group carries the clone under the root, so SetBitmapOffset finds a group already and
    // UnloadRecord removes the group.
    AppendChild(m_root, group);
    // Bins and depth flags come from the clone's own record, not from the original's.
    if (clone->opaqueBin != kDefaultOpaqueBin || clone->transparentBin != kDefaultTransparentBin)
      SetBin(clone->resourceId, clone->opaqueBin, clone->transparentBin);
    const bool check = clone->depthCheck != 0, write = clone->depthWrite != 0;
    SetDepthCheck(clone->resourceId, check);
    SetDepthWrite(clone->resourceId, write);
    clone->isClone = 1;
    return true;
  }

  // A full-screen picture: a selector and group of its own, with one new
  // shape per shape of the original that shares its geometry and shader.
  auto* source = static_cast<ZBinSelector*>(original->graph.Get());
  // The original's graph must be a selector over an interior node; anything else fails without a
  // message.
  if (!IsA<ZBinSelector>(source) || !IsA<ZInteriorNode>(source->GetChain())) return false;
  ZuvPtr<ZBinSelector> selector = MakeContainer<ZBinSelector>();
  ZuvPtr<ZGroup> chain = MakeContainer<ZGroup>();
  // These bins are copied from the original's selector, not taken from the clone's record.
  selector->SetOpaqueBin(source->GetOpaqueBin());
  selector->SetTransparentBin(source->GetTransparentBin());
  selector->SetChain(chain);
  const auto& children = static_cast<ZInteriorNode*>(source->GetChain())->m_Children;
  for (uint32_t i = 0; i < children.GetCount(); ++i) {
    // Children that are not shapes are not carried over.
    if (!IsA<ZShape>(children[i])) continue;
    auto* child = static_cast<ZShape*>(static_cast<ZContainer*>(children[i]));
    ZuvPtr<ZShape> shape = MakeContainer<ZShape>();
    AppendChild(chain, shape);
    shape->SetGeometry(child->GetGeometry());
    shape->SetShader(child->GetShader());
    // Only the flag bits of values 2 and 4 are copied from each source shape.
    shape->SetFlags(child->GetFlags() & 6u);
  }
  // Like the original picture, the clone is not placed under the root here.
  clone->graph = selector.Get();
  clone->loaded = 1;
  clone->type = kResourceFullScreen;
  clone->isClone = 1;
  return true;
}

// --- Render settings ------------------------------------------------------------------

void GraphicalResourceManager::LoadOnDemand(uint32_t resourceId) {
  const int section = ResourceSection(resourceId);
  if (section < 0 || section >= static_cast<int>(m_bundleFailed.size())) return;
  // A section whose bundle is missing has said so once already; one whose
  // bundle did not fit waits for room given back.
  if (m_bundleFailed[section] || m_didNotFitAt[section] == m_unloads + 1) return;
  Info() << "Loading section on demand : " << section << "\n";
  LoadSection(section);
}

GraphicalResourceManager::ResourceRecord* GraphicalResourceManager::RecordForSetting(
    uint32_t resourceId, const char* function, bool loadOnDemand) {
  int32_t position = -1;
  if (!FindResource(resourceId, &position)) {
    Info() << "*** Error - unable to find resource index in '" << function << "'.\n";
    return nullptr;
  }
  // Only the depth and offset setters ask for a load; SetBin stores its bins until
  // ReapplySettings.
  if (loadOnDemand && !m_resources[position].loaded) LoadOnDemand(resourceId);
  // The section load does not move records: the position stays good.
  return &m_resources[position];
}

bool GraphicalResourceManager::SetBin(uint32_t resourceId, int bin) {
  // One bin serves for both the opaque and the transparent bin.
  return SetBin(resourceId, bin, bin);
}

bool GraphicalResourceManager::SetBin(uint32_t resourceId, int opaqueBin, int transparentBin) {
  ResourceRecord* record = RecordForSetting(resourceId, "SetBin", false);
  if (!record) return false;
  record->opaqueBin = opaqueBin;
  record->transparentBin = transparentBin;
  // An unloaded record keeps the bins and gets them when its section loads.
  if (!record->loaded) return true;

  ZBinSelector* selector = nullptr;
  switch (record->type) {
    case kResourceGraph:
    case kResourceDivider:
    case kResourceScreenFilter:
      if (IsA<ZBinSelector>(record->graph)) {
        selector = static_cast<ZBinSelector*>(record->graph.Get());
      } else {
        // Instances made from now on hold the selector; those made before
        // keep the bare graph.
        ZuvPtr<ZBinSelector> made = MakeContainer<ZBinSelector>();
        made->SetChain(record->graph);
        record->graph = made.Get();
        selector = made;
      }
      break;
    case kResourceBitmap:
      if (!record->spriteNode) return false;
      if (IsA<ZBinSelector>(record->spriteNode)) {
        selector = static_cast<ZBinSelector*>(record->spriteNode.Get());
      } else {
        // The selector takes the shape's place among its parent's children.
        ZGroup* parent = IsA<ZGroup>(record->graph) ? static_cast<ZGroup*>(record->graph.Get())
                                                    : m_root.Get();
        ZuvPtr<ZBinSelector> made = MakeContainer<ZBinSelector>();
        made->SetChain(record->spriteNode);
        ReplaceChild(parent, record->spriteNode, made);
        record->spriteNode = made.Get();
        selector = made;
      }
      break;
    default:
      // Other types, full-screen pictures among them, return false after their bins have been
      // stored.
      return false;
  }
  // Only the low 8 bits of each bin reach the selector: 300 becomes 44.
  selector->SetOpaqueBin(static_cast<uint8_t>(opaqueBin));
  selector->SetTransparentBin(static_cast<uint8_t>(transparentBin));
  return true;
}

bool GraphicalResourceManager::ApplyDepthAttribute(ResourceRecord* record, bool write,
                                                   bool enable) {
  switch (record->type) {
    // Nodes and clone rows fail without a message; only bitmaps go on.
    case kResourceNode:
    case kResourceClone:
      return false;
    case kResourceBitmap:
      break;
    default:
      Info() << (write ? "*** Error - only bitmaps can have their depth write flag altered.\n"
                       : "*** Error - only bitmaps can have their depth check flag altered.\n");
      return false;
  }
  ZShape* shape = ShapeOf(record);
  ZShader* shader = shape ? shape->GetShader() : nullptr;
  if (!IsA<ZSimpleShader>(shader)) return false;
  // One of the four shared depth attributes is chosen and put into the bitmap's shader in place of
  // the one it held.
  const SharedAttribute which = write ? (enable ? kDepthWriteOn : kDepthWriteOff)
                                      : (enable ? kDepthTestOn : kDepthTestOff);
  static_cast<ZSimpleShader*>(shader)->ReplaceAttributes(m_sharedAttributes[which]);
  return true;
}

bool GraphicalResourceManager::SetDepthWrite(uint32_t resourceId, bool enable) {
  ResourceRecord* record = RecordForSetting(resourceId, "SetDepthWrite", true);
  if (!record) return false;
  // The flag is stored before the type check, so ReapplySettings applies it again at each load.
  record->depthWrite = enable ? 1 : 0;
  return ApplyDepthAttribute(record, true, enable);
}

bool GraphicalResourceManager::SetDepthCheck(uint32_t resourceId, bool enable) {
  ResourceRecord* record = RecordForSetting(resourceId, "SetDepthCheck", true);
  if (!record) return false;
  record->depthCheck = enable ? 1 : 0;
  return ApplyDepthAttribute(record, false, enable);
}

bool GraphicalResourceManager::SetBitmapOffset(uint32_t resourceId, const ZVector3& offset) {
  ResourceRecord* record = RecordForSetting(resourceId, "SetBitmapOffset", true);
  if (!record) return false;
  // The offset is stored even when it cannot be applied yet.
  record->bitmapOffset = offset;
  if (record->type != kResourceBitmap || !record->spriteNode) return false;
  if (!record->graph) {
    // The group that carries the offset takes the bitmap's place under the
    // root.
    ZuvPtr<ZGroup> group = NewTransformGroup();
    record->graph = group.Get();
    AppendChild(group, record->spriteNode);
    ReplaceChild(m_root, record->spriteNode, group);
  }
  auto* group = IsA<ZGroup>(record->graph) ? static_cast<ZGroup*>(record->graph.Get()) : nullptr;
  ZCore* core = group ? group->GetCore() : nullptr;
  if (!IsA<ZTransform>(core)) return false;
  // The offset is scaled by 0.1: (10, -5, 0) becomes a translation of (1, -0.5, 0).
  static_cast<ZTransform*>(core)->SetTranslate(offset * 0.1f);
  return true;
}

// --- Children of the root -------------------------------------------------------------

ZuvPtr<ZGroup> GraphicalResourceManager::NewTransformGroup() {
  ZuvPtr<ZGroup> group = MakeContainer<ZGroup>();
  ZuvPtr<ZTransform> transform = MakeContainer<ZTransform>();
  // Setting the three vectors marks the matrix for recomputation.
  transform->SetTranslate(ZVector3(0.0f, 0.0f, 0.0f));
  transform->SetRotate(ZVector3(0.0f, 0.0f, 0.0f));
  transform->SetScale(ZVector3(1.0f, 1.0f, 1.0f));
  group->SetCore(transform);
  return group;
}

void GraphicalResourceManager::ReserveChildren(ZInteriorNode* parent, uint32_t room) {
  // Empty slots up to the room, then the count put back: the block keeps
  // its size.
  const uint32_t count = parent->m_Children.GetCount();
  // A room not above the current count changes nothing.
  if (room <= count) return;
  parent->m_Children.Edit(room);
  parent->m_Children.Edit(count);
}

void GraphicalResourceManager::AppendChild(ZInteriorNode* parent, ZContainer* child) {
  if (!parent || !child) return;
  // An array that is full doubles its room: grown one element at a time,
  // thousands of instances would leave the array arena in pieces.
  const uint32_t count = parent->m_Children.GetCount();
  const ZMFData* block = ZuvMFBlockOf(parent->m_Children.Get());
  // Room in entries is the block's capacity in bytes less sizeof(uint32_t), divided by the pointer
  // size; with 8-byte pointers a capacity of 16388 gives 2048.
  const uint32_t room =
      block->capacity > sizeof(uint32_t) ? (block->capacity - sizeof(uint32_t)) / sizeof(void*) : 0;
  // Below kRootReserve children the array grows as Append grows it; at 2048 children with room for
  // 2048, room for 4096 is reserved.
  if (count >= kRootReserve && count >= room) ReserveChildren(parent, count * 2);
  parent->m_Children.Append(AsChild(child));
}

void GraphicalResourceManager::RemoveChild(ZInteriorNode* parent, ZContainer* child) {
  if (!parent || !child) return;
  const auto& children = parent->m_Children;
  for (uint32_t i = 0; i < children.GetCount(); ++i) {
    // Only the first match is removed.
    if (static_cast<ZContainer*>(children[i]) == child) {
      parent->m_Children.Remove(i, 1);
      return;
    }
  }
}

bool GraphicalResourceManager::ReplaceChild(ZInteriorNode* parent, ZContainer* old,
                                            ZContainer* replacement) {
  if (!parent) return false;
  const auto& children = parent->m_Children;
  for (uint32_t i = 0; i < children.GetCount(); ++i) {
    // Children are compared by address; when old is not found nothing changes and false is
    // returned.
    if (static_cast<ZContainer*>(children[i]) == old) {
      parent->m_Children.Set(i, AsChild(replacement));
      return true;
    }
  }
  return false;
}

ZShape* GraphicalResourceManager::ShapeOf(const ResourceRecord* resource) const {
  ZContainer* node = resource->spriteNode.Get();
  // One selector level is unwrapped, matching the one SetBin puts around a bitmap's shape.
  if (IsA<ZBinSelector>(node)) node = static_cast<ZBinSelector*>(node)->GetChain();
  return IsA<ZShape>(node) ? static_cast<ZShape*>(node) : nullptr;
}

ZSpriteSet* GraphicalResourceManager::SpriteSetOf(const ResourceRecord* resource) const {
  ZShape* shape = ShapeOf(resource);
  ZGeometry* geometry = shape ? shape->GetGeometry() : nullptr;
  return IsA<ZSpriteSet>(geometry) ? static_cast<ZSpriteSet*>(geometry) : nullptr;
}
