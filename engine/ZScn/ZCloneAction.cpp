#include "ZCloneAction.h"

#include "ZBinSelector.h"
#include "ZContainerClass.h"
#include "ZFieldDescriptor.h"
#include "ZNode.h"
#include "ZSkin.h"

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

bool IsContainer(ZContainer* element) {
  ZuvClass* record = element ? element->GetClass() : nullptr;
  return record && record->IsKindOf(&ZContainer::c_class);
}

}  // namespace

ZCloneAction::~ZCloneAction() { PostApply(nullptr); }

HRESULT ZCloneAction::PreApply(ZContainer*) {
  m_copyNext = true;
  m_groupCopy = nullptr;
  return S_OK;
}

HRESULT ZCloneAction::PostApply(ZContainer*) {
  std::map<ZContainer*, ZContainer*> map;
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
  for (ZuvClass* shared : m_sharedClasses)
    if (shared && record->IsKindOf(shared)) return true;
  return false;
}

ZCloneAction::VisitAnswer ZCloneAction::Visit(ZContainer* container) {
  if (ZContainer* copy = FindCopy(container)) {
    m_result = copy;
    return kVisitDone;
  }
  if (m_mode == kCloneModeDeep || m_copyNext) {
    ZContainer* copy = container->CreateClone();
    copy->AddRef();
    m_cloneMap.emplace(container, copy);
    m_result = copy;
  } else {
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
  m_copyNext = false;
  auto* target = static_cast<ZInteriorNode*>(held.Get());
  if (!target) return;
  std::vector<ZuvPtr<ZContainer>> clones;
  // The count is read each step: a child's walk never makes this loop read
  // past the array.
  for (uint32_t i = 0; i < target->m_Children.GetCount(); ++i) {
    ZuvPtr<ZContainer> clone = CloneOf(target->m_Children[i]);
    if (clone) clones.push_back(clone);
  }
  const auto kept = static_cast<uint32_t>(clones.size());
  for (uint32_t j = 0; j < kept && j < target->m_Children.GetCount(); ++j)
    target->m_Children.Set(j, static_cast<ZNode*>(clones[j].Get()));
  const uint32_t count = target->m_Children.GetCount();
  if (count > kept) target->m_Children.Remove(kept, count - kept);
  m_result = target;
}

HRESULT ZuvCloneContainer(ZActionBase* action, ZContainer* container) {
  ZCloneAction* self = Self(action);
  if (self->Visit(container) == ZCloneAction::kVisitDone) return 1;
  ZuvPtr<ZContainer> target = self->m_result;
  if (self->GetFlags() == kCloneModeDeep) {
    const ZContainerClass* record = target->GetContainerClass();
    for (uint32_t i = record->GetFlattenedFieldCount(); i-- > 0;) {
      const ZFieldDescriptor* field = record->GetEnumField(i);
      if (!field || field->GetType() != &ZFieldType::c_CtrType) continue;
      if (field->IsArray()) {
        const auto* array = static_cast<const ZMFDescriptor*>(field);
        // The elements are read again each step: setting one may move the
        // array to an unshared block.
        for (uint32_t j = 0; j < array->GetCount(target); ++j) {
          uint32_t count = 0;
          ZContainer* element =
              static_cast<ZContainer* const*>(array->ReadField(target, &count))[j];
          if (!IsContainer(element)) continue;
          ZuvPtr<ZContainer> replacement = self->FindCopy(element);
          if (!replacement) {
            if (self->IsShared(element)) continue;
            replacement = self->CloneOf(element);
          }
          if (replacement && replacement.Get() != element)
            ZuvSetMFCtr(target, field->GetOffset(), field->GetId(), replacement, j);
        }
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
        if (replacement && replacement.Get() != value) {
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
    self->m_groupCopy = target;
    ZuvPtr<ZContainer> clone = self->CloneOf(core);
    if (clone) static_cast<ZGroup*>(target.Get())->SetCore(static_cast<ZCore*>(clone.Get()));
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
  self->m_result = coreResult;
  return S_OK;
}

HRESULT ZuvCloneSkin(ZActionBase* action, ZContainer* container) {
  ZCloneAction* self = Self(action);
  if (self->Visit(container) == ZCloneAction::kVisitDone || self->GetFlags() == kCloneModeRoot)
    return S_OK;
  self->CloneChildren();
  ZInteriorNode* skeleton = static_cast<ZSkin*>(container)->GetSkeleton();
  if (skeleton) {
    ZuvPtr<ZContainer> target = self->m_result;
    ZuvPtr<ZContainer> clone = self->CloneOf(skeleton);
    static_cast<ZSkin*>(target.Get())->SetSkeleton(static_cast<ZInteriorNode*>(clone.Get()));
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
  static_cast<ZBinSelector*>(target.Get())->SetChain(clone);
  self->m_result = target;
  return S_OK;
}
