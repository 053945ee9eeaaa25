/*
 * Resolves data streams against an effect's stream declarators. A ZResolveZUVShadersAction holds
 * the declarators, the required stream codes, the registered procedural methods and a resolve
 * mask, and its two action methods do the work when it is dispatched to data streams and stream
 * sets. For a stream set, the set handler dispatches the set's weight set, records the set as
 * current, then prunes, creates and drops streams as the mask asks, dispatching each stream it
 * keeps or creates. For each data stream, the handler copies component labels from the matching
 * declarator, clones components from other streams of the current set and binds procedural methods
 * by name. The current set is valid only between the set handler's two SetCurrentStreamSet calls.
 */
#include "ZResolveZUVShadersAction.h"

#include <algorithm>
#include <cstring>

#include "IZResourceManager.h"
#include "IZuvmo.h"
#include "ZDataStream.h"
#include "ZFieldType.h"
#include "ZFxInternal.h"
#include "ZFxUnit.h"
#include "ZTypeConverter.h"

ZUV_IMPLEMENT_ACTION_RECORD(ZResolveZUVShadersAction, ZAction, CLSID_ZResolveZUVShadersAction,
                            g_ZFxUnit, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZResolveZUVShadersAction)
  ZUV_INTERFACE_ENTRY(IZResolveZUVShadersAction)
  ZUV_CHAIN_INTERFACE_MAP(ZAction)
ZUV_END_INTERFACE_MAP()

ZUV_BEGIN_ACTION_METHODS(ZResolveZUVShadersAction, CLSID_ZResolveZUVShadersAction)
  ZUV_ACTION_METHOD(CLSID_ZDataStream, ZuvResolveZUVShadersDataStream, 1)
  ZUV_ACTION_METHOD(CLSID_ZStreamSet, ZuvResolveZUVShadersStreamSet, 1)
ZUV_END_ACTION_METHODS(ZResolveZUVShadersAction)

