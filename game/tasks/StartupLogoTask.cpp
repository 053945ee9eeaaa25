/*
 * Plays the start-up logo sequence as a phase machine driven from two places: HandleMessage moves
 * on when a Wiper Task fade it asked for reports back, and Update times the holds and slides the
 * pieces. Each request to the Wiper Task carries the message id the task then waits for, so phases
 * 0 and 2 end only through those answers. Skip and the natural end both lead to the cover, whose
 * answer runs Finish.
 */
#include "tasks/StartupLogoTask.h"

#include <cmath>

#include "ZuvLog.h"
#include "app/GameApp.h"
#include "app/IAudioResources.h"
#include "app/IGraphicalResources.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"
#include "tasks/TaskRegistry.h"
#include "tasks/WiperTask.h"

namespace {

const TaskRegistration c_registration(StartupLogoTask::kTypeId,
                                      [](GameRoot* root, int) -> Task* { return new StartupLogoTask(root); });

// The flag is shared by every instance: once it is set, Skip does nothing until ResetSkipping.
bool c_skipping = false;

// The tasks the front end starts with.
constexpr int kFrontEndTask = 1001;
constexpr int kWaterTask = 1007;
constexpr int kCheatsTask = 1014;

// These are the indices of the left and top pieces, the two that SlidePieces tests.
constexpr int kLeft = 0;
constexpr int kTop = 1;

}  // namespace

// Left and right move 560 units on x, and top and bottom 728 units on y, to their first target and
// then back toward the start.
const StartupLogoTask::Piece StartupLogoTask::kPieces[kPieceCount] = {
    {0x2050002, 40, ZVector3(-750.0f, -100.0f, 0.0f), ZVector3(-190.0f, -100.0f, 0.0f), ZVector3(-750.0f, -100.0f, 0.0f)},
    {0x2050004, 39, ZVector3(150.0f, -600.0f, 0.0f), ZVector3(150.0f, 128.0f, 0.0f), ZVector3(150.0f, -500.0f, 0.0f)},
    {0x2050003, 40, ZVector3(-494.0f, -100.0f, 0.0f), ZVector3(66.0f, -100.0f, 0.0f), ZVector3(-494.0f, -100.0f, 0.0f)},
    {0x2050005, 39, ZVector3(150.0f, -856.0f, 0.0f), ZVector3(150.0f, -128.0f, 0.0f), ZVector3(150.0f, -756.0f, 0.0f)},
};

bool StartupLogoTask::IsSkipping() { return c_skipping; }
void StartupLogoTask::ResetSkipping() { c_skipping = false; }

StartupLogoTask::StartupLogoTask(MessageReceiver* parent) : Task(parent) {
  SetName("Startup Logo Task");
  IAudioResources* audio = g_AudioResourceManager;
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  // The bank is loaded before any of its sounds is played.
  if (audio) audio->LoadBank(kBank);
  for (int i = 0; i < kPieceCount; ++i) {
    m_positions[i] = kPieces[i].start;
    m_targets[i] = kPieces[i].firstTarget;
  }
  if (graphics) {
    // Bins are set before any instance is made.
    for (const Piece& piece : kPieces) graphics->SetBin(piece.resource, piece.bin);
    if (graphics->CreateInstance(kPublisherLogo, &m_publisherLogo)) {
      graphics->SetPosition(m_publisherLogo, ZVector3(0.0f, 0.0f, 0.0f));
      graphics->SetScale(m_publisherLogo, ZVector3(4.75f, 2.4f, 1.0f));
    } else {
      // -1 marks a missing instance; the destructor and SlidePieces skip it.
      m_publisherLogo = -1;
    }
    for (int i = 0; i < kPieceCount; ++i) {
      if (!graphics->CreateInstance(kPieces[i].resource, &m_pieceInstances[i])) {
        m_pieceInstances[i] = -1;
        continue;
      }
      graphics->SetPosition(m_pieceInstances[i], m_positions[i]);
      graphics->SetScale(m_pieceInstances[i], 1.0f);
    }
  }
  if (audio) {
    const ZVector3 left(-300.0f, 0.0f, 0.0f), right(300.0f, 0.0f, 0.0f);
    m_sounds[0] = audio->PlaySound("corvaneleft", &left);
    m_sounds[1] = audio->PlaySound("corvaneright", &right);
  }
  // The panels start dark and fade clear.
  SendMessage(WiperTask::kMsgPanelsClearFromDark, kMsgFirstFadeDone, nullptr);
}

StartupLogoTask::~StartupLogoTask() {
  if (IGraphicalResources* graphics = g_GraphicalResourceManager) {
    if (m_publisherLogo != -1) graphics->DeleteInstance(m_publisherLogo);
    for (int32_t instance : m_pieceInstances)
      if (instance != -1) graphics->DeleteInstance(instance);
  }
  if (IAudioResources* audio = g_AudioResourceManager) {
    for (int sound : m_sounds) audio->StopSound(sound);
    audio->UnloadBank(kBank);
  }
}

