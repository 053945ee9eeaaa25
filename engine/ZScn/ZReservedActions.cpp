/*
 * Registers the four reserved actions' class records, interface maps and method tables, and
 * implements the little they do. The tessellation value is kept as raw bits. The exported
 * triangle-set helper checks the triangle count against the coordinates before sizing a work
 * buffer. Only ZOptimizeTexturesAction also exposes IZActionSettings. The dice, optimize and
 * palettize tables are empty; the tessellate table has one core row.
 */
#include "ZReservedActions.h"

#include <bit>
#include <memory>
#include <new>

#include "ZDefaultTraversal.h"
#include "ZGeoSet.h"
#include "ZScnUnit.h"
#include "ZVertexDataSet.h"

ZUV_IMPLEMENT_ACTION_RECORD(ZDiceAction, ZAction, CLSID_ZDiceAction, g_ZScnUnit, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZDiceAction)
  ZUV_INTERFACE_ENTRY(IZDiceAction)
  ZUV_INTERFACE_ENTRY_IID(IID_IZAction, IZDiceAction)
  ZUV_INTERFACE_ENTRY_IID(IID_IZTypedObject, IZDiceAction)
ZUV_END_INTERFACE_MAP()

ZUV_IMPLEMENT_ACTION_RECORD(ZOptimizeTexturesAction, ZAction, CLSID_ZOptimizeTexturesAction,
                            g_ZScnUnit, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZOptimizeTexturesAction)
  ZUV_INTERFACE_ENTRY(IZOptimizeTexturesAction)
  ZUV_INTERFACE_ENTRY(IZActionSettings)
  ZUV_INTERFACE_ENTRY_IID(IID_IZAction, IZOptimizeTexturesAction)
  ZUV_INTERFACE_ENTRY_IID(IID_IZTypedObject, IZOptimizeTexturesAction)
ZUV_END_INTERFACE_MAP()

ZUV_IMPLEMENT_ACTION_RECORD(ZPalettizeImagesAction, ZAction, CLSID_ZPalettizeImagesAction,
                            g_ZScnUnit, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZPalettizeImagesAction)
  ZUV_INTERFACE_ENTRY(IZPalettizeImagesAction)
  ZUV_INTERFACE_ENTRY_IID(IID_IZAction, IZPalettizeImagesAction)
  ZUV_INTERFACE_ENTRY_IID(IID_IZTypedObject, IZPalettizeImagesAction)
ZUV_END_INTERFACE_MAP()

ZUV_IMPLEMENT_ACTION_RECORD(ZTesselateTrianglesAction, ZAction, CLSID_ZTesselateTrianglesAction,
                            g_ZScnUnit, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZTesselateTrianglesAction)
  ZUV_INTERFACE_ENTRY(IZTesselateTrianglesAction)
  ZUV_INTERFACE_ENTRY_IID(IID_IZAction, IZTesselateTrianglesAction)
  ZUV_INTERFACE_ENTRY_IID(IID_IZTypedObject, IZTesselateTrianglesAction)
ZUV_END_INTERFACE_MAP()

HRESULT ZTesselateTrianglesAction::SetTessellationValue(float value) {
  // bit_cast keeps the exact bits, so NaNs and -0.0 read back unchanged through
  // GetTessellationValue.
  m_tessellationBits = std::bit_cast<uint32_t>(value);
  return S_OK;
}

float ZTesselateTrianglesAction::GetTessellationValue() {
  return std::bit_cast<float>(m_tessellationBits);
}

namespace {

// The vertices a coordinate set holds (0 for a set of another class).
uint32_t VertexCountOf(ZCoordSet* coords) {
  if (!coords) return 0;
  // IsKindOf also accepts subclasses; coordinates of any other class give 0, so a set with them
  // passes only with a triangle count of 0.
  if (coords->GetClass()->IsKindOf(&ZCoord3fSet::c_class))
    return static_cast<ZCoord3fSet*>(coords)->m_Coord.GetCount();
  if (coords->GetClass()->IsKindOf(&ZCoord4fSet::c_class))
    return static_cast<ZCoord4fSet*>(coords)->m_Coord.GetCount();
  return 0;
}

}  // namespace

HRESULT ZuvTesselateTrianglesTriangleSet(ZActionBase*, ZContainer* container) {
  if (!container || !container->GetClass()->IsKindOf(&ZTriangleSet::c_class)) return S_OK;
  auto* set = static_cast<ZTriangleSet*>(container);
  const uint32_t triangles = set->GetPrimitiveCount();
  // The count comes from data: only triangles the coordinates really hold
  // are sized.
  if (triangles > VertexCountOf(set->GetCoordSet()) / 3) return E_INVALIDARG;
  const size_t floatsPerCorner = set->GetTexCoordSet() ? 5 : 3;
  // Computed in size_t after the check: 3 triangles with texture coordinates need 3 * 3 * 5 = 45
  // floats.
  const size_t floats = size_t{triangles} * 3 * floatsPerCorner;
  // Nothrow new turns a failed allocation into E_OUTOFMEMORY; a count of 0 still allocates one
  // float, so a null pointer can only mean failure.
  std::unique_ptr<float[]> work(new (std::nothrow) float[floats == 0 ? 1 : floats]);
  return work ? S_OK : E_OUTOFMEMORY;
}

// The three without handlers of their own have empty row lists: every
// class keeps the default traversal.
ZUV_BEGIN_ACTION_METHODS(ZDiceAction, CLSID_ZDiceAction)
ZUV_END_ACTION_METHODS(ZDiceAction)
ZUV_BEGIN_ACTION_METHODS(ZOptimizeTexturesAction, CLSID_ZOptimizeTexturesAction)
ZUV_END_ACTION_METHODS(ZOptimizeTexturesAction)
ZUV_BEGIN_ACTION_METHODS(ZPalettizeImagesAction, CLSID_ZPalettizeImagesAction)
ZUV_END_ACTION_METHODS(ZPalettizeImagesAction)
ZUV_BEGIN_ACTION_METHODS(ZTesselateTrianglesAction, CLSID_ZTesselateTrianglesAction)
  ZUV_ACTION_METHOD(CLSID_ZCore, ZuvActionCore, 1)
ZUV_END_ACTION_METHODS(ZTesselateTrianglesAction)
