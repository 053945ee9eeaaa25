/*
 * Builds a button's state sprites from its script parameters and drives them from mouse, key and
 * script messages. Init checks the set-up and, only when that check passes with flag 0, makes the
 * states from the names, gives each state its transitions from the mode table, places the states
 * from their hot spots and builds the key list. These steps run in that order because each one
 * reads what the one before made. Every event then looks up the current state's target for that
 * event, calls SetState to swap the shown sprite and the button's rectangle, and runs the matching
 * script action. A held button with Repeat runs its action again from Update.
 */
#include "CRPButton.h"

#include <algorithm>

#include "CRPErrorManager.h"
#include "IRPMessageSink.h"
#include "RPRect.h"
#include "RPStrings.h"
#include "ScriptVariables.h"
#include "StringTable.h"
#include "ValueTypes.h"

namespace {

// The transitions of a state: mouse down, mouse up, key press, key
// release, enter while held, leave while held, enter, leave (-1: none).
struct CTransitions {
  int8_t down, up, press, release, enterHeld, leaveHeld, enter, leave;
};

// Holds, for each mode, how many states the mode needs and one transition row per state, indexed
// by state number. The state count here is also the one used when NbStates is 0.
struct CModeTable {
  int32_t states;
  CTransitions rows[4];
};

// SetUpTargets turns an X into -1. SetState ignores -1 because GetState returns null for it, so
// that event leaves the state as it is.
constexpr int8_t X = -1;
// Toggle traced: in state 0 a mouse down leads to 1, and the release in state 1 also leads to 1,
// which SetState refuses as the same state. The next down in state 1 leads to 0 and its release
// stays at 0, so each click flips the picture.
constexpr CModeTable kModes[CRPButton::kModeCount] = {
    // 0 push button
    {2, {{1, 0, 1, 0, 1, 0, X, X}, {1, 0, 1, 0, 1, 0, X, X}}},
    // 1 toggle
    {2, {{1, 0, 1, 0, 1, 1, X, X}, {0, 1, 0, 1, 0, 0, X, X}}},
    // 2 set by the script
    {2, {{0, 0, 0, 0, X, X, X, X}, {1, 1, 1, 1, X, X, X, X}}},
    // 3 push button with a highlight
    {3, {{1, 0, 1, 0, 1, 0, 2, 0}, {1, 2, 1, 0, 1, 0, 2, 0}, {1, 0, 1, 0, 1, 0, 2, 0}}},
    // 4 toggle with pressed pictures
    {4, {{1, 0, 1, 0, 1, 0, X, X}, {1, 2, 1, 2, 1, 0, X, X}, {3, 2, 3, 2, 3, 2, X, X}, {3, 0, 3, 0, 3, 2, X, X}}},
    // 5 highlight button
    {2, {{1, 0, 1, 0, 1, X, 1, X}, {1, 1, 1, 0, 1, 0, 1, 0}}},
};

bool ValidMode(int32_t mode) { return mode >= 0 && mode < CRPButton::kModeCount; }

void ShowButtonError(uint32_t text) { CRPErrorManager::ShowMessage(kMbOk, text, kStrButtonError); }

// Takes bits 16 to 23 of the key data: for 0x001E0001 this gives 0x1E.
uint32_t ScanCodeOf(uint32_t keyData) { return (keyData >> 16) & 0xFF; }

// Finds the extension anywhere in the lowered name, not only at its end. Such a name is loaded as
// a file of its own rather than as a resource of ResFile.
bool IsSingleFileName(const std::string& lowerName) {
  for (const char* extension : {".rlx", ".png", ".jpg"})
    if (lowerName.find(extension) != std::string::npos) return true;
  return false;
}

}  // namespace

// ---- States -------------------------------------------------------------------------------

bool CRPBtnState::HitTest(int32_t x, int32_t y) {
  // With pixel-precise detection the mask alone decides, before any clip check is made.
  if (m_active == 0) return false;
  if (m_pDetection != 0) return MaskHit(x, y);
  const int32_t px = SaturatingAdd(x, m_offsetX);
  const int32_t py = SaturatingAdd(y, m_offsetY);
  if (HasClip() && !InClip(px, py)) return false;
  return CRPZone::HitTest(x, y);
}

