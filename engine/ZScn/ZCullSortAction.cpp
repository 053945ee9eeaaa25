/*
 * Culls a scene graph against the camera frustum and sorts the surviving shapes into render bins.
 * The handlers walk the graph with a stack-held world-view matrix and test each bounded node's
 * sphere against the planes that PreApply builds. AddItem files each shape that survives into a
 * bin, and makes a pooled matrix entry only when the matrix serial has changed. GetDrawList sorts
 * each bin by its mode and flattens the bins, in bin order, into matrix entries, each followed by
 * the shapes drawn under it. PreApply must run with a camera before the traversal; Reset rewinds
 * the blocks and the item pool but keeps their memory.
 */
#include "ZCullSortAction.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "ZCore.h"
#include "ZCustomShader.h"
#include "ZDefaultTraversal.h"
#include "ZGeometry.h"
#include "ZImage.h"
#include "ZMatrix.h"
#include "ZMatrixEntry.h"
#include "ZShape.h"
#include "ZSimpleShader.h"
#include "ZSkin.h"
#include "ZSpriteSet.h"
#include "ZTextureStage.h"
#include "ZBinSelector.h"
#include "ZuvLog.h"
#include "region/ZRegion.h"

// Exposes IZCullSortAction under its own IID and also under the IZAction and IZTypedObject IIDs.
ZUV_IMPLEMENT_ACTION_RECORD(ZCullSortAction, ZAction, CLSID_ZCullSortAction, g_ZScnUnit, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZCullSortAction)
  ZUV_INTERFACE_ENTRY(IZCullSortAction)
  ZUV_INTERFACE_ENTRY_IID(IID_IZAction, IZCullSortAction)
  ZUV_INTERFACE_ENTRY_IID(IID_IZTypedObject, IZCullSortAction)
ZUV_END_INTERFACE_MAP()

namespace {

// A matrix entry placed in a pool block: the entry's class and fields,
// constructed without the container arena and never registered or counted.
class ZPooledMatrixEntry final : public ZMatrixEntry {
 public:
  explicit ZPooledMatrixEntry(uint16_t classIndex) : ZMatrixEntry(classIndex) {}
};
// Blocks are stored as ZMatrixEntry pointers and indexed as ZPooledMatrixEntry arrays, so the two
// element sizes must match for the pointer arithmetic to agree.
static_assert(sizeof(ZPooledMatrixEntry) == sizeof(ZMatrixEntry));

// The size of one block of 256 entries, allocated from the region in one piece.
constexpr size_t kBlockBytes = sizeof(ZPooledMatrixEntry) * kMatrixEntriesPerBlock;

// Whether the array's block is this field's alone.
bool IsUnshared(const ZMField<void*>& field) {
  // Storage that is default, or whose block has a share count above one, counts as shared.
  return !ZuvIsDefaultMField(field.Get()) && ZuvMFBlockOf(field.Get())->share <= 1;
}

// Makes the list's array hold exactly n elements, reusing it in place when
// it is unshared and already that long.
void SizeList(ZDisplayList* list, uint32_t n) {
  // Skips Edit only when the array is both this list's alone and already n long; any other case
  // goes through Edit(n).
  if (IsUnshared(list->m_Children) && list->m_Children.GetCount() == n) return;
  list->m_Children.Edit(n);
}

}  // namespace

// The handlers, with the action's state at hand.
struct ZCullSortHandlers {
  static ZCullSortAction* Of(ZActionBase* base) { return static_cast<ZCullSortAction*>(base); }

  // Stops at the first failing child and returns its code; success codes other than S_OK, such as
  // 1, do not stop the loop.
  static HRESULT Children(ZActionBase* base, ZInteriorNode* node) {
    for (uint32_t i = 0; i < node->m_Children.GetCount(); ++i) {
      HRESULT hr = base->Dispatch(node->m_Children[i]);
      if (FAILED(hr)) return hr;
    }
    return S_OK;
  }

