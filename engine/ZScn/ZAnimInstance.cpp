/*
 * Binds a clip library's channels to fields of nodes below a root and writes weighted clip values
 * into them. The calls come in order. SetClipLibrary sizes the per-clip states and evaluators and
 * drops the bindings. Bind resolves every channel or none. SetTime, SetWeight and SetClipTime set
 * the clock and mix. Each Evaluate sums every nonzero-weight clip's curve values per channel,
 * rebuilds the animated-channel mask when weights crossed zero, and Apply writes the values, one
 * call per run of bindings on the same field.
 */
#include "ZAnimInstance.h"

#include <cstring>

#include "IZuvmo.h"
#include "ZContainerClass.h"
#include "ZFieldDescriptor.h"
#include "ZNode.h"
#include "ZScnUnit.h"
#include "ZuvLog.h"

ZUV_IMPLEMENT_CLASS(ZAnimInstance, ZAnimInstance, CLSID_ZAnimInstance, g_ZScnUnit,
                    kComponentCategoryClass, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZAnimInstance)
  ZUV_INTERFACE_ENTRY(IZAnimInstance)
  ZUV_INTERFACE_ENTRY(IZTypedObject)
ZUV_END_INTERFACE_MAP()

namespace {

// The field index no binding has: the first binding always starts a group.
constexpr uint32_t kNoField = 0xDEAFBABE;
// The components one set-from-floats call can carry: one mask bit each.
constexpr uint32_t kMaxComponents = 32;

// Bit k lives in word k / 32 at bit k % 32; an index past the words reads as clear. Example: k =
// 37 is word 1, bit 5.
bool TestBit(const std::vector<uint32_t>& bits, size_t k) {
  return k / 32 < bits.size() && (bits[k / 32] >> (k % 32)) & 1u;
}

}  // namespace

ZAnimInstance::~ZAnimInstance() = default;

HRESULT ZAnimInstance::Write(IZObjectOutputStream*) { return E_NOTIMPL; }
HRESULT ZAnimInstance::Read(IZObjectInputStream*) { return E_NOTIMPL; }

HRESULT ZAnimInstance::SetClipLibrary(ZAnimClipLibrary* library) {
  m_library = library;
  // A null library leaves zero clips and zero channels.
  const uint32_t clips = library ? library->GetClipCount() : 0;
  const uint32_t channels = library ? library->GetChannelCount() : 0;
  m_clipStates.resize(clips);
  m_evaluators.resize(clips);
  for (uint32_t i = 0; i < clips; ++i) {
    m_evaluators[i].resize(channels);
    // A clip with fewer curves gets null curves here, and such evaluators yield 0.
    for (uint32_t k = 0; k < channels; ++k) m_evaluators[i][k].SetCurve(library->GetCurve(i, k));
  }
  // One bit per channel, rounded up to words: 33 channels take 2 words.
  m_animatedMask.assign((channels + 31) / 32, 0u);
  m_maskDirty = 1;
  // The bindings were made for the old library's channels.
  m_bindings.clear();
  m_values.clear();
  return S_OK;
}

HRESULT ZAnimInstance::SetSearchAction(IZSearchAction* action) {
  m_searchAction = action;
  return S_OK;
}

