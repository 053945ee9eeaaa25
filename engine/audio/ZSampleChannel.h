// The 32 channels of a sample player. A channel owns one secondary
// DirectSound buffer at a time, made afresh for every sample it starts and
// filled with the sample's bytes as 16-bit PCM. It carries the id of the
// sound it plays (the player's running channel id), which is how a sample
// instance finds its sound again, and a pause count for looping sounds.
//
// ZSampleChannelDS2D plays on an ordinary buffer with volume, pan and
// frequency control and keeps an optional position for the 2D player's
// simulation; ZSampleChannelDS3D plays on a 3D buffer.
#pragma once

#include <cstdint>
#include <optional>

#include "ZAudioApi.h"
#include "ZSampleData.h"
#include "ZVector3.h"
#include "ZuvPtr.h"
#include "win/dsound.h"

class ZLinearVolConvert;
class ZListener;

// What the channels of a player play through: its DirectSound object and its
// linear-volume table (set by the player's Initialize).
struct ZSampleOutput {
  IDirectSound* directSound = nullptr;
  const ZLinearVolConvert* volumeTable = nullptr;
};

class ZAUDIO_API ZSampleChannel {
 public:
  // Channel priority when it holds no sample.
  static constexpr uint32_t kNoSamplePriority = 30000;

  virtual ~ZSampleChannel();
  virtual HRESULT SetPan(float pan) = 0;
  virtual float GetPan() = 0;
  virtual HRESULT SetPosition(const ZVector3& position) = 0;
  // Linear volume: the table's millibels for 0.0..1.0, 0 above 1.0, -10000
  // below 0.0.
  virtual HRESULT SetVolume(float volume);
  virtual HRESULT SetFrequency(int32_t frequency);
  // Makes the buffer for the sample and fills it (stopping what played
  // before); false when the sample cannot be put in a buffer.
  virtual bool Load(ZSampleData* sample);

  // Loads the sample, clears the pause count and starts the buffer (looping
  // as the sample says). False when the sample could not be loaded.
  bool Play(ZSampleData* sample);
  // False when neither playing nor paused; else stops the buffer and
  // forgets the sample and the position.
  bool Stop();
  // Counted pause of looping sounds: a one-shot sound plays on.
  bool Pause();
  bool Resume();
  // The buffer plays, or the channel is paused.
  bool IsPlaying();
  // No sample, or neither playing nor paused.
  bool IsFree();
  // Stops the channel and empties it: buffer released, sample forgotten,
  // position dropped, pause count 0.
  void Empty();

  // Read back from the buffer: (millibels + 10000) x 0.0001; 0.0 without one.
  float GetVolume();
  // The buffer's frequency; 0 without a buffer.
  int32_t GetFrequency();

  uint32_t GetPriority() const;
  ZSampleData* GetSample() const { return m_sample; }
  uint32_t GetId() const { return m_id; }
  void SetId(uint32_t id) { m_id = id; }
  int32_t GetPauseCount() const { return m_pauseCount; }
  IDirectSoundBuffer* GetBuffer() const { return m_buffer; }

 protected:
  explicit ZSampleChannel(const ZSampleOutput& output) : m_output(output) {}

  // The capability flags of the buffers made.
  virtual DWORD BufferFlags() const = 0;
  // Called before the buffer is made (3D: cone angles back to 360).
  virtual void BeforeLoad() {}
  // Called once the buffer exists; false gives up the load.
  virtual bool AfterCreate() { return true; }
  // Called once the bytes are in the buffer.
  virtual void AfterFill(ZSampleData* /*sample*/) {}
  // Called as a sound starts: the 2D buffer is silenced until the player
  // sets its real volume.
  virtual void BeforeStart() {}
  virtual void DropPosition() {}
  virtual void ReleaseBuffer();

  int32_t ToMillibels(float volume) const;

  const ZSampleOutput& m_output;
  ZuvPtr<IDirectSoundBuffer> m_buffer;
  ZuvPtr<ZSampleData> m_sample;
  uint32_t m_id = 0;
  int32_t m_pauseCount = 0;
};

class ZAUDIO_API ZSampleChannelDS2D final : public ZSampleChannel {
 public:
  explicit ZSampleChannelDS2D(const ZSampleOutput& output) : ZSampleChannel(output) {}

  // trunc(pan x 10000), within DirectSound's -10000..10000.
  HRESULT SetPan(float pan) override;
  float GetPan() override;
  HRESULT SetPosition(const ZVector3& position) override;

  const std::optional<ZVector3>& GetPosition() const { return m_position; }

 protected:
  DWORD BufferFlags() const override;
  void BeforeStart() override;
  void DropPosition() override { m_position.reset(); }

 private:
  std::optional<ZVector3> m_position;
};

class ZAUDIO_API ZSampleChannelDS3D final : public ZSampleChannel {
 public:
  explicit ZSampleChannelDS3D(const ZSampleOutput& output);

  HRESULT SetPan(float) override { return 0; }
  float GetPan() override { return 0.0f; }
  HRESULT SetPosition(const ZVector3& position) override;
  virtual HRESULT GetPosition(ZVector3* out);
  // Does nothing: DirectSound positions the sound.
  virtual HRESULT UpdateListener(ZListener* /*listener*/) { return 0; }

  HRESULT SetVelocity(const ZVector3& velocity);
  HRESULT SetConeOrientation(const ZVector3& orientation);
  HRESULT SetConeAngles(uint32_t inside, uint32_t outside);
  const DS3DBUFFER& GetParameters() const { return m_params; }

 protected:
  DWORD BufferFlags() const override;
  void BeforeLoad() override;
  bool AfterCreate() override;
  void AfterFill(ZSampleData* sample) override;
  void ReleaseBuffer() override;

 private:
  ZuvPtr<IDirectSound3DBuffer> m_buffer3D;
  DS3DBUFFER m_params;
};
