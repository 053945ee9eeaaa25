// Simple shaders: a fixed list of texture stages and render attributes that
// the draw action applies as they are. A texture font is a simple shader
// that also carries a cell rectangle per character.
//
//   ZShader > ZSimpleShader > ZTexFont
#pragma once

#include "ZAttribute.h"
#include "ZShader.h"
#include "ZTextureStage.h"

inline constexpr CLSID CLSID_ZSimpleShader = ZuvGuid("21BE2651-4990-41C0-A528-E1562E8F1FD0");
inline constexpr CLSID CLSID_ZTexFont = ZuvGuid("1AFF34EE-AE4F-45B3-A669-E60BFEFEB727");

class ZSCN_API ZSimpleShader : public ZShader {
  ZUV_DECLARE_CONTAINER(ZSimpleShader)

 public:
  ZMField<ZTextureStage*> m_TextureStages;
  ZMField<ZAttribute*> m_Attributes;

  // Puts the attribute in place of the first element of Attributes whose
  // class is the attribute's class or derives from it, and returns true;
  // without such an element appends it and returns false. A null attribute
  // changes nothing (false).
  bool ReplaceAttributes(ZAttribute* attribute);
  // The index of the first element of Attributes whose class is the given
  // class or derives from it, else -1.
  int FindAttributeOfType(ZContainerClass* attributeClass) const;

 protected:
  explicit ZSimpleShader(uint16_t classIndex) : ZShader(classIndex) {}
  ~ZSimpleShader() override;
};

// A font drawn from one texture. Both arrays are indexed by character code:
// the texture coordinate of each character's cell corner and each cell's
// width and height in texture coordinates.
class ZSCN_API ZTexFont : public ZSimpleShader {
  ZUV_DECLARE_CONTAINER(ZTexFont)

 public:
  ZMField<ZVector2> m_CharCoords;
  ZMField<ZVector2> m_CharSizes;

 protected:
  explicit ZTexFont(uint16_t classIndex) : ZSimpleShader(classIndex) {}
  ~ZTexFont() override;
};
