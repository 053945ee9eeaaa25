// ZSoundDescriptor: the interface of every entry of a sound bank. Each entry
// describes one playable thing and reports a kind; the device of the same
// kind plays it (ZSoundDevice.h). Entries are persistent objects of the
// object archive (IZTypedObject), so the interface begins with its slots.
//
// Priority: for samples a smaller number is more important; for music
// segments 0 marks a primary segment and anything larger a secondary one.
// The user value is kept for the caller and never written to files.
#pragma once

#include <cstdint>

#include "IZTypedObject.h"
#include "ZAudioApi.h"
#include "ZString.h"
#include "ZuvClass.h"
#include "ZuvGuid.h"
#include "win/types.h"

inline constexpr IID IID_ZSoundDescriptor = ZuvGuid("47BABCD1-BD3D-4779-9193-45C62F7110D1");

// Device kinds, and the kinds of the entries they play.
enum ZSoundKindEnum : int32_t {
  kSoundKindSample = 1,          // ZSampleData, the sample players
  kSoundKindStream = 2,          // ZStreamedSampleDescriptor, no device here
  kSoundKindMusicFolder = 3,     // ZDirectMusicDescriptor, loaded by the music device
  kSoundKindMusicSegment = 4,    // ZDirectMusicSegment, the DirectMusic device
  kSoundKindCdaTrack = 5,        // ZCdaData, the CD audio device
};

struct ZSoundDescriptor : public IZTypedObject {
  virtual int32_t GetKind() = 0;
  virtual HRESULT SetName(const char* name) = 0;
  virtual const char* GetName() = 0;
  virtual HRESULT SetPriority(int32_t priority) = 0;
  virtual int32_t GetPriority() = 0;
  virtual HRESULT SetUserValue(int32_t value) = 0;
  virtual int32_t GetUserValue() = 0;

 protected:
  ~ZSoundDescriptor() = default;
};

// What every descriptor class shares: the object root, the name, the
// priority and the user value. Concrete classes derive from it, declare
// their record with ZUV_DECLARE_CLASS and are final.
class ZAUDIO_API ZSoundDescriptorBase : public ZuvObjectRootBase, public ZSoundDescriptor {
 public:
  HRESULT SetName(const char* name) override {
    m_name = name;
    return 0;
  }
  const char* GetName() override { return m_name.GetText(); }
  HRESULT SetPriority(int32_t priority) override {
    m_priority = priority;
    return 0;
  }
  int32_t GetPriority() override { return m_priority; }
  HRESULT SetUserValue(int32_t value) override {
    m_userValue = value;
    return 0;
  }
  int32_t GetUserValue() override { return m_userValue; }

 protected:
  ZSoundDescriptorBase(const char* name, int32_t priority) : m_name(name), m_priority(priority) {}
  virtual ~ZSoundDescriptorBase() = default;

  ZString m_name;
  int32_t m_priority;
  int32_t m_userValue = 0;
};
