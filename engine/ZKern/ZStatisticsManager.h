// The statistics manager of the debug browser: a registered singleton with
// no operations of its own in this system.
#pragma once

#include "ZKernApi.h"
#include "ZuvObject.h"

inline constexpr CLSID CLSID_ZStatisticsManager = ZuvGuid("BC06139E-3A84-4DB5-A3C4-CB77421B9948");
inline constexpr IID IID_IZStatisticsManager = ZuvGuid("417C8085-E518-4B6A-B326-75C91A30F925");

struct IZStatisticsManager : public IUnknown {
  virtual ZuvClass* GetClass() const = 0;

 protected:
  ~IZStatisticsManager() = default;
};

class ZKERN_API ZStatisticsManager final : public ZuvObjectRootBase, public IZStatisticsManager {
  ZUV_DECLARE_SINGLETON_CLASS(ZStatisticsManager)

  ZuvClass* GetClass() const override { return &c_class; }

 private:
  ZStatisticsManager() = default;
  ~ZStatisticsManager() = default;
};