  // A culled node answers S_OK, so its siblings are still visited.
  static HRESULT InteriorNode(ZActionBase* base, ZContainer* container) {
    ZCullSortAction* action = Of(base);
    auto* node = static_cast<ZInteriorNode*>(container);
    int32_t saved = 0;
    if (action->IsCulled(node->GetBounds(), saved)) return S_OK;
    HRESULT hr = Children(base, node);
    // Restores the parent's culling state so that a sibling is tested against the planes again;
    // for example, after a node found wholly inside sets the state to 0, its sibling must not skip
    // the test.
    action->m_cullState = saved;
    return hr;
  }

  static HRESULT Group(ZActionBase* base, ZContainer* container) {
    ZCullSortAction* action = Of(base);
    auto* group = static_cast<ZGroup*>(container);
    int32_t saved = 0;
    if (action->IsCulled(group->GetBounds(), saved)) return S_OK;
    HRESULT hr = S_OK;
    // With a core, the group becomes the current parent while the core is dispatched, so a core
    // handler such as Matrix can reach the group's children; the previous parent is put back
    // afterwards.
    if (ZCore* core = group->GetCore()) {
      ZContainer* previous = base->GetCurrentParent();
      base->SetCurrentParent(group);
      hr = base->Dispatch(core);
      base->SetCurrentParent(previous);
    } else {
      hr = Children(base, group);
    }
    action->m_cullState = saved;
    return hr;
  }

  // Composes the local matrix with the parent world view into a stack matrix, points m_pWorldView
  // at it while the current parent's children are visited, and restores the old pointer before the
  // stack matrix goes out of scope.
  static HRESULT Matrix(ZActionBase* base, ZContainer* container) {
    ZCullSortAction* action = Of(base);
    const ZMatrix4* previous = action->m_pWorldView;
    ZMatrix4 worldView;
    worldView.Multiply(static_cast<ZMatrix*>(container)->GetMatrix(), *previous);
    // The serial is bumped both on entry and on exit, so shapes inside and shapes after this node
    // each get their own matrix entry in AddItem, even when the exit restores an equal matrix.
    ++action->m_matrixSerial;
    action->m_pWorldView = &worldView;
    HRESULT hr = S_OK;
    if (auto* parent = static_cast<ZInteriorNode*>(base->GetCurrentParent()))
      hr = Children(base, parent);
    ++action->m_matrixSerial;
    action->m_pWorldView = previous;
    // Folds success codes other than S_OK, such as 1, into S_OK.
    return FAILED(hr) ? hr : S_OK;
  }

  // Stores pose times the current world view on the bone, then culls and visits it like any
  // interior node.
  static HRESULT Bone(ZActionBase* base, ZContainer* container) {
    auto* bone = static_cast<ZBone*>(container);
    ZMatrix4 transform;
    transform.Multiply(bone->GetPoseMatrix(), *Of(base)->m_pWorldView);
    bone->SetTransform(transform);
    return InteriorNode(base, container);
  }

  static HRESULT Shape(ZActionBase* base, ZContainer* container) {
    ZCullSortAction* action = Of(base);
    auto* shape = static_cast<ZShape*>(container);
    int32_t saved = 0;
    if (action->IsCulled(shape->GetBounds(), saved)) return S_OK;
    // A shape has no children, so its culling state is restored at once.
    action->m_cullState = saved;
    ZGeometry* geometry = shape->GetGeometry();
    // Any geometry dispatch result other than exactly S_OK drops the shape; the sprite-set handler
    // answers 1 when it has no visible sprites.
    if (!geometry || base->Dispatch(geometry) != S_OK) return S_OK;
    // Shapes in blended transparency mode go to the transparent bin; every other mode goes to the
    // opaque bin.
    uint32_t bin = shape->GetTransparencyMode() == kTransparencyBlended ? action->m_transparentBin
                                                                         : action->m_opaqueBin;
    if (ZShader* shader = shape->GetShader()) {
      // Dispatching the shader reaches its texture stages and their images, and the image handler
      // sets m_textureKey for the item.
      base->Dispatch(shader);
    } else {
      action->m_textureKey = 0;
    }
    action->AddItem(shape, bin);
    return S_OK;
  }

