// The music objects the loader makes: segments, styles and the objects the
// system only holds (collections, audio-path configurations, audio paths,
// the DirectMusic object).
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "WaveFile.h"
#include "win/dmusic.h"

namespace zwin::dmusic {

// A GUID as a key of ordered maps.
inline std::string GuidKey(REFGUID guid) {
  return std::string(reinterpret_cast<const char*>(&guid), sizeof(GUID));
}

// Reference counting shared by every object; QueryInterface is each class's.
template <class... Interfaces>
class ComObject : public Interfaces... {
 public:
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  virtual ~ComObject() = default;
  // Hands out `self` (one of this object's interfaces) with a reference.
  HRESULT Give(void* self, void** ppv) {
    *ppv = self;
    AddRef();
    return S_OK;
  }

 private:
  std::atomic<ULONG> refs_{1};
};

class Segment final : public ComObject<IDirectMusicSegment8> {
 public:
  explicit Segment(std::shared_ptr<const SegmentData> data) : data_(std::move(data)) {}
  const std::shared_ptr<const SegmentData>& Data() const { return data_; }
  // Our segment behind an interface pointer, or null.
  static Segment* From(IUnknown* object);

  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  HRESULT Download(IUnknown* audioPath) override;
  HRESULT Unload(IUnknown* audioPath) override;

 private:
  std::shared_ptr<const SegmentData> data_;
};

class Style final : public ComObject<IDirectMusicStyle8> {
 public:
  explicit Style(std::string name) : name_(std::move(name)) {}
  // Takes over one reference to the segment.
  void AddMotif(std::u16string name, Segment* segment);

  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  HRESULT EnumMotif(DWORD index, WCHAR* name) override;
  HRESULT GetMotif(WCHAR* name, IDirectMusicSegment** segment) override;

 private:
  ~Style() override;
  std::string name_;
  std::vector<std::pair<std::u16string, Segment*>> motifs_;
};

// An object answering one interface id besides IUnknown, with nothing to do.
template <class Interface>
class Holder final : public ComObject<Interface> {
 public:
  explicit Holder(const IID& iid) : iid_(iid) {}
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid != IID_IUnknown && riid != iid_) return E_NOINTERFACE;
    return this->Give(static_cast<Interface*>(this), ppv);
  }

 private:
  IID iid_;
};

struct AudioPathConfig : IUnknown {
 protected:
  ~AudioPathConfig() = default;
};

// The id our audio-path configuration objects answer besides IUnknown.
extern const IID kAudioPathConfigId;

inline IUnknown* NewAudioPathConfig() { return new Holder<AudioPathConfig>(kAudioPathConfigId); }
inline IDirectMusicCollection* NewCollection() {
  return new Holder<IDirectMusicCollection>(IID_IDirectMusicCollection);
}
inline IDirectMusicAudioPath* NewAudioPath() {
  return new Holder<IDirectMusicAudioPath>(IID_IDirectMusicAudioPath);
}
inline IDirectMusic* NewDirectMusic() { return new Holder<IDirectMusic>(IID_IDirectMusic); }

}  // namespace zwin::dmusic
