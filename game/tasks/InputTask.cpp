/*
 * Turns the input device manager's keyboard and controller callbacks into raw broadcasts to all
 * tasks, posted binding messages and key-sequence progress. The static callbacks reach the live
 * task through c_instance. The constructor sets it after registering the callbacks, and the
 * destructor clears it after unregistering them. Keyboard changes pass through OnKey, which
 * swallows Alt commands and delays Alt broadcasts before calling OnChange; controller buttons go
 * straight to OnChange, and axes go to OnAxis, which turns zone crossings into direction presses
 * and releases. Update polls the manager and then ages running sequences, while HandleMessage
 * edits the binding and sequence lists and answers queries.
 */
#include "tasks/InputTask.h"

#include <algorithm>

#include "ZString.h"
#include "ZuvLog.h"
#include "app/CreateByClassId.h"
#include "app/GameApp.h"
#include "app/GameServices.h"
#include "tasks/GameDataStore.h"
#include "tasks/GameObjectValue.h"
#include "tasks/MessageIds.h"
#include "tasks/TaskRegistry.h"

// The task the static callbacks address; while it is null they return at once.
InputTask* InputTask::c_instance = nullptr;

namespace {

// The factory ignores the root and the int it is given, so the task is built without a parent.
const TaskRegistration c_registration(InputTask::kTypeId, [](GameRoot*, int) -> Task* { return new InputTask; });

// Codes written into InputEvent records: action 1 press and 2 release, device 0 keyboard and 2
// controller, object kind 0 button and 1 axis.
constexpr int32_t kActionPress = 1;
constexpr int32_t kActionRelease = 2;
constexpr int32_t kDeviceKeyboard = 0;
constexpr int32_t kDeviceController = 2;
constexpr int32_t kKindButton = 0;
constexpr int32_t kKindAxis = 1;

// Game texts of the control names (the current language's strings).
constexpr int kTextNegativeX = 3100001;
constexpr int kTextPositiveX = 3100002;
constexpr int kTextNegativeY = 3100003;
constexpr int kTextPositiveY = 3100004;
constexpr int kTextNegativeAxis = 3100005;
constexpr int kTextPositiveAxis = 3100006;

// -1, 0 or 1: below -0.5, the centre, above 0.5.
int Zone(float value) { return value < -0.5f ? -1 : (value > 0.5f ? 1 : 0); }

// The zone change of an axis, and whether a direction's press or release
// happens with it.
struct AxisChange {
  int32_t deviceNumber;
  int32_t axis;
  // Filled from the zones before and after a move: posIn means it entered the positive zone,
  // posOut that it left it, and negIn and negOut the same for the negative zone.
  bool posIn, posOut, negIn, negOut;

  // The input is this axis of this controller, in either direction.
  bool IsThisAxis(const InputEvent& input) const {
    // A step or binding on either direction of the axis counts, because the negative direction is
    // the axis index with kNegativeAxisBit set.
    return input.deviceType == kDeviceController && input.objectKind == kKindAxis &&
           input.deviceNumber == deviceNumber &&
           (input.objectIndex == axis || input.objectIndex == (axis | InputTask::kNegativeAxisBit));
  }
  // The input's direction is pressed (action 1) or released (2) by it.
  bool Meets(const InputEvent& input) const {
    if (!IsThisAxis(input)) return false;
    // The bare index is the positive direction and anything else that passed IsThisAxis is the
    // negative one. A jump from -0.8 to 0.9 sets posIn and negOut, so the same change is both a
    // positive press and a negative release.
    if (input.objectIndex == axis)
      return (input.action == kActionPress && posIn) || (input.action == kActionRelease && posOut);
    return (input.action == kActionPress && negIn) || (input.action == kActionRelease && negOut);
  }
};

// The game text, or null when there is none.
const ZString* GameText(int id) {
  ZString* text = nullptr;
  // GetString writes the string's address through &text; without a data store or a string for the
  // id the result is null.
  if (g_GameDataStore && g_GameDataStore->GetString(id, &text)) return text;
  return nullptr;
}

template <class T>
T* Resolve(int32_t value, uint32_t kind) {
  // Turns a handle param into the object registered under that kind; a null result makes the
  // message cases below break without writing an answer.
  return GameObjectFromValue<T>(value, kind);
}

}  // namespace