// ---- The button ---------------------------------------------------------------------------

CRPButton::CRPButton() {
  m_kind = kKindButton;
  // Having -1 for both left and top tells PlaceStates to take the position from a state's hot
  // spot.
  m_left = m_top = m_right = m_bottom = -1;
}

CRPButton::~CRPButton() {
  // The cursor object keeps what to go back to per sender: a button that
  // showed its cursor gives it back, as a zone does.
  if (m_hovering && !m_cursor.empty())
    SendMsg(kMsgRestoreCursor, m_id, m_group, kIdCursor, CReceiverGroup::TopLevel(), false);
  // Erasing needs a display; without one the states are freed without being erased.
  if (CRPDisplay::Get() != nullptr) Erase(m_killErase != 0);
  m_displayed = false;
  m_states.clear();
}

CRPBtnState* CRPButton::GetState(int32_t index) const {
  // Checks the index against both the declared count and the states actually made, since
  // MakeStates may make fewer states than NbStates.
  if (index < 0 || index >= m_stateCount || index >= GetStateCount()) return nullptr;
  return m_states[static_cast<size_t>(index)].get();
}

void CRPButton::TakeRectStateRect() {
  if (const CRPBtnState* state = GetState(m_rectState)) {
    m_left = state->m_left;
    m_top = state->m_top;
    m_right = state->m_right;
    m_bottom = state->m_bottom;
  }
}

bool CRPButton::SetState(int32_t state) {
  CRPBtnState* next = GetState(state);
  if (next == nullptr || state == m_currentState) return false;
  if (CRPBtnState* current = CurrentState()) current->Erase(true);
  // The rectangle collapses to zero size at its top-left corner. It stays empty, so HitTest
  // rejects every point, until the button is displayed and takes the rectangle state's bounds.
  m_right = m_left;
  m_bottom = m_top;
  if (m_displayed) {
    next->Display(true);
    TakeRectStateRect();
  }
  m_currentState = state;
  return true;
}

// ---- Set-up -------------------------------------------------------------------------------

bool CRPButton::CheckSetUp() {
  // Buttons are never moveable, whatever the parameters say.
  m_moveable = 0;
  // An invalid mode falls back to 2 states here, and its box is shown below. For mode 4 with
  // NbStates 0 the count becomes 4; NbStates 3 shows the missing-states box but the set-up goes
  // on.
  const int32_t needed = ValidMode(m_mode) ? kModes[m_mode].states : 2;
  if (m_stateCount == 0) m_stateCount = needed;
  else if (m_stateCount < needed) ShowButtonError(kStrMissingButtonStates);
  if (!ValidMode(m_mode)) ShowButtonError(kStrBadButtonMode);
  // Only this case stops the set-up: Init then makes no states, transitions or keys.
  if (m_currentState < 0 || m_currentState >= m_stateCount) {
    ShowButtonError(kStrStateNumberOutOfRange);
    m_currentState = 0;
    return false;
  }
  // Key codes given without NbKeys yield one key.
  if (m_keyCount <= 0 && !m_keyCodes.empty()) m_keyCount = 1;
  return true;
}

