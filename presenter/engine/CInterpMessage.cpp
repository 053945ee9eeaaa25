/*
 * Turns the parameter words of each message definition into a send statement, one BuildStatement
 * per class. Each override reads words through TokenAt and ReadSlot, then either hands the slots
 * to FromSlots or calls NewStatement itself with its own values, flags and wait choice.
 * NewStatement wraps a fresh message record in a CActionStatement. Afterwards each "#n" word is
 * recorded as a descriptor on the statement's parameter references, so its value is filled in at
 * run time. The three value-list classes share BuildList, which hands the parsing to CParamList.
 */
#include "CInterpMessage.h"

#include "CParamList.h"
#include "CRPInstancGrp.h"
#include "GroupPaths.h"
#include "MessagePayloads.h"
#include "RPIds.h"
#include "RPStrings.h"

namespace {
// Chooses how ReadSlot reads a literal word: copied as text, a signed decimal, a decimal cut to 16
// bits, or a Boolean taken from its first letter.
enum class SlotKind { Text, Number, Short, Bool };

// Null both when there are no words and when the script wrote fewer than index + 1 words; callers
// treat that null as a missing word.
const std::string* TokenAt(const CTokenList* tokens, size_t index) {
  return tokens != nullptr && index < tokens->size() ? &(*tokens)[index] : nullptr;
}

// Null and empty words never match, so callers can pass TokenAt results without checking them
// first.
bool StartsWith(const std::string* token, char c) { return token != nullptr && !token->empty() && (*token)[0] == c; }

// Reads the digits after the leading sign character, so "#3" gives 3; callers test for '#' before
// calling.
int32_t ReferenceNumber(const std::string& token) { return ReadDecimal(std::string_view(token).substr(1)); }

// Reads one word by the word conventions. A missing word reads -1 as a
// number or Boolean and no text as a text.
CTokenSlot ReadSlot(const std::string* token, SlotKind kind, bool variables = true, bool references = true) {
  CTokenSlot slot;
  const bool text = kind == SlotKind::Text;
  if (token == nullptr) {
    slot.value = text ? RPValue() : RPValue(-1);
    return slot;
  }
  // References are tested before variables; with references set to false, a "#n" word falls
  // through to the variable test and then to the literal read.
  if (references && StartsWith(token, '#')) {
    slot.reference = ReferenceNumber(*token);
    return slot;  // the slot is 0 (or no text) until the statement runs
  }
  // The variable name is kept as text whatever the slot kind, so a number slot given "&count"
  // carries the text "count"; FromSlots turns the variable bit into a flag.
  if (variables && StartsWith(token, '&')) {
    slot.variable = true;
    slot.value = RPValue::MakeText(token->substr(1));
    return slot;
  }
  switch (kind) {
    case SlotKind::Text:
      slot.value = RPValue::MakeText(*token);
      break;
    case SlotKind::Number:
      slot.value = ReadDecimal(*token);
      break;
    case SlotKind::Short:
      // The narrowing keeps the low 16 bits, so 70000 reads as 4464.
      slot.value = static_cast<int16_t>(ReadDecimal(*token));
      break;
    case SlotKind::Bool:
      // Only the first letter counts: "TRUE", "T" and "Tx" give 1, while "true" and "FALSE" give
      // 0.
      slot.value = StartsWith(token, 'T') ? 1 : 0;
      break;
  }
  return slot;
}
}  // namespace

// ---- The base: no parameters --------------------------------------------------

CInterpMessage::CInterpMessage(std::string name, int16_t id) : m_name(std::move(name)), m_id(id) {}

// Lets subclasses set waiting and the variable form; the public constructor leaves both at their
// defaults.
CInterpMessage::CInterpMessage(std::string name, int16_t id, bool wait, uint8_t variableFormFlags,
                               bool hasVariableForm)
    : m_name(std::move(name)),
      m_id(id),
      m_wait(wait),
      m_variableFormFlags(variableFormFlags),
      m_hasVariableForm(hasVariableForm) {}

CInterpMessage::~CInterpMessage() = default;

std::unique_ptr<CActionStatement> CInterpMessage::NewStatement(RPValue param1, RPValue param2, uint8_t flags,
                                                               bool blocking) const {
  auto record = std::make_unique<CMessageRecord>(m_id, kIdScriptManager, nullptr, 0, CReceiverGroup::TopLevel(),
                                                 blocking, std::move(param1), std::move(param2), flags);
  // The statement takes ownership of the record.
  return std::make_unique<CActionStatement>(std::move(record));
}

