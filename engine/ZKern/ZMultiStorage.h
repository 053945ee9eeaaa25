// A storage that searches several storages in turn: the application makes
// its default storage a search path over the directory storage (and zip
// archives). Created by class id (CLSID_ZMultiStorage).
#pragma once

#include <cstdint>
#include <vector>

#include "IZStream.h"
#include "ZKernApi.h"
#include "ZuvObject.h"

inline constexpr CLSID CLSID_ZMultiStorage = ZuvGuid("41278E55-9D21-4E74-BEF8-02DA954A772F");
inline constexpr IID IID_IZMultiStorage = ZuvGuid("222DF7DD-02C8-4A05-8F31-415707A5E4DB");

struct IZMultiStorage : public IZStorage {
  // E_FAIL when the storage is null or already listed; else appends it
  // (one reference), 0.
  virtual HRESULT AddStorage(IZStorage* storage) = 0;
  // The same, but the storage goes first.
  virtual HRESULT InsertStorage(IZStorage* storage) = 0;
  virtual uint32_t GetStorageCount() = 0;
  // The storage at the index without a reference, or null.
  virtual IZStorage* GetStorage(uint32_t index) = 0;
  // E_FAIL when absent; else removes and releases it, 0.
  virtual HRESULT RemoveStorage(IZStorage* storage) = 0;
  virtual ZuvClass* GetClass() = 0;

 protected:
  ~IZMultiStorage() = default;
};

class ZKERN_API ZMultiStorage final : public ZuvObjectRootBase, public IZMultiStorage {
  ZUV_DECLARE_CLASS(ZMultiStorage)

  // CreateStream, OpenStream, CreateStorage and OpenStorage try each storage
  // in list order until one succeeds and return its result; when all fail,
  // the last failure. With no storage: E_FAIL and a null out pointer.
  HRESULT CreateStream(const char* name, uint32_t mode, IZStream** out) override;
  HRESULT OpenStream(const char* name, uint32_t mode, IZStream** out) override;
  HRESULT CreateStorage(const char* name, uint32_t mode, IZStorage** out) override;
  HRESULT OpenStorage(const char* name, uint32_t mode, IZStorage** out) override;
  // E_NOTIMPL.
  HRESULT EnumElements(IZEnumElements** out) override;
  HRESULT Stat(ZStreamStats* stats) override;

  HRESULT AddStorage(IZStorage* storage) override;
  HRESULT InsertStorage(IZStorage* storage) override;
  uint32_t GetStorageCount() override { return static_cast<uint32_t>(m_storages.size()); }
  IZStorage* GetStorage(uint32_t index) override;
  HRESULT RemoveStorage(IZStorage* storage) override;
  ZuvClass* GetClass() override { return &c_class; }

 private:
  ZMultiStorage() = default;
  ~ZMultiStorage();
  template <class Out, class Operation>
  HRESULT Forward(Out** out, Operation operation);
  bool Contains(IZStorage* storage) const;

  std::vector<IZStorage*> m_storages;
};
