// ZCullSortAction: the first half of every frame. Applied to the root of
// the scene it walks the graph with the camera's world-view matrices, drops
// what lies outside the view frustum, files the shapes that remain into
// render bins and turns them into a flat draw list that a draw action draws
// in order (ZDrawAction.h describes the list).
//
// A frame is Reset, Apply(root), GetDrawList. Culling tests each node's
// Bounds sphere against the six frustum planes and stops testing below a
// node that lies wholly inside. Matrix entries are made only when the world
// matrix changes and come from blocks of 256 that are kept for the next
// frame; bin items come from a rewound pool. Bins sort by texture (mode 0),
// back to front (1), front to back (2) or drop their items (3). By default
// bin 1 (texture order) takes opaque shapes and bin 2 (back to front)
// transparent ones: shapes whose Flags hold transparency mode 1.
//
// The draw list holds plain pointers (no references) to shapes and to the
// action's matrix entries; it is valid until the next Reset, and is emptied
// when the action goes.
#pragma once

#include <cstdint>
#include <vector>

#include "ZCamera.h"
#include "ZAction.h"
#include "ZDefaultTraversal.h"
#include "ZScnActionOperations.h"
#include "ZMemoryPool.h"
#include "ZBoundSphere.h"
#include "ZPlane.h"
#include "ZScnContainer.h"

class ZDisplayList;
class ZMatrixEntry;
struct ZRegion;

inline constexpr CLSID CLSID_ZCullSortAction = ZuvGuid("D85FB7E0-D2DE-436E-BE28-CAB7EEE6C4B5");
inline constexpr IID IID_IZCullSortAction = ZuvGuid("022D2C5E-5983-45FF-814A-743FD942EF22");

// Sort modes of a bin.
enum : uint32_t {
  kBinSortTexture = 0,          // texture key ascending
  kBinSortBackToFront = 1,      // view depth ascending (farthest first)
  kBinSortFrontToBack = 2,      // view depth descending
  kBinSortDisabled = 3,         // items for the bin are dropped
};

// The matrix entries of one pool block.
inline constexpr uint32_t kMatrixEntriesPerBlock = 256;

struct IZCullSortAction : public IZAction {
  // Sizes the draw list's array for n shapes (2n elements). 0.
  virtual HRESULT ReserveDrawList(uint32_t n) = 0;
  // Holds a reference to the camera; Apply needs one.
  virtual HRESULT SetCamera(IZCamera* camera) = 0;
  virtual IZCamera* GetCamera() = 0;
  // Builds the list when the action was applied since the last build; no
  // reference added.
  virtual ZDisplayList* GetDrawList() = 0;
  // Starts a frame: empties the bins and the entry table (the list keeps
  // what it holds until the next build). 0.
  virtual HRESULT Reset() = 0;
  virtual HRESULT SetBinCount(uint32_t n) = 0;
  virtual uint32_t GetBinCount() = 0;
  // E_INVALIDARG for a bin beyond the count or a mode above 3.
  virtual HRESULT SetBinSortMode(uint32_t bin, uint32_t mode) = 0;
  // The mode; a bin beyond the count answers kBinSortDisabled.
  virtual uint32_t GetBinSortMode(uint32_t bin) = 0;
  // which 0: the opaque bin, 1: the transparent bin.
  virtual HRESULT SetDefaultBin(uint32_t which, uint8_t bin) = 0;
  virtual uint8_t GetDefaultBin(uint32_t which) = 0;

 protected:
  ~IZCullSortAction() = default;
};

class ZSCN_API ZCullSortAction final : public ZAction, public IZCullSortAction {
  ZUV_DECLARE_ACTION_CLASS(ZCullSortAction)

  ZSCN_ACTION_OPERATIONS_OF_ZACTION()
  HRESULT Apply(ZContainer* container) override;
  // Takes the frame's view matrix and frustum planes from the camera;
  // E_POINTER without a camera.
  HRESULT PreApply(ZContainer* container) override;
  // Marks the draw list for rebuilding. 0.
  HRESULT PostApply(ZContainer* container) override;

  HRESULT ReserveDrawList(uint32_t n) override;
  HRESULT SetCamera(IZCamera* camera) override;
  IZCamera* GetCamera() override;
  ZDisplayList* GetDrawList() override;
  HRESULT Reset() override;
  HRESULT SetBinCount(uint32_t n) override;
  uint32_t GetBinCount() override;
  HRESULT SetBinSortMode(uint32_t bin, uint32_t mode) override;
  uint32_t GetBinSortMode(uint32_t bin) override;
  HRESULT SetDefaultBin(uint32_t which, uint8_t bin) override;
  uint8_t GetDefaultBin(uint32_t which) override;

  // The number of matrix-entry pool blocks (they are kept across frames).
  uint32_t GetPoolBlockCount() const { return static_cast<uint32_t>(m_blocks.size()); }
  // The six frustum planes of the last Apply: left, right, top, bottom,
  // near, far.
  const ZPlane* GetPlanes() const { return m_planes; }

 private:
  friend struct ZCullSortHandlers;

  struct Item {
    ZContainer* container;
    float depth;
    uint32_t matrixEntry;  // index into the entry table
    uint32_t textureKey;
  };
  struct Bin {
    std::vector<Item*> items;
    uint32_t sortMode;
  };

  ZCullSortAction();
  ~ZCullSortAction() override;

  // The culling step: true when the sphere lies outside the frustum. The
  // culling state before the step goes to `saved`.
  bool IsCulled(const ZBoundSphere& bounds, int32_t& saved);
  // Files the shape into bin n under the current matrix.
  void AddItem(ZContainer* shape, uint32_t bin);
  // The next pooled matrix entry, or null when no memory is left.
  ZMatrixEntry* NextMatrixEntry();
  uint32_t SortModeOf(uint32_t bin) const {
    return bin < m_bins.size() ? m_bins[bin].sortMode : kBinSortDisabled;
  }

  int32_t m_cullState = -1;
  uint32_t m_matrixSerial = 0;
  const ZMatrix4* m_pWorldView = nullptr;
  ZPlane m_planes[6] = {};
  IZCamera* m_pCamera = nullptr;
  ZDisplayList* m_pDrawList = nullptr;
  bool m_symmetric = false;
  ZRegion* m_pRegion = nullptr;
  std::vector<ZMatrixEntry*> m_blocks;
  uint32_t m_currentBlock = 0;
  uint32_t m_entriesUsed = 0;
  uint16_t m_textureKey = 0;
  ZMemoryPool m_itemPool;
  std::vector<ZMatrixEntry*> m_entryTable;
  int32_t m_lastEntrySerial = -1;
  std::vector<Bin> m_bins;
  bool m_dirty = false;
  uint8_t m_opaqueBin = 1;
  uint8_t m_transparentBin = 2;
  std::vector<uint16_t> m_binStack;
  bool m_selectorDisabled = false;
};

// The handlers of "ZCullSortAction_Methods".
ZSCN_API HRESULT ZuvCullSortInteriorNode(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvCullSortGroup(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvCullSortMatrix(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvCullSortBone(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvCullSortShape(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvCullSortImage(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvCullSortSimpleShader(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvCullSortCustomShader(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvCullSortSpriteSet(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvCullSortDetailSwitch(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvCullSortBinSelector(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvCullSortBillboard(ZActionBase* action, ZContainer* container);
