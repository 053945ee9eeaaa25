// ZOptimizeAttributesAction: rewrites the attribute arrays of simple
// shaders, custom shaders and attribute passes. Each attribute is, in this
// order: marked shared when share-all is set; removed when its class is a
// prune class or derives from one; removed when it equals a prune instance
// (the compare-graphs action decides); else, when it carries the shared
// mark, replaced by the resource manager's one instance of its value
// (ShareGraph), so that equal attributes end up as one container. The walk
// reaches shaders and passes through the default traversal and does not
// go below an attribute array (texture stages, and the techniques of a
// custom shader, are not visited from the shader).
//
// A shared attribute stands for every holder of an equal value: nothing
// may edit it in place afterwards. A holder that needs another value puts
// a new attribute in its array instead.
//
// Faults this class mends:
//  - Pruned indices are kept in a growable list; a fixed list of 48
//    one-byte slots would overflow with more prunes or indices above 255.
//  - Prune instances are kept from AddPruneInstance until the action is
//    destroyed: releasing them in PreApply, before any use, would let no
//    prune instance ever take effect.
#pragma once

#include <vector>

#include "IZCompareGraphsAction.h"
#include "IZOptimizeAttributesAction.h"
#include "IZResourceManager.h"
#include "ZMField.h"
#include "ZScnActionOperations.h"
#include "ZScnApi.h"
#include "ZuvPtr.h"

class ZAttribute;

class ZSCN_API ZOptimizeAttributesAction final : public ZAction,
                                                 public IZOptimizeAttributesAction {
  ZUV_DECLARE_ACTION_CLASS(ZOptimizeAttributesAction)
  ZSCN_ACTION_OPERATIONS_OF_ZACTION()
  ZSCN_ACTION_APPLY_OF_ZACTION()
  // Takes the resource-manager singleton and a new compare action. 0.
  HRESULT PreApply(ZContainer* container) override;
  // Lets both go. 0.
  HRESULT PostApply(ZContainer* container) override;

  HRESULT SetContext(IUnknown* context) override;
  IUnknown* GetContext() override { return m_context; }
  HRESULT SetShareAll(uint32_t flag) override;
  HRESULT AddPruneClass(ZuvClass* record) override;
  HRESULT AddPruneInstance(ZContainer* instance) override;
  HRESULT SetAuxiliaryContext(IUnknown* context) override;
  IUnknown* GetAuxiliaryContext() const { return m_auxiliaryContext; }

  // The steps above over one attribute array of the container.
  void OptimizeAttributes(ZMField<ZAttribute*>& attributes);

 private:
  ZOptimizeAttributesAction() = default;
  ~ZOptimizeAttributesAction() override = default;

  bool IsPrunedClass(const ZContainer* attribute) const;
  bool EqualsPruneInstance(ZContainer* attribute);

  std::vector<ZuvClass*> m_pruneClasses;
  std::vector<ZuvPtr<ZContainer>> m_pruneInstances;
  ZuvPtr<IUnknown> m_context;
  ZuvPtr<IUnknown> m_auxiliaryContext;
  ZuvPtr<IZResourceManager> m_resources;
  ZuvPtr<IZCompareGraphsAction> m_comparer;
  uint32_t m_shareAll = 0;
};

// The rows of "ZOptimizeAttributesAction_Methods" besides ZCore's default:
// each rewrites the Attributes array of its container and returns 0.
ZSCN_API HRESULT ZuvOptimizeAttributesSimpleShader(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvOptimizeAttributesCustomShader(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvOptimizeAttributesAttrPass(ZActionBase* action, ZContainer* container);
