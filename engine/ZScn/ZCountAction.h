// ZCountAction: counts the nodes and cores of a graph with the default
// traversal: interior nodes and groups, cores (every core class, transforms
// after their rebuild), and leaf nodes (every other node class; their
// contents are not entered).
#pragma once

#include "ZAction.h"
#include "ZDefaultTraversal.h"
#include "ZScnActionOperations.h"
#include "ZScnContainer.h"

inline constexpr CLSID CLSID_ZCountAction = ZuvGuid("A238555B-05C7-4DD8-B6A7-33A35314AF87");
inline constexpr IID IID_IZCountAction = ZuvGuid("AF3EE201-06FD-4B71-8EE2-60F03231DB1D");

struct IZCountAction : public IZAction {
  // Interior nodes, cores and leaves counted by the last Apply.
  virtual uint32_t GetCount() = 0;

 protected:
  ~IZCountAction() = default;
};

class ZSCN_API ZCountAction final : public ZAction, public IZCountAction {
  ZUV_DECLARE_ACTION_CLASS(ZCountAction)

  ZSCN_ACTION_OPERATIONS_OF_ZACTION()
  HRESULT Apply(ZContainer* container) override { return ZAction::Apply(container); }
  // Sets the counters to 0. 0.
  HRESULT PreApply(ZContainer* container) override;
  HRESULT PostApply(ZContainer* container) override;
  uint32_t GetCount() override;

  uint32_t m_interiorCount = 0;
  uint32_t m_coreCount = 0;
  uint32_t m_leafCount = 0;

 private:
  ZCountAction() = default;
  ~ZCountAction() override = default;
};

// The handlers of "ZCountAction_Methods": count, then the default handler.
ZSCN_API HRESULT ZuvCountInteriorNode(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvCountGroup(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvCountCore(ZActionBase* action, ZContainer* container);
// Counts a leaf; visits nothing.
ZSCN_API HRESULT ZuvCountNode(ZActionBase* action, ZContainer* container);
