// The Input Task (task type 1002, "Input Task", built without a parent):
// turns keyboard and game-controller input into game messages. It owns the
// host library's input device manager (made by class id) and gets every key,
// button and axis change from it through callbacks while it polls, once a
// frame, paused or not. Each change is
//   - sent to all tasks as MSG_INPUT_RAW_PRESSED / MSG_INPUT_RAW_RELEASED
//     (param -1, data the task's own InputEvent record, valid during the
//     send), for screens that listen to any key;
//   - matched against the active control bindings: each binding whose input
//     equals the change posts its message (delivered at the next world
//     update);
//   - fed to the key sequences: a sequence in progress advances on its next
//     step and (strict) is cancelled by any other change; a registered
//     sequence whose first step this is starts.
// Escape (key 1) pressed is special: it only sends MSG_INPUT_ESCAPE_PRESSED.
// Return (key 28), the keypad's Enter (156) and Escape pressed while either
// Alt key (56, 184) is held are the application's commands (Alt+Return
// switches the display, Alt+Escape ends the program): neither the press
// nor its release goes any further; right Alt with Escape ends the main
// loop here too. So that the screens that take any key do not take the Alt
// of a command, an Alt key's press is broadcast only once another key
// (not a command) is pressed or the Alt is let go, and not at all (nor its
// release) when a command came with it; its bindings see it at once.
//
// Key numbers are DirectInput key codes, as the DirectInput stand-in
// delivers them. A controller axis has three zones (below -0.5, centre,
// above 0.5); moving between zones presses and releases its two directions
// (the negative one is the axis index with bit 31 set).
//
// Messages whose param names a ControlBinding (17107, 17108, 17110, 17111)
// or an InputEvent (17112) carry a handle of the kernel's handle table under
// kGameObjectControlBinding / kGameObjectInputEvent (GameObjectValue.h): the
// sender registers the object for the send (ScopedGameObjectValue). A handle
// that does not resolve leaves the answer untouched, as does a missing
// device manager.
//
// Changes from the plain design:
// - Object params are handles, never pointers cut to 32 bits.
// - The table of axis zones is bounded (16 device numbers, 32 axes); a change
//   outside it is ignored and logged once (the plain design grows the table
//   from the device's numbers).
// - A sequence is started by advancing a fresh copy, so a one-step sequence
//   completes at once (the plain design leaves it waiting on a step past its
//   end); a sequence with no steps never starts.
// - Whether a sequence is "already in progress" and which running copy
//   17105 removes are decided by the registered definition it was started
//   from, since the running copy's time-out and repeat count change.
// - 17108 compares the bindings' owners with the owner asked about, not
//   with the answer a previous hit wrote.
// - MSG_INPUT_ADD_RUMBLE and the vibration flag drive nothing; IsButtonHeld
//   answers false. Right Alt + Escape clears the running flag of g_GameApp.
// - Alt+Return and Alt+Escape never reach the game's controls (the plain
//   design hands the Return of the display toggle to the menus and the
//   first player's fire, and sends Escape with Alt as with no Alt), and an
//   Alt key's raw press waits as described above (the plain design
//   broadcasts it at once, so the Alt of Alt+Return left the title).
#pragma once

#include <bitset>
#include <cstdint>
#include <vector>

#include "IZInputDevice.h"
#include "ZuvPtr.h"
#include "tasks/ControlBinding.h"
#include "tasks/KeySequence.h"
#include "tasks/Task.h"

class ZString;

class InputTask : public Task {
 public:
  static constexpr int kTypeId = 1002;
  static constexpr int kMaxDevices = 16;
  static constexpr int kMaxAxes = 32;
  static constexpr int32_t kNegativeAxisBit = static_cast<int32_t>(0x80000000u);
  static constexpr int32_t kKeyEscape = 1;
  static constexpr int32_t kKeyReturn = 28;
  static constexpr int32_t kKeyLeftAlt = 56;
  static constexpr int32_t kKeyPadEnter = 156;
  static constexpr int32_t kKeyRightAlt = 184;

  // The controller-check record the front end reads.
  struct ControllerCheck {
    int32_t checkState = 0;
    int32_t assignedController1 = -1;
    int32_t assignedController2 = -1;
    uint8_t checkActive = 0;
    uint8_t vibrationFlag = 0;
    uint8_t controllerLost = 0;
  };

  InputTask();
  ~InputTask() override;

