// ZCalculateNormalsAction: visits the geometry sets of a graph. With its
// flags at 0 it drops the NormalSet of every geometry set it reaches (the
// normal set itself is only released); with any other value, as after
// construction (1), it changes nothing. No normals are computed.
#pragma once

#include "ZScnApi.h"
#include "ZScnSettingsAction.h"

inline constexpr CLSID CLSID_ZCalculateNormalsAction =
    ZuvGuid("13F2328C-4B85-477C-8325-A7B1FEDB10C5");
inline constexpr IID IID_IZCalculateNormalsAction = ZuvGuid("9547C12D-FEC4-4199-9532-C2322F42DA25");

struct IZCalculateNormalsAction : public IZAction {
  // Keeps a reference to the object (the walk does not use it); 0.
  virtual HRESULT SetContext(IUnknown* context) = 0;
  // The object, no reference added.
  virtual IUnknown* GetContext() = 0;
  // 0 drops normal sets, anything else keeps them; 0.
  virtual HRESULT SetFlags(uint32_t flags) = 0;
  virtual uint32_t GetFlags() = 0;

 protected:
  ~IZCalculateNormalsAction() = default;
};

class ZSCN_API ZCalculateNormalsAction
    : public ZScnSettingsAction<IZCalculateNormalsAction> {
  ZUV_DECLARE_ACTION_CLASS(ZCalculateNormalsAction)

 protected:
  ZCalculateNormalsAction() : ZScnSettingsAction(1) {}
  ~ZCalculateNormalsAction() override;
};

ZSCN_API HRESULT ZuvCalculateNormalsGeoSet(ZActionBase* action, ZContainer* container);