InputTask::InputTask() {
  SetName("Input Task");
  // If no manager is made, the task still runs but registers no callbacks, polls nothing and
  // leaves device queries unanswered.
  m_manager = CreateByClassId<IZInputDeviceManager>(CLSID_ZInputDeviceManagerDx, IID_IZInputDeviceManager);
  m_check = ControllerCheck();
  if (m_manager) {
    m_manager->RefreshDevices(false);
    m_manager->RegisterCallbackByType(&InputTask::KeyboardCallback, kDeviceKeyboard);
    m_manager->RegisterCallbackByType(&InputTask::ControllerCallback, kDeviceController);
  }
  // A later InputTask replaces this one here; the destructor clears the pointer only while it
  // still names this task.
  c_instance = this;
}

InputTask::~InputTask() {
  if (m_manager) {
    m_manager->UnregisterCallbackByType(&InputTask::KeyboardCallback, kDeviceKeyboard);
    m_manager->UnregisterCallbackByType(&InputTask::ControllerCallback, kDeviceController);
  }
  // The callbacks are unregistered first, while the manager is still held.
  m_manager.Release();
  if (c_instance == this) c_instance = nullptr;
}

// ---- Device callbacks ------------------------------------------------------------------------

void InputTask::KeyboardCallback(IZInputDevice* device, ZInputCallbackRecord* record) {
  InputTask* task = c_instance;
  if (!task || !record) return;
  // Only the key index and its pressed state go on; the device is kept so OnKey can read which Alt
  // keys are down.
  task->OnKey(device, record->objectIndex, record->IsPressed());
}

void InputTask::OnKey(IZInputDevice* device, int32_t key, bool pressed) {
  const InputEvent event{kDeviceKeyboard, kKindButton, 0, pressed ? kActionPress : kActionRelease, key};
  // Points at the left or right Alt's broadcast state, and is null for every other key.
  AltBroadcast* alt = key == kKeyLeftAlt ? &m_altBroadcasts[0] : key == kKeyRightAlt ? &m_altBroadcasts[1] : nullptr;
  if (pressed) {
    // A command key pressed with Alt down stops here: no broadcast, binding or sequence sees it,
    // and its bit is set so its release is swallowed too.
    if (TakeSystemCommand(device, key)) return;
    if (alt) {
      // Broadcast once it is clear that it is no part of a command.
      *alt = AltBroadcast::kWaiting;
      // Bindings and sequences see the Alt press at once, but its raw broadcast waits.
      OnChange(event, true, false);
      return;
    }
    // Any other press first releases the waiting Alt broadcasts, so listeners see the Alt before
    // the key it came with.
    SendWaitingAlts();
    if (key == kKeyEscape) {
      // Escape goes no further, so bindings and sequences never see its press; its release still
      // reaches them.
      SendMessage(MSG_INPUT_ESCAPE_PRESSED, 0, nullptr);
      return;
    }
    OnChange(event, true, true);
    return;
  }
  // The release of a command key is swallowed once, and its bit is cleared for the next press.
  if (key >= 0 && key < static_cast<int32_t>(m_systemCommandKeys.size()) && m_systemCommandKeys[key]) {
    m_systemCommandKeys[key] = false;
    return;
  }
  bool broadcast = true;
  if (alt) {
    // An Alt let go while still waiting gets its raw press now, just before its release. An Alt
    // dropped by a command, as in Alt then Return then Alt up, has its raw release withheld as
    // well, though its bindings still see it.
    if (*alt == AltBroadcast::kWaiting)
      SendRaw(MSG_INPUT_RAW_PRESSED, InputEvent{kDeviceKeyboard, kKindButton, 0, kActionPress, key});
    broadcast = *alt != AltBroadcast::kDropped;
    *alt = AltBroadcast::kNone;
  }
  OnChange(event, false, broadcast);
}

