// IZActionSettings: the settings interface that several actions answer
// besides their own. SetContext hands the action an object it keeps a
// reference to (none of the traversals use it); GetContext returns it
// without a reference. The flags are a 32-bit value whose meaning each
// action defines; an action without flags answers E_NOTIMPL and 0.
#pragma once

#include <cstdint>

#include "ZuvGuid.h"
#include "win/types.h"

inline constexpr IID IID_IZActionSettings = ZuvGuid("7EBF00C3-360C-4E06-A7D9-44BFF71B3587");

struct IZActionSettings : public IUnknown {
  virtual HRESULT SetContext(IUnknown* context) = 0;
  virtual IUnknown* GetContext() = 0;
  virtual HRESULT SetFlags(uint32_t flags) = 0;
  virtual uint32_t GetFlags() = 0;

 protected:
  ~IZActionSettings() = default;
};
