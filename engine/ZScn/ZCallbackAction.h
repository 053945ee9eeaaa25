// ZCallbackAction: lets code outside the action framework walk a graph. It
// runs the default traversal and calls a pre-callback before and a
// post-callback after each container it reaches.
//
// The default traversal often hands a container to the handler of another
// class (a transform to the ZMatrix handler, a skin to the ZInteriorNode
// handler); the callback action must then run the default handler of that
// other class. Every entry of its method table is therefore an entry point
// of its own that records the table index it stands for in the action
// before continuing into one common handler, which runs ZAction's entry at
// that index. The entry points are plain functions made by the compiler,
// one per index (no generated machine code), for up to
// kCallbackEntryPointCount container classes. The unit's start-up module
// "ZCallbackAction" (priority 0, no init) has nothing to free at cleanup:
// it only lets the warning about classes beyond the entry points come
// again when the unit starts again.
#pragma once

#include "ZAction.h"
#include "ZDefaultTraversal.h"
#include "ZScnActionOperations.h"
#include "ZScnContainer.h"

inline constexpr CLSID CLSID_ZCallbackAction = ZuvGuid("B2BF5476-F590-4603-8F45-1F6135D63997");
inline constexpr IID IID_IZCallbackAction = ZuvGuid("1CCF9A78-E442-4C56-A27E-0335878D97F8");

// The container classes that get an entry point of their own; a class
// beyond them is handled as its own class even when the traversal hands it
// to another class's handler (the process has about 150).
inline constexpr uint32_t kCallbackEntryPointCount = 1024;

class ZCallbackAction;

// A callback: a negative result stops the walk and becomes the result of
// Apply.
using ZCallbackFunc = HRESULT (*)(ZCallbackAction* action, ZContainer* container, void* user);

struct IZCallbackAction : public IZAction {
  virtual HRESULT SetPreCallback(ZCallbackFunc callback) = 0;
  virtual HRESULT SetPostCallback(ZCallbackFunc callback) = 0;
  // The value both callbacks receive.
  virtual HRESULT SetUserData(void* user) = 0;

 protected:
  ~IZCallbackAction() = default;
};

class ZSCN_API ZCallbackAction final : public ZAction, public IZCallbackAction {
  ZUV_DECLARE_ACTION_CLASS(ZCallbackAction)

  ZSCN_ACTION_OPERATIONS_OF_ZACTION()
  HRESULT Apply(ZContainer* container) override { return ZAction::Apply(container); }
  HRESULT PreApply(ZContainer* container) override;
  HRESULT PostApply(ZContainer* container) override;

  HRESULT SetPreCallback(ZCallbackFunc callback) override;
  HRESULT SetPostCallback(ZCallbackFunc callback) override;
  HRESULT SetUserData(void* user) override;

  // The method-table index through which the current call came (also
  // while its post-callback runs).
  uint32_t GetDispatchIndex() const { return m_dispatchIndex; }

  // The class's bind callback: gives every entry of the table its entry
  // point.
  static void BuildEntryPoints(ZActionClass* record);

 private:
  friend HRESULT ZuvCallbackContainer(ZActionBase* action, ZContainer* container);
  template <uint32_t Index>
  friend HRESULT ZuvCallbackEntryPoint(ZActionBase* action, ZContainer* container);
  friend HRESULT ZuvCallbackOwnClass(ZActionBase* action, ZContainer* container);

  ZCallbackAction() = default;
  ~ZCallbackAction() override = default;

  ZCallbackFunc m_pre = nullptr;
  ZCallbackFunc m_post = nullptr;
  void* m_user = nullptr;
  uint32_t m_dispatchIndex = 0;
};

// The common handler: the pre-callback, ZAction's entry at the dispatch
// index, then the post-callback when that went well.
ZSCN_API HRESULT ZuvCallbackContainer(ZActionBase* action, ZContainer* container);
