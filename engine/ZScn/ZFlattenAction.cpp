/*
 * Implements the flatten action's walk: the tables below route each registered container class to
 * one of the handlers, and the handlers share the action's state to bake matrix cores into
 * geometry and to dissolve interior nodes into enclosing levels. Each handler leaves its result in
 * m_replacement, and ReplacementOf takes it back out after dispatching a child, so changes travel
 * upward as clones that the parent stores in place of the original. ChildrenPass walks a node's
 * children, keeping a path to stop at cycles. It either writes replacements into a clone of the
 * node, made on first need, or hands them to the level on top of m_levels. FlattenGroup and
 * FlattenMatrix keep m_current as the product of the matrices above, and m_baked tells a group
 * whether its own matrix core was baked. PreApply must run before each pass, since it makes the
 * clone action and marks the next node walked as the one edited in place.
 */
#include "ZFlattenAction.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "IZuvmo.h"
#include "ZCustomTriangleSet.h"
#include "ZDataStream.h"
#include "ZDefaultTraversal.h"
#include "ZGeoSet.h"
#include "ZNode.h"
#include "ZShape.h"
#include "ZStreamSet.h"
#include "ZVertexDataSet.h"
#include "ZuvLog.h"

ZUV_IMPLEMENT_ACTION_RECORD(ZFlattenAction, ZAction, CLSID_ZFlattenAction, g_ZScnUnit, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZFlattenAction)
  ZUV_INTERFACE_ENTRY(IZFlattenAction)
  ZUV_INTERFACE_ENTRY(IZActionSettings)
  ZUV_CHAIN_INTERFACE_MAP(ZAction)
ZUV_END_INTERFACE_MAP()

ZUV_BEGIN_ACTION_METHODS(ZFlattenAction, CLSID_ZFlattenAction)
  ZUV_ACTION_METHOD(CLSID_ZNode, ZuvFlattenNode, 1)
  ZUV_ACTION_METHOD(CLSID_ZInteriorNode, ZuvFlattenInteriorNode, 1)
  ZUV_ACTION_METHOD(CLSID_ZGroup, ZuvFlattenGroup, 1)
  ZUV_ACTION_METHOD(CLSID_ZCore, ZuvFlattenCore, 1)
  ZUV_ACTION_METHOD(CLSID_ZMatrix, ZuvFlattenMatrix, 1)
  ZUV_ACTION_METHOD(CLSID_ZShape, ZuvFlattenShape, 1)
  ZUV_ACTION_METHOD(CLSID_ZGeoSet, ZuvFlattenGeoSet, 1)
  ZUV_ACTION_METHOD(CLSID_ZVertexStream, ZuvFlattenVertexStream, 1)
  ZUV_ACTION_METHOD(CLSID_ZSystemStream, ZuvFlattenSystemStream, 1)
  ZUV_ACTION_METHOD(CLSID_ZStreamSet, ZuvFlattenStreamSet, 1)
  ZUV_ACTION_METHOD(CLSID_ZIndexedCustomTriangleSet, ZuvFlattenIndexedCustomTriangleSet, 1)
  ZUV_ACTION_METHOD(CLSID_ZCustomTriangleSet, ZuvFlattenCustomTriangleSet, 1)
  ZUV_ACTION_METHOD(CLSID_ZCoord3fSet, ZuvFlattenCoord3fSet, 1)
  ZUV_ACTION_METHOD(CLSID_ZNormal3fSet, ZuvFlattenNormal3fSet, 1)
ZUV_END_ACTION_METHODS(ZFlattenAction)

namespace {

// Each handler below is registered for ZFlattenAction's classes only, so the action it receives is
// always this class.
ZFlattenAction* Self(ZActionBase* base) { return static_cast<ZFlattenAction*>(base); }

// Bits of the component masks: one per component, so components from 32 on
// have none.
constexpr uint32_t kMaskBits = 32;
// The three floats of a point or direction.
constexpr uint32_t kVectorBytes = 12;

// A direction made unit length; one of length 0 (or one whose length is not
// finite) stays as it is.
ZVector3 UnitLength(ZVector3 v) {
  // Example: (0, 3, 4) has squared length 25 and is scaled by 0.2 to (0, 0.6, 0.8).
  const float squared = v.MagnitudeSquared();
  if (squared > 0 && std::isfinite(squared)) v *= 1.0f / std::sqrt(squared);
  return v;
}

}  // namespace

