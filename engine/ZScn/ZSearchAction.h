// ZSearchAction: finds a node by name, or by a path of names separated by
// "|", and keeps the chain of nodes from the search root down to it.
// Names compare exactly (case matters). The walk is depth first; the first
// match ends it.
//
// In path mode the first component names the search root itself, the next
// one of its children, and so on; a node whose name does not match the
// component of its depth is not entered. A skin's skeleton is searched
// before the skin's children. Apply answers 0 when a node was found,
// E_FAIL when none was, or the walk's own negative result.
#pragma once

#include <vector>

#include "ZScnActionOperations.h"
#include "ZScnApi.h"
#include "ZString.h"

class ZNode;

inline constexpr CLSID CLSID_ZSearchAction = ZuvGuid("F72BE269-5067-4CDC-8BE1-87F923F01017");
inline constexpr IID IID_IZSearchAction = ZuvGuid("6885D796-64BE-4005-B438-095C0213413F");

struct IZSearchAction : public IZAction {
  // The name to find; with a "|" a path of names. 0.
  virtual HRESULT SetName(const char* name) = 0;
  // The node found by the last Apply (null: none), no reference added.
  virtual ZNode* GetResult() = 0;
  // The nodes from the search root to the node found (or, before that, to
  // the node being visited); their number goes to *count.
  virtual ZNode** GetNodePath(uint32_t* count) = 0;
  // Appends to out the names of the node path's nodes that have one,
  // joined by "|"; 0.
  virtual HRESULT GetPathName(ZString* out) = 0;

 protected:
  ~IZSearchAction() = default;
};

class ZSCN_API ZSearchAction : public ZAction, public IZSearchAction {
  ZUV_DECLARE_ACTION_CLASS(ZSearchAction)
  ZSCN_ACTION_OPERATIONS_OF_ZACTION()
  HRESULT Apply(ZContainer* container) override;
  // Clears the result, the depth and the node path.
  HRESULT PreApply(ZContainer* container) override;
  HRESULT PostApply(ZContainer*) override { return S_OK; }

  HRESULT SetName(const char* name) override;
  ZNode* GetResult() override { return m_result; }
  ZNode** GetNodePath(uint32_t* count) override;
  HRESULT GetPathName(ZString* out) override;

  // What the handlers share.
  // The name test of a node: 0 no match, 1 a path component matched
  // below the last, kZuvActionStopped found (the node is the result and
  // joins the node path).
  HRESULT TestName(ZNode* node);
  bool IsPathMode() const { return m_pathMode; }
  uint32_t m_depth = 0;
  std::vector<ZNode*> m_nodePath;

 protected:
  ZSearchAction() = default;
  ~ZSearchAction() override;

 private:
  ZString m_name;
  ZNode* m_result = nullptr;
  std::vector<ZString> m_components;
  bool m_pathMode = false;
};

ZSCN_API HRESULT ZuvSearchInteriorNode(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvSearchNode(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvSearchSkin(ZActionBase* action, ZContainer* container);
