// Group definitions and group instances as the object model sees them: a
// definition knows its number and its live instances, an instance knows its
// definition and its members by member id. Member creation, group variables
// and the group's own messages build on these.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "CPointerArray.h"
#include "CRPObject.h"

class CRPInstancGrp;

class CGroupDefinition {
 public:
  explicit CGroupDefinition(int32_t number) : m_number(number) {}
  virtual ~CGroupDefinition() = default;

  int32_t GetNumber() const { return m_number; }
  // Live instances in creation order; each at most once.
  const std::vector<CRPInstancGrp*>& Instances() const { return m_instances; }
  void AddInstance(CRPInstancGrp* instance);
  void RemoveInstance(CRPInstancGrp* instance);

  bool m_shielded = false;

 private:
  int32_t m_number;
  std::vector<CRPInstancGrp*> m_instances;
};

class CRPInstancGrp : public CRPObject {
 public:
  // A live instance joins its definition's instance list; a prototype (the
  // template instance the interpreter keeps for a definition) does not.
  explicit CRPInstancGrp(std::shared_ptr<CGroupDefinition> definition, bool prototype = false);
  // Leaves the definition's instance list; members still in the table lose
  // their group.
  ~CRPInstancGrp() override;

  CGroupDefinition* GetDefinition() const { return m_definition.get(); }
  const std::shared_ptr<CGroupDefinition>& DefinitionRef() const { return m_definition; }
  bool IsPrototype() const { return m_prototype; }

  // The member with that id, or null.
  CRPObject* GetMember(int32_t id) const { return m_members.GetAt(id); }
  int32_t GetMemberSlots() const { return m_members.GetSize(); }
  // Stores the object at its member id and makes this its group.
  void SetMember(int16_t id, CRPObject* member);
  // Clears the slot that holds the object.
  void RemoveMember(const CRPObject* member);

 protected:
  CPointerArray<CRPObject> m_members;
  std::shared_ptr<CGroupDefinition> m_definition;
  bool m_prototype = false;
};
