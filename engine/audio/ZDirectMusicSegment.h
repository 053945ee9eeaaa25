// ZDirectMusicSegment: one playable music segment or style motif, made by
// the DirectMusic device while its bank loads. Priority 0 starts it as the
// primary segment, anything larger as a secondary one. It writes and reads
// nothing: segments exist only while their bank is loaded.
#pragma once

#include "ZAudioApi.h"
#include "ZSoundDescriptor.h"
#include "ZuvObject.h"
#include "ZuvPtr.h"
#include "win/dmusic.h"

inline constexpr CLSID CLSID_ZDirectMusicSegment = ZuvGuid("EA5AB064-54E9-4E4F-B7BC-DA1148F3C0AC");

class ZAUDIO_API ZDirectMusicSegment final : public ZSoundDescriptorBase {
  ZUV_DECLARE_CLASS(ZDirectMusicSegment)

  ZuvClass* GetClass() override { return &c_class; }
  HRESULT Write(IZObjectOutputStream*) override { return 0; }
  HRESULT Read(IZObjectInputStream*) override { return 0; }
  int32_t GetKind() override { return kSoundKindMusicSegment; }

  IDirectMusicSegment8* GetSegment() const { return m_segment; }
  // Holds one reference to the segment (null lets it go).
  void SetSegment(IDirectMusicSegment8* segment) { m_segment = segment; }

 private:
  ZDirectMusicSegment() : ZSoundDescriptorBase("", 100) {}
  ~ZDirectMusicSegment() override = default;

  ZuvPtr<IDirectMusicSegment8> m_segment;
};
