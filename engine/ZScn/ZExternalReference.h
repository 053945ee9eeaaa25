// ZExternalReference: stands in the tree for a resource that lives in
// another file. ResourceName is the resource's name as the resource manager
// understands it; ResolvedTarget the loaded resource, filled by the
// resolve-references action. The traversal continues into the target when
// it is set. A reference may sit in a container field of any class in
// place of the resource (a texture map's Texture holds one until a renderer
// or a walk follows it to its target), and archives read it back there.
//
// Write stores only the name: the target is written as a null reference
// and stays in place, so a reference read back is always unresolved.
//
// Fault this class mends: Write passes on the stream's first failure
// rather than reporting success whatever the stream answered.
#pragma once

#include "ZScnContainer.h"

inline constexpr CLSID CLSID_ZExternalReference = ZuvGuid("C3F194F2-F890-4ED9-AC21-3FCB02FA051D");

class ZSCN_API ZExternalReference : public ZContainer {
  ZUV_DECLARE_CONTAINER(ZExternalReference)
  ZUV_REF_ACCESSORS(ZString, ResourceName)
  ZUV_CTR_ACCESSORS(ZContainer, ResolvedTarget)

 public:
  HRESULT Write(IZObjectOutputStream* stream) override;

 protected:
  explicit ZExternalReference(uint16_t classIndex) : ZContainer(classIndex) {}

  ZString m_ResourceName;
  ZCtrField<ZContainer> m_ResolvedTarget;
};
