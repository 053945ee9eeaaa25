/*
 * Implements the four procedural vertex methods and the helpers they share. Each Evaluate reads
 * its variant from a draw-action parameter and answers S_OK without writing for variants it does
 * not serve. While the record has no data it answers E_ACCESSDENIED. Otherwise it finds its source
 * stream of positions or normals and writes one component per vertex at data + offset + i x
 * stride, using the skin checked by PlanSkinning or the light direction kept by Setup or
 * SetLightDirection.
 */
#include "app/ZEFShadingEffects.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "IZD3DContext.h"
#include "IZResolveZUVShadersAction.h"
#include "ZMatrix43.h"
#include "ZSkin.h"
#include "ZTextureStage.h"
#include "ZDataStreamDeclarator.h"
#include "ZVertexDataSet.h"
#include "ZuvLog.h"
#include "ZuvSkin.h"
#include "app/ZuvHelpUnit.h"

// Each class answers its own interface id and the procedural-method id with the same interface, so
// either id reaches the same Evaluate.
ZUV_IMPLEMENT_CLASS(ZEFSkin, ZEFSkin, CLSID_ZEFSkin, g_ZuvHelpUnit, kComponentCategoryClass,
                    nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZEFSkin)
  ZUV_INTERFACE_ENTRY(IZEFSkin)
  ZUV_INTERFACE_ENTRY_IID(IID_IZProceduralMethod, IZEFSkin)
ZUV_END_INTERFACE_MAP()

ZUV_IMPLEMENT_CLASS(ZEFNormSkin, ZEFNormSkin, CLSID_ZEFNormSkin, g_ZuvHelpUnit,
                    kComponentCategoryClass, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZEFNormSkin)
  ZUV_INTERFACE_ENTRY(IZEFNormSkin)
  ZUV_INTERFACE_ENTRY_IID(IID_IZProceduralMethod, IZEFNormSkin)
ZUV_END_INTERFACE_MAP()

ZUV_IMPLEMENT_CLASS(ZEFManualShading, ZEFManualShading, CLSID_ZEFManualShading, g_ZuvHelpUnit,
                    kComponentCategoryClass, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZEFManualShading)
  ZUV_INTERFACE_ENTRY(IZEFManualShading)
  ZUV_INTERFACE_ENTRY_IID(IID_IZProceduralMethod, IZEFManualShading)
ZUV_END_INTERFACE_MAP()

ZUV_IMPLEMENT_CLASS(ZEFToonCalc, ZEFToonCalc, CLSID_ZEFToonCalc, g_ZuvHelpUnit,
                    kComponentCategoryClass, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZEFToonCalc)
  ZUV_INTERFACE_ENTRY(IZEFToonCalc)
  ZUV_INTERFACE_ENTRY_IID(IID_IZProceduralMethod, IZEFToonCalc)
ZUV_END_INTERFACE_MAP()

