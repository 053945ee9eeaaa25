// The log manager: a singleton with sixteen slots, each of which can hold a
// named in-memory log (a log buffer of 32768 bytes without a target).
//
//   IZLogManager* logs = ZLogManager::GetManager();
//   IZStream* stream = nullptr;
//   if (SUCCEEDED(logs->CreateStream(3, "net", &stream))) { ...; stream->Release(); }
#pragma once

#include <cstdint>

#include "IZStream.h"
#include "ZKernApi.h"
#include "ZPublisher.h"
#include "ZString.h"
#include "ZuvObject.h"

class ZLogBufferStream;

inline constexpr CLSID CLSID_ZLogManager = ZuvGuid("5A3EFD4A-7F51-4F1E-AAB7-8F363024750A");
inline constexpr IID IID_IZLogManager = ZuvGuid("C8BA268A-F070-47B6-962F-E92152593998");

struct IZLogManager : public IUnknown {
  // The number of slots: 16.
  virtual uint32_t GetCount() = 0;
  // The slot's stream without a new reference; null for an empty slot or
  // an index of 16 or more.
  virtual IZStream* GetStream(uint32_t index) = 0;
  // A new log buffer in the slot, named, handed out with a reference (*out
  // may be null to keep none for the caller). E_FAIL for an index of 16 or
  // more or a slot that is taken.
  virtual HRESULT CreateStream(uint32_t index, const char* name, IZStream** out) = 0;

 protected:
  ~IZLogManager() = default;
};

class ZKERN_API ZLogManager final : public ZuvObjectRootBase,
                                    public IZLogManager,
                                    public IZPublisher {
  ZUV_DECLARE_SINGLETON_CLASS(ZLogManager)

  static constexpr uint32_t kSlots = 16;

  uint32_t GetCount() override { return kSlots; }
  IZStream* GetStream(uint32_t index) override;
  HRESULT CreateStream(uint32_t index, const char* name, IZStream** out) override;
  // The slot's name ("" for an empty slot or a bad index).
  const char* GetName(uint32_t index) const;

  // IZPublisher: no pages of its own.
  HRESULT HandleRequest(const char* request, IZStream* out) override;
  const ZPublisherInfo* GetPublisherInfo() const override;

  // The running engine's manager (created on first use), or null while no
  // object manager exists.
  static IZLogManager* GetManager();

 private:
  ZLogManager() = default;
  ~ZLogManager();

  struct Slot {
    ZString name;
    ZLogBufferStream* stream = nullptr;
  };
  Slot m_slots[kSlots];
};
