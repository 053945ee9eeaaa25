// The base of every script object shown on the screen: a zone with a place
// in the display's z-ordered display list, an alignment of its picture on
// its position, an optional clipping rectangle, and the mouse dragging that
// scripts use for moveable pictures and drag-and-drop. It draws nothing
// itself: subclasses draw their pictures when the display recomposes a
// rectangle. Every change reaches the screen as dirty rectangles.
//
// The object's rectangle is its logical place; the area it shows is that
// rectangle moved by minus the detection offset, which here also carries
// the alignment.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CRPDisplay.h"
#include "CRPZone.h"

class CRPGraphicalObject : public CRPZone, public CRPDisplayItem {
 public:
  // Alignment flags (halvings truncate).
  enum : int32_t {
    kAlignCentreX = 1,  // centred horizontally on the position
    kAlignRight = 2,    // right edge on the position
    kAlignCentreY = 4,  // centred vertically
    kAlignBottom = 8,   // bottom edge on the position
  };
  // Drop states.
  enum : int32_t { kDropNone = 0, kDropSent = 1, kDropWaiting = 2 };

  static constexpr int32_t kMsgDisplay = 13;  // DISPLAY, DISPLAY_FROM_VAR
  static constexpr int32_t kMsgErase = 14;
  static constexpr int32_t kMsgFollowMouseOn = 17;
  static constexpr int32_t kMsgFollowMouseOff = 18;
  static constexpr int32_t kMsgSetZ = 27;
  static constexpr int32_t kMsgEraseNoDr = 61;
  static constexpr int32_t kMsgDisplayBeforeDnd = 63;
  static constexpr int32_t kMsgSetDragDrop = 64;
  static constexpr int32_t kMsgSetMoveable = 65;
  static constexpr int32_t kMsgSetDragRect = 68;
  static constexpr int32_t kMsgSetDragRectFromVar = 69;
  static constexpr int32_t kMsgSetDispRectClip = 126;
  static constexpr int32_t kMsgSetDispRectClipFromVar = 127;
  static constexpr int32_t kMsgSetAlign = 130;
  static constexpr int32_t kMsgDisplayIni = 215;
  static constexpr int32_t kMsgSetIniPos = 216;  // SET_INIPOS, SET_INIPOS_FROMVAR
  static constexpr int32_t kMsgSetIniPosFromCurrent = 217;
  static constexpr int32_t kMsgSetZTopmost = 219;
  static constexpr int32_t kMsgRestoreZ = 220;
  static constexpr int32_t kMsgSetKillErase = 245;

  CRPGraphicalObject();
  // Erases the object (its area marked dirty when KillErase is set), frees
  // the cursor while it drags within a drag rectangle, and stops being the
  // system object's captured object.
  ~CRPGraphicalObject() override;

  void ReceiveMessage(const CMessageRecord& msg) override;
  // With 0: applies the alignment, drag start and initial position =
  // (left, top), saved z = z, transColor made a palette-index colour, the
  // clipping rectangle from "DispRectClip"; then the zone's Init.
  void Init(int32_t flag) override;
  // While a drop answer is pending the object leaves the update list on
  // Deactivate and SaveAndIce and comes back on Activate and Restore.
  void Deactivate() override;
  void Activate() override;
  void SaveAndIce() override;
  void Restore() override;
  // The zone's repeat, then the drop answer: a drop sent becomes a drop
  // waiting, whose answer (at the next update) runs actDnDDefault when no
  // zone accepted it.
  void Update() override;
  // The zone's, and at once while a drop waits for its answer.
  uint32_t MsUntilDue(uint32_t now) const override;
  void OnAppDeactivate() override;
  void OnAppActivate() override;
  // Dragging, then the zone's operation (when UseZoneBehaviour is set or the
  // object is displayed).
  void OnMouseDown(int32_t x, int32_t y) override;
  void OnMouseUp(int32_t x, int32_t y) override;
  void OnMouseMove(int32_t x, int32_t y) override;
  // Leaves and rejoins the zone list and, while displayed, the display
  // list at the new z; with repaint the area is marked dirty.
  void SetZ(int32_t z, bool repaint) override;
  // False outside a set clipping rectangle; otherwise the zone's test.
  bool HitTest(int32_t x, int32_t y) override;

  // What the display list asks of an item (and the zone lists).
  int32_t GetZ() const override { return m_z; }
  const RECT* GetDisplayClip() const override { return m_hasClip ? &m_clip : nullptr; }
  // Draws the picture into the screen image, limited to the rectangle;
  // nothing in this class.
  void Draw(CDib* /*screen*/, const RECT& /*rect*/) override {}