void CRPButton::MakeStates() {
  m_states.clear();
  // One state per name, up to the state count: a count above the names
  // makes only the states that have one.
  const size_t count = std::min(static_cast<size_t>(std::max(m_stateCount, 0)), m_stateNames.size());
  for (size_t i = 0; i < count; ++i) {
    const std::string name = AsciiLower(m_stateNames[i]);
    // No group: the states belong to the button, which may outlive its group.
    CObjectInit init;
    init.id = m_id;
    init.left = m_left;
    init.top = m_top;
    init.right = m_right;
    init.bottom = m_bottom;
    CRPMultipleCompressedSprite::CPictureRecord picture;
    // A file name serves as both the resource file and the file name. A plain name is a resource
    // looked up in the button's ResFile.
    if (IsSingleFileName(name)) {
      picture.resourceName = kSingleResourceName;
      picture.resourceFile = name;
      picture.fileName = name;
    } else {
      picture.resourceName = name;
      picture.resourceFile = m_resFile;
    }
    auto state = std::make_unique<CRPBtnState>(init, picture);
    state->m_z = m_z;
    // With pixel-precise detection each state builds its mask now, unless its picture already has
    // one, because HitTest reads it.
    if (m_pDetection != 0) {
      state->m_pDetection = 1;
      if (!state->HasMask()) state->BuildMask();
    }
    m_states.push_back(std::move(state));
  }
  // The names are used up here, so a second MakeStates would make no states.
  m_stateNames.clear();
  // The rectangle state must be one of the states made.
  if (!m_states.empty() && (m_rectState < 0 || m_rectState >= GetStateCount())) m_rectState = 0;
}

void CRPButton::SetUpTargets() {
  if (!ValidMode(m_mode)) return;
  const CModeTable& mode = kModes[m_mode];
  // After "Missing Button states..." a target may name a state that was
  // not made: it leads to the last state made instead.
  const int32_t last = GetStateCount() - 1;
  // Example: mode 4 with only two states made gives last = 1, so the targets 2 and 3 both become
  // 1.
  auto clamp = [last](int8_t target) { return target == X ? -1 : std::min<int32_t>(target, last); };
  // States beyond the mode's rows keep -1 for every event, so no event moves them.
  for (int32_t i = 0; i < GetStateCount() && i < mode.states; ++i) {
    const CTransitions& t = mode.rows[i];
    CRPBtnState& s = *m_states[static_cast<size_t>(i)];
    s.m_mouseDownTarget = clamp(t.down);
    s.m_mouseUpTarget = clamp(t.up);
    s.m_keyPressTarget = clamp(t.press);
    s.m_keyReleaseTarget = clamp(t.release);
    s.m_enterHeldTarget = clamp(t.enterHeld);
    s.m_leaveHeldTarget = clamp(t.leaveHeld);
    s.m_enterTarget = clamp(t.enter);
    s.m_leaveTarget = clamp(t.leave);
  }
}

void CRPButton::PlaceStates() {
  const CRPBtnState* firstRead = nullptr;
  for (const auto& s : m_states)
    if (s->IsRead()) {
      firstRead = s.get();
      break;
    }
  const CRPBtnState* current = CurrentState();
  // The reference is the current state when its picture has been read, otherwise the first state
  // that has been read. All state offsets are measured from the reference's hot spot.
  const CRPBtnState* reference = current != nullptr && current->IsRead() ? current : firstRead;
  // Only an unplaced button takes the reference's hot spot as its position.
  if (m_left == -1 && m_top == -1 && reference != nullptr) {
    m_left = reference->GetHotSpot().x;
    m_top = reference->GetHotSpot().y;
  }
  if (current != nullptr) {
    // The button's size is the current state's size, even when the reference is another state.
    m_right = SaturatingAdd(m_left, current->GetWidth());
    m_bottom = SaturatingAdd(m_top, current->GetHeight());
  }
  const POINT origin = reference != nullptr ? reference->GetHotSpot() : POINT{m_left, m_top};
  for (const auto& s : m_states) {
    s->SetPositionAt(m_left, m_top, true);
    if (s->IsRead()) {
      // Example: an origin of (100, 50) and a state hot spot of (104, 52) give the offset (4, 2),
      // so the state sits 4 right and 2 down from the button's position. MoveTo keeps these
      // offsets.
      s->m_stateOffset = POINT{SaturatingSub(s->GetHotSpot().x, origin.x), SaturatingSub(s->GetHotSpot().y, origin.y)};
      s->SetPositionAt(SaturatingAdd(m_left, s->m_stateOffset.x), SaturatingAdd(m_top, s->m_stateOffset.y), true);
    } else {
      // States whose picture has not been read sit exactly at the button's position.
      s->m_stateOffset = POINT{0, 0};
    }
    s->SetZ(m_z, true);
  }
}

