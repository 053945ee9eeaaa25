/*
 * Plays the game's music and sound cues in response to task messages, and registers a factory so
 * the task registry can create it. HandleMessage first checks the sting, cue and groove tables and
 * then a switch; most of these branches set m_hMusic, the tempo target and the groove state
 * (m_GrooveCurr, m_GrooveLevel, m_HavocMode) that the others read. Update runs once per tick in a
 * fixed order: it advances the clock, replays segment requests that failed because their bank was
 * not loaded, ramps the tempo toward its target, moves on from stings and the end-of-round piece,
 * and finally swaps sound banks when MSG_PLAY_MUSIC asked for a new set. MSG_MUSIC_READY is posted
 * once a requested piece starts, is given up on, or needs no music.
 */
#include "tasks/AudioTask.h"

#include <algorithm>

#include "ZuvLog.h"
#include "app/GameApp.h"
#include "app/IAudioResources.h"
#include "tasks/GameDataStore.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"
#include "tasks/TaskRegistry.h"

namespace {

// The factory ignores its int argument and always builds the task under the given root.
const TaskRegistration c_registration(AudioTask::kTypeId,
                                      [](GameRoot* root, int) -> Task* { return new AudioTask(root); });

ZTextStream& Log() { return g_GlobalApp_LogContext.Info(); }

IAudioResources* Audio() { return g_AudioResourceManager; }

// The groove levels 1-5: their message, tempo, segment and log line.
struct GrooveRow {
  int message;
  float tempo;
  const char* segment;
  const char* line;
};
// The row index is the groove level minus one; for example, MSG_MUSIC_GROOVE_MED is level 3 with
// tempo 1.05 and segment "seg mid-low".
constexpr GrooveRow kGrooves[] = {
    {MSG_MUSIC_GROOVE_LOW, 0.95f, "seg extreme low", "Music Groove Low\n"},
    {MSG_MUSIC_GROOVE_MED_LOW, 1.0f, "seg low", "Music Groove Med Low\n"},
    {MSG_MUSIC_GROOVE_MED, 1.05f, "seg mid-low", "Music Groove Medium\n"},
    {MSG_MUSIC_GROOVE_MED_HI, 1.1f, "seg mid-high", "Music Groove Medium Hi\n"},
    {MSG_MUSIC_GROOVE_HIGH, 1.15f, "seg high", "Music Groove High\n"},
};

// The stings by message id.
const struct {
  int message;
  const char* segment;
} kStings[] = {
    {16004, "seg 89 robin hood"}, {16005, "seg 98 land scramb"},  {16006, "seg 99 vindaloo"},
    {16007, "seg 97 double dam"}, {16009, "seg 90 boat sunk"},    {16010, "seg 88 invisible"},
    {16011, "seg 95 boats swap"}, {16012, "seg 96 controls rev"}, {16014, "seg 87 firestorm"},
    {16015, "seg 93 hand of god"}, {16016, "seg 92 water freeze"}, {16037, "seg 86 eclipse"},
};

// The cue sounds by message id (16025 and 16026 only with the star jingle).
const struct {
  int message;
  const char* sound;
} kCues[] = {
    {16018, "special condition ends"}, {16019, "repair dock appears"}, {16020, "boat repaired"},
    {16021, "combo"},                  {16022, "target destroyed"},    {16023, "letter pickup"},
    {16024, "crate pickup"},           {16025, "star pickup"},         {16026, "star blows up"},
};

constexpr int kGameValueMusicLevel = 8000010;
constexpr int kDefaultMusicLevel = 5;

// Falls back to level 5 when there is no data store.
int MusicLevel() {
  int level = kDefaultMusicLevel;
  if (g_GameDataStore) g_GameDataStore->GetInt(kGameValueMusicLevel, &level);
  return level;
}

}  // namespace

AudioTask::AudioTask(MessageReceiver* parent) : Task(parent) { SetName("Audio Task"); }

AudioTask::~AudioTask() {
  // Stops the piece still playing so it does not outlive the task.
  if (m_hMusic != 0 && Audio()) Audio()->StopSound(m_hMusic);
}

const char* AudioTask::BankOfSet(int set) {
  // Set 0 is the front-end music and sets 1 to 4 share one bank; any other set has no bank, so
  // ChangeBank then neither loads nor unloads anything.
  if (set == 0) return "audio\\fendmus.aud";
  if (set >= 1 && set <= 4) return "audio\\music1.aud";
  return nullptr;
}

