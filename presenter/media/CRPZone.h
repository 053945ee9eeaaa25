// The script object type "Zone": a rectangle of the screen that turns mouse
// events into script actions, with optional click rectangles of its own, a
// cursor shown while the mouse is over it, a repeat action while the button
// is held inside, and the objects that may be dropped on it. Every displayed
// object derives from it (CRPGraphicalObject), so sprites, bitmaps and
// buttons are zones as well.
//
// Running action A means sending the run-action request (10) with A to the
// script manager, from the zone; it runs at the next tick.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CInterpRPObject.h"
#include "CRPObject.h"
#include "CRPObjectParam.h"
#include "CRPSystem.h"
#include "RPNumbers.h"
#include "win/types.h"

class CRPInstancGrp;


// A group as a drop receiver names it: the top level, a group instance
// (reached through a weak reference), or none when the name named no group.
class CGroupLink {
 public:
  CGroupLink() = default;
  static CGroupLink None() { return CGroupLink(); }
  // A null group is the top level.
  static CGroupLink Of(const CRPInstancGrp* group);
  // Resolves a group name written in the context group ("G" is the context,
  // a name ending in 'G' is relative to it, others are absolute; an empty
  // name is the top level); none when it names no group.
  static CGroupLink Resolve(const std::string& name, CRPInstancGrp* context);

  // The top level, or a group instance that still lives.
  bool IsResolved() const;
  // The instance while it lives; null for the top level or none.
  CRPInstancGrp* Get() const;
  // True when the link is resolved and names that group (null: top level).
  bool Names(const CRPInstancGrp* group) const;
  bool operator==(const CGroupLink& other) const { return m_kind == other.m_kind && m_instance == other.m_instance; }

 private:
  enum class Kind : uint8_t { None, TopLevel, Instance };
  Kind m_kind = Kind::None;
  CRPObjectRef m_instance;
};

// One object that may be dropped on a zone, and what its drop runs.
struct CDropReceiver {
  static constexpr size_t kMaxGroupName = 50;
  static constexpr size_t kMaxActionGroupName = 52;

  int16_t objectId = -1;     // -1 when not given
  CGroupLink group;          // the group of the object that may be dropped
  std::string groupName;     // as written, at most kMaxGroupName characters
  int16_t acceptedAction = 0;
  int16_t refusedAction = 0;  // kept, never run (as in the original program)
  CGroupLink actionGroup;     // where an accepted group action runs
  std::string actionGroupName;  // at most kMaxActionGroupName characters
  bool hasActionGroup = false;  // an action group was named
};

class CRPZone : public CRPObject, public IRPZone {
 public:
  // The ten mouse actions, in their order.
  enum Action : int {
    kActDI = 0,     // mouse down inside
    kActDO,         // mouse down outside
    kActUI,         // mouse up inside
    kActUO,         // mouse up outside
    kActDUI,        // click: down then up inside
    kActMH,         // every mouse move inside
    kActMNH,        // every mouse move outside
    kActMEnter,     // the mouse enters
    kActMExit,      // the mouse leaves
    kActMDR,        // repeat while the button is held inside
    kActionCount
  };

  // Script messages of zones (the system object sends 5 to 7 and a dragged
  // graphical object 62; they have no script names).
  static constexpr int32_t kMsgSetWidth = 51;
  static constexpr int32_t kMsgSetHeight = 52;
  static constexpr int32_t kMsgAddDropObj = 66;
  static constexpr int32_t kMsgRemoveDropObj = 67;
  static constexpr int32_t kMsgSetOffset = 128;
  static constexpr int32_t kMsgSetCursor = 230;
  static constexpr int32_t kMsgRestoreCursor = 231;
  static constexpr int32_t kMsgLoadCursor = 233;
  static constexpr int32_t kMsgSetActionsClick = 262;
  static constexpr int32_t kMsgSetActionsMove = 263;
  static constexpr int32_t kMsgSetActionsRepeat = 264;
  static constexpr int32_t kMsgReceiveMouseEvent = 293;
  static constexpr int32_t kMsgSetClickRectFromObject = 294;

  // Kind 2; the defaults of a new zone (no actions, receives mouse events).
  CRPZone();
  // Leaves the system object's zone lists, and gives the cursor back when
  // the mouse was over the zone with its own cursor shown.
  ~CRPZone() override;

  void ReceiveMessage(const CMessageRecord& msg) override;
  // With 0 (created from parameters): builds the drop receivers and the
  // click rectangles from the parsed lists and, for an id above 0, joins
  // the system object's zone list that UseMouseZ chooses (the z-ordered one
  // when set, the all-events one otherwise). Then the base's Init.
  void Init(int32_t flag) override;
  // Deactivate and SaveAndIce clear the pressed flag; Activate and Restore
  // put a pressed repeating zone back on the update list. Each then tests
  // the current mouse position again (MousePosX, MousePosY).
  void Deactivate() override;
  void Activate() override;
  void SaveAndIce() override;
  void Restore() override;
  // The repeat: actMDR every Delay milliseconds while pressed.
  void Update() override;
  // Due when the repeat delay of a held click ends.
  uint32_t MsUntilDue(uint32_t now) const override;

