/*
 * Copies a graph of containers through per-class handlers that all start at Visit and hand their
 * result back in m_result, which CloneOf reads after each dispatch. m_cloneMap pairs each source
 * with its copy and holds a reference to the copy until PostApply, so a container reached twice,
 * or through a loop, gets one copy. The first container reached is always copied; later ones only
 * in deep mode, and root mode copies nothing beyond the first. Before a new reference is stored,
 * Fits checks the holder limit; one refusal sets m_failed, which stops further copying and makes
 * Apply drop its result.
 */
#include "ZCloneAction.h"

#include "ZBinSelector.h"
#include "ZContainerClass.h"
#include "ZContainerLoops.h"
#include "ZFieldDescriptor.h"
#include "ZMField.h"
#include "ZNode.h"
#include "ZSkin.h"
#include "ZuvLog.h"

ZUV_IMPLEMENT_ACTION_RECORD(ZCloneAction, ZAction, CLSID_ZCloneAction, g_ZScnUnit, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZCloneAction)
  ZUV_INTERFACE_ENTRY(IZCloneAction)
  ZUV_INTERFACE_ENTRY(IZActionSettings)
  ZUV_CHAIN_INTERFACE_MAP(ZAction)
ZUV_END_INTERFACE_MAP()

ZUV_BEGIN_ACTION_METHODS(ZCloneAction, CLSID_ZCloneAction)
  ZUV_ACTION_METHOD(CLSID_ZContainer, ZuvCloneContainer, 1)
  ZUV_ACTION_METHOD(CLSID_ZInteriorNode, ZuvCloneInteriorNode, 1)
  ZUV_ACTION_METHOD(CLSID_ZSkin, ZuvCloneSkin, 1)
  ZUV_ACTION_METHOD(CLSID_ZGroup, ZuvCloneGroup, 1)
  ZUV_ACTION_METHOD(CLSID_ZCore, ZuvCloneCore, 1)
  ZUV_ACTION_METHOD(CLSID_ZBinSelector, ZuvCloneBinSelector, 1)
ZUV_END_ACTION_METHODS(ZCloneAction)

namespace {

ZCloneAction* Self(ZActionBase* base) { return static_cast<ZCloneAction*>(base); }

// Null values and values whose class is not a kind of ZContainer are left as they are by the deep
// field pass.
bool IsContainer(ZContainer* element) {
  ZuvClass* record = element ? element->GetClass() : nullptr;
  return record && record->IsKindOf(&ZContainer::c_class);
}

// The holds the walk itself may take on one container at a time (the
// result, a handler's target, a replacement, a child's result), kept free in
// its count.
constexpr uint32_t kWalkHolds = 16;
// Fits refuses when holders plus new references plus kWalkHolds exceed this: 65500 + 1 + 16
// passes, 65520 + 1 + 16 does not.
constexpr uint32_t kMostHolders = 0xFFFF;

}  // namespace

// Releases any copies the map still holds when the action goes away.
ZCloneAction::~ZCloneAction() { PostApply(nullptr); }

HRESULT ZCloneAction::Apply(ZContainer* container) {
  HRESULT hr = ZAction::Apply(container);
  // A walk that met the holder limit always reports E_FAIL; otherwise the base result passes
  // through unchanged.
  if (!m_failed) return hr;
  // What was copied goes, loops of skins' bones among it.
  m_result = nullptr;
  ZContainerLoops::Collect();
  return E_FAIL;
}

HRESULT ZCloneAction::PreApply(ZContainer*) {
  m_copyNext = true;
  m_failed = false;
  m_groupCopy = nullptr;
  return S_OK;
}

HRESULT ZCloneAction::PostApply(ZContainer*) {
  std::map<ZContainer*, ZContainer*> map;
  // Swapping first leaves the member map empty while the references are dropped, and empty for the
  // next run.
  map.swap(m_cloneMap);
  for (auto& entry : map) entry.second->Release();
  m_groupCopy = nullptr;
  return S_OK;
}

HRESULT ZCloneAction::SetContext(IUnknown* context) {
  m_context = context;
  return S_OK;
}

HRESULT ZCloneAction::SetFlags(uint32_t mode) {
  m_mode = mode;
  return S_OK;
}