namespace {

// Four characters of a text packed with the first in the high byte.
uint32_t PackCode(const char* text) {
  // The text must have at least four readable bytes; for "ABCD" the result is 0x41424344.
  const auto* c = reinterpret_cast<const unsigned char*>(text);
  return (static_cast<uint32_t>(c[0]) << 24) | (static_cast<uint32_t>(c[1]) << 16) |
         (static_cast<uint32_t>(c[2]) << 8) | c[3];
}

// The math field type of a vertex-declaration data type (bits 16 to 18 of
// a Format token); the 16-bit and byte-vector types have none.
const ZFieldType* MathTypeOfFormat(uint32_t format) {
  switch (ZuvStreamFormatDataType(format)) {
    case kStreamDataTypeFloat1: return &ZMathFieldType::c_Coord1fType;
    case kStreamDataTypeFloat2: return &ZMathFieldType::c_Coord2fType;
    case kStreamDataTypeFloat3: return &ZMathFieldType::c_Coord3fType;
    case kStreamDataTypeFloat4: return &ZMathFieldType::c_Coord4fType;
    case kStreamDataTypeColor4ub: return &ZMathFieldType::c_Color4ubType;
    default: return nullptr;
  }
}

// How many whole vertices of `stride` bytes a stream's data really holds,
// at most its VertexCount.
uint32_t VerticesHeld(const ZDataStream* stream) {
  // A zero stride would divide by zero, so such a stream counts as holding no vertices.
  const uint32_t stride = stream->GetStride();
  if (stride == 0) return 0;
  // With stride 12, VertexCount 10 and 100 bytes of data, this gives min(10, 100 / 12 = 8) = 8, so
  // the copy loops never read past the data.
  return std::min(stream->GetVertexCount(), stream->m_Data.GetCount() / stride);
}

// The first system stream of the set with that code.
ZSystemStream* FindSystemStream(const ZStreamSet* set, uint32_t fourCC) {
  if (!set) return nullptr;
  for (ZSystemStream* stream : set->m_SystemStreams)
    if (stream && stream->GetFourCC() == fourCC) return stream;
  return nullptr;
}

// Whether any non-null stream of the list carries that code; null entries are skipped.
template <class T>
bool HasStream(const ZMField<T*>& streams, uint32_t fourCC) {
  for (const T* stream : streams)
    if (stream && stream->GetFourCC() == fourCC) return true;
  return false;
}

// Component k of the stream takes the data of a component of another
// stream of the current set: byte for byte when both have the same Format
// token, else through the type converter. A component whose counterpart is
// missing, or whose bytes would not fit the vertices on either side, is
// left as it is.
void CloneComponent(ZResolveZUVShadersAction* action, ZDataStream* stream,
                    const ZDataStreamDeclarator* declarator, uint32_t k, const char* source) {
  // The caller has checked that the text is 15 characters long: "Z_CLONE" (7), then the source
  // stream code at 7 to 10, then the source component code at 11 to 14, so "Z_CLONEabcdwxyz" names
  // stream "abcd" and component "wxyz".
  const uint32_t sourceCode = PackCode(source + 7);
  const uint32_t componentCode = PackCode(source + 11);

  // The destination component's place in the vertex.
  const uint32_t stride = stream->GetStride();
  const uint32_t components = stream->m_ComponentOffset.GetCount();
  if (k >= components || k >= declarator->m_Format.GetCount() || stride == 0) return;
  const uint32_t offset = stream->m_ComponentOffset[k];
  // A component runs up to the next component's offset, and the last one runs to the stride: with
  // offsets {0, 12, 24} and stride 28, component 1 is 12 bytes and component 2 is 4 bytes.
  const uint32_t next = k + 1 < components ? stream->m_ComponentOffset[k + 1] : stride;
  // Offsets that are out of order or beyond the stride give no usable size, so the component is
  // left as it is.
  if (next <= offset || next > stride) return;
  const uint32_t size = next - offset;

  // The source component.
  ZSystemStream* from = FindSystemStream(action->GetCurrentStreamSet(), sourceCode);
  if (!from) return;
  uint32_t j = 0;
  const uint32_t fromCodes = from->m_ComponentFourCC.GetCount();
  while (j < fromCodes && from->m_ComponentFourCC[j] != componentCode) ++j;
  if (j >= fromCodes || j >= from->m_ComponentOffset.GetCount()) return;
  const uint32_t fromOffset = from->m_ComponentOffset[j];
  const uint32_t fromStride = from->GetStride();
  // The format of the source component comes from the source stream's declarator, not from the
  // stream itself, so a source without a registered declarator cannot be cloned.
  const ZDataStreamDeclarator* fromDeclarator = action->FindDeclarator(sourceCode);
  if (!fromDeclarator || j >= fromDeclarator->m_Format.GetCount()) return;
  const uint32_t format = declarator->m_Format[k];
  const uint32_t fromFormat = fromDeclarator->m_Format[j];

  // How each vertex is copied: byte for byte for equal tokens, else from
  // one math type to the other (a copy when both are the same type).
  IZTypeConverter* converter = nullptr;
  const ZFieldType* type = nullptr;
  const ZFieldType* fromType = nullptr;
  if (format == fromFormat) {
    // Equal tokens mean equal layouts, so the copy is `size` bytes; that many bytes must fit in
    // the source vertex.
    if (fromOffset + size > fromStride) return;
  } else {
    type = MathTypeOfFormat(format);
    fromType = MathTypeOfFormat(fromFormat);
    converter = ZTypeConverter::GetInstance();
    if (!type || !fromType || !converter) return;
    if (type != fromType && !converter->CanConvert(fromType, type)) return;
    // The converted value must fit the destination component, and the source value must lie within
    // the source vertex.
    if (type->GetSize() > size || fromOffset + fromType->GetSize() > fromStride) return;
  }

  // The destination data: made when there is none, else made private.
  if (stream->m_Data.GetCount() == 0) {
    // The product is taken in 64 bits so that a huge vertex count times the stride cannot wrap
    // before the check against the 32-bit size.
    const uint64_t bytes = uint64_t{stream->GetVertexCount()} * stride;
    if (bytes > UINT32_MAX) return;
    stream->m_Data.Edit(static_cast<uint32_t>(bytes));
  }
  uint8_t* out = stream->m_Data.EditInPlace();
  const uint8_t* in = from->m_Data.GetData();  // after the edit: it may be this stream
  // Only vertices present on both sides are copied; the remaining destination vertices keep their
  // bytes.
  const uint32_t count = std::min(VerticesHeld(stream), VerticesHeld(from));
  for (uint32_t v = 0; v < count; ++v) {
    uint8_t* to = out + size_t{v} * stride + offset;
    const uint8_t* at = in + size_t{v} * fromStride + fromOffset;
    if (converter) {
      converter->Convert(at, fromType, to, type);
    } else {
      // memmove rather than memcpy, because the source may be this same stream's data.
      std::memmove(to, at, size);
    }
  }
}

}  // namespace