namespace {

// Values of 'SKIN'.
constexpr uint32_t kVertices = ZEFCode("VRTX");
constexpr uint32_t kNormals = ZEFCode("NRML");
constexpr uint32_t kBothOnce = ZEFCode("VXN1");
constexpr uint32_t kBoth = ZEFCode("VXNR");
// Values of 'LITE' and 'TOON'.
constexpr uint32_t kFloats = ZEFCode("FLOT");
// The Plain codes and kPlainRaised make Evaluate read the hard normals 'HNRM' with the unturned
// light direction; the other codes read 'SNRM' with the view-turned direction.
constexpr uint32_t kFloatsPlain = ZEFCode("FLTS");
constexpr uint32_t kBytes = ZEFCode("TRUE");
constexpr uint32_t kBytesPlain = ZEFCode("SKND");
constexpr uint32_t kLeft = ZEFCode("LEFT");
constexpr uint32_t kRight = ZEFCode("RGHT");
constexpr uint32_t kUp = ZEFCode("UPUP");
constexpr uint32_t kDown = ZEFCode("DOWN");
constexpr uint32_t kPlainRaised = ZEFCode("SKN5");
constexpr uint32_t kViewRaised = ZEFCode("TRU5");
// Stream and component codes.
constexpr uint32_t kSmoothNormal = ZEFCode("SNRM");
constexpr uint32_t kHardNormal = ZEFCode("HNRM");
constexpr uint32_t kMeshStream = ZEFCode("MESH");
constexpr uint32_t kPos4Stream = ZEFCode("POS4");
constexpr uint32_t kPosition = ZEFCode("POSN");

// A component read from another stream: its first byte and the stride.
struct Source {
  const uint8_t* data = nullptr;
  uint32_t stride = 0;
  // The product is taken in 64 bits so index times stride cannot wrap before it moves the pointer;
  // vertex 2 with stride 12 is 24 bytes past data.
  const uint8_t* At(uint32_t i) const { return data + uint64_t{i} * stride; }
};

// The first system stream of the shape being drawn that holds the
// component.
bool FindSystemComponent(IZDrawAction* action, uint32_t code, Source* out) {
  void* data = nullptr;
  uint8_t offset = 0;
  uint32_t stride = 0;
  // A failure and a null pointer both mean not found; the offset is folded into data so that At(0)
  // is the component of the first vertex.
  if (FAILED(action->FindComponent(code, &data, &offset, &stride, nullptr)) || !data) return false;
  out->data = static_cast<const uint8_t*>(data) + offset;
  out->stride = stride;
  return true;
}

// The component of the named stream of the shape being drawn.
bool FindStreamComponent(IZDrawAction* action, uint32_t stream, uint32_t code, Source* out) {
  void* data = nullptr;
  uint8_t offset = 0;
  uint32_t stride = 0;
  if (FAILED(action->FindStreamComponent(stream, code, &data, &offset, &stride)) || !data)
    return false;
  out->data = static_cast<const uint8_t*>(data) + offset;
  out->stride = stride;
  return true;
}

// Vertex data need not be aligned for floats: read and write through
// copies.
ZVector3 ReadVector(const uint8_t* p) {
  float v[3];
  std::memcpy(v, p, sizeof v);
  return ZVector3(v[0], v[1], v[2]);
}

ZVector3 Unit(const ZVector3& v) {
  const float length = std::sqrt(v.MagnitudeSquared());
  // A zero or NaN length gives the zero vector instead of a division by zero; (3, 0, 4) has length
  // 5 and becomes (0.6, 0, 0.8).
  return length > 0.0f ? v * (1.0f / length) : ZVector3(0.0f, 0.0f, 0.0f);
}

// The direction turned by the draw action's saved view (rows of four, the
// rotation part), then made a unit vector.
ZVector3 ViewDirection(IZDrawAction* action, const ZVector3& l) {
  const ZMatrix4* view = action->GetSavedViewMatrix();
  if (!view) return Unit(l);
  const auto& m = view->m;
  return Unit(ZVector3(m[0][0] * l.x + m[0][1] * l.y + m[0][2] * l.z,
                       m[1][0] * l.x + m[1][1] * l.y + m[1][2] * l.z,
                       m[2][0] * l.x + m[2][1] * l.y + m[2][2] * l.z));
}

// A value times 255, truncated toward zero (NaN gives 0, the rest is kept
// within 32 bits).
int32_t Level(float value) {
  const double level = static_cast<double>(value) * 255.0;
  if (!(level == level)) return 0;
  if (level <= static_cast<double>(std::numeric_limits<int32_t>::min()))
    return std::numeric_limits<int32_t>::min();
  if (level >= static_cast<double>(std::numeric_limits<int32_t>::max()))
    return std::numeric_limits<int32_t>::max();
  // In range the cast truncates toward zero: 0.5 gives 127.5 and then 127, -0.5 gives -127.
  return static_cast<int32_t>(level);
}

// A rounded value taken modulo 2^32 (NaN and infinities give 0): what the
// uncapped byte sum adds, defined for every input.
uint32_t Modulo32(double value) {
  if (!std::isfinite(value)) return 0;
  constexpr double kTwo32 = 4294967296.0;
  double m = std::fmod(value, kTwo32);
  // fmod keeps the sign of value, so a negative remainder is shifted up: -1 becomes 4294967295.
  if (m < 0) m += kTwo32;
  // A tiny negative remainder such as -1e-20 rounds to exactly 2^32 when shifted, which would not
  // fit the cast, so it is taken as 0.
  if (m >= kTwo32) m = 0;
  return static_cast<uint32_t>(m);
}

// The bones and weights of the skin being drawn, checked against the
// vertex count: what the skinning functions read.
struct SkinPlan {
  const ZWeightSet* weights = nullptr;
  bool palette = false;  // exactly a ZPaletteWeightSet
  uint32_t perVertex = 0;
  std::vector<const ZMatrix4*> matrices;
};

bool PlanSkinning(const ZDrawActionExtension& skin, uint32_t vertexCount, SkinPlan* plan) {
  ZContainer* set = skin.weightSet;
  // The set must be a ZWeightSet or derived from it, and at least one non-null bone array must be
  // given.
  if (!set || !set->GetContainerClass()->IsKindOf(&ZWeightSet::c_class)) return false;
  if (!skin.bones || skin.boneCount == 0) return false;
  plan->weights = static_cast<const ZWeightSet*>(set);
  // A class derived from the palette weights is skinned with the plain
  // function, as the palette function is for that one class.
  plan->palette = set->GetContainerClass() == &ZPaletteWeightSet::c_class;
  // Palette weights hold a fixed count per vertex, each with a bone index; plain weights hold one
  // weight per bone per vertex. For 100 vertices with 4 weights each, 400 weights and 400 indices
  // are needed.
  plan->perVertex = plan->palette ? plan->weights->GetWeightCount() : skin.boneCount;
  if (plan->perVertex == 0) return false;
  // Taken in 64 bits so a large vertex count times weights cannot wrap to a small number and pass
  // the checks below.
  const uint64_t needed = uint64_t{vertexCount} * plan->perVertex;
  if (plan->weights->m_Weight.GetCount() < needed) return false;
  if (plan->palette) {
    const auto* palette = static_cast<const ZPaletteWeightSet*>(set);
    if (palette->m_Indices.GetCount() < needed) return false;
    for (uint64_t i = 0; i < needed; ++i)
      if (palette->m_Indices[static_cast<uint32_t>(i)] >= skin.boneCount) return false;
  }
  plan->matrices.resize(skin.boneCount);
  for (uint32_t i = 0; i < skin.boneCount; ++i) {
    // A null bone fails the whole plan; the table holds one transform pointer per bone, in bone
    // order.
    if (!skin.bones[i]) return false;
    plan->matrices[i] = &skin.bones[i]->GetTransform();
  }
  return true;
}

const ZDrawActionExtension* SkinningOf(IZDrawAction* action) {
  return static_cast<const ZDrawActionExtension*>(action->GetExtensionBlock());
}

// The skinned shape is drawn with an identity view transform.
void UseIdentityView(IZDrawAction* action) {
  action->SaveViewMatrix();
  action->SetViewMatrix43(&ZMatrix43::Identity);
  action->ApplyViewMatrix();
}

HRESULT Register(IZResolveZUVShadersAction* resolve, const char* name,
                 IZProceduralMethod* method) {
  if (resolve) resolve->RegisterMethod(ZString(name), method);
  return S_OK;
}

}  // namespace

