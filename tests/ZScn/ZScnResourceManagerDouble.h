// A stand-in for the resource manager, registered as the object manager's
// singleton under CLSID_ZResourceManager for the life of a fixture. It
// keeps the real manager's reference rules (ZResourceManager.h): every
// object Load, LoadImage and LoadGraph put in *out carries one reference
// for the caller, cached or fresh; a failure leaves *out null and caches
// nothing; ShareGraph adds no reference for the caller and hands an object
// already shared back unchanged. It answers loads from its table of named
// objects (recording every name asked for); an object offered with Offer
// joins the table on its first load, as a file the real manager loads
// does. ShareGraph keeps the first kept container of the same class whose
// fields are all equal (the real manager asks the compare action).
#pragma once

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "IZResourceManager.h"
#include "ZContainer.h"
#include "ZuvPtr.h"

class ResourceManagerDouble final : public IZResourceManager {
 public:
  ~ResourceManagerDouble();

  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return static_cast<ULONG>(m_refs++); }
  ULONG Release() override { return static_cast<ULONG>(--m_refs); }

  HRESULT SetRequestHandler(IZResourceRequestHandler*) override { return E_NOTIMPL; }
  HRESULT AddImage(const char* name, ZImage* image) override;
  HRESULT AddGraph(const char* name, ZContainer* graph) override;
  HRESULT LoadImage(const char* uri, ZImage** out) override;
  HRESULT LoadGraph(const char* uri, IZTypedObject** out) override;
  HRESULT Load(const char* uri, IZTypedObject** out) override;
  ZContainer* ShareGraph(ZContainer* graph) override;
  HRESULT Collect() override { return S_OK; }
  ZuvClass* GetClass() override { return nullptr; }

  // Keeps the container (one reference) in the table under the name.
  void Put(const std::string& name, ZContainer* resource);
  // Keeps any typed object, as an archive may hold one of any class.
  void PutObject(const std::string& name, IZTypedObject* resource);
  // What a load of the name finds when the table does not hold it yet (a
  // file's content, one reference held); it joins the table, which takes a
  // reference of its own, on its first load.
  void Offer(const std::string& name, IZTypedObject* resource);

  uint32_t GetCachedCount() const { return static_cast<uint32_t>(m_resources.size()); }
  uint32_t GetSharedGraphCount() const { return static_cast<uint32_t>(m_shared.size()); }

  std::vector<std::string> m_asked;  // every name Load/LoadImage/LoadGraph got
  HRESULT m_failure = S_OK;          // when negative, every load answers it
  int32_t m_refs = 0;

 private:
  std::map<std::string, IZTypedObject*> m_resources;  // one reference each
  std::map<std::string, IZTypedObject*> m_offered;    // one reference each
  std::vector<ZContainer*> m_shared;                  // one reference each
};

// Registers a double for each test in place of the real manager, which
// is registered again afterwards.
class WithResourceManager : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  ResourceManagerDouble m_resources;

 private:
  ZuvPtr<IUnknown> m_real;
};
