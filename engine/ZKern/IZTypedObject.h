// The interface of every persistent engine object: its class record, and
// the writing and reading of its own payload through the object archive
// streams.
#pragma once

#include "ZuvGuid.h"
#include "win/types.h"

class ZuvClass;
struct IZObjectInputStream;
struct IZObjectOutputStream;

inline constexpr IID IID_IZTypedObject = ZuvGuid("B8A4F27C-A0F4-48C6-8FAD-9431E711FE9D");

struct IZTypedObject : public IUnknown {
  virtual ZuvClass* GetClass() = 0;
  virtual HRESULT Write(IZObjectOutputStream* stream) = 0;
  virtual HRESULT Read(IZObjectInputStream* stream) = 0;

 protected:
  ~IZTypedObject() = default;
};