// Requires a library whose channel count exceeds k, since the channel record is used without a
// check; Bind keeps this.
HRESULT ZAnimInstance::BindChannel(uint32_t k, ZContainer* root, ZAnimBinding* binding) {
  const ZAnimChannel* channel = m_library->GetChannel(k);
  const char* path = channel->nodePath.GetText();

  // The path's first name, found anywhere below the root, then the whole
  // path from that node (its first name names the node itself).
  const char* bar = std::strchr(path, '|');
  // Example: the path "a|b|c" searches first for "a".
  const ZString first = bar ? ZString(path, static_cast<int>(bar - path)) : channel->nodePath;
  m_searchAction->SetName(first.GetText());
  m_searchAction->Apply(root);
  ZNode* start = m_searchAction->GetResult();
  if (!start) {
    LogErrorStream() << "AnimInstanceImpl(154): Failed to find node: " << path << "\n";
    return E_FAIL;
  }
  m_searchAction->SetName(path);
  m_searchAction->Apply(start);
  ZNode* node = m_searchAction->GetResult();
  if (!node) {
    LogErrorStream() << "AnimInstanceImpl(167): Failed to find node: " << path << "\n";
    return E_FAIL;
  }

  ZContainer* target = node;
  // A core channel targets the group's Core instead of the node.
  if (channel->useCore) {
    target = node->GetClass()->IsKindOf(&ZGroup::c_class) ? static_cast<ZGroup*>(node)->GetCore()
                                                           : nullptr;
    if (!target) {
      LogErrorStream() << "Animation channel on the core of a node without one: " << path << "\n";
      return E_FAIL;
    }
  }
  const ZContainerClass* record = target->GetContainerClass();
  // The field is looked up by flattened index; null means past the class's fields.
  const ZFieldDescriptor* field = record->GetEnumField(channel->fieldIndex);
  if (!field) {
    LogErrorStream() << "Animation channel on field " << static_cast<uint32_t>(channel->fieldIndex)
                     << ", past the " << record->GetFlattenedFieldCount() << " fields of "
                     << record->GetClassName() << ": " << path << "\n";
    return E_FAIL;
  }
  if (field->IsArray()) {
    LogErrorStream() << "AnimInstanceImpl(186): Cannot animate multi-value field: "
                     << field->GetName() << " <- " << path << "\n";
    return E_FAIL;
  }
  // Each component needs its own bit in Apply's 32-bit mask.
  if (channel->component >= kMaxComponents) {
    LogErrorStream() << "Animation channel on component "
                     << static_cast<uint32_t>(channel->component) << " of " << field->GetName()
                     << ", past the last (31): " << path << "\n";
    return E_FAIL;
  }
  // The binding is written only on success.
  binding->target = target;
  binding->fieldIndex = channel->fieldIndex;
  binding->component = channel->component;
  binding->descriptor = field;
  return S_OK;
}

HRESULT ZAnimInstance::Bind(ZContainer* root) {
  if (!m_library || !root) return E_FAIL;
  // The search action is created once and kept for later binds.
  if (!m_searchAction) {
    IZuvmo* zuvmo = ZuvGetZuvmo();
    if (!zuvmo || FAILED(zuvmo->CreateInstance(CLSID_ZSearchAction, IID_IZSearchAction,
                                               reinterpret_cast<void**>(&m_searchAction))) ||
        !m_searchAction) {
      LogErrorStream() << "Animation instance: no search action to bind with\n";
      return E_FAIL;
    }
  }
  // The new bindings are made aside: a channel that fails releases what
  // was made and leaves the instance as it was.
  const uint32_t channels = m_library->GetChannelCount();
  std::vector<ZAnimBinding> bindings(channels);
  for (uint32_t k = 0; k < channels; ++k)
    if (FAILED(BindChannel(k, root, &bindings[k]))) return E_FAIL;
  // The old bindings leave with the local vector; values are resized and zeroed to match.
  m_bindings.swap(bindings);
  m_values.assign(channels, 0.0f);
  m_root = root;
  return S_OK;
}

HRESULT ZAnimInstance::SetTime(float seconds) {
  m_time = seconds;
  return S_OK;
}

ZAnimClipState* ZAnimInstance::GetClipState(uint32_t clip) {
  return clip < m_clipStates.size() ? &m_clipStates[clip] : nullptr;
}

HRESULT ZAnimInstance::SetWeight(uint32_t clip, float weight) {
  if (clip >= m_clipStates.size()) return E_INVALIDARG;
  float& current = m_clipStates[clip].weight;
  // Only zero versus nonzero matters to the mask, so only a crossing marks it dirty.
  if ((current == 0.0f) != (weight == 0.0f)) m_maskDirty = 1;
  current = weight;
  return S_OK;
}

