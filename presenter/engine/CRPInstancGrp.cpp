#include "CRPInstancGrp.h"

#include <algorithm>

#include "CRPObjectParam.h"
#include "CRPRegistry.h"
#include "ScriptVariables.h"
#include "ValueTypes.h"

CGroupDefinition::CGroupDefinition(int32_t number) : m_number(number) {}

CGroupDefinition::~CGroupDefinition() = default;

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
  if (m_prototype) m_initOnCall = DefaultInitOnCall();
  if (m_definition && !m_prototype) m_definition->AddInstance(this);
}

CRPInstancGrp::CRPInstancGrp(int16_t id, std::shared_ptr<CGroupDefinition> definition, int32_t x, int32_t y,
                             int32_t initOnCall, int32_t active, int32_t status,
                             std::shared_ptr<CParamBlock> parameters)
    : m_definition(std::move(definition)), m_parameters(std::move(parameters)) {
  m_kind = kKindGroup;
  m_id = id;
  m_active = m_savedActive = active;
  m_status = status;
  m_left = x;
  m_top = y;
  m_initOnCall = initOnCall;

  m_variables = std::make_unique<CGenArray>();
  if (m_definition && m_definition->m_declarations) {
    const CGenArray& declarations = *m_definition->m_declarations;
    for (int32_t i = 0; i < declarations.GetCount(); ++i)
      m_variables->Insert(CopyVar(*declarations.GetEntry(i), m_parameters.get()));
  }
  m_variables->Insert(CVarEntry::MakeInteger("THIS", RPValue::MakeObject(this)));
  m_variables->Insert(CVarEntry::MakeInteger("POSGRPX", x));
  m_variables->Insert(CVarEntry::MakeInteger("POSGRPY", y));

  if (m_initOnCall == 0) CreateMembers();
  if (m_definition) m_definition->AddInstance(this);
}

int32_t& CRPInstancGrp::DefaultInitOnCall() {
  static int32_t initOnCall = 1;
  return initOnCall;
}

void CRPInstancGrp::SetFather(CRPInstancGrp* father) {
  m_group = father;
  if (m_variables) m_variables->Insert(CVarEntry::MakeInteger("FATHER", RPValue::MakeObject(father)));
}

void CRPInstancGrp::CreateMembers() {
  if (m_definition) {
    CRPRegistry* registry = CRPRegistry::Current();
    for (const auto& block : m_definition->m_memberBlocks) {
      CRPObject* member = block ? block->CreateObject(m_left, m_top, m_parameters.get(), this) : nullptr;
      if (member == nullptr) continue;
      if (registry != nullptr) registry->RegisterMember(member, this);
      else SetMember(member->m_id, member);
    }
  }
  m_membersCreated = true;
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