bool AudioTask::SoundIsOff() {
  return (g_GameApp && g_GameApp->m_NoSound) || !Audio() || !Audio()->HasSoundManager();
}

void AudioTask::PostReady() {
  m_ReadyOwed = 0;
  PostMessage(MSG_MUSIC_READY, 0, nullptr);
}

int AudioTask::StartSegment(const char* name, const Message* message) {
  // Returns handle 0 without queueing a retry when music or sound is off.
  if ((g_GameApp && !g_GameApp->m_MusicOn) || SoundIsOff()) return 0;
  const int handle = Audio()->PlaySound(name);
  if (handle != 0) {
    if (m_ReadyOwed) PostReady();
    return handle;
  }
  // The bank is not loaded yet: try again next update, for a while.
  const int origin = m_Retrying ? m_RetryOriginMs : m_ClockMs;
  if (m_ClockMs - origin >= kRetryLimitMs) {
    g_GlobalApp_LogContext.Info().PrintF("*** Music segment %s could not start - going on without music\n", name);
    if (m_ReadyOwed) PostReady();
    return 0;
  }
  // The cap counts both the queue and the requests still to be replayed in the current batch, so
  // one batch cannot grow past kMaxRetries.
  const size_t waiting = m_Retries.size() + (m_Retrying ? m_RetriesBehind : 0);
  if (waiting < static_cast<size_t>(kMaxRetries))
    m_Retries.push_back(Retry{message->id, message->param, message->data, origin});
  return 0;
}

void AudioTask::PlayLevelSegment() {
  if (!Audio()) return;
  // Havoc mode overrides the groove level. Level 0 stops the music, and a level outside 0 to 5
  // leaves the current piece alone.
  if (m_HavocMode) {
    m_hMusic = Audio()->PlaySound("seg havocmode");
    return;
  }
  if (m_GrooveLevel == 0) {
    Audio()->StopSound(m_hMusic);
    m_hMusic = 0;
  } else if (m_GrooveLevel >= 1 && m_GrooveLevel <= 5) {
    m_hMusic = Audio()->PlaySound(kGrooves[m_GrooveLevel - 1].segment);
  }
}

void AudioTask::PlaySting(const char* name) {
  m_GrooveCurr = kGrooveSting;
  if (Audio()) m_hMusic = Audio()->PlaySound(name);
}

void AudioTask::PlayFrontEndPiece(const char* name, const Message* message, const char* logLine) {
  // Setting both tempos to 1.0 means RampTempo has nothing to ramp and the piece starts at normal
  // speed.
  m_TargetTempo = m_CurrentTempo = 1.0f;
  m_hMusic = StartSegment(name, message);
  if (logLine) Log() << logLine << m_hMusic << "\n";
  if (Audio()) Audio()->SetMusicTempo(m_hMusic, m_CurrentTempo);
}

