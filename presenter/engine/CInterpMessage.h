// Message definitions: one per message name of the script language. A
// definition turns the parameter words written between braces after the name
// into a send statement that carries a new message record.
//
// Word conventions (unless a class says otherwise): "#n" is creation
// parameter n of the group instance in which the statement runs (the slot is
// left 0 and the statement records where the value comes from); "&name" names
// a variable that the receiver reads when it handles the message; any other
// word is a literal (texts copied, numbers read as signed decimals, Booleans
// true when the word begins with 'T'). A definition never reads a word the
// script did not write: a missing number or Boolean reads -1, a missing text
// is no text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CActionStatement.h"

class CParamList;

using CTokenList = std::vector<std::string>;

// One single value read from a word: the value, whether it names a variable,
// and the creation parameter it comes from (-1 for none).
struct CTokenSlot {
  RPValue value;
  bool variable = false;
  int32_t reference = -1;
};

class CInterpMessage {
 public:
  // A message without parameters that never waits.
  CInterpMessage(std::string name, int16_t id);
  virtual ~CInterpMessage();
  CInterpMessage(const CInterpMessage&) = delete;
  CInterpMessage& operator=(const CInterpMessage&) = delete;

  // A new statement from the words (null when the message was written
  // without braces); null when the statement cannot be built from them.
  virtual std::unique_ptr<CActionStatement> BuildStatement(const CTokenList* tokens) const;
  // Texts belong to the statements that hold them, so there is nothing to
  // release here; kept for the definitions' interface.
  virtual void FreeStrings() {}
  // 1 when the parser may hand over "&" followed by a quoted name.
  virtual int32_t AcceptsVarRefs() const { return 0; }

  // A statement of up to two single values (parameter 2 absent: 0): flags
  // from the variable words (or the variable form); waits when the
  // definition does or a flag is set; "#n" slots get their descriptors.
  std::unique_ptr<CActionStatement> FromSlots(const CTokenSlot& first, const CTokenSlot* second) const;

  const std::string& Name() const { return m_name; }
  int16_t Id() const { return m_id; }
  bool Waits() const { return m_wait; }
  bool HasVariableForm() const { return m_hasVariableForm; }
  uint8_t VariableFormFlags() const { return m_variableFormFlags; }

 protected:
  CInterpMessage(std::string name, int16_t id, bool wait, uint8_t variableFormFlags = 0,
                 bool hasVariableForm = false);

  // A statement whose record goes from the script manager to receiver 0 at
  // the top level until the parser names the receiver.
  std::unique_ptr<CActionStatement> NewStatement(RPValue param1, RPValue param2, uint8_t flags,
                                                 bool blocking) const;
  // The flags of a statement: the variable form's, or those the words gave.
  uint8_t ResultFlags(uint8_t fromTokens) const { return m_hasVariableForm ? m_variableFormFlags : fromTokens; }

  std::string m_name;
  int16_t m_id;
  bool m_wait = false;
  uint8_t m_variableFormFlags = 0;
  bool m_hasVariableForm = false;
};

// Always waits: the statement goes on once every receiver is done.
class CInterpMsgCritical : public CInterpMessage {
 public:
  CInterpMsgCritical(std::string name, int16_t id) : CInterpMessage(std::move(name), id, true) {}
  std::unique_ptr<CActionStatement> BuildStatement(const CTokenList* tokens) const override;
};

// KILLALLOBJECTS: built like a critical message; an action that holds one is
// a final action, and the executor flushes the queue before sending it.
class CInterpMsgKILLALLOBJECTS : public CInterpMsgCritical {
 public:
  using CInterpMsgCritical::CInterpMsgCritical;
};

// EXECACTION: an action number (or "#n"); always waits.
class CInterpMsgEXECACTION : public CInterpMessage {
 public:
  CInterpMsgEXECACTION(std::string name, int16_t id) : CInterpMessage(std::move(name), id, true) {}
  std::unique_ptr<CActionStatement> BuildStatement(const CTokenList* tokens) const override;
};

