/*
 * Registers ZWindowEvent with the host unit and answers IZWindowEvent, typed object, user event
 * and event requests with its IZWindowEvent part.
 */
#include "ZWindowEvent.h"

#include "ZHostUnit.h"

ZUV_IMPLEMENT_EVENT_CLASS(ZWindowEvent, ZWindowEvent, CLSID_ZWindowEvent, g_ZHostUnit)
ZUV_BEGIN_INTERFACE_MAP(ZWindowEvent)
  ZUV_INTERFACE_ENTRY(IZWindowEvent)
  ZUV_INTERFACE_ENTRY_IID(IID_IZTypedObject, IZWindowEvent)
  ZUV_INTERFACE_ENTRY_IID(IID_IZUserEvent, IZWindowEvent)
  ZUV_INTERFACE_ENTRY_IID(IID_IZEvent, IZWindowEvent)
ZUV_END_INTERFACE_MAP()
