/*
 * Implements the script services the object model reads through. The constructor installs this
 * object's global variable table and registers it with the current registry. The destructor undoes
 * each of these only while it is still in place. Reads of message parameters go through
 * ParameterEntry, which reports fatal errors and hands back an element index or -1. ReadVariable
 * and ReadVariableText then turn that entry into a value or a text.
 */
#include "CRPScriptServices.h"

#include "CExpression.h"
#include "CRPRegistry.h"
#include "ScriptErrors.h"
#include "ScriptVariables.h"

// The global table that was installed before is kept so that the destructor can put it back.
CRPScriptServices::CRPScriptServices() : m_previousGlobals(GlobalVariables()) {
  SetGlobalVariables(&m_globals);
  if (CRPRegistry* registry = CRPRegistry::Current()) registry->SetScriptServices(this);
}

CRPScriptServices::~CRPScriptServices() {
  if (CRPRegistry* registry = CRPRegistry::Current())
    if (registry->GetScriptServices() == this) registry->SetScriptServices(nullptr);
  // The earlier table is restored only when no later instance has replaced this one's since.
  if (GlobalVariables() == &m_globals) SetGlobalVariables(m_previousGlobals);
}

CVarEntry* CRPScriptServices::ParameterEntry(const std::string& name, CRPInstancGrp* group, int32_t& element) {
  // -1 means a whole variable. It is overwritten only when an element reference into an array
  // resolves.
  element = -1;
  CVarEntry* entry = LookupEntry(name, group);
  if (entry == nullptr) {
    ReportParameterVariableNotFound(name);
    return nullptr;
  }
  if (entry->IsArray()) {
    if (!IsElementRef(name)) {
      ReportIsArray(name);
      return nullptr;
    }
    if (!ResolveElementIndex(*entry, name, group, "Index out of range", element)) return nullptr;
  }
  return entry;
}

RPValue CRPScriptServices::ReadVariable(const std::string& name, CRPInstancGrp* group) {
  int32_t number = 0;
  // A numeric name such as "42" yields that number with no lookup and no error.
  if (IsNumericName(name, &number)) return number;
  int32_t element = -1;
  CVarEntry* entry = ParameterEntry(name, group, element);
  if (entry == nullptr) return RPValue();
  return element >= 0 ? entry->ElementValue(element) : entry->AsValue();
}

std::optional<std::string> CRPScriptServices::ReadVariableText(const std::string& name, CRPInstancGrp* group) {
  if (IsNumericName(name)) return name;
  int32_t element = -1;
  CVarEntry* entry = ParameterEntry(name, group, element);
  if (entry == nullptr) return std::nullopt;
  if (element >= 0) return ValueToText(entry->ElementValue(element));
  // A whole builtin variable gives no text, so callers get nullopt instead.
  if (entry->Kind() == VarKind::Builtin) return std::nullopt;
  return ValueToText(entry->AsValue());
}

void CRPScriptServices::SetValInt(const std::string& name, CRPInstancGrp* group, int32_t value) {
  ::SetValInt(name, group, RPValue(value));
}

void CRPScriptServices::AssignVariable(const std::string& name, const std::string& valueText, CRPInstancGrp* group) {
  // A name no table holds changes nothing.
  int32_t index = -1;
  CGenArray* table = LookupVar(name, group, index);
  if (table != nullptr) table->SetVal(name, valueText, group);
}

int32_t CRPScriptServices::Evaluate(const std::string& expression, CRPInstancGrp* group) {
  // Filters and the other callers test the whole value: a live reference counts as true.
  RPValue value = EvaluateValue(expression, group);
  // An integer is returned as it is, so 5 stays 5. Any other value becomes 1 or 0 through IsTrue.
  return value.IsInt() ? value.AsInt() : (IsTrue(value) ? 1 : 0);
}
