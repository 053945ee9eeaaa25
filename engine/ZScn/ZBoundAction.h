// ZBoundAction: computes bounding volumes bottom-up. Applied to a node it
// brings every dynamic node's Bounds sphere and every dynamic geometry's
// BoundBox up to date and leaves the root's sphere and box in the action.
// A node or geometry whose BoundMode is static is trusted without
// measuring; the freeze mask makes the action switch what it measures to
// static as it goes (bit 0 geometry sets, bit 1 shapes, bit 3 interior
// nodes and groups), so static scenery is measured once.
//
// A node's Bounds is in the frame of the node's parent: a group with a
// ZMatrix core holds its children's sphere transformed by the matrix.
// Results flow through the action's current sphere and box, which
// SetBoundSphere and SetBoundBox keep consistent.
#pragma once

#include "ZAction.h"
#include "ZDefaultTraversal.h"
#include "ZScnActionOperations.h"
#include "ZBoundBox.h"
#include "ZBoundSphere.h"
#include "ZMatrix43.h"
#include "ZScnContainer.h"

inline constexpr CLSID CLSID_ZBoundAction = ZuvGuid("E485FC77-D29A-4FEB-A712-3A9DF45662AC");
inline constexpr IID IID_IZBoundAction = ZuvGuid("360229CC-7C50-41FE-97C0-D90BD71B1EDC");

// Freeze mask bits.
enum : uint32_t {
  kBoundFreezeGeometry = 1,
  kBoundFreezeShapes = 2,
  kBoundFreezeNodes = 8,
};

struct IZBoundAction : public IZAction {
  virtual HRESULT SetFreezeMask(uint32_t mask) = 0;
  virtual uint32_t GetFreezeMask() = 0;
  virtual const ZBoundSphere* GetBoundSphere() = 0;
  // Sets the sphere and the box around it. 0.
  virtual HRESULT SetBoundSphere(const ZBoundSphere* sphere) = 0;
  virtual const ZBoundBox* GetBoundBox() = 0;
  // Sets the box and the sphere around it. 0.
  virtual HRESULT SetBoundBox(const ZBoundBox* box) = 0;
  // The current sphere becomes the given one transformed. 0.
  virtual HRESULT TransformBoundSphere(const ZBoundSphere* sphere, const ZMatrix43* matrix) = 0;

 protected:
  ~IZBoundAction() = default;
};

class ZSCN_API ZBoundAction final : public ZAction, public IZBoundAction {
  ZUV_DECLARE_ACTION_CLASS(ZBoundAction)

  ZSCN_ACTION_OPERATIONS_OF_ZACTION()
  HRESULT Apply(ZContainer* container) override;
  // Empties the current sphere and box. 0.
  HRESULT PreApply(ZContainer* container) override;
  HRESULT PostApply(ZContainer* container) override;

  HRESULT SetFreezeMask(uint32_t mask) override;
  uint32_t GetFreezeMask() override;
  const ZBoundSphere* GetBoundSphere() override;
  HRESULT SetBoundSphere(const ZBoundSphere* sphere) override;
  const ZBoundBox* GetBoundBox() override;
  HRESULT SetBoundBox(const ZBoundBox* box) override;
  HRESULT TransformBoundSphere(const ZBoundSphere* sphere, const ZMatrix43* matrix) override;

 private:
  ZBoundAction() = default;
  ~ZBoundAction() override = default;

  ZBoundSphere m_sphere = ZBoundSphere::Empty;
  ZBoundBox m_box = ZBoundBox::Empty;
  uint32_t m_freezeMask = 0;
};

// The handlers of "ZBoundAction_Methods".
ZSCN_API HRESULT ZuvBoundShape(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvBoundInteriorNode(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvBoundGeoSet(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvBoundDataStream(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvBoundCoord3fSet(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvBoundGroup(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvBoundCore(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvBoundMatrix(ZActionBase* action, ZContainer* container);
