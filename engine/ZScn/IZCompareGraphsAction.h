// The compare-graphs action as its users call it: set a reference graph,
// then Apply the action to a second graph; Apply returns 0 when the two
// graphs are equal (same classes, equal persisted fields, equal graphs
// behind every container field) and non-zero at the first difference.
// The resource manager (ShareGraph) and the optimize-attributes action
// create it by class id.
#pragma once

#include "ZAction.h"

inline constexpr CLSID CLSID_ZCompareGraphsAction = ZuvGuid("0970CDCA-E0E8-4EC2-964B-FBFE2B9BDD1F");
inline constexpr IID IID_IZCompareGraphsAction = ZuvGuid("62312CEC-1CA0-47E1-B915-916AA5AF625F");

struct IZCompareGraphsAction : public IZAction {
  // Takes a reference to the new reference graph and releases the old one;
  // null clears it. 0.
  virtual HRESULT SetReference(ZContainer* reference) = 0;

 protected:
  ~IZCompareGraphsAction() = default;
};
