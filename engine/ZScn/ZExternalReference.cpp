#include "ZExternalReference.h"

ZSCN_BEGIN_CONTAINER(ZExternalReference, ZContainer, CLSID_ZExternalReference)
  ZUV_FIELD(0, ResourceName, String, m_ResourceName, 0)
  ZUV_CTR_FIELD(1, ResolvedTarget, m_ResolvedTarget, kScnField, ZContainer)
ZSCN_END_CONTAINER()

namespace {

// A reference takes the place of the resource it names in a container field
// of any class (a texture map's Texture, a shape's Geometry), and archives
// read it back there.
const bool c_standIn = (ZExternalReference::c_class.SetStandIn(), true);

}  // namespace

HRESULT ZExternalReference::Write(IZObjectOutputStream* stream) {
  // Holds the target while the field is null, so that the archive gets a
  // null reference and the target survives the write unchanged.
  ZContainer* target = m_ResolvedTarget.Get();
  if (target) target->AddRef();
  m_ResolvedTarget.Set(nullptr);
  HRESULT hr = ZContainer::Write(stream);
  m_ResolvedTarget.Set(target);
  if (target) target->Release();
  // The first failure of the stream is the caller's to know about.
  return hr < 0 ? hr : S_OK;
}