std::unique_ptr<CActionStatement> CInterpMessage::FromSlots(const CTokenSlot& first, const CTokenSlot* second) const {
  // Example: "&a" and then a literal give kParam1IsVariable alone.
  uint8_t flags = first.variable ? kParam1IsVariable : 0;
  if (second != nullptr && second->variable) flags |= kParam2IsVariable;
  // A variable-form definition replaces whatever the words gave with its fixed flags, even when no
  // word named a variable.
  flags = ResultFlags(flags);
  auto statement = NewStatement(first.value, second != nullptr ? second->value : RPValue(), flags,
                                m_wait || flags != 0);
  // A reference slot carries the default value; the descriptor records where the run-time value
  // comes from.
  if (first.reference >= 0) statement->m_param1Ref.SetWhole(first.reference);
  if (second != nullptr && second->reference >= 0) statement->m_param2Ref.SetWhole(second->reference);
  return statement;
}

// Any words written are ignored, so the statement never has parameters.
std::unique_ptr<CActionStatement> CInterpMessage::BuildStatement(const CTokenList* /*tokens*/) const {
  return NewStatement(RPValue(), RPValue(), 0, m_wait);
}

std::unique_ptr<CActionStatement> CInterpMsgCritical::BuildStatement(const CTokenList* /*tokens*/) const {
  return NewStatement(RPValue(), RPValue(), 0, true);
}

std::unique_ptr<CActionStatement> CInterpMsgEXECACTION::BuildStatement(const CTokenList* tokens) const {
  if (tokens == nullptr) return nullptr;
  // Variables are off, so "&x" is read as a decimal literal; only "#n" and numbers are meaningful
  // here.
  CTokenSlot number = ReadSlot(TokenAt(tokens, 0), SlotKind::Number, false);
  auto statement = NewStatement(number.value, RPValue(), 0, true);
  if (number.reference >= 0) statement->m_param1Ref.SetWhole(number.reference);
  return statement;
}

// ---- Single values ---------------------------------------------------------------

std::unique_ptr<CActionStatement> CInterpMessageOneString::BuildStatement(const CTokenList* tokens) const {
  // Without braces the text is empty, yet a variable-form definition still applies its flags
  // through FromSlots.
  if (tokens == nullptr) return FromSlots(CTokenSlot{}, nullptr);
  return FromSlots(ReadSlot(TokenAt(tokens, 0), SlotKind::Text), nullptr);
}

std::unique_ptr<CActionStatement> CInterpMessageOneLong::BuildStatement(const CTokenList* tokens) const {
  // Unlike the text and short classes, a missing pair of braces refuses the statement.
  if (tokens == nullptr) return nullptr;
  return FromSlots(ReadSlot(TokenAt(tokens, 0), SlotKind::Number), nullptr);
}

std::unique_ptr<CActionStatement> CInterpMessageOneShort::BuildStatement(const CTokenList* tokens) const {
  if (tokens == nullptr) return FromSlots(CTokenSlot{0}, nullptr);
  // Braces holding no word read -1 here, not the 0 used without braces.
  return FromSlots(ReadSlot(TokenAt(tokens, 0), SlotKind::Short), nullptr);
}

std::unique_ptr<CActionStatement> CInterpMessageOneBool::BuildStatement(const CTokenList* tokens) const {
  if (tokens == nullptr) {
    const CTokenSlot minusOne{-1};
    // Only the form without braces sends a second parameter, -1; a word read from braces leaves
    // parameter 2 absent.
    return FromSlots(CTokenSlot{0}, &minusOne);
  }
  return FromSlots(ReadSlot(TokenAt(tokens, 0), SlotKind::Bool), nullptr);
}

std::unique_ptr<CActionStatement> CInterpMessageIDnGrp::BuildStatement(const CTokenList* tokens) const {
  if (tokens == nullptr) return nullptr;
  // Variables are off for the id, so only a literal or "#n" is read.
  CTokenSlot id = ReadSlot(TokenAt(tokens, 0), SlotKind::Short, false);
  CTokenSlot group;
  const std::string* path = TokenAt(tokens, 1);
  if (StartsWith(path, '#')) {
    group.reference = ReferenceNumber(*path);
  } else if (path != nullptr) {
    CRPInstancGrp* resolved = nullptr;
    // The path is resolved while the script is read and the group pointer itself is stored; a path
    // that resolves to nothing stores -1.
    group.value = ResolveGroupPath(*path, resolved) ? RPValue::MakeObject(resolved) : RPValue(-1);
  }
  return FromSlots(id, &group);
}

// ---- Two single values -----------------------------------------------------------

