// A stand-in for the resource manager's request handler, set with
// SetRequestHandler. It keeps the real handler's reference rules
// (IZResourceRequestHandler.h): what LoadImage and LoadGraph put in *out
// carries one reference for the caller, and a failure leaves *out null.
// It answers from a table of objects offered by name (as the files of a
// folder), records every name asked for, and answers 0x90000004 (file
// cannot be opened) for a name it was not offered.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "IZResourceRequestHandler.h"
#include "ZuvPtr.h"

class RequestHandlerDouble final : public IZResourceRequestHandler {
 public:
  ~RequestHandlerDouble() = default;

  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return static_cast<ULONG>(m_refs++); }
  ULONG Release() override { return static_cast<ULONG>(--m_refs); }

  // The offered image; E_FAIL for an object of another class.
  HRESULT LoadImage(const char* uri, ZImage** out) override;
  // The offered object, whatever its class.
  HRESULT LoadGraph(const char* uri, IZTypedObject** out) override;
  HRESULT LoadResource(const char* uri, IZTypedObject** out) override;
  ZuvClass* GetClass() override { return nullptr; }

  // Holds one reference to the object, found by the name.
  void Offer(const std::string& name, IZTypedObject* object) { m_offered[name] = object; }

  std::vector<std::string> m_asked;
  int32_t m_refs = 0;

 private:
  // The offered object with a reference for the caller, or null.
  IZTypedObject* Find(const char* uri);

  std::map<std::string, ZuvPtr<IZTypedObject>> m_offered;
};
