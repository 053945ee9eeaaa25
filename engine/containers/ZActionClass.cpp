/*
 * Keeps one method table per action class, indexed by container class index, and gives each action
 * class a slot id in a process-wide table. InitClass takes a slot and calls Rebuild. Rebuild
 * starts from the parent action's table, or from ZuvActionContinue entries at the root, then
 * applies the registered binding rows through SetEntry, then runs the class's bind callback.
 * SetEntry pushes a binding down to container subclasses that have none of their own. A doubly
 * linked list of live instances lets every rebuild point them at the new table.
 */
#include "ZActionClass.h"

#include "ZAction.h"
#include "ZComponentRegistry.h"
#include "ZContainerClass.h"
#include "ZuvLog.h"

namespace {

// The action class table: an action class's id is its slot. A record that
// goes (its library unloads) frees its slot for the next class.
constinit std::vector<ZActionClass*> c_actionClasses;

}  // namespace

ZActionClass::ZActionClass(const char* name, ZuvClass* parent, ZuvCreateFunc create,
                           const CLSID* clsid, ZUnit* unit, uint32_t version,
                           ComponentCategoryEnum category, ZuvClassInitFunc init,
                           ZActionBindFunc bind)
    : ZuvClass(name, parent, create, clsid, unit, version, category, init), m_bind(bind) {}

ZActionClass::~ZActionClass() {
  // Clears the slot only if it still holds this class, since ClearActionClassTable may have
  // emptied the table first.
  if (m_hasSlot && GetID() < c_actionClasses.size() && c_actionClasses[GetID()] == this)
    c_actionClasses[GetID()] = nullptr;
  // Live instances get a null table and a count of 0, so DispatchAt answers S_OK for every index
  // instead of reading the destroyed vector.
  for (ZActionBase* action = m_pFirstAction; action; action = action->m_pNextAction) {
    action->m_pMethods = nullptr;
    action->m_methodCount = 0;
  }
}

ZActionClass* ZActionClass::GetParentActionClass() const {
  ZuvClass* parent = GetSuperClass();
  // A record that names itself as its parent counts as a root.
  return parent && parent != this ? static_cast<ZActionClass*>(parent) : nullptr;
}

HRESULT ZActionClass::InitClass(ZuvClass* record) {
  auto* self = static_cast<ZActionClass*>(record);
  // m_hasSlot keeps an id across re-initialisations, but the table is rebuilt on every call.
  // Example: slots [A, null, C] give id 1; slots [A, B] grow the table and give id 2.
  if (!self->m_hasSlot) {
    uint32_t id = 0;
    while (id < c_actionClasses.size() && c_actionClasses[id]) ++id;
    if (id == c_actionClasses.size()) c_actionClasses.push_back(nullptr);
    c_actionClasses[id] = self;
    self->SetID(id);
    self->m_hasSlot = true;
    LogInfoStream() << "Action class '" << self->GetClassName() << "' assigned ID " << id
                    << "\n";
  }
  self->Rebuild();
  return S_OK;
}

void ZActionClass::SetEntry(uint32_t index, ZActionMethod method, uint8_t state) {
  if (index >= m_methods.size()) return;
  uint8_t current = m_states[index];
  // A bound entry never changes here. A kept entry refuses only inherited overwrites, so a row
  // with state 1 or 2 still replaces it.
  if (current == kZActionEntryBound) return;
  if (current == kZActionEntryKept && state == kZActionEntryInherited) return;
  m_methods[index] = method;
  m_states[index] = state;
  // Subclasses without a binding of their own follow.
  ZContainerClass* record = ZContainerClass::GetContainerClassByIndex(index);
  if (!record) return;
  // The recursion enters only subclasses still in the inherited state. A subclass with its own
  // binding therefore stops propagation for its whole subtree.
  for (uint16_t subclass : record->GetSubclassIndices())
    if (subclass < m_states.size() && m_states[subclass] == kZActionEntryInherited)
      SetEntry(subclass, method, kZActionEntryInherited);
}

