/*
 * Holds an animation library as a list of channels and a list of clips, each clip with a parallel
 * vector holding one curve per channel. A clip is added with curves sized to the current channel
 * count, and PadCurves brings older clips up to the channel list. Optimize sorts channels, then
 * clips, by the byte order of their names and carries each curve along. Write stores the name, the
 * channels and every clip with exactly one curve per channel. Read checks each count against the
 * bytes left, parses into locals and only then replaces the channels and appends the clips.
 */
#include "ZAnimClipLibrary.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "IZObjectStream.h"
#include "ZScnUnit.h"
#include "ZuvLog.h"

ZUV_IMPLEMENT_CLASS(ZAnimClipLibrary, ZAnimClipLibrary, CLSID_ZAnimClipLibrary, g_ZScnUnit,
                    kComponentCategoryClass, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZAnimClipLibrary)
  ZUV_INTERFACE_ENTRY(IZAnimClipLibrary)
  ZUV_INTERFACE_ENTRY(IZTypedObject)
ZUV_END_INTERFACE_MAP()

namespace {

// Bytes each record takes in the archive at least: a string reference is a
// count of one byte or more.
constexpr uint64_t kChannelBytes = 1 + 2 + 1 + 1;
// Read multiplies these lower bounds by the counts read from the archive; a key is six 4-byte
// floats, as WriteCurve stores them.
constexpr uint64_t kClipBytes = 4 + 1;
constexpr uint64_t kCurveBytes = 4 + 4 + 4 + 4;
constexpr uint64_t kKeyBytes = 6 * 4;

// Written in place of a curve that a clip lacks.
const ZAnimCurve c_emptyCurve{};

HRESULT WriteCurve(IZObjectOutputStream* stream, const ZAnimCurve& curve) {
  // Each write runs only while every earlier one has succeeded, and the first failure is returned.
  // The keys follow as a count, then six floats each, in the order ReadCurve reads them.
  HRESULT hr = stream->WriteBool(curve.animated != 0);
  if (SUCCEEDED(hr)) hr = stream->WriteBool(curve.unitHandles != 0);
  if (SUCCEEDED(hr)) hr = stream->WriteBool(curve.isStatic != 0);
  if (SUCCEEDED(hr)) hr = stream->WriteBool(curve.weighted != 0);
  if (SUCCEEDED(hr)) hr = stream->WriteInt32(curve.postInfinity);
  if (SUCCEEDED(hr)) hr = stream->WriteInt32(curve.preInfinity);
  if (SUCCEEDED(hr)) hr = stream->WriteUint32(static_cast<uint32_t>(curve.keys.size()));
  for (size_t i = 0; SUCCEEDED(hr) && i < curve.keys.size(); ++i) {
    const ZAnimKey& key = curve.keys[i];
    const float values[6] = {key.inTangentX,  key.inTangentY, key.outTangentX,
                             key.outTangentY, key.time,       key.value};
    for (float value : values)
      if (SUCCEEDED(hr)) hr = stream->WriteFloat(value);
  }
  return hr;
}

HRESULT ReadFlag(IZObjectInputStream* stream, uint8_t* flag) {
  bool value = false;
  HRESULT hr = stream->ReadBool(&value);
  *flag = value ? 1 : 0;
  return hr;
}

HRESULT ReadCurve(IZObjectInputStream* stream, ZAnimCurve& curve) {
  HRESULT hr = ReadFlag(stream, &curve.animated);
  if (SUCCEEDED(hr)) hr = ReadFlag(stream, &curve.unitHandles);
  if (SUCCEEDED(hr)) hr = ReadFlag(stream, &curve.isStatic);
  if (SUCCEEDED(hr)) hr = ReadFlag(stream, &curve.weighted);
  if (SUCCEEDED(hr)) hr = stream->ReadInt32(&curve.postInfinity);
  if (SUCCEEDED(hr)) hr = stream->ReadInt32(&curve.preInfinity);
  uint32_t count = 0;
  if (SUCCEEDED(hr)) hr = stream->ReadUint32(&count);
  if (FAILED(hr)) return hr;
  // kKeyBytes widens count to 64 bits, so 0xFFFFFFFF keys ask for 103,079,215,080 bytes and are
  // refused before the resize below allocates anything.
  if (count * kKeyBytes > stream->GetBytesLeft()) {
    LogErrorStream() << "Animation curve of " << count << " keys runs past the end of the archive\n";
    return E_FAIL;
  }
  curve.keys.resize(count);
  for (ZAnimKey& key : curve.keys) {
    float* const fields[6] = {&key.inTangentX,  &key.inTangentY, &key.outTangentX,
                              &key.outTangentY, &key.time,       &key.value};
    for (float* field : fields)
      if (SUCCEEDED(hr)) hr = stream->ReadFloat(field);
    if (FAILED(hr)) return hr;
  }
  return hr;
}

// Byte-wise comparison of unsigned characters, as strcmp.
int ComparePaths(const ZString& a, const ZString& b) {
  // strcmp compares as unsigned char, so names order byte by byte and "B" (0x42) sorts before "a"
  // (0x61).
  return std::strcmp(a.GetText(), b.GetText());
}

}  // namespace

