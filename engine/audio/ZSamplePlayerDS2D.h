// ZSamplePlayerDS2D: the sample player the game uses. Every sample plays on
// an ordinary stereo buffer with volume, pan and frequency control; the
// player simulates distance and direction itself from a position given to
// the sound and its ZListenerDS2D, and randomises each start's frequency
// and volume by the sample's randomisation fractions.
#pragma once

#include "ZAudioApi.h"
#include "ZListenerDS2D.h"
#include "ZSamplePlayerDS.h"
#include "ZuvObject.h"

inline constexpr CLSID CLSID_ZSamplePlayerDS2D = ZuvGuid("C0830056-705D-42DC-9002-AD34756A1FEC");

class ZAUDIO_API ZSamplePlayerDS2D final : public ZSamplePlayerDS {
  ZUV_DECLARE_CLASS(ZSamplePlayerDS2D)

  // E_FAIL when a listener exists already, or when the listener cannot set
  // up DirectSound (the listener is then deleted).
  HRESULT Initialize() override;
  // Stops and deletes every channel and deletes the listener.
  HRESULT Shutdown() override;
  // The distance and pan simulation of every playing channel that has a
  // position.
  HRESULT Update(int32_t elapsed) override;
  ZuvClass* GetClass() override { return &c_class; }

  bool Is3D() const override { return false; }
  ZListener* GetListener() override { return m_listener; }
  ZListenerDS2D* GetListener2D() const { return m_listener; }

  // The simulation's volume and pan for a sound of the sample at `position`
  // heard by the listener.
  static float DistanceVolume(const ZSampleData& sample, const ZListenerDS2D& listener,
                              const ZVector3& position);
  static float PanOf(const ZListenerDS2D& listener, const ZVector3& position);

 protected:
  ZSampleChannel* MakeChannel() override;
  ZSampleSoundInstance* MakeInstance() override;
  bool MayStart() const override { return m_volume != 0.0f; }
  void AfterStart(ZSampleChannel* channel, ZSampleData* sample) override;

 private:
  ZSamplePlayerDS2D() : ZSamplePlayerDS(true) {}
  ~ZSamplePlayerDS2D() override;

  ZListenerDS2D* m_listener = nullptr;
};