HRESULT ZCloneAction::AddSharedClass(ZuvClass* record) {
  m_sharedClasses.push_back(record);
  return S_OK;
}

HRESULT ZCloneAction::ClearSharedClasses() {
  m_sharedClasses.clear();
  return S_OK;
}

ZContainer* ZCloneAction::FindCopy(ZContainer* source) const {
  auto found = m_cloneMap.find(source);
  return found == m_cloneMap.end() ? nullptr : found->second;
}

bool ZCloneAction::IsShared(ZContainer* container) const {
  ZuvClass* record = container->GetClass();
  // A null entry is skipped; a class derived from a listed one also counts as shared.
  for (ZuvClass* shared : m_sharedClasses)
    if (shared && record->IsKindOf(shared)) return true;
  return false;
}

bool ZCloneAction::Fits(ZContainer* container, uint32_t more) {
  if (m_failed) return false;
  // Once a refusal has happened every later call fails without another message; otherwise a null
  // container always fits, and the 64-bit sum cannot wrap.
  if (!container || uint64_t{container->GetRefCount()} + more + kWalkHolds <= kMostHolders)
    return true;
  m_failed = true;
  ZuvClass* record = container->GetClass();
  LogErrorStream() << "Clone: the copy would give an instance of '"
                   << (record && record->GetClassName() ? record->GetClassName() : "?")
                   << "' more than " << kMostHolders << " holders; nothing is copied\n";
  return false;
}

bool ZCloneAction::StoreElements(void* field, const std::vector<ZContainer*>& values) {
  if (m_failed) return false;
  auto* array = *static_cast<ZM<ZContainer*>**>(field);
  const uint32_t count = array->GetCount();
  const auto n = static_cast<uint32_t>(values.size());
  const ZMFData* block = ZuvMFBlockOf(array);
  // A block of this field alone is edited in place, each element replaced
  // as Set does (the new value's reference taken, the old one's dropped); any
  // other takes a new block of the values, the old one's elements untouched.
  const bool inPlace = block->share == 1 && !ZuvIsDefaultMField(array);
  std::map<ZContainer*, uint32_t> taken;
  // Counts new references per distinct value; in place, a position that already holds the same
  // value takes none. Example: current [A, C, D] and values [A, A, B] count A once and B once.
  for (uint32_t j = 0; j < n; ++j)
    if (values[j] && (!inPlace || j >= count || array->Data()[j] != values[j])) ++taken[values[j]];
  // Every value is checked before anything is written, so a refusal leaves the field untouched.
  for (const auto& [value, references] : taken)
    if (!Fits(value, references)) return false;
  if (!inPlace) {
    auto** data = static_cast<ZContainer**>(ZuvDoEditMF(field, n, sizeof(ZContainer*), kZMFDiscard));
    for (uint32_t j = 0; j < n; ++j) {
      data[j] = values[j];
      if (data[j]) data[j]->AddRef();
    }
    return true;
  }
  // Differing positions are replaced, then the tail is trimmed or extended: count 5 and n 3 remove
  // two elements from index 3; count 2 and n 4 insert values 2 and 3 at index 2.
  for (uint32_t j = 0; j < n && j < count; ++j)
    if ((*static_cast<ZM<ZContainer*>**>(field))->Data()[j] != values[j])
      ZuvMFSetRef(field, values[j], j);
  if (n < count) ZuvMFRemoveRefs(field, n, count - n);
  if (n > count)
    ZuvMFInsertRefs(field, reinterpret_cast<void* const*>(values.data() + count), count, n - count);
  return true;
}

