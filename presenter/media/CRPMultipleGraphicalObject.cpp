/*
 * Keeps, in multiple mode, a list of shown rectangles (m_copies) in place of the single moved
 * object. MoveTo and Display append a copy, EraseIfAt removes the first copy whose corner plus the
 * alignment offset matches, and Erase clears them all and takes the object off the display list.
 * Draw calls the subclass's DrawAt once per copy, so this class only tracks geometry and dirty
 * areas. Copies are stored with the offset already subtracted, so SetAlign and SetSize rewrite
 * them to match the object's new offset and size. Outside the mode each override defers to
 * CRPGraphicalObject.
 */
#include "CRPMultipleGraphicalObject.h"

#include "ValueTypes.h"

CRPMultipleGraphicalObject::~CRPMultipleGraphicalObject() {
  // Erase runs only while CRPDisplay::Get() returns a display, since it marks dirty areas and may
  // call RemoveGraphical on it; m_killErase decides whether the areas are marked dirty.
  if (CRPDisplay::Get() != nullptr) Erase(m_killErase != 0);
}

void CRPMultipleGraphicalObject::OnMouseMove(int32_t x, int32_t y) {
  if (IsMultiple()) return;
  CRPGraphicalObject::OnMouseMove(x, y);
}

void CRPMultipleGraphicalObject::SetZ(int32_t z, bool repaint) {
  // In multiple mode the base's single area is not what is shown, so the base's repaint is
  // suppressed and each copy's rectangle is marked dirty instead.
  CRPGraphicalObject::SetZ(z, repaint && !IsMultiple());
  if (IsMultiple() && m_displayed && repaint)
    for (const RECT& copy : m_copies) MarkDirtyArea(copy);
}

void CRPMultipleGraphicalObject::Draw(CDib* screen, const RECT& rect) {
  if (!IsMultiple()) {
    DrawAt(screen, ShownArea(), rect);
    return;
  }
  // By index: drawing never changes the copies, but stays safe if it did.
  for (size_t i = 0; i < m_copies.size(); ++i) DrawAt(screen, m_copies[i], rect);
}

void CRPMultipleGraphicalObject::MoveTo(int32_t x, int32_t y, bool repaint) {
  // In multiple mode a move leaves earlier copies where they are and adds one more; AddCopy
  // refuses a duplicate position only once the object is displayed.
  if (IsMultiple()) AddCopy(x, y, repaint);
  else MoveSingle(x, y, repaint);
  // Multiple mode never goes through the base MoveTo, so display registration is done here for
  // both paths; m_displayed keeps the object from being added to the display twice.
  if (!m_displayed) {
    if (CRPDisplay* display = CRPDisplay::Get()) display->AddGraphical(this);
    m_displayed = true;
  }
}

void CRPMultipleGraphicalObject::Display(bool repaint) {
  // Passes the object's stored corner m_left, m_top as the position of the new copy, before the
  // base's Display runs.
  if (IsMultiple()) AddCopy(m_left, m_top, repaint);
  CRPGraphicalObject::Display(repaint);
}

int32_t CRPMultipleGraphicalObject::EraseIfAt(int32_t x, int32_t y, bool repaint) {
  if (!IsMultiple()) return CRPGraphicalObject::EraseIfAt(x, y, repaint);
  for (auto it = m_copies.begin(); it != m_copies.end(); ++it) {
    // Copies are stored with the offset subtracted, so the position compares as left plus
    // m_offsetX; e.g. with offset (5, 5), a copy at left 10, top 20 matches only (15, 25).
    if (SaturatingAdd(it->left, m_offsetX) != x || SaturatingAdd(it->top, m_offsetY) != y) continue;
    // Copied before erase, because erase invalidates the iterator; the loop returns right after,
    // so the invalid iterator is never advanced.
    const RECT area = *it;
    m_copies.erase(it);
    if (repaint) MarkDirtyArea(area);
    return 1;
  }
  return 0;
}

void CRPMultipleGraphicalObject::Erase(bool repaint) {
  if (!IsMultiple()) {
    CRPGraphicalObject::Erase(repaint);
    return;
  }
  if (repaint)
    for (const RECT& copy : m_copies) MarkDirtyArea(copy);
  m_copies.clear();
  if (m_displayed) {
    if (CRPDisplay* display = CRPDisplay::Get()) display->RemoveGraphical(this);
    m_displayed = false;
  }
}