// --- Skinned positions -------------------------------------------------------------

HRESULT ZEFSkin::Setup(IZResolveZUVShadersAction* resolve) {
  return Register(resolve, "SKINFUNC", this);
}

HRESULT ZEFSkin::Evaluate(IZDrawAction* action, ZProceduralComponent* record) {
  if (!action || !record) return E_POINTER;
  const uint32_t variant = static_cast<uint32_t>(action->GetParameter(kZEFSkinParameter));
  // A variant that does not ask for positions is not an error: nothing is written and the answer
  // is S_OK.
  if (variant != kVertices && variant != kBothOnce && variant != kBoth) return S_OK;
  // Checked after the variant, so only a call this method would serve asks the draw handler to
  // lock the buffer and call again.
  if (!record->data) return E_ACCESSDENIED;
  const ZDrawActionExtension* skin = SkinningOf(action);
  if (!skin || !skin->weightSet) return S_OK;
  // The component's type must hold at least three floats (12 bytes), or nothing is written.
  if (ZuvStreamDataTypeBytes(record->type) < 3 * sizeof(float)) return S_OK;

  Source source;
  // A three-float destination reads positions from 'MESH', any wider one from 'POS4'; if the
  // chosen stream lacks 'POSN', an error is logged and 'POS4' is tried before giving up.
  const uint32_t stream = record->type == kStreamDataTypeFloat3 ? kMeshStream : kPos4Stream;
  if (!FindStreamComponent(action, stream, kPosition, &source)) {
    g_GlobalApp_LogContext.Error() << "Bleh!";
    if (!FindStreamComponent(action, kPos4Stream, kPosition, &source)) return S_OK;
  }
  SkinPlan plan;
  if (!PlanSkinning(*skin, record->vertexCount, &plan)) return S_OK;

  // The view is switched only once the plan is valid, so a skin that fails its checks leaves the
  // view as it was.
  UseIdentityView(action);
  uint8_t* destination = static_cast<uint8_t*>(record->data) + record->offset;
  // Only an exact ZPaletteWeightSet takes the palette path with its index array; both strides are
  // passed, so source and destination may be laid out differently.
  if (plan.palette) {
    ZuvSkinStridePalette(source.data, plan.perVertex, plan.weights->m_Weight.GetData(),
                         static_cast<const ZPaletteWeightSet*>(plan.weights)->m_Indices.GetData(),
                         plan.matrices.data(), destination, record->vertexCount, source.stride,
                         record->stride);
  } else {
    ZuvSkinStride(source.data, plan.perVertex, plan.weights->m_Weight.GetData(),
                  plan.matrices.data(), destination, record->vertexCount, source.stride,
                  record->stride);
  }
  return S_OK;
}