void CRPButton::BuildKeys() {
  m_keys.clear();
  // NbKeys fixes the count: missing codes become 0, missing flags mean a character key, and codes
  // are cut to their low byte.
  for (int32_t i = 0; i < m_keyCount; ++i) {
    CKeyEntry entry;
    if (static_cast<size_t>(i) < m_keyCodes.size()) entry.code = static_cast<uint8_t>(m_keyCodes[static_cast<size_t>(i)]);
    if (static_cast<size_t>(i) < m_keyVirtual.size()) entry.isVirtual = m_keyVirtual[static_cast<size_t>(i)] != 0;
    m_keys.push_back(entry);
  }
  m_keyCodes.clear();
  m_keyVirtual.clear();
}

void CRPButton::Init(int32_t flag) {
  const bool ok = CheckSetUp();
  if (flag == 0 && ok) {
    MakeStates();
    SetUpTargets();
    PlaceStates();
    BuildKeys();
  }
  // The base set-up runs for every flag, whatever the check returned.
  CRPGraphicalObject::Init(flag);
}

// ---- Mouse --------------------------------------------------------------------------------

void CRPButton::OnMouseDownInside() {
  m_mouseHeld = true;
  if (const CRPBtnState* s = CurrentState()) SetState(s->m_mouseDownTarget);
  RunAction(m_actions[kActDI]);
  // While the button is on the update list, Update runs the repeat for as long as the button stays
  // pressed.
  if (m_repeat != 0) AddToUpdateList(this);
}

void CRPButton::OnMouseDownOutside() {
  if (m_displayed) CRPGraphicalObject::OnMouseDownOutside();
}

void CRPButton::OnMouseUpInside() {
  // Leaving the update list first ends the repeat, even when the release is then ignored.
  if (m_repeat != 0) RemoveFromUpdateList(this);
  // A release counts only after a press on this button, or for a button that acts as a zone while
  // it is hidden.
  if (!m_pressed && !m_mouseHeld && !(m_useZoneBehaviour != 0 && !m_displayed)) return;
  m_mouseHeld = false;
  if (const CRPBtnState* s = CurrentState()) SetState(s->m_mouseUpTarget);
  // A non-zero actD replaces actUI.
  RunAction(m_actD);
  if (m_actD == 0) RunAction(m_actions[kActUI]);
}

void CRPButton::OnMouseUpOutside() {
  if (m_repeat != 0) RemoveFromUpdateList(this);
  // A release outside counts only after a press on this button, and only a displayed button passes
  // it on to the base.
  if (!m_mouseHeld) return;
  m_mouseHeld = false;
  if (m_displayed) CRPGraphicalObject::OnMouseUpOutside();
}

void CRPButton::HoverEnter() {
  if (m_hovering) return;
  // Mode 3 traced: from state 0, entering leads to 2 (the highlight), and leaving state 2 leads
  // back to 0. While the mouse is held, the held targets apply instead.
  if (const CRPBtnState* s = CurrentState()) SetState(m_mouseHeld ? s->m_enterHeldTarget : s->m_enterTarget);
  RunAction(m_actions[kActMEnter]);
  m_hovering = true;
  // The cursor object keeps, for each sender, the cursor to go back to. HoverLeave and the
  // destructor send the matching restore.
  if (!m_cursor.empty())
    SendMsg(kMsgLoadCursor, m_id, m_group, kIdCursor, CReceiverGroup::TopLevel(), false, RPValue::MakeText(m_cursor));
}

void CRPButton::HoverLeave() {
  if (!m_hovering) return;
  if (const CRPBtnState* s = CurrentState()) SetState(m_mouseHeld ? s->m_leaveHeldTarget : s->m_leaveTarget);
  RunAction(m_actions[kActMExit]);
  m_hovering = false;
  if (!m_cursor.empty()) SendMsg(kMsgRestoreCursor, m_id, m_group, kIdCursor, CReceiverGroup::TopLevel(), false);
}