// The classes with one or two single values wait when their definition does
// or when a word names a variable.
class CInterpMessageOneString : public CInterpMessage {
 public:
  CInterpMessageOneString(std::string name, int16_t id, bool wait) : CInterpMessage(std::move(name), id, wait) {}
  // The variable form: the word is a variable name whatever it looks like.
  CInterpMessageOneString(std::string name, int16_t id, bool wait, uint8_t variableFormFlags)
      : CInterpMessage(std::move(name), id, wait, variableFormFlags, true) {}
  std::unique_ptr<CActionStatement> BuildStatement(const CTokenList* tokens) const override;
  int32_t AcceptsVarRefs() const override { return 1; }
};

class CInterpMessageOneLong : public CInterpMessage {
 public:
  CInterpMessageOneLong(std::string name, int16_t id, bool wait) : CInterpMessage(std::move(name), id, wait) {}
  std::unique_ptr<CActionStatement> BuildStatement(const CTokenList* tokens) const override;
  int32_t AcceptsVarRefs() const override { return 1; }
};

// A 16-bit number; without braces the number is 0.
class CInterpMessageOneShort : public CInterpMessage {
 public:
  CInterpMessageOneShort(std::string name, int16_t id, bool wait) : CInterpMessage(std::move(name), id, wait) {}
  std::unique_ptr<CActionStatement> BuildStatement(const CTokenList* tokens) const override;
  int32_t AcceptsVarRefs() const override { return 1; }
};

// A Boolean; "#n" takes creation parameter n like every other class.
class CInterpMessageOneBool : public CInterpMessage {
 public:
  CInterpMessageOneBool(std::string name, int16_t id, bool wait) : CInterpMessage(std::move(name), id, wait) {}
  std::unique_ptr<CActionStatement> BuildStatement(const CTokenList* tokens) const override;
  int32_t AcceptsVarRefs() const override { return 1; }
};

// An object id and its group: parameter 2 is the group the path names (a
// reference), 0 for the top level ("N" or no path), -1 when the path named no
// group when the script was read.
class CInterpMessageIDnGrp : public CInterpMessage {
 public:
  CInterpMessageIDnGrp(std::string name, int16_t id, bool wait) : CInterpMessage(std::move(name), id, wait) {}
  std::unique_ptr<CActionStatement> BuildStatement(const CTokenList* tokens) const override;
};

class CInterpMessageTwoStrings : public CInterpMessage {
 public:
  CInterpMessageTwoStrings(std::string name, int16_t id, bool wait) : CInterpMessage(std::move(name), id, wait) {}
  CInterpMessageTwoStrings(std::string name, int16_t id, bool wait, uint8_t variableFormFlags)
      : CInterpMessage(std::move(name), id, wait, variableFormFlags, true) {}
  std::unique_ptr<CActionStatement> BuildStatement(const CTokenList* tokens) const override;
};

class CInterpMessageTwoLongs : public CInterpMessage {
 public:
  CInterpMessageTwoLongs(std::string name, int16_t id, bool wait) : CInterpMessage(std::move(name), id, wait) {}
  std::unique_ptr<CActionStatement> BuildStatement(const CTokenList* tokens) const override;
};

class CInterpMessageOneStringOneLong : public CInterpMessage {
 public:
  CInterpMessageOneStringOneLong(std::string name, int16_t id, bool wait)
      : CInterpMessage(std::move(name), id, wait) {}
  std::unique_ptr<CActionStatement> BuildStatement(const CTokenList* tokens) const override;
  int32_t AcceptsVarRefs() const override { return 1; }
};

class CInterpMessageOneLongOneString : public CInterpMessage {
 public:
  CInterpMessageOneLongOneString(std::string name, int16_t id, bool wait)
      : CInterpMessage(std::move(name), id, wait) {}
  std::unique_ptr<CActionStatement> BuildStatement(const CTokenList* tokens) const override;
  int32_t AcceptsVarRefs() const override { return 1; }
};

class CInterpMessageOneLongOneBool : public CInterpMessage {
 public:
  CInterpMessageOneLongOneBool(std::string name, int16_t id, bool wait) : CInterpMessage(std::move(name), id, wait) {}
  std::unique_ptr<CActionStatement> BuildStatement(const CTokenList* tokens) const override;
  int32_t AcceptsVarRefs() const override { return 1; }
};