ZAnimClipLibrary* ZAnimClipLibrary::FromObject(IZTypedObject* object) {
  // Only an object whose class record is exactly c_class is cast; any other object, or null, gives
  // null.
  if (!object || object->GetClass() != &c_class) return nullptr;
  return static_cast<ZAnimClipLibrary*>(static_cast<IZAnimClipLibrary*>(object));
}

ZAnimClipInfo* ZAnimClipLibrary::GetClip(uint32_t index) {
  // The index must be below both the recorded clip count and the vector's size.
  return index < m_info.clipCount && index < m_clips.size() ? &m_clips[index] : nullptr;
}

HRESULT ZAnimClipLibrary::SetChannelCount(uint32_t n) {
  // Existing clips' curve vectors keep their size here; PadCurves grows them.
  m_channels.resize(n);
  m_info.channelCount = n;
  return S_OK;
}

HRESULT ZAnimClipLibrary::SetName(const ZString& name) {
  m_info.name = name;
  return S_OK;
}

ZAnimChannel* ZAnimClipLibrary::GetChannel(uint32_t index) {
  return index < m_channels.size() ? &m_channels[index] : nullptr;
}

uint32_t ZAnimClipLibrary::AddClip(const ZAnimClipInfo& clip, ZAnimCurve** curves) {
  m_clips.push_back(clip);
  m_curves.emplace_back(m_info.channelCount);
  if (curves) *curves = m_curves.back().data();
  // Returns the clip count after adding, one more than the new clip's index. *curves points into
  // that clip's vector, so it is no longer valid once PadCurves or SortChannels grows or replaces
  // that vector.
  return ++m_info.clipCount;
}

ZAnimCurve* ZAnimClipLibrary::GetCurve(uint32_t clip, uint32_t channel) {
  // Bounded by the curves the clip actually holds, which can be fewer than the channels.
  if (clip >= m_curves.size() || channel >= m_curves[clip].size()) return nullptr;
  return &m_curves[clip][channel];
}

uint32_t ZAnimClipLibrary::GetCurveCount(uint32_t clip) const {
  return clip < m_curves.size() ? static_cast<uint32_t>(m_curves[clip].size()) : 0;
}

void ZAnimClipLibrary::PadCurves() {
  // Curves are only added, never removed, so a clip with more curves than channels keeps them all.
  for (auto& curves : m_curves)
    if (curves.size() < m_channels.size()) curves.resize(m_channels.size());
}

HRESULT ZAnimClipLibrary::SortChannels() {
  // order[k] becomes the old index of the channel placed at k, and stable_sort keeps equal keys in
  // the order they were added. Example: paths "b", "a" give order 1, 0.
  std::vector<uint32_t> order(m_channels.size());
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(), [this](uint32_t a, uint32_t b) {
    const ZAnimChannel& x = m_channels[a];
    const ZAnimChannel& y = m_channels[b];
    int byPath = ComparePaths(x.nodePath, y.nodePath);
    if (byPath != 0) return byPath < 0;
    if (x.fieldIndex != y.fieldIndex) return x.fieldIndex < y.fieldIndex;
    return x.component < y.component;
  });
  // Padding first makes curves[i] valid for every channel index in order.
  PadCurves();
  std::vector<ZAnimChannel> channels;
  channels.reserve(order.size());
  for (uint32_t i : order) channels.push_back(m_channels[i]);
  m_channels.swap(channels);
  for (auto& curves : m_curves) {
    std::vector<ZAnimCurve> sorted;
    sorted.reserve(curves.size());
    for (uint32_t i : order) sorted.push_back(std::move(curves[i]));
    // Curves beyond the channel count keep their places at the end.
    for (size_t i = order.size(); i < curves.size(); ++i) sorted.push_back(std::move(curves[i]));
    curves.swap(sorted);
  }
  return S_OK;
}

HRESULT ZAnimClipLibrary::SortClips() {
  std::vector<uint32_t> order(m_clips.size());
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(), [this](uint32_t a, uint32_t b) {
    return ComparePaths(m_clips[a].name, m_clips[b].name) < 0;
  });
  // Each clip and its curve vector move together, so every clip keeps its own curves.
  std::vector<ZAnimClipInfo> clips;
  std::vector<std::vector<ZAnimCurve>> curves;
  clips.reserve(order.size());
  curves.reserve(order.size());
  for (uint32_t i : order) {
    clips.push_back(m_clips[i]);
    curves.push_back(std::move(m_curves[i]));
  }
  m_clips.swap(clips);
  m_curves.swap(curves);
  return S_OK;
}

