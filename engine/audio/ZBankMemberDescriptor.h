// The entries that name the bank holding them (streamed samples and music
// folders). The bank is a back pointer, not a counted reference: the bank
// holds its entries, and an entry that held its bank too would keep both
// alive forever. The bank sets the pointer on the entries it holds (when it
// reads them and when they are added) and clears it when it goes, so the
// pointer is either null or the live bank that holds the entry.
#pragma once

#include "ZAudioApi.h"
#include "ZSoundDescriptor.h"

class ZSoundBank;

class ZAUDIO_API ZBankMemberDescriptor : public ZSoundDescriptorBase {
 public:
  ZSoundBank* GetBank() const { return m_pBank; }
  void SetBank(ZSoundBank* bank) { m_pBank = bank; }

  // The entry as a bank member when its class is one of ours that names
  // its bank, else null.
  static ZBankMemberDescriptor* FromEntry(ZSoundDescriptor* entry);

 protected:
  using ZSoundDescriptorBase::ZSoundDescriptorBase;

  // The archive form of the bank: an object reference.
  HRESULT WriteBank(IZObjectOutputStream* stream);
  // Reads the reference and lets it go: the bank that holds the entry
  // claims it when it reads its own list.
  HRESULT ReadBank(IZObjectInputStream* stream);

 private:
  ZSoundBank* m_pBank = nullptr;
};
