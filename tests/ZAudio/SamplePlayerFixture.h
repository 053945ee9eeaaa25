// A sample player over the DirectSound double (or the loopback output), and
// samples made in memory, for the tests of players, channels and instances.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "AudioTestSupport.h"
#include "ZInternalSampleData.h"
#include "ZSampleData.h"
#include "ZSampleSoundInstance.h"
#include "ZSamplePlayerDS2D.h"
#include "ZSamplePlayerDS3D.h"
#include "win/dsound_doubles.h"
#include "win/dsound_output.h"
#include "win/objbase.h"

namespace audiotest {

struct ComScope {
  ComScope() { CoInitialize(nullptr); }
  ~ComScope() { CoUninitialize(); }
};

// A sample of `bytes` bytes of 16-bit mono at 22050 Hz, level `level`.
inline ZuvPtr<ZSampleData> MakeSample(const char* name, int32_t priority, bool looping,
                                      uint32_t bytes = 4410, int16_t level = 16384) {
  ZuvPtr<ZSampleData> sample = Make<ZSampleData>();
  sample->SetName(name);
  sample->SetPriority(priority);
  sample->SetLooping(looping);
  sample->SetFrequency(22050);
  sample->SetChannels(1);
  ZuvPtr<ZInternalSampleData> data = Make<ZInternalSampleData>();
  std::string pcm = Samples(Level(bytes / 2, level));
  pcm.resize(bytes, '\0');
  data->SetData(bytes, pcm.data());
  sample->SetSampleData(data);
  return sample;
}

// An instance held by the test (the player hands it out at count 0).
inline ZuvPtr<ZSoundInstance> Start(ZSoundDevice* player, ZSampleData* sample) {
  return ZuvPtr<ZSoundInstance>(player->Play(sample));
}

template <class Player>
class PlayerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    sound = std::make_unique<ZwinDirectSoundDouble>();
    player = Make<Player>();
    ASSERT_EQ(player->Initialize(), S_OK);
    sound->Log().Clear();
  }
  void TearDown() override {
    if (player) player->Shutdown();
    player.Release();
    sound.reset();
  }

  // The double behind a channel's buffer.
  ZwinFakeSoundBuffer* BufferOf(int32_t channel) const {
    return dynamic_cast<ZwinFakeSoundBuffer*>(player->GetChannel(channel)->GetBuffer());
  }
  ZwinFakeSoundBuffer* BufferOf(ZSoundInstance* instance) const {
    auto* sampleInstance = static_cast<ZSampleSoundInstance*>(instance);
    ZSampleChannel* channel = player->FindChannel(sampleInstance->GetId());
    return channel ? dynamic_cast<ZwinFakeSoundBuffer*>(channel->GetBuffer()) : nullptr;
  }

  ComScope com;
  MainWindowScope window;
  std::unique_ptr<ZwinDirectSoundDouble> sound;
  ZuvPtr<Player> player;
};

}  // namespace audiotest
