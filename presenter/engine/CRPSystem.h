// The system object (id 0): the window procedure stores keyboard, character
// and mouse events in it; once per tick it offers the mouse events to the
// zones and sends the keyboard events to every object. The held state of
// Shift, Control and Alt, which key objects read, is kept beside it.
#pragma once

#include <cstdint>
#include <vector>

#include "CRPObject.h"

// What the system object needs of a mouse-sensitive object (a zone and
// everything drawn on the screen): its z and its hit test. A zone is a
// CRPObject that also implements this.
class IRPZone {
 public:
  virtual ~IRPZone() = default;
  virtual int32_t GetZ() const = 0;
  // True when the point (relative to the 800 x 600 picture) hits the zone.
  virtual bool HitTest(int32_t x, int32_t y) = 0;
};

// Shift, Control and Alt held: set by the window procedure on the key-down
// of virtual keys 16, 17 and 18 and cleared on their key-up.
struct CRPKeyModifiers {
  int32_t shift = 0;
  int32_t control = 0;
  int32_t alt = 0;
};
CRPKeyModifiers& KeyModifiers();

class CRPSystem : public CRPObject {
 public:
  // Kind 0, id 0, locked and active.
  CRPSystem();
  ~CRPSystem() override;

  // The system object of the current registry, or null.
  static CRPSystem* Current();

  // Ignores every message.
  void ReceiveMessage(const CMessageRecord&) override {}
  // The input dispatch, once per tick.
  void Update() override;
  // Due while input waits to be handed out.
  uint32_t MsUntilDue(uint32_t /*now*/) const override { return HasPendingEvents() ? 0 : kNeverDue; }
  void OnAppDeactivate() override { m_inputDisabled = true; }
  void OnAppActivate() override { m_inputDisabled = false; }

  // Clears the event flags and sends "mouse moved" with the mouse position
  // to every object of every group (INTERPRET).
  void ResetInput();

  // Puts a zone (an object that implements IRPZone) into the z list (useZ)
  // or the all-events list: before the first zone of lower z, at most once.
  void AddZone(CRPObject* zone, bool useZ);
  // The zone's index in the chosen list, or -1.
  int32_t FindZone(const CRPObject* zone, bool useZ) const;
  // Takes a zone out of both lists (its destruction).
  void RemoveZone(const CRPObject* zone);
  const std::vector<CRPObjectRef>& ZoneList(bool useZ) const { return useZ ? m_zZones : m_allEventZones; }

  // The object that has captured the mouse (a graphical object being
  // dragged); null for none.
  void SetCapture(CRPObject* object) { m_captured = CRPObjectRef(object); }
  void ReleaseCapture() { m_captured = CRPObjectRef(); }
  CRPObject* GetCapture() const { return m_captured.Get(); }

  // Events from the window procedure. Positions are relative to the
  // 800 x 600 picture.
  void OnMouseMoved(int32_t x, int32_t y);
  void OnButtonDown(int32_t x, int32_t y);
  void OnButtonUp(int32_t x, int32_t y);
  void OnKeyDown(uint8_t virtualKey, uint32_t keyData);
  void OnKeyUp(uint8_t virtualKey, uint32_t keyData);
  void OnCharacter(uint8_t character, uint32_t keyData);
  void OnDeadCharacter(uint8_t character, uint32_t keyData);

  // The display's copy of "UserControl" (cleared while an effect runs).
  void SetUserControl(int32_t value) { m_userControl = value; }
  int32_t GetUserControl() const { return m_userControl; }
  bool IsInputDisabled() const { return m_inputDisabled; }
  bool HasPendingEvents() const;
  int32_t MouseX() const { return m_mouseX; }
  int32_t MouseY() const { return m_mouseY; }

 private:
  void ClearFlags();
  void StoreMouse(bool& flag, int32_t x, int32_t y);
  void StoreKey(bool& flag, uint8_t& slot, uint8_t value, uint32_t keyData);
  void DispatchMouse();
  // Hands the set mouse events to the zone, with the record naming target.
  void DeliverMouse(CRPObject& zone, CRPObject& target);

  CRPObjectRef m_captured;
  std::vector<CRPObjectRef> m_zZones;
  std::vector<CRPObjectRef> m_allEventZones;
  bool m_mouseMoved = false;
  bool m_buttonDown = false;
  bool m_buttonUp = false;
  bool m_keyDown = false;
  bool m_keyUp = false;
  bool m_character = false;
  bool m_deadCharacter = false;
  int32_t m_mouseX = 0;
  int32_t m_mouseY = 0;
  uint8_t m_virtualKey = 0;
  uint8_t m_char = 0;
  uint32_t m_keyData = 0;  // lParam of the last keyboard message
  bool m_inputDisabled = false;
  int32_t m_userControl = 1;
};