uint32_t CRPButton::MsUntilDue(uint32_t now) const {
  if (!m_pressed || m_repeat == 0) return kNeverDue;
  // Computes the remaining time from a signed difference, so a wrap of the unsigned tick value
  // still gives the right elapsed time. Example: Delay 300, pressed at 1000 and now 1200 gives
  // 100; once the delay has passed, the value turns negative.
  return DueIn(int64_t{m_delay} - static_cast<int32_t>(now - m_pressTime));
}

void CRPButton::Update() {
  const uint32_t now = Now();
  // Resetting the press time makes the next run come one Delay later instead of at every update.
  if (m_pressed && m_repeat != 0 && static_cast<int32_t>(now - m_pressTime) >= m_delay) {
    RunAction(m_actD != 0 ? m_actD : m_actions[kActUI]);
    m_pressTime = now;
  }
}

bool CRPButton::HitTest(int32_t x, int32_t y) {
  if (m_active == 0) return false;
  const int32_t px = SaturatingAdd(x, m_offsetX);
  const int32_t py = SaturatingAdd(y, m_offsetY);
  if (HasClip() && !InClip(px, py)) return false;
  // The bounds are half-open and in offset coordinates: a button from 10 to 20 takes the points 10
  // to 19.
  if (px < m_left || px >= m_right || py < m_top || py >= m_bottom) return false;
  if (m_pDetection == 0) return true;
  CRPBtnState* rectState = GetState(m_rectState);
  // With pixel-precise detection the rectangle state decides, and it is given the coordinates
  // without the offset.
  return rectState != nullptr && rectState->HitTest(x, y);
}

// ---- Keys ---------------------------------------------------------------------------------

void CRPButton::KeyPress() {
  // The keyboard's own repeat presses again only with Repeat.
  if (m_keyHeld && m_repeat == 0) return;
  m_keyHeld = true;
  if (const CRPBtnState* s = CurrentState()) SetState(s->m_keyPressTarget);
  // With Repeat, each press (the keyboard's auto-repeats included) runs actD when it is set,
  // otherwise actDI.
  RunAction(m_repeat != 0 && m_actD != 0 ? m_actD : m_actions[kActDI]);
}

void CRPButton::KeyRelease() {
  m_keyHeld = false;
  if (const CRPBtnState* s = CurrentState()) SetState(s->m_keyReleaseTarget);
  // As for the mouse, a non-zero actD replaces the release actions; otherwise both actUI and
  // actDUI run.
  RunAction(m_actD);
  if (m_actD == 0) {
    RunAction(m_actions[kActUI]);
    RunAction(m_actions[kActDUI]);
  }
}

void CRPButton::OnKeyMessage(const CMessageRecord& msg) {
  if (m_keys.empty()) return;
  // The key is the low byte of the first value; the second value carries the key data with its
  // scan code.
  const auto code = static_cast<uint8_t>(msg.GetLong1(0, m_group) & 0xFF);
  const auto keyData = static_cast<uint32_t>(msg.GetLong2(0, m_group));
  // The first entry that matches acts.
  for (const CKeyEntry& key : m_keys) {
    switch (msg.m_id) {
      case kMsgKeyDown:
        if (!key.isVirtual || key.code != code) continue;
        KeyPress();
        return;
      case kMsgCharacter:
        if (key.isVirtual || AsciiToUpper(static_cast<char>(key.code)) != AsciiToUpper(static_cast<char>(code))) continue;
        // The release of a character key is matched later by this kept scan code, not by the
        // character.
        m_keptScanCode = ScanCodeOf(keyData);
        KeyPress();
        return;
      default:  // key up: by its code, or by the physical key of the character that pressed
        if (key.isVirtual ? key.code != code : (m_keptScanCode == 0 || m_keptScanCode != ScanCodeOf(keyData)))
          continue;
        KeyRelease();
        return;
    }
  }
}

// ---- Showing and moving -------------------------------------------------------------------