// --- Skinned normals ---------------------------------------------------------------

HRESULT ZEFNormSkin::Setup(IZResolveZUVShadersAction* resolve) {
  return Register(resolve, "NORMSKINFUNC", this);
}

HRESULT ZEFNormSkin::Evaluate(IZDrawAction* action, ZProceduralComponent* record) {
  if (!action || !record) return E_POINTER;
  const uint32_t variant = static_cast<uint32_t>(action->GetParameter(kZEFSkinParameter));
  if (variant != kNormals && variant != kBothOnce && variant != kBoth) return S_OK;
  if (!record->data) return E_ACCESSDENIED;
  if (ZuvStreamDataTypeBytes(record->type) < 3 * sizeof(float)) return S_OK;
  Source normals;
  if (!FindSystemComponent(action, kSmoothNormal, &normals)) return S_OK;

  UseIdentityView(action);
  const ZDrawActionExtension* skin = SkinningOf(action);
  SkinPlan plan;
  if (!skin || !PlanSkinning(*skin, record->vertexCount, &plan)) return S_OK;
  uint8_t* destination = static_cast<uint8_t*>(record->data) + record->offset;
  if (plan.palette) {
    ZuvNormSkinStridePalette(
        normals.data, plan.perVertex, plan.weights->m_Weight.GetData(),
        static_cast<const ZPaletteWeightSet*>(plan.weights)->m_Indices.GetData(),
        plan.matrices.data(), destination, record->vertexCount, normals.stride, record->stride);
  } else {
    ZuvNormSkinStride(normals.data, plan.perVertex, plan.weights->m_Weight.GetData(),
                      plan.matrices.data(), destination, record->vertexCount, normals.stride,
                      record->stride);
  }
  return variant == kBothOnce ? 1 : S_OK;
}

// --- Manual shading ----------------------------------------------------------------

