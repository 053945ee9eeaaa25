// Placing, showing and colouring instances. Graph-like instances (models,
// water, the divider, pictures, nodes, screen filters) own a group whose
// core is a transform; bitmap instances are one item of their resource's
// sprite set. Positions and sprite sizes are game units x 0.1 in the
// scene; rotations and graph scales pass as they are.
#include <cmath>
#include <cstdio>

#include "FastTrig.h"
#include "ZAttribute.h"
#include "ZBinSelector.h"
#include "ZCustomShader.h"
#include "ZMatrix.h"
#include "ZNode.h"
#include "ZShape.h"
#include "ZSimpleShader.h"
#include "ZSpriteSet.h"
#include "ZuvLog.h"
#include "app/EngineObjects.h"
#include "app/GraphicalResourceManager.h"
#include "app/RenderServices.h"
#include "app/VertexComponent.h"

namespace {

constexpr float kToScene = 0.1f;
constexpr float kFromScene = 10.0f;
constexpr float kPi = 3.14159265358979f;
// The render bin the application never draws: a hidden group waits in it.
constexpr uint8_t kHiddenBin = 46;
// How deep the search for a model's material goes.
constexpr int kMaterialSearchDepth = 256;

// All three components exactly equal (as floats: 0 and -0 are equal).
bool Same(const ZVector3& a, const ZVector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// The handle in the lines that name it.
void HandleLine(char (&line)[96], const char* format, int32_t handle) {
  std::snprintf(line, sizeof line, format, static_cast<uint32_t>(handle));
}

// Where a model's first material is: the attribute array that holds it
// and its index there.
struct MaterialPlace {
  ZMField<ZAttribute*>* attributes = nullptr;
  uint32_t index = 0;
};

ZMField<ZAttribute*>* AttributesOf(ZShader* shader) {
  if (IsA<ZCustomShader>(shader)) return &static_cast<ZCustomShader*>(shader)->m_Attributes;
  if (IsA<ZSimpleShader>(shader)) return &static_cast<ZSimpleShader*>(shader)->m_Attributes;
  return nullptr;
}

// Depth first through shapes (their shaders' attributes), bin selectors
// and interior nodes, children in order.
bool FindMaterial(ZContainer* node, int depth, MaterialPlace* place) {
  if (!node || depth > kMaterialSearchDepth) return false;
  if (IsA<ZShape>(node)) {
    ZMField<ZAttribute*>* attributes = AttributesOf(static_cast<ZShape*>(node)->GetShader());
    if (!attributes) return false;
    for (uint32_t i = 0; i < attributes->GetCount(); ++i) {
      if (IsA<ZMaterial>((*attributes)[i])) {
        *place = MaterialPlace{attributes, i};
        return true;
      }
    }
    return false;
  }
  if (IsA<ZBinSelector>(node))
    return FindMaterial(static_cast<ZBinSelector*>(node)->GetChain(), depth + 1, place);
  if (IsA<ZInteriorNode>(node)) {
    for (ZNode* child : static_cast<ZInteriorNode*>(node)->m_Children)
      if (FindMaterial(reinterpret_cast<ZContainer*>(child), depth + 1, place)) return true;
  }
  return false;
}

}  // namespace

// --- What an instance stands on ---------------------------------------------------------

ZTransform* GraphicalResourceManager::TransformOf(const InstanceRecord* slot) {
  ZCore* core = slot->group ? slot->group->GetCore() : nullptr;
  return IsA<ZTransform>(core) ? static_cast<ZTransform*>(core) : nullptr;
}

ZContainer* GraphicalResourceManager::PlacedNode(const InstanceRecord* slot) {
  if (slot->hideSelector) return slot->hideSelector.Get();
  return slot->group.Get();
}

ZInteriorNode* GraphicalResourceManager::PlacementParent(const InstanceRecord* slot) const {
  if (slot->group && IsA<ZInteriorNode>(slot->linkParent))
    return static_cast<ZInteriorNode*>(slot->linkParent.Get());
  return m_root.Get();
}

ZShape* GraphicalResourceManager::FirstShape(const InstanceRecord* slot) {
  if (!slot->group || slot->group->m_Children.GetCount() == 0) return nullptr;
  ZContainer* child = reinterpret_cast<ZContainer*>(slot->group->m_Children[0]);
  if (IsA<ZBinSelector>(child)) child = static_cast<ZBinSelector*>(child)->GetChain();
  return IsA<ZShape>(child) ? static_cast<ZShape*>(child) : nullptr;
}

// --- The single operations ----------------------------------------------------------------

bool GraphicalResourceManager::ApplyPosition(InstanceRecord* slot, const ZVector3& position) {
  if (IsItem(slot)) {
    // Always written: the cache is the group's.
    slot->spriteSet->m_Position.Set(static_cast<uint32_t>(slot->item), position * kToScene);
    return true;
  }
  ZTransform* transform = TransformOf(slot);
  if (!transform) return false;
  if (Same(position, slot->position)) return true;
  transform->SetTranslate(position * kToScene);
  slot->position = position;
  return true;
}

bool GraphicalResourceManager::ApplyRotation(InstanceRecord* slot, const ZVector3& angles) {
  if (IsItem(slot)) {
    if (Same(angles, slot->rotation)) return true;
    ZSpriteSet* sprites = slot->spriteSet;
    // A sprite turns about the view axis only.
    FillTo(sprites->m_Rotation, sprites->m_FrameNumber.GetCount(), 0.0f);
    sprites->m_Rotation.Set(static_cast<uint32_t>(slot->item), angles.z);
    slot->rotation = angles;
    return true;
  }
  ZTransform* transform = TransformOf(slot);
  if (!transform) return false;
  if (Same(angles, slot->rotation)) return true;
  transform->SetRotate(angles);
  slot->rotation = angles;
  return true;
}

bool GraphicalResourceManager::ApplyScale(InstanceRecord* slot, const ZVector3& scale) {
  if (IsItem(slot)) {
    if (Same(scale, slot->scale)) return true;
    ZSpriteSet* sprites = slot->spriteSet;
    FillTo(sprites->m_Size, sprites->m_FrameNumber.GetCount(), ZVector2(0.1f, 0.1f));
    sprites->m_Size.Set(static_cast<uint32_t>(slot->item),
                        ZVector2(scale.x * kToScene, scale.y * kToScene));
    slot->scale = scale;
    return true;
  }
  ZTransform* transform = TransformOf(slot);
  if (!transform) return false;
  if (Same(scale, slot->scale)) return true;
  transform->SetScale(scale);
  slot->scale = scale;
  return true;
}

bool GraphicalResourceManager::ApplyColour(InstanceRecord* slot, const uint8_t* rgba) {
  if (!rgba) return false;
  if (IsItem(slot)) {
    ZSpriteSet* sprites = slot->spriteSet;
    FillTo(sprites->m_Color, sprites->m_FrameNumber.GetCount(), ZColor4ub{255, 255, 255, 255});
    sprites->m_Color.Set(static_cast<uint32_t>(slot->item),
                         ZColor4ub{rgba[0], rgba[1], rgba[2], rgba[3]});
    return true;
  }
  switch (TypeOf(slot)) {
    case kResourceScreenFilter:
      return ColourFilter(slot, rgba);
    case kResourceGraph:
      return ColourModel(slot, rgba);
    case kResourceBitmap:  // a bitmap whose sprite set was missing
    case kResourceWater:
    case kResourceDivider:
      return false;
    default:
      return true;
  }
}

bool GraphicalResourceManager::ColourFilter(InstanceRecord* slot, const uint8_t* rgba) {
  VertexComponent colours(m_services ? m_services->geomHelper : nullptr, FirstShape(slot),
                          kComponentColours);
  if (!colours.Holds(4, 1)) return false;
  // R, G, B, A in memory with red and blue exchanged: the renderer's
  // A8R8G8B8 word.
  const uint32_t word = uint32_t{rgba[2]} | uint32_t{rgba[1]} << 8 | uint32_t{rgba[0]} << 16 |
                        uint32_t{rgba[3]} << 24;
  for (uint32_t vertex = 0; vertex < 4; ++vertex) colours.SetWord(vertex, 0, word);
  return true;
}

bool GraphicalResourceManager::ColourModel(InstanceRecord* slot, const uint8_t* rgba) {
  MaterialPlace place;
  if (!slot->group || !FindMaterial(slot->group, 0, &place)) return true;
  ZuvPtr<ZMaterial> material(static_cast<ZMaterial*>((*place.attributes)[place.index]));
  // A shared material stands for every graph that holds an equal one, and
  // an animated instance's clone holds its resource's materials: either
  // way the instance colours a copy of its own, put in the material's
  // place.
  const bool ownClone = slot->animInstance || slot->scheduler;
  if ((material->GetFlags() & kContainerFlagShared) ||
      (ownClone && material.Get() != slot->ownMaterial.Get())) {
    ZuvPtr<ZMaterial> copy(static_cast<ZMaterial*>(material->CreateClone()));
    if (!copy) return false;
    copy->SetFlags(static_cast<uint8_t>(material->GetFlags() & ~kContainerFlagShared));
    place.attributes->Set(place.index, copy.Get());
    if (ownClone) slot->ownMaterial = copy;
    material = copy;
  }
  const ZColor4f colour(rgba[0] / 255.0f, rgba[1] / 255.0f, rgba[2] / 255.0f, rgba[3] / 255.0f);
  material->SetDiffuse(colour);
  material->SetAmbient(colour);
  material->SetSpecular(colour);
  material->SetEmissive(colour);
  return true;
}

bool GraphicalResourceManager::ApplyMatrix(InstanceRecord* slot, const ZMatrix43& matrix) {
  if (IsItem(slot)) {
    // The matrix's x axis gives the sprite's size and its angle about the
    // view axis (measured as the sprite items read it back).
    ZVector3 axis(matrix.rotation.m[0][0], matrix.rotation.m[0][1], matrix.rotation.m[0][2]);
    const float length = axis.Magnitude();
    if (length > 0.0f) axis *= 1.0f / length;
    const float d = std::fmax(-1.0f, std::fmin(1.0f, axis.x));
    float angle = FastTrig::InvCos0(std::fabs(d));
    if (d < 0.0f) angle = kPi - angle;
    if (axis.y > 0.0f) angle = 2.0f * kPi - angle;
    ZSpriteSet* sprites = slot->spriteSet;
    const uint32_t item = static_cast<uint32_t>(slot->item);
    const uint32_t items = sprites->m_FrameNumber.GetCount();
    FillTo(sprites->m_Rotation, items, 0.0f);
    FillTo(sprites->m_Size, items, ZVector2(0.1f, 0.1f));
    sprites->m_Rotation.Set(item, angle);
    sprites->m_Position.Set(item, matrix.translation * kToScene);
    sprites->m_Size.Set(item, ZVector2(length * kToScene, length * kToScene));
    return true;
  }
  ZTransform* transform = TransformOf(slot);
  if (!transform) return false;
  transform->SetMatrix(matrix);
  return true;
}

bool GraphicalResourceManager::ApplyVisible(InstanceRecord* slot, bool show) {
  if (show == (slot->visible != 0)) return true;
  bool done = false;
  if (IsItem(slot)) {
    slot->spriteSet->m_Enable.Set(static_cast<uint32_t>(slot->item), show ? 1 : 0);
    done = true;
  } else if (slot->group) {
    // The group and the selector that hides it change places among the
    // children of the group's parent, and either goes to the end, so a
    // group shown again is drawn after everything added meanwhile.
    ZInteriorNode* parent = PlacementParent(slot);
    if (!show) {
      ZuvPtr<ZBinSelector> selector = MakeContainer<ZBinSelector>();
      selector->SetOpaqueBin(kHiddenBin);
      selector->SetTransparentBin(kHiddenBin);
      selector->SetChain(slot->group);
      slot->hideSelector = selector;
      RemoveChild(parent, slot->group);
      AppendChild(parent, selector);
    } else if (slot->hideSelector) {
      RemoveChild(parent, slot->hideSelector);
      AppendChild(parent, slot->group);
      slot->hideSelector.Release();
    }
    done = true;
  }
  slot->visible = show ? 1 : 0;
  return done;
}

bool GraphicalResourceManager::ReadTransform(InstanceRecord* slot, ZMatrix43* transform) {
  ZMatrix43 matrix;
  if (slot->linkProxy) {
    if (!LinkWorldMatrix(slot, &matrix)) return false;
    matrix.translation *= kFromScene;
  } else {
    switch (TypeOf(slot)) {
      case kResourceBitmap: {
        if (!IsItem(slot)) return false;
        const ZSpriteSet* sprites = slot->spriteSet;
        const uint32_t item = static_cast<uint32_t>(slot->item);
        matrix = ZMatrix43::Identity;
        if (item < sprites->m_Rotation.GetCount())
          matrix.rotation.PostRotateZ(-sprites->m_Rotation[item]);
        if (item < sprites->m_Position.GetCount())
          matrix.translation = sprites->m_Position[item] * kFromScene;
        break;
      }
      case kResourceGraph:
      case kResourceWater:
      case kResourceScreenFilter:
      case kResourceNode: {
        const ZTransform* core = TransformOf(slot);
        if (!core) return false;
        // The matrix of the last scene update, not the components set since.
        matrix = core->GetMatrix();
        matrix.translation.Set(matrix.translation.x / kToScene, matrix.translation.y / kToScene,
                               matrix.translation.z / kToScene);
        break;
      }
      default:
        return false;
    }
  }
  if (transform) *transform = matrix;
  return true;
}

// --- The operations -----------------------------------------------------------------------

bool GraphicalResourceManager::SetPosition(int32_t handle, const ZVector3& position) {
  InstanceRecord* slot = LiveInstance(handle, "*** Resource not found whilst setting position.\n");
  return slot && ApplyPosition(slot, position);
}

bool GraphicalResourceManager::SetRotation(int32_t handle, const ZVector3& angles) {
  char line[96];
  HandleLine(line, "*** Resource not found whilst setting rotation (%08x).\n", handle);
  InstanceRecord* slot = LiveInstance(handle, line);
  return slot && ApplyRotation(slot, angles);
}

bool GraphicalResourceManager::SetRotationMatrix(int32_t handle, const ZMatrix3& rotation) {
  char line[96];
  HandleLine(line, "*** Resource not found in SetRotation(ZMatrix3f) (%08x).\n", handle);
  InstanceRecord* slot = LiveInstance(handle, line);
  if (!slot) return false;
  if (IsItem(slot)) return true;
  ZTransform* transform = TransformOf(slot);
  if (!transform) return false;
  // The translation stays as the components gave it; the matrix is not
  // marked for rebuilding.
  transform->SetMatrix(ZMatrix43(rotation, transform->GetTranslate()));
  return true;
}

bool GraphicalResourceManager::SetMatrix(int32_t handle, const ZMatrix43& matrix) {
  char line[96];
  HandleLine(line, "*** Resource not found in SetMatrix (%08x).\n", handle);
  InstanceRecord* slot = LiveInstance(handle, line);
  return slot && ApplyMatrix(slot, matrix);
}

bool GraphicalResourceManager::SetTransform(int32_t handle, const ZMatrix43& transform) {
  InstanceRecord* slot = LiveInstance(handle, "*** Resource not found whilst setting scale.\n");
  if (!slot) return false;
  if (IsItem(slot)) return true;
  ZTransform* core = TransformOf(slot);
  if (!core) return false;
  // The matrix as given, kept by the scene update until a component changes.
  core->SetMatrix(transform);
  core->SetMatrixOutOfDate(0);
  return true;
}

bool GraphicalResourceManager::SetScale(int32_t handle, const ZVector3& scale) {
  InstanceRecord* slot = LiveInstance(handle, "*** Resource not found whilst setting scale.\n");
  return slot && ApplyScale(slot, scale);
}

bool GraphicalResourceManager::SetScale(int32_t handle, float scale) {
  return SetScale(handle, ZVector3(scale, scale, scale));
}

bool GraphicalResourceManager::SetAllItems(int32_t handle, const ZVector3* position,
                                           const ZVector3* angles, const ZVector3* scale,
                                           const uint8_t* rgba) {
  char line[96];
  HandleLine(line, "*** Resource not found whilst setting 'all items' (%08x).\n", handle);
  InstanceRecord* slot = LiveInstance(handle, line);
  if (!slot) return false;
  bool result = true;
  if (position) result = ApplyPosition(slot, *position) && result;
  if (angles) result = ApplyRotation(slot, *angles) && result;
  if (scale) result = ApplyScale(slot, *scale) && result;
  if (rgba) result = ApplyColour(slot, rgba) && result;
  return result;
}

bool GraphicalResourceManager::GetTransform(int32_t handle, ZMatrix43* transform) {
  InstanceRecord* slot = LiveInstance(handle, "*** Resource not found whilst getting position.\n");
  return slot && ReadTransform(slot, transform);
}

bool GraphicalResourceManager::SetVisible(int32_t handle, bool visible) {
  InstanceRecord* slot =
      LiveInstance(handle, "*** Resource not found whilst setting visibility.\n");
  return slot && ApplyVisible(slot, visible);
}

bool GraphicalResourceManager::SetColour(int32_t handle, const uint8_t* rgba) {
  InstanceRecord* slot = LiveInstance(handle, "*** Resource not found whilst setting colour.\n");
  return slot && ApplyColour(slot, rgba);
}

bool GraphicalResourceManager::SetFrame(int32_t handle, uint8_t frame) {
  InstanceRecord* slot = LiveInstance(handle, "*** Resource not found whilst setting frame.\n");
  if (!slot || !IsItem(slot)) return false;
  slot->spriteSet->m_FrameNumber.Set(static_cast<uint32_t>(slot->item), frame);
  return true;
}
