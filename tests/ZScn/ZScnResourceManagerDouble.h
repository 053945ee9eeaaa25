// A stand-in for the resource manager, registered as the object manager's
// singleton under CLSID_ZResourceManager for the life of a fixture: it
// answers Load, LoadImage and LoadGraph from a table of named containers
// (recording every name asked for), and ShareGraph with the first kept
// container of the same class whose fields are all equal.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "IZResourceManager.h"
#include "ZContainer.h"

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
  HRESULT LoadGraph(const char* uri, ZContainer** out) override;
  HRESULT Load(const char* uri, ZContainer** out) override;
  ZContainer* ShareGraph(ZContainer* graph) override;
  HRESULT Collect() override { return S_OK; }
  ZuvClass* GetClass() override { return nullptr; }

  // Keeps the container (one reference) under the name.
  void Put(const std::string& name, ZContainer* resource);
  // Keeps any typed object, as an archive may hold one of any class; Load
  // hands it out at its own address, as the manager's loaders do.
  void PutObject(const std::string& name, IZTypedObject* resource);

  std::vector<std::string> m_asked;  // every name Load/LoadImage/LoadGraph got
  HRESULT m_failure = S_OK;          // when negative, every load answers it
  int32_t m_refs = 0;

 private:
  std::map<std::string, IZTypedObject*> m_resources;
  std::vector<ZContainer*> m_shared;
};

// Registers a double for each test and takes it away afterwards.
class WithResourceManager : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  ResourceManagerDouble m_resources;
};