ZFlattenAction::~ZFlattenAction() = default;

HRESULT ZFlattenAction::Apply(ZContainer* container) {
  // With both bits set, the hierarchy bit is cleared for one whole pass and then restored. The
  // second pass therefore sees geometry that is already baked, and a failure of the first pass
  // skips the second.
  if ((m_flags & (kFlattenHierarchy | kFlattenBakeTransforms)) ==
      (kFlattenHierarchy | kFlattenBakeTransforms)) {
    m_flags &= ~kFlattenHierarchy;
    const HRESULT hr = ZAction::Apply(container);
    m_flags |= kFlattenHierarchy;
    if (FAILED(hr)) return hr;
  }
  return ZAction::Apply(container);
}

HRESULT ZFlattenAction::PreApply(ZContainer*) {
  // m_first makes the first ChildrenPass of the walk edit its node in place; every later pass
  // clones.
  m_current = ZMatrix43::Identity;
  m_first = true;
  m_movedUp = false;
  m_baked = false;
  m_replacement.Release();
  m_visited.clear();
  m_levels.clear();
  m_path.clear();
  m_cloner.Release();
  if (IZuvmo* zuvmo = ZuvGetZuvmo())
    zuvmo->CreateInstance(CLSID_ZCloneAction, IID_IZCloneAction,
                          reinterpret_cast<void**>(&m_cloner));
  if (!m_cloner) return E_FAIL;
  m_cloner->SetFlags(kCloneModeRoot);
  return S_OK;
}

HRESULT ZFlattenAction::PostApply(ZContainer*) {
  m_visited.clear();
  m_levels.clear();
  m_path.clear();
  // What the root left behind is not used.
  m_replacement.Release();
  return S_OK;
}

void ZFlattenAction::AddContainer(ZContainer* container) { m_visited.insert(container); }

bool ZFlattenAction::FindContainer(ZContainer* container) const {
  return m_visited.count(container) != 0;
}

ZuvPtr<ZContainer> ZFlattenAction::CloneOf(ZContainer* container) {
  if (!m_cloner || FAILED(m_cloner->Apply(container))) return {};
  return ZuvPtr<ZContainer>(m_cloner->GetResult());
}

ZuvPtr<ZContainer> ZFlattenAction::ReplacementOf(ZContainer* container, HRESULT* result) {
  // Cleared first so that a handler that leaves nothing reads as "no replacement" rather than as a
  // value from an earlier dispatch.
  m_replacement.Release();
  const HRESULT hr = Dispatch(container);
  ZuvPtr<ZContainer> replacement = std::move(m_replacement);
  // *result is written only on failure, so each caller starts its HRESULT at S_OK.
  if (FAILED(hr)) {
    *result = hr;
    return {};
  }
  return replacement;
}

void ZFlattenAction::PopLevel(ZInteriorNode* owner) {
  if (m_levels.empty()) return;
  // The level is taken off the stack before appending, so the owner's children are extended only
  // by what this level collected.
  Level level = std::move(m_levels.back());
  m_levels.pop_back();
  for (const ZuvPtr<ZContainer>& collected : level.collected)
    owner->m_Children.Append(static_cast<ZNode*>(collected.Get()));
}

