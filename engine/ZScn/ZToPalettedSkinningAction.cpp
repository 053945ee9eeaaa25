/*
 * Converts plain weight sets into palette weight sets during a scene walk, passing the result from
 * a weight-set visit up to the set that holds it. The weight-set handler builds the new set and
 * stores it in m_replacement on the action. The geo-set and stream-set handlers clear that slot,
 * run the default traversal of their children, and then attach whatever replacement the visit
 * left. Clearing before the traversal keeps a set made for one geometry from being attached to a
 * later one whose weights did not qualify.
 */
#include "ZToPalettedSkinningAction.h"

#include <cmath>
#include <vector>

#include "ZDefaultTraversal.h"
#include "ZGeoSet.h"
#include "ZStreamSet.h"
#include "ZuvLog.h"

ZUV_IMPLEMENT_ACTION_RECORD(ZToPalettedSkinningAction, ZAction, CLSID_ZToPalettedSkinningAction,
                            g_ZScnUnit, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZToPalettedSkinningAction)
  ZUV_INTERFACE_ENTRY(IZToPalettedSkinningAction)
  ZUV_INTERFACE_ENTRY(IZActionSettings)
  ZUV_CHAIN_INTERFACE_MAP(ZAction)
ZUV_END_INTERFACE_MAP()

ZUV_BEGIN_ACTION_METHODS(ZToPalettedSkinningAction, CLSID_ZToPalettedSkinningAction)
  ZUV_ACTION_METHOD(CLSID_ZCore, ZuvActionCore, 1)
  ZUV_ACTION_METHOD(CLSID_ZWeightSet, ZuvToPalettedSkinningWeightSet, 1)
  ZUV_ACTION_METHOD(CLSID_ZStreamSet, ZuvToPalettedSkinningStreamSet, 1)
  ZUV_ACTION_METHOD(CLSID_ZGeoSet, ZuvToPalettedSkinningGeoSet, 1)
ZUV_END_ACTION_METHODS(ZToPalettedSkinningAction)

namespace {

ZToPalettedSkinningAction* Self(ZActionBase* base) {
  return static_cast<ZToPalettedSkinningAction*>(base);
}

// Bone slots are written as one byte each.
constexpr uint32_t kMaxBoneSlots = 256;

// One candidate weight of a vertex and the bone slot it came from.
struct Kept {
  float weight;
  uint32_t slot;
};

// Puts (weight, slot) before the first kept pair whose weight is strictly
// smaller, dropping the last pair when the list is full; a weight that is
// not larger than any kept one goes to the end while there is room. Slots
// arrive in ascending order, so equal weights keep that order.
void Keep(std::vector<Kept>& kept, uint32_t limit, float weight, uint32_t slot) {
  // Example with limit 2 and weights 0.2, 0.5, 0.5 in slots 0 to 2: the list becomes [0.2/0], then
  // [0.5/1, 0.2/0]; for slot 2 the scan stops at 0.2, the full list drops it, and the result is
  // [0.5/1, 0.5/2].
  size_t at = 0;
  while (at < kept.size() && !(kept[at].weight < weight)) ++at;
  if (at == kept.size()) {
    if (kept.size() < limit) kept.push_back({weight, slot});
    return;
  }
  if (kept.size() == limit) kept.pop_back();
  kept.insert(kept.begin() + static_cast<std::ptrdiff_t>(at), {weight, slot});
}

}  // namespace

ZToPalettedSkinningAction::~ZToPalettedSkinningAction() = default;

void ZToPalettedSkinningAction::ConvertWeightSet(ZWeightSet* set) {
  const uint32_t count = set->GetWeightCount();
  const uint32_t limit = m_flags;
  // A limit at or above count would drop nothing. A count of 0 always returns here, which keeps
  // the division below from dividing by zero. The exact-class test skips ZPaletteWeightSet and any
  // other subclass.
  if (limit == 0 || limit >= count || set->GetContainerClass() != &ZWeightSet::c_class) return;
  if (count > kMaxBoneSlots) {
    LogWarningStream() << "Weight set of " << count << " weights per vertex left unchanged: bone "
                       << "slots above " << (kMaxBoneSlots - 1) << " do not fit a palette index\n";
    return;
  }
  ZPaletteWeightSet* made = ZuvCreateContainer<ZPaletteWeightSet>();
  if (!made) return;
  m_replacement = made;

  // Whole vertices only; limit < count, so the new arrays are smaller than
  // the source.
  const uint32_t vertices = set->m_Weight.GetCount() / count;
  uint8_t* indices = made->m_Indices.Edit(vertices * limit, kZMFDiscard);
  float* weights = made->m_Weight.Edit(vertices * limit, kZMFDiscard);
  // Fits 16 bits because limit < count <= 256.
  made->SetWeightCount(static_cast<uint16_t>(limit));

  const float* source = set->m_Weight.GetData();
  std::vector<Kept> kept;
  kept.reserve(limit);
  for (uint32_t v = 0; v < vertices; ++v) {
    const float* w = source + size_t{v} * count;
    kept.clear();
    for (uint32_t slot = 0; slot < count; ++slot) Keep(kept, limit, w[slot], slot);
    float sum = 0;
    for (const Kept& k : kept) sum += k.weight;
    // A zero sum gives an infinite scale, and a tiny sum can overflow. Either case takes the
    // fallback below.
    const float scale = 1.0f / sum;
    const bool finite = std::isfinite(scale);
    // kept always holds exactly limit entries here: count entries were offered and limit < count,
    // so kept[k] is always valid.
    for (uint32_t k = 0; k < limit; ++k) {
      const size_t at = size_t{v} * limit + k;
      // slot < count <= 256, so the index fits one byte.
      indices[at] = static_cast<uint8_t>(kept[k].slot);
      weights[at] = finite ? kept[k].weight * scale : (k == 0 ? 1.0f : 0.0f);
    }
  }
}

HRESULT ZuvToPalettedSkinningWeightSet(ZActionBase* action, ZContainer* container) {
  Self(action)->ConvertWeightSet(static_cast<ZWeightSet*>(container));
  return S_OK;
}

HRESULT ZuvToPalettedSkinningGeoSet(ZActionBase* action, ZContainer* container) {
  ZToPalettedSkinningAction* self = Self(action);
  // Drops any replacement left by an earlier geometry before this set's weights are visited.
  self->DropReplacement();
  ZuvActionGeoSet(action, container);
  if (ZPaletteWeightSet* made = self->GetReplacement())
    static_cast<ZGeoSet*>(container)->SetWeightSet(made);
  return S_OK;
}

HRESULT ZuvToPalettedSkinningStreamSet(ZActionBase* action, ZContainer* container) {
  ZToPalettedSkinningAction* self = Self(action);
  self->DropReplacement();
  ZuvActionStreamSet(action, container);
  if (ZPaletteWeightSet* made = self->GetReplacement())
    static_cast<ZStreamSet*>(container)->SetWeightSet(made);
  return S_OK;
}
