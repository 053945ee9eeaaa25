/*
 * Plays every sample on a plain stereo channel and simulates position itself. Initialize creates
 * the ZListenerDS2D and hands its DirectSound object to SetUpChannels. AfterStart randomises each
 * start's frequency and volume. Update turns each playing, positioned channel's distance and
 * bearing from the listener into a volume and a pan. DistanceVolume and PanOf are static and only
 * read the sample and the listener. Shutdown, which the destructor also runs, deletes the channels
 * before the listener.
 */
#include "ZSamplePlayerDS2D.h"

#include <cmath>
#include <new>

#include "ZAudioHelpers.h"
#include "ZAudioUnit.h"
#include "ZSampleSoundInstance.h"
#include "win/kernel.h"

ZUV_IMPLEMENT_CLASS(ZSamplePlayerDS2D, ZSamplePlayerDS2D, CLSID_ZSamplePlayerDS2D, g_ZAudioUnit,
                    kComponentCategoryClass, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZSamplePlayerDS2D)
  ZUV_INTERFACE_ENTRY(ZSoundDevice)
ZUV_END_INTERFACE_MAP()

namespace {

constexpr double kPi = 3.14159265358979323846;
// 1 / 32767 in single precision: a rand() result as a fraction.
constexpr float kRandScale = 3.0518509e-05f;

}  // namespace

ZSamplePlayerDS2D::~ZSamplePlayerDS2D() { Shutdown(); }

HRESULT ZSamplePlayerDS2D::Initialize() {
  // A second Initialize without a Shutdown in between is refused, so the existing listener and its
  // channels are neither leaked nor rebuilt.
  if (m_listener) return E_FAIL;
  m_listener = new (std::nothrow) ZListenerDS2D();
  if (!m_listener) return E_FAIL;
  // When Create fails, the listener is deleted and the pointer cleared, so a later Initialize can
  // try again from scratch.
  if (!m_listener->Create()) {
    delete m_listener;
    m_listener = nullptr;
    return E_FAIL;
  }
  SetUpChannels(m_listener->GetDirectSound());
  return 0;
}

HRESULT ZSamplePlayerDS2D::Shutdown() {
  // Channels go before the listener, whose DirectSound object they were set up from.
  DeleteChannels();
  delete m_listener;
  m_listener = nullptr;
  return 0;
}

ZSampleChannel* ZSamplePlayerDS2D::MakeChannel() {
  return new ZSampleChannelDS2D(GetOutput());
}

ZSampleSoundInstance* ZSamplePlayerDS2D::MakeInstance() {
  ZSampleSoundInstance* instance = new (std::nothrow) ZSample2DSoundInstance();
  if (!instance) LogErrorStream() << "Error creating ZSample2DSoundInstance\n";
  return instance;
}

void ZSamplePlayerDS2D::AfterStart(ZSampleChannel* channel, ZSampleData* sample) {
  int64_t frequency = sample->GetFrequency();
  const float frequencyRandom = sample->GetFrequencyRandomisation();
  if (frequencyRandom != 0.0f) {
    const int64_t k = ZuvAudioTrunc(static_cast<double>(frequencyRandom * static_cast<float>(frequency)));
    // Example: frequency 22050 with randomisation 0.1 gives k = 2205; rand() % 4410 is 0..4409, so
    // the frequency lands in 19845..24254. When the fraction is so small that k truncates to 0,
    // the frequency is left as it is, which also keeps the modulo away from zero.
    if (k > 0) frequency = zwin_rand() % (2 * k) + frequency - k;
  }
  channel->SetFrequency(ZuvAudioTrunc(static_cast<double>(frequency)));

  float volume = sample->GetVolume();
  const float volumeRandom = sample->GetVolumeRandomisation();
  if (volumeRandom != 0.0f) {
    const float d = volume * volumeRandom;
    // The rand() fraction spreads the volume over volume - d to volume + d. Example: volume 0.8
    // and randomisation 0.25 give d = 0.2 and a range of 0.6..1.0, which is then clamped to the
    // unit range.
    volume = static_cast<float>(zwin_rand()) * kRandScale * d * 2.0f + (volume - d);
    volume = ZuvAudioClampUnit(volume);
  }
  // The player's own volume scales every start. MayStart refuses to start anything while that
  // volume is 0.
  channel->SetVolume(volume * m_volume);
}

float ZSamplePlayerDS2D::DistanceVolume(const ZSampleData& sample, const ZListenerDS2D& listener,
                                        const ZVector3& position) {
  const ZVector3& at = listener.Position();
  const float dx = at.x - position.x, dy = at.y - position.y, dz = at.z - position.z;
  const float distance =
      std::sqrt(dx * dx + dy * dy + dz * dz) * listener.DistanceFactor();
  // Beyond the maximum distance the sound is silent, and within the minimum it plays at full
  // sample volume. Between the two, the volume runs linearly from the sample volume down to the
  // far volume. Example: min 1, max 201, volume 1, far 0 and a scaled distance of 101 give 0 + 100
  // * 1 / 200 = 0.5.
  if (distance >= sample.GetMaxDistance()) return 0.0f;
  if (distance <= sample.GetMinDistance()) return sample.GetVolume();
  return sample.GetFarVolume() + (sample.GetMaxDistance() - distance) *
                                     (sample.GetVolume() - sample.GetFarVolume()) /
                                     (sample.GetMaxDistance() - sample.GetMinDistance());
}

float ZSamplePlayerDS2D::PanOf(const ZListenerDS2D& listener, const ZVector3& position) {
  const ZVector3& at = listener.Position();
  const ZVector3& front = listener.Front();
  // Bearing of the sound in the x-z plane, less the bearing of Front. Both are measured from the
  // listener's position, so Front is used as a point, not as a direction.
  double a = std::atan2(position.x - at.x, position.z - at.z) -
             std::atan2(front.x - at.x, front.z - at.z);
  // Wraps the difference into -π..π.
  if (a < -kPi) a += 2.0 * kPi;
  if (a > kPi) a -= 2.0 * kPi;
  // Folds rear angles onto the front half. A sound at 3π/4 gets the same pan as one at π/4, so the
  // pan carries left and right but not front and back.
  if (a > kPi / 2.0) a = kPi - a;
  if (a < -kPi / 2.0) a = -kPi - a;
  return static_cast<float>(a * 0.6366197546520227);
}

HRESULT ZSamplePlayerDS2D::Update(int32_t /*elapsed*/) {
  // Before Initialize or after Shutdown there is no listener, and nothing is updated.
  if (!m_listener) return 0;
  for (int32_t i = 0; i < kChannelCount; ++i) {
    auto* channel = static_cast<ZSampleChannelDS2D*>(GetChannel(i));
    // Only playing channels that have both a sample and a position are touched. For these, the
    // distance volume replaces whatever volume AfterStart set.
    if (!channel || !channel->GetPosition() || !channel->GetSample() || !channel->IsPlaying())
      continue;
    const ZVector3& position = *channel->GetPosition();
    channel->SetVolume(DistanceVolume(*channel->GetSample(), *m_listener, position));
    channel->SetPan(PanOf(*m_listener, position));
  }
  return 0;
}
