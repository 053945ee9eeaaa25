// ZInternalSampleData: the raw sample bytes of one or more ZSampleData
// entries (samples that share their data share one of these). Stored in the
// bank archive as its size and its bytes.
#pragma once

#include <cstdint>
#include <memory>

#include "IZTypedObject.h"
#include "ZAudioApi.h"
#include "ZuvObject.h"

inline constexpr CLSID CLSID_ZInternalSampleData = ZuvGuid("E175CBDF-954D-4B70-8186-9F9444DC71A8");
inline constexpr IID IID_IZInternalSampleData = ZuvGuid("0342C2E6-389B-47E1-AD38-5906B211269B");

struct IZInternalSampleData : public IZTypedObject {
  virtual uint32_t GetSize() = 0;
  virtual const uint8_t* GetData() = 0;
  // Frees the old block; copies `size` bytes of `source` into a new block,
  // or holds no block when the source is null. 0, or E_OUTOFMEMORY.
  virtual HRESULT SetData(uint32_t size, const void* source) = 0;

 protected:
  ~IZInternalSampleData() = default;
};

class ZAUDIO_API ZInternalSampleData final : public ZuvObjectRootBase, public IZInternalSampleData {
  ZUV_DECLARE_CLASS(ZInternalSampleData)

  ZuvClass* GetClass() override { return &c_class; }
  HRESULT Write(IZObjectOutputStream* stream) override;
  // Refuses a size larger than what is left of the archive.
  HRESULT Read(IZObjectInputStream* stream) override;
  uint32_t GetSize() override { return m_size; }
  const uint8_t* GetData() override { return m_data.get(); }
  HRESULT SetData(uint32_t size, const void* source) override;

 private:
  ZInternalSampleData() = default;
  ~ZInternalSampleData() = default;

  uint32_t m_size = 0;
  std::unique_ptr<uint8_t[]> m_data;
};
