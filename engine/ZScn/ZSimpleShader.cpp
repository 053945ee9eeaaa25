/*
 * Registers the fields of ZSimpleShader and ZTexFont and implements attribute lookup.
 * ReplaceAttributes relies on FindAttributeOfType to choose between overwriting an element and
 * appending.
 */
#include "ZSimpleShader.h"

ZSimpleShader::~ZSimpleShader() = default;
ZTexFont::~ZTexFont() = default;

bool ZSimpleShader::ReplaceAttributes(ZAttribute* attribute) {
  if (!attribute) return false;
  int index = FindAttributeOfType(attribute->GetContainerClass());
  // Attributes [blend, null] and a new attribute of an unlisted class give an append at index 2.
  if (index < 0) {
    m_Attributes.Append(attribute);
    return false;
  }
  m_Attributes.Set(static_cast<uint32_t>(index), attribute);
  return true;
}

int ZSimpleShader::FindAttributeOfType(ZContainerClass* attributeClass) const {
  if (!attributeClass) return -1;
  for (uint32_t i = 0; i < m_Attributes.GetCount(); ++i) {
    // Null elements are skipped. A request for a base attribute class matches the first element of
    // a derived class.
    ZAttribute* element = m_Attributes[i];
    if (element && element->GetClass()->IsKindOf(attributeClass)) return static_cast<int>(i);
  }
  return -1;
}

ZSCN_BEGIN_CONTAINER(ZSimpleShader, ZShader, CLSID_ZSimpleShader)
  ZUV_CTR_ARRAY_FIELD(2, TextureStages, m_TextureStages, kScnField, ZTextureStage)
  ZUV_CTR_ARRAY_FIELD(3, Attributes, m_Attributes, kScnField, ZAttribute)
ZSCN_END_CONTAINER()

ZSCN_BEGIN_CONTAINER(ZTexFont, ZSimpleShader, CLSID_ZTexFont)
  ZUV_ARRAY_FIELD(4, CharCoords, Coord2f, m_CharCoords, kScnField)
  ZUV_ARRAY_FIELD(5, CharSizes, Vector2f, m_CharSizes, kScnField)
ZSCN_END_CONTAINER()
