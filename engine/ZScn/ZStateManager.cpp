/*
 * Implements the render-state cache. The library-wide singleton gives state ids to attribute
 * classes as they initialise and keeps one default instance per id, while each ZStateManager
 * records what its draw action last applied. The singleton learns of classes by registering as a
 * class observer in ModuleInit. Each new id is pushed to every live manager through the list
 * headed by c_pFirstManager, which managers join in their constructor and leave in their
 * destructor. SetStates settles each id once per call through a bit mask, in the order overrides,
 * list, defaults. An attribute is applied by calling the action-class method bound to its
 * container class index.
 */
#include "ZStateManager.h"

#include <algorithm>

#include "IZResourceManager.h"
#include "ZAction.h"
#include "ZAttribute.h"
#include "ZContainerClass.h"
#include "ZTextureStage.h"
#include "ZuvLog.h"

namespace {

// The state id of every container class, by container class index. Lives
// as long as the library.
std::vector<uint8_t> c_idTable;
// One past the id given last; managers size their per-id vectors from it.
uint32_t c_idCount = 0;
// Set by ModuleInit and cleared by ModuleCleanup.
ZStateManagerSingleton* c_pSingleton = nullptr;
// Head of the list of live managers, linked through m_pNext, newest first.
ZStateManager* c_pFirstManager = nullptr;

// The highest id a class can get: ids are 8 bits wide.
constexpr uint32_t kMaxStateId = 255;

// Ties the singleton's init and cleanup to the library's start-up and shutdown as a module named
// StateManager.
ZAutoInit c_stateManagerModule("StateManager", &ZStateManagerSingleton::ModuleInit,
                               &ZStateManagerSingleton::ModuleCleanup, 0, &g_ZScnUnit);

// Offers a new default to the resource manager, which keeps one instance of
// equal graphs. The manager lives in this library; while no class is
// registered under its id nothing is offered (asking the object manager
// for an unknown id would send it to the class database).
void OfferToResourceManager(ZAttribute* attribute) {
  IZuvmo* zuvmo = ZuvPeekZuvmo();
  if (!zuvmo || !zuvmo->FindClass(CLSID_ZResourceManager)) return;
  IUnknown* unknown = zuvmo->GetSingleton(CLSID_ZResourceManager);
  IZResourceManager* resources = nullptr;
  if (!unknown ||
      FAILED(unknown->QueryInterface(IID_IZResourceManager, reinterpret_cast<void**>(&resources))))
    return;
  resources->ShareGraph(attribute);
  // Drops the reference QueryInterface added on success; on any failure above, the attribute is
  // simply not shared.
  resources->Release();
}

// One bit per state id: which ids a SetStates call has settled.
class IdMask {
 public:
  // id >> 5 picks the 32-bit word and id & 31 the bit, so id 37 is bit 5 of word 1.
  bool Test(uint32_t id) const { return (m_bits[id >> 5] >> (id & 31)) & 1u; }
  void Set(uint32_t id) { m_bits[id >> 5] |= 1u << (id & 31); }

 private:
  // 256 ids over 32-bit words gives 8 words, enough for any 8-bit id.
  uint32_t m_bits[(kMaxStateId + 1) / 32] = {};
};

}  // namespace

// --- ZStateManagerSingleton --------------------------------------------------

uint8_t ZStateManagerSingleton::GetAttributeId(uint32_t containerClassIndex) {
  // Classes past the table, and classes without an id, read as 0, meaning no state.
  return containerClassIndex < c_idTable.size() ? c_idTable[containerClassIndex] : 0;
}

uint32_t ZStateManagerSingleton::GetIdCount() { return c_idCount; }

ZStateManagerSingleton* ZStateManagerSingleton::GetInstance() { return c_pSingleton; }

// The default table is emptied before any reference is released, and the stage pointer is cleared
// before its Release, so the singleton never holds a released object.
HRESULT ZStateManagerSingleton::Cleanup() {
  ZStateManagerSingleton* self = c_pSingleton;
  if (!self) return S_OK;
  std::vector<ZAttribute*> defaults;
  defaults.swap(self->m_defaultAttributes);
  for (ZAttribute* attribute : defaults)
    if (attribute) attribute->Release();
  ZTextureStage* stage = self->m_pDefaultTextureStage;
  self->m_pDefaultTextureStage = nullptr;
  if (stage) stage->Release();
  return S_OK;
}