void CRPButton::Display(bool repaint) {
  // The rectangle is taken again even when the button is already displayed, so a call made after a
  // state's picture changed still updates the bounds.
  TakeRectStateRect();
  CRPBtnState* current = CurrentState();
  if (current == nullptr || m_displayed) return;
  m_displayed = true;
  current->Display(repaint);
}

void CRPButton::Erase(bool repaint) {
  CRPBtnState* current = CurrentState();
  if (current == nullptr || !m_displayed) return;
  m_displayed = false;
  current->Erase(repaint);
}

void CRPButton::MoveTo(int32_t x, int32_t y, bool repaint) {
  // The states move by their offsets from PlaceStates. The button's own rectangle follows the
  // rectangle state, not x and y.
  for (const auto& s : m_states)
    s->SetPositionAt(SaturatingAdd(x, s->m_stateOffset.x), SaturatingAdd(y, s->m_stateOffset.y), repaint);
  TakeRectStateRect();
  // Moving also shows a button that was hidden.
  if (!m_displayed) Display(repaint);
}

int32_t CRPButton::EraseIfAt(int32_t x, int32_t y, bool repaint) {
  // Erases only a displayed button whose offset top-left is exactly (x, y), returning 1 then and 0
  // otherwise.
  if (!m_displayed || SaturatingAdd(m_left, m_offsetX) != x || SaturatingAdd(m_top, m_offsetY) != y) return 0;
  // Every state is erased here, not only the current one.
  for (const auto& s : m_states) s->Erase(repaint);
  m_displayed = false;
  return 1;
}

void CRPButton::SetZ(int32_t z, bool repaint) {
  // The button takes its new place among the zones; its states are what the
  // display lists.
  CRPSystem* system = CRPSystem::Current();
  // Only a button already in the zone list is taken out and put back, so that the list sees its
  // new z.
  const bool listed = system != nullptr && system->FindZone(this, m_useMouseZ != 0) >= 0;
  if (listed) system->RemoveZone(this);
  m_z = z;
  if (listed) system->AddZone(this, m_useMouseZ != 0);
  for (const auto& s : m_states) s->SetZ(z, repaint);
}

// ---- Messages -----------------------------------------------------------------------------

void CRPButton::ReceiveMessage(const CMessageRecord& msg) {
  CRPInstancGrp* group = m_group;
  switch (msg.m_id) {
    case kMsgMouseMoved: {
      // The button follows the mouse itself: the zone's hover never runs.
      if (!m_displayed || m_receivesMouse == 0) return;
      if (HitTest(msg.GetLong1(0, group), msg.GetLong2(0, group))) {
        HoverEnter();
      } else {
        HoverLeave();
        // A miss also clears the pressed flag, which stops the repeat in Update.
        m_pressed = false;
      }
      return;
    }
    case kMsgKeyDown:
    case kMsgKeyUp:
    case kMsgCharacter:
      OnKeyMessage(msg);
      return;
    case kMsgSetState:
      // Goes through SetState, so no action runs and an out-of-range number is ignored.
      SetState(msg.GetLong1(0, group));
      return;
    case kMsgGetState: {
      const std::optional<std::string> variable = msg.GetString1(0, group);
      // The number is written to the variable in the sender's group.
      if (variable && !variable->empty()) SetValInt(*variable, msg.GetSenderGroup(), RPValue(m_currentState));
      return;
    }
    case kMsgSetStateName: {
      CRPBtnState* state = GetState(msg.GetLong1(0, group));
      const std::optional<std::string> name = msg.GetString2(0, group);
      if (state == nullptr || !name) return;
      // A new picture may have a new size, so a displayed button takes the rectangle again.
      state->ChangeSingleFile(*name);
      if (m_displayed) TakeRectStateRect();
      return;
    }
    case kMsgGetStateName: {
      const CRPBtnState* state = GetState(msg.GetLong1(0, group));
      const std::optional<std::string> variable = msg.GetString2(0, group);
      if (state == nullptr || !variable || variable->empty()) return;
      const char* file = state->GetResourceFile();
      // Writes to the variable in the button's own group, with an empty text when the state has no
      // resource file.
      SetValTxt(*variable, group, file != nullptr ? file : "");
      return;
    }
    case kMsgDisplayDefault:
      // Each state goes back to its picture's hot spot; the offsets from PlaceStates stay as they
      // were.
      for (const auto& s : m_states) s->SetPositionAtHotSpot(true);
      TakeRectStateRect();
      return;
    case kMsgFilter:
      return;
    default:
      CRPGraphicalObject::ReceiveMessage(msg);
      return;
  }
}

