/*
 * Adds up frame time; once the timer is above the interval, it calls Emit and restarts, and when
 * the count passes lastIndex the entity dies.
 */
#include "entities/BurstEmitterEntity.h"

BurstEmitterEntity::BurstEmitterEntity(int intervalMs, int lastIndex)
    : m_intervalMs(intervalMs), m_lastIndex(lastIndex) {
  m_shape.SetNone();
}

void BurstEmitterEntity::Update(int ms) {
  m_timer += ms;
  if (m_timer <= m_intervalMs) return;
  Emit();
  m_timer = 0;
  if (++m_count > m_lastIndex) SetAlive(false);
}