HRESULT ZFlattenAction::ChildrenPass(ZInteriorNode* node, bool collect) {
  if (!node) return S_OK;
  // Only the first pass is in place, and it never collects: the node applied to is the outermost
  // level's owner, not a node to dissolve.
  const bool inPlace = m_first;
  m_first = false;
  if (inPlace) collect = false;
  // A node already on the path is skipped without a replacement and without moving up, so its
  // parent keeps it unchanged.
  if (std::find(m_path.begin(), m_path.end(), node) != m_path.end()) {
    LogWarningStream() << "ZFlattenAction: node '" << node->GetName()
                       << "' lies below itself; it is not walked again\n";
    m_replacement.Release();
    m_movedUp = false;
    return S_OK;
  }
  m_path.push_back(node);

  ZuvPtr<ZContainer> clone;
  std::vector<uint32_t> removals;
  HRESULT hr = S_OK;
  // The node's own array is walked, even once the node has been cloned.
  for (uint32_t k = 0; k < node->m_Children.GetCount(); ++k) {
    ZNode* child = node->m_Children[k];
    // Cleared for each child so that a flag left by a sibling's walk cannot mark this child as
    // dissolved.
    m_movedUp = false;
    ZuvPtr<ZContainer> replacement = ReplacementOf(child, &hr);
    if (FAILED(hr)) break;
    if (replacement) {
      // While collecting, the changed child goes to the level instead of into this node, which is
      // about to dissolve; no clone of this node is needed.
      if (collect) {
        m_levels.back().collected.push_back(replacement);
        continue;
      }
      // The clone is made on the first replacement only, so a node whose children all stay the
      // same is never copied.
      if (!inPlace && !clone) {
        clone = CloneOf(node);
        if (!clone) {
          hr = E_FAIL;
          break;
        }
      }
      ZInteriorNode* edited = clone ? static_cast<ZInteriorNode*>(clone.Get()) : node;
      edited->m_Children.Set(k, static_cast<ZNode*>(replacement.Get()));
    } else if (collect) {
      // A child that dissolved itself has already sent its children to the level and is not
      // collected; any other child moves up as it is.
      if (!m_movedUp) m_levels.back().collected.emplace_back(child);
    } else if (m_movedUp) {
      // In a non-collecting pass, a dissolved child is removed from this node afterwards, so the
      // indices of later children stay valid during the loop.
      removals.push_back(k);
    }
  }
  m_path.pop_back();
  if (FAILED(hr)) return hr;

  // Ascending, each index lowered by the children already removed.
  ZInteriorNode* edited = clone ? static_cast<ZInteriorNode*>(clone.Get()) : node;
  // Example: removals {1, 3} remove index 1 and then index 3 − 1 = 2, which is the former index 3.
  for (uint32_t removed = 0; removed < removals.size(); ++removed)
    edited->m_Children.Remove(removals[removed] - removed, 1);
  m_replacement = clone;
  // Tells the parent's pass that this node dissolved and must be removed from it or left out of
  // the level.
  m_movedUp = collect;
  return S_OK;
}

HRESULT ZFlattenAction::FlattenInteriorNode(ZInteriorNode* node) {
  // Baking alone never dissolves nodes: the children are walked and replaced in place or in a
  // clone.
  if (!(m_flags & kFlattenHierarchy)) return ChildrenPass(node, false);
  // An open level means an enclosing owner exists, so this node gives its children to that owner.
  if (!m_levels.empty()) return ChildrenPass(node, true);
  // The outermost node is a level of its own.
  m_levels.push_back({node, {}});
  const HRESULT hr = ChildrenPass(node, false);
  if (FAILED(hr)) {
    m_levels.pop_back();
    return hr;
  }
  // The collected children go to the clone when the pass cloned the node, since the clone is what
  // stays in the graph.
  PopLevel(m_replacement ? static_cast<ZInteriorNode*>(m_replacement.Get()) : node);
  return hr;
}

HRESULT ZFlattenAction::FlattenGroup(ZGroup* group) {
  ZCore* core = group->GetCore();
  // A group without a core is handled like any interior node and dissolves when a level is open.
  if (!core) return FlattenInteriorNode(group);

  ZContainer* previousParent = GetCurrentParent();
  // The core's handler walks the children of the current parent, so the group is made current for
  // the dispatch of its core.
  SetCurrentParent(group);
  // Cleared before the core runs; only this group's own matrix core sets it again, after any
  // nested groups have cleared it.
  m_baked = false;
  m_levels.push_back({group, {}});
  HRESULT hr = S_OK;
  ZuvPtr<ZContainer> clone = ReplacementOf(core, &hr);
  SetCurrentParent(previousParent);
  if (FAILED(hr)) {
    m_levels.pop_back();
    return hr;
  }
  // A group cloned while its level was open stays in the graph as the
  // clone, which receives what the level collected.
  PopLevel(clone ? static_cast<ZInteriorNode*>(clone.Get()) : group);
  // An unbaked group keeps its core and its level's children; its replacement is the clone, or
  // nothing.
  if (!m_baked) {
    m_replacement = clone;
    return hr;
  }

  // The geometry below already holds the whole product of the matrices
  // above it: the group, now without its core, is walked under the
  // identity.
  const ZMatrix43 saved = m_current;
  // The children already hold the product of this group's matrix and those above it, so the second
  // walk must not transform them again.
  m_current = ZMatrix43::Identity;
  if (clone) {
    static_cast<ZGroup*>(clone.Get())->SetCore(nullptr);
    hr = FlattenInteriorNode(static_cast<ZInteriorNode*>(clone.Get()));
    // A clone whose children went to the enclosing level is not put back.
    if (SUCCEEDED(hr) && !m_replacement && !m_movedUp) m_replacement = clone;
  } else {
    // No clone exists, so the core is dropped from the original group itself.
    group->SetCore(nullptr);
    hr = FlattenInteriorNode(group);
  }
  m_current = saved;
  return hr;
}

