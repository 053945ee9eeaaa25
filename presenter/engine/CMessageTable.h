// The vocabulary of script messages: every message name with its id and the
// definition that builds its statements, in registration order. Built once
// at start-up, before the first script is read.
//
// Only SETPOSVAR, SETDIRECTIONVECTORVAR, SETDIRECTIONVAR, SETSPEEDVAR,
// SETDISPFREQUENCYVAR, SET_INIPOS_FROMVAR and SETMODE_FROM_VAR have a
// variable form (their words are variable names whatever they look like).
// SETPOSVAR keeps it because its documented use passes bare names; the other
// "...FROMVAR" names read a bare word as text and a variable written "&Name".
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "CInterpMessage.h"

class CMessageTable {
 public:
  void Register(std::unique_ptr<CInterpMessage> definition);
  // The first definition whose name equals the text byte for byte (case
  // matters); null when there is none.
  const CInterpMessage* Find(std::string_view name) const;
  const std::vector<std::unique_ptr<CInterpMessage>>& Definitions() const { return m_definitions; }
  void Clear() { m_definitions.clear(); }

 private:
  std::vector<std::unique_ptr<CInterpMessage>> m_definitions;
};

// The program's table.
CMessageTable& MessageDefinitions();
// Registers every message of the script language, in table order (an empty
// table is filled; a filled one is left as it is).
void RegisterMessageDefinitions(CMessageTable& table);