// Four texts in one CFourTexts block; a leading '&' stays part of a text.
class CInterpMessageFourStrings : public CInterpMessage {
 public:
  CInterpMessageFourStrings(std::string name, int16_t id, bool wait) : CInterpMessage(std::move(name), id, wait) {}
  std::unique_ptr<CActionStatement> BuildStatement(const CTokenList* tokens) const override;
};

// A value list (CParamList) in parameter 1. The size code is a count, -1
// for as many values as were written, -2 for one fewer; bit i of the text
// mask makes value i a text.
class CInterpMessageOneStruct : public CInterpMessage {
 public:
  CInterpMessageOneStruct(std::string name, int16_t id, bool wait, int16_t sizeCode, uint32_t textMask)
      : CInterpMessage(std::move(name), id, wait), m_sizeCode(sizeCode), m_textMask(textMask) {}
  std::unique_ptr<CActionStatement> BuildStatement(const CTokenList* tokens) const override;
  int32_t AcceptsVarRefs() const override { return 1; }

  int16_t SizeCode() const { return m_sizeCode; }
  uint32_t TextMask() const { return m_textMask; }

 protected:
  // The list of the statement, or null when it cannot be built.
  std::shared_ptr<CParamList> BuildList(const CTokenList* tokens) const;

  int16_t m_sizeCode;
  uint32_t m_textMask;
};

// A value list whose word at the wait index decides whether the statement
// waits: with kWaitOnTrue, the exact word "TRUE" waits and "#n" sends
// creation parameter n in parameter 2 instead; with kWaitOnMinusTwo, a word
// that reads -2 waits.
class CInterpMessageOneStructBlocked : public CInterpMessageOneStruct {
 public:
  enum WaitMode : int32_t { kWaitOnTrue = 0, kWaitOnMinusTwo = 1 };

  CInterpMessageOneStructBlocked(std::string name, int16_t id, bool wait, int16_t sizeCode, uint32_t textMask,
                                 WaitMode waitMode, int16_t waitIndex)
      : CInterpMessageOneStruct(std::move(name), id, wait, sizeCode, textMask),
        m_waitIndex(waitIndex),
        m_waitMode(waitMode) {}
  std::unique_ptr<CActionStatement> BuildStatement(const CTokenList* tokens) const override;

 private:
  int16_t m_waitIndex;
  WaitMode m_waitMode;
};

// A text in parameter 1 and a value list in parameter 2; the list's values
// are read from the first word on, as every list's are.
class CInterpMessageOneStringOneStruct : public CInterpMessageOneStruct {
 public:
  using CInterpMessageOneStruct::CInterpMessageOneStruct;
  std::unique_ptr<CActionStatement> BuildStatement(const CTokenList* tokens) const override;
};

// OPENDEVICE: rate, bits, channels; parameter 1 = bits + channels x 65536
// (each half may be "#n"), parameter 2 = the rate; -1 for what is missing.
class CInterpMsgOPENDEVICE : public CInterpMessage {
 public:
  CInterpMsgOPENDEVICE(std::string name, int16_t id) : CInterpMessage(std::move(name), id, false) {}
  std::unique_ptr<CActionStatement> BuildStatement(const CTokenList* tokens) const override;
};

// FADESOUND: a list of three numbers (two percentages, then milliseconds).
class CInterpMsgFadeSound : public CInterpMessage {
 public:
  CInterpMsgFadeSound(std::string name, int16_t id) : CInterpMessage(std::move(name), id, false) {}
  std::unique_ptr<CActionStatement> BuildStatement(const CTokenList* tokens) const override;
};

// ADD_DROPOBJ: object id, group name, accepted and refused actions in a
// CDropTargetRecord; "#n" as the first word takes the whole parameter from
// creation parameter n.
class CInterpMsgReceiveDrop : public CInterpMessage {
 public:
  CInterpMsgReceiveDrop(std::string name, int16_t id) : CInterpMessage(std::move(name), id, false) {}
  std::unique_ptr<CActionStatement> BuildStatement(const CTokenList* tokens) const override;
};