  static HRESULT BinSelector(ZActionBase* base, ZContainer* container) {
    ZCullSortAction* action = Of(base);
    auto* selector = static_cast<ZBinSelector*>(container);
    // Inside a selector whose opaque bin is disabled, nested selectors leave the bins unchanged
    // and only visit their chains.
    if (action->m_selectorDisabled) return base->Dispatch(selector->GetChain());
    // Packs the pair into 16 bits: opaque 1 and transparent 2 give 0x0102, and the pop below
    // splits it back with >> 8 and & 0xFF.
    action->m_binStack.push_back(
        static_cast<uint16_t>(action->m_opaqueBin << 8 | action->m_transparentBin));
    action->m_opaqueBin = selector->GetOpaqueBin();
    action->m_transparentBin = selector->GetTransparentBin();
    HRESULT hr = S_OK;
    // Only the opaque bin's mode is checked to decide whether nested selectors are locked out.
    if (action->SortModeOf(action->m_opaqueBin) == kBinSortDisabled) {
      action->m_selectorDisabled = true;
      hr = base->Dispatch(selector->GetChain());
      action->m_selectorDisabled = false;
    } else {
      hr = base->Dispatch(selector->GetChain());
    }
    uint16_t pair = action->m_binStack.back();
    action->m_binStack.pop_back();
    action->m_opaqueBin = static_cast<uint8_t>(pair >> 8);
    action->m_transparentBin = static_cast<uint8_t>(pair & 0xFF);
    return hr;
  }

  static HRESULT Image(ZActionBase* base, ZContainer* container) {
    Of(base)->m_textureKey = static_cast<ZImage*>(container)->GetImageNumber();
    return S_OK;
  }

  static HRESULT DetailSwitch(ZActionBase* base, ZContainer* container) {
    // Passes the address of the first element of the current world-view matrix.
    return ZuvDoDetailSwitch(base, static_cast<ZDetailSwitch*>(container),
                             &Of(base)->m_pWorldView->m[0][0]);
  }
};

// Three bins: 0 sorts front to back, 1 by texture and 2 back to front; the defaults send opaque
// shapes to 1 and transparent ones to 2.
ZCullSortAction::ZCullSortAction() {
  if (!ZMatrixEntry::c_class.IsInitialized()) ZuvClass::InitClass(&ZMatrixEntry::c_class);
  m_bins.push_back(Bin{{}, kBinSortFrontToBack});
  m_bins.push_back(Bin{{}, kBinSortTexture});
  m_bins.push_back(Bin{{}, kBinSortBackToFront});
  m_pDrawList = ZuvCreateContainer<ZDisplayList>();
  if (m_pDrawList) m_pDrawList->AddRef();
  m_pRegion = ZuvRegionOpen(ZuvRegionHeapDiscipline(), &kZuvRegionBestFit, kZuvRegionTrusted);
  // Allocates block 0 at once; the counters are zeroed afterwards because this call already used
  // entry 0, and the first frame must start from it.
  NextMatrixEntry();  // the first block
  m_currentBlock = 0;
  m_entriesUsed = 0;
}

ZCullSortAction::~ZCullSortAction() {
  // The list must not be left pointing at entries that go now.
  if (m_pDrawList) m_pDrawList->m_Children.Clear();
  for (ZMatrixEntry* block : m_blocks) {
    auto* entries = static_cast<ZPooledMatrixEntry*>(block);
    // Destroys the 256 entries in reverse order of construction, then returns the block to the
    // region.
    for (uint32_t i = kMatrixEntriesPerBlock; i > 0; --i) entries[i - 1].~ZPooledMatrixEntry();
    ZuvRegionFree(m_pRegion, block);
  }
  m_blocks.clear();
  if (m_pRegion) ZuvRegionClose(m_pRegion);
  if (m_pDrawList) m_pDrawList->Release();
  if (m_pCamera) m_pCamera->Release();
}

// Forwards to ZAction::Apply unchanged.
HRESULT ZCullSortAction::Apply(ZContainer* container) { return ZAction::Apply(container); }

