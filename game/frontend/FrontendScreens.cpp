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
}  // namespace

ScreenBuilder FrontendScreens::Register(int screenId, ScreenBuilder builder) {
  ScreenBuilder previous = Find(screenId);
  if (builder) {
    Builders()[screenId] = std::move(builder);
  } else {
    Builders().erase(screenId);
  }
  return previous;
}

ScreenBuilder FrontendScreens::Find(int screenId) {
  auto found = Builders().find(screenId);
  return found == Builders().end() ? ScreenBuilder() : found->second;
}