namespace {
// Two values read from words 0 and 1. Without braces the statement is either
// refused or carries -1 in both parameters.
std::unique_ptr<CActionStatement> BuildPair(const CInterpMessage& definition, const CTokenList* tokens,
                                            SlotKind first, SlotKind second, bool nullWithoutTokens) {
  if (tokens == nullptr) {
    if (nullWithoutTokens) return nullptr;
    const CTokenSlot minusOne{-1};
    // The same -1 slot serves both parameters, so neither is a variable nor a reference.
    return definition.FromSlots(minusOne, &minusOne);
  }
  const CTokenSlot secondSlot = ReadSlot(TokenAt(tokens, 1), second);
  return definition.FromSlots(ReadSlot(TokenAt(tokens, 0), first), &secondSlot);
}
}  // namespace

std::unique_ptr<CActionStatement> CInterpMessageTwoStrings::BuildStatement(const CTokenList* tokens) const {
  return BuildPair(*this, tokens, SlotKind::Text, SlotKind::Text, true);
}

std::unique_ptr<CActionStatement> CInterpMessageTwoLongs::BuildStatement(const CTokenList* tokens) const {
  // The number-only pairs accept a message without braces and send -1 twice; the classes with a
  // text refuse it.
  return BuildPair(*this, tokens, SlotKind::Number, SlotKind::Number, false);
}

std::unique_ptr<CActionStatement> CInterpMessageOneStringOneLong::BuildStatement(const CTokenList* tokens) const {
  return BuildPair(*this, tokens, SlotKind::Text, SlotKind::Number, true);
}

std::unique_ptr<CActionStatement> CInterpMessageOneLongOneString::BuildStatement(const CTokenList* tokens) const {
  return BuildPair(*this, tokens, SlotKind::Number, SlotKind::Text, true);
}

std::unique_ptr<CActionStatement> CInterpMessageOneLongOneBool::BuildStatement(const CTokenList* tokens) const {
  return BuildPair(*this, tokens, SlotKind::Number, SlotKind::Bool, false);
}

std::unique_ptr<CActionStatement> CInterpMessageFourStrings::BuildStatement(const CTokenList* tokens) const {
  // Without braces a statement with no parameters is built rather than none.
  if (tokens == nullptr) return NewStatement(RPValue(), RPValue(), 0, m_wait);
  auto block = std::make_shared<CFourTexts>();
  // Runs over the block's fixed text count; a missing word leaves both entries of its position at
  // their defaults.
  for (size_t i = 0; i < block->texts.size(); ++i) {
    const std::string* token = TokenAt(tokens, i);
    // The reference is kept inside the block per position, not on the statement's parameter
    // references.
    if (StartsWith(token, '#')) block->references[i] = ReferenceNumber(*token);
    else if (token != nullptr) block->texts[i] = *token;
  }
  // Flags stay 0, so '&' words are never treated as variables here.
  return NewStatement(RPValue::MakePayload(std::move(block)), RPValue(), 0, m_wait);
}

// ---- Value lists -----------------------------------------------------------------

std::shared_ptr<CParamList> CInterpMessageOneStruct::BuildList(const CTokenList* tokens) const {
  // The shared empty list makes a message without braces parse the same way as braces holding zero
  // words.
  static const CTokenList kNoTokens;
  const CTokenList& values = tokens != nullptr ? *tokens : kNoTokens;
  // The size code is resolved against the number of words written; for example, -2 with 5 words
  // gives 4.
  const int32_t count = CParamList::ResolveListCount(m_sizeCode, static_cast<int32_t>(values.size()));
  return CParamList::Parse(values, 0, count, m_textMask);
}

std::unique_ptr<CActionStatement> CInterpMessageOneStruct::BuildStatement(const CTokenList* tokens) const {
  std::shared_ptr<CParamList> list = BuildList(tokens);
  if (!list) return nullptr;
  // The list flag is set, but waiting follows only the definition, never the flag.
  return NewStatement(RPValue::MakeList(std::move(list)), RPValue(), kParam1IsList, m_wait);
}

std::unique_ptr<CActionStatement> CInterpMessageOneStructBlocked::BuildStatement(const CTokenList* tokens) const {
  std::shared_ptr<CParamList> list = BuildList(tokens);
  if (!list) return nullptr;
  bool blocking = m_wait;
  int32_t reference = -1;
  // The wait word is read only when its index falls within the list's count; index 3 with a count
  // of 3 is ignored.
  const std::string* token = m_waitIndex < list->m_count ? TokenAt(tokens, static_cast<size_t>(m_waitIndex)) : nullptr;
  if (token != nullptr) {
    if (m_waitMode == kWaitOnTrue) {
      if (StartsWith(token, '#')) reference = ReferenceNumber(*token);
      else if (*token == "TRUE") blocking = true;
    } else if (ReadDecimal(*token) == -2) {
      blocking = true;
    }
  }
  auto statement = NewStatement(RPValue::MakeList(std::move(list)), RPValue(), kParam1IsList, blocking);
  // The reference goes on parameter 2 even though that parameter's value is empty.
  if (reference >= 0) statement->m_param2Ref.SetWhole(reference);
  return statement;
}