// --- The action ------------------------------------------------------------------------

ZResolveZUVShadersAction::ZResolveZUVShadersAction() {
  // When creation fails the registry stays null, RegisterMethod then answers E_OUTOFMEMORY and
  // FindMethod finds nothing.
  m_pMethodRegistry = ZuvCreateContainer<ZMethodRegistry>();
}

ZResolveZUVShadersAction::~ZResolveZUVShadersAction() {
  // Each of these three pointers holds a reference, taken by ZuvReplaceHeld or by QueryInterface
  // in PreApply, and this is where it is given back.
  if (m_pContext) m_pContext->Release();
  if (m_pResourceManager) m_pResourceManager->Release();
  if (m_pAttributeOptimiser) m_pAttributeOptimiser->Release();
}

HRESULT ZResolveZUVShadersAction::Write(IZObjectOutputStream* stream) {
  // The action adds no state of its own to the stream; only the ZAction part is written (and read
  // back by Read).
  return ZAction::Write(stream);
}

HRESULT ZResolveZUVShadersAction::Read(IZObjectInputStream* stream) {
  return ZAction::Read(stream);
}

HRESULT ZResolveZUVShadersAction::Apply(ZContainer* container) { return ZAction::Apply(container); }

HRESULT ZResolveZUVShadersAction::PreApply(ZContainer*) {
  // A manager already given through SetResourceManager is kept; the lookup happens only while the
  // slot is empty.
  if (!m_pResourceManager) {
    // The manager lives in the scene library; while no class is registered
    // under its id there is none (asking the object manager for an unknown
    // id would send it to the class database).
    IZuvmo* zuvmo = ZuvPeekZuvmo();
    if (zuvmo && zuvmo->FindClass(CLSID_ZResourceManager)) {
      IUnknown* unknown = zuvmo->GetSingleton(CLSID_ZResourceManager);
      if (unknown)
        unknown->QueryInterface(IID_IZResourceManager,
                                reinterpret_cast<void**>(&m_pResourceManager));
    }
  }
  return S_OK;
}

HRESULT ZResolveZUVShadersAction::PostApply(ZContainer*) { return S_OK; }

HRESULT ZResolveZUVShadersAction::SetOption(uint32_t bit, bool on) {
  // Only 32 option bits exist, so the bit number wraps: bit 33 sets bit 1.
  return ZAction::SetOption(bit & 31, on);
}

bool ZResolveZUVShadersAction::TestOption(uint32_t bit) { return ZAction::TestOption(bit & 31); }

HRESULT ZResolveZUVShadersAction::SetContext(IUnknown* context) {
  ZuvReplaceHeld(&m_pContext, context);
  return S_OK;
}

HRESULT ZResolveZUVShadersAction::SetResourceManager(IZResourceManager* manager) {
  ZuvReplaceHeld(&m_pResourceManager, manager);
  return S_OK;
}

