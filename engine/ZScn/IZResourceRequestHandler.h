// The resource manager's request handler: loads what the manager does not
// hold yet. The manager creates ZResourceRequestHandler by class id and a
// program may set its own handler instead (SetRequestHandler).
#pragma once

#include "IZTypedObject.h"
#include "ZuvGuid.h"
#include "win/types.h"

class ZImage;
class ZuvClass;

inline constexpr CLSID CLSID_ZResourceRequestHandler =
    ZuvGuid("0EFC5697-124E-4F3C-89AA-E5E47B6B2A6B");
inline constexpr IID IID_IZResourceRequestHandler = ZuvGuid("4216712C-7989-4F11-B65B-1F06EDE0B641");

struct IZResourceRequestHandler : public IUnknown {
  // A new image read from the file (*out holds one reference for the
  // caller), named after the uri. *out is null on failure.
  virtual HRESULT LoadImage(const char* uri, ZImage** out) = 0;
  // A new graph read from the file (*out holds one reference for the
  // caller): the text scene loader's graph set. *out is null on failure.
  virtual HRESULT LoadGraph(const char* uri, IZTypedObject** out) = 0;
  // Not supported: *out null, E_NOTIMPL. The manager never calls it.
  virtual HRESULT LoadResource(const char* uri, IZTypedObject** out) = 0;
  virtual ZuvClass* GetClass() = 0;

 protected:
  ~IZResourceRequestHandler() = default;
};
