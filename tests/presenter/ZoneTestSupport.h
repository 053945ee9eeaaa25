// A fixture for zones and the objects drawn on the screen: a registry with
// the real script language, the system object that hands mouse events to
// the zones, a script manager stand-in that records every request it gets
// (with the tick time), and on request a display on a scripted window with
// pictures served from memory.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "CRPDisplay.h"
#include "CRPInstancGrp.h"
#include "CRPScriptServices.h"
#include "CRPSystem.h"
#include "CRPZone.h"
#include "PictureFile.h"
#include "RPMainWindow.h"
#include "RPRect.h"
#include "RPTestSupport.h"
#include "ScriptVariables.h"
#include "win/zwin_user.h"

// Rectangles compare and print in expectations.
inline bool operator==(const RECT& a, const RECT& b) { return RectsEqual(a, b); }
inline std::ostream& operator<<(std::ostream& out, const RECT& r) {
  return out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

// One request the script manager received.
struct CManagerRequest {
  int32_t id;
  int32_t action;
  int16_t sender;
  uint32_t time;
  bool operator==(const CManagerRequest&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const CManagerRequest& r) {
  return out << "{msg " << r.id << ", action " << r.action << ", from " << r.sender << ", t " << r.time << "}";
}

class CRecordingManager : public CRPObject {
 public:
  explicit CRecordingManager(std::vector<CManagerRequest>* log) : m_log(log) {
    m_id = kIdScriptManager;
    m_kind = kKindScriptManager;
    m_locked = true;
  }
  void ReceiveMessage(const CMessageRecord& msg) override {
    CRPRegistry* registry = CRPRegistry::Current();
    m_log->push_back({msg.m_id, msg.GetLong1(0, msg.GetSenderGroup()), msg.m_senderId,
                      registry != nullptr ? registry->GetTickTime() : 0});
  }

 private:
  std::vector<CManagerRequest>* m_log;
};

class CZoneTest : public ::testing::Test {
 public:
  CZoneTest() {
    CRPErrorManager::SetMessageSink(&m_sink);
    CRPErrorManager::SetTerminator(&m_terminator);
    m_manager = std::make_unique<CRecordingManager>(&m_requests);
    m_registry.RegisterTopLevel(m_manager.get());
    m_system = std::make_unique<CRPSystem>();
    m_registry.RegisterTopLevel(m_system.get());
    m_registry.AddToUpdateList(m_system.get());
    for (const char* name : {"MousePosX", "MousePosY"}) Int(name, 0);
    Int("UserControl", 1);
    m_registry.SetTickTime(m_now);
  }
  ~CZoneTest() override {
    // The objects go first, while the display and the window still exist.
    m_registry.ClearQueue();
    std::vector<CRPObject*> objects(m_registry.AllObjects().Items());
    for (CRPObject* object : objects)
      if (!object->m_locked) delete object;
    m_display.reset();
    m_system.reset();
    m_manager.reset();
    if (m_window != nullptr) {
      SetRPMainWindow(nullptr);
      ZwinShutdown();
      ZwinSetScreenSize(0, 0);
    }
    SetPictureOpener(nullptr);
    DisplayCentring() = CRPCentring{};
    CRPErrorManager::SetMessageSink(nullptr);
    CRPErrorManager::SetTerminator(nullptr);
  }

  // A display on a scripted 800 x 600 window whose client area stands at
  // (windowX, windowY) on a 1024 x 768 screen; pictures come from memory.
  void UseDisplay(int32_t windowX = 0, int32_t windowY = 0) {
    ZwinSetBackend(ZwinBackend::Scripted);
    ZwinSetScreenSize(1024, 768);
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "ScriptWindow";
    RegisterClassA(&wc);
    m_window = CreateWindowExA(0, "ScriptWindow", "Reelplay", WS_POPUP | WS_VISIBLE, windowX, windowY, 800, 600,
                               nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(m_window);
    SetRPMainWindow(m_window);
    m_display = std::make_unique<CRPDisplay>(m_window);
    m_registry.RegisterTopLevel(m_display.get());
    SetPictureOpener([this](const char* name) -> std::unique_ptr<IRPPictureFile> {
      ++m_opens[name];
      auto it = m_files.find(name);
      if (it == m_files.end()) return nullptr;
      return std::make_unique<CMemoryPictureFile>(it->second.data(), it->second.size());
    });
  }

  // Adds an object at top level (or as a group member), set up as its
  // parameter block would leave it, then Init(0).
  template <class T = CRPZone>
  T* Add(int16_t id, RECT rect, const std::type_identity_t<std::function<void(T&)>>& setup = {},
         CRPInstancGrp* group = nullptr) {
    auto* object = new T();
    object->m_id = id;
    object->m_left = rect.left;
    object->m_top = rect.top;
    object->m_right = rect.right;
    object->m_bottom = rect.bottom;
    if (setup) setup(*object);
    if (group != nullptr) m_registry.RegisterMember(object, group);
    else m_registry.RegisterTopLevel(object);
    object->Init(0);
    return object;
  }
  // A live group instance at top level.
  CRPInstancGrp* AddGroup(int16_t id, int32_t number) {
    auto definition = std::make_shared<CGroupDefinition>(number);
    m_registry.AddGroupDefinition(definition);
    auto* group = new CRPInstancGrp(definition);
    group->m_id = id;
    m_registry.RegisterTopLevel(group);
    return group;
  }

  // One tick of the main loop, the clock moved on first.
  void Tick(uint32_t advanceMs = 10) {
    m_now += advanceMs;
    m_registry.SetTickTime(m_now);
    m_registry.DeliverQueuedMessages();
    m_registry.UpdateObjects();
  }
  // Mouse events as the window procedure stores them, dispatched by the
  // system object's update at the next tick.
  void Move(int32_t x, int32_t y) {
    Int("MousePosX", x);
    Int("MousePosY", y);
    m_system->OnMouseMoved(x, y);
    Tick();
  }
  void Down(int32_t x, int32_t y) {
    m_system->OnButtonDown(x, y);
    Tick();
  }
  void Up(int32_t x, int32_t y) {
    m_system->OnButtonUp(x, y);
    Tick();
  }
  void Click(int32_t x, int32_t y) {
    Move(x, y);
    Down(x, y);
    Up(x, y);
  }
  // Sends a message from object 5 at top level (a script's statement) and
  // delivers it.
  void Send(int32_t id, int16_t receiver, RPValue p1 = RPValue(), RPValue p2 = RPValue(),
            CRPInstancGrp* senderGroup = nullptr) {
    CRPObject::SendMsg(id, 5, senderGroup, receiver, CReceiverGroup::TopLevel(), false, std::move(p1), std::move(p2));
    Tick();
  }
  static RPValue List(std::initializer_list<int32_t> values);

  // The run-action requests received so far (after one more tick, so that
  // requests queued at the last tick have arrived), then forgets them.
  std::vector<int32_t> TakeActions() {
    Tick();
    std::vector<int32_t> actions;
    for (const CManagerRequest& r : m_requests)
      if (r.id == kMsgRunAction) actions.push_back(r.action);
    m_requests.clear();
    return actions;
  }

  // Sets a global integer, declaring it first when needed.
  void Int(const std::string& name, int32_t value) {
    if (LookupEntry(name, nullptr) != nullptr) ::SetValInt(name, nullptr, RPValue(value));
    else m_services.Globals().Insert(CVarEntry::MakeInteger(name, value));
  }
  int32_t IntOf(const std::string& name) { return GetValInt(name, nullptr).AsInt(); }

  // A picture the opener serves under that name.
  void PutPicture(const std::string& name, std::vector<uint8_t> bytes) { m_files[name] = std::move(bytes); }
  uint32_t WindowPixel(int32_t x, int32_t y) const;

  std::vector<CManagerRequest> m_requests;
  uint32_t m_now = 1000;
  CRecordingSink m_sink;
  CRecordingTerminator m_terminator;
  CRPRegistry m_registry;
  CRPScriptServices m_services;
  std::unique_ptr<CRecordingManager> m_manager;
  std::unique_ptr<CRPSystem> m_system;
  HWND m_window = nullptr;
  std::unique_ptr<CRPDisplay> m_display;
  std::map<std::string, std::vector<uint8_t>> m_files;
  std::map<std::string, int> m_opens;
};

// A 24-bit BMP of one colour, with the pixels the function changes.
std::vector<uint8_t> SolidBmp(int32_t width, int32_t height, uint32_t rgb,
                              const std::function<uint32_t(int32_t, int32_t, uint32_t)>& shade = {});
