// The library's unit and the event classes: their records, the interfaces
// each event answers, and the packed fields of keyboard, mouse and window
// events.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ZHostTestSupport.h"
#include "ZHostUnit.h"
#include "ZKeyboardEvent.h"
#include "ZMouseEvent.h"
#include "ZSystemEvent.h"
#include "ZWindowEvent.h"

namespace {

// The unit found by name must be the library's own global object, and the module walk follows
// GetNext until null, so the final comparison proves ZEvent is its only module.
TEST(ZHostUnit, IsRegisteredWithItsEventModule) {
  ZUnit* unit = ZUnit::FindUnit("ZHost");
  ASSERT_EQ(unit, &g_ZHostUnit);
  EXPECT_EQ(unit->GetVersion(), 1u);
  EXPECT_EQ(unit->GetPriority(), 0);
  EXPECT_EQ(*unit->GetUnitClsid(), ZuvGuid("316D8AB1-71AA-4026-A338-5A87C681CF46"));
  EXPECT_TRUE(unit->IsInitialized());
  std::vector<std::string> modules;
  for (ZAutoInit* m = unit->GetFirstModule(); m; m = m->GetNext()) {
    modules.push_back(m->GetName());
    EXPECT_EQ(m->GetPriority(), 0);
  }
  EXPECT_EQ(modules, std::vector<std::string>{"ZEvent"});
}

// One class record to check, with its expected name, class id and superclass; every event record
// here reports itself as its own superclass except ZWin32SystemEvent, whose parent is the system
// event record.
struct RecordCase {
  ZEventClass* record;
  const char* name;
  const CLSID* clsid;
  ZuvClass* parent;
};

TEST(ZEventClass, RecordsAreEventClassesFoundByClassId) {
  const RecordCase cases[] = {
      {&ZKeyboardEvent::c_class, "ZKeyboardEvent", &CLSID_ZKeyboardEvent, &ZKeyboardEvent::c_class},
      {&ZMouseEvent::c_class, "ZMouseEvent", &CLSID_ZMouseEvent, &ZMouseEvent::c_class},
      {&ZWindowEvent::c_class, "ZWindowEvent", &CLSID_ZWindowEvent, &ZWindowEvent::c_class},
      {&ZSystemEvent::c_class, "ZSystemEvent", &CLSID_ZSystemEvent, &ZSystemEvent::c_class},
      {&ZWin32SystemEvent::c_class, "ZWin32SystemEvent", &CLSID_ZWin32SystemEvent,
       &ZSystemEvent::c_class},
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(c.record->GetClassName(), c.name);
    EXPECT_EQ(c.record->GetCategory(), kComponentCategoryEvent);
    EXPECT_EQ(c.record->GetVersion(), 1u);
    EXPECT_EQ(c.record->GetUnit(), &g_ZHostUnit);
    EXPECT_EQ(c.record->GetSuperClass(), c.parent);
    EXPECT_EQ(ZuvGetZuvmo()->FindClass(*c.clsid), c.record);
    // The event-class interface lives in the record and leads back to it.
    void* out = nullptr;
    ASSERT_EQ(c.record->QueryInterface(IID_IZEventClass, &out), S_OK);
    EXPECT_EQ(out, c.record->GetEventClassInterface());
    auto* inner = static_cast<IUnknown*>(out);
    // Neither the inner interface nor the record counts references: AddRef and Release both return
    // 1, so these calls leave nothing to undo.
    EXPECT_EQ(inner->AddRef(), 1u);
    EXPECT_EQ(inner->Release(), 1u);
    EXPECT_TRUE(Answers(inner, IID_IZEventClass));
    EXPECT_EQ(c.record->AddRef(), 1u);
    EXPECT_EQ(c.record->Release(), 1u);
    // What every class record answers still comes through.
    EXPECT_TRUE(Answers(c.record, IID_IUnknown));
  }
  EXPECT_TRUE(ZWin32SystemEvent::c_class.IsKindOf(&ZSystemEvent::c_class));
}

// The class instance count rises by one while the smart pointer holds the event and falls back to
// the starting value once the scope ends and the last reference is released.
TEST(ZEventClass, EventsFromTheObjectManagerAreCountedUntilTheirLastRelease) {
  const uint32_t before = ZKeyboardEvent::c_class.GetInstanceCount();
  {
    ZuvPtr<IZKeyboardEvent> key = Create<IZKeyboardEvent>(CLSID_ZKeyboardEvent, IID_IZKeyboardEvent);
    ASSERT_TRUE(key.Get());
    EXPECT_EQ(key->GetClass(), &ZKeyboardEvent::c_class);
    EXPECT_EQ(ZKeyboardEvent::c_class.GetInstanceCount(), before + 1);
    EXPECT_EQ(key->GetUserValue(), 0);
    EXPECT_EQ(key->GetWindow(), nullptr);
    EXPECT_EQ(key->Initialize(), S_OK);
    // The keyboard event does not stream: Write and Read both refuse with E_NOTIMPL even when
    // given null.
    EXPECT_EQ(key->Write(nullptr), E_NOTIMPL);
    EXPECT_EQ(key->Read(nullptr), E_NOTIMPL);
    // token only supplies an address; SetWindow stores the pointer as given and GetWindow must
    // return that same pointer.
    int token = 0;
    EXPECT_EQ(key->SetUserValue(-7), S_OK);
    EXPECT_EQ(key->SetWindow(&token), S_OK);
    EXPECT_EQ(key->GetUserValue(), -7);
    EXPECT_EQ(key->GetWindow(), &token);
  }
  EXPECT_EQ(ZKeyboardEvent::c_class.GetInstanceCount(), before);
}

// One row per event class: its class id, a trace name and whether it should answer each interface,
// in the order of the table's column heading.
struct AnswerCase {
  const CLSID* clsid;
  const char* name;
  bool typed, user, event, keyboard, mouse, window, system, win32;
};

TEST(ZEvents, AnswerTheirInterfaces) {
  const AnswerCase cases[] = {
      //                                           typed  user   event  key    mouse  window system win32
      {&CLSID_ZKeyboardEvent, "keyboard", true, true, true, true, false, false, false, false},
      {&CLSID_ZMouseEvent, "mouse", true, true, true, false, true, false, false, false},
      {&CLSID_ZWindowEvent, "window", true, true, true, false, false, true, false, false},
      {&CLSID_ZSystemEvent, "system", true, false, false, false, false, false, true, false},
      {&CLSID_ZWin32SystemEvent, "win32", true, false, true, false, false, false, true, true},
  };
  // Every event answers IZTypedObject; the system event answers neither IZUserEvent nor IZEvent,
  // the Win32 system event answers IZEvent without IZUserEvent, and no event object answers
  // IZEventClass, which only the class records give.
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.name);
    ZuvPtr<IUnknown> event = Create<IUnknown>(*c.clsid, IID_IUnknown);
    ASSERT_TRUE(event.Get());
    EXPECT_EQ(Answers(event, IID_IZTypedObject), c.typed);
    EXPECT_EQ(Answers(event, IID_IZUserEvent), c.user);
    EXPECT_EQ(Answers(event, IID_IZEvent), c.event);
    EXPECT_EQ(Answers(event, IID_IZKeyboardEvent), c.keyboard);
    EXPECT_EQ(Answers(event, IID_IZMouseEvent), c.mouse);
    EXPECT_EQ(Answers(event, IID_IZWindowEvent), c.window);
    EXPECT_EQ(Answers(event, IID_IZSystemEvent), c.system);
    EXPECT_EQ(Answers(event, IID_IZWin32SystemEvent), c.win32);
    EXPECT_FALSE(Answers(event, IID_IZEventClass));
  }
}

