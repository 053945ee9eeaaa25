// Group definitions and group instances. A definition (a "G" section of a
// script) lists member objects, variable declarations and actions; each
// instance makes its own members from it, owns its variables and member
// table, has a position its members follow, and runs the definition's
// actions in its own context. Instances hold their definition, so a
// definition that the script deletes stays alive while instances use it.
//
// A group moved to the ends of the 32-bit range moves its members by a
// displacement that stops at the limits instead of wrapping round.
// The group's death clears the link of every member it leaves alive, so
// that none reaches the freed group.
// KILLCHILDS kills each member the group holds by reference, not by id: one without a name (no slot) outlived it.
// A member that outlives its group (locked, shielded) is detached: no top-level look-up or broadcast takes it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "CAction.h"
#include "CGenArray.h"
#include "CPointerArray.h"
#include "CRPObject.h"

class CParamBlock;
class CRPInstancGrp;
class CRPObjectParam;

class CGroupDefinition {
 public:
  explicit CGroupDefinition(int32_t number);
  // Frees the member blocks (with their templates) and the declarations.
  virtual ~CGroupDefinition();

  int32_t GetNumber() const { return m_number; }
  // Live instances in creation order; each at most once.
  const std::vector<CRPInstancGrp*>& Instances() const { return m_instances; }
  void AddInstance(CRPInstancGrp* instance);
  void RemoveInstance(CRPInstancGrp* instance);

  bool m_shielded = false;
  // Creation parameters an instance must receive.
  int16_t m_paramCount = 0;
  // Variable declarations, copied into each instance; null when there are none.
  std::unique_ptr<CGenArray> m_declarations;
  // One parameter block per member object, in script order.
  std::vector<std::unique_ptr<CRPObjectParam>> m_memberBlocks;
  // The group's actions, numbered from 0x4000 (its start action) on.
  CActionList m_actions;

 private:
  int32_t m_number;
  std::vector<CRPInstancGrp*> m_instances;
};

class CRPInstancGrp : public CRPObject {
 public:
  // A live instance joins its definition's instance list; a prototype (the
  // template instance the interpreter keeps for a definition) does not.
  // A prototype takes the program-wide init-on-call default.
  explicit CRPInstancGrp(std::shared_ptr<CGroupDefinition> definition, bool prototype = false);
  // A live instance at (x, y): its variables are the definition's
  // declarations copied against the creation parameters, then "THIS",
  // "POSGRPX" and "POSGRPY"; unless init-on-call is set the members are made
  // at once.
  CRPInstancGrp(int16_t id, std::shared_ptr<CGroupDefinition> definition, int32_t x, int32_t y,
                int32_t initOnCall, int32_t active, int32_t status, std::shared_ptr<CParamBlock> parameters);
  // Leaves the definition's instance list; members still alive, in the
  // table or not, lose their group.
  ~CRPInstancGrp() override;

  CGroupDefinition* GetDefinition() const { return m_definition.get(); }
  const std::shared_ptr<CGroupDefinition>& DefinitionRef() const { return m_definition; }
  bool IsPrototype() const { return m_prototype; }

  // The member with that id, or null.
  CRPObject* GetMember(int32_t id) const { return m_members.GetAt(id); }
  int32_t GetMemberSlots() const { return m_members.GetSize(); }
  // Makes this the object's group and stores it at its member id (an id
  // below 0 has no slot: the object is a member all the same).
  void SetMember(int16_t id, CRPObject* member);
  // The object is no member any more: clears the slot that holds it.
  void RemoveMember(const CRPObject* member);
  // Every live member, those without a slot too, in the order they joined.
  std::vector<CRPObjectRef> Members() const;

  // The instance's variables; null for a prototype.
  CGenArray* Variables() const { return m_variables.get(); }
  // The enclosing group (null at top level).
  CRPInstancGrp* GetFather() const { return m_group; }
  // Makes father the enclosing group and files "FATHER", a reference to it.
  void SetFather(CRPInstancGrp* father);
  const std::shared_ptr<CParamBlock>& CreationParameters() const { return m_parameters; }
  void SetCreationParameters(std::shared_ptr<CParamBlock> parameters) { m_parameters = std::move(parameters); }

  // Makes the members from the definition's member blocks at the group's
  // position with its creation parameters, and files them. A member id that
  // still holds a live member (one that survived KILLCHILDS) keeps it.
  void CreateMembers();
  bool MembersCreated() const { return m_membersCreated; }
  // Makes the members unless they exist (or this is a prototype): what
  // every group message that reaches the members does first.
  void EnsureMembers();

  // The group's messages: activation and shielding follow the group down to
  // its members; SETPOSITION moves the members with the group; SETVAR
  // assigns in the group's context; STARTGRP and EXECACTION run the group's
  // actions for it; KILLCHILDS kills the members.
  void ReceiveMessage(const CMessageRecord& msg) override;
  void Activate() override;
  void Deactivate() override;
  void SaveAndIce() override;
  void Restore() override;
  void Shield() override;
  void Unshield() override;

  // 0 makes the members at construction, 1 delays them.
  int32_t m_initOnCall = 1;
  // The init-on-call of prototypes made from now on (DISABLEINITONCALL sets 0).
  static int32_t& DefaultInitOnCall();

 protected:
  // Calls f for every live member, in member-table order.
  template <class F>
  void ForEachMember(F f);
  void MoveGroup(int32_t x, int32_t y);
  // Queues the run-action request for a group action, from the group for
  // the group, blocking, with the request's wait counter raised by one.
  void RequestAction(int32_t number, const CMessageRecord& request);
  void KillChilds();

  CPointerArray<CRPObject> m_members;
  // Every member, those without a slot too, by reference (a member whose
  // group changed meanwhile may have died without leaving).
  std::vector<CRPObjectRef> m_linked;
  std::shared_ptr<CGroupDefinition> m_definition;
  bool m_prototype = false;
  bool m_membersCreated = false;
  std::unique_ptr<CGenArray> m_variables;
  std::shared_ptr<CParamBlock> m_parameters;
};