HRESULT ZCullSortAction::PreApply(ZContainer*) {
  if (!m_pCamera) {
    LogErrorStream() << "ZCullSortAction applied without a camera\n";
    return E_POINTER;
  }
  m_selectorDisabled = false;
  m_pWorldView = m_pCamera->GetViewMatrix();
  m_matrixSerial = 0;
  // -1 means that nothing is yet known to be inside, so the root is tested.
  m_cullState = -1;
  // Together with the empty-table check in AddItem, this makes the first item of the frame take a
  // fresh matrix entry.
  m_lastEntrySerial = -1;
  // The planes from the columns of the projection (row vectors): left
  // c3 + c0, right c3 - c0, top c3 - c1, bottom c3 + c1, near c3 + c2, far
  // c3 - c2.
  const ZMatrix4& p = *m_pCamera->GetProjectionMatrix();
  // Copies column j of the projection into out, so c[j][row] is p.m[row][j].
  auto column = [&p](int j, float* out) {
    for (int row = 0; row < 4; ++row) out[row] = p.m[row][j];
  };
  float c[4][4];
  for (int j = 0; j < 4; ++j) column(j, c[j]);
  const int axes[6] = {0, 0, 1, 1, 2, 2};
  // With axes and signs, k = 2 (top) uses axis 1 and sign -1, which gives c3 - c1, matching the
  // order in the comment above.
  const float signs[6] = {1, -1, -1, 1, 1, -1};
  for (int k = 0; k < 6; ++k) {
    const float* a = c[axes[k]];
    float s = signs[k];
    m_planes[k] = ZPlane(ZVector3(c[3][0] + s * a[0], c[3][1] + s * a[1], c[3][2] + s * a[2]),
                         c[3][3] + s * a[3]);
    // Normalizing makes the plane distance comparable with the sphere radius in IsCulled.
    m_planes[k].Normalize();
  }
  m_symmetric = m_pCamera->GetProjectionParameters()->IsSymmetric();
  return S_OK;
}

HRESULT ZCullSortAction::PostApply(ZContainer*) {
  m_dirty = true;
  return S_OK;
}

// The states are: 0, wholly inside an ancestor, so the test is skipped; -1 or 1, not yet known or
// straddling, so the test runs.
bool ZCullSortAction::IsCulled(const ZBoundSphere& bounds, int32_t& saved) {
  saved = m_cullState;
  if (m_cullState == 0) return false;
  ZBoundSphere view;
  // The planes are built from the projection alone, so the sphere is moved into view space first.
  view.TransformAffine(*m_pWorldView, bounds);
  bool straddles = false;
  for (const ZPlane& plane : m_planes) {
    float distance = plane.normal.x * view.center.x + plane.normal.y * view.center.y +
                     plane.normal.z * view.center.z + plane.d;
    // For example, with radius 2, a distance of -1 straddles, a distance of -5 lies wholly outside
    // this plane and culls the node, and a distance of 3 lies inside it.
    if (std::fabs(distance) < view.radius) {
      straddles = true;
    } else if (distance < 0) {
      return true;
    }
  }
  // Only a sphere that is inside all six planes sets the state to 0, which spares its whole
  // subtree the test.
  m_cullState = straddles ? 1 : 0;
  return false;
}

