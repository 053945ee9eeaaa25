// The script language as the object model uses it: the global variable
// table, variable reads of message parameters, assignments and filter
// expressions. The program makes one at start-up; while it lives its global
// table is the one every lookup ends in, and it serves the current registry.
#pragma once

#include <optional>
#include <string>

#include "CGenArray.h"
#include "IRPScriptServices.h"

class CRPScriptServices : public IRPScriptServices {
 public:
  // Becomes the current services (and those of the current registry) until
  // it is destroyed.
  CRPScriptServices();
  ~CRPScriptServices() override;
  CRPScriptServices(const CRPScriptServices&) = delete;
  CRPScriptServices& operator=(const CRPScriptServices&) = delete;

  CGenArray& Globals() { return m_globals; }

  // A variable a message parameter names, from the group outward: a numeric
  // name is its number; an array must be named with an element reference;
  // an unknown name is fatal ("Variable %s not found").
  RPValue ReadVariable(const std::string& name, CRPInstancGrp* group) override;
  // The same as a text: a numeric name as it stands, a text, an element (an
  // integer in decimal), an integer in decimal.
  std::optional<std::string> ReadVariableText(const std::string& name, CRPInstancGrp* group) override;
  void SetValInt(const std::string& name, CRPInstancGrp* group, int32_t value) override;
  void AssignVariable(const std::string& name, const std::string& valueText, CRPInstancGrp* group) override;
  int32_t Evaluate(const std::string& expression, CRPInstancGrp* group) override;

 private:
  // The entry of a parameter's variable; null (after the fatal box) when it
  // is unknown or an element index is outside its array.
  CVarEntry* ParameterEntry(const std::string& name, CRPInstancGrp* group, int32_t& element);

  CGenArray m_globals;
  CGenArray* m_previousGlobals = nullptr;
};