void InputTask::SendWaitingAlts() {
  // Both Alt slots are checked, and each waiting one is reset before its press is sent.
  for (size_t i = 0; i < 2; ++i) {
    if (m_altBroadcasts[i] != AltBroadcast::kWaiting) continue;
    m_altBroadcasts[i] = AltBroadcast::kNone;
    const int32_t key = i == 0 ? kKeyLeftAlt : kKeyRightAlt;
    SendRaw(MSG_INPUT_RAW_PRESSED, InputEvent{kDeviceKeyboard, kKindButton, 0, kActionPress, key});
  }
}

// Reads the device's current button state rather than a tracked copy; a missing device, state or
// buttons, or a key outside the reported count, counts as up.
bool InputTask::IsKeyDown(IZInputDevice* device, int32_t key) {
  int32_t count = 0;
  ZInputDeviceState* state = device ? device->GetState() : nullptr;
  const uint8_t* keys = state ? state->GetButtons(&count) : nullptr;
  return keys && key >= 0 && key < count && keys[key] != 0;
}

bool InputTask::TakeSystemCommand(IZInputDevice* device, int32_t key) {
  if (key != kKeyReturn && key != kKeyPadEnter && key != kKeyEscape) return false;
  const bool rightAlt = IsKeyDown(device, kKeyRightAlt);
  if (!rightAlt && !IsKeyDown(device, kKeyLeftAlt)) return false;
  // Only keys 1, 28 and 156 reach this line, all inside the 256-bit set.
  m_systemCommandKeys[static_cast<size_t>(key)] = true;
  // The Alt of the command is not broadcast either.
  for (AltBroadcast& alt : m_altBroadcasts)
    if (alt == AltBroadcast::kWaiting) alt = AltBroadcast::kDropped;
  // Right Alt with Escape ends the program here as well as through the
  // window.
  if (key == kKeyEscape && rightAlt && g_GameApp) g_GameApp->SetRunning(false);
  return true;
}

void InputTask::ControllerCallback(IZInputDevice*, ZInputCallbackRecord* record) {
  InputTask* task = c_instance;
  if (!task || !record) return;
  // Buttons are split by IsPressed, axes pass their position, and other object kinds are ignored.
  if (record->objectKind == kInputObjectButton) {
    if (record->IsPressed())
      task->OnPress(InputEvent{kDeviceController, kKindButton, record->deviceNumber, kActionPress,
                               record->objectIndex});
    else
      task->OnRelease(InputEvent{kDeviceController, kKindButton, record->deviceNumber, kActionRelease,
                                 record->objectIndex});
  } else if (record->objectKind == kInputObjectAxis) {
    task->OnAxis(record->deviceNumber, record->objectIndex, record->GetPosition());
  }
}

// ---- Changes ----------------------------------------------------------------------------------

void InputTask::SendRaw(int messageId, const InputEvent& event) {
  // The event is copied into the member so the data pointer stays valid for the whole synchronous
  // send.
  m_broadcast = event;
  SendMessage(messageId, -1, &m_broadcast);
}

void InputTask::Post(int32_t messageId, int32_t param, int32_t data) {
  // Posted messages are delivered later, so their handlers run after this change has been fully
  // processed.
  PostMessage(messageId, param, MessageDataFromInt(data));
}

// With two steps and a repeat count of 2, the first end of the steps drops the count to 1 and
// restarts at step 0; the second end drops it to 0 and posts. A count of 1 or less posts at the
// first end.
bool InputTask::Advance(KeySequence& sequence) {
  ++sequence.currentStep;
  if (sequence.currentStep < static_cast<int32_t>(sequence.steps.size())) return false;
  --sequence.repeatCount;
  if (sequence.repeatCount > 0) {
    sequence.currentStep = 0;
    return false;
  }
  Post(sequence.messageId, sequence.param, sequence.data);
  return true;
}

// Compares with the definition, since the running copy's step, time-out and repeat count change as
// it runs.
bool InputTask::IsRunning(const KeySequence& definition) const {
  return std::any_of(m_running.begin(), m_running.end(),
                     [&](const RunningSequence& running) { return running.definition.SameAs(definition); });
}

