// ZListenerDS2D: the listener of the 2D sample player. It keeps position,
// orientation and distance factor for the player's own distance and pan
// simulation, and it creates and owns the DirectSound object and its primary
// buffer (22050 Hz, 16-bit stereo, priority level) that the channels and the
// music device use.
#pragma once

#include "ZAudioApi.h"
#include "ZListener.h"
#include "ZuvPtr.h"
#include "win/dsound.h"

class ZAUDIO_API ZListenerDS2D final : public ZListener {
 public:
  ZListenerDS2D() = default;
  ~ZListenerDS2D() override;

  // True at once when the primary buffer exists; otherwise creates the
  // DirectSound object (when there is none) and the primary buffer. A
  // failure is logged and leaves neither object.
  bool Create();

  HRESULT SetPosition(const ZVector3& position) override;
  HRESULT SetOrientation(const ZVector3& front, const ZVector3& top) override;
  // Stored clamped to the smallest normal and the largest float; 1 when it
  // had to clamp (NaN included), else 0.
  HRESULT SetDistanceFactor(float factor) override;
  float GetDistanceFactor() override { return m_distanceFactor; }
  HRESULT GetPosition(ZVector3* out) override;
  HRESULT GetOrientation(ZVector3* front, ZVector3* top) override;
  ZuvClass* GetClass() override { return &c_class; }

  IDirectSound* GetDirectSound() const { return m_directSound; }
  const ZVector3& Position() const { return m_position; }
  const ZVector3& Front() const { return m_front; }
  float DistanceFactor() const { return m_distanceFactor; }

  static ZuvClass c_class;

 private:
  void ReleaseAll();

  ZVector3 m_position{0.0f, 0.0f, 0.0f};
  ZVector3 m_front{0.0f, 0.0f, 1.0f};
  ZVector3 m_top{0.0f, 1.0f, 0.0f};
  float m_distanceFactor = 1.0f;
  ZuvPtr<IDirectSound> m_directSound;
  ZuvPtr<IDirectSoundBuffer> m_primary;
};
