// Helpers of the procedural geometry tests: a draw action derived the way a
// renderer derives one, which records the generated sets it is handed, and
// the counted pointers the tests hold objects with.
#pragma once

#include <cstdint>
#include <vector>

#include "IZProcedural.h"
#include "ZActionTestSupport.h"
#include "ZBoundAction.h"
#include "ZDrawAction.h"
#include "ZScnTestSupport.h"

inline constexpr CLSID CLSID_TProcDrawAction = ZuvGuid("B2370000-0000-4000-8000-000000000001");

// A draw action whose own rows, like a renderer's, draw indexed triangle
// sets (here: record them); every other class keeps what the draw action
// base binds, the procedural shapes' rows among them. The record answers
// `answer`, which the shape's handler passes on.
class TProcDrawAction final : public ZDrawAction {
  ZUV_DECLARE_ACTION_CLASS(TProcDrawAction)

  HRESULT Apply(ZContainer* container) override { return ZAction::Apply(container); }
  HRESULT PreApply(ZContainer*) override { return S_OK; }
  HRESULT PostApply(ZContainer*) override { return S_OK; }

  std::vector<ZContainer*> drawn;
  HRESULT answer = S_OK;

 private:
  TProcDrawAction() = default;
  ~TProcDrawAction() override = default;
};

// A new colour interpolator by class id (null on failure), held.
ZuvPtr<IZColorEvaluator2D> NewInterpolator();
// A new bound action by class id (null on failure), held.
ZuvPtr<IZBoundAction> NewBoundAction();