TEST(ZKeyboardEvent, KeyAndDownShareOneWord) {
  ZuvPtr<IZKeyboardEvent> key = Create<IZKeyboardEvent>(CLSID_ZKeyboardEvent, IID_IZKeyboardEvent);
  ASSERT_TRUE(key.Get());
  // 0x18041 is kept as key 0x0041: only the low 16 bits become the key, and the bit above them
  // does not set the down state.
  EXPECT_EQ(key->SetKey(0x18041), S_OK);
  EXPECT_EQ(key->GetKey(), 0x0041u);
  EXPECT_FALSE(key->IsDown());
  // SetDown with 3 sets the down state and with 2 clears it, and neither touches the key; SetKey
  // in turn leaves the down state alone.
  EXPECT_EQ(key->SetDown(3), S_OK);
  EXPECT_TRUE(key->IsDown());
  EXPECT_EQ(key->GetKey(), 0x0041u);
  key->SetKey(0x7FFF);
  EXPECT_TRUE(key->IsDown());
  key->SetDown(2);
  EXPECT_FALSE(key->IsDown());
  EXPECT_EQ(key->GetKey(), 0x7FFFu);
  EXPECT_EQ(key->SetModifiers(0x80), S_OK);
  EXPECT_EQ(key->GetModifiers(), 0x80);
}

TEST(ZMouseEvent, TypeButtonAndPositionKeepTheirOwnBits) {
  ZuvPtr<IZMouseEvent> mouse = Create<IZMouseEvent>(CLSID_ZMouseEvent, IID_IZMouseEvent);
  ASSERT_TRUE(mouse.Get());
  // Type and button each keep only some low bits, so 18 reads back as type 2 and 0x15 as button 5,
  // and setting one leaves the other unchanged.
  EXPECT_EQ(mouse->SetType(18), S_OK);
  EXPECT_EQ(mouse->GetType(), 2u);
  EXPECT_EQ(mouse->SetButton(0x15), S_OK);
  EXPECT_EQ(mouse->GetButton(), 5u);
  EXPECT_EQ(mouse->GetType(), 2u);
  mouse->SetType(3);
  EXPECT_EQ(mouse->GetButton(), 5u);
  EXPECT_EQ(mouse->SetPosition(-5, 70), S_OK);
  int x = 0, y = 0;
  EXPECT_EQ(mouse->GetPosition(&x, &y), S_OK);
  EXPECT_EQ(x, -5);
  EXPECT_EQ(y, 70);
  // x and y are set to 9 first to show that GetScreenPosition zeroes its outputs even while
  // returning E_NOTIMPL.
  x = y = 9;
  EXPECT_EQ(mouse->SetScreenPosition(1, 2), E_NOTIMPL);
  EXPECT_EQ(mouse->GetScreenPosition(&x, &y), E_NOTIMPL);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}

