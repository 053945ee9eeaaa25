// ZDirectMusicDescriptor: a folder of music content. When its bank loads,
// the DirectMusic device loads the folder's segments and the motifs of its
// first style and adds one ZDirectMusicSegment per segment and motif to the
// bank that holds this entry.
#pragma once

#include "ZAudioApi.h"
#include "ZBankMemberDescriptor.h"
#include "ZuvObject.h"

inline constexpr CLSID CLSID_ZDirectMusicDescriptor = ZuvGuid("DFDA168D-593B-4173-8238-060D4DA9DC25");

class ZAUDIO_API ZDirectMusicDescriptor final : public ZBankMemberDescriptor {
  ZUV_DECLARE_CLASS(ZDirectMusicDescriptor)

  ZuvClass* GetClass() override { return &c_class; }
  HRESULT Write(IZObjectOutputStream* stream) override;
  HRESULT Read(IZObjectInputStream* stream) override;
  int32_t GetKind() override { return kSoundKindMusicFolder; }

  const ZString& GetDirectory() const { return m_directory; }
  void SetDirectory(const char* directory) { m_directory = directory; }

 private:
  ZDirectMusicDescriptor() : ZBankMemberDescriptor("", 100) {}
  ~ZDirectMusicDescriptor() override = default;

  ZString m_directory;
};
