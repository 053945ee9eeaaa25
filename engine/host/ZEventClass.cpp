/*
 * Builds the event-class record, whose embedded interface points back at it, and answers
 * IID_IZEventClass with that interface before falling back to the interfaces every class record
 * answers.
 */
#include "ZEventClass.h"

ZEventClass::ZEventClass(const char* name, ZuvClass* parent, ZuvCreateFunc create,
                         const CLSID* clsid, ZUnit* unit, uint32_t version, ZuvClassInitFunc init)
    : ZuvClass(name, parent, create, clsid, unit, version, kComponentCategoryEvent, init),
      m_eventClass(this) {}

ZEventClass::~ZEventClass() = default;

HRESULT ZEventClass::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (iid == IID_IZEventClass) {
    *out = &m_eventClass;
    return S_OK;
  }
  return ZuvClass::QueryInterface(iid, out);
}
