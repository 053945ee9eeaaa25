/*
 * Implements segments, which pass downloads to the performance they are given, and styles, which
 * own their motif segments and find them by name.
 */
#include "Objects.h"

#include "Performance.h"
#include "Text.h"

namespace zwin::dmusic {

// An id of our own: configurations are only ever handed to CreateAudioPath.
extern const IID kAudioPathConfigId = {0x5A0B7C11, 0x2E44, 0x4C1B,
                                       {0x9A, 0x6D, 0x21, 0x3F, 0x80, 0x55, 0x1C, 0x07}};

// Cross-casts from any interface pointer; null and objects of other classes give null.
Segment* Segment::From(IUnknown* object) {
  return object ? dynamic_cast<Segment*>(object) : nullptr;
}

HRESULT Segment::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (riid != IID_IUnknown && riid != IID_IDirectMusicSegment && riid != IID_IDirectMusicSegment8)
    return E_NOINTERFACE;
  return Give(static_cast<IDirectMusicSegment8*>(this), ppv);
}

// The audio path argument must be this library's performance; anything else gives E_INVALIDARG.
HRESULT Segment::Download(IUnknown* audioPath) {
  Performance* performance = Performance::From(audioPath);
  return performance ? performance->Download(*this) : E_INVALIDARG;
}

HRESULT Segment::Unload(IUnknown* audioPath) {
  Performance* performance = Performance::From(audioPath);
  return performance ? performance->Unload(*this) : E_INVALIDARG;
}

void Style::AddMotif(std::u16string name, Segment* segment) {
  motifs_.emplace_back(std::move(name), segment);
}

// Releases the one reference AddMotif took over for each motif.
Style::~Style() {
  for (auto& m : motifs_) m.second->Release();
}

HRESULT Style::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (riid != IID_IUnknown && riid != IID_IDirectMusicStyle8) return E_NOINTERFACE;
  return Give(static_cast<IDirectMusicStyle8*>(this), ppv);
}

HRESULT Style::EnumMotif(DWORD index, WCHAR* name) {
  if (!name) return E_POINTER;
  // An index past the end gives S_FALSE, which ends an enumeration.
  if (index >= motifs_.size()) return S_FALSE;
  CopyName(motifs_[index].first, name, DMUS_MAX_NAME);
  return S_OK;
}

HRESULT Style::GetMotif(WCHAR* name, IDirectMusicSegment** segment) {
  if (!name || !segment) return E_POINTER;
  *segment = nullptr;
  std::u16string wanted;
  // Reads at most DMUS_MAX_NAME units or up to the first null, so an unterminated buffer is not
  // read further.
  for (size_t i = 0; i < DMUS_MAX_NAME && name[i]; ++i) wanted += name[i];
  for (auto& m : motifs_) {
    if (m.first == wanted) {
      // The match is exact, and the caller gets its own reference.
      m.second->AddRef();
      *segment = m.second;
      return S_OK;
    }
  }
  // With no match, *segment stays null.
  return S_FALSE;
}

}  // namespace zwin::dmusic
