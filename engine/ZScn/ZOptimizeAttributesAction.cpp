/*
 * Implements the attribute-optimizing action. Its method table sends simple shaders, custom
 * shaders and attribute passes to OptimizeAttributes, and cores to the default core method.
 * PreApply takes the resource manager and creates a fresh compare-graphs action for each run, and
 * PostApply drops both, so sharing and pruning by instance work only between them. Prune classes,
 * prune instances, share-all and the contexts set through the setters persist across runs.
 */
#include "ZOptimizeAttributesAction.h"

#include "IZuvmo.h"
#include "ZAttribute.h"
#include "ZCustomShader.h"
#include "ZDefaultTraversal.h"
#include "ZSimpleShader.h"
#include "ZTechnique.h"
#include "ZuvLog.h"
#include "ZuvResourceManagerAccess.h"

ZUV_IMPLEMENT_ACTION_RECORD(ZOptimizeAttributesAction, ZAction, CLSID_ZOptimizeAttributesAction,
                            g_ZScnUnit, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZOptimizeAttributesAction)
  ZUV_INTERFACE_ENTRY(IZOptimizeAttributesAction)
  ZUV_CHAIN_INTERFACE_MAP(ZAction)
ZUV_END_INTERFACE_MAP()

ZUV_BEGIN_ACTION_METHODS(ZOptimizeAttributesAction, CLSID_ZOptimizeAttributesAction)
  ZUV_ACTION_METHOD(CLSID_ZCore, ZuvActionCore, 1)
  ZUV_ACTION_METHOD(CLSID_ZSimpleShader, ZuvOptimizeAttributesSimpleShader, 1)
  ZUV_ACTION_METHOD(CLSID_ZCustomShader, ZuvOptimizeAttributesCustomShader, 1)
  ZUV_ACTION_METHOD(CLSID_ZAttrPass, ZuvOptimizeAttributesAttrPass, 1)
ZUV_END_ACTION_METHODS(ZOptimizeAttributesAction)

HRESULT ZOptimizeAttributesAction::PreApply(ZContainer*) {
  // Without a resource manager, OptimizeAttributes skips the sharing step.
  m_resources.Attach(ZuvGetResourceManager());
  // Emptied first, because CreateInstance writes straight into the pointer's storage.
  m_comparer.Release();
  // With no object system or a failed creation, the comparer stays null and no prune instance ever
  // matches.
  if (IZuvmo* zuvmo = ZuvGetZuvmo())
    zuvmo->CreateInstance(CLSID_ZCompareGraphsAction, IID_IZCompareGraphsAction,
                          reinterpret_cast<void**>(&m_comparer));
  return S_OK;
}

HRESULT ZOptimizeAttributesAction::PostApply(ZContainer*) {
  m_resources.Release();
  m_comparer.Release();
  return S_OK;
}

HRESULT ZOptimizeAttributesAction::SetContext(IUnknown* context) {
  m_context = context;
  return S_OK;
}

// The whole value is kept, but OptimizeAttributes tests only its low byte.
HRESULT ZOptimizeAttributesAction::SetShareAll(uint32_t flag) {
  m_shareAll = flag;
  return S_OK;
}

HRESULT ZOptimizeAttributesAction::AddPruneClass(ZuvClass* record) {
  m_pruneClasses.push_back(record);
  return S_OK;
}

HRESULT ZOptimizeAttributesAction::AddPruneInstance(ZContainer* instance) {
  // A null instance is refused, whereas prune classes accept null records and IsPrunedClass skips
  // them.
  if (!instance) return E_INVALIDARG;
  m_pruneInstances.emplace_back(instance);
  // Only a warning: the instance is still kept, although its class prune already covers it.
  if (IsPrunedClass(instance))
    LogWarningStream()
        << "Adding prune instance to prune list, but the type is already in the prune class list!"
        << "\n";
  return S_OK;
}

