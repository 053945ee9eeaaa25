// What the object model needs from the script language: reading and writing
// variables by name in a group context, and evaluating filter expressions.
// The variable tables and the expression evaluator provide it; the registry
// holds the one the program uses.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "RPValue.h"

class CRPInstancGrp;

class IRPScriptServices {
 public:
  virtual ~IRPScriptServices() = default;
  // The value of the variable a message parameter names, looked up from the
  // group outward (null: the global variables).
  virtual RPValue ReadVariable(const std::string& name, CRPInstancGrp* group) = 0;
  // The same as a text; nothing when the variable cannot be read as one.
  virtual std::optional<std::string> ReadVariableText(const std::string& name,
                                                      CRPInstancGrp* group) = 0;
  // Sets an integer variable found from the group outward.
  virtual void SetValInt(const std::string& name, CRPInstancGrp* group, int32_t value) = 0;
  // Assigns a value text to the variable found from the group outward, in the
  // table that holds it (the global variables for a null group).
  virtual void AssignVariable(const std::string& name, const std::string& valueText,
                              CRPInstancGrp* group) = 0;
  // The value of an expression with variables read in the group context; a
  // reference (a text, an object) gives 1 when it is live, so that a filter
  // tests the whole value.
  virtual int32_t Evaluate(const std::string& expression, CRPInstancGrp* group) = 0;
};