void AudioTask::HandleMessage(Message* message) {
  const int id = message->id;
  IAudioResources* audio = Audio();

  // The sting, cue and groove tables are checked before the switch; a matching id returns at once
  // and never reaches it.
  for (const auto& sting : kStings) {
    if (sting.message == id) {
      PlaySting(sting.segment);
      return;
    }
  }
  for (const auto& cue : kCues) {
    if (cue.message != id) continue;
    const bool star = id == 16025 || id == 16026;
    if (audio && (!star || m_StarJingle)) audio->PlaySound(cue.sound);
    return;
  }
  for (int level = 1; level <= 5; ++level) {
    const GrooveRow& row = kGrooves[level - 1];
    if (row.message != id) continue;
    Log() << row.line;
    if (id == MSG_MUSIC_GROOVE_MED_LOW) Log() << "m_hMusic: " << m_hMusic << "\n";
    m_TargetTempo = row.tempo;
    m_GrooveLevel = level;
    PlayLevelSegment();
    return;
  }

  switch (id) {
    case MSG_GAME_TASKS_GO_AWAY:
      m_InGame = 0;
      break;
    case MSG_START_GAME:
      m_InGame = 1;
      Log() << "MSG_START_GAME\n";
      break;
    case MSG_MUSIC_GAME_START:
      Log() << "Music Game Start\n";
      m_hMusic = StartSegment("seg start", message);
      m_CurrentTempo = m_TargetTempo = 0.95f;
      if (audio) audio->SetMusicTempo(m_hMusic, 0.95f);
      m_GrooveLevel = 1;
      m_GrooveCurr = kGrooveLevel;
      break;
    case MSG_MUSIC_STOP:
    case MSG_MUSIC_STOP_2:
      if (audio) audio->StopMusic(0);
      m_hMusic = 0;
      m_TargetTempo = m_CurrentTempo = 1.0f;
      break;
    case MSG_MUSIC_GAME_PAUSE:
      Log() << "Music Game Pause\n";
      if (m_InGame) {
        m_SavedLevel = m_GrooveLevel;
        // The saved level is restored on resume by posting that level's groove message.
        PostMessage(MSG_MUSIC_GROOVE_LOW, 0, nullptr);
        if (audio) audio->DuckMusic();
      }
      break;
    case MSG_MUSIC_GAME_RESUME:
      Log() << "Music Game Resume\n";
      if (m_InGame) {
        if (m_SavedLevel >= 1 && m_SavedLevel <= 5) PostMessage(kGrooves[m_SavedLevel - 1].message, 0, nullptr);
        if (audio) audio->SetMusicVolumeLevel(static_cast<unsigned>(MusicLevel()));
      }
      break;
    case MSG_MUSIC_END_OF_ROUND:
    case MSG_GME_WIN_CONDITION:
    case MSG_GME_LOSE_CONDITION:
      // Repeated end-of-round messages do not restart the piece while it is already the current
      // state.
      if (m_GrooveCurr != kGrooveEndOfRound) {
        m_GrooveCurr = kGrooveEndOfRound;
        if (audio) m_hMusic = audio->PlaySound("seg 91 end of round");
      }
      break;
    case MSG_PLAY_MUSIC:
      // SoundIsOff covers a missing audio interface, so audio is not null below this point.
      if (SoundIsOff()) {
        PostMessage(MSG_MUSIC_READY, 0, nullptr);
        break;
      }
      // A change of set is only flagged here; the bank swap happens at the end of the next Update,
      // and MSG_MUSIC_READY is owed until a segment starts or the change finds the music level at
      // 0.
      if (message->param != m_CurrentSet) {
        audio->StopSound(m_hMusic);
        m_Retries.clear();
        m_ChangePending = 1;
        m_RequestedSet = message->param;
      }
      m_TargetTempo = 1.0f;
      m_ReadyOwed = 1;
      break;
    case MSG_MUSIC_SET_LEVEL:
    case 15058:
      m_GrooveLevel = message->param;
      PlayLevelSegment();
      break;
    case 16030:
      PlayFrontEndPiece("Seg mainmenu", message);
      break;
    case 16032:
      PlayFrontEndPiece("Seg options", message);
      break;
    case 16034:
      PlayFrontEndPiece("Seg hiscore", message);
      break;
    case 16045:
      PlayFrontEndPiece("seg credits", message);
      break;
    case 16046:
      PlayFrontEndPiece("Seg winscreen", message);
      break;
    case 16049:
      PlayFrontEndPiece("seg mapscreen", message, "**** Music Map Screen m_hMusic = ");
      break;
    case 16031: {
      m_TargetTempo = m_CurrentTempo = 1.0f;
      // Unlike the other front-end pieces, this one does not go through StartSegment: it is never
      // retried, and a failed start keeps the old handle.
      const int handle = audio ? audio->PlaySound("Seg mainmenu") : 0;
      if (handle != 0) m_hMusic = handle;
      if (audio) audio->SetMusicTempo(m_hMusic, 1.0f);
      Log() << "Music Frontend Main  m_hMusic:" << m_hMusic << "\n";
      break;
    }
    case MSG_MUSIC_HAVOC_ON:
      m_HavocMode = 1;
      if (m_GrooveCurr != kGrooveHavoc) {
        m_GrooveCurr = kGrooveHavoc;
        PlayLevelSegment();
      }
      break;
    case MSG_MUSIC_HAVOC_OFF:
      m_HavocMode = 0;
      if (m_GrooveCurr == kGrooveHavoc) {
        m_GrooveCurr = m_GrooveLevel;
        PlayLevelSegment();
      }
      break;
    case MSG_MUSIC_UNLOAD_ALL:
      if (audio && audio->HasSoundManager()) audio->UnloadAllBanks();
      m_hMusic = 0;
      m_TargetTempo = m_CurrentTempo = 1.0f;
      break;
    case MSG_GME_RESTART_ROUND:
      Log() << "Audio Task restart music...\n";
      if (m_GrooveCurr == kGrooveOff) PostMessage(MSG_MUSIC_GAME_START, 0, nullptr);
      break;
    case MSG_GME_ENABLE_STAR_JINGLE:
    case MSG_END_OF_ROUND:
      m_StarJingle = 1;
      break;
    case MSG_GME_DISABLE_STAR_JINGLE:
      m_StarJingle = 0;
      break;
    default:
      break;
  }
}

