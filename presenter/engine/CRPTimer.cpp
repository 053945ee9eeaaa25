/*
 * Timer objects measure elapsed tick time from the current registry and, once their duration has
 * passed, send their action to the script manager. Start puts a timer on the update list and
 * records the start time; Stop takes it off. Update runs each tick and either begins a new period
 * or stops the timer. Pause and Resume come from messages, deactivation, icing and the program's
 * focus, and move the start time on by the length of the pause. The parameter block fills each new
 * timer's Duration, Action and Mode from the script's parameters or from the template.
 */
#include "CRPTimer.h"

#include "CRPRegistry.h"
#include "ValueTypes.h"

namespace {
constexpr int32_t kMsgTimerOn = 20;
constexpr int32_t kMsgTimerOff = 21;
}  // namespace

CRPTimer::CRPTimer() {
  m_kind = kKindTimer;
  m_id = 0;
}

uint32_t CRPTimer::Now() {
  CRPRegistry* registry = CRPRegistry::Current();
  // Without a current registry the clock reads 0.
  return registry != nullptr ? registry->GetTickTime() : 0;
}

void CRPTimer::Start() {
  AddToUpdateList(this);
  m_running = 1;
  m_startTime = Now();
}

void CRPTimer::Stop() {
  m_running = 0;
  RemoveFromUpdateList(this);
}

void CRPTimer::Pause() {
  if (m_running == 0 || m_paused != 0) return;
  m_paused = 1;
  m_pauseTime = Now();
}

void CRPTimer::Resume() {
  // The paused flag alone says whether a pause is under way: a pause that
  // began at tick time 0 ends like any other.
  if (m_running == 0 || m_paused == 0) return;
  // Example: started at 1000, paused at 1500, resumed at 2300; the start becomes 1800, so the 500
  // ms already run still count.
  m_startTime += Now() - m_pauseTime;
  m_paused = 0;
  m_pauseTime = 0;
}

void CRPTimer::ReceiveMessage(const CMessageRecord& msg) {
  switch (msg.m_id) {
    case kMsgTimerOn: {
      const int32_t duration = msg.GetLong1(0, m_group);
      const int32_t mode = msg.GetLong2(0, m_group);
      // If either parameter is -1, the stored duration and mode are kept, but the timer still
      // starts a new period.
      if (duration != -1 && mode != -1) {
        m_duration = duration;
        m_mode = static_cast<uint8_t>(mode);
      }
      Start();
      break;
    }
    case kMsgTimerOff:
      Stop();
      break;
    case kMsgPause:
      Pause();
      break;
    case kMsgResume:
      Resume();
      break;
    default:
      CRPObject::ReceiveMessage(msg);
      break;
  }
}

void CRPTimer::Update() {
  if (m_running == 0 || m_paused != 0) return;
  const uint32_t now = Now();
  // Unsigned subtraction stays correct when the tick counter wraps. Example: duration 1000, start
  // 500, now 1600 gives 1100, so the timer fires.
  if (now - m_startTime < static_cast<uint32_t>(m_duration)) return;
  // A repeating timer begins its next period at the current time, so a late tick is not made up.
  if (m_mode != 0) m_startTime = now;
  else Stop();
  // An action of 0 sends nothing, but the timer has already stopped or restarted.
  if (m_action != 0)
    SendMsg(kMsgRunAction, m_id, m_group, kIdScriptManager, CReceiverGroup::TopLevel(), false, RPValue(m_action));
}

uint32_t CRPTimer::MsUntilDue(uint32_t now) const {
  if (m_running == 0 || m_paused != 0) return kNeverDue;
  // The sum is in 64 bits, so an overdue timer yields a negative count instead of wrapping.
  return DueIn(int64_t{static_cast<uint32_t>(m_duration)} - (now - m_startTime));
}

void CRPTimer::Deactivate() {
  Pause();
  CRPObject::Deactivate();
}

void CRPTimer::SaveAndIce() {
  Pause();
  CRPObject::SaveAndIce();
}

void CRPTimer::Activate() {
  Resume();
  CRPObject::Activate();
}

void CRPTimer::Restore() {
  Resume();
  CRPObject::Restore();
}

// ---- Parameter block and factory -------------------------------------------------------------

CRPTimerParam::CRPTimerParam(std::unique_ptr<CRPTimer> templateTimer) : CRPObjectParam(std::move(templateTimer)) {
  auto* timer = static_cast<CRPTimer*>(m_template.get());
  AddField("Duration", &timer->m_duration, &m_durationSlot, kTypeLong);
  AddField("Action", &timer->m_action, &m_actionSlot, kTypeShort);
  AddField("Mode", &timer->m_mode, &m_modeSlot, kTypeBool);
}

void CRPTimerParam::CopyParameters(CRPObject& object, int32_t xOffset, int32_t yOffset,
                                   const CParamBlock* parameters, CRPInstancGrp* group) {
  CRPObjectParam::CopyParameters(object, xOffset, yOffset, parameters, group);
  auto& timer = static_cast<CRPTimer&>(object);
  const auto& t = static_cast<const CRPTimer&>(*m_template);
  timer.m_duration = CopyNumberField(m_durationSlot, kTypeLong, parameters, t.m_duration);
  timer.m_action = static_cast<int16_t>(CopyNumberField(m_actionSlot, kTypeShort, parameters, t.m_action));
  timer.m_mode = static_cast<uint8_t>(CopyNumberField(m_modeSlot, kTypeBool, parameters, t.m_mode));
}

CRPObject* CRPTimerParam::CreateObject(int32_t xOffset, int32_t yOffset, const CParamBlock* parameters,
                                       CRPInstancGrp* group) {
  auto* timer = new CRPTimer();
  CopyParameters(*timer, xOffset, yOffset, parameters, group);
  // Init comes only after the parameters have been copied.
  timer->Init(0);
  return timer;
}

std::unique_ptr<CRPObjectParam> CInterpRPTimer::CreateParamBlock() {
  return std::make_unique<CRPTimerParam>(std::make_unique<CRPTimer>());
}