HRESULT ZStateManagerSingleton::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  // Only the observer interface is handed out; AddRef does nothing, so no reference is taken.
  if (iid == IID_IUnknown || iid == IID_IZuvClassObserver) {
    *out = static_cast<IZuvClassObserver*>(this);
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

HRESULT ZStateManagerSingleton::OnClassInitialized(ZuvClass* record) {
  if (!record) return S_OK;
  ComponentCategoryEnum category = record->GetCategory();
  // Any container class, attribute or not, sizes the id table to the current container class count
  // so its class index can be looked up; new entries start at 0.
  if (category == kComponentCategoryContainer || category == kComponentCategoryAttributeContainer) {
    uint32_t count = ZContainerClass::GetContainerClassCount();
    if (count != 0) c_idTable.resize(count, 0);
  }
  // Attribute classes get an id; the texture stage class, matched by its class record, gets the
  // default stage instead.
  if (category == kComponentCategoryAttributeContainer)
    GiveAttributeId(static_cast<ZContainerClass*>(record));
  else if (record == &ZTextureStage::c_class)
    MakeDefaultTextureStage(record);
  return S_OK;
}

HRESULT ZStateManagerSingleton::OnClassChanged(ZuvClass* record) {
  // Clearing the entry makes the class look unidentified; when it initialises again,
  // GiveAttributeId gives it an id afresh.
  if (!record || record->GetCategory() != kComponentCategoryAttributeContainer) return S_OK;
  auto* containerClass = static_cast<ZContainerClass*>(record);
  if (containerClass->HasClassIndex() && containerClass->GetClassIndex() < c_idTable.size())
    c_idTable[containerClass->GetClassIndex()] = 0;
  return S_OK;
}

void ZStateManagerSingleton::GiveAttributeId(ZContainerClass* record) {
  if (!record->HasClassIndex()) return;
  uint32_t index = record->GetClassIndex();
  // Skips classes outside the table, classes that already hold an id, and the ZAttribute base
  // class itself, which never gets one.
  if (index >= c_idTable.size() || c_idTable[index] != 0 || record == &ZAttribute::c_class) return;
  // The table is non-empty here, since index < size. The new id is one more than the largest in
  // the table, so ids start at 1 and 0 stays "no state": with 1, 2 and 3 taken, the next is 4.
  uint32_t id = *std::max_element(c_idTable.begin(), c_idTable.end()) + 1u;
  // Once 255 is taken, the class keeps 0.
  if (id > kMaxStateId) {
    LogWarningStream() << "Attribute " << record->GetClassName()
                       << " gets no Id: every Id is taken\n";
    return;
  }
  c_idTable[index] = static_cast<uint8_t>(id);
  LogInfoStream() << "Attribute " << record->GetClassName() << " assigned Id = "
                  << static_cast<int32_t>(id) << "\n";
  // Grows the defaults so entry id exists; any entries skipped over stay null.
  if (m_defaultAttributes.size() < id + 1) m_defaultAttributes.resize(id + 1, nullptr);
  // The default is a fresh instance of the class, holding one reference; any default already at
  // this id is released.
  auto* instance = static_cast<ZAttribute*>(ZuvContainerOf(record->_CreateInstance()));
  if (instance) instance->AddRef();
  if (m_defaultAttributes[id]) m_defaultAttributes[id]->Release();
  m_defaultAttributes[id] = instance;
  c_idCount = id + 1;
  // Every live manager gets the new id and its default, so managers made before this class
  // initialised still track it.
  for (ZStateManager* manager = c_pFirstManager; manager; manager = manager->m_pNext)
    manager->OnNewAttributeId(id, instance);
  if (instance) OfferToResourceManager(instance);
}

void ZStateManagerSingleton::MakeDefaultTextureStage(ZuvClass* record) {
  // Replaces the default stage with a fresh instance, adding its reference before the old one is
  // released.
  auto* stage = static_cast<ZTextureStage*>(ZuvContainerOf(record->_CreateInstance()));
  if (stage) stage->AddRef();
  ZTextureStage* previous = m_pDefaultTextureStage;
  m_pDefaultTextureStage = stage;
  if (previous) previous->Release();
  // Each manager goes back to one stage, so its default entry points at the new stage; longer
  // stage vectors shrink to one.
  for (ZStateManager* manager = c_pFirstManager; manager; manager = manager->m_pNext)
    manager->SetStageCount(1);
}

HRESULT ZStateManagerSingleton::ModuleInit() {
  // A second call does nothing, so the singleton is made and registered as an observer only once.
  if (!c_pSingleton) {
    c_pSingleton = new ZStateManagerSingleton();
    ZuvClass::AddObserver(c_pSingleton);
  }
  return S_OK;
}

HRESULT ZStateManagerSingleton::ModuleCleanup() {
  ZStateManagerSingleton* self = c_pSingleton;
  if (!self) return S_OK;
  // Releases the defaults, then stops observing classes before the object is deleted, so no
  // callback reaches a freed observer.
  Cleanup();
  ZuvClass::RemoveObserver(self);
  c_pSingleton = nullptr;
  delete self;
  return S_OK;
}

// --- ZStateManager -----------------------------------------------------------

ZUV_IMPLEMENT_CLASS(ZStateManager, ZStateManager, CLSID_ZStateManager, g_ZScnUnit,
                    kComponentCategoryClass, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZStateManager)
  ZUV_INTERFACE_ENTRY(IUnknown)
ZUV_END_INTERFACE_MAP()

ZStateManager::ZStateManager() {
  // Pushes onto the head of the list, so the newest manager comes first.
  m_pNext = c_pFirstManager;
  c_pFirstManager = this;
}

ZStateManager::~ZStateManager() {
  // Walks the links by address, so the head and the inner links are unlinked the same way.
  for (ZStateManager** link = &c_pFirstManager; *link; link = &(*link)->m_pNext) {
    if (*link == this) {
      *link = m_pNext;
      break;
    }
  }
}

ZStateManager* ZStateManager::Create() {
  IUnknown* unknown = c_class._CreateInstance();
  return unknown ? static_cast<ZStateManager*>(unknown) : nullptr;
}

ZStateManager* ZStateManager::GetFirstManager() { return c_pFirstManager; }

void ZStateManager::Init(ZActionBase* actionBase, IZAction* action) {
  m_pActionBase = actionBase;
  m_pAction = action;
  m_pActionClass = action ? static_cast<ZActionClass*>(action->GetClass()) : nullptr;
  // Nothing is current after Init, so the first SetStates applies every state it is given.
  m_currentAttributes.assign(c_idCount, nullptr);
  m_defaultAttributes.assign(c_idCount, nullptr);
  if (c_pSingleton) {
    // The singleton's table can be shorter than c_idCount, so only the shared range is copied; the
    // rest stay null.
    uint32_t n = std::min<uint32_t>(c_idCount, c_pSingleton->GetDefaultAttributeCount());
    for (uint32_t id = 0; id < n; ++id)
      m_defaultAttributes[id] = c_pSingleton->GetDefaultAttribute(id);
  }
  SetStageCount(1);
}

HRESULT ZStateManager::SetDefaults(ZAttribute* const* attributes, uint32_t count) {
  // Every id goes back to the library default first, so a default missing from this list falls
  // back instead of staying from an earlier call.
  for (uint32_t id = 0; id < m_defaultAttributes.size(); ++id)
    m_defaultAttributes[id] = c_pSingleton ? c_pSingleton->GetDefaultAttribute(id) : nullptr;
  for (uint32_t i = 0; attributes && i < count; ++i) {
    ZAttribute* attribute = attributes[i];
    // Attributes whose id lies past the vector are dropped.
    if (attribute && attribute->GetStateId() < m_defaultAttributes.size())
      m_defaultAttributes[attribute->GetStateId()] = attribute;
  }
  return S_OK;
}

ZAttribute* const* ZStateManager::GetAllDefaultAttributes(uint32_t& count) {
  count = static_cast<uint32_t>(m_defaultAttributes.size());
  return m_defaultAttributes.data();
}

HRESULT ZStateManager::InvalidateState(ZuvClass* attributeClass) {
  if (!attributeClass || (attributeClass->GetCategory() != kComponentCategoryContainer &&
                          attributeClass->GetCategory() != kComponentCategoryAttributeContainer))
    return S_OK;
  auto* containerClass = static_cast<ZContainerClass*>(attributeClass);
  if (!containerClass->HasClassIndex()) return S_OK;
  uint32_t id = ZStateManagerSingleton::GetAttributeId(containerClass->GetClassIndex());
  // Ids past the vector are ignored.
  if (id < m_currentAttributes.size()) m_currentAttributes[id] = nullptr;
  return S_OK;
}

HRESULT ZStateManager::DirtyAllAttributes() {
  std::fill(m_currentAttributes.begin(), m_currentAttributes.end(), nullptr);
  return S_OK;
}

ZActionClass* ZStateManager::GetActionClass() const {
  return m_pAction ? static_cast<ZActionClass*>(m_pAction->GetClass()) : nullptr;
}

void ZStateManager::Apply(ZActionClass* actionClass, ZAttribute* attribute) {
  // The dirty flag is cleared even when the action class binds no method, so the attribute still
  // counts as applied.
  attribute->ClearDirty();
  ZActionMethod method = actionClass ? actionClass->GetMethod(attribute->GetClassIndex()) : nullptr;
  if (method) method(m_pActionBase, attribute);
}

void ZStateManager::ApplyIfChanged(ZActionClass* actionClass, ZAttribute* attribute, uint32_t id) {
  if (id >= m_currentAttributes.size()) {
    // An id this manager has no entry for (an attribute class that
    // initialised before the state manager existed): nothing can be known
    // about it, so it is applied every time.
    Apply(actionClass, attribute);
    return;
  }
  // Dirty catches an attribute edited since it was applied; the identity test catches a different
  // attribute object taking the id.
  if (attribute->IsDirty() || m_currentAttributes[id] != attribute) {
    Apply(actionClass, attribute);
    m_currentAttributes[id] = attribute;
  }
}

HRESULT ZStateManager::SetStates(ZAttribute* const* attributes, uint32_t count,
                                 ZAttribute* const* overrides, uint32_t overrideCount) {
  ZActionClass* actionClass = GetActionClass();
  // A fresh mask each call, with no id settled.
  IdMask settled;
  // Overrides do not look at the mask: each is applied in turn.
  for (uint32_t i = 0; overrides && i < overrideCount; ++i) {
    ZAttribute* attribute = overrides[i];
    // Ignored attributes leave their id unsettled, so a later list entry or the default can fill
    // it.
    if (!attribute || (attribute->GetFlags() & kContainerFlagIgnore)) continue;
    uint32_t id = attribute->GetStateId();
    ApplyIfChanged(actionClass, attribute, id);
    // Later overrides of the same id are still applied one after another, and the last becomes
    // current.
    settled.Set(id);
  }
  // The list: the first attribute of an id not settled yet counts.
  for (uint32_t i = 0; attributes && i < count; ++i) {
    ZAttribute* attribute = attributes[i];
    if (!attribute || (attribute->GetFlags() & kContainerFlagIgnore)) continue;
    uint32_t id = attribute->GetStateId();
    // With list [A (id 3), B (id 3)] and an override of id 3, neither A nor B is applied.
    if (settled.Test(id)) continue;
    ApplyIfChanged(actionClass, attribute, id);
    settled.Set(id);
  }
  // The defaults of every id left open. Their ignore flag is not looked at.
  uint32_t ids = static_cast<uint32_t>(std::min(m_defaultAttributes.size(), m_currentAttributes.size()));
  // Starts at 1, because id 0 means no state and gets no default.
  for (uint32_t id = 1; id < ids; ++id) {
    ZAttribute* attribute = m_defaultAttributes[id];
    if (settled.Test(id) || !attribute) continue;
    // The same test as ApplyIfChanged, done inline because every id here is in range.
    if (attribute != m_currentAttributes[id] || attribute->IsDirty()) {
      Apply(actionClass, attribute);
      m_currentAttributes[id] = attribute;
    }
  }
  return S_OK;
}

void ZStateManager::SetStageCount(uint32_t n) {
  ZTextureStage* stage = c_pSingleton ? c_pSingleton->GetDefaultTextureStage() : nullptr;
  // resize keeps the entries below n, so what is current for those stages survives, while assign
  // resets every default.
  m_currentStages.resize(n, nullptr);
  m_defaultStages.assign(n, stage);
}

HRESULT ZStateManager::InvalidateTextureStage(uint32_t stage) {
  if (stage < m_currentStages.size()) m_currentStages[stage] = nullptr;
  return S_OK;
}

HRESULT ZStateManager::ApplyTextureStage(uint32_t stage, ZTextureStage* textureStage) {
  if (stage >= m_currentStages.size()) {
    // Indices at or past kZStateManagerMaxStages are refused. Otherwise both vectors grow so the
    // index exists: stage 3 on a one-stage manager grows both to 4.
    if (stage >= kZStateManagerMaxStages) return E_INVALIDARG;
    ZTextureStage* defaultStage = c_pSingleton ? c_pSingleton->GetDefaultTextureStage() : nullptr;
    m_currentStages.resize(stage + 1, nullptr);
    m_defaultStages.resize(stage + 1, defaultStage);
  }
  // An already-current stage calls no method, even if the stage was edited since.
  if (m_currentStages[stage] == textureStage) return S_OK;
  // Recorded before the method runs, so it counts as current even when the method fails or none is
  // bound.
  m_currentStages[stage] = textureStage;
  // Null clears the entry without calling anything.
  if (!textureStage) return S_OK;
  ZActionClass* actionClass = GetActionClass();
  ZActionMethod method = actionClass ? actionClass->GetMethod(textureStage->GetClassIndex()) : nullptr;
  return method ? method(m_pActionBase, textureStage) : S_OK;
}

HRESULT ZStateManager::ApplyDefaultTextureStage(uint32_t stage) {
  ZTextureStage* defaultStage = nullptr;
  // Past the vectors, the library default is used, and ApplyTextureStage grows them.
  if (stage < m_defaultStages.size())
    defaultStage = m_defaultStages[stage];
  else if (c_pSingleton)
    defaultStage = c_pSingleton->GetDefaultTextureStage();
  return ApplyTextureStage(stage, defaultStage);
}

HRESULT ZStateManager::ResetDefaults(bool force) {
  // Without a bound action base there is nowhere to dispatch, so nothing happens.
  if (!m_pActionBase) return S_OK;
  uint32_t ids = static_cast<uint32_t>(std::min(m_defaultAttributes.size(), m_currentAttributes.size()));
  // Unlike SetStates, this starts at id 0, dispatches through the action base's DispatchAt instead
  // of the class method table, and leaves the dirty flag alone.
  for (uint32_t id = 0; id < ids; ++id) {
    ZAttribute* attribute = m_defaultAttributes[id];
    if (!attribute || (!force && attribute == m_currentAttributes[id])) continue;
    HRESULT hr = m_pActionBase->DispatchAt(attribute->GetClassIndex(), attribute);
    // Ids before the failure have been applied and recorded; the later ones are unchanged.
    if (FAILED(hr)) return hr;
    m_currentAttributes[id] = attribute;
  }
  return S_OK;
}

HRESULT ZStateManager::Reset() { return ResetDefaults(false); }

HRESULT ZStateManager::ForceReset() { return ResetDefaults(true); }

void ZStateManager::OnNewAttributeId(uint32_t id, ZAttribute* defaultAttribute) {
  // The vectors only grow to c_idCount; a manager whose vectors are already longer keeps them.
  if (m_currentAttributes.size() < c_idCount) m_currentAttributes.resize(c_idCount, nullptr);
  if (m_defaultAttributes.size() < c_idCount) m_defaultAttributes.resize(c_idCount, nullptr);
  if (id < c_idCount) {
    // The new default replaces whatever SetDefaults put at this id, and nothing counts as current
    // for it.
    m_defaultAttributes[id] = defaultAttribute;
    m_currentAttributes[id] = nullptr;
  }
}