ZCloneAction::VisitAnswer ZCloneAction::Visit(ZContainer* container) {
  if (m_failed) {
    m_result = nullptr;
    return kVisitDone;
  }
  // A container already copied in this run resolves to its copy, so sharing and loops in the
  // source are kept and nothing is copied twice.
  if (ZContainer* copy = FindCopy(container)) {
    m_result = copy;
    return kVisitDone;
  }
  if (m_mode == kCloneModeDeep || m_copyNext) {
    // The copy takes a reference to what each field of the source holds.
    const ZContainerClass* record = container->GetContainerClass();
    for (uint32_t i = 0; i < record->GetFlattenedFieldCount(); ++i) {
      const ZFieldDescriptor* field = record->GetEnumField(i);
      if (!field || field->IsArray() || field->GetType() != &ZFieldType::c_CtrType) continue;
      ZContainer* value = nullptr;
      static_cast<const ZSFDescriptor*>(field)->GetValue(container, &value);
      if (!Fits(value, 1)) {
        m_result = nullptr;
        return kVisitDone;
      }
    }
    ZContainer* copy = container->CreateClone();
    // The map holds this reference until PostApply; the source used as key takes none.
    copy->AddRef();
    // The copy is recorded before anything below it is walked, so a path leading back here finds
    // it instead of copying again.
    m_cloneMap.emplace(container, copy);
    m_result = copy;
  } else {
    // Outside deep mode a later container is reused as it is, but its handler still walks below
    // it.
    m_result = container;
  }
  return kVisitNew;
}

ZuvPtr<ZContainer> ZCloneAction::CloneOf(ZContainer* container) {
  m_result = nullptr;
  Dispatch(container);
  return m_result;
}

void ZCloneAction::CloneChildren() {
  ZuvPtr<ZContainer> held = m_result;
  // From here on only deep mode copies the containers reached.
  m_copyNext = false;
  auto* target = static_cast<ZInteriorNode*>(held.Get());
  if (!target) return;
  // Each child's result, held once however often the child is listed.
  std::map<ZContainer*, ZuvPtr<ZContainer>> results;
  std::vector<ZContainer*> clones;
  // The count is read each step: a child's walk never makes this loop read
  // past the array.
  for (uint32_t i = 0; i < target->m_Children.GetCount(); ++i) {
    ZContainer* child = target->m_Children[i];
    auto found = results.find(child);
    // A child listed twice is walked once and gets the same result; a null result leaves the child
    // out of the new list.
    if (found == results.end()) found = results.emplace(child, CloneOf(child)).first;
    if (found->second) clones.push_back(found->second.Get());
  }
  static_assert(sizeof target->m_Children == sizeof(void*), "an array member is its field");
  StoreElements(&target->m_Children, clones);
  // Restores the target, which the children's walks overwrote.
  m_result = target;
}

HRESULT ZuvCloneContainer(ZActionBase* action, ZContainer* container) {
  ZCloneAction* self = Self(action);
  // Nothing more to do when the container was copied earlier or the run has failed.
  if (self->Visit(container) == ZCloneAction::kVisitDone) return 1;
  ZuvPtr<ZContainer> target = self->m_result;
  // In deep mode the copy's container fields, last field first, are pointed at copies of what they
  // hold; a value not yet copied whose class is shared is kept.
  if (self->GetFlags() == kCloneModeDeep) {
    const ZContainerClass* record = target->GetContainerClass();
    for (uint32_t i = record->GetFlattenedFieldCount(); i-- > 0;) {
      const ZFieldDescriptor* field = record->GetEnumField(i);
      if (!field || field->GetType() != &ZFieldType::c_CtrType) continue;
      if (field->IsArray()) {
        const auto* array = static_cast<const ZMFDescriptor*>(field);
        // Each element's replacement, held once however often it is named.
        std::map<ZContainer*, ZuvPtr<ZContainer>> replacements;
        std::vector<ZContainer*> values;
        bool replaced = false;
        // The elements are read again each step, as a walk below may edit
        // arrays.
        for (uint32_t j = 0; j < array->GetCount(target); ++j) {
          uint32_t count = 0;
          ZContainer* element =
              static_cast<ZContainer* const*>(array->ReadField(target, &count))[j];
          values.push_back(element);
          if (!IsContainer(element)) continue;
          auto found = replacements.find(element);
          if (found == replacements.end()) {
            ZuvPtr<ZContainer> replacement = self->FindCopy(element);
            if (!replacement && !self->IsShared(element)) replacement = self->CloneOf(element);
            found = replacements.emplace(element, replacement).first;
          }
          // A null replacement leaves the original element in its place.
          if (!found->second) continue;
          values.back() = found->second.Get();
          replaced |= values.back() != element;
        }
        // The field is written only when some element changed, through StoreElements and its
        // holder check.
        if (replaced) self->StoreElements(field->FieldAddress(target), values);
      } else {
        const auto* single = static_cast<const ZSFDescriptor*>(field);
        ZContainer* value = nullptr;
        single->GetValue(target, &value);
        if (!IsContainer(value)) continue;
        ZuvPtr<ZContainer> replacement = self->FindCopy(value);
        if (!replacement) {
          if (self->IsShared(value)) continue;
          replacement = self->CloneOf(value);
        }
        // Stored only when the replacement differs from the value and can take one more holder.
        if (replacement && replacement.Get() != value && self->Fits(replacement, 1)) {
          ZContainer* stored = replacement.Get();
          single->SetValue(target, &stored);
        }
      }
    }
  }
  self->m_result = target;
  return S_OK;
}

