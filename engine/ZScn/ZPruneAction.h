// ZPruneAction: removes empty branches from a graph: shapes without
// geometry, and interior nodes (plain groups included) left without
// children once their own children were pruned. A group with a core stays
// whole, children and all. The root itself is never removed, even when it
// ends up empty: Apply has no parent to take it from.
//
// A child's answer travels in the keep value: every handler a child can
// reach sets it before returning (non-zero: the child stays; 0: it goes),
// and the parent reads it right after each child. Applying with
// ZuvActionStop as a handler's result returns 0; any other result is
// returned as it is, and a negative one ends the run with nothing removed
// from the node being pruned. A null child counts as empty and goes.
#pragma once

#include <cstdint>

#include "IZActionSettings.h"
#include "ZScnActionOperations.h"
#include "ZScnApi.h"
#include "ZuvPtr.h"

class ZInteriorNode;

inline constexpr CLSID CLSID_ZPruneAction = ZuvGuid("1EEA48A8-FF7D-45C8-9532-0400602A2C77");
inline constexpr IID IID_IZPruneAction = ZuvGuid("92912B90-9238-484E-9764-50FF9E8C77D3");

struct IZPruneAction : public IZAction {
  // Keeps a reference to the object (the walk does not use it); 0.
  virtual HRESULT SetContext(IUnknown* context) = 0;
  virtual IUnknown* GetContext() = 0;
  // The keep value (the answer of the last visited child); 0.
  virtual HRESULT SetFlags(uint32_t keep) = 0;
  // Its low byte.
  virtual uint32_t GetFlags() = 0;

 protected:
  ~IZPruneAction() = default;
};

class ZSCN_API ZPruneAction final : public ZAction, public IZPruneAction, public IZActionSettings {
  ZUV_DECLARE_ACTION_CLASS(ZPruneAction)
  ZSCN_ACTION_OPERATIONS_OF_ZACTION()
  // PreApply, the handler and PostApply; ZuvActionStop's result becomes 0.
  HRESULT Apply(ZContainer* container) override;
  // keep = 0, no current group. 0.
  HRESULT PreApply(ZContainer* container) override;
  HRESULT PostApply(ZContainer*) override { return S_OK; }

  HRESULT SetContext(IUnknown* context) override;
  IUnknown* GetContext() override { return m_context; }
  HRESULT SetFlags(uint32_t keep) override;
  uint32_t GetFlags() override { return m_keep & 0xFF; }

  // Whether the last visited child stays (the low byte of keep).
  bool Keeps() const { return (m_keep & 0xFF) != 0; }
  void SetKeep(bool keep) { m_keep = keep ? 1 : 0; }
  ZInteriorNode* GetCurrentGroup() const { return m_currentGroup; }
  void SetCurrentGroup(ZInteriorNode* group) { m_currentGroup = group; }

  // Dispatches each child of the node, removes those that do not stay and
  // sets keep to whether any is left. The first negative result of a child
  // (nothing removed then), else 0.
  HRESULT PruneChildren(ZInteriorNode* node);

 private:
  ZPruneAction() = default;
  ~ZPruneAction() override = default;

  ZuvPtr<IUnknown> m_context;
  uint32_t m_keep = 0;
  ZInteriorNode* m_currentGroup = nullptr;  // not counted
};

// The handlers of "ZPruneAction_Methods".
ZSCN_API HRESULT ZuvPruneInteriorNode(ZActionBase* action, ZContainer* container);
// keep = 1: containers that are not nodes, and cores, stay. 0.
ZSCN_API HRESULT ZuvPruneContainer(ZActionBase* action, ZContainer* container);
// Without a core as an interior node; with one, the core is dispatched and
// the group stays whole.
ZSCN_API HRESULT ZuvPruneGroup(ZActionBase* action, ZContainer* container);
// keep = 1 when the shape has a Geometry, else 0. 0.
ZSCN_API HRESULT ZuvPruneShape(ZActionBase* action, ZContainer* container);
// Prunes the children of the current group as an interior node's are. No
// row binds it: cores take the ZContainer row.
ZSCN_API HRESULT ZuvPruneCore(ZActionBase* action, ZContainer* container);
