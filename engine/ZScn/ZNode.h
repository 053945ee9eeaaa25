// The nodes of the scene tree: ZNode, the base of every node; interior nodes
// that hold children; groups that hand their children to a core; proxies,
// display lists and scene cameras.
//
//   ZContainer > ZNode > ZInteriorNode > ZGroup
//   ZNode > ZProxy, ZDisplayList, ZSceneCamera
#pragma once

#include "ZCore.h"
#include "ZScnContainer.h"

inline constexpr CLSID CLSID_ZNode = ZuvGuid("BF1E8B2B-025D-4EB2-B937-05575E5771D3");
inline constexpr CLSID CLSID_ZInteriorNode = ZuvGuid("8BE307A9-B705-4753-9D80-55F01B2122F8");
inline constexpr CLSID CLSID_ZGroup = ZuvGuid("DED0CDAE-4DB7-42E2-84A7-8BC056730BA7");
inline constexpr CLSID CLSID_ZProxy = ZuvGuid("3F53286E-6847-46D1-A9D3-5BE9E91D3A15");
inline constexpr CLSID CLSID_ZDisplayList = ZuvGuid("79CFC642-E57F-469B-8C47-8A7EA890A8EE");
inline constexpr CLSID CLSID_ZSceneCamera = ZuvGuid("1EB62FEE-6ADD-4105-81FC-65F0E70542BB");

// Whether the bound action recomputes a bound each time it runs (dynamic)
// or keeps the stored one (static). Nodes and geometry share it.
enum UpdateMode : uint32_t { kUpdateModeStatic = 0, kUpdateModeDynamic = 1 };
extern ZSCN_API const ZEnumDescription c_UpdateMode;

class ZSCN_API ZNode : public ZContainer {
  ZUV_DECLARE_CONTAINER(ZNode)
  ZUV_REF_ACCESSORS(ZBoundSphere, Bounds)
  ZUV_VALUE_ACCESSORS(UpdateMode, BoundMode)
  ZUV_REF_ACCESSORS(ZString, Name)

 protected:
  explicit ZNode(uint16_t classIndex) : ZContainer(classIndex) {}

  ZBoundSphere m_Bounds = ZBoundSphere::Empty;
  UpdateMode m_BoundMode = kUpdateModeDynamic;
  ZString m_Name;
};

// A node with children, visited in order.
class ZSCN_API ZInteriorNode : public ZNode {
  ZUV_DECLARE_CONTAINER(ZInteriorNode)

 public:
  // Edited with the array-field functions (ZMField.h).
  ZMField<ZNode*> m_Children;

 protected:
  explicit ZInteriorNode(uint16_t classIndex) : ZNode(classIndex) {}
};

// An interior node whose optional core decides how its children are
// visited; without a core it behaves as an interior node.
class ZSCN_API ZGroup : public ZInteriorNode {
  ZUV_DECLARE_CONTAINER(ZGroup)
  ZUV_CTR_ACCESSORS(ZCore, Core)

 protected:
  explicit ZGroup(uint16_t classIndex) : ZInteriorNode(classIndex) {}

  ZCtrField<ZCore> m_Core;
};

// A node without fields of its own that the gather-scene action reports.
class ZSCN_API ZProxy : public ZNode {
  ZUV_DECLARE_CONTAINER(ZProxy)

 protected:
  explicit ZProxy(uint16_t classIndex) : ZNode(classIndex) {}
};

// A flat list of containers held as plain pointers (no references), visited
// in order. The cull-sort action builds its draw list as one.
class ZSCN_API ZDisplayList : public ZNode {
  ZUV_DECLARE_CONTAINER(ZDisplayList)

 public:
  ZMField<void*> m_Children;

 protected:
  explicit ZDisplayList(uint16_t classIndex) : ZNode(classIndex) {}
};

// A camera placed in the scene (the gather-scene action reports it).
class ZSCN_API ZSceneCamera : public ZNode {
  ZUV_DECLARE_CONTAINER(ZSceneCamera)
  ZUV_VALUE_ACCESSORS(float, FocalLength)
  ZUV_VALUE_ACCESSORS(float, NearClip)
  ZUV_VALUE_ACCESSORS(float, FarClip)
  ZUV_REF_ACCESSORS(ZVector2, Aperture)

 protected:
  explicit ZSceneCamera(uint16_t classIndex) : ZNode(classIndex) {}

  float m_FocalLength = 0;
  float m_NearClip = 0;
  float m_FarClip = 0;
  ZVector2 m_Aperture{0, 0};
};
