/*
 * Implements the test helpers that are not templates, for the host library's tests. Answers asks
 * an object for an interface and gives the reference back. Describe turns an event into a short
 * text, chosen by the first event interface the object answers. RecordingDispatcher answers only
 * IUnknown and its own dispatcher interface. Its Descriptions applies Describe to every recorded
 * event, so tests can compare plain strings in arrival order.
 */
#include "ZHostTestSupport.h"

#include <cstdio>


bool Answers(IUnknown* object, REFIID iid) {
  void* out = nullptr;
  // A success that still leaves the pointer null counts as not answering, so Release only runs on
  // a real pointer.
  if (FAILED(object->QueryInterface(iid, &out)) || !out) return false;
  static_cast<IUnknown*>(out)->Release();
  return true;
}

std::string Describe(IZEvent* event) {
  char text[160];
  // Keyboard, mouse, window and system interfaces are tried in that order and the first one the
  // event answers wins.
  if (auto key = As<IZKeyboardEvent>(event, IID_IZKeyboardEvent)) {
    std::snprintf(text, sizeof(text), "key 0x%02X %s mods 0x%02X", key->GetKey(),
                  key->IsDown() ? "down" : "up", key->GetModifiers());
  } else if (auto mouse = As<IZMouseEvent>(event, IID_IZMouseEvent)) {
    int x = 0, y = 0;
    mouse->GetPosition(&x, &y);
    std::snprintf(text, sizeof(text), "mouse type %u button %u at (%d,%d) mods 0x%02X wheel %g",
                  mouse->GetType(), mouse->GetButton(), x, y, mouse->GetModifiers(),
                  static_cast<double>(mouse->GetWheel()));
  } else if (auto window = As<IZWindowEvent>(event, IID_IZWindowEvent)) {
    unsigned width = 0, height = 0;
    window->GetSize(&width, &height);
    std::snprintf(text, sizeof(text), "window type %u size %ux%u", window->GetType(), width, height);
  } else if (auto system = As<IZWin32SystemEvent>(event, IID_IZWin32SystemEvent)) {
    const MSG* msg = system->GetMessage();
    std::snprintf(text, sizeof(text), "system 0x%04X %llu %lld", msg->message,
                  static_cast<unsigned long long>(msg->wParam), static_cast<long long>(msg->lParam));
  } else {
    return "?";
  }
  return text;
}

HRESULT RecordingDispatcher::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IZEventDispatcher) {
    *out = static_cast<IZEventDispatcher*>(this);
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

std::vector<std::string> RecordingDispatcher::Descriptions() const {
  std::vector<std::string> out;
  for (const auto& event : m_events) out.push_back(Describe(event.Get()));
  return out;
}
