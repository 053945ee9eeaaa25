// ZCompareGraphsAction: decides whether two container graphs are equal.
// The caller sets a reference graph (SetReference) and applies the action
// to a second graph; Apply returns 0 when both have the same container
// classes, equal persisted field values and, recursively, equal graphs
// behind every container field, and 1 at the first difference.
//
// Two stacks follow the comparison path: the reference stack holds the
// reference graph's containers, the candidate stack those of the graph the
// action was applied to; the top of the reference stack is always the
// counterpart of the container being visited.
//
// Fields that are not persisted never make two containers differ; other
// fields compare as their field type does (strings by their shared text
// representation, not by their characters). Disabled depth and stencil
// tests are equal whatever their other fields; disabled alpha tests only
// when both carry the shared mark.
//
// Faults this class mends:
//  - Apply without a reference answers 1 ("different") rather than
//    comparing against nothing.
//  - A pair of containers already being compared higher up the path counts
//    as equal, so graphs with cycles end rather than recursing without end.
#pragma once

#include <vector>

#include "IZCompareGraphsAction.h"
#include "ZScnActionOperations.h"
#include "ZScnApi.h"
#include "ZuvPtr.h"

class ZSCN_API ZCompareGraphsAction final : public ZAction, public IZCompareGraphsAction {
  ZUV_DECLARE_ACTION_CLASS(ZCompareGraphsAction)
  ZSCN_ACTION_OPERATIONS_OF_ZACTION()
  // ZAction's Apply, except that any non-zero PreApply result (not only a
  // negative one) is the answer at once.
  HRESULT Apply(ZContainer* container) override;
  // Empties both stacks and pushes the container and the reference; 1
  // without a reference, else 0.
  HRESULT PreApply(ZContainer* container) override;
  // 0; the stacks stay as they are.
  HRESULT PostApply(ZContainer*) override { return S_OK; }

  HRESULT SetReference(ZContainer* reference) override;
  ZContainer* GetReference() const { return m_reference; }

  // The counterpart of the container being visited (the top of the
  // reference stack), or null.
  ZContainer* GetCounterpart() const {
    return m_referenceStack.empty() ? nullptr : m_referenceStack.back();
  }
  // Compares the pair below the current one: pushes both, dispatches the
  // candidate, pops both. A pair already on the path is equal (0).
  HRESULT CompareBelow(ZContainer* reference, ZContainer* candidate);

 private:
  ZCompareGraphsAction() = default;
  ~ZCompareGraphsAction() override = default;

  ZuvPtr<ZContainer> m_reference;
  std::vector<ZContainer*> m_referenceStack;
  std::vector<ZContainer*> m_candidateStack;
};

// The rows of "ZCompareGraphsAction_Methods". Each returns 0 when the
// container equals its counterpart and 1 when it does not.
// The general comparison: class, then every persisted field.
ZSCN_API HRESULT ZuvCompareGraphContainer(ZActionBase* action, ZContainer* container);
// Disabled tests are equal (alpha tests only when both carry the shared
// mark); else the general comparison.
ZSCN_API HRESULT ZuvCompareGraphAlphaTest(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvCompareGraphDepthTest(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvCompareGraphStencilTest(ZActionBase* action, ZContainer* container);
