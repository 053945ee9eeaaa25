/*
 * Ties the engine's start and stop to a ZuvBenchEngine's lifetime and reports a failed start on
 * standard error.
 */
#include "ZuvBenchHost.h"

#include <cstdio>

#include "ZuvEngine.h"
#include "ZuvHostConfig.h"

ZuvBenchEngine::ZuvBenchEngine() {
  m_started = ZuvInitialize(0) == S_OK;
  if (!m_started) std::fprintf(stderr, "the engine did not start\n");
}

ZuvBenchEngine::~ZuvBenchEngine() {
  // A failed start gets no cleanup.
  if (m_started) ZuvCleanup();
}
