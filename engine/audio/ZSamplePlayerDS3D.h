// ZSamplePlayerDS3D: the sample player that leaves positioning to
// DirectSound: every sample plays on a 3D buffer (mono samples only), and
// its ZListenerDS3D is DirectSound's 3D listener, which the audio manager
// then hands out as its listener.
#pragma once

#include "ZAudioApi.h"
#include "ZListenerDS3D.h"
#include "ZSamplePlayerDS.h"
#include "ZuvObject.h"

inline constexpr CLSID CLSID_ZSamplePlayerDS3D = ZuvGuid("830DBA34-FFF8-4C79-AB34-58BAC22C24A2");

class ZAUDIO_API ZSamplePlayerDS3D final : public ZSamplePlayerDS {
  ZUV_DECLARE_CLASS(ZSamplePlayerDS3D)

  // E_FAIL when a listener exists already. A listener that could not set up
  // DirectSound has logged it; the player carries on and plays nothing.
  HRESULT Initialize() override;
  // Stops and deletes every channel and deletes the listener.
  HRESULT Shutdown() override;
  // Each channel's UpdateListener (nothing happens).
  HRESULT Update(int32_t elapsed) override;
  ZuvClass* GetClass() override { return &c_class; }

  bool Is3D() const override { return true; }
  ZListener* GetListener() override { return m_listener; }
  ZListenerDS3D* GetListener3D() const { return m_listener; }

 protected:
  ZSampleChannel* MakeChannel() override;
  ZSampleSoundInstance* MakeInstance() override;

 private:
  ZSamplePlayerDS3D() : ZSamplePlayerDS(false) {}
  ~ZSamplePlayerDS3D() override;

  ZListenerDS3D* m_listener = nullptr;
};
