// ZFrustumCullAction: holds a set of planes and two 4x3 matrices for a
// culling pass but binds no handlers of its own: applied to a graph it
// walks it exactly as the default traversal does. The frame's culling is
// the cull-sort action's (ZCullSortAction.h).
#pragma once

#include <vector>

#include "ZAction.h"
#include "ZDefaultTraversal.h"
#include "ZScnActionOperations.h"
#include "ZMatrix43.h"
#include "ZPlane.h"
#include "ZScnContainer.h"

inline constexpr CLSID CLSID_ZFrustumCullAction = ZuvGuid("9FA75D7B-BC27-441C-B336-A1AE197A2EC7");
inline constexpr IID IID_IZFrustumCullAction = ZuvGuid("4D6372D6-849E-41C7-84A5-6C80DB9BE683");

struct IZFrustumCullAction : public IZAction {
  // The cull object (nothing sets it: always null).
  virtual IUnknown* GetCullObject() = 0;
  virtual ZMatrix43* GetBaseMatrix() = 0;
  virtual HRESULT SetBaseMatrix(const ZMatrix43* matrix) = 0;
  // Replaces the plane list with the count planes. 0; E_POINTER for null
  // planes with a count.
  virtual HRESULT SetPlanes(const ZPlane* planes, uint32_t count) = 0;
  virtual ZMatrix43* GetCurrentMatrix() = 0;
  virtual HRESULT SetCurrentMatrix(const ZMatrix43* matrix) = 0;
  // Does nothing. 0.
  virtual HRESULT Reserved(void* argument) = 0;

 protected:
  ~IZFrustumCullAction() = default;
};

class ZSCN_API ZFrustumCullAction final : public ZAction, public IZFrustumCullAction {
  ZUV_DECLARE_ACTION_CLASS(ZFrustumCullAction)

  ZSCN_ACTION_OPERATIONS_OF_ZACTION()
  HRESULT Apply(ZContainer* container) override { return ZAction::Apply(container); }
  // The current matrix becomes the base matrix. 0.
  HRESULT PreApply(ZContainer* container) override;
  HRESULT PostApply(ZContainer* container) override;

  IUnknown* GetCullObject() override;
  ZMatrix43* GetBaseMatrix() override;
  HRESULT SetBaseMatrix(const ZMatrix43* matrix) override;
  HRESULT SetPlanes(const ZPlane* planes, uint32_t count) override;
  ZMatrix43* GetCurrentMatrix() override;
  HRESULT SetCurrentMatrix(const ZMatrix43* matrix) override;
  HRESULT Reserved(void* argument) override;

  const std::vector<ZPlane>& GetPlanes() const { return m_planes; }

 private:
  ZFrustumCullAction() = default;
  ~ZFrustumCullAction() override;

  IUnknown* m_pCullObject = nullptr;
  ZMatrix43 m_baseMatrix = ZMatrix43::Identity;
  ZMatrix43 m_currentMatrix = ZMatrix43::Identity;
  std::vector<ZPlane> m_planes;
};
