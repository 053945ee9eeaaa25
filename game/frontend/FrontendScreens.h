// The front end's screen builders, by screen id. When a requested screen is
// due (every widget of the screen before it has gone), FrontendTask runs its
// builder once: the builder creates the screen's widgets (CreateWidget),
// puts them into the task's slots, sets their targets, texts, select
// messages and neighbours, sets the widget count, the focus and the back
// screen, and may send messages (most uncover the screen with
// FrontendTask::WipeScreenIn). The task then starts every slot's arrival.
// An id without a builder shows an empty screen.
//
// Each screen registers its builder from its own file:
//
//   const ScreenRegistration c_title(15005, &BuildTitleScreen);
//
// Registering a builder for an id that has one replaces it and gives the
// previous one back, so a test can put its own screens in place and restore
// what was there.
//
// A screen's file also registers the messages that belong to it and that
// the task does not handle itself (the dialogs a screen opens, the demo
// screen's request), the same way:
//
//   const ScreenMessageRegistration c_askQuit(26057, &AskQuitProgram);
//
// The task hands such a message to its handler when no handling of its own
// took it.
#pragma once

#include <functional>
#include <utility>

#include "tasks/Message.h"

class FrontendTask;

using ScreenBuilder = std::function<void(FrontendTask& frontend)>;
using ScreenMessageHandler = std::function<void(FrontendTask& frontend, const Message& message)>;

class FrontendScreens {
 public:
  // Replaces the screen's builder (an empty one removes it) and returns the
  // previous one.
  static ScreenBuilder Register(int screenId, ScreenBuilder builder);
  // The screen's builder; empty when it has none.
  static ScreenBuilder Find(int screenId);
  // Replaces the message's handler (an empty one removes it) and returns
  // the previous one.
  static ScreenMessageHandler RegisterMessage(int messageId, ScreenMessageHandler handler);
  // The message's handler; empty when it has none.
  static ScreenMessageHandler FindMessage(int messageId);
};

// Registers a builder while the program loads.
struct ScreenRegistration {
  ScreenRegistration(int screenId, ScreenBuilder builder) {
    FrontendScreens::Register(screenId, std::move(builder));
  }
};

// Registers a message handler while the program loads.
struct ScreenMessageRegistration {
  ScreenMessageRegistration(int messageId, ScreenMessageHandler handler) {
    FrontendScreens::RegisterMessage(messageId, std::move(handler));
  }
};
