// ZUpdateAction: the scene library's per-frame update pass. Its table makes
// every container a no-op except transforms, which rebuild their matrices
// when their components changed: applying it to a transform brings Matrix
// up to date; applying it to anything else does nothing and visits nothing.
#pragma once

#include "ZScnActionOperations.h"
#include "ZScnApi.h"

inline constexpr CLSID CLSID_ZUpdateAction = ZuvGuid("4FA3D4D6-E7C0-4B40-BFCB-F2022C511B18");
inline constexpr IID IID_IZUpdateAction = ZuvGuid("60F9761D-7137-487C-84AA-93A16705F2C1");

struct IZUpdateAction : public IZAction {
 protected:
  ~IZUpdateAction() = default;
};

class ZSCN_API ZUpdateAction : public ZAction, public IZUpdateAction {
  ZUV_DECLARE_ACTION_CLASS(ZUpdateAction)
  ZSCN_ACTION_OPERATIONS_OF_ZACTION()
  ZSCN_ACTION_APPLY_OF_ZACTION()
  HRESULT PreApply(ZContainer*) override { return S_OK; }
  HRESULT PostApply(ZContainer*) override { return S_OK; }

 protected:
  ZUpdateAction() = default;
  ~ZUpdateAction() override;
};