std::unique_ptr<CActionStatement> CInterpMessageOneStringOneStruct::BuildStatement(const CTokenList* tokens) const {
  if (tokens == nullptr) return nullptr;
  std::shared_ptr<CParamList> list = BuildList(tokens);
  if (!list) return nullptr;
  CTokenSlot text = ReadSlot(TokenAt(tokens, 0), SlotKind::Text);
  // ResultFlags is not applied, so variable-form flags are ignored and only the text word can set
  // a variable flag.
  uint8_t flags = kParam2IsList | (text.variable ? kParam1IsVariable : 0);
  // Waiting follows the definition alone, even when the text names a variable.
  auto statement = NewStatement(text.value, RPValue::MakeList(std::move(list)), flags, m_wait);
  if (text.reference >= 0) statement->m_param1Ref.SetWhole(text.reference);
  return statement;
}

// ---- The special classes ---------------------------------------------------------

std::unique_ptr<CActionStatement> CInterpMsgOPENDEVICE::BuildStatement(const CTokenList* tokens) const {
  // Without braces both parameters are -1, and this message never waits.
  if (tokens == nullptr) return NewStatement(-1, -1, 0, false);
  const std::string* rate = TokenAt(tokens, 0);
  const std::string* bits = TokenAt(tokens, 1);
  const std::string* channels = TokenAt(tokens, 2);
  auto literal = [](const std::string* token) {
    // A "#n" half adds 0 to the literal sum and is filled in at run time through its own
    // descriptor; callers pass only non-null words.
    return StartsWith(token, '#') ? 0u : static_cast<uint32_t>(ReadDecimal(*token));
  };
  RPValue format = -1;
  // Both bits and channels must be present; either one alone leaves the format at -1 with no half
  // descriptors.
  if (bits != nullptr && channels != nullptr)
    format = static_cast<int32_t>(literal(bits) + literal(channels) * 65536u);
  RPValue frequency = rate != nullptr ? RPValue(static_cast<int32_t>(literal(rate))) : RPValue(-1);
  auto statement = NewStatement(format, frequency, 0, false);
  if (bits != nullptr && channels != nullptr) {
    // Each half gets its own descriptor, so bits and channels can come from different creation
    // parameters.
    if (StartsWith(bits, '#')) statement->m_param1Ref.SetHalf(false, ReferenceNumber(*bits));
    if (StartsWith(channels, '#')) statement->m_param1Ref.SetHalf(true, ReferenceNumber(*channels));
  }
  if (StartsWith(rate, '#')) statement->m_param2Ref.SetWhole(ReferenceNumber(*rate));
  return statement;
}

std::unique_ptr<CActionStatement> CInterpMsgFadeSound::BuildStatement(const CTokenList* tokens) const {
  static const CTokenList kNoTokens;
  // Always exactly three numeric values, since a text mask of 0 makes none of them texts; a null
  // parse refuses the statement.
  std::shared_ptr<CParamList> list = CParamList::Parse(tokens != nullptr ? *tokens : kNoTokens, 0, 3, 0);
  if (!list) return nullptr;
  return NewStatement(RPValue::MakeList(std::move(list)), RPValue(), kParam1IsList, false);
}

std::unique_ptr<CActionStatement> CInterpMsgReceiveDrop::BuildStatement(const CTokenList* tokens) const {
  if (tokens == nullptr) return nullptr;
  const std::string* first = TokenAt(tokens, 0);
  // "#n" as the first word supplies the whole parameter, and the remaining words are ignored.
  if (StartsWith(first, '#')) {
    auto statement = NewStatement(RPValue(), RPValue(), 0, false);
    statement->m_param1Ref.SetWhole(ReferenceNumber(*first));
    return statement;
  }
  // Fields whose words are missing keep the record's defaults.
  auto record = std::make_shared<CDropTargetRecord>();
  // The object id and both action numbers are cut to 16 bits, like the short slots.
  if (first != nullptr) record->objectId = static_cast<int16_t>(ReadDecimal(*first));
  if (const std::string* group = TokenAt(tokens, 1)) record->groupName = *group;
  if (const std::string* accepted = TokenAt(tokens, 2)) record->acceptedAction = static_cast<int16_t>(ReadDecimal(*accepted));
  if (const std::string* refused = TokenAt(tokens, 3)) record->refusedAction = static_cast<int16_t>(ReadDecimal(*refused));
  return NewStatement(RPValue::MakePayload(std::move(record)), RPValue(), 0, false);
}
