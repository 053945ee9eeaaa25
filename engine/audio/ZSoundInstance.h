// ZSoundInstance: one started sound, handed out by a sound device (through
// the audio manager's PlaySoundByName) with a reference count of 0. The
// caller takes the first reference with AddRef; the last Release removes the
// instance from its device's list and destroys it, while the sound itself
// goes on playing. Through the instance the caller stops the sound, pauses
// it where the device allows, and reads and sets its properties by id.
//
// The base class answers Play with 1, Stop, Pause and Resume with 0,
// IsPlaying and IsPropertySupported with false, every Set with 0 and every
// Get with E_NOTIMPL; each device's instance class overrides what it knows.
#pragma once

#include <cstdint>

#include "ZAudioApi.h"
#include "ZVector3.h"
#include "ZuvGuid.h"
#include "win/types.h"

class ZuvClass;

inline constexpr IID IID_ZSoundInstance = ZuvGuid("E1B63657-3FB3-4B2F-817E-3BEE47F9ADED");

// Property ids of sound instances.
enum ZSoundPropertyEnum : int32_t {
  kSoundPropertyVolume = 1,             // float 0.0..1.0 (music: the master volume)
  kSoundPropertyFrequency = 2,          // int, samples per second
  kSoundPropertyPosition = 3,           // vector
  kSoundPropertyVelocity = 4,           // vector (3D samples)
  kSoundPropertyPan = 5,                // float -1.0 (left) .. 1.0 (right) (2D samples)
  kSoundPropertyConeOrientation = 8,    // vector (3D samples)
  kSoundPropertyConeInsideAngle = 9,    // int, degrees (3D samples)
  kSoundPropertyConeOutsideAngle = 10,  // int, degrees (3D samples)
  kSoundPropertyVolume3D = 11,          // float, a second id for the volume (3D samples)
  kSoundPropertyBaseFrequency = 12,     // int, the entry's sample rate, read only
  kSoundPropertyGrooveLevel = 13,       // int, music groove level
  kSoundPropertyMasterTempo = 14,       // float, music master tempo
  kSoundPropertySecondarySegment = 15,  // int, read only
  kSoundPropertyPrimarySegment = 16,    // int, read only: the current primary segment
};

class ZAUDIO_API ZSoundInstance : public IUnknown {
 public:
  // Answers IUnknown and ZSoundInstance.
  HRESULT QueryInterface(REFIID iid, void** out) override;
  // Returns the count before the increment.
  ULONG AddRef() override;
  // Returns the count after the decrement; the last one destroys the
  // instance (see Destroy).
  ULONG Release() override;

  virtual HRESULT Play() { return 1; }
  virtual HRESULT Stop() { return 0; }
  virtual HRESULT Pause() { return 0; }
  virtual HRESULT Resume() { return 0; }
  virtual bool IsPlaying() { return false; }
  virtual bool IsPropertySupported(int32_t /*id*/) { return false; }
  virtual HRESULT SetVectorProperty(int32_t /*id*/, const ZVector3* /*value*/) { return 0; }
  virtual HRESULT SetFloatProperty(int32_t /*id*/, float /*value*/) { return 0; }
  virtual HRESULT SetIntProperty(int32_t /*id*/, int32_t /*value*/) { return 0; }
  virtual HRESULT GetVectorProperty(int32_t /*id*/, ZVector3* /*out*/) { return E_NOTIMPL; }
  virtual HRESULT GetFloatProperty(int32_t /*id*/, float* /*out*/) { return E_NOTIMPL; }
  virtual HRESULT GetIntProperty(int32_t /*id*/, int32_t* /*out*/) { return E_NOTIMPL; }
  // The record "ZSoundInstance" (the device instance classes have none).
  virtual ZuvClass* GetClass();

  int32_t GetRefCount() const { return m_refCount; }

  static ZuvClass c_class;

 protected:
  ZSoundInstance() = default;
  ZSoundInstance(const ZSoundInstance&) = delete;
  ZSoundInstance& operator=(const ZSoundInstance&) = delete;
  virtual ~ZSoundInstance();
  // Called by the last Release: takes the instance out of its device's list
  // and deletes it. The base deletes it.
  virtual void Destroy();

 private:
  int32_t m_refCount = 0;
};
