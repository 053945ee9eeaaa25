// ZSoundBank: a named list of sound descriptors, stored as an object archive
// whose root is the bank (the game's bank files end in ".aud"). The audio
// manager loads banks by name and plays their entries; the bank builder
// makes them from definition texts.
//
// Archive payload: the entry count (index), each entry (object reference),
// the name (string). A damaged archive fails the load: a count larger than
// the bytes left, an entry that is missing or is not a sound descriptor.
#pragma once

#include <cstdint>

#include "IZStream.h"
#include "IZTypedObject.h"
#include "ZAudioApi.h"
#include "ZSoundDescriptor.h"
#include "ZString.h"
#include "ZuvObject.h"
#include "ZuvRefArray.h"

inline constexpr CLSID CLSID_ZSoundBank = ZuvGuid("13A3A026-66D4-4FDE-9C96-F10A0C8CC6DE");

class ZAUDIO_API ZSoundBank final : public ZuvObjectRootBase, public IZTypedObject {
  ZUV_DECLARE_CLASS(ZSoundBank)

  ZuvClass* GetClass() override { return &c_class; }
  HRESULT Write(IZObjectOutputStream* stream) override;
  HRESULT Read(IZObjectInputStream* stream) override;

  // Loads the archive of that name through the default storage (the storage
  // argument is not used) and hands back its root as the bank with one
  // reference. The loader's failure, the out bank null; E_FAIL (root
  // released) when the root is not a sound bank.
  static HRESULT Load(const char* fileName, ZSoundBank** out, IZStorage* storage);
  // Writes the bank as the root of an archive into the stream of that name,
  // created (or replaced) in the storage, the default storage when null.
  // The result of the write, or the failure of opening the stream.
  static HRESULT Save(ZSoundBank* bank, const char* fileName, IZStorage* storage);

  // Appends the entry with a new reference; true (false for null).
  bool AddEntry(ZSoundDescriptor* entry);
  // Whether an entry's name equals the name exactly (case-sensitive).
  bool Contains(const char* name) const;
  // The index of the first entry with that name, 0 when there is none
  // (callers test Contains first).
  int32_t IndexOf(const char* name) const;
  // The entry, or null after an error line when the index is out of range.
  ZSoundDescriptor* GetEntry(int32_t index) const;
  int32_t GetEntryCount() const { return m_entries.GetCount(); }

  const ZString& GetName() const { return m_name; }
  void SetName(const char* name) { m_name = name; }

 private:
  ZSoundBank() : m_name("Unused") {}
  // Releases the entries from the last to the first.
  ~ZSoundBank();
  // Points the entry's bank back pointer at this bank where it has one.
  void Claim(ZSoundDescriptor* entry);

  ZuvRefArrayT<ZSoundDescriptor> m_entries;
  ZString m_name;
};
