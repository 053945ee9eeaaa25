// ZEventClass: the class record of every event class. It registers its
// class in the event category, so that listeners can select events by their
// class record, and answers the event-class interface besides the interfaces
// of every class record.
//
// An event class is declared like any engine class, with the event macros in
// place of ZUV_DECLARE_CLASS and ZUV_IMPLEMENT_CLASS:
//
//   class ZFooEvent final : public ZEventImpl<IZFooEvent> {
//     ZUV_DECLARE_EVENT_CLASS(ZFooEvent)
//     ...
//   };
//
//   ZUV_IMPLEMENT_EVENT_CLASS(ZFooEvent, ZFooEvent, CLSID_ZFooEvent, g_ZHostUnit)
#pragma once

#include "ZHostApi.h"
#include "ZuvClass.h"
#include "ZuvGuid.h"
#include "ZuvObject.h"

inline constexpr IID IID_IZEventClass = ZuvGuid("1C5B1453-711B-4E80-98E3-08B55F867E2E");

class ZHOST_API ZEventClass : public ZuvClass {
 public:
  // The record arguments of ZuvClass without the category, which is always
  // the event category.
  ZEventClass(const char* name, ZuvClass* parent, ZuvCreateFunc create, const CLSID* clsid,
              ZUnit* unit, uint32_t version, ZuvClassInitFunc init);
  ~ZEventClass() override;

  // The event-class interface, then every interface of a class record.
  HRESULT QueryInterface(REFIID iid, void** out) override;

  // The event-class interface, which lives inside the record.
  IUnknown* GetEventClassInterface() { return &m_eventClass; }

 private:
  // Answers for the record; the record is static, so nothing is counted.
  struct EventClassInterface final : public IUnknown {
    explicit EventClassInterface(ZEventClass* owner) : m_pOwner(owner) {}
    HRESULT QueryInterface(REFIID iid, void** out) override {
      return m_pOwner->QueryInterface(iid, out);
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    ZEventClass* m_pOwner;
  };

  EventClassInterface m_eventClass;
};

#define ZUV_DECLARE_EVENT_CLASS(Class) ZUV_DECLARE_CLASS_COMMON(Class, ZEventClass, false)

#define ZUV_IMPLEMENT_EVENT_CLASS(Class, Parent, clsid, unit)                                  \
  ZEventClass Class::c_class(#Class, &Parent::c_class, &ZuvClassAccess::Create<Class>, &(clsid), \
                             &(unit), 1, nullptr);
