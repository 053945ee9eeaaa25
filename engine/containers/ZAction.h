// ZAction, the base of every action, and the binding rows that give action
// classes their handlers.
//
// Declaring an action class derived from ZAction:
//
//   class ZSCN_API ZBoundAction : public ZAction {
//     ZUV_DECLARE_ACTION_CLASS(ZBoundAction)
//    protected:
//     ZBoundAction() = default;
//     ~ZBoundAction() override = default;
//   };
//   ZUV_IMPLEMENT_ACTION_CLASS(ZBoundAction, ZAction, CLSID_ZBoundAction, g_ZScnUnit, nullptr)
//
// (a class with interfaces of its own uses ZUV_IMPLEMENT_ACTION_RECORD and
// writes its interface map, chaining to its parent's). Binding rows, one
// component record per action class and library:
//
//   ZUV_BEGIN_ACTION_METHODS(ZAction, CLSID_ZAction)
//     ZUV_ACTION_METHOD(CLSID_ZInteriorNode, ZuvActionInteriorNode, 1)
//     ZUV_ACTION_METHOD(CLSID_ZTransform, ZuvActionTransform, 2)
//   ZUV_END_ACTION_METHODS(ZAction)
//
// Handlers reach their action through the ZActionBase they get
// (static_cast<ZBoundAction*>(base)) and dispatch below with Dispatch or
// DispatchAs.
//
// A walk never goes deeper than kZuvActionMaxDepth handlers: a graph read
// from a file can lead back into itself (a group among its own children, a
// reference resolved to itself), and such a walk ends with
// kZuvActionTooDeep instead of overflowing the stack.
#pragma once

#include <cstdint>

#include "IZTypedObject.h"
#include "ZActionClass.h"
#include "ZBoxApi.h"
#include "ZComponentRegistry.h"
#include "ZContainer.h"
#include "ZContainerClass.h"
#include "ZuvGuid.h"
#include "ZuvObject.h"
#include "win/types.h"

inline constexpr CLSID CLSID_ZAction = ZuvGuid("CFD71DBE-ACAC-4502-BB0E-FDBB9E43E663");
inline constexpr IID IID_IZAction = ZuvGuid("50645FF1-1AC0-459B-A1E2-80215A41563D");

// The result of ZuvActionStop: stops a traversal.
inline constexpr HRESULT kZuvActionStopped = static_cast<HRESULT>(0x90000005u);
// The result of a walk that went deeper than kZuvActionMaxDepth handlers,
// far deeper than any scene: the graph leads back into itself.
inline constexpr HRESULT kZuvActionTooDeep = static_cast<HRESULT>(0x90000006u);
inline constexpr uint32_t kZuvActionMaxDepth = 1024;

// Returns 0: a traversal goes on.
ZBOX_API HRESULT ZuvActionContinue(ZActionBase* action, ZContainer* container);
// Returns 0x90000005: a traversal stops.
ZBOX_API HRESULT ZuvActionStop(ZActionBase* action, ZContainer* container);

// The part of every action that its handlers receive.
class ZBOX_API ZActionBase : public ZuvObjectRootBase {
 public:
  ZActionClass* GetActionClass() const { return m_pClass; }
  // Set and read by traversal handlers (a group makes itself the current
  // parent while its core is visited). Not counted.
  ZContainer* GetCurrentParent() const { return m_pCurrentParent; }
  void SetCurrentParent(ZContainer* parent) { m_pCurrentParent = parent; }
  // The method table in use, indexed by container class index.
  const ZActionMethod* GetMethods() const { return m_pMethods; }
  uint32_t GetMethodCount() const { return m_methodCount; }
  uint32_t GetOptions() const { return m_options; }

  // Calls the table's entry for the container's class (0 for null).
  HRESULT Dispatch(ZContainer* container) {
    if (!container) return S_OK;
    return DispatchAt(container->GetClassIndex(), container);
  }
  // Calls the table's entry for another class with the container: "hands
  // the node to the action's handler of that class".
  HRESULT DispatchAs(const ZContainerClass& record, ZContainer* container) {
    return DispatchAt(record.GetClassIndex(), container);
  }
  HRESULT DispatchAt(uint32_t index, ZContainer* container) {
    // Every initialised container class has an entry; anything else is
    // passed over like ZuvActionContinue.
    if (index >= m_methodCount) return S_OK;
    // Too deep: every dispatch of this walk answers at once from then on,
    // so that handlers which go on with their siblings end quickly too.
    if (m_tooDeep || m_depth >= kZuvActionMaxDepth) {
      m_tooDeep = true;
      return kZuvActionTooDeep;
    }
    ++m_depth;
    HRESULT hr = m_pMethods[index](this, container);
    if (--m_depth == 0 && m_tooDeep) {
      m_tooDeep = false;
      hr = kZuvActionTooDeep;
    }
    return hr;
  }