ZMatrixEntry* ZCullSortAction::NextMatrixEntry() {
  // A full block moves the cursor to the next one; blocks beyond the current one are reused before
  // new memory is requested.
  if (m_entriesUsed == kMatrixEntriesPerBlock) {
    ++m_currentBlock;
    m_entriesUsed = 0;
  }
  if (m_currentBlock == m_blocks.size()) {
    // Without a region the allocation counts as failed.
    void* memory = m_pRegion ? ZuvRegionAlign(m_pRegion, kBlockBytes, alignof(ZPooledMatrixEntry))
                             : nullptr;
    if (!memory) {
      LogErrorStream() << "ZCullSortAction: no memory for a block of matrix entries\n";
      // When the cursor had just moved to a new block, it is put back to the previous block and
      // marked full, so it keeps pointing at a block that exists.
      if (m_currentBlock > 0 && m_entriesUsed == 0) {
        --m_currentBlock;
        m_entriesUsed = kMatrixEntriesPerBlock;
      }
      return nullptr;
    }
    auto* entries = static_cast<ZPooledMatrixEntry*>(memory);
    auto index = static_cast<uint16_t>(ZMatrixEntry::c_class.GetID());
    // Every entry in a new block is constructed once with the registered class index and lives
    // until the destructor.
    for (uint32_t i = 0; i < kMatrixEntriesPerBlock; ++i) ::new (entries + i) ZPooledMatrixEntry(index);
    m_blocks.push_back(entries);
  }
  return static_cast<ZPooledMatrixEntry*>(m_blocks[m_currentBlock]) + m_entriesUsed++;
}

void ZCullSortAction::AddItem(ZContainer* shape, uint32_t bin) {
  // A bin beyond the bin count (a selector read from a file may name one)
  // drops its items like a disabled bin.
  uint32_t mode = SortModeOf(bin);
  if (mode == kBinSortDisabled) return;
  // Two shapes under the same matrix serial share one entry; a shape after any Matrix node entry
  // or exit gets a new one.
  if (static_cast<int64_t>(m_matrixSerial) != m_lastEntrySerial || m_entryTable.empty()) {
    ZMatrixEntry* entry = NextMatrixEntry();
    if (!entry) return;
    entry->SetMatrix(*m_pWorldView);
    m_entryTable.push_back(entry);
    m_lastEntrySerial = static_cast<int32_t>(m_matrixSerial);
  }
  auto* item = static_cast<Item*>(m_itemPool.Malloc(sizeof(Item)));
  if (!item) return;
  // Texture-sorted bins ignore depth, while the other modes take the view-space translation z,
  // m[3][2].
  float depth = mode == kBinSortTexture ? 0.0f : m_pWorldView->m[3][2];
  item->container = shape;
  // A NaN depth is replaced by 0 because it would break the ordering that std::stable_sort
  // requires.
  item->depth = std::isnan(depth) ? 0.0f : depth;
  // The item always refers to the newest entry in the table, which is the one made for or reused
  // under the current serial.
  item->matrixEntry = static_cast<uint32_t>(m_entryTable.size() - 1);
  item->textureKey = m_textureKey;
  m_bins[bin].items.push_back(item);
}

HRESULT ZCullSortAction::ReserveDrawList(uint32_t n) {
  // The limit keeps 2n within 32 bits; for example, n = 0x80000000 would wrap 2n to 0.
  if (!m_pDrawList || n > 0x7FFFFFFFu) return E_INVALIDARG;
  SizeList(m_pDrawList, 2 * n);
  return S_OK;
}

HRESULT ZCullSortAction::SetCamera(IZCamera* camera) {
  // The new camera takes its reference before the old one is released, so setting the same camera
  // again cannot drop it to zero.
  if (camera) camera->AddRef();
  IZCamera* old = m_pCamera;
  m_pCamera = camera;
  if (old) old->Release();
  return S_OK;
}

// No reference is added.
IZCamera* ZCullSortAction::GetCamera() { return m_pCamera; }

