/*
 * Turns key-down, key-up and character messages into run-action requests for the script manager. A
 * key matches either a virtual-key code exactly or a character regardless of case, and its Shift,
 * Control and Alt requirements must fit the modifiers now held. A character key's release is
 * matched by the scan code recorded at its press. The parameter block binds the script's fields to
 * a template key and copies them, or the creation parameters, into each new key.
 */
#include "CRPKey.h"

#include "CRPSystem.h"
#include "RPStrings.h"
#include "ValueTypes.h"

namespace {
// Bits 16 to 23 of the key data, where the Windows keystroke layout keeps the scan code.
uint32_t ScanCodeOf(uint32_t keyData) { return (keyData >> 16) & 0xFF; }
}  // namespace

CRPKey::CRPKey() {
  m_kind = kKindKey;
  m_id = 0;
}

bool CRPKey::ModifiersMatch() const {
  const CRPKeyModifiers& held = KeyModifiers();
  // -1 accepts any state, 0 needs the modifier up and 1 needs it held. Example: Shift requirement
  // 1 with Shift up gives false. Any other requirement value never matches.
  auto match = [](int16_t requirement, int32_t state) { return requirement == -1 || requirement == (state != 0); };
  return match(m_shift, held.shift) && match(m_control, held.control) && match(m_alt, held.alt);
}

void CRPKey::RunAction(int16_t action) {
  // Action 0 means none, so nothing is sent.
  if (action == 0) return;
  // Queued without blocking, from the key in its group to the script manager at top level.
  SendMsg(kMsgRunAction, m_id, m_group, kIdScriptManager, CReceiverGroup::TopLevel(), false, RPValue(action));
}

void CRPKey::OnDown() {
  // While the key is held, auto-repeated presses are dropped when Repeat is 0 and run the action
  // again otherwise.
  if (m_pressed != 0 && m_repeat == 0) return;
  m_pressed = 1;
  RunAction(m_downAction);
}

void CRPKey::OnUp() { RunAction(m_upAction); }

void CRPKey::ReceiveMessage(const CMessageRecord& msg) {
  if (msg.m_id != kMsgKeyDown && msg.m_id != kMsgKeyUp && msg.m_id != kMsgCharacter) {
    CRPObject::ReceiveMessage(msg);
    return;
  }
  // The key code is the low byte of the first parameter; the second parameter carries the key data
  // with the scan code.
  const auto code = static_cast<uint8_t>(msg.GetLong1(0, m_group) & 0xFF);
  const auto keyData = static_cast<uint32_t>(msg.GetLong2(0, m_group));
  const bool modifiers = ModifiersMatch();
  if (m_virtualKey != 0) {
    // A virtual key needs the exact code and matching modifiers; letters are not case-folded here.
    if (code != m_key || !modifiers) return;
    if (msg.m_id == kMsgKeyDown) {
      OnDown();
    } else if (msg.m_id == kMsgKeyUp) {
      m_pressed = 0;
      OnUp();
    }
    return;
  }
  // A character key.
  const CRPKeyModifiers& held = KeyModifiers();
  // Comparison ignores case, so 'a' and 'A' are the same key.
  const bool sameLetter = AsciiToUpper(static_cast<char>(code)) == AsciiToUpper(static_cast<char>(m_key));
  switch (msg.m_id) {
    case kMsgKeyDown:
      // With Shift, Control or Alt held the key arrives as its virtual key
      // (letters as capitals).
      if (sameLetter && (held.shift != 0 || held.control != 0 || held.alt != 0) && modifiers) {
        OnDown();
        m_scanCode = ScanCodeOf(keyData);
      }
      break;
    case kMsgKeyUp:
      // The release is matched by the recorded scan code, because it arrives as a virtual key
      // whose code need not equal the character. A scan code of 0 means no press was recorded.
      if (m_scanCode != 0 && m_scanCode == ScanCodeOf(keyData) && modifiers) {
        m_pressed = 0;
        OnUp();
      }
      break;
    case kMsgCharacter:
      // A character message is taken only when no modifier is required to be held; the scan code
      // is stored before the action runs.
      if (sameLetter && m_shift != 1 && m_control != 1 && m_alt != 1) {
        m_scanCode = ScanCodeOf(keyData);
        OnDown();
      }
      break;
    default:
      break;
  }
}

// ---- Parameter block and factory -------------------------------------------------------------

CRPKeyParam::CRPKeyParam(std::unique_ptr<CRPKey> templateKey) : CRPObjectParam(std::move(templateKey)) {
  auto* key = static_cast<CRPKey*>(m_template.get());
  // Each field binds a script name to a template member and to the slot index written back for
  // this block; slots start at -1.
  AddField("Key", &key->m_key, &m_keySlot, kTypeChar);
  AddField("actD", &key->m_downAction, &m_downSlot, kTypeShort);
  AddField("VirKey", &key->m_virtualKey, &m_virtualKeySlot, kTypeBool);
  AddField("Repeat", &key->m_repeat, &m_repeatSlot, kTypeBool);
  AddField("actU", &key->m_upAction, &m_upSlot, kTypeShort);
  AddField("Shift", &key->m_shift, &m_shiftSlot, kTypeShort);
  AddField("Ctrl", &key->m_control, &m_controlSlot, kTypeShort);
  AddField("Alt", &key->m_alt, &m_altSlot, kTypeShort);
}

void CRPKeyParam::CopyParameters(CRPObject& object, int32_t xOffset, int32_t yOffset, const CParamBlock* parameters,
                                 CRPInstancGrp* group) {
  CRPObjectParam::CopyParameters(object, xOffset, yOffset, parameters, group);
  auto& key = static_cast<CRPKey&>(object);
  const auto& t = static_cast<const CRPKey&>(*m_template);
  // Each field is filled by CopyNumberField from its slot and the creation parameters, with the
  // template's value passed in.
  key.m_key = static_cast<uint8_t>(CopyNumberField(m_keySlot, kTypeChar, parameters, t.m_key));
  key.m_downAction = static_cast<int16_t>(CopyNumberField(m_downSlot, kTypeShort, parameters, t.m_downAction));
  key.m_virtualKey = static_cast<uint8_t>(CopyNumberField(m_virtualKeySlot, kTypeBool, parameters, t.m_virtualKey));
  key.m_repeat = CopyNumberField(m_repeatSlot, kTypeBool, parameters, t.m_repeat);
  key.m_upAction = static_cast<int16_t>(CopyNumberField(m_upSlot, kTypeShort, parameters, t.m_upAction));
  key.m_shift = static_cast<int16_t>(CopyNumberField(m_shiftSlot, kTypeShort, parameters, t.m_shift));
  key.m_control = static_cast<int16_t>(CopyNumberField(m_controlSlot, kTypeShort, parameters, t.m_control));
  key.m_alt = static_cast<int16_t>(CopyNumberField(m_altSlot, kTypeShort, parameters, t.m_alt));
}

CRPObject* CRPKeyParam::CreateObject(int32_t xOffset, int32_t yOffset, const CParamBlock* parameters,
                                     CRPInstancGrp* group) {
  // The caller receives the new key. Init(0) records its active state as the saved state.
  auto* key = new CRPKey();
  CopyParameters(*key, xOffset, yOffset, parameters, group);
  key->Init(0);
  return key;
}

std::unique_ptr<CRPObjectParam> CInterpRPKey::CreateParamBlock() {
  // The template is a default key, so unset fields keep the constructor's defaults.
  return std::make_unique<CRPKeyParam>(std::make_unique<CRPKey>());
}
