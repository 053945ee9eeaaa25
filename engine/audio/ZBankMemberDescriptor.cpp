/*
 * Holds the bank-link helpers shared by streamed-sample and music-folder entries. FromEntry
 * recognizes those two classes by their class record. The write and read helpers archive the back
 * pointer as an object reference, which the reader discards.
 */
#include "ZBankMemberDescriptor.h"

#include "IZObjectStream.h"
#include "ZDirectMusicDescriptor.h"
#include "ZSoundBank.h"
#include "ZStreamedSampleDescriptor.h"

ZBankMemberDescriptor* ZBankMemberDescriptor::FromEntry(ZSoundDescriptor* entry) {
  if (!entry) return nullptr;
  ZuvClass* record = entry->GetClass();
  if (record == &ZStreamedSampleDescriptor::c_class)
    return static_cast<ZStreamedSampleDescriptor*>(entry);
  if (record == &ZDirectMusicDescriptor::c_class) return static_cast<ZDirectMusicDescriptor*>(entry);
  return nullptr;
}

HRESULT ZBankMemberDescriptor::WriteBank(IZObjectOutputStream* stream) {
  return stream->WriteObject(m_pBank);
}

HRESULT ZBankMemberDescriptor::ReadBank(IZObjectInputStream* stream) {
  IZTypedObject* bank = nullptr;
  HRESULT hr = stream->ReadObject(&bank);
  // The object handed back by the stream is released at once, so the entry never holds a reference
  // to its bank.
  if (bank) bank->Release();
  return hr;
}