HRESULT ZEFManualShading::Setup(IZResolveZUVShadersAction* resolve, IZDrawAction*,
                                const ZVector3* direction, float ambient, float full) {
  Register(resolve, "MANUALSHADING", this);
  SetLightDirection(direction);
  SetAmbientLevel(ambient);
  SetFullLevel(full);
  return S_OK;
}

HRESULT ZEFManualShading::SetLightDirection(const ZVector3* direction) {
  if (direction) m_direction = *direction;
  return S_OK;
}

HRESULT ZEFManualShading::SetFullLevel(float level) {
  m_fullLevel = Level(level);
  return S_OK;
}

HRESULT ZEFManualShading::SetAmbientLevel(float level) {
  m_ambientLevel = Level(level);
  return S_OK;
}

HRESULT ZEFManualShading::Evaluate(IZDrawAction* action, ZProceduralComponent* record) {
  if (!action || !record) return E_POINTER;
  const uint32_t variant = static_cast<uint32_t>(action->GetParameter(kZEFLightParameter));
  const bool floats = variant == kFloats || variant == kFloatsPlain;
  if (!floats && variant != kBytes && variant != kBytesPlain) return S_OK;
  if (!record->data) return E_ACCESSDENIED;
  // Float variants need four floats (16 bytes) per vertex and byte variants one 32-bit word; a
  // smaller component is left untouched.
  if (ZuvStreamDataTypeBytes(record->type) < (floats ? 4 * sizeof(float) : sizeof(uint32_t)))
    return S_OK;
  const bool plain = variant == kFloatsPlain || variant == kBytesPlain;
  Source normals;
  if (!FindSystemComponent(action, plain ? kHardNormal : kSmoothNormal, &normals)) return S_OK;
  // Plain variants use the stored direction only normalised; the others first turn it by the saved
  // view.
  const ZVector3 direction = plain ? Unit(m_direction) : ViewDirection(action, m_direction);

  // Taken in 64 bits because full minus ambient can exceed int32 when the levels were clamped to
  // its ends.
  const int64_t range = int64_t{m_fullLevel} - m_ambientLevel;
  const float ambient = static_cast<float>(m_ambientLevel) / 255.0f;
  const float span = static_cast<float>(range) / 255.0f;
  uint8_t* out = static_cast<uint8_t*>(record->data) + record->offset;
  for (uint32_t i = 0; i < record->vertexCount; ++i, out += record->stride) {
    // NaN fails every comparison below: it lights like t <= 0.
    const float t = ReadVector(normals.At(i)).Dot(direction);
    if (floats) {
      // g stays at ambient for t <= 0, rises linearly to ambient + span at t = 1 and is held there
      // above 1; ambient 0.2 and full 1.0 with t = 0.5 give 0.6.
      float g = ambient;
      if (t > 1.0f) {
        g = ambient + span;
      } else if (t > 0.0f) {
        g = ambient + span * t;
      }
      const float value[4] = {g, g, g, 1.0f};
      std::memcpy(out, value, sizeof value);
      continue;
    }
    uint32_t w;
    if (variant == kBytes) {
      // Rounded half to even (the default rounding mode), then kept to a
      // byte.
      int64_t level = m_ambientLevel;
      // With ambient level 51 and full 255 (range 204), t = 0.5 gives 51 + 102 = 153; t above 1
      // gives the full level, and the sum is clamped to a byte.
      if (t > 1.0f) {
        level += range;
      } else if (t > 0.0f) {
        level += static_cast<int64_t>(std::nearbyint(static_cast<double>(t) * range));
      }
      w = static_cast<uint32_t>(level < 0 ? 0 : level > 255 ? 255 : level);
    } else {
      // Here t is not limited above 1 and the sum is not clamped: t = 2 with range 204 gives 51 +
      // 408 = 459. A negative product wraps through Modulo32, so range -10 at t = 1 lowers w by
      // 10.
      w = static_cast<uint32_t>(m_ambientLevel);
      if (t > 0.0f) w += Modulo32(std::nearbyint(static_cast<double>(t) * range));
    }
    // For w up to 255 the product copies the byte into all four bytes, 153 giving 0x99999999; a
    // larger 'SKND' sum carries into the neighbouring bytes and wraps modulo 2^32.
    const uint32_t word = w * 0x01010101u;
    std::memcpy(out, &word, sizeof word);
  }
  return floats ? 1 : S_OK;
}

