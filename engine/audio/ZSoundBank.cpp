/*
 * Keeps a named, reference-counted list of sound descriptors and serialises it as the root of an
 * object archive. Write and Read carry the count, each entry and then the name, in that order.
 * Load goes through the archive loader, and Save through a binary object writer. Entries that are
 * bank members get a back pointer to this bank when they are added or read, and the destructor
 * clears it if it still points here. Lookup by name is a linear, case-sensitive scan.
 */
#include "ZSoundBank.h"

#include <cstring>

#include "IZObjectStream.h"
#include "ZAudioUnit.h"
#include "ZBankMemberDescriptor.h"
#include "ZBinaryObjectOut.h"
#include "ZuvStorage.h"

ZUV_IMPLEMENT_CLASS(ZSoundBank, ZSoundBank, CLSID_ZSoundBank, g_ZAudioUnit,
                    kComponentCategoryClass, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZSoundBank)
  ZUV_INTERFACE_ENTRY(IZTypedObject)
ZUV_END_INTERFACE_MAP()

ZSoundBank::~ZSoundBank() {
  for (int32_t i = m_entries.GetCount(); i > 0; --i) {
    // The back pointer is cleared only when it still names this bank, so an entry since claimed by
    // another bank keeps its pointer.
    if (ZBankMemberDescriptor* member = ZBankMemberDescriptor::FromEntry(m_entries[i - 1]))
      if (member->GetBank() == this) member->SetBank(nullptr);
    m_entries[i - 1].Release();
  }
}

void ZSoundBank::Claim(ZSoundDescriptor* entry) {
  if (ZBankMemberDescriptor* member = ZBankMemberDescriptor::FromEntry(entry)) member->SetBank(this);
}

HRESULT ZSoundBank::Write(IZObjectOutputStream* stream) {
  HRESULT hr = stream->WriteCount(static_cast<uint32_t>(m_entries.GetCount()));
  // The loop stops at the first failed write, and the name is not written after a failed entry.
  for (int32_t i = 0; SUCCEEDED(hr) && i < m_entries.GetCount(); ++i)
    hr = stream->WriteObject(m_entries[i]);
  if (SUCCEEDED(hr)) hr = stream->WriteString(m_name);
  return hr;
}

HRESULT ZSoundBank::Read(IZObjectInputStream* stream) {
  uint32_t count = 0;
  HRESULT hr = stream->ReadCount(&count);
  if (FAILED(hr)) return hr;
  // Every entry takes at least one byte of the archive.
  if (count > stream->GetBytesLeft()) {
    LogErrorStream() << "Sound bank of " << count << " entries runs past the end of the file\n";
    return E_FAIL;
  }
  // Any earlier entries are dropped before reading, and room for count entries is reserved.
  m_entries.SetSize(0);
  m_entries.Grow(static_cast<int32_t>(count));
  for (uint32_t i = 0; i < count; ++i) {
    ZSoundDescriptor* entry = nullptr;
    hr = stream->ReadInterface(reinterpret_cast<void**>(&entry), IID_ZSoundDescriptor);
    if (FAILED(hr)) {
      LogErrorStream() << "Sound bank entry " << static_cast<int>(i) << " is not a sound\n";
      return hr;
    }
    if (!entry) {
      LogErrorStream() << "Sound bank entry " << static_cast<int>(i) << " is missing\n";
      return E_FAIL;
    }
    m_entries.Add(entry);
    // The array takes its own reference, so the one ReadInterface returned is released, leaving
    // the array as the entry's only holder here.
    entry->Release();
    Claim(entry);
  }
  return stream->ReadString(m_name);
}

HRESULT ZSoundBank::Load(const char* fileName, ZSoundBank** out, IZStorage* /*storage*/) {
  if (!out) return E_POINTER;
  *out = nullptr;
  IZTypedObject* root = nullptr;
  HRESULT hr = ZuvLoadObject(fileName, &root);
  if (FAILED(hr)) return hr;
  if (!root) return E_FAIL;
  // The loaded root must be exactly this class. Otherwise its reference is released and the out
  // pointer stays null.
  if (root->GetClass() != &ZSoundBank::c_class) {
    LogErrorStream() << "'" << (fileName ? fileName : "") << "' is not a sound bank\n";
    root->Release();
    return E_FAIL;
  }
  *out = static_cast<ZSoundBank*>(root);
  // The loader's own success code is passed through.
  return hr;
}

HRESULT ZSoundBank::Save(ZSoundBank* bank, const char* fileName, IZStorage* storage) {
  if (!bank || !fileName) return E_INVALIDARG;
  if (!storage) storage = ZuvGetDefaultStorage();
  if (!storage) return E_FAIL;
  IZStream* raw = nullptr;
  HRESULT hr = storage->CreateStream(fileName, kZuvModeWrite | kZuvModeFlag4, &raw);
  if (FAILED(hr)) return hr;
  if (!raw) return E_FAIL;
  ZuvPtr<IZStream> stream;
  // The stream is handed to a smart pointer, so every return below releases it.
  stream.Attach(raw);
  ZuvPtr<IZObjectOutputStream> writer;
  if (FAILED(ZuvGetZuvmo()->CreateInstance(CLSID_ZBinaryObjectOut, IID_IZObjectOutputStream,
                                           reinterpret_cast<void**>(&writer))))
    return E_FAIL;
  hr = writer->SetStream(stream);
  // The bank is written as the archive's root object; its Write then supplies the payload.
  if (SUCCEEDED(hr)) hr = writer->WriteObject(bank);
  return hr;
}

bool ZSoundBank::AddEntry(ZSoundDescriptor* entry) {
  if (!entry) return false;
  m_entries.Add(entry);
  Claim(entry);
  return true;
}

bool ZSoundBank::Contains(const char* name) const {
  if (!name) return false;
  // Stops at the first entry whose name matches exactly.
  for (const auto& entry : m_entries)
    if (std::strcmp(entry->GetName(), name) == 0) return true;
  return false;
}

int32_t ZSoundBank::IndexOf(const char* name) const {
  if (!name) return 0;
  for (int32_t i = 0; i < m_entries.GetCount(); ++i)
    if (std::strcmp(m_entries[i]->GetName(), name) == 0) return i;
  // 0 comes back both for a match at the first entry and for no match at all, which is why callers
  // test Contains first.
  return 0;
}

ZSoundDescriptor* ZSoundBank::GetEntry(int32_t index) const {
  // Negative indexes are rejected together with those past the end.
  if (index < 0 || index >= m_entries.GetCount()) {
    LogErrorStream() << "Error sound index beyond limits of bank\n";
    return nullptr;
  }
  return m_entries[index];
}