template <class Match>
void InputTask::StartSequences(Match matches) {
  // A copy: posting does not change the lists, but keep the walk simple.
  const std::vector<KeySequence> registered = m_sequences;
  for (const KeySequence& sequence : registered) {
    // Skips sequences with no steps, those whose first step does not match, and those already
    // running.
    if (sequence.steps.empty() || !matches(sequence.steps.front()) || IsRunning(sequence)) continue;
    RunningSequence running{sequence, sequence};
    running.sequence.currentStep = 0;
    // Advancing consumes the first step at once, so a one-step sequence with a repeat count of 1
    // posts here and never joins the running list.
    if (!Advance(running.sequence)) m_running.push_back(std::move(running));
  }
}

void InputTask::OnChange(const InputEvent& event, bool press, bool broadcast) {
  // The raw press goes out before any binding or sequence work; the raw release goes out after all
  // of it.
  if (press && broadcast) SendRaw(MSG_INPUT_RAW_PRESSED, event);
  // Copies of the lists: a raw broadcast's handler may change them.
  const std::vector<ControlBinding> bindings = m_activeBindings;
  for (const ControlBinding& binding : bindings)
    if (binding.input == event) Post(binding.messageId, binding.param, binding.data);

  // Running sequences are checked before new ones start, so a sequence started by this change is
  // not advanced by it a second time.
  for (size_t i = 0; i < m_running.size();) {
    KeySequence& sequence = m_running[i].sequence;
    // A step matches only when it is in range and equal to the event. For a strict sequence, even
    // the release of the key that met the previous step cancels it unless that release is itself
    // the next step.
    const bool expected = sequence.currentStep >= 0 &&
                          sequence.currentStep < static_cast<int32_t>(sequence.steps.size()) &&
                          sequence.steps[static_cast<size_t>(sequence.currentStep)] == event;
    bool drop = false;
    if (expected) drop = Advance(sequence);
    else drop = sequence.strict != 0;
    if (drop) m_running.erase(m_running.begin() + static_cast<std::ptrdiff_t>(i));
    else ++i;
  }
  StartSequences([&](const InputEvent& first) { return first == event; });
  if (!press && broadcast) SendRaw(MSG_INPUT_RAW_RELEASED, event);
}

void InputTask::OnPress(const InputEvent& event) { OnChange(event, true, true); }
void InputTask::OnRelease(const InputEvent& event) { OnChange(event, false, true); }

void InputTask::OnAxis(int32_t deviceNumber, int32_t axis, float value) {
  // Changes outside the zone table are ignored, and the warning is written only once per task.
  if (deviceNumber < 0 || deviceNumber >= kMaxDevices || axis < 0 || axis >= kMaxAxes) {
    if (!m_reportedOutsideAxis) {
      g_GlobalApp_LogContext.Warning().PrintF("Controller axis %d of device %d is not tracked\n", axis,
                                              deviceNumber);
      m_reportedOutsideAxis = true;
    }
    return;
  }
  // Holds the last value that crossed a zone, starting at 0 (the centre).
  float& stored = m_axisZones[deviceNumber][axis];
  const int before = Zone(stored);
  const int after = Zone(value);
  // A move inside one zone, such as 0.2 to 0.4, does nothing and leaves the stored value as it
  // was.
  if (before == after) return;
  // Going from 0.7 to 0.3 gives zones 1 then 0, so only posOut is set and only the positive
  // direction's release happens.
  const AxisChange change{deviceNumber, axis, after == 1, before == 1, after == -1, before == -1};

  const std::vector<ControlBinding> bindings = m_activeBindings;
  for (const ControlBinding& binding : bindings)
    if (change.Meets(binding.input)) Post(binding.messageId, binding.param, binding.data);

  for (size_t i = 0; i < m_running.size();) {
    KeySequence& sequence = m_running[i].sequence;
    bool drop = false;
    if (sequence.currentStep >= 0 && sequence.currentStep < static_cast<int32_t>(sequence.steps.size())) {
      const InputEvent& step = sequence.steps[static_cast<size_t>(sequence.currentStep)];
      // Only steps on this axis react; a strict sequence waiting on a key or another axis is not
      // cancelled by this move, unlike in OnChange.
      if (change.IsThisAxis(step)) {
        if (change.Meets(step)) drop = Advance(sequence);
        else drop = sequence.strict != 0;
      }
    }
    if (drop) m_running.erase(m_running.begin() + static_cast<std::ptrdiff_t>(i));
    else ++i;
  }
  StartSequences([&](const InputEvent& first) { return change.Meets(first); });

  // Raw broadcasts go out last, in this order: positive press, positive release, negative press,
  // negative release.
  const int32_t negative = axis | kNegativeAxisBit;
  if (change.posIn) SendRaw(MSG_INPUT_RAW_PRESSED, InputEvent{kDeviceController, kKindAxis, deviceNumber, kActionPress, axis});
  if (change.posOut)
    SendRaw(MSG_INPUT_RAW_RELEASED, InputEvent{kDeviceController, kKindAxis, deviceNumber, kActionRelease, axis});
  if (change.negIn)
    SendRaw(MSG_INPUT_RAW_PRESSED, InputEvent{kDeviceController, kKindAxis, deviceNumber, kActionPress, negative});
  if (change.negOut)
    SendRaw(MSG_INPUT_RAW_RELEASED,
            InputEvent{kDeviceController, kKindAxis, deviceNumber, kActionRelease, negative});
  // The new value is stored only after every listener has run.
  stored = value;
}