  virtual void DisplayAt(int32_t x, int32_t y, bool repaint) { MoveTo(x, y, repaint); }
  // Nothing when displayed and already at (x, y). Moves the rectangle; with
  // repaint the bounding box of the old and new area is marked dirty when
  // they overlap, else both. An object not displayed becomes displayed.
  virtual void MoveTo(int32_t x, int32_t y, bool repaint);
  // Enters the display list when not displayed; with repaint the area is
  // marked dirty.
  virtual void Display(bool repaint);
  virtual int32_t EraseAt(int32_t x, int32_t y, bool repaint) { return EraseIfAt(x, y, repaint); }
  // Erases only when the object is at (x, y); 1 when it did.
  virtual int32_t EraseIfAt(int32_t x, int32_t y, bool repaint);
  // Leaves the display list when displayed; with repaint the area is
  // marked dirty.
  virtual void Erase(bool repaint);
  // A zone accepted the last drop.
  virtual void OnDropDone() { m_accepted = true; }
  // Undoes the alignment in force and applies the new flags, with the
  // current width and height.
  virtual void SetAlign(int32_t flags);
  virtual POINT GetPosition() const { return POINT{m_left, m_top}; }
  // Moves the rectangle to (x, y) keeping its size; returns it.
  virtual RECT SetPosition(int32_t x, int32_t y);
  virtual RECT GetRect() const { return RECT{m_left, m_top, m_right, m_bottom}; }
  // Gives the rectangle a new size at the same position; an alignment in
  // force is applied again with the new size (a picture that loads after
  // the object was set up stays aligned on its position).
  virtual void SetSize(int32_t width, int32_t height);

  // The rectangle moved by minus the offset: where the picture shows.
  RECT ShownRect(const RECT& rect) const;
  RECT ShownArea() const { return ShownRect(GetRect()); }
  // Marks the shown area of a logical rectangle dirty.
  void MarkDirty(const RECT& rect) const { MarkDirtyArea(ShownRect(rect)); }
  // Marks a screen rectangle dirty (nothing without a display).
  static void MarkDirtyArea(const RECT& area);
  // Saves z and takes the display's top z, so the object is drawn over
  // everything (equal z goes after the objects listed already).
  void Raise();
  // A clipping rectangle that is set and not degenerate.
  bool HasClip() const;
  bool InClip(int32_t x, int32_t y) const;
  bool HasDragRect() const;
  // Confines the mouse pointer to a rectangle of the window's client area
  // (the centring offset already applied), made screen coordinates through
  // the window's position, so that windowed mode works too.
  static void ConfineCursor(const RECT& clientRect);
  static void FreeCursor();
  // Becomes the system object's captured object (it receives the mouse
  // events while it is dragged over other zones), and stops being it.
  void Capture();
  void ReleaseCapture();

  bool IsDisplayed() const { return m_displayed; }
  bool IsDragging() const { return m_dragging; }
  bool IsButtonHeld() const { return m_buttonHeld; }
  int32_t DropState() const { return m_dropState; }
  bool IsAccepted() const { return m_accepted; }
  const RECT& CursorClip() const { return m_cursorClip; }

  // Fields the parameter block fills.
  int32_t m_transColor = 0;
  uint8_t m_moveable = 0;
  uint8_t m_dragdrop = 0;
  int16_t m_actDnDDefault = 0;
  int32_t m_align = 0;
  uint8_t m_killErase = 1;
  uint8_t m_dragTopmost = 0;
  int32_t m_dropOffsetX = -1;
  int32_t m_dropOffsetY = -1;
  std::vector<int32_t> m_dispRectClip;  // "DispRectClip" as written: left, top, right, bottom
  uint8_t m_useZoneBehaviour = 1;

  // Run-time state.
  bool m_hasClip = false;
  RECT m_clip{0, 0, 0, 0};
  bool m_displayed = false;
  POINT m_lastMouse{0, 0};
  bool m_dragging = false;
  bool m_buttonHeld = false;
  int32_t m_dropState = kDropNone;
  POINT m_dragStart{0, 0};
  bool m_accepted = false;
  POINT m_grab{0, 0};
  int32_t m_savedZ = 0;
  RECT m_dragRect{0, 0, 0, 0};
  POINT m_initialPos{0, 0};
  RECT m_cursorClip{0, 0, 0, 0};
  bool m_alignInForce = false;  // the offset carries m_align (from Init on)

 protected:
  // Sets the clipping rectangle and marks the object's rectangle dirty
  // (without the offset).
  void SetClip(const RECT& clip);
  // The value of a variable a message names, read in the object's group;
  // the fallback when the name is missing.
  int32_t VariableOr(const std::optional<std::string>& name, int32_t fallback);
};

// The parameter block of the graphical objects' common keys (the
// subclasses' blocks derive from it).
class CRPGraphicalObjectParam : public CRPZoneParam {
 public:
  explicit CRPGraphicalObjectParam(std::unique_ptr<CRPGraphicalObject> templateObject);
  // A new graphical object, its parameters copied, then Init(0).
  CRPObject* CreateObject(int32_t xOffset, int32_t yOffset, const CParamBlock* parameters,
                          CRPInstancGrp* group) override;
  void CopyParameters(CRPObject& object, int32_t xOffset, int32_t yOffset, const CParamBlock* parameters,
                      CRPInstancGrp* group) override;

  CRPGraphicalObject* Graphical() const { return static_cast<CRPGraphicalObject*>(m_template.get()); }

  int16_t m_transColorSlot = -1;
  int16_t m_moveableSlot = -1;
  int16_t m_dragdropSlot = -1;
  int16_t m_actDnDDefaultSlot = -1;
  int16_t m_alignSlot = -1;
  int16_t m_dragTopmostSlot = -1;
  int16_t m_killEraseSlot = -1;
  int16_t m_dropOffsetXSlot = -1;
  int16_t m_dropOffsetYSlot = -1;
  int16_t m_dispRectClipSlot = -1;
  int16_t m_useZoneBehaviourSlot = -1;
};