void CRPMultipleGraphicalObject::SetAlign(int32_t flags) {
  const int32_t oldX = m_offsetX;
  const int32_t oldY = m_offsetY;
  CRPGraphicalObject::SetAlign(flags);
  // The base changes the offset, and the copies are shifted by the change so that left plus offset
  // stays the same; e.g. offset 0 to 10 turns a copy at left 50 into 40, and 40 + 10 still gives
  // 50.
  ShiftCopies(SaturatingSub(m_offsetX, oldX), SaturatingSub(m_offsetY, oldY));
}

void CRPMultipleGraphicalObject::SetSize(int32_t width, int32_t height) {
  CRPGraphicalObject::SetSize(width, height);
  for (RECT& copy : m_copies) {
    // Each copy keeps its corner and takes the new width and height.
    copy.right = SaturatingAdd(copy.left, width);
    copy.bottom = SaturatingAdd(copy.top, height);
  }
}

int32_t CRPMultipleGraphicalObject::AddCopy(int32_t x, int32_t y, bool repaint) {
  // The duplicate check runs only while displayed; before that, copies at the same position can be
  // appended.
  if (m_displayed) {
    for (const RECT& copy : m_copies)
      if (SaturatingAdd(copy.left, m_offsetX) == x && SaturatingAdd(copy.top, m_offsetY) == y) return 0;
  }
  const int32_t left = SaturatingSub(x, m_offsetX);
  const int32_t top = SaturatingSub(y, m_offsetY);
  // The copy takes the object's own size; e.g. x 100, offset 10 and width 32 give left 90 and
  // right 122.
  const RECT area{left, top, SaturatingAdd(left, SaturatingSub(m_right, m_left)), SaturatingAdd(top, SaturatingSub(m_bottom, m_top))};
  m_copies.push_back(area);
  if (repaint) MarkDirtyArea(area);
  return 1;
}

void CRPMultipleGraphicalObject::ShiftCopies(int32_t dx, int32_t dy) {
  for (RECT& copy : m_copies)
    copy = RECT{SaturatingSub(copy.left, dx), SaturatingSub(copy.top, dy), SaturatingSub(copy.right, dx), SaturatingSub(copy.bottom, dy)};
}

const RECT* CRPMultipleGraphicalObject::GetCopy(int32_t i) const {
  // A negative or too large i gives null; the cast to size_t happens only after i >= 0 is checked.
  return i >= 0 && static_cast<size_t>(i) < m_copies.size() ? &m_copies[static_cast<size_t>(i)] : nullptr;
}

POINT CRPMultipleGraphicalObject::GetCopyPosition(int32_t i) const {
  const RECT* copy = GetCopy(i);
  return copy != nullptr ? POINT{copy->left, copy->top} : POINT{0, 0};
}

RECT CRPMultipleGraphicalObject::CopyRectAt(int32_t x, int32_t y, int32_t i) const {
  const RECT r = GetCopyRect(i);
  // Keeps copy i's width and height but places it at (x, y); a missing copy has the zero
  // rectangle, so the result is an empty rectangle at (x, y).
  return RECT{x, y, SaturatingAdd(x, SaturatingSub(r.right, r.left)), SaturatingAdd(y, SaturatingSub(r.bottom, r.top))};
}

RECT CRPMultipleGraphicalObject::GetCopyRect(int32_t i) const {
  const RECT* copy = GetCopy(i);
  return copy != nullptr ? *copy : RECT{0, 0, 0, 0};
}

// ---- Parameters ---------------------------------------------------------------------------

CRPMultipleGraphicalObjectParam::CRPMultipleGraphicalObjectParam(
    std::unique_ptr<CRPMultipleGraphicalObject> templateObject)
    : CRPGraphicalObjectParam(std::move(templateObject)) {
  // Ties the "multiple" key to the template's m_multiple and to m_multipleSlot, which
  // CopyParameters uses to read the value.
  AddField("multiple", &Multiple()->m_multiple, &m_multipleSlot, kTypeBool);
}

CRPObject* CRPMultipleGraphicalObjectParam::CreateObject(int32_t xOffset, int32_t yOffset,
                                                         const CParamBlock* parameters, CRPInstancGrp* group) {
  return Make<CRPMultipleGraphicalObject>(xOffset, yOffset, parameters, group);
}

void CRPMultipleGraphicalObjectParam::CopyParameters(CRPObject& object, int32_t xOffset, int32_t yOffset,
                                                     const CParamBlock* parameters, CRPInstancGrp* group) {
  CRPGraphicalObjectParam::CopyParameters(object, xOffset, yOffset, parameters, group);
  // Base fields first, then the flag from its slot, with the template's value as the fallback.
  static_cast<CRPMultipleGraphicalObject&>(object).m_multiple =
      static_cast<uint8_t>(CopyNumberField(m_multipleSlot, kTypeBool, parameters, Multiple()->m_multiple));
}
