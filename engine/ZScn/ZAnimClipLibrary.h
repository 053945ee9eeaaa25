// ZAnimClipLibrary: the animation data of one model. A list of channels
// (each names a node of a scene graph by its path, one field of that node's
// container and one component of the field) and a list of named clips, each
// holding one curve per channel: curve j of a clip animates channel j.
// Libraries travel inside object archives and write and read their own
// payload. ZAnimInstance (ZAnimInstance.h) binds the channels to the nodes
// of a graph and writes the weighted curve values into their fields;
// ZAnimScheduler (ZAnimScheduler.h) plays, queues, loops and cross-fades
// the clips over time.
//
// Archive payload: the library name (string), the channel count N (uint32),
// N channels (field index uint8, use core uint16, component uint8, node path
// string), the clip count M (uint32), then M clips: length (float), name
// (string) and N curves, each animated, unit handles, static and weighted
// (bools), post-infinity and pre-infinity (int32), the key count K (uint32)
// and K keys of six floats (in-tangent x, y, out-tangent x, y, time, value).
// A damaged payload (counts larger than the bytes left) fails the load and
// leaves the library as it was.
#pragma once

#include <cstdint>
#include <vector>

#include "IZTypedObject.h"
#include "ZScnApi.h"
#include "ZString.h"
#include "ZuvObject.h"

inline constexpr CLSID CLSID_ZAnimClipLibrary = ZuvGuid("FFC0E26A-719A-4819-9779-47CCF9BEF3B2");
inline constexpr IID IID_IZAnimClipLibrary = ZuvGuid("1F9DAEF1-54B4-4B89-9C32-3201689FC0C9");

// What a curve does before its first and after its last key.
enum ZAnimInfinity : int32_t {
  kAnimInfinityConstant = 0,
  kAnimInfinityLinear = 1,
  kAnimInfinityCycle = 2,
  kAnimInfinityCycleWithOffset = 3,
  kAnimInfinityOscillate = 4,
};

// One key: time (seconds), value and the in and out tangents.
struct ZAnimKey {
  float time;
  float value;
  float inTangentX;
  float inTangentY;
  float outTangentX;
  float outTangentY;
};

// One curve per clip and channel; ZAnimCurveEvaluator computes its values.
struct ZAnimCurve {
  uint8_t animated = 0;     // clear: the curve contributes nothing
  uint8_t weighted = 0;     // Bezier segments, else Hermite segments
  uint8_t isStatic = 0;     // the first key's value everywhere within the keys
  uint8_t unitHandles = 0;  // kept with the curve, not consulted
  int32_t preInfinity = kAnimInfinityConstant;
  int32_t postInfinity = kAnimInfinityConstant;
  std::vector<ZAnimKey> keys;  // in increasing time
};

// Where a channel's values go.
struct ZAnimChannel {
  ZString nodePath;        // node names separated by "|"
  uint8_t fieldIndex = 0;  // flattened field index in the target's class
  uint8_t component = 0;   // 0 for a scalar, 0 to 2 for vector axes
  uint16_t useCore = 0;    // nonzero: the field belongs to the group's Core
};

struct ZAnimClipInfo {
  ZString name;
  float length = 0;  // seconds of clip time
};

// The three fields GetInfo hands out, contiguous and in this order.
struct ZAnimClipLibraryInfo {
  ZString name;
  uint32_t clipCount = 0;
  uint32_t channelCount = 0;
};

struct IZAnimClipLibrary : public IZTypedObject {
  virtual ZAnimClipLibraryInfo* GetInfo() = 0;
  // The clip record, or null when the index is not below the clip count.
  virtual ZAnimClipInfo* GetClip(uint32_t index) = 0;
  // n channels (new ones empty, surplus ones dropped); existing clips keep
  // their curve arrays. 0.
  virtual HRESULT SetChannelCount(uint32_t n) = 0;
  virtual HRESULT SetName(const ZString& name) = 0;
  // The channel record, or null when the index is not below the channel
  // count.
  virtual ZAnimChannel* GetChannel(uint32_t index) = 0;
  // Appends a copy of the clip record and channel-count empty curves, whose
  // first element goes to *curves (when given; valid until the library
  // changes its clips). Returns the new clip count.
  virtual uint32_t AddClip(const ZAnimClipInfo& clip, ZAnimCurve** curves) = 0;
  // Orders the channels by path (bytewise), field index and component, and
  // every clip's curves with them; stable. 0.
  virtual HRESULT SortChannels() = 0;
  // Orders the clips by name (bytewise), stable, curves moving along. 0.
  virtual HRESULT SortClips() = 0;
  // SortChannels, SortClips, then equal paths of neighbouring channels
  // share one string. 0.
  virtual HRESULT Optimize() = 0;

 protected:
  ~IZAnimClipLibrary() = default;
};

class ZSCN_API ZAnimClipLibrary final : public ZuvObjectRootBase, public IZAnimClipLibrary {
  ZUV_DECLARE_CLASS(ZAnimClipLibrary)

  // The library behind a typed object, or null when it is something else.
  static ZAnimClipLibrary* FromObject(IZTypedObject* object);

  ZuvClass* GetClass() override { return &c_class; }
  HRESULT Write(IZObjectOutputStream* stream) override;
  HRESULT Read(IZObjectInputStream* stream) override;

  ZAnimClipLibraryInfo* GetInfo() override { return &m_info; }
  ZAnimClipInfo* GetClip(uint32_t index) override;
  HRESULT SetChannelCount(uint32_t n) override;
  HRESULT SetName(const ZString& name) override;
  ZAnimChannel* GetChannel(uint32_t index) override;
  uint32_t AddClip(const ZAnimClipInfo& clip, ZAnimCurve** curves) override;
  HRESULT SortChannels() override;
  HRESULT SortClips() override;
  HRESULT Optimize() override;

  uint32_t GetClipCount() const { return m_info.clipCount; }
  uint32_t GetChannelCount() const { return m_info.channelCount; }
  // Curve `channel` of clip `clip`, or null when the clip has no such
  // curve (a clip added before the channel count grew has fewer curves).
  ZAnimCurve* GetCurve(uint32_t clip, uint32_t channel);
  // The number of curves clip `clip` holds (0 for a bad index).
  uint32_t GetCurveCount(uint32_t clip) const;

 private:
  ZAnimClipLibrary() = default;
  ~ZAnimClipLibrary() = default;

  // Gives every clip's curve array at least channel-count curves.
  void PadCurves();

  std::vector<ZAnimChannel> m_channels;
  std::vector<ZAnimClipInfo> m_clips;
  std::vector<std::vector<ZAnimCurve>> m_curves;
  ZAnimClipLibraryInfo m_info;
};