void StartupLogoTask::HandleMessage(Message* message) {
  switch (message->id) {
    case kMsgFirstFadeDone:
      m_phase = 1;
      m_timer = 0.0f;
      break;
    case kMsgSecondFadeDone:
      if (m_publisherLogo != -1 && g_GraphicalResourceManager) g_GraphicalResourceManager->DeleteInstance(m_publisherLogo);
      // The handle is cleared so the destructor does not delete the logo again.
      m_publisherLogo = -1;
      m_timer = 0.0f;
      m_phase = 3;
      if (IAudioResources* audio = g_AudioResourceManager) {
        const ZVector3 left(-300.0f, 0.0f, 0.0f), right(300.0f, 0.0f, 0.0f);
        m_sounds[2] = audio->PlaySound("fenmoorleft", &left);
        m_sounds[3] = audio->PlaySound("fenmoorright", &right);
      }
      break;
    case MSG_INPUT_FIRE_RELEASED:
    case kMsgSkip:
      Skip();
      break;
    case kMsgCovered:
      Finish();
      break;
    default:
      break;
  }
}

void StartupLogoTask::Skip() {
  if (c_skipping || m_phase == 0 || m_phase == 2) return;
  c_skipping = true;
  m_phase = 6;
  // The cover's answer, kMsgCovered, runs Finish.
  SendMessage(WiperTask::kMsgCoverWithWord, kMsgCovered, nullptr);
  if (IAudioResources* audio = g_AudioResourceManager)
    for (int sound : m_sounds) audio->FadeOutSound(sound, 1000);
}

void StartupLogoTask::Finish() {
  g_GlobalApp_LogContext.Info() << "StartupLogo Task posting to go away \n";
  PostMessage(MSG_DELETE_TASK, 0, this);
  // All of these are posts, delivered at the next update together with the deletion.
  for (int type : {kFrontEndTask, kWaterTask, kCheatsTask}) PostMessage(MSG_CREATE_TASK, type, nullptr);
  // Without the app, the language screen opens.
  const bool savedGame = g_GameApp && g_GameApp->m_SavedGameLoaded;
  PostMessage(savedGame ? kMsgFrontEndTitle : kMsgFrontEndLanguage, 0, nullptr);
}

bool StartupLogoTask::SlidePieces(float t, float within) {
  for (int i = 0; i < kPieceCount; ++i) {
    ZVector3& position = m_positions[i];
    const ZVector3& target = m_targets[i];
    // Each step covers t × 4 of the remaining gap: at dt 16 that is 6.4 percent, so a 560-unit gap
    // shrinks by 35.84 and the approach slows as it nears the target.
    position.x += (target.x - position.x) * t * 4.0f;
    position.y += (target.y - position.y) * t * 4.0f;
    position.z += (target.z - position.z) * t * 4.0f;
    if (g_GraphicalResourceManager && m_pieceInstances[i] != -1)
      g_GraphicalResourceManager->SetPosition(m_pieceInstances[i], position);
  }
  // Right and bottom have the same gaps as left and top, so they arrive together and need no test
  // of their own.
  for (int i : {kLeft, kTop}) {
    const ZVector3 gap = m_positions[i] - m_targets[i];
    if (std::fabs(gap.x) > within || std::fabs(gap.y) > within || std::fabs(gap.z) > within) return false;
  }
  return true;
}

void StartupLogoTask::Update(int dt) {
  // dt in milliseconds becomes seconds: 16 gives 0.016.
  const float t = static_cast<float>(dt) / 1000.0f;
  switch (m_phase) {
    case 1:
      m_timer += t;
      // Phase 2 ends only when the fade answers with kMsgSecondFadeDone.
      if (m_timer > 3.0f) {
        SendMessage(WiperTask::kMsgPanelsDark, kMsgSecondFadeDone, nullptr);
        m_phase = 2;
      }
      break;
    case 3:
      // The approach never lands exactly, so the slide-in ends once the pieces are within 0.005 of
      // their targets.
      if (SlidePieces(t, 0.005f)) {
        m_timer = 0.0f;
        m_phase = 4;
      }
      break;
    case 4:
      m_timer += t;
      if (m_timer > 1.8f) {
        for (int i = 0; i < kPieceCount; ++i) m_targets[i] = kPieces[i].secondTarget;
        m_phase = 5;
      }
      break;
    case 5:
      // The looser 10.005 ends the slide-out while the pieces are still short of their second
      // targets.
      if (SlidePieces(t, 10.005f)) {
        m_phase = 6;
        // Skip accepts phase 6, so this starts the cover unless an earlier skip already did.
        SendMessage(kMsgSkip, 0, nullptr);
      }
      break;
    default:
      break;
  }
}