HRESULT ZFlattenAction::FlattenMatrix(ZMatrix* core) {
  const ZMatrix43 saved = m_current;
  ZMatrix43 product;
  // The core's matrix is combined with the matrix of everything above it, so nested matrix groups
  // bake each point once by the product.
  product.Multiply(core->GetMatrix(), saved);
  m_current = product;
  const HRESULT hr = ChildrenPass(static_cast<ZInteriorNode*>(GetCurrentParent()), false);
  m_current = saved;
  // Set after the children, which may have cleared it for groups of their
  // own: it tells the group that owns this core.
  if (IsBaking()) m_baked = true;
  // A successful warning result of the walk is reported as S_OK.
  return FAILED(hr) ? hr : S_OK;
}

ZuvPtr<ZContainer> ZFlattenAction::BakeStream(ZDataStream* stream) {
  ZuvPtr<ZContainer> clone = CloneOf(stream);
  if (!clone) return {};
  auto* baked = static_cast<ZDataStream*>(clone.Get());
  const uint32_t stride = stream->GetStride();
  // With stride 0 no vertex can be located, so the copy is returned unchanged.
  if (stride == 0) return clone;
  // Whole vertices within Data only.
  const uint32_t vertices =
      std::min(stream->GetVertexCount(), stream->m_Data.GetCount() / stride);
  // The count above: a stride of 24, Data of 100 bytes and a vertex count of 5 give 100 / 24 = 4
  // vertices.
  const uint8_t* source = stream->m_Data.GetData();
  // Values are read from the original and written into the clone's buffer at the same offsets.
  uint8_t* target = baked->m_Data.EditInPlace();
  const uint32_t components = std::min(stream->m_ComponentOffset.GetCount(), kMaskBits);
  const uint32_t points = stream->GetComponentTranslationMask();
  const uint32_t directions = stream->GetComponentRotationMask();
  for (uint32_t i = 0; i < components; ++i) {
    const uint32_t offset = stream->m_ComponentOffset[i];
    const bool point = (points >> i) & 1u;
    const bool direction = (directions >> i) & 1u;
    if ((!point && !direction) || offset + kVectorBytes > stride) continue;
    for (uint32_t v = 0; v < vertices; ++v) {
      const size_t at = size_t{v} * stride + offset;
      ZVector3 value;
      std::memcpy(&value, source + at, kVectorBytes);
      ZVector3 result;
      // A component set in both masks is treated as a point.
      if (point) {
        result.Transform(value, m_current);
      } else {
        result = UnitLength(ZVector3().Transform(value, m_current.rotation));
      }
      std::memcpy(target + at, &result, kVectorBytes);
    }
  }
  return clone;
}

// Plain nodes leave no replacement, so their parent keeps them as they are.
HRESULT ZuvFlattenNode(ZActionBase*, ZContainer*) { return S_OK; }

HRESULT ZuvFlattenInteriorNode(ZActionBase* action, ZContainer* container) {
  return Self(action)->FlattenInteriorNode(static_cast<ZInteriorNode*>(container));
}

HRESULT ZuvFlattenGroup(ZActionBase* action, ZContainer* container) {
  return Self(action)->FlattenGroup(static_cast<ZGroup*>(container));
}

HRESULT ZuvFlattenCore(ZActionBase* action, ZContainer*) {
  ZFlattenAction* self = Self(action);
  const HRESULT hr =
      self->ChildrenPass(static_cast<ZInteriorNode*>(self->GetCurrentParent()), false);
  // This core is no matrix: its group keeps it.
  self->m_baked = false;
  return hr;
}

