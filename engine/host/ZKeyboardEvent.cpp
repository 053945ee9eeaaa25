/*
 * Registers the keyboard event class and lets it answer for the keyboard, typed-object, user and
 * base event interfaces, each through IZKeyboardEvent.
 */
#include "ZKeyboardEvent.h"

#include "ZHostUnit.h"

ZUV_IMPLEMENT_EVENT_CLASS(ZKeyboardEvent, ZKeyboardEvent, CLSID_ZKeyboardEvent, g_ZHostUnit)
ZUV_BEGIN_INTERFACE_MAP(ZKeyboardEvent)
  ZUV_INTERFACE_ENTRY(IZKeyboardEvent)
  ZUV_INTERFACE_ENTRY_IID(IID_IZTypedObject, IZKeyboardEvent)
  ZUV_INTERFACE_ENTRY_IID(IID_IZUserEvent, IZKeyboardEvent)
  ZUV_INTERFACE_ENTRY_IID(IID_IZEvent, IZKeyboardEvent)
ZUV_END_INTERFACE_MAP()