void ZActionClass::Rebuild() {
  uint32_t classes = ZContainerClass::GetContainerClassCount();
  ZActionClass* parent = GetParentActionClass();
  if (!parent) {
    // The root action: new entries continue, existing ones stay; nothing is
    // bound.
    m_methods.resize(classes, &ZuvActionContinue);
    m_states.assign(classes, kZActionEntryInherited);
  } else {
    // A copy of the parent's table; only the parent's kept entries stay kept.
    m_methods = parent->m_methods;
    m_methods.resize(classes, &ZuvActionContinue);
    m_states.assign(classes, kZActionEntryInherited);
    for (uint32_t i = 0; i < classes && i < parent->m_states.size(); ++i)
      if (parent->m_states[i] == kZActionEntryKept) m_states[i] = kZActionEntryKept;
  }
  if (const CLSID* clsid = GetClsId()) {
    for (ZComponentRegistry::DerivedComponentIterator it(kComponentCategoryActionMethods, clsid);
         !it.AtEnd(); ++it) {
      const auto* rows = static_cast<const ZActionMethodRow*>((*it)->data);
      for (const ZActionMethodRow* row = rows; row && row->clsid; ++row) {
        uint32_t index = 0;
        // Skips rows whose container class is not registered.
        if (FAILED(ZContainerClass::GetContainerIdFromClsId(*row->clsid, &index))) continue;
        SetEntry(index, row->method, static_cast<uint8_t>(row->flag));
      }
    }
  }
  // The bind callback runs after the rows, so it sees their entries and can override them.
  if (m_bind) m_bind(this);
  // Repointed last, because resize and copy may have moved the vector's storage.
  for (ZActionBase* action = m_pFirstAction; action; action = action->m_pNextAction) {
    action->m_pMethods = m_methods.data();
    action->m_methodCount = static_cast<uint32_t>(m_methods.size());
  }
}

void ZActionClass::RebuildWithSubclasses() {
  Rebuild();
  // Recursing after this class's own Rebuild means each child copies an up-to-date parent table.
  for (auto it = ChildBegin(); it != ChildEnd(); ++it) {
    ZuvClass* child = *it;
    if (child->IsInitialized() && child->GetCategory() == kComponentCategoryAction)
      static_cast<ZActionClass*>(child)->RebuildWithSubclasses();
  }
}

void ZActionClass::RebuildAll() {
  if (ZAction::c_class.IsInitialized()) ZAction::c_class.RebuildWithSubclasses();
}

HRESULT ZActionClass::BindMethod(uint32_t index, ZActionMethod method) {
  // Out-of-range indices and already-bound entries are ignored, but S_OK is still returned.
  SetEntry(index, method, kZActionEntryBound);
  return S_OK;
}

HRESULT ZActionClass::UnbindMethod(uint32_t index, ZActionMethod method) {
  if (index >= m_methods.size() || m_methods[index] != method) return E_FAIL;
  // Resetting the state first lets SetEntry overwrite an entry that was bound. Its new method is
  // the parent container class's current entry, or ZuvActionContinue when there is none.
  m_states[index] = kZActionEntryInherited;
  ZContainerClass* record = ZContainerClass::GetContainerClassByIndex(index);
  ZContainerClass* parent = record ? record->GetParentContainerClass() : nullptr;
  ZActionMethod inherited = &ZuvActionContinue;
  if (parent && parent->HasClassIndex() && parent->GetClassIndex() < m_methods.size())
    inherited = m_methods[parent->GetClassIndex()];
  SetEntry(index, inherited, kZActionEntryInherited);
  return S_OK;
}

void ZActionClass::AddActionInstance(ZActionBase* action) {
  if (!action) return;
  action->m_pPrevAction = nullptr;
  action->m_pNextAction = m_pFirstAction;
  if (m_pFirstAction) m_pFirstAction->m_pPrevAction = action;
  m_pFirstAction = action;
  action->m_pListClass = this;
  action->m_pClass = this;
  action->m_pMethods = m_methods.data();
  action->m_methodCount = static_cast<uint32_t>(m_methods.size());
}

void ZActionClass::RemoveActionInstance(ZActionBase* action) {
  // Checking m_pListClass makes removal from another class, or a second removal, a no-op. m_pClass
  // is left as it is.
  if (!action || action->m_pListClass != this) return;
  if (action->m_pPrevAction) {
    action->m_pPrevAction->m_pNextAction = action->m_pNextAction;
  } else {
    m_pFirstAction = action->m_pNextAction;
  }
  if (action->m_pNextAction) action->m_pNextAction->m_pPrevAction = action->m_pPrevAction;
  action->m_pNextAction = nullptr;
  action->m_pPrevAction = nullptr;
  action->m_pListClass = nullptr;
}

ZActionClass* ZActionClass::GetActionClass(uint32_t id) {
  return id < c_actionClasses.size() ? c_actionClasses[id] : nullptr;
}

uint32_t ZActionClass::GetActionClassCount() {
  return static_cast<uint32_t>(c_actionClasses.size());
}

HRESULT ZActionClass::ClearActionClassTable() {
  for (ZActionClass* record : c_actionClasses)
    if (record) record->m_hasSlot = false;
  c_actionClasses.clear();
  c_actionClasses.shrink_to_fit();
  return S_OK;
}