HRESULT ZuvFlattenMatrix(ZActionBase* action, ZContainer* container) {
  return Self(action)->FlattenMatrix(static_cast<ZMatrix*>(container));
}

HRESULT ZuvFlattenShape(ZActionBase* action, ZContainer* container) {
  ZFlattenAction* self = Self(action);
  auto* shape = static_cast<ZShape*>(container);
  // Cleared so that an unchanged shape reports no replacement even if nothing below sets one.
  self->m_replacement.Release();
  HRESULT hr = S_OK;
  ZuvPtr<ZContainer> shader;
  // Each part is dispatched only when present; a missing shader or geometry counts as unchanged.
  if (shape->GetShader()) shader = self->ReplacementOf(shape->GetShader(), &hr);
  if (FAILED(hr)) return hr;
  ZuvPtr<ZContainer> geometry;
  if (shape->GetGeometry()) geometry = self->ReplacementOf(shape->GetGeometry(), &hr);
  if (FAILED(hr)) return hr;
  // The shape is cloned only when a part changed, so shared unchanged shapes stay as they are.
  if (!shader && !geometry) return S_OK;
  ZuvPtr<ZContainer> clone = self->CloneOf(shape);
  if (!clone) return E_FAIL;
  auto* copy = static_cast<ZShape*>(clone.Get());
  if (shader) copy->SetShader(static_cast<ZShader*>(shader.Get()));
  if (geometry) copy->SetGeometry(static_cast<ZGeometry*>(geometry.Get()));
  self->m_replacement = clone;
  return S_OK;
}

HRESULT ZuvFlattenGeoSet(ZActionBase* action, ZContainer* container) {
  ZFlattenAction* self = Self(action);
  auto* set = static_cast<ZGeoSet*>(container);
  // Without a coordinate set the normal set is not visited either.
  if (!set->GetCoordSet()) return S_OK;
  HRESULT hr = S_OK;
  ZuvPtr<ZContainer> coords = self->ReplacementOf(set->GetCoordSet(), &hr);
  if (FAILED(hr)) return hr;
  ZuvPtr<ZContainer> normals;
  if (set->GetNormalSet()) normals = self->ReplacementOf(set->GetNormalSet(), &hr);
  if (FAILED(hr)) return hr;
  if (!coords && !normals) return S_OK;
  ZuvPtr<ZContainer> clone = self->CloneOf(set);
  if (!clone) return E_FAIL;
  auto* copy = static_cast<ZGeoSet*>(clone.Get());
  if (coords) copy->SetCoordSet(static_cast<ZCoordSet*>(coords.Get()));
  if (normals) copy->SetNormalSet(static_cast<ZNormalSet*>(normals.Get()));
  self->m_replacement = clone;
  return S_OK;
}

namespace {

// Custom triangle sets of both kinds: a renewed stream set goes into a
// clone of the set.
HRESULT FlattenCustomTriangleSet(ZActionBase* action, ZContainer* container) {
  ZFlattenAction* self = Self(action);
  auto* set = static_cast<ZCustomTriangleSet*>(container);
  if (!set->GetStreamSet()) return S_OK;
  HRESULT hr = S_OK;
  ZuvPtr<ZContainer> streams = self->ReplacementOf(set->GetStreamSet(), &hr);
  // An unchanged stream set leaves the triangle set as it is.
  if (FAILED(hr) || !streams) return hr;
  ZuvPtr<ZContainer> clone = self->CloneOf(set);
  if (!clone) return E_FAIL;
  static_cast<ZCustomTriangleSet*>(clone.Get())
      ->SetStreamSet(static_cast<ZStreamSet*>(streams.Get()));
  self->m_replacement = clone;
  return S_OK;
}

// Appends each stream of `from`, or the replacement its visit left, to
// `to`. Elements of either array are of the array's class; a replacement
// is a copy of its element.
template <class Stream>
HRESULT RenewStreams(ZFlattenAction* self, const ZMField<Stream*>& from, ZMField<Stream*>& to) {
  for (uint32_t i = 0; i < from.GetCount(); ++i) {
    Stream* stream = from[i];
    HRESULT hr = S_OK;
    ZuvPtr<ZContainer> replacement = self->ReplacementOf(stream, &hr);
    if (FAILED(hr)) return hr;
    // An unchanged stream is appended itself, so the renewed array keeps every stream in the
    // original order.
    to.Append(replacement ? static_cast<Stream*>(replacement.Get()) : stream);
  }
  return S_OK;
}

}  // namespace

