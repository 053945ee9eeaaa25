// The script object type "Wave": one sound file played through a CPlayWave,
// started and stopped by messages, with volume, pan and loop. A START sent to
// it blocks its sender until the sound has ended.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "CInterpRPObject.h"
#include "CPlayWave.h"
#include "CRPObject.h"
#include "CRPObjectParam.h"

class CRPPlayWave : public CRPObject {
 public:
  // Kind 18, volume 100, no file.
  CRPPlayWave();
  // Deletes the sound, releases a blocked sender and leaves the update list.
  ~CRPPlayWave() override;

  // START, STOP, SETVOLUME, SETPAN, SETFILENAME, SETFILENAMEFROMVAR and
  // SETFADEZONE; every other message goes to the base.
  void ReceiveMessage(const CMessageRecord& msg) override;
  // Loads the sound (flag 0), then the base's Init.
  void Init(int32_t flag) override;
  // Ticks the sound while it runs and ends the play when it is over.
  void Update() override;
  // A playing sound refills the blocks the device gives back and watches for
  // its end: due every kPollMs.
  static constexpr uint32_t kPollMs = 10;
  uint32_t MsUntilDue(uint32_t now) const override;
  void OnAppDeactivate() override {}
  void OnAppActivate() override {}

  bool IsLoaded() const { return m_loaded; }
  bool IsRunning() const { return m_running; }
  bool IsWaiting() const { return m_waiting; }
  bool IsStopPending() const { return m_stopPending; }
  int16_t GetPlayCount() const { return m_playCount; }
  CPlayWave* GetSound() const { return m_sound.get(); }
  const std::array<int32_t, 4>& GetFadeZone() const { return m_fadeZone; }

  // The parameter block's fields.
  std::string m_fileName;
  uint8_t m_memory = 0;
  uint8_t m_loop = 0;
  int32_t m_volume = 100;

 private:
  void LoadSound();
  void EndPlay();
  void Start(const CMessageRecord& msg);
  void Stop();
  void ChangeFile(const CMessageRecord& msg);
  // A copy of the record with another message id, queued for the next tick.
  static void Requeue(const CMessageRecord& msg, int32_t id);

  std::unique_ptr<CPlayWave> m_sound;
  bool m_running = false;
  bool m_waiting = false;
  bool m_loaded = false;
  int16_t m_playCount = 0;
  bool m_stopPending = false;
  bool m_restartAfterChange = false;  // a file change stopped the play
  bool m_inUpdate = false;
  std::array<int32_t, 4> m_fadeZone{};
};

// The parameter block of "Wave": "filename" (String), "memory" and "loop"
// (Bool), "volume" (Long, percent).
class CRPPlayWaveParam : public CRPObjectParam {
 public:
  CRPPlayWaveParam();
  // A new "Wave", its parameters copied, then Init(0).
  CRPObject* CreateObject(int32_t xOffset, int32_t yOffset, const CParamBlock* parameters,
                          CRPInstancGrp* group) override;
  void CopyParameters(CRPObject& object, int32_t xOffset, int32_t yOffset, const CParamBlock* parameters,
                      CRPInstancGrp* group) override;

  CRPPlayWave* Wave() const { return static_cast<CRPPlayWave*>(m_template.get()); }

  int16_t m_fileNameSlot = -1;
  int16_t m_memorySlot = -1;
  int16_t m_loopSlot = -1;
  int16_t m_volumeSlot = -1;
};

class CInterpRPPlayWave : public CInterpRPObject {
 public:
  CInterpRPPlayWave() : CInterpRPObject("Wave") {}
  std::unique_ptr<CRPObjectParam> CreateParamBlock() override;
};

// Registers the sound object types ("Wave").
void RegisterSoundObjectFactories(CObjectFactoryList& list);