HRESULT ZResolveZUVShadersAction::RegisterMethod(const ZString& name, IZProceduralMethod* method) {
  if (!m_pMethodRegistry) return E_OUTOFMEMORY;
  // Names and methods are parallel lists. Duplicates are not checked, and FindMethod returns the
  // first match, so registering a name a second time has no effect on lookups.
  m_pMethodRegistry->m_Method.Append(method);
  m_pMethodRegistry->m_Name.Append(name);
  return S_OK;
}

HRESULT ZResolveZUVShadersAction::SetEffectDirectory(const ZString& directory) {
  m_EffectDirectory = directory;
  return S_OK;
}

HRESULT ZResolveZUVShadersAction::SetResolveMask(uint32_t mask) {
  m_ResolveMask = mask;
  return S_OK;
}

HRESULT ZResolveZUVShadersAction::SetAttributeOptimiser(IUnknown* optimiser) {
  ZuvReplaceHeld(&m_pAttributeOptimiser, optimiser);
  return S_OK;
}

IZProceduralMethod* ZResolveZUVShadersAction::FindMethod(const ZString& name) const {
  if (!m_pMethodRegistry) return nullptr;
  const ZMethodRegistry* registry = m_pMethodRegistry.Get();
  // The shorter list bounds the search, so a name without a method, or the reverse, is never
  // paired.
  const uint32_t count =
      std::min(registry->m_Name.GetCount(), registry->m_Method.GetCount());
  for (uint32_t i = 0; i < count; ++i)
    if (registry->m_Name[i] == name) return registry->m_Method[i];
  return nullptr;
}

void ZResolveZUVShadersAction::SetDeclarators(ZDataStreamDeclarator* const* declarators,
                                              uint32_t count) {
  std::vector<ZuvPtr<ZDataStreamDeclarator>> list;
  // A null array gives an empty list whatever the count; otherwise `count` entries are read, and
  // the swap replaces the old list as a whole.
  if (declarators) list.assign(declarators, declarators + count);
  m_Declarators.swap(list);
}

ZDataStreamDeclarator* ZResolveZUVShadersAction::FindDeclarator(uint32_t fourCC) const {
  for (const ZuvPtr<ZDataStreamDeclarator>& declarator : m_Declarators)
    if (declarator && declarator->GetFourCC() == fourCC) return declarator.Get();
  return nullptr;
}

bool ZResolveZUVShadersAction::IsRequiredStream(uint32_t fourCC) const {
  return std::find(m_RequiredStreams.begin(), m_RequiredStreams.end(), fourCC) !=
         m_RequiredStreams.end();
}

// --- Streams -------------------------------------------------------------------------------

ZDataStream* ZuvCreateDeclaredStream(const ZDataStreamDeclarator* declarator,
                                     uint32_t vertexCount) {
  if (!declarator) return nullptr;
  // The byte size is checked before anything is created, so an oversized request makes no stream
  // at all.
  const uint64_t bytes = uint64_t{vertexCount} * declarator->GetStride();
  if (bytes > UINT32_MAX) return nullptr;
  ZDataStream* stream;
  // The declarator's type decides the class: vertex declarators give vertex streams and every
  // other type gives system streams.
  if (declarator->GetType() == kDataStreamTypeVertex) {
    stream = ZuvCreateContainer<ZVertexStream>();
  } else {
    stream = ZuvCreateContainer<ZSystemStream>();
  }
  if (!stream) return nullptr;
  stream->SetFourCC(declarator->GetFourCC());
  stream->SetStride(declarator->GetStride());
  stream->SetComponentRotationMask(declarator->GetComponentRotationMask());
  stream->SetComponentTranslationMask(declarator->GetComponentTranslationMask());
  stream->SetBoundsComponentOffset(declarator->GetBoundsComponentOffset());
  stream->SetFVF(declarator->GetFVF());
  stream->SetVertexCount(vertexCount);
  stream->m_Data.Edit(static_cast<uint32_t>(bytes), kZMFDiscard);
  const uint32_t components = declarator->m_ComponentOffset.GetCount();
  const uint32_t codes = declarator->m_ComponentFourCC.GetCount();
  for (uint32_t k = 0; k < components; ++k) {
    // Where the declarator has fewer codes than offsets, the missing labels become 0, so both
    // component lists have one entry per offset.
    stream->m_ComponentFourCC.Append(k < codes ? declarator->m_ComponentFourCC[k] : 0u);
    stream->m_ComponentOffset.Append(declarator->m_ComponentOffset[k]);
  }
  return stream;
}

