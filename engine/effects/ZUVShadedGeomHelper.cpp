/*
 * Builds shapes whose shader and data streams come from an effect file. Create names a
 * ZCustomShader after the effect and reads the effect's stream declarations into it. It then
 * builds the geometry with one stream per declaration, joins both in a ZShape and applies the held
 * resolve action to it. CreateWithMask and CompletePartialGeometry swap the action's resolve mask
 * around one Apply and then restore it, so a partial shape can be filled and later completed in a
 * second pass. The public creators only pick one of the four kinds; the draw action is held and
 * released but never used here.
 */
#include "ZUVShadedGeomHelper.h"

#include <cstdio>

#include "ZAttribute.h"
#include "ZCustomShader.h"
#include "ZCustomTriangleSet.h"
#include "ZDrawAction.h"
#include "ZEffectFileParser.h"
#include "ZFxInternal.h"
#include "ZNode.h"
#include "ZResolveZUVShadersAction.h"
#include "ZShape.h"
#include "ZuvPtr.h"

namespace {

// Load the effect, keep and resolve the streams it needs.
constexpr uint32_t kPartialMask = kResolveLoadEffect | kResolvePruneStreams;
// Create the missing streams, drop the TEMP streams, make index buffers.
constexpr uint32_t kCompleteMask =
    kResolveCreateStreams | kResolveDropTempStreams | kResolveIndexBuffers;

// A geometry set of the kind with its stream set (and index set).
ZCustomTriangleSet* MakeGeometry(bool indexed, bool strips, unsigned indexCount) {
  ZCustomTriangleSet* geometry;
  // Indexed kinds get an indexed set and their own index set, and unindexed kinds get neither;
  // strips choose the strip variant in both branches.
  if (indexed) {
    ZIndexedCustomTriangleSet* set =
        strips ? ZuvCreateContainer<ZIndexedCustomTriangleStripSet>()
               : ZuvCreateContainer<ZIndexedCustomTriangleSet>();
    ZIndexSet* indices = ZuvCreateContainer<ZIndexSet>();
    // Sizes the index field to indexCount entries, which the caller fills after creation.
    indices->m_Index.Edit(indexCount, kZMFDiscard);
    set->SetIndexSet(indices);
    geometry = set;
  } else {
    geometry = strips ? ZuvCreateContainer<ZCustomTriangleStripSet>()
                      : ZuvCreateContainer<ZCustomTriangleSet>();
  }
  // Each geometry starts with an empty stream set, which Create fills from the shader's
  // declarations.
  geometry->SetStreamSet(ZuvCreateContainer<ZStreamSet>());
  return geometry;
}

}  // namespace

// Both start null so the destructor and the setters can test before releasing.
ZUVShadedGeomHelper::ZUVShadedGeomHelper() : m_pResolveAction(nullptr), m_pDrawAction(nullptr) {}

ZUVShadedGeomHelper::~ZUVShadedGeomHelper() {
  if (m_pResolveAction) m_pResolveAction->Release();
  if (m_pDrawAction) m_pDrawAction->Release();
}

HRESULT ZUVShadedGeomHelper::SetResolveZUVShadersAction(IZResolveZUVShadersAction* action) {
  ZuvReplaceHeld(&m_pResolveAction, action);
  return S_OK;
}

HRESULT ZUVShadedGeomHelper::SetDrawAction(IZDrawAction* drawAction) {
  ZuvReplaceHeld(&m_pDrawAction, drawAction);
  return S_OK;
}

