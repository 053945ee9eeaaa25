// ZListenerDS3D: the listener of the 3D sample player, forwarding position,
// orientation and the factors to DirectSound's 3D listener. Its constructor
// creates the DirectSound object, the 3D primary buffer (exclusive level,
// 22050 Hz 16-bit stereo) and the 3D listener; a failure is logged where
// the steps say so and leaves the listener without them, so that nothing
// plays and every call answers its "no listener" value.
#pragma once

#include "ZAudioApi.h"
#include "ZListener.h"
#include "ZuvPtr.h"
#include "win/dsound.h"

class ZAUDIO_API ZListenerDS3D final : public ZListener {
 public:
  ZListenerDS3D();
  ~ZListenerDS3D() override;

  HRESULT SetPosition(const ZVector3& position) override;
  HRESULT SetOrientation(const ZVector3& front, const ZVector3& top) override;
  HRESULT SetVelocity(const ZVector3& velocity) override;
  HRESULT SetRolloffFactor(float factor) override;
  float GetRolloffFactor() override;
  HRESULT SetDistanceFactor(float factor) override;
  float GetDistanceFactor() override;
  HRESULT SetDopplerFactor(float factor) override;
  float GetDopplerFactor() override;
  HRESULT GetPosition(ZVector3* out) override;
  HRESULT GetOrientation(ZVector3* front, ZVector3* top) override;
  ZuvClass* GetClass() override { return &c_class; }

  IDirectSound* GetDirectSound() const { return m_directSound; }
  IDirectSound3DListener* Get3DListener() const { return m_listener; }

  static ZuvClass c_class;

 private:
  void ReleaseAll();

  ZuvPtr<IDirectSound> m_directSound;
  ZuvPtr<IDirectSoundBuffer> m_primary;
  ZuvPtr<IDirectSound3DListener> m_listener;
};