  void HandleMessage(Message* message) override;
  // Polls the devices, then counts the sequences' time-outs down.
  void Update(int dt) override;
  void PausedUpdate(int dt) override;

  // An input change (press or release) from a device callback.
  void OnPress(const InputEvent& event);
  void OnRelease(const InputEvent& event);
  // A controller axis moved to `value` (-1 to 1).
  void OnAxis(int32_t deviceNumber, int32_t axis, float value);

  bool IsButtonHeld(int button) const;
  // The controllers human players use: a human Player Task sets bit
  // 4 x its control slot when it starts and in every frame it runs (slots
  // 0-7; others set nothing).
  void MarkControllerInUse(int controlSlot);
  uint32_t GetControllerUseMask() const { return m_controllerUseMask; }
  const ControllerCheck& GetControllerCheck() const { return m_check; }
  ControllerCheck& GetControllerCheck() { return m_check; }

  const std::vector<ControlBinding>& GetActiveBindings() const { return m_activeBindings; }
  const std::vector<ControlBinding>& GetDisabledBindings() const { return m_disabledBindings; }
  const std::vector<KeySequence>& GetSequences() const { return m_sequences; }
  const std::vector<KeySequence>& GetDisabledSequences() const { return m_disabledSequences; }
  size_t GetRunningSequenceCount() const { return m_running.size(); }
  const KeySequence& GetRunningSequence(size_t index) const { return m_running[index].sequence; }
  IZInputDeviceManager* GetDeviceManager() const { return m_manager.Get(); }

  // The one Input Task, which the device callbacks address; null when none.
  static InputTask* GetInstance() { return c_instance; }

 private:
  struct RunningSequence {
    KeySequence sequence;    // the copy that advances and counts down
    KeySequence definition;  // what it was started from
  };

  static void KeyboardCallback(IZInputDevice* device, ZInputCallbackRecord* record);
  // Whether the key is down in the device's state.
  static bool IsKeyDown(IZInputDevice* device, int32_t key);
  // A key of the keyboard pressed or released.
  void OnKey(IZInputDevice* device, int32_t key, bool pressed);
  // A press of the key that the application takes as its own command with
  // Alt held (Return, the keypad's Enter, Escape); its release is held back
  // too, and so is the broadcast of the Alt keys held.
  bool TakeSystemCommand(IZInputDevice* device, int32_t key);
  // Broadcasts the presses of the Alt keys that wait for it.
  void SendWaitingAlts();
  static void ControllerCallback(IZInputDevice* device, ZInputCallbackRecord* record);

  // `broadcast`: the raw press or release is sent to all tasks.
  void OnChange(const InputEvent& event, bool press, bool broadcast);
  void SendRaw(int messageId, const InputEvent& event);
  void Post(int32_t messageId, int32_t param, int32_t data);
  // Moves the sequence one step on; true when it is complete and posted
  // (the caller drops it).
  bool Advance(KeySequence& sequence);
  // Starts every registered sequence whose first step `matches` accepts.
  template <class Match>
  void StartSequences(Match matches);
  bool IsRunning(const KeySequence& definition) const;

  // Calls `visit` with every binding of both lists (the disabled ones first
  // when asked) whose input is `input` and whose owner is a player (0-3).
  template <class F>
  void ForPlayerBindingsOf(const InputEvent& input, bool disabledFirst, F visit) const;
  void AnswerControlName(const ControlBinding& binding, ZString* name);
  bool ReadKey(int32_t key) const;

  ZuvPtr<IZInputDeviceManager> m_manager;
  std::vector<ControlBinding> m_activeBindings;
  std::vector<ControlBinding> m_disabledBindings;
  std::vector<KeySequence> m_sequences;
  std::vector<KeySequence> m_disabledSequences;
  std::vector<RunningSequence> m_running;
  float m_axisZones[kMaxDevices][kMaxAxes] = {};
  bool m_reportedOutsideAxis = false;
  ControllerCheck m_check;
  uint32_t m_controllerUseMask = 0;
  // The record raw broadcasts point at.
  InputEvent m_broadcast{};
  // The keys pressed as the application's commands, whose release is not
  // passed on either.
  std::bitset<256> m_systemCommandKeys;
  // The broadcast of each Alt key's press (left, right): sent (or none
  // held), waiting, or dropped with a command.
  enum class AltBroadcast { kNone, kWaiting, kDropped };
  AltBroadcast m_altBroadcasts[2] = {AltBroadcast::kNone, AltBroadcast::kNone};

  static InputTask* c_instance;
};