ZShape* ZUVShadedGeomHelper::Create(Kind kind, const char* effect, unsigned vertexCount,
                                    unsigned indexCount, ZAttribute* attribute) {
  // Without a resolve action or an effect name nothing is created; the counts are not checked.
  if (!m_pResolveAction || !effect) return nullptr;

  // The shader, named after the effect, with the effect's declarations.
  ZuvPtr<ZCustomShader> shader = ZuvCreateContainer<ZCustomShader>();
  char name[128];
  // The fixed parts take 10 characters plus the terminator, so up to 117 characters of the effect
  // name fit, and longer names are cut off; "water" gives "C_water_created".
  std::snprintf(name, sizeof name, "C_%s_created", effect);
  shader->SetName(ZString(name));
  if (attribute) shader->m_Attributes.Append(attribute);
  {
    // The directory is used as given, with no separator added: "fx/" and "water" give
    // "fx/water.zef".
    ZString path = m_pResolveAction->GetEffectDirectory();
    path += effect;
    path += ".zef";
    ZEffectFileParser parser;
    parser.ParseEffectFileForExport(path.GetText(), shader);
  }

  // The geometry with one stream per declaration.
  const bool indexed = kind == Kind::kIndTriList || kind == Kind::kIndTriStripList;
  const bool strips = kind == Kind::kTriStripList || kind == Kind::kIndTriStripList;
  ZuvPtr<ZCustomTriangleSet> geometry = MakeGeometry(indexed, strips, indexCount);
  ZStreamSet* streams = geometry->GetStreamSet();
  // Each stream is sized for vertexCount, and declarators that yield no stream are skipped, so the
  // set may hold fewer streams than there are declarations.
  for (const ZDataStreamDeclarator* declarator : shader->m_DataStreamDecl) {
    ZuvPtr<ZDataStream> stream = ZuvCreateDeclaredStream(declarator, vertexCount);
    if (!stream) continue;
    // Vertex declarators go to the vertex streams; every other type goes to the system streams.
    if (declarator->GetType() == kDataStreamTypeVertex) {
      streams->m_VertexStreams.Append(static_cast<ZVertexStream*>(stream.Get()));
    } else {
      streams->m_SystemStreams.Append(static_cast<ZSystemStream*>(stream.Get()));
    }
  }
  // The resolve action reads the effect again, techniques and all.
  shader->m_DataStreamDecl.Remove(0, shader->m_DataStreamDecl.GetCount());

  ZuvPtr<ZShape> shape = ZuvCreateContainer<ZShape>();
  shape->SetShader(shader);
  shape->SetGeometry(geometry);
  // The result of Apply is not checked, so the shape is returned even when resolution fails.
  m_pResolveAction->Apply(shape);
  // Handed out without the helper's reference: the caller takes the first.
  ZShape* result = shape.Detach();
  result->InternalRelease();
  return result;
}

ZShape* ZUVShadedGeomHelper::CreateWithMask(uint32_t mask, Kind kind, const char* effect,
                                            unsigned vertexCount, unsigned indexCount,
                                            ZAttribute* attribute) {
  if (!m_pResolveAction) return nullptr;
  // The previous mask is restored after Create, including when Create returns null, so later calls
  // on the shared action are unaffected.
  const uint32_t saved = m_pResolveAction->GetResolveMask();
  m_pResolveAction->SetResolveMask(mask);
  ZShape* shape = Create(kind, effect, vertexCount, indexCount, attribute);
  m_pResolveAction->SetResolveMask(saved);
  return shape;
}

ZShape* ZUVShadedGeomHelper::CreateZUVShadedIndTriList(const char* effect, unsigned vertexCount,
                                                       unsigned indexCount,
                                                       ZAttribute* attribute) {
  return Create(Kind::kIndTriList, effect, vertexCount, indexCount, attribute);
}

ZShape* ZUVShadedGeomHelper::CreateZUVShadedIndTriStripList(const char* effect,
                                                            unsigned vertexCount,
                                                            unsigned indexCount,
                                                            ZAttribute* attribute) {
  return Create(Kind::kIndTriStripList, effect, vertexCount, indexCount, attribute);
}

ZShape* ZUVShadedGeomHelper::CreateZUVShadedTriList(const char* effect, unsigned vertexCount,
                                                    ZAttribute* attribute) {
  // Unindexed kinds pass an index count of 0, which MakeGeometry never reads for them.
  return Create(Kind::kTriList, effect, vertexCount, 0, attribute);
}

ZShape* ZUVShadedGeomHelper::CreateZUVShadedTriStripList(const char* effect, unsigned vertexCount,
                                                         ZAttribute* attribute) {
  return Create(Kind::kTriStripList, effect, vertexCount, 0, attribute);
}

ZShape* ZUVShadedGeomHelper::CreatePartialZUVShadedIndTriList(const char* effect,
                                                              unsigned vertexCount,
                                                              unsigned indexCount,
                                                              ZAttribute* attribute) {
  // Only the indexed kinds have partial creators; their shapes are finished by
  // CompletePartialGeometry on a node above them.
  return CreateWithMask(kPartialMask, Kind::kIndTriList, effect, vertexCount, indexCount,
                        attribute);
}

ZShape* ZUVShadedGeomHelper::CreatePartialZUVShadedIndTriStripList(const char* effect,
                                                                   unsigned vertexCount,
                                                                   unsigned indexCount,
                                                                   ZAttribute* attribute) {
  return CreateWithMask(kPartialMask, Kind::kIndTriStripList, effect, vertexCount, indexCount,
                        attribute);
}

HRESULT ZUVShadedGeomHelper::CompletePartialGeometry(ZInteriorNode* node) {
  if (!m_pResolveAction) return E_FAIL;
  // Same save, set and restore pattern as CreateWithMask; the action's HRESULT is kept and
  // returned after the mask is restored.
  const uint32_t saved = m_pResolveAction->GetResolveMask();
  m_pResolveAction->SetResolveMask(kCompleteMask);
  HRESULT hr = m_pResolveAction->Apply(node);
  m_pResolveAction->SetResolveMask(saved);
  return hr;
}
