// ZToPalettedSkinningAction: converts the skinning weights of a graph into
// matrix-palette form. Every plain weight set (class exactly ZWeightSet)
// with more weights per vertex than the limit is replaced, in the geometry
// set or stream set that holds it, by a new ZPaletteWeightSet that keeps
// for each vertex only its largest weights (at most the limit), scaled to
// sum 1, each with the one-byte index of the bone slot it came from. Equal
// weights keep the order of their slots. The weight set itself is left as
// it was; palette weight sets are never converted again.
//
// The limit is the IZActionSettings flags value (4 after construction; the
// game sets 2 before it flattens a model).
//
// Changes from the plain description of this action:
//  - A vertex whose kept weights sum to 0 (or to a value whose inverse is
//    not finite) gets weight 1 in its first kept slot and 0 in the others,
//    where scaling by 1 / sum would write non-finite weights.
//  - A limit of 0 converts nothing: a palette set without weights would
//    draw nothing.
//  - A weight set of more than 256 weights per vertex is left unchanged,
//    with a warning: its bone slots would not fit the one-byte indices.
#pragma once

#include "ZScnApi.h"
#include "ZScnSettingsAction.h"
#include "ZVertexDataSet.h"
#include "ZuvPtr.h"

inline constexpr CLSID CLSID_ZToPalettedSkinningAction =
    ZuvGuid("DD885BA5-E6C1-4F6D-A8ED-83A5C74D316B");
inline constexpr IID IID_IZToPalettedSkinningAction =
    ZuvGuid("A27D3ADA-64A1-47D6-92CD-F8FE9F350266");

struct IZToPalettedSkinningAction : public IZAction {
  // Keeps a reference to the object (the walk does not use it); 0.
  virtual HRESULT SetContext(IUnknown* context) = 0;
  // The object, no reference added.
  virtual IUnknown* GetContext() = 0;
  // The largest number of weights a vertex keeps; 0.
  virtual HRESULT SetFlags(uint32_t limit) = 0;
  virtual uint32_t GetFlags() = 0;

 protected:
  ~IZToPalettedSkinningAction() = default;
};

class ZSCN_API ZToPalettedSkinningAction
    : public ZScnSettingsAction<IZToPalettedSkinningAction> {
  ZUV_DECLARE_ACTION_CLASS(ZToPalettedSkinningAction)

  // Makes the palette set of a weight set that qualifies and holds it as
  // the replacement.
  void ConvertWeightSet(ZWeightSet* set);
  // The palette set made by the last weight-set visit (null when none),
  // and its release.
  ZPaletteWeightSet* GetReplacement() const { return m_replacement; }
  void DropReplacement() { m_replacement.Release(); }

 protected:
  ZToPalettedSkinningAction() : ZScnSettingsAction(4) {}
  ~ZToPalettedSkinningAction() override;

 private:
  ZuvPtr<ZPaletteWeightSet> m_replacement;
};

ZSCN_API HRESULT ZuvToPalettedSkinningWeightSet(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvToPalettedSkinningStreamSet(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvToPalettedSkinningGeoSet(ZActionBase* action, ZContainer* container);
