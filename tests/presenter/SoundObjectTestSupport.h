// The sound objects under test: the sound-device object and a script
// manager in the registry, message sending, and ticks that also let the
// manual wave output play a block.
#pragma once

#include <memory>
#include <string>

#include "CParamList.h"
#include "CRPPlayWave.h"
#include "CRPWaveSound.h"
#include "RPSoundIds.h"
#include "WaveTestSupport.h"

class CSoundObjectTest : public CSoundTest {
 public:
  CSoundObjectTest() : m_waveSound(std::make_unique<CRPWaveSound>()) {
    AddProbe("manager", kIdScriptManager, true, kKindScriptManager);
    m_registry.RegisterTopLevel(m_waveSound.get());
  }

  // A message from the script manager to a top-level object; the wait
  // counter of a blocking one.
  std::shared_ptr<int16_t> Send(int32_t id, int16_t receiver, RPValue p1 = RPValue(), RPValue p2 = RPValue(),
                                bool blocking = false) {
    return CRPObject::SendMsg(id, kIdScriptManager, nullptr, receiver, CReceiverGroup::TopLevel(), blocking,
                              std::move(p1), std::move(p2));
  }
  static RPValue List(std::initializer_list<int32_t> values) {
    auto list = std::make_shared<CParamList>();
    for (int32_t v : values) list->m_values.push_back(v);
    list->m_count = static_cast<int16_t>(list->m_values.size());
    return RPValue::MakeList(std::move(list));
  }
  static RPValue Packed(int32_t bits, int32_t channels) { return bits + channels * 65536; }

  // OPENDEVICE without parameters (both words -1), delivered.
  void OpenDeviceByMessage() {
    Send(SoundMsg::kOpenDevice, kIdWaveSound, -1, -1);
    Tick();
  }

  // One tick (delivery, then the update list) at a time 10 ms later.
  void Tick() {
    m_now += 10;
    m_registry.SetTickTime(m_now);
    m_registry.DeliverQueuedMessages();
    m_registry.UpdateObjects();
  }
  // A tick, then one block played.
  void Round() {
    Tick();
    if (CWaveOutDevice* device = Device()) zwin::WaveOutAdvance(device->GetHandle(), 1);
  }
  // Rounds until the wait counter is released; returns the rounds taken.
  int RunUntilReleased(const std::shared_ptr<int16_t>& counter, int maxRounds = 200) {
    int rounds = 0;
    while (rounds < maxRounds && *counter != 0) {
      Round();
      ++rounds;
    }
    return rounds;
  }

  CWaveOutDevice* Device() const { return m_waveSound->GetDevice().get(); }

  // A "Wave" made by its factory as the parser would: the template filled,
  // then an object created and filed at top level.
  CRPPlayWave* MakeWave(int16_t id, const std::string& fileName, bool memory = false, bool loop = false,
                        int32_t volume = 100) {
    CInterpRPPlayWave factory;
    std::unique_ptr<CRPObjectParam> block = factory.CreateParamBlock();
    auto* t = static_cast<CRPPlayWave*>(block->Template());
    t->m_id = id;
    t->m_fileName = fileName;
    t->m_memory = memory ? 1 : 0;
    t->m_loop = loop ? 1 : 0;
    t->m_volume = volume;
    auto* wave = static_cast<CRPPlayWave*>(block->CreateObject(0, 0, nullptr, nullptr));
    m_registry.RegisterTopLevel(wave);
    return wave;
  }

  std::unique_ptr<CRPWaveSound> m_waveSound;
  uint32_t m_now = 1000;
};
