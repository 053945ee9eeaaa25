/*
 * Implements the name search. The three handlers registered below test each visited node with
 * TestName and descend only while the test allows. An interior node is pushed on m_nodePath before
 * its children are visited and popped after them. A handler that gets a failed result returns
 * before its pop, so the nodes pushed on the way down to a match stay on the path that GetNodePath
 * and GetPathName read.
 */
#include "ZSearchAction.h"

#include <cstring>

#include "ZDefaultTraversal.h"
#include "ZNode.h"
#include "ZSkin.h"

ZUV_IMPLEMENT_ACTION_RECORD(ZSearchAction, ZAction, CLSID_ZSearchAction, g_ZScnUnit, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZSearchAction)
  ZUV_INTERFACE_ENTRY(IZSearchAction)
  ZUV_CHAIN_INTERFACE_MAP(ZAction)
ZUV_END_INTERFACE_MAP()

ZUV_BEGIN_ACTION_METHODS(ZSearchAction, CLSID_ZSearchAction)
  ZUV_ACTION_METHOD(CLSID_ZInteriorNode, ZuvSearchInteriorNode, 1)
  ZUV_ACTION_METHOD(CLSID_ZNode, ZuvSearchNode, 1)
  ZUV_ACTION_METHOD(CLSID_ZSkin, ZuvSearchSkin, 1)
ZUV_END_ACTION_METHODS(ZSearchAction)

namespace {

// The handlers receive the action as its base type; they are registered only in ZSearchAction's
// method table.
ZSearchAction* Self(ZActionBase* base) { return static_cast<ZSearchAction*>(base); }

// The children of a node that passed its name test, one level deeper in
// path mode. Single names enter every node.
HRESULT VisitChildren(ZActionBase* action, ZContainer* node, HRESULT nameTest) {
  // Outside path mode every interior node's children are searched. In path mode they are searched
  // only after a component below the last has matched (test 1); a test of 0 skips the whole
  // subtree.
  ZSearchAction* self = Self(action);
  if (!self->IsPathMode()) return ZuvActionInteriorNode(action, node);
  if (nameTest != 1) return S_OK;
  // The depth chooses the component that the children are tested against. It is restored
  // afterwards, so the node's siblings are still tested at this node's level.
  ++self->m_depth;
  const HRESULT hr = ZuvActionInteriorNode(action, node);
  --self->m_depth;
  return hr;
}

}  // namespace

ZSearchAction::~ZSearchAction() = default;

// A match ends the walk with kZuvActionStopped, and Apply answers 0. A walk that finishes without
// a match returns a non-failed value, and Apply turns that into E_FAIL.
HRESULT ZSearchAction::Apply(ZContainer* container) {
  const HRESULT hr = ZAction::Apply(container);
  if (hr == kZuvActionStopped) return S_OK;
  return FAILED(hr) ? hr : E_FAIL;
}

HRESULT ZSearchAction::PreApply(ZContainer*) {
  m_result = nullptr;
  m_depth = 0;
  m_nodePath.clear();
  return S_OK;
}

// The name "a|b|c" gives the components a, b and c; "a||" gives a and two empty components. A name
// without a bar, or a null name (read as empty), selects single-name mode.
HRESULT ZSearchAction::SetName(const char* name) {
  m_components.clear();
  const char* text = name ? name : "";
  if (!std::strchr(text, '|')) {
    m_name = text;
    m_pathMode = false;
    return S_OK;
  }
  // Every component is kept whole, however long.
  for (const char* start = text;;) {
    const char* bar = std::strchr(start, '|');
    const size_t length = bar ? static_cast<size_t>(bar - start) : std::strlen(start);
    m_components.emplace_back(start, static_cast<int>(length));
    if (!bar) break;
    start = bar + 1;
  }
  m_pathMode = true;
  return S_OK;
}

// The array belongs to the action and changes with the next walk.
ZNode** ZSearchAction::GetNodePath(uint32_t* count) {
  if (count) *count = static_cast<uint32_t>(m_nodePath.size());
  return m_nodePath.data();
}

// The string is not cleared first. A path of nodes named root, then an unnamed node, then arm
// appends "root|arm"; no bar is written before the first name.
HRESULT ZSearchAction::GetPathName(ZString* out) {
  if (!out) return E_POINTER;
  bool first = true;
  for (ZNode* node : m_nodePath) {
    const ZString& name = node->GetName();
    if (name.IsEmpty()) continue;
    if (!first) *out += "|";
    *out += name;
    first = false;
  }
  return S_OK;
}

// With the path a|b, a node named a at depth 0 gives 1 (descend), and a node named b at depth 1
// becomes the result. A node deeper than the last component never matches.
HRESULT ZSearchAction::TestName(ZNode* node) {
  const ZString& name = node->GetName();
  if (!m_pathMode) {
    if (std::strcmp(name, m_name) != 0) return S_OK;
  } else {
    if (m_depth >= m_components.size() || std::strcmp(name, m_components[m_depth]) != 0)
      return S_OK;
    // A component above the last only allows descent; the caller pushes the node on the path.
    if (m_depth + 1 < m_components.size()) return 1;
  }
  m_result = node;
  m_nodePath.push_back(node);
  return kZuvActionStopped;
}

HRESULT ZuvSearchNode(ZActionBase* action, ZContainer* container) {
  return Self(action)->TestName(static_cast<ZNode*>(container));
}

// When the node itself matches, TestName has already pushed it. The failed result then returns
// before the second push.
HRESULT ZuvSearchInteriorNode(ZActionBase* action, ZContainer* container) {
  ZSearchAction* self = Self(action);
  auto* node = static_cast<ZNode*>(container);
  const HRESULT test = self->TestName(node);
  if (FAILED(test)) return test;
  self->m_nodePath.push_back(node);
  const HRESULT hr = VisitChildren(action, container, test);
  if (FAILED(hr)) return hr;
  self->m_nodePath.pop_back();
  return S_OK;
}

// The skeleton is dispatched before the skin's own interior-node handling, so bones are searched
// first. In path mode the skeleton sits one level below the skin, as its children do. A skin
// without a skeleton has its name tested only in ZuvSearchInteriorNode.
HRESULT ZuvSearchSkin(ZActionBase* action, ZContainer* container) {
  ZSearchAction* self = Self(action);
  auto* skin = static_cast<ZSkin*>(container);
  if (ZInteriorNode* skeleton = skin->GetSkeleton()) {
    const HRESULT test = self->TestName(skin);
    if (FAILED(test)) return test;
    if (!self->IsPathMode()) {
      const HRESULT hr = action->Dispatch(skeleton);
      if (FAILED(hr)) return hr;
    } else if (test == 1) {
      ++self->m_depth;
      self->m_nodePath.push_back(skin);
      const HRESULT hr = action->Dispatch(skeleton);
      if (FAILED(hr)) return hr;
      self->m_nodePath.pop_back();
      --self->m_depth;
    }
  }
  return ZuvSearchInteriorNode(action, container);
}