  // Takes the action out of its class's live instances (final Release).
  void OnFinalRelease();

 protected:
  ZActionBase() = default;

 private:
  friend class ZActionClass;
  friend class ZAction;

  ZActionClass* m_pClass = nullptr;
  ZContainer* m_pCurrentParent = nullptr;
  const ZActionMethod* m_pMethods = nullptr;
  uint32_t m_methodCount = 0;
  uint32_t m_options = 1;
  uint32_t m_depth = 0;     // handlers running in the current walk
  bool m_tooDeep = false;   // the current walk went too deep
  ZActionBase* m_pNextAction = nullptr;
  ZActionBase* m_pPrevAction = nullptr;
  ZActionClass* m_pListClass = nullptr;  // whose live instances hold it
};

struct IZAction : public IZTypedObject {
  // PreApply, then the method of the container's class, then PostApply;
  // returns the method's result, or PreApply's when that is negative.
  virtual HRESULT Apply(ZContainer* container) = 0;
  virtual HRESULT PreApply(ZContainer* container) = 0;
  virtual HRESULT PostApply(ZContainer* container) = 0;
  // Sets or clears bit n of the option mask; 0.
  virtual HRESULT SetOption(uint32_t bit, bool on) = 0;
  virtual bool TestOption(uint32_t bit) = 0;

 protected:
  ~IZAction() = default;
};

// Creates action instances for the class records: a new instance linked as
// a live instance of its class, with the class's table.
struct ZuvActionAccess {
  template <class T>
  static IUnknown* Create() {
    T* object = ZuvClassAccess::New<T>();
    if (!object) return nullptr;
    T::c_class.AddActionInstance(object);
    return ZuvUnknownOf(object);
  }
};

// In the body of an action class (leaves the access at public).
#define ZUV_DECLARE_ACTION_CLASS(Class)                  \
  ZUV_DECLARE_CLASS_COMMON(Class, ZActionClass, false)  \
  ZuvClass* GetClass() override { return &c_class; }    \
                                                        \
 private:                                               \
  friend struct ::ZuvActionAccess;                      \
                                                        \
 public:

#define ZUV_IMPLEMENT_ACTION_RECORD(Class, Parent, clsid, unit, bind)                            \
  ZActionClass Class::c_class(#Class, &Parent::c_class, &ZuvActionAccess::Create<Class>,         \
                              &(clsid), &(unit), 1, kComponentCategoryAction,                    \
                              &ZActionClass::InitClass, bind);

// The record and an interface map that adds nothing to the parent's.
#define ZUV_IMPLEMENT_ACTION_CLASS(Class, Parent, clsid, unit, bind) \
  ZUV_IMPLEMENT_ACTION_RECORD(Class, Parent, clsid, unit, bind)      \
  ZUV_BEGIN_INTERFACE_MAP(Class)                                     \
    ZUV_CHAIN_INTERFACE_MAP(Parent)                                  \
  ZUV_END_INTERFACE_MAP()

class ZBOX_API ZAction : public ZActionBase, public IZAction {
  ZUV_DECLARE_ACTION_CLASS(ZAction)

  // Write and Read: E_NOTIMPL.
  HRESULT Write(IZObjectOutputStream* stream) override;
  HRESULT Read(IZObjectInputStream* stream) override;
  HRESULT Apply(ZContainer* container) override;
  HRESULT PreApply(ZContainer* container) override;
  HRESULT PostApply(ZContainer* container) override;
  HRESULT SetOption(uint32_t bit, bool on) override;
  bool TestOption(uint32_t bit) override;

 protected:
  ZAction() = default;
  virtual ~ZAction();
};

// Binding rows.
#define ZUV_BEGIN_ACTION_METHODS(Action, ownerClsid)                  \
  namespace {                                                         \
  inline constexpr const GUID* c_zuv##Action##MethodsOwner = &(ownerClsid); \
  constexpr ZActionMethodRow c_zuv##Action##MethodRows[] = {
#define ZUV_ACTION_METHOD(containerClsid, method, flag) {&(containerClsid), &(method), (flag)},
#define ZUV_END_ACTION_METHODS(Action)                                                         \
  {nullptr, nullptr, 0}};                                                                      \
  constinit ZComponentData c_zuv##Action##Methods = {nullptr,                                  \
                                                     kComponentCategoryActionMethods,          \
                                                     0,                                        \
                                                     c_zuv##Action##MethodsOwner,              \
                                                     #Action "_Methods",                       \
                                                     nullptr,                                  \
                                                     c_zuv##Action##MethodRows,                \
                                                     0};                                       \
  const ZComponentDataRegistration c_zuv##Action##MethodsRegistration(&c_zuv##Action##Methods); \
  }