// ---- Parameters ---------------------------------------------------------------------------

CRPButtonParam::CRPButtonParam() : CRPGraphicalObjectParam(std::make_unique<CRPButton>()) {
  // Each key is registered with the template's field and the slot that CopyParameters reads it
  // from.
  CRPButton* t = Button();
  AddField("ResFile", &t->m_resFile, &m_resFileSlot, kTypeString);
  AddField("State", &t->m_stateNames, &m_stateSlot, kTypeStringList);
  AddField("Mode", &t->m_mode, &m_modeSlot, kTypeChar);
  AddField("NbStates", &t->m_stateCount, &m_stateCountSlot, kTypeLong);
  AddField("StateNumber", &t->m_currentState, &m_stateNumberSlot, kTypeLong);
  AddField("RectStateNb", &t->m_rectState, &m_rectStateSlot, kTypeLong);
  AddField("NbKeys", &t->m_keyCount, &m_keyCountSlot, kTypeShort);
  AddField("Key", &t->m_keyCodes, &m_keySlot, kTypeCharList);
  AddField("VirKey", &t->m_keyVirtual, &m_virKeySlot, kTypeBoolList);
  AddField("actD", &t->m_actD, &m_actDSlot, kTypeShort);
  AddField("Repeat", &t->m_repeat, &m_repeatSlot, kTypeBool);
}

CRPObject* CRPButtonParam::CreateObject(int32_t xOffset, int32_t yOffset, const CParamBlock* parameters,
                                        CRPInstancGrp* group) {
  return Make<CRPButton>(xOffset, yOffset, parameters, group);
}

void CRPButtonParam::CopyParameters(CRPObject& object, int32_t xOffset, int32_t yOffset,
                                    const CParamBlock* parameters, CRPInstancGrp* group) {
  CRPGraphicalObjectParam::CopyParameters(object, xOffset, yOffset, parameters, group);
  auto& b = static_cast<CRPButton&>(object);
  const CRPButton& t = *Button();
  // The template's value goes with each slot, and the short and flag fields are cut back to their
  // own width after the copy.
  auto number = [&](int16_t slot, uint16_t type, int32_t value) { return CopyNumberField(slot, type, parameters, value); };
  b.m_resFile = CopyTextField(m_resFileSlot, parameters, t.m_resFile);
  b.m_mode = number(m_modeSlot, kTypeChar, t.m_mode);
  b.m_stateCount = number(m_stateCountSlot, kTypeLong, t.m_stateCount);
  b.m_currentState = number(m_stateNumberSlot, kTypeLong, t.m_currentState);
  b.m_rectState = number(m_rectStateSlot, kTypeLong, t.m_rectState);
  b.m_keyCount = static_cast<int16_t>(number(m_keyCountSlot, kTypeShort, t.m_keyCount));
  b.m_actD = static_cast<int16_t>(number(m_actDSlot, kTypeShort, t.m_actD));
  b.m_repeat = static_cast<uint8_t>(number(m_repeatSlot, kTypeBool, t.m_repeat));
  // The lists are copied whatever the counts say: a button whose state
  // count is left to its mode still needs its state names.
  b.m_stateNames = CopyTextList(m_stateSlot, parameters, t.m_stateNames);
  b.m_keyCodes = CopyNumberList(m_keySlot, kTypeCharList, parameters, t.m_keyCodes);
  b.m_keyVirtual = CopyNumberList(m_virKeySlot, kTypeBoolList, parameters, t.m_keyVirtual);
}

std::unique_ptr<CRPObjectParam> CInterpRPButton::CreateParamBlock() { return std::make_unique<CRPButtonParam>(); }