HRESULT ZOptimizeAttributesAction::SetAuxiliaryContext(IUnknown* context) {
  m_auxiliaryContext = context;
  return S_OK;
}

bool ZOptimizeAttributesAction::IsPrunedClass(const ZContainer* attribute) const {
  const ZuvClass* record = attribute->GetContainerClass();
  // Matches when the attribute's class is any prune class or derives from one; a null record on
  // either side never matches.
  for (const ZuvClass* prune : m_pruneClasses)
    if (record && prune && record->IsKindOf(prune)) return true;
  return false;
}

bool ZOptimizeAttributesAction::EqualsPruneInstance(ZContainer* attribute) {
  // With nothing to compare, the reference is never set.
  if (!m_comparer || m_pruneInstances.empty()) return false;
  m_comparer->SetReference(attribute);
  bool equal = false;
  for (const ZuvPtr<ZContainer>& instance : m_pruneInstances) {
    // Only S_OK counts as equal, and the first match ends the search.
    if (m_comparer->Apply(instance) == S_OK) {
      equal = true;
      break;
    }
  }
  // The comparer holds no attribute between visits.
  m_comparer->SetReference(nullptr);
  return equal;
}

// Removals wait until the walk ends so indices stay valid; for example, pruned indices 1 and 3 are
// removed as 1 and then 2, since the first removal shifts index 3 down.
void ZOptimizeAttributesAction::OptimizeAttributes(ZMField<ZAttribute*>& attributes) {
  std::vector<uint32_t> pruned;
  for (uint32_t i = 0; i < attributes.GetCount(); ++i) {
    // Read afresh each time: storing an element may move the array to a
    // block of its own.
    ZAttribute* attribute = attributes[i];
    if (!attribute) continue;
    // Only the low byte counts: 0x100 shares nothing, while 0x101 marks every attribute shared.
    if (m_shareAll & 0xFF) attribute->SetFlags(attribute->GetFlags() | kContainerFlagShared);
    // A pruned attribute may already carry the new shared mark, but it is removed before any
    // sharing.
    if (IsPrunedClass(attribute) || EqualsPruneInstance(attribute)) {
      pruned.push_back(i);
      continue;
    }
    // Attributes without the shared mark, or every attribute when there is no resource manager,
    // stay as they are.
    if (!(attribute->GetFlags() & kContainerFlagShared) || !m_resources) continue;
    ZContainer* shared = m_resources->ShareGraph(attribute);
    // The replacement is stored only when it is a different container of an attribute kind;
    // otherwise the original stays.
    if (shared && shared != attribute && shared->GetContainerClass()->IsKindOf(&ZAttribute::c_class))
      attributes.Set(i, static_cast<ZAttribute*>(shared));
  }
  // Ascending, each index lowered by the elements already removed.
  for (uint32_t removed = 0; removed < pruned.size(); ++removed)
    attributes.Remove(pruned[removed] - removed, 1);
}

// Method-table rows: each casts the container to the class its row names, rewrites that class's
// Attributes array and always returns S_OK.
HRESULT ZuvOptimizeAttributesSimpleShader(ZActionBase* action, ZContainer* container) {
  static_cast<ZOptimizeAttributesAction*>(action)->OptimizeAttributes(
      static_cast<ZSimpleShader*>(container)->m_Attributes);
  return S_OK;
}

HRESULT ZuvOptimizeAttributesCustomShader(ZActionBase* action, ZContainer* container) {
  static_cast<ZOptimizeAttributesAction*>(action)->OptimizeAttributes(
      static_cast<ZCustomShader*>(container)->m_Attributes);
  return S_OK;
}

HRESULT ZuvOptimizeAttributesAttrPass(ZActionBase* action, ZContainer* container) {
  static_cast<ZOptimizeAttributesAction*>(action)->OptimizeAttributes(
      static_cast<ZAttrPass*>(container)->m_Attributes);
  return S_OK;
}
