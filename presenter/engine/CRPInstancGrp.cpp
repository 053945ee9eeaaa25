#include "CRPInstancGrp.h"

#include <algorithm>

void CGroupDefinition::AddInstance(CRPInstancGrp* instance) {
  if (instance == nullptr) return;
  if (std::find(m_instances.begin(), m_instances.end(), instance) == m_instances.end())
    m_instances.push_back(instance);
}

void CGroupDefinition::RemoveInstance(CRPInstancGrp* instance) {
  auto it = std::find(m_instances.begin(), m_instances.end(), instance);
  if (it != m_instances.end()) m_instances.erase(it);
}

CRPInstancGrp::CRPInstancGrp(std::shared_ptr<CGroupDefinition> definition, bool prototype)
    : m_definition(std::move(definition)), m_prototype(prototype) {
  m_kind = kKindGroup;
  if (m_definition && !m_prototype) m_definition->AddInstance(this);
}

CRPInstancGrp::~CRPInstancGrp() {
  if (m_definition) m_definition->RemoveInstance(this);
  for (int32_t i = 0; i < m_members.GetSize(); ++i) {
    CRPObject* member = m_members.GetAt(i);
    if (member != nullptr && member->m_group == this) member->m_group = nullptr;
  }
  m_members.RemoveAll();
}

void CRPInstancGrp::SetMember(int16_t id, CRPObject* member) {
  if (id < 0) return;
  m_members.SetAt(id, member);
  if (member != nullptr) member->m_group = this;
}

void CRPInstancGrp::RemoveMember(const CRPObject* member) {
  for (int32_t i = 0; i < m_members.GetSize(); ++i)
    if (m_members.GetAt(i) == member) m_members.SetAt(i, nullptr);
}
