// A graphical object with a "multiple" mode in which one picture shows at
// many places at once: each DISPLAY at a position adds a copy there, each
// ERASE at a position removes the copy there, and an ERASE without a
// position removes them all. Without the mode it behaves exactly like a
// graphical object. It draws no picture itself: its subclasses supply the
// picture through DrawAt ("Bitmap" objects and the compressed sprites).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "CRPGraphicalObject.h"

class CRPMultipleGraphicalObject : public CRPGraphicalObject {
 public:
  CRPMultipleGraphicalObject() = default;
  // Erases the copies (their areas marked dirty when KillErase is set).
  ~CRPMultipleGraphicalObject() override;

  // In multiple mode copies are not dragged and give no hover.
  void OnMouseMove(int32_t x, int32_t y) override;
  // In multiple mode only the z changes and, displayed and with repaint,
  // every copy is marked dirty.
  void SetZ(int32_t z, bool repaint) override;
  // DrawAt for every copy in list order (later copies cover earlier ones),
  // or for the object itself outside multiple mode.
  void Draw(CDib* screen, const RECT& rect) override;
  // In multiple mode a copy is added at (x, y), else the object moves; an
  // object not displayed then becomes displayed.
  void MoveTo(int32_t x, int32_t y, bool repaint) override;
  // In multiple mode a copy is added at the object's own place first.
  void Display(bool repaint) override;
  // In multiple mode the first copy at (x, y) is removed (its area marked
  // dirty with repaint); 0 when there is none there.
  int32_t EraseIfAt(int32_t x, int32_t y, bool repaint) override;
  // In multiple mode every copy is removed (marked dirty with repaint) and
  // the object leaves the display list.
  void Erase(bool repaint) override;
  // Copies move with the offset, so that they stay where they were placed.
  void SetAlign(int32_t flags) override;
  // Copies take the new size too.
  void SetSize(int32_t width, int32_t height) override;

  // Draws the picture at the area, limited to the clip rectangle; nothing
  // in this class.
  virtual void DrawAt(CDib* /*screen*/, const RECT& /*area*/, const RECT& /*clip*/) {}
  // Nothing (0) when displayed and a copy is already at (x, y); otherwise
  // appends the area (x, y) minus the offset, of the object's size; with
  // repaint it is marked dirty. 1 when a copy was added.
  virtual int32_t AddCopy(int32_t x, int32_t y, bool repaint);
  virtual void MoveSingle(int32_t x, int32_t y, bool repaint) { CRPGraphicalObject::MoveTo(x, y, repaint); }
  // Subtracts (dx, dy) from every copy.
  virtual void ShiftCopies(int32_t dx, int32_t dy);
  // Copy i, or null outside 0 to count - 1.
  virtual const RECT* GetCopy(int32_t i) const;
  // Left and top of copy i ((0, 0) when there is none).
  virtual POINT GetCopyPosition(int32_t i) const;
  // Copy i's rectangle moved so that its corner is (x, y).
  virtual RECT CopyRectAt(int32_t x, int32_t y, int32_t i) const;
  virtual RECT GetCopyRect(int32_t i) const;

  int32_t GetCopyCount() const { return static_cast<int32_t>(m_copies.size()); }
  bool IsMultiple() const { return m_multiple != 0; }

  // "multiple".
  uint8_t m_multiple = 0;

 protected:
  // The shown areas of the copies.
  std::vector<RECT> m_copies;
};

// Adds "multiple" to the graphical object's keys.
class CRPMultipleGraphicalObjectParam : public CRPGraphicalObjectParam {
 public:
  explicit CRPMultipleGraphicalObjectParam(std::unique_ptr<CRPMultipleGraphicalObject> templateObject);
  // A new object of this class, its parameters copied, then Init(0).
  CRPObject* CreateObject(int32_t xOffset, int32_t yOffset, const CParamBlock* parameters,
                          CRPInstancGrp* group) override;
  void CopyParameters(CRPObject& object, int32_t xOffset, int32_t yOffset, const CParamBlock* parameters,
                      CRPInstancGrp* group) override;

  CRPMultipleGraphicalObject* Multiple() const { return static_cast<CRPMultipleGraphicalObject*>(m_template.get()); }

  int16_t m_multipleSlot = -1;
};