HRESULT ZuvResolveZUVShadersDataStream(ZActionBase* base, ZContainer* container) {
  auto* action = static_cast<ZResolveZUVShadersAction*>(base);
  auto* stream = static_cast<ZDataStream*>(container);
  ZDataStreamDeclarator* declarator = action->FindDeclarator(stream->GetFourCC());
  // A stream whose code no declarator has is left untouched and counts as success.
  if (!declarator) return S_OK;

  // Component labels, as many as the stream has.
  const uint32_t labels =
      std::min(stream->m_ComponentFourCC.GetCount(), declarator->m_ComponentFourCC.GetCount());
  // Only labels that exist on both sides are overwritten; extra components of either keep what
  // they have.
  if (labels) {
    uint32_t* codes = stream->m_ComponentFourCC.EditInPlace();
    for (uint32_t k = 0; k < labels; ++k) codes[k] = declarator->m_ComponentFourCC[k];
  }

  // Components cloned from other streams: "Z_CLONE" + stream + component.
  for (uint32_t k = 0; k < declarator->m_Source.GetCount(); ++k) {
    const ZString& source = declarator->m_Source[k];
    // Sources of any other length or prefix are not clones; they are skipped here.
    if (source.GetLength() == 15 && std::strncmp(source.GetText(), "Z_CLONE", 7) == 0)
      CloneComponent(action, stream, declarator, k, source.GetText());
  }

  // Procedural methods, from the first component that names one on; the
  // lists are made afresh, so a stream resolved again does not grow them.
  stream->m_ComponentProc.Remove(0, stream->m_ComponentProc.GetCount());
  stream->m_ComponentProcOffset.Clear();
  bool any = false;
  // The lists are indexed by component from 0. With names {"", "", "f", ""}, component 2 is the
  // first named, so two null placeholders are appended for 0 and 1, then f's entry, then a null
  // entry for 3; when no component names a method, both lists stay empty.
  for (uint32_t k = 0; k < declarator->m_Method.GetCount(); ++k) {
    const ZString& name = declarator->m_Method[k];
    // A name that no method was registered under gives a null entry with offset 0, the same as an
    // unnamed component.
    IZProceduralMethod* method = name.IsEmpty() ? nullptr : action->FindMethod(name);
    if (!name.IsEmpty() && !any) {
      any = true;
      for (uint32_t i = 0; i < k; ++i) {
        stream->m_ComponentProc.Append(nullptr);
        stream->m_ComponentProcOffset.Append(uint8_t{0});
      }
    }
    if (!any) continue;
    uint8_t offset = 0;
    if (method) {
      // The stream's own offset is preferred, and the declarator's is used when the stream has
      // fewer components.
      if (k < stream->m_ComponentOffset.GetCount()) {
        offset = stream->m_ComponentOffset[k];
      } else if (k < declarator->m_ComponentOffset.GetCount()) {
        offset = declarator->m_ComponentOffset[k];
      }
    }
    stream->m_ComponentProc.Append(method);
    stream->m_ComponentProcOffset.Append(offset);
  }

  stream->SetResolvedDeclarator(declarator);
  return S_OK;
}