  virtual void OnMouseDownInside();
  virtual void OnMouseDownOutside();
  virtual void OnMouseUpInside();
  virtual void OnMouseUpOutside();
  virtual void OnClick();
  // The mouse events (each does nothing while the zone does not receive
  // mouse events).
  virtual void OnMouseDown(int32_t x, int32_t y);
  virtual void OnMouseUp(int32_t x, int32_t y);
  virtual void OnMouseMove(int32_t x, int32_t y);
  virtual void OnMouseHover();
  virtual void OnMouseLeave();
  // Stores z (a graphical object also moves in the display and zone lists,
  // and marks its area dirty with repaint).
  virtual void SetZ(int32_t z, bool repaint);
  int32_t GetZ() const override { return m_z; }
  // False while inactive. Without click rectangles the point moved by the
  // detection offset must lie in the rectangle; with them the point must lie
  // in one of them (relative to the zone's top-left corner, no offset).
  bool HitTest(int32_t x, int32_t y) override;
  // A drop the receiver accepts: tells the dropped graphical object, then
  // runs the accepted action (in the zone's context below 16385, else as
  // EXECACTION to the action group or the dropped object's group).
  virtual void OnDropAccepted(int32_t x, int32_t y, CRPObject* dropped, const CDropReceiver& receiver);

  // Sends the run-action request for the action from this zone; 0 does
  // nothing.
  void RunAction(int32_t action);
  // The current mouse position as the window procedure stored it.
  static POINT MousePosition();
  static uint32_t Now();

  // The drop test of a dropped object (message 62): the point, the object's
  // id and group (the message's sender).
  void OnObjectDropped(int32_t x, int32_t y, int16_t objectId, const CRPObjectRef& objectGroup);
  // ADD_DROPOBJ: the group name resolved in the sender's context; a receiver
  // with the same id and group gets the new actions, else it is appended.
  void AddDropReceiver(const CDropReceiver& receiver);
  void RemoveDropReceiver(int16_t objectId, const CGroupLink& group);
  // SET_CLICK_RECT_FROM_OBJECT: replaces the click rectangles with those of
  // the object (converted to this zone's corner), or with the object's own
  // rectangle when it has none.
  void SetClickRectsFromObject(const CRPObject* object);

  const std::vector<CDropReceiver>& DropReceivers() const { return m_receivers; }
  const std::vector<RECT>& ClickRects() const { return m_clickRects; }
  bool IsPressed() const { return m_pressed; }
  bool IsEntered() const { return m_entered; }

  // Fields the parameter block fills.
  int32_t m_z = 0;
  uint8_t m_useMouseZ = 0;
  std::array<int16_t, kActionCount> m_actions{};
  int32_t m_delay = 0;
  uint8_t m_intersect = 0;
  uint8_t m_pDetection = 0;
  std::string m_cursor;  // empty: no cursor of its own
  // The lists as the script wrote them; Init(0) builds the receivers and
  // the click rectangles from them. Elements missing from a list shorter
  // than its count take the default.
  int16_t m_nbReceive = 0;
  std::vector<int32_t> m_receiveIds;
  std::vector<std::string> m_receiveGroups;
  std::vector<int32_t> m_actDropAccepted;
  std::vector<int32_t> m_actDropRefused;
  std::vector<std::string> m_actionGroups;
  int16_t m_nbClickRect = 0;
  std::vector<int32_t> m_clickRectX;
  std::vector<int32_t> m_clickRectY;
  std::vector<int32_t> m_clickRectW;
  std::vector<int32_t> m_clickRectH;

  // Run-time state.
  int32_t m_receivesMouse = 1;
  int32_t m_offsetX = 0;  // detection offset (a graphical object's alignment too)
  int32_t m_offsetY = 0;
  bool m_pressed = false;
  uint32_t m_pressTime = 0;
  bool m_entered = false;

 protected:
  void BuildReceiversAndClickRects();
  void SetActionsFromList(const CMessageRecord& msg, int first);
  std::vector<CDropReceiver> m_receivers;
  std::vector<RECT> m_clickRects;
};

// The parameter block of "Zone" (and the base of the graphical objects'):
// the zone's keys with their value types.
class CRPZoneParam : public CRPObjectParam {
 public:
  explicit CRPZoneParam(std::unique_ptr<CRPZone> templateZone);
  // A new zone, its parameters copied, then Init(0).
  CRPObject* CreateObject(int32_t xOffset, int32_t yOffset, const CParamBlock* parameters,
                          CRPInstancGrp* group) override;
  void CopyParameters(CRPObject& object, int32_t xOffset, int32_t yOffset, const CParamBlock* parameters,
                      CRPInstancGrp* group) override;

  CRPZone* Zone() const { return static_cast<CRPZone*>(m_template.get()); }

  int16_t m_zSlot = -1;
  int16_t m_useMouseZSlot = -1;
  std::array<int16_t, CRPZone::kActionCount> m_actionSlots{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  int16_t m_delaySlot = -1;
  int16_t m_nbReceiveSlot = -1;
  int16_t m_receiveIdSlot = -1;
  int16_t m_receiveGroupSlot = -1;
  int16_t m_actDropAcceptedSlot = -1;
  int16_t m_actDropRefusedSlot = -1;
  int16_t m_actionGroupSlot = -1;
  int16_t m_pDetectionSlot = -1;
  int16_t m_intersectSlot = -1;
  int16_t m_cursorSlot = -1;
  int16_t m_nbClickRectSlot = -1;
  std::array<int16_t, 4> m_clickRectSlots{-1, -1, -1, -1};

 protected:
  // What every block of these objects does to make one: a new object of the
  // class, the parameters copied, then Init(0).
  template <class T>
  CRPObject* Make(int32_t xOffset, int32_t yOffset, const CParamBlock* parameters, CRPInstancGrp* group) {
    auto* object = new T();
    CopyParameters(*object, xOffset, yOffset, parameters, group);
    object->Init(0);
    return object;
  }
};

class CInterpRPZone : public CInterpRPObject {
 public:
  CInterpRPZone() : CInterpRPObject("Zone") {}
  std::unique_ptr<CRPObjectParam> CreateParamBlock() override;
};

// Registers the zone and picture object types ("Zone", "Bitmap").
void RegisterZoneObjectFactories(CObjectFactoryList& list);