// --- Toon value --------------------------------------------------------------------

HRESULT ZEFToonCalc::Setup(IZResolveZUVShadersAction* resolve, IZDrawAction* draw,
                           ZTextureMap* shadingTexture, const ZVector3* direction) {
  Register(resolve, "TOONCALC", this);
  SetLightDirection(direction);
  if (draw && shadingTexture)
    draw->SetParameter(kZEFToonTexture, static_cast<int32_t>(shadingTexture->GetApiHandle()));
  m_drawAction = draw;
  return S_OK;
}

HRESULT ZEFToonCalc::SetLightDirection(const ZVector3* direction) {
  if (direction) m_direction = *direction;
  return S_OK;
}

void ZEFToonCalc::MoveViewport(int32_t dx, int32_t dy) {
  IUnknown* context = m_drawAction ? m_drawAction->GetContext() : nullptr;
  IZD3DContext* d3d = nullptr;
  // Without a kept draw action, a context or an IZD3DContext interface the move is skipped without
  // notice.
  if (!context ||
      FAILED(context->QueryInterface(IID_IZD3DContext, reinterpret_cast<void**>(&d3d))) || !d3d)
    return;
  // Viewport values are unsigned, so x = 0 moved by -1 wraps to 4294967295 and the following +2
  // brings it to 1.
  uint32_t x = 0, y = 0, width = 0, height = 0;
  d3d->GetViewport(&x, &y, &width, &height);
  // Unsigned: a move and its opposite always come back to the start.
  d3d->SetViewport(x + static_cast<uint32_t>(dx), y + static_cast<uint32_t>(dy), width, height);
  // QueryInterface handed out a reference, which is given back here.
  d3d->Release();
}

HRESULT ZEFToonCalc::Evaluate(IZDrawAction* action, ZProceduralComponent* record) {
  if (!action || !record) return E_POINTER;
  const uint32_t variant = static_cast<uint32_t>(action->GetParameter(kZEFToonParameter));
  switch (variant) {
    // The move variants act on every call, with or without vertex data, and write nothing.
    case kLeft:
      MoveViewport(-1, 0);
      return S_OK;
    case kRight:
      MoveViewport(2, 0);
      return S_OK;
    case kUp:
      MoveViewport(-1, -1);
      return S_OK;
    case kDown:
      MoveViewport(0, 2);
      return S_OK;
    case kBytes:
    case kBytesPlain:
    case kViewRaised:
    case kPlainRaised:
      break;
    default:
      return S_OK;
  }
  if (!record->data) return E_ACCESSDENIED;
  // Moved once per pass: in the call that has the data.
  if (variant == kViewRaised || variant == kPlainRaised) MoveViewport(0, -1);
  if (ZuvStreamDataTypeBytes(record->type) < sizeof(float)) return S_OK;
  const bool plain = variant == kBytesPlain || variant == kPlainRaised;
  Source normals;
  if (!FindSystemComponent(action, plain ? kHardNormal : kSmoothNormal, &normals)) return S_OK;
  // Halving the direction once lets the loop compute 0.5 + 0.5 x (n . d) with one dot product; for
  // unit vectors the value runs from 0 facing away to 1 facing the light.
  const ZVector3 half =
      (plain ? Unit(m_direction) : ViewDirection(action, m_direction)) * 0.5f;
  uint8_t* out = static_cast<uint8_t*>(record->data) + record->offset;
  for (uint32_t i = 0; i < record->vertexCount; ++i, out += record->stride) {
    const float value = 0.5f + half.Dot(ReadVector(normals.At(i)));
    std::memcpy(out, &value, sizeof value);
  }
  return S_OK;
}