ZDisplayList* ZCullSortAction::GetDrawList() {
  // A clean list is returned as it stands; only PostApply sets m_dirty.
  if (!m_dirty || !m_pDrawList) return m_pDrawList;
  size_t total = 0;
  for (Bin& bin : m_bins) {
    auto& items = bin.items;
    switch (bin.sortMode) {
      case kBinSortTexture:
        // Stable sorts keep the traversal order among items with equal keys; a bin in a mode
        // without a sort keeps the order in which its items were filed.
        std::stable_sort(items.begin(), items.end(),
                         [](const Item* a, const Item* b) { return a->textureKey < b->textureKey; });
        break;
      case kBinSortBackToFront:
        std::stable_sort(items.begin(), items.end(),
                         [](const Item* a, const Item* b) { return a->depth < b->depth; });
        break;
      case kBinSortFrontToBack:
        std::stable_sort(items.begin(), items.end(),
                         [](const Item* a, const Item* b) { return a->depth > b->depth; });
        break;
      default:
        break;
    }
    total += items.size();
  }
  // 2 * total is the largest size the list can need, one entry plus one shape per item; the list
  // is cut down to the number actually written below.
  SizeList(m_pDrawList, static_cast<uint32_t>(2 * total));
  void** out = m_pDrawList->m_Children.EditInPlace();
  uint32_t written = 0;
  uint32_t lastEntry = UINT32_MAX;
  for (const Bin& bin : m_bins) {
    for (const Item* item : bin.items) {
      // lastEntry carries over from one bin to the next, so for example items using entries 0, 0,
      // 1 give E0, S1, S2, E1, S3, which is 5 of the 6 slots.
      if (item->matrixEntry != lastEntry) {
        out[written++] = m_entryTable[item->matrixEntry];
        lastEntry = item->matrixEntry;
      }
      out[written++] = item->container;
    }
  }
  m_pDrawList->m_Children.Edit(written);
  m_dirty = false;
  return m_pDrawList;
}

HRESULT ZCullSortAction::Reset() {
  // Rewinds the block cursor so that the kept blocks are refilled; no block is freed.
  m_currentBlock = 0;
  m_entriesUsed = 0;
  m_itemPool.Reset();
  m_entryTable.clear();
  for (Bin& bin : m_bins) bin.items.clear();
  // Leaves the last built list as it is until the next Apply marks it dirty.
  m_dirty = false;
  m_textureKey = 0;
  return S_OK;
}

HRESULT ZCullSortAction::SetBinCount(uint32_t n) {
  // Shrinking drops the bins beyond n, and a default bin beyond the count then drops its shapes in
  // AddItem; new bins sort by texture.
  if (n > 256) return E_INVALIDARG;  // bins are named by a byte
  m_bins.resize(n, Bin{{}, kBinSortTexture});
  return S_OK;
}

uint32_t ZCullSortAction::GetBinCount() { return static_cast<uint32_t>(m_bins.size()); }

HRESULT ZCullSortAction::SetBinSortMode(uint32_t bin, uint32_t mode) {
  // Modes above 3 are rejected.
  if (bin >= m_bins.size() || mode > kBinSortDisabled) return E_INVALIDARG;
  m_bins[bin].sortMode = mode;
  return S_OK;
}

uint32_t ZCullSortAction::GetBinSortMode(uint32_t bin) { return SortModeOf(bin); }

// The bin number is not checked against the count; AddItem treats a bin beyond the count as
// disabled.
HRESULT ZCullSortAction::SetDefaultBin(uint32_t which, uint8_t bin) {
  if (which > 1) return E_INVALIDARG;
  (which == 0 ? m_opaqueBin : m_transparentBin) = bin;
  return S_OK;
}

uint8_t ZCullSortAction::GetDefaultBin(uint32_t which) {
  // Any which other than 0 or 1 answers 0.
  return which == 0 ? m_opaqueBin : which == 1 ? m_transparentBin : 0;
}

// --- Handlers ----------------------------------------------------------------

HRESULT ZuvCullSortInteriorNode(ZActionBase* action, ZContainer* container) {
  // These free functions are the entries that the method table below registers; each forwards to
  // ZCullSortHandlers.
  return ZCullSortHandlers::InteriorNode(action, container);
}

HRESULT ZuvCullSortGroup(ZActionBase* action, ZContainer* container) {
  return ZCullSortHandlers::Group(action, container);
}

HRESULT ZuvCullSortMatrix(ZActionBase* action, ZContainer* container) {
  return ZCullSortHandlers::Matrix(action, container);
}

HRESULT ZuvCullSortBone(ZActionBase* action, ZContainer* container) {
  return ZCullSortHandlers::Bone(action, container);
}

HRESULT ZuvCullSortShape(ZActionBase* action, ZContainer* container) {
  return ZCullSortHandlers::Shape(action, container);
}

