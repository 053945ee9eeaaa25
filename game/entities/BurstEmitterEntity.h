// The base of the short-lived emitters that send a few particle bursts in a
// row and then remove themselves (steam, smoke): each update adds the frame
// time to a timer; when it has passed the interval, one burst goes out
// (Emit), the timer starts again and the count rises; once the count has
// passed the last index, the entity dies. They never collide.
#pragma once

#include "entities/BaseEntity.h"

class BurstEmitterEntity : public BaseEntity {
 public:
  // A burst whenever more than intervalMs have passed; lastIndex + 1
  // bursts in all.
  BurstEmitterEntity(int intervalMs, int lastIndex);
  void Update(int ms) override;

  int GetBurstCount() const { return m_count; }

 protected:
  // Sends one burst from the entity's place.
  virtual void Emit() = 0;

 private:
  int m_timer = 0;
  int m_count = 0;
  int m_intervalMs;
  int m_lastIndex;
};