HRESULT ZuvResolveZUVShadersStreamSet(ZActionBase* base, ZContainer* container) {
  auto* action = static_cast<ZResolveZUVShadersAction*>(base);
  auto* set = static_cast<ZStreamSet*>(container);
  const uint32_t mask = action->GetResolveMask();

  // The weight set is resolved before the set becomes current, so its streams see no current set.
  if (ZWeightSet* weights = set->GetWeightSet()) action->Dispatch(weights);
  // CloneComponent looks up source streams through the current set, so it has to be set before any
  // stream is dispatched.
  action->SetCurrentStreamSet(set);

  // Existing streams are dispatched only here; without this bit the set's present streams are not
  // resolved.
  if (mask & kResolvePruneStreams) {
    // Required streams are resolved, every other one goes.
    for (uint32_t i = 0; i < set->m_VertexStreams.GetCount();) {
      ZuvPtr<ZVertexStream> stream = set->m_VertexStreams[i];
      if (stream && action->IsRequiredStream(stream->GetFourCC())) {
        action->Dispatch(stream);
        ++i;
      } else {
        // After a removal the index stays put, because the next stream has moved into slot i; null
        // entries are removed too.
        set->m_VertexStreams.Remove(i, 1);
      }
    }
    for (uint32_t i = 0; i < set->m_SystemStreams.GetCount();) {
      ZuvPtr<ZSystemStream> stream = set->m_SystemStreams[i];
      if (stream && action->IsRequiredStream(stream->GetFourCC())) {
        action->Dispatch(stream);
        ++i;
      } else {
        set->m_SystemStreams.Remove(i, 1);
      }
    }
  }

  if (mask & kResolveCreateStreams) {
    const uint32_t held = set->m_VertexStreams.GetCount() + set->m_SystemStreams.GetCount();
    const uint32_t declared = action->GetDeclaratorCount();
    // This compares counts only; streams present under undeclared codes can make `held` high
    // enough that nothing is created.
    if (held < declared) {
      uint32_t vertexCount = 0;
      if (set->m_VertexStreams.GetCount() && set->m_VertexStreams[0]) {
        // New streams take the vertex count of the first vertex stream, else of the first system
        // stream, else 0.
        vertexCount = set->m_VertexStreams[0]->GetVertexCount();
      } else if (set->m_SystemStreams.GetCount() && set->m_SystemStreams[0]) {
        vertexCount = set->m_SystemStreams[0]->GetVertexCount();
      }
      for (uint32_t d = 0; d < declared; ++d) {
        ZuvPtr<ZDataStreamDeclarator> declarator = action->GetDeclarator(d);
        if (!declarator) continue;
        const uint32_t code = declarator->GetFourCC();
        if (!action->IsRequiredStream(code) || HasStream(set->m_VertexStreams, code)) continue;
        // A temporary stream would be removed again below, so it is not created when that removal
        // is on.
        if ((mask & kResolveDropTempStreams) && code == kTempStreamFourCC) continue;
        if (HasStream(set->m_SystemStreams, code)) continue;
        ZuvPtr<ZDataStream> stream = ZuvCreateDeclaredStream(declarator, vertexCount);
        if (!stream) continue;
        if (declarator->GetType() == kDataStreamTypeVertex) {
          // The stream is appended before being dispatched, so a created system stream is already
          // visible as a clone source for the streams that follow.
          set->m_VertexStreams.Append(static_cast<ZVertexStream*>(stream.Get()));
        } else {
          set->m_SystemStreams.Append(static_cast<ZSystemStream*>(stream.Get()));
        }
        action->Dispatch(stream);
      }
    }
  }

  if (mask & kResolveDropTempStreams) {
    // Only system streams are checked for the temporary code; vertex streams are left in place.
    for (uint32_t i = 0; i < set->m_SystemStreams.GetCount();) {
      const ZSystemStream* stream = set->m_SystemStreams[i];
      if (stream && stream->GetFourCC() == kTempStreamFourCC) {
        set->m_SystemStreams.Remove(i, 1);
      } else {
        ++i;
      }
    }
  }

  // Clearing the current set means that data streams dispatched outside a set find no clone
  // sources.
  action->SetCurrentStreamSet(nullptr);
  return S_OK;
}