HRESULT ZuvCloneInteriorNode(ZActionBase* action, ZContainer* container) {
  ZCloneAction* self = Self(action);
  // Children are copied only when Visit reports a new container and the mode is not root mode.
  if (self->Visit(container) == ZCloneAction::kVisitNew && self->GetFlags() != kCloneModeRoot)
    self->CloneChildren();
  return S_OK;
}

HRESULT ZuvCloneGroup(ZActionBase* action, ZContainer* container) {
  ZCloneAction* self = Self(action);
  if (self->Visit(container) == ZCloneAction::kVisitDone || self->GetFlags() == kCloneModeRoot)
    return S_OK;
  ZuvPtr<ZContainer> target = self->m_result;
  ZCore* core = static_cast<ZGroup*>(container)->GetCore();
  if (core) {
    // Set before the core's walk: the core handler clones this group's children into the group's
    // result.
    self->m_groupCopy = target;
    ZuvPtr<ZContainer> clone = self->CloneOf(core);
    // The copied core is set only when the walk gave one and it can take one more holder.
    if (clone && self->Fits(clone, 1))
      static_cast<ZGroup*>(target.Get())->SetCore(static_cast<ZCore*>(clone.Get()));
  } else {
    self->CloneChildren();
  }
  self->m_result = target;
  return S_OK;
}

HRESULT ZuvCloneCore(ZActionBase* action, ZContainer* container) {
  ZCloneAction* self = Self(action);
  self->Visit(container);
  if (self->GetFlags() == kCloneModeRoot) return S_OK;
  // A core shared by several groups is copied once; each group's children
  // are cloned under it. A core applied on its own has no group.
  ZuvPtr<ZContainer> coreResult = self->m_result;
  ZContainer* group = self->m_groupCopy;
  if (group) {
    self->m_result = group;
    self->CloneChildren();
  }
  // The core's own result goes back to CloneOf in the group handler.
  self->m_result = coreResult;
  return S_OK;
}

HRESULT ZuvCloneSkin(ZActionBase* action, ZContainer* container) {
  ZCloneAction* self = Self(action);
  if (self->Visit(container) == ZCloneAction::kVisitDone || self->GetFlags() == kCloneModeRoot)
    return S_OK;
  // Children come first, so a skeleton already copied among them is found in the map and reused
  // rather than copied again.
  self->CloneChildren();
  ZInteriorNode* skeleton = static_cast<ZSkin*>(container)->GetSkeleton();
  if (skeleton) {
    ZuvPtr<ZContainer> target = self->m_result;
    ZuvPtr<ZContainer> clone = self->CloneOf(skeleton);
    if (self->Fits(clone, 1))
      static_cast<ZSkin*>(target.Get())->SetSkeleton(static_cast<ZInteriorNode*>(clone.Get()));
    // Restores the skin's copy, which the skeleton's walk overwrote.
    self->m_result = target;
  }
  return S_OK;
}

HRESULT ZuvCloneBinSelector(ZActionBase* action, ZContainer* container) {
  ZCloneAction* self = Self(action);
  if (self->Visit(container) == ZCloneAction::kVisitDone || self->GetFlags() == kCloneModeRoot)
    return S_OK;
  ZContainer* chain = static_cast<ZBinSelector*>(container)->GetChain();
  if (!chain) return S_OK;
  ZuvPtr<ZContainer> target = self->m_result;
  ZuvPtr<ZContainer> clone = self->CloneOf(chain);
  // The copy's chain is replaced only when the new chain can take one more holder.
  if (self->Fits(clone, 1))
    static_cast<ZBinSelector*>(target.Get())->SetChain(clone);
  self->m_result = target;
  return S_OK;
}
