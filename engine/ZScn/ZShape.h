// Shapes: leaves that draw one geometry with one shader; the traversal
// visits Shader, then Geometry. A skin shape's geometry is deformed by the
// bones it lists.
//
//   ZNode > ZShape > ZSkinShape
//
// Flags bits 1 and 2 hold the shape's transparency mode (0 opaque,
// 1 blended, 2 alpha-tested); the cull-sort action sends mode 1 to the
// transparent bin and every other mode to the opaque bin. The other bits
// have no meaning in the engine and are stored as they are.
//
// Change from the plain design: a skin shape's Bones are declared as
// references that lead back up the graph (kZFieldFlagBackReference: nothing
// descends them), so that the archive reader keeps a skin shape placed under
// one of its own bones whole rather than cutting the bone away as a loop;
// their array is of the kind kZMFBackContainer from the start, so that such
// a loop, loaded, copied or made by a program, is collected once nothing
// outside holds it (ZContainerLoops).
#pragma once

#include "ZGeometry.h"
#include "ZShader.h"
#include "ZSkin.h"

inline constexpr CLSID CLSID_ZShape = ZuvGuid("F39F012E-DE00-451B-9B10-CB09402F24B4");
inline constexpr CLSID CLSID_ZSkinShape = ZuvGuid("C8ABC4B3-92A0-4E04-B537-F7C3A403FF5A");

class ZSCN_API ZShape : public ZNode {
  ZUV_DECLARE_CONTAINER(ZShape)
  ZUV_VALUE_ACCESSORS(uint32_t, Flags)
  ZUV_CTR_ACCESSORS(ZShader, Shader)
  ZUV_CTR_ACCESSORS(ZGeometry, Geometry)

 public:
  uint32_t GetTransparencyMode() const { return ZuvGetTransparencyMode(m_Flags); }

 protected:
  explicit ZShape(uint16_t classIndex) : ZNode(classIndex) {}

  uint32_t m_Flags = 0;
  ZCtrField<ZShader> m_Shader;
  ZCtrField<ZGeometry> m_Geometry;
};

class ZSCN_API ZSkinShape : public ZShape {
  ZUV_DECLARE_CONTAINER(ZSkinShape)

 public:
  ZMField<ZBone*> m_Bones{kZMFBackContainer};

 protected:
  explicit ZSkinShape(uint16_t classIndex) : ZShape(classIndex) {}
};
