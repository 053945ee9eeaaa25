// Action classes and their method tables. An action is a pass over
// containers; its class holds one method per container class index, and
// applying the action to a container calls the method of the container's
// class. Tables are built from binding rows ("<Action>_Methods" component
// data of category 5, ZAction.h) and rebuilt whenever a container class
// initialises, so a library loaded later extends every live action.
//
// Entry states: 0 inherited (propagated from an ancestor container class
// or copied from the parent action), 1 bound and locked, 2 bound and kept
// by derived action classes.
#pragma once

#include <cstdint>
#include <vector>

#include "ZBoxApi.h"
#include "ZuvClass.h"
#include "win/types.h"

class ZActionBase;
class ZActionClass;
class ZContainer;

// A handler: 0 (or positive) continues a traversal, a negative result
// stops it and becomes the result of Apply.
using ZActionMethod = HRESULT (*)(ZActionBase* action, ZContainer* container);
// Run after every rebuild of the class's table.
using ZActionBindFunc = void (*)(ZActionClass* record);

enum : uint8_t {
  kZActionEntryInherited = 0,
  kZActionEntryBound = 1,
  kZActionEntryKept = 2,
};

// One binding row: a container class id, its handler and the entry state
// it binds with (1 for most rows; 2 for rows derived actions must keep; 0
// binds like propagation). A row with a null class id ends a table.
struct ZActionMethodRow {
  const GUID* clsid;
  ZActionMethod method;
  uint32_t flag;
};

class ZBOX_API ZActionClass : public ZuvClass {
 public:
  // Every action class passes ZActionClass::InitClass as its init callback
  // and category 1.
  ZActionClass(const char* name, ZuvClass* parent, ZuvCreateFunc create, const CLSID* clsid,
               ZUnit* unit, uint32_t version, ComponentCategoryEnum category,
               ZuvClassInitFunc init, ZActionBindFunc bind);
  // Gives its slot of the action class table back.
  ~ZActionClass() override;

  // Takes the first free slot of the action class table as the class's id,
  // logs it and builds the class's table.
  static HRESULT InitClass(ZuvClass* record);

  // Binds entry i with state 1 (an entry already in state 1 stays); 0.
  HRESULT BindMethod(uint32_t index, ZActionMethod method);
  // When entry i holds the method: state 0 and the parent container class's
  // method (propagated down); E_FAIL otherwise.
  HRESULT UnbindMethod(uint32_t index, ZActionMethod method);
  // Entry i, or null past the end of the table.
  ZActionMethod GetMethod(uint32_t index) const {
    return index < m_methods.size() ? m_methods[index] : nullptr;
  }
  uint8_t GetEntryState(uint32_t index) const {
    return index < m_states.size() ? m_states[index] : 0;
  }
  uint32_t GetMethodCount() const { return static_cast<uint32_t>(m_methods.size()); }
  const ZActionMethod* GetMethodTable() const { return m_methods.data(); }

  // The live instances of the class, which a rebuild points at the new
  // table.
  void AddActionInstance(ZActionBase* action);
  void RemoveActionInstance(ZActionBase* action);

  // Rebuilds this class's table, then those of its initialised subclasses,
  // parents first.
  void RebuildWithSubclasses();
  // Rebuilds ZAction and every initialised action class below it.
  static void RebuildAll();

  // The action class table: the class at an id, or null.
  static ZActionClass* GetActionClass(uint32_t id);
  static uint32_t GetActionClassCount();
  // The "ZAction" module's cleanup: empties and frees the table.
  static HRESULT ClearActionClassTable();

 private:
  void Rebuild();
  void SetEntry(uint32_t index, ZActionMethod method, uint8_t state);
  ZActionClass* GetParentActionClass() const;

  ZActionBindFunc m_bind;
  std::vector<ZActionMethod> m_methods;
  std::vector<uint8_t> m_states;
  ZActionBase* m_pFirstAction = nullptr;
  bool m_hasSlot = false;
};