HRESULT ZuvFlattenCustomTriangleSet(ZActionBase* action, ZContainer* container) {
  return FlattenCustomTriangleSet(action, container);
}

HRESULT ZuvFlattenIndexedCustomTriangleSet(ZActionBase* action, ZContainer* container) {
  return FlattenCustomTriangleSet(action, container);
}

HRESULT ZuvFlattenStreamSet(ZActionBase* action, ZContainer* container) {
  ZFlattenAction* self = Self(action);
  if (!self->IsBaking()) return S_OK;
  auto* set = static_cast<ZStreamSet*>(container);
  // While baking, every stream set is renewed, even when none of its streams changed.
  ZuvPtr<ZStreamSet> renewed = ZuvCreateContainer<ZStreamSet>();
  if (!renewed) return E_FAIL;
  // The weight set is shared with the original and is not walked.
  renewed->SetWeightSet(set->GetWeightSet());
  HRESULT hr = RenewStreams(self, set->m_SystemStreams, renewed->m_SystemStreams);
  if (FAILED(hr)) return hr;
  hr = RenewStreams(self, set->m_VertexStreams, renewed->m_VertexStreams);
  if (FAILED(hr)) return hr;
  self->m_replacement = renewed.Get();
  return S_OK;
}

HRESULT ZuvFlattenVertexStream(ZActionBase* action, ZContainer* container) {
  ZFlattenAction* self = Self(action);
  if (!self->IsBaking()) return S_OK;
  // The stream is copied and baked even under the identity matrix; a failed copy fails the walk.
  ZuvPtr<ZContainer> baked = self->BakeStream(static_cast<ZDataStream*>(container));
  if (!baked) return E_FAIL;
  self->m_replacement = baked;
  return S_OK;
}

HRESULT ZuvFlattenSystemStream(ZActionBase* action, ZContainer* container) {
  return ZuvFlattenVertexStream(action, container);
}

HRESULT ZuvFlattenCoord3fSet(ZActionBase* action, ZContainer* container) {
  ZFlattenAction* self = Self(action);
  // Under a matrix within 0.00001 of the identity, the set is left as it is and no copy is made.
  if (!self->IsBaking() || self->IsCurrentIdentity()) return S_OK;
  const auto* source = static_cast<ZCoord3fSet*>(container);
  ZuvPtr<ZCoord3fSet> baked = ZuvCreateContainer<ZCoord3fSet>();
  if (!baked) return E_FAIL;
  const uint32_t count = source->m_Coord.GetCount();
  ZVector3* coords = baked->m_Coord.Edit(count, kZMFDiscard);
  const ZMatrix43& m = self->GetCurrentMatrix();
  for (uint32_t i = 0; i < count; ++i) coords[i].Transform(source->m_Coord[i], m);
  self->m_replacement = baked.Get();
  return S_OK;
}

HRESULT ZuvFlattenNormal3fSet(ZActionBase* action, ZContainer* container) {
  ZFlattenAction* self = Self(action);
  if (!self->IsBaking() || self->IsCurrentIdentity()) return S_OK;
  const auto* source = static_cast<ZNormal3fSet*>(container);
  ZuvPtr<ZNormal3fSet> baked = ZuvCreateContainer<ZNormal3fSet>();
  if (!baked) return E_FAIL;
  const uint32_t count = source->m_Normal.GetCount();
  ZVector3* normals = baked->m_Normal.Edit(count, kZMFDiscard);
  // Normals use the 3 x 3 part only, so translation never moves them, and they are made unit
  // length again.
  const ZMatrix3& rotation = self->GetCurrentMatrix().rotation;
  for (uint32_t i = 0; i < count; ++i)
    normals[i] = UnitLength(ZVector3().Transform(source->m_Normal[i], rotation));
  self->m_replacement = baked.Get();
  return S_OK;
}