HRESULT ZuvCullSortImage(ZActionBase* action, ZContainer* container) {
  return ZCullSortHandlers::Image(action, container);
}

namespace {

// The texture stages (which reach the images and their numbers); a shader's
// attributes are not visited.
HRESULT VisitTextureStages(ZActionBase* action, const ZMField<ZTextureStage*>& stages) {
  // Stops at the first stage whose dispatch fails and returns that code.
  for (uint32_t i = 0; i < stages.GetCount(); ++i) {
    HRESULT hr = action->Dispatch(stages[i]);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

}  // namespace

HRESULT ZuvCullSortSimpleShader(ZActionBase* action, ZContainer* container) {
  return VisitTextureStages(action, static_cast<ZSimpleShader*>(container)->m_TextureStages);
}

HRESULT ZuvCullSortCustomShader(ZActionBase* action, ZContainer* container) {
  return VisitTextureStages(action, static_cast<ZCustomShader*>(container)->m_TextureStages);
}

HRESULT ZuvCullSortSpriteSet(ZActionBase*, ZContainer* container) {
  // Answers 1 when no sprite is visible, which makes the Shape handler drop the shape.
  return static_cast<ZSpriteSet*>(container)->HasVisibleSprites() ? S_OK : 1;
}

HRESULT ZuvCullSortDetailSwitch(ZActionBase* action, ZContainer* container) {
  return ZCullSortHandlers::DetailSwitch(action, container);
}

HRESULT ZuvCullSortBinSelector(ZActionBase* action, ZContainer* container) {
  return ZCullSortHandlers::BinSelector(action, container);
}

// Answers S_OK without dispatching anything, so nothing below a billboard is visited or filed.
HRESULT ZuvCullSortBillboard(ZActionBase*, ZContainer*) { return S_OK; }

// Maps each container class to its handler; the node and geometry classes only continue, and core,
// switch, detail and skin use the shared handlers.
ZUV_BEGIN_ACTION_METHODS(ZCullSortAction, CLSID_ZCullSortAction)
  ZUV_ACTION_METHOD(CLSID_ZCore, ZuvActionCore, 1)
  ZUV_ACTION_METHOD(CLSID_ZSwitch, ZuvActionSwitch, 1)
  ZUV_ACTION_METHOD(CLSID_ZDetail, ZuvActionDetail, 1)
  ZUV_ACTION_METHOD(CLSID_ZDetailSwitch, ZuvCullSortDetailSwitch, 1)
  ZUV_ACTION_METHOD(CLSID_ZMatrix, ZuvCullSortMatrix, 1)
  ZUV_ACTION_METHOD(CLSID_ZNode, ZuvActionContinue, 1)
  ZUV_ACTION_METHOD(CLSID_ZInteriorNode, ZuvCullSortInteriorNode, 1)
  ZUV_ACTION_METHOD(CLSID_ZGroup, ZuvCullSortGroup, 1)
  ZUV_ACTION_METHOD(CLSID_ZShape, ZuvCullSortShape, 1)
  ZUV_ACTION_METHOD(CLSID_ZSkin, ZuvActionSkin, 1)
  ZUV_ACTION_METHOD(CLSID_ZBone, ZuvCullSortBone, 1)
  ZUV_ACTION_METHOD(CLSID_ZImage, ZuvCullSortImage, 1)
  ZUV_ACTION_METHOD(CLSID_ZBillboard, ZuvCullSortBillboard, 1)
  ZUV_ACTION_METHOD(CLSID_ZBinSelector, ZuvCullSortBinSelector, 1)
  ZUV_ACTION_METHOD(CLSID_ZGeometry, ZuvActionContinue, 1)
  ZUV_ACTION_METHOD(CLSID_ZSpriteSet, ZuvCullSortSpriteSet, 1)
  ZUV_ACTION_METHOD(CLSID_ZSimpleShader, ZuvCullSortSimpleShader, 1)
  ZUV_ACTION_METHOD(CLSID_ZCustomShader, ZuvCullSortCustomShader, 1)
ZUV_END_ACTION_METHODS(ZCullSortAction)