HRESULT ZAnimClipLibrary::Optimize() {
  SortChannels();
  SortClips();
  // After sorting, equal paths sit next to each other, so a run of equal paths ends up assigned
  // from its first member.
  for (size_t i = 1; i < m_channels.size(); ++i)
    if (m_channels[i].nodePath == m_channels[i - 1].nodePath)
      m_channels[i].nodePath = m_channels[i - 1].nodePath;
  return S_OK;
}

HRESULT ZAnimClipLibrary::Write(IZObjectOutputStream* stream) {
  if (!stream) return E_POINTER;
  // The count written is the vector's size, and every clip below writes exactly this many curves,
  // which is what Read expects.
  const uint32_t channelCount = static_cast<uint32_t>(m_channels.size());
  HRESULT hr = stream->WriteString(m_info.name);
  if (SUCCEEDED(hr)) hr = stream->WriteUint32(channelCount);
  for (size_t i = 0; SUCCEEDED(hr) && i < m_channels.size(); ++i) {
    const ZAnimChannel& channel = m_channels[i];
    hr = stream->WriteUint8(channel.fieldIndex);
    if (SUCCEEDED(hr)) hr = stream->WriteUint16(channel.useCore);
    if (SUCCEEDED(hr)) hr = stream->WriteUint8(channel.component);
    if (SUCCEEDED(hr)) hr = stream->WriteString(channel.nodePath);
  }
  if (SUCCEEDED(hr)) hr = stream->WriteUint32(static_cast<uint32_t>(m_clips.size()));
  for (size_t i = 0; SUCCEEDED(hr) && i < m_clips.size(); ++i) {
    hr = stream->WriteFloat(m_clips[i].length);
    if (SUCCEEDED(hr)) hr = stream->WriteString(m_clips[i].name);
    // Every clip is written with one curve per channel; a clip that holds
    // fewer curves (added before the channel count grew) writes empty ones.
    const std::vector<ZAnimCurve>& curves = m_curves[i];
    for (uint32_t j = 0; SUCCEEDED(hr) && j < channelCount; ++j)
      hr = WriteCurve(stream, j < curves.size() ? curves[j] : c_emptyCurve);
  }
  return hr;
}

HRESULT ZAnimClipLibrary::Read(IZObjectInputStream* stream) {
  if (!stream) return E_POINTER;
  // Everything is read aside first, so that a damaged payload leaves the
  // library as it was.
  ZString name;
  HRESULT hr = stream->ReadString(name);
  uint32_t channelCount = 0;
  if (SUCCEEDED(hr)) hr = stream->ReadUint32(&channelCount);
  if (FAILED(hr)) return hr;
  // Each channel takes at least 5 bytes, so 1000 channels need 5000 bytes left.
  if (channelCount * kChannelBytes > stream->GetBytesLeft()) {
    LogErrorStream() << "Animation library of " << channelCount
                     << " channels runs past the end of the archive\n";
    return E_FAIL;
  }
  std::vector<ZAnimChannel> channels(channelCount);
  for (ZAnimChannel& channel : channels) {
    hr = stream->ReadUint8(&channel.fieldIndex);
    if (SUCCEEDED(hr)) hr = stream->ReadUint16(&channel.useCore);
    if (SUCCEEDED(hr)) hr = stream->ReadUint8(&channel.component);
    if (SUCCEEDED(hr)) hr = stream->ReadString(channel.nodePath);
    if (FAILED(hr)) return hr;
  }
  uint32_t clipCount = 0;
  hr = stream->ReadUint32(&clipCount);
  if (FAILED(hr)) return hr;
  // Dividing rather than multiplying avoids overflow. With 3 channels a clip needs at least 53
  // bytes, so 100 bytes left allow one clip.
  const uint64_t clipBytes = kClipBytes + channelCount * kCurveBytes;
  if (clipCount > stream->GetBytesLeft() / clipBytes) {
    LogErrorStream() << "Animation library of " << clipCount
                     << " clips runs past the end of the archive\n";
    return E_FAIL;
  }
  std::vector<ZAnimClipInfo> clips(clipCount);
  std::vector<std::vector<ZAnimCurve>> curves(clipCount);
  for (uint32_t i = 0; i < clipCount; ++i) {
    hr = stream->ReadFloat(&clips[i].length);
    if (SUCCEEDED(hr)) hr = stream->ReadString(clips[i].name);
    if (FAILED(hr)) return hr;
    curves[i].resize(channelCount);
    for (ZAnimCurve& curve : curves[i]) {
      hr = ReadCurve(stream, curve);
      if (FAILED(hr)) return hr;
    }
  }
  // The channels replace the library's, the clips are appended to its own.
  m_info.name = name;
  // The channels are replaced in count and content, and m_info.clipCount grows with each appended
  // clip, so GetClip's bound still holds.
  SetChannelCount(channelCount);
  for (uint32_t i = 0; i < channelCount; ++i) m_channels[i] = channels[i];
  for (uint32_t i = 0; i < clipCount; ++i) {
    m_clips.push_back(clips[i]);
    m_curves.push_back(std::move(curves[i]));
    ++m_info.clipCount;
  }
  return S_OK;
}
