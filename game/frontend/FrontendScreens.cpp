#include "frontend/FrontendScreens.h"

#include <map>
#include <utility>

namespace {
// Made on first use: registrations run while the program loads, in no set
// order.
std::map<int, ScreenBuilder>& Builders() {
  static std::map<int, ScreenBuilder> builders;
  return builders;
}

std::map<int, ScreenMessageHandler>& Handlers() {
  static std::map<int, ScreenMessageHandler> handlers;
  return handlers;
}

template <class T>
T Lookup(const std::map<int, T>& table, int id) {
  auto found = table.find(id);
  return found == table.end() ? T() : found->second;
}

// Puts the entry in (an empty one removes it); the previous one.
template <class T>
T Replace(std::map<int, T>& table, int id, T entry) {
  T previous = Lookup(table, id);
  if (entry) {
    table[id] = std::move(entry);
  } else {
    table.erase(id);
  }
  return previous;
}
}  // namespace

ScreenBuilder FrontendScreens::Register(int screenId, ScreenBuilder builder) {
  return Replace(Builders(), screenId, std::move(builder));
}

ScreenBuilder FrontendScreens::Find(int screenId) { return Lookup(Builders(), screenId); }

ScreenMessageHandler FrontendScreens::RegisterMessage(int messageId, ScreenMessageHandler handler) {
  return Replace(Handlers(), messageId, std::move(handler));
}

ScreenMessageHandler FrontendScreens::FindMessage(int messageId) { return Lookup(Handlers(), messageId); }
