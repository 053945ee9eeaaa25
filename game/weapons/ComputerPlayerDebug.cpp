// The computer player's nine display switches (g_AiDisplayFlags, shared by
// every Player Task), flipped by the debug messages 17901-17909 that the
// debug keys send. All start off; /SHOWAI turns all nine on and /NOAI off
// again when the program starts. Every Player Task receives a switch
// message, so only the computer player of the lowest side acts on it, and
// only while the application allows AI details (/ALLOWAIDETAILS); each flip
// writes its line to the application log.
//
// The displays themselves are drawn where the computer player works: the
// decision gauges by the decision pass, the dots of the safe zones and the
// open blocks by its frame, the trajectory dots by the searches, the stack
// text, the targets and the activity marker by the instructions.
#include "ZuvLog.h"
#include "app/GameApp.h"
#include "app/GameSwitches.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"
#include "tasks/PlayerTask.h"
#include "weapons/ComputerPlayerState.h"

namespace {
struct DisplaySwitch {
  const char* on;
  const char* off;
};

// By message, from MSG_DEBUG_AI_GAUGES (17901) on.
constexpr DisplaySwitch c_switches[kAiDisplayFlagCount] = {
    {"AI Gauges turn on\n", "AI Gauges turn off\n"},
    {"AI Open Blocks Now Shown\n", "AI Open Blocks Hidden\n"},
    {"AI Predicted Trajectories Now Shown\n", "AI Predicted Trajectories Hidden\n"},
    {"AI Trajectory Calculations Now Shown\n", "AI Trajectory Calculations Hidden\n"},
    {"AI Stack On\n", "AI Stack Off\n"},
    {"AI Decisions On\n", "AI Decisions Off\n"},
    {"AI Targets Now Shown\n", "AI Targets Hiddden\n"},
    {"AI Safe Zones Now Shown\n", "AI Safe Zones Hidden\n"},
    {"AI Current Activities Now Shown\n", "AI Current Activities Now Hidden\n"},
};
}  // namespace

bool ComputerPlayerState::IsLowestComputerPlayer() const {
  if (!g_GameRoot) return false;
  int lowest = -1;
  GameRoot::TaskIterator it;
  for (bool found = g_GameRoot->FindFirstTask(it, PlayerTask::kTypeId); found;
       found = g_GameRoot->FindNextTask(it)) {
    const auto* player = dynamic_cast<const PlayerTask*>(it.task);
    if (!player || player->IsHumanControlled()) continue;
    if (lowest < 0 || player->GetSide() < lowest) lowest = player->GetSide();
  }
  return lowest == m_side;
}

void ComputerPlayerState::HandleDebugSwitch(int messageId) {
  const int index = messageId - MSG_DEBUG_AI_GAUGES;
  if (index < 0 || index >= kAiDisplayFlagCount) return;
  if (!g_GameApp || !g_GameApp->m_AiDetailsAllowed || !IsLowestComputerPlayer()) return;
  const bool on = g_AiDisplayFlags[index] == 0;
  g_AiDisplayFlags[index] = on ? 1 : 0;
  g_GlobalApp_LogContext.Info() << (on ? c_switches[index].on : c_switches[index].off);
  switch (messageId) {
    case MSG_DEBUG_AI_GAUGES:
      if (on) {
        m_player.CreateDecisionGauges();
      } else {
        m_player.DeleteDecisionGauges();
      }
      break;
    case MSG_DEBUG_AI_OPEN_BLOCKS:
    case MSG_DEBUG_AI_TARGETS:
      if (!on) ClearDots(false);
      break;
    case MSG_DEBUG_AI_PREDICTED_TRAJECTORIES:
    case MSG_DEBUG_AI_TRAJECTORY_CALCULATIONS:
      if (!on) ClearDots(true);
      break;
    default:
      break;
  }
}