TEST(ZMouseEvent, WheelIsKeptIn120thsOfANotch) {
  struct WheelCase {
    float notches;
    int stored;  // 120 per notch
  };
  // The stored value is notches times 120, truncated towards zero and held to the signed 16-bit
  // range, with NaN stored as 0: 2.999 gives 359.88, kept as 359, and 1000 gives 120000, held at
  // 32767.
  const WheelCase cases[] = {
      {1.0f, 120},     {-1.0f, -120},   {-0.5f, -60},  {0.0f, 0},
      {2.999f, 359},   // truncated towards zero
      {1000.0f, 32767}, {-1000.0f, -32768},  // beyond 16 bits: the largest of its direction
      {std::numeric_limits<float>::quiet_NaN(), 0},
  };
  ZuvPtr<IZMouseEvent> mouse = Create<IZMouseEvent>(CLSID_ZMouseEvent, IID_IZMouseEvent);
  ASSERT_TRUE(mouse.Get());
  for (const WheelCase& c : cases) {
    SCOPED_TRACE(c.notches);
    EXPECT_EQ(mouse->SetWheel(c.notches), S_OK);
    // GetWheel converts back by multiplying the stored units by the float 0.008333334, close to
    // one 120th.
    EXPECT_EQ(mouse->GetWheel(), static_cast<float>(c.stored) * 0.008333334f);
  }
  // 120 units times that factor rounds to exactly 1.0f, so a whole notch reads back unchanged.
  mouse->SetWheel(1.0f);
  EXPECT_EQ(mouse->GetWheel(), 1.0f);
  // Every whole number of units survives the way to notches and back.
  for (int units = -32768; units <= 32767; units += 7) {
    mouse->SetWheel(static_cast<float>(units) * ZMouseEvent::kNotchesPerUnit);
    ASSERT_EQ(std::lround(mouse->GetWheel() * 120.0f), units);
    ASSERT_EQ(mouse->GetWheel(), static_cast<float>(units) * ZMouseEvent::kNotchesPerUnit);
  }
}

TEST(ZWindowEvent, TypeAndSize) {
  ZuvPtr<IZWindowEvent> window = Create<IZWindowEvent>(CLSID_ZWindowEvent, IID_IZWindowEvent);
  ASSERT_TRUE(window.Get());
  // width and height start at 1, so the zeros read back show a fresh window event has an empty
  // size that GetSize writes out.
  unsigned width = 1, height = 1;
  EXPECT_EQ(window->GetSize(&width, &height), S_OK);
  EXPECT_EQ(width, 0u);
  EXPECT_EQ(height, 0u);
  EXPECT_EQ(window->SetType(kWindowEventResized), S_OK);
  EXPECT_EQ(window->SetSize(65535, 480), S_OK);
  EXPECT_EQ(window->GetType(), kWindowEventResized);
  window->GetSize(&width, &height);
  EXPECT_EQ(width, 65535u);
  EXPECT_EQ(height, 480u);
}

TEST(ZWin32SystemEvent, KeepsACopyOfTheMessage) {
  ZuvPtr<IZWin32SystemEvent> system =
      Create<IZWin32SystemEvent>(CLSID_ZWin32SystemEvent, IID_IZWin32SystemEvent);
  ASSERT_TRUE(system.Get());
  EXPECT_EQ(system->GetClass(), &ZWin32SystemEvent::c_class);
  // The fields run hwnd, message, wParam, lParam, time and point; the negative lParam checks it
  // stays signed.
  MSG msg{reinterpret_cast<HWND>(0x1234), WM_USER + 1, 5, -6, 777, {8, 9}};
  EXPECT_EQ(system->SetMessage(&msg), S_OK);
  // Changing the caller's message after SetMessage must not reach the event, which shows
  // SetMessage copied the structure rather than keeping the pointer.
  msg.message = 0;
  const MSG* kept = system->GetMessage();
  EXPECT_EQ(kept->hwnd, reinterpret_cast<HWND>(0x1234));
  EXPECT_EQ(kept->message, WM_USER + 1);
  EXPECT_EQ(kept->wParam, 5u);
  EXPECT_EQ(kept->lParam, -6);
  EXPECT_EQ(kept->time, 777u);
  EXPECT_EQ(kept->pt.x, 8);
  EXPECT_EQ(kept->pt.y, 9);
}

}  // namespace
