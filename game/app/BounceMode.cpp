/*
 * Answers the bounce mode. A ScopedBounceMode overrides the application's setting through two
 * file-level values, which each scope saves and restores.
 */
#include "app/BounceMode.h"

#include "app/GameApp.h"

namespace {
bool c_overridden = false;
uint8_t c_override = kBounceModeBox;
}  // namespace

uint8_t GetBounceMode() {
  if (c_overridden) return c_override;
  return g_GameApp ? g_GameApp->m_BounceMode : kBounceModeBox;
}

ScopedBounceMode::ScopedBounceMode(uint8_t mode)
    : m_hadOverride(c_overridden), m_previous(c_override) {
  c_overridden = true;
  c_override = mode;
}

ScopedBounceMode::~ScopedBounceMode() {
  c_overridden = m_hadOverride;
  c_override = m_previous;
}
