// ZListener: the point and direction from which sounds are heard. The base
// class does nothing (the audio manager hands it out while no positional
// listener exists); ZListenerDS2D keeps the values for the 2D sample
// player's own simulation and ZListenerDS3D forwards them to DirectSound's
// 3D listener. Listeners are owned by whoever made them with new: their
// AddRef and Release do nothing and answer 1.
#pragma once

#include "ZAudioApi.h"
#include "ZVector3.h"
#include "ZuvGuid.h"
#include "win/types.h"

class ZuvClass;

inline constexpr IID IID_ZListener = ZuvGuid("C766BE38-F721-45B6-9E5E-44BD733B6DFF");

class ZAUDIO_API ZListener : public IUnknown {
 public:
  ZListener() = default;
  ZListener(const ZListener&) = delete;
  ZListener& operator=(const ZListener&) = delete;

  // Answers IUnknown and ZListener.
  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }

  virtual HRESULT SetPosition(const ZVector3& /*position*/) { return 0; }
  virtual HRESULT SetOrientation(const ZVector3& /*front*/, const ZVector3& /*top*/) { return 0; }
  virtual HRESULT SetVelocity(const ZVector3& /*velocity*/) { return 0; }
  virtual HRESULT SetRolloffFactor(float /*factor*/) { return 0; }
  virtual float GetRolloffFactor() { return 1.0f; }
  virtual HRESULT SetDistanceFactor(float /*factor*/) { return 0; }
  virtual float GetDistanceFactor() { return 1.0f; }
  virtual HRESULT SetDopplerFactor(float /*factor*/) { return 0; }
  virtual float GetDopplerFactor() { return 1.0f; }
  virtual HRESULT GetPosition(ZVector3* /*out*/) { return E_NOTIMPL; }
  virtual HRESULT GetOrientation(ZVector3* /*front*/, ZVector3* /*top*/) { return E_NOTIMPL; }
  virtual ZuvClass* GetClass();

  virtual ~ZListener();

  static ZuvClass c_class;
};