// ---- Frames -------------------------------------------------------------------------------------

void InputTask::Update(int dt) {
  Task::Update(dt);
  if (m_manager) m_manager->Poll();
  for (size_t i = 0; i < m_running.size();) {
    KeySequence& sequence = m_running[i].sequence;
    // A time-out of 0 means none. Otherwise, with 100 ms left and 40 ms frames, the sequence has
    // 60, then 20, and is dropped unposted on the third frame.
    if (sequence.timeoutMs != 0) {
      if (sequence.timeoutMs <= dt) {
        m_running.erase(m_running.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
      sequence.timeoutMs -= dt;
    }
    ++i;
  }
}

// Input keeps working, and sequences keep timing out, while the game is paused.
void InputTask::PausedUpdate(int dt) { Update(dt); }

void InputTask::MarkControllerInUse(int controlSlot) {
  // Slots 0-7 give bits 0, 4, …, 28, all inside 32 bits.
  if (controlSlot >= 0 && controlSlot < 8) m_controllerUseMask |= 1u << (4 * controlSlot);
}

bool InputTask::IsButtonHeld(int) const { return false; }

// ---- Messages -----------------------------------------------------------------------------------

template <class F>
void InputTask::ForPlayerBindingsOf(const InputEvent& input, bool disabledFirst, F visit) const {
  // The lists are visited in this order so that, where the last hit wins, a binding in the second
  // list overrides one in the first.
  const std::vector<ControlBinding>* first = disabledFirst ? &m_disabledBindings : &m_activeBindings;
  const std::vector<ControlBinding>* second = disabledFirst ? &m_activeBindings : &m_disabledBindings;
  for (const std::vector<ControlBinding>* list : {first, second})
    for (const ControlBinding& binding : *list)
      if (binding.input == input && binding.owner < 4) visit(binding);
}

bool InputTask::ReadKey(int32_t key) const {
  if (!m_manager || key < 0) return false;
  ZInputDeviceState* state = nullptr;
  // Asks for keyboard device 0's state; a failed call, no state, a negative key or a key past the
  // button count reads as up.
  if (FAILED(m_manager->GetDeviceState(kDeviceKeyboard, 0, &state)) || !state) return false;
  int32_t count = 0;
  const uint8_t* keys = state->GetButtons(&count);
  return keys && key < count && keys[key] != 0;
}

void InputTask::AnswerControlName(const ControlBinding& binding, ZString* name) {
  if (!m_manager) return;
  const InputEvent& input = binding.input;
  // The negative bit only picks the direction text; it is stripped before the name is asked for.
  const bool negative = (input.objectIndex & kNegativeAxisBit) != 0;
  ZString device;
  if (FAILED(m_manager->GetObjectName(kInputDeviceAny, input.deviceNumber, input.objectKind,
                                      input.objectIndex & ~kNegativeAxisBit, &device)))
    return;
  // X and Y axes get their direction's game text, or the object name when there is none. Other
  // axes get the direction text, a space and the object name. Buttons get the object name alone.
  if (device == "X Axis" || device == "Y Axis") {
    const bool x = device == "X Axis";
    const ZString* text = GameText(x ? (negative ? kTextNegativeX : kTextPositiveX)
                                     : (negative ? kTextNegativeY : kTextPositiveY));
    *name = text ? *text : device;
  } else if (input.objectKind == kKindAxis) {
    const ZString* text = GameText(negative ? kTextNegativeAxis : kTextPositiveAxis);
    ZString result = text ? *text : ZString();
    if (!result.IsEmpty()) result += " ";
    result += device;
    *name = result;
  } else {
    *name = device;
  }
}

void InputTask::HandleMessage(Message* message) {
  switch (message->id) {
    case MSG_INPUT_BIND_CONTROL:
      // The binding is copied, and duplicates are kept.
      if (message->data) m_activeBindings.push_back(*static_cast<const ControlBinding*>(message->data));
      break;
    case MSG_INPUT_UNBIND_CONTROL: {
      if (!message->data) break;
      const ControlBinding& binding = *static_cast<const ControlBinding*>(message->data);
      // Removes the first equal binding from the active list, or else from the disabled one; only
      // one copy goes.
      for (std::vector<ControlBinding>* list : {&m_activeBindings, &m_disabledBindings}) {
        const auto it = std::find(list->begin(), list->end(), binding);
        if (it != list->end()) {
          list->erase(it);
          break;
        }
      }
      break;
    }
    // An owner's bindings and registered sequences move to the disabled lists, and its running
    // sequences are dropped, not kept.
    case MSG_INPUT_DISABLE_OWNER: {
      const int32_t owner = message->param;
      auto byOwner = [owner](const auto& item) { return item.owner == owner; };
      for (const ControlBinding& binding : m_activeBindings)
        if (binding.owner == owner) m_disabledBindings.push_back(binding);
      std::erase_if(m_activeBindings, byOwner);
      for (const KeySequence& sequence : m_sequences)
        if (sequence.owner == owner) m_disabledSequences.push_back(sequence);
      std::erase_if(m_sequences, byOwner);
      std::erase_if(m_running, [owner](const RunningSequence& running) { return running.sequence.owner == owner; });
      break;
    }
    // Re-enabled entries are appended after the ones already active; running sequences are not
    // restored.
    case MSG_INPUT_ENABLE_OWNER: {
      const int32_t owner = message->param;
      auto byOwner = [owner](const auto& item) { return item.owner == owner; };
      for (const ControlBinding& binding : m_disabledBindings)
        if (binding.owner == owner) m_activeBindings.push_back(binding);
      std::erase_if(m_disabledBindings, byOwner);
      for (const KeySequence& sequence : m_disabledSequences)
        if (sequence.owner == owner) m_sequences.push_back(sequence);
      std::erase_if(m_disabledSequences, byOwner);
      break;
    }
    case MSG_INPUT_REGISTER_KEY_SEQUENCE:
      if (message->data) m_sequences.push_back(*static_cast<const KeySequence*>(message->data));
      break;
    case MSG_INPUT_UNREGISTER_KEY_SEQUENCE: {
      if (!message->data) break;
      const KeySequence& sequence = *static_cast<const KeySequence*>(message->data);
      auto same = [&](const KeySequence& other) { return other.SameAs(sequence); };
      bool removed = false;
      for (std::vector<KeySequence>* list : {&m_sequences, &m_disabledSequences}) {
        const auto it = std::find_if(list->begin(), list->end(), same);
        if (it != list->end()) {
          list->erase(it);
          removed = true;
          break;
        }
      }
      // A running copy is looked for only when no registered or disabled definition matched.
      if (!removed) {
        const auto it = std::find_if(m_running.begin(), m_running.end(),
                                     [&](const RunningSequence& running) { return same(running.definition); });
        if (it != m_running.end()) m_running.erase(it);
      }
      break;
    }
    case MSG_INPUT_GET_KEY_STATE:
      if (message->data) *static_cast<uint8_t*>(message->data) = ReadKey(message->param) ? 1 : 0;
      break;
    case MSG_INPUT_GET_CONTROL_NAME: {
      const auto* binding = Resolve<ControlBinding>(message->param, kGameObjectControlBinding);
      if (binding && message->data) AnswerControlName(*binding, static_cast<ZString*>(message->data));
      break;
    }
    case MSG_INPUT_FIND_CONFLICT_OWNER: {
      const auto* binding = Resolve<ControlBinding>(message->param, kGameObjectControlBinding);
      if (!binding || !message->data) break;
      int32_t& answer = *static_cast<int32_t*>(message->data);
      // The data carries the asker's owner in and the answer out. The last player binding on the
      // same input with another owner wins, and if there is none the asker's own value stays.
      const int32_t asker = answer;
      ForPlayerBindingsOf(binding->input, true, [&](const ControlBinding& other) {
        if (other.owner != asker) answer = other.owner;
      });
      break;
    }
    case MSG_INPUT_HAS_CONFLICT: {
      const auto* binding = Resolve<ControlBinding>(message->param, kGameObjectControlBinding);
      if (!binding || !message->data) break;
      uint8_t conflict = 0;
      ForPlayerBindingsOf(binding->input, false, [&](const ControlBinding& other) {
        // A binding whose message is the same, the asked binding included, is not a conflict.
        if (other.messageId != binding->messageId) conflict = 1;
      });
      *static_cast<uint8_t*>(message->data) = conflict;
      break;
    }
    case MSG_INPUT_COUNT_INPUT_USES: {
      const auto* binding = Resolve<ControlBinding>(message->param, kGameObjectControlBinding);
      if (!binding || !message->data) break;
      int32_t uses = 0;
      // Counts every player binding with this input in both lists, the asked binding included when
      // it is listed with an owner below 4.
      ForPlayerBindingsOf(binding->input, false, [&](const ControlBinding&) { ++uses; });
      *static_cast<int32_t*>(message->data) = uses;
      break;
    }
    case MSG_INPUT_GET_INPUT_NAME: {
      const auto* input = Resolve<InputEvent>(message->param, kGameObjectInputEvent);
      if (!input || !message->data || !m_manager) break;
      ZString name;
      if (SUCCEEDED(m_manager->GetObjectName(kInputDeviceAny, input->deviceNumber, input->objectKind,
                                             input->objectIndex & ~kNegativeAxisBit, &name)))
        *static_cast<ZString*>(message->data) = name;
      break;
    }
    case MSG_INPUT_SET_CONTROLLER_CHECKSTATE:
      g_GlobalApp_LogContext.Info() << "MSG_INPUT_SET_CONTROLLER_CHECKSTATE: " << message->param << "\n";
      // A new check state clears both assigned controllers, and any nonzero state also clears the
      // lost flag.
      m_check.assignedController1 = -1;
      m_check.assignedController2 = -1;
      m_check.checkState = message->param;
      if (message->param != 0) m_check.controllerLost = 0;
      break;
    case MSG_INPUT_CONTROLLER_CHECK_OFF:
      m_check.checkActive = 0;
      break;
    case MSG_INPUT_CONTROLLER_CHECK_ON:
      m_check.checkActive = 1;
      m_check.controllerLost = 0;
      m_check.assignedController1 = -1;
      m_check.assignedController2 = -1;
      break;
    case MSG_INPUT_SET_VIBRATION_FLAG:
      // Only the param's lowest bit is kept.
      m_check.vibrationFlag = static_cast<uint8_t>(message->param & 1);
      break;
    case MSG_INPUT_ADD_RUMBLE:
      // No device output exists for it.
      break;
    default:
      break;
  }
}
