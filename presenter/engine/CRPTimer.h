// Timer objects (script type "Timer"): run an action when a time has passed,
// once or again and again, and stand still while the program is in the
// background. A running timer is on the update list; a stopped one is not.
#pragma once

#include <cstdint>
#include <memory>

#include "CInterpRPObject.h"
#include "CRPObject.h"
#include "CRPObjectParam.h"

class CRPTimer : public CRPObject {
 public:
  // Kind 6, id 0, active, status 1; stopped, duration 0, once only.
  CRPTimer();

  // TIMERON (20), TIMEROFF (21), PAUSE (57), RESUME (58); others go to the base.
  void ReceiveMessage(const CMessageRecord& msg) override;
  // Runs the action once the duration has passed since the start.
  void Update() override;
  // A running timer is due when its period ends.
  uint32_t MsUntilDue(uint32_t now) const override;
  void Deactivate() override;
  void Activate() override;
  void SaveAndIce() override;
  void Restore() override;
  void OnAppDeactivate() override { Pause(); }
  void OnAppActivate() override { Resume(); }

  void Start();
  void Stop();
  // A pause moves the end of the period on by its length.
  void Pause();
  void Resume();

  int32_t m_duration = 0;  // milliseconds, compared unsigned
  uint8_t m_mode = 0;  // 1: restart after each run
  int16_t m_action = 0;
  int32_t m_paused = 0;
  int32_t m_running = 0;
  uint32_t m_startTime = 0;
  uint32_t m_pauseTime = 0;

 private:
  static uint32_t Now();
};

class CRPTimerParam : public CRPObjectParam {
 public:
  explicit CRPTimerParam(std::unique_ptr<CRPTimer> templateTimer);
  CRPObject* CreateObject(int32_t xOffset, int32_t yOffset, const CParamBlock* parameters,
                          CRPInstancGrp* group) override;
  void CopyParameters(CRPObject& object, int32_t xOffset, int32_t yOffset, const CParamBlock* parameters,
                      CRPInstancGrp* group) override;

  int16_t m_durationSlot = -1;
  int16_t m_actionSlot = -1;
  int16_t m_modeSlot = -1;
};

class CInterpRPTimer : public CInterpRPObject {
 public:
  CInterpRPTimer() : CInterpRPObject("Timer") {}
  std::unique_ptr<CRPObjectParam> CreateParamBlock() override;
};
