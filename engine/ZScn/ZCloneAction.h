// ZCloneAction: copies a scene graph. Each container is copied at most once
// per Apply (a map from source containers to their copies keeps shared
// sub-graphs shared in the copy), and instances of chosen classes can be
// left shared instead of copied. The copy (or, where nothing was copied,
// the container itself) is the action's result after Apply.
//
// Modes (SetFlags):
//   0  the root alone is copied; its fields still refer to the source's
//      children, core and shapes;
//   1  the root (and a root group's core) is copied and the graph walked:
//      nothing else is copied, but each visited node's child list is
//      written again, which leaves it with an unshared copy of the array;
//   2  every container reached is copied once, except containers of the
//      shared classes met through fields; nodes reached as children are
//      always copied.
// A child whose walk produces no result is dropped from its parent's copy.
//
// A copy names each container as often as the source names its original, so
// an array that a copy shares with its source is not copied before its
// elements are replaced (every element would be named twice over for a
// moment): the copy's field takes a new block of the replaced elements. A
// copy that would still give a container more holders than its 16-bit count
// holds (a container left shared, named by many copies) fails: Apply logs one
// line, answers E_FAIL and leaves no result, the sources as they were and
// nothing of the copy behind.
//
// Changes from the plain design:
// - Arrays shared with the source are written anew rather than copied and
//   then set element by element, and a child listed many times is walked
//   once: a skin whose bones name one bone 40,000 times ended the process on
//   the bone's count in the first copy.
// - A copy that would overflow a container's count fails instead of ending
//   the process.
#pragma once

#include <map>
#include <vector>

#include "IZActionSettings.h"
#include "ZScnActionOperations.h"
#include "ZScnApi.h"
#include "ZuvPtr.h"

class ZNode;

inline constexpr CLSID CLSID_ZCloneAction = ZuvGuid("0BBA6F55-A5FA-4849-8DB7-307C12CB4159");
inline constexpr IID IID_IZCloneAction = ZuvGuid("EE39957C-8BE8-4A70-BACC-EA30F1E2E025");

enum : uint32_t {
  kCloneModeRoot = 0,
  kCloneModeWalk = 1,
  kCloneModeDeep = 2,
};

struct IZCloneAction : public IZAction {
  // Keeps a reference to the object (the walk does not use it); 0.
  virtual HRESULT SetContext(IUnknown* context) = 0;
  virtual IUnknown* GetContext() = 0;
  // The clone mode (0 at construction); 0.
  virtual HRESULT SetFlags(uint32_t mode) = 0;
  virtual uint32_t GetFlags() = 0;
  // The copy the last Apply produced, no reference added.
  virtual ZContainer* GetResult() = 0;
  // Instances of the class and its subclasses, met through a field of a
  // copied container, stay shared; 0.
  virtual HRESULT AddSharedClass(ZuvClass* record) = 0;
  virtual HRESULT ClearSharedClasses() = 0;

 protected:
  ~IZCloneAction() = default;
};

class ZSCN_API ZCloneAction : public ZAction, public IZCloneAction, public IZActionSettings {
  ZUV_DECLARE_ACTION_CLASS(ZCloneAction)
  ZSCN_ACTION_OPERATIONS_OF_ZACTION()
  // ZAction's Apply; E_FAIL, and no result, when the copy failed.
  HRESULT Apply(ZContainer* container) override;
  // Sets the copy-next flag: the container applied to is always copied.
  HRESULT PreApply(ZContainer* container) override;
  // Empties the clone map.
  HRESULT PostApply(ZContainer* container) override;

  HRESULT SetContext(IUnknown* context) override;
  IUnknown* GetContext() override { return m_context; }
  HRESULT SetFlags(uint32_t mode) override;
  uint32_t GetFlags() override { return m_mode; }
  ZContainer* GetResult() override { return m_result; }
  HRESULT AddSharedClass(ZuvClass* record) override;
  HRESULT ClearSharedClasses() override;

  // What the handlers share.
  enum VisitAnswer { kVisitNew = 0, kVisitDone = 1 };
  // The first step of every handler: the map's copy (done), else a new copy
  // when the mode or the copy-next flag asks for one, else the container;
  // the answer goes to the result.
  VisitAnswer Visit(ZContainer* container);
  // Clones the children of the result: each child dispatched in turn and
  // the target's Children rewritten with what came back.
  void CloneChildren();
  // The result after dispatching the container (null when it produced
  // none), with a reference for the caller.
  ZuvPtr<ZContainer> CloneOf(ZContainer* container);
  // Whether the container's class is one of the shared classes or derives
  // from one.
  bool IsShared(ZContainer* container) const;
  ZContainer* FindCopy(ZContainer* source) const;
  // Whether `more` references to the container fit in its count, with room
  // for the walk's own holds; when they do not, the copy fails (one line in
  // the log) and every handler ends at once from then on.
  bool Fits(ZContainer* container, uint32_t more);
  bool Failed() const { return m_failed; }
  // Makes the container array at `field` (the field's address) hold the
  // values in order, without copying a block it shares first. False, with
  // the array as it was, when the copy failed.
  bool StoreElements(void* field, const std::vector<ZContainer*>& values);

  ZuvPtr<ZContainer> m_result;
  ZContainer* m_groupCopy = nullptr;

 protected:
  ZCloneAction() = default;
  ~ZCloneAction() override;

 private:
  ZuvPtr<IUnknown> m_context;
  uint32_t m_mode = kCloneModeRoot;
  std::vector<ZuvClass*> m_sharedClasses;
  bool m_copyNext = false;
  bool m_failed = false;
  // Source -> copy. The map holds a reference to each copy until PostApply,
  // so a copy the walk drops again never leaves a dangling entry.
  std::map<ZContainer*, ZContainer*> m_cloneMap;
};

ZSCN_API HRESULT ZuvCloneContainer(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvCloneInteriorNode(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvCloneSkin(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvCloneGroup(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvCloneCore(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvCloneBinSelector(ZActionBase* action, ZContainer* container);
