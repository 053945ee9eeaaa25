// Helpers of the animation tests: the animation objects created by class id
// and held by the test, keys, and small clip libraries.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "ZAnimClipLibrary.h"
#include "ZAnimInstance.h"
#include "ZAnimScheduler.h"
#include "ZEngineObjectSupport.h"
#include "ZScnTestSupport.h"

inline Held<ZAnimClipLibrary> NewClipLibrary() {
  return CreateHeld<ZAnimClipLibrary, IZAnimClipLibrary>(CLSID_ZAnimClipLibrary,
                                                         IID_IZAnimClipLibrary);
}
inline Held<ZAnimInstance> NewAnimInstance() {
  return CreateHeld<ZAnimInstance, IZAnimInstance>(CLSID_ZAnimInstance, IID_IZAnimInstance);
}
inline Held<ZAnimScheduler> NewAnimScheduler() {
  return CreateHeld<ZAnimScheduler, IZAnimScheduler>(CLSID_ZAnimScheduler, IID_IZAnimScheduler);
}

inline ZAnimKey Key(float time, float value, float inX = 1, float inY = 0, float outX = 1,
                    float outY = 0) {
  return ZAnimKey{time, value, inX, inY, outX, outY};
}

// A linear curve through the keys' (time, value) pairs: every tangent
// follows the straight line to the neighbouring key.
inline ZAnimCurve LinearCurve(std::initializer_list<std::pair<float, float>> points) {
  ZAnimCurve curve;
  curve.animated = 1;
  std::vector<std::pair<float, float>> p(points);
  for (size_t i = 0; i < p.size(); ++i) {
    const auto& before = p[i > 0 ? i - 1 : i];
    const auto& after = p[i + 1 < p.size() ? i + 1 : i];
    float inX = p[i].first - before.first, inY = p[i].second - before.second;
    float outX = after.first - p[i].first, outY = after.second - p[i].second;
    if (inX == 0) inX = outX, inY = outY;
    if (outX == 0) outX = inX, outY = inY;
    curve.keys.push_back(Key(p[i].first, p[i].second, inX, inY, outX, outY));
  }
  return curve;
}

// A curve that holds one value from time 0 to 1 (and, with constant
// infinities, everywhere).
inline ZAnimCurve Constant(float value) { return LinearCurve({{0, value}, {1, value}}); }

// One channel of the library: path, field index, component, use core.
struct ChannelSpec {
  const char* path;
  uint8_t field;
  uint8_t component;
  uint16_t useCore = 0;
};

// A library of the channels and one clip per entry of `clips` (name,
// length and one curve per channel).
struct ClipSpec {
  const char* name;
  float length;
  std::vector<ZAnimCurve> curves;
};

inline Held<ZAnimClipLibrary> MakeLibrary(const char* name, std::vector<ChannelSpec> channels,
                                          std::vector<ClipSpec> clips) {
  Held<ZAnimClipLibrary> library = NewClipLibrary();
  library->SetName(ZString(name));
  library->SetChannelCount(static_cast<uint32_t>(channels.size()));
  for (uint32_t i = 0; i < channels.size(); ++i) {
    ZAnimChannel* channel = library->GetChannel(i);
    channel->nodePath = channels[i].path;
    channel->fieldIndex = channels[i].field;
    channel->component = channels[i].component;
    channel->useCore = channels[i].useCore;
  }
  for (const ClipSpec& clip : clips) {
    ZAnimClipInfo info;
    info.name = clip.name;
    info.length = clip.length;
    ZAnimCurve* curves = nullptr;
    library->AddClip(info, &curves);
    for (size_t i = 0; i < clip.curves.size() && i < channels.size(); ++i) curves[i] = clip.curves[i];
  }
  return library;
}