void AudioTask::ProcessRetries() {
  // The requests waiting now are handled again; those that still cannot
  // start queue themselves for the next update.
  std::vector<Retry> waiting;
  // Swapping the queue out first means a request that fails again is queued for the next update
  // rather than replayed in this loop.
  waiting.swap(m_Retries);
  for (size_t i = 0; i < waiting.size(); ++i) {
    Message copy{waiting[i].id, 1, waiting[i].param, waiting[i].data};
    m_Retrying = true;
    m_RetryOriginMs = waiting[i].originMs;
    m_RetriesBehind = waiting.size() - i - 1;
    HandleMessage(&copy);
    m_Retrying = false;
  }
}

void AudioTask::RampTempo(int dt) {
  if (m_TargetTempo == m_CurrentTempo) return;
  const bool paused = IsGamePaused();
  // The upward step is 0.0001 tempo per millisecond; for example, a dt of 16 gives 0.0016, so 1.0
  // to 1.15 takes about 94 updates. A pause doubles the step. Falling tempo uses a 784 times
  // larger step unless paused.
  float step = static_cast<float>(dt) * 0.1f * 0.001f;
  if (paused) step = 2.0f * step;
  if (m_TargetTempo > m_CurrentTempo) {
    m_CurrentTempo = std::min(m_CurrentTempo + step, m_TargetTempo);
  } else {
    if (!paused) step = step * 784.0f;
    m_CurrentTempo = std::max(m_CurrentTempo - step, m_TargetTempo);
  }
  if (Audio()) Audio()->SetMusicTempo(m_hMusic, m_CurrentTempo);
}

void AudioTask::ChangeBank() {
  IAudioResources* audio = Audio();
  if (audio) {
    audio->StopSound(m_hMusic);
    audio->StopMusic(1);
  }
  m_hMusic = 0;
  // The old set's bank is unloaded before the new one loads; switching between sets 1 to 4
  // therefore unloads and reloads the same bank.
  if (const char* bank = BankOfSet(m_CurrentSet); bank && audio) audio->UnloadBank(bank);
  m_CurrentSet = m_RequestedSet;
  if (const char* bank = BankOfSet(m_CurrentSet); bank && audio && !(g_GameApp && g_GameApp->m_NoSound))
    audio->LoadBank(bank);
  const int level = MusicLevel();
  if (audio) audio->SetMusicVolumeLevel(static_cast<unsigned>(level));
  // With the music level at 0, the owed ready message is posted here rather than when a segment
  // starts.
  if (m_ReadyOwed && level == 0) PostReady();
  m_ChangePending = 0;
}

void AudioTask::Update(int dt) {
  // The clock moves before the retries are replayed, so StartSegment measures their age against
  // this update's time.
  m_ClockMs += dt;
  ProcessRetries();
  RampTempo(dt);
  if (IAudioResources* audio = Audio()) {
    if (m_GrooveCurr == kGrooveSting) {
      if (audio->IsCurrentMusicSegment(m_hMusic)) {
        m_GrooveCurr = m_GrooveLevel;
        PlayLevelSegment();
      }
    } else if (m_GrooveCurr == kGrooveEndOfRound) {
      if (audio->IsSoundPlaying(m_hMusic)) {
        m_GrooveCurr = kGrooveOff;
        Log() << "Audio GrooveCurr is kGrooveOff\n";
      }
    }
  }
  // The bank change runs last, after the retries for this update, and those retries were cleared
  // when the change was requested.
  if (m_ChangePending) ChangeBank();
}