HRESULT ZAnimInstance::SetClipTime(uint32_t clip, float offset, float scale) {
  if (clip >= m_clipStates.size()) return E_INVALIDARG;
  m_clipStates[clip].offset = offset;
  m_clipStates[clip].scale = scale;
  return S_OK;
}

HRESULT ZAnimInstance::Evaluate() {
  // Needs a successful Bind first.
  if (m_bindings.empty() || !m_library) return E_FAIL;
  const size_t channels = m_bindings.size();
  // The first weighted clip overwrites each value instead of adding to it, so the previous frame's
  // sums do not carry over.
  bool first = true;
  for (size_t i = 0; i < m_clipStates.size(); ++i) {
    const ZAnimClipState& state = m_clipStates[i];
    if (state.weight == 0.0f) continue;
    // Example: with scale 2, offset 1 and instance time 3, the clip is sampled at 7.
    const float localTime = state.scale * m_time + state.offset;
    std::vector<ZAnimCurveEvaluator>& evaluators = m_evaluators[i];
    for (size_t k = 0; k < channels; ++k) {
      const ZAnimCurve* curve =
          m_library->GetCurve(static_cast<uint32_t>(i), static_cast<uint32_t>(k));
      if (curve && curve->animated && k < evaluators.size()) {
        ZAnimCurveEvaluator& evaluator = evaluators[k];
        // A curve pointer that no longer matches is re-set, which also clears that evaluator's
        // segment cache.
        if (evaluator.GetCurve() != curve) evaluator.SetCurve(curve);
        const float value = evaluator.Evaluate(localTime) * state.weight;
        m_values[k] = first ? value : m_values[k] + value;
      } else if (first) {
        m_values[k] = 0.0f;
      }
    }
    first = false;
  }
  if (m_maskDirty) RebuildMask();
  Apply();
  return S_OK;
}

// A channel's bit is set when any nonzero-weight clip animates it; Apply skips the others, so
// their fields keep their values.
void ZAnimInstance::RebuildMask() {
  const uint32_t channels = static_cast<uint32_t>(m_bindings.size());
  m_animatedMask.assign((channels + 31) / 32, 0u);
  for (uint32_t i = 0; i < m_clipStates.size(); ++i) {
    if (m_clipStates[i].weight == 0.0f) continue;
    for (uint32_t k = 0; k < channels && k < m_evaluators[i].size(); ++k) {
      const ZAnimCurve* curve = m_library->GetCurve(i, k);
      if (curve && curve->animated) m_animatedMask[k / 32] |= 1u << (k % 32);
    }
  }
  m_maskDirty = 0;
}

void ZAnimInstance::Apply() {
  float buffer[kMaxComponents] = {};
  uint32_t mask = 0;
  ZContainer* target = nullptr;
  const ZFieldDescriptor* field = nullptr;
  uint32_t fieldIndex = kNoField;
  // Groups consecutive bindings on one target and field into one SetFromFloats call. Only
  // neighbours merge, so channels sorted by path, field and component merge best.
  auto flush = [&] {
    // A group without animated components makes no call.
    if (mask != 0) field->SetFromFloats(target, mask, buffer);
  };
  for (size_t k = 0; k < m_bindings.size(); ++k) {
    const ZAnimBinding& binding = m_bindings[k];
    if (binding.target.Get() != target || binding.fieldIndex != fieldIndex) {
      flush();
      target = binding.target;
      fieldIndex = binding.fieldIndex;
      field = binding.descriptor;
      mask = 0;
    }
    if (TestBit(m_animatedMask, k)) {
      // buffer is not cleared between groups; only the mask decides which components are written.
      // Example: components 0 to 2 of one field, all animated, make one call with mask 0b111.
      buffer[binding.component] = m_values[k];
      mask |= 1u << binding.component;
    }
  }
  // The last group has no following binding to trigger its flush.
  flush();
}
