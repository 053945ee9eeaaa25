// The Audio Task (task type 1119, "Audio Task", built with the root as
// parent): turns game events into music and cue sounds through the audio
// resource manager. It keeps one current music segment, switches the music
// bank when the game moves between front end and play (the update after
// MSG_PLAY_MUSIC), ramps the music tempo towards the groove's tempo (0.1 a
// second up, at once down; twice as fast up and no faster down while
// paused), plays stings, the havoc-mode and end-of-round segments and the
// front-end pieces, and tells whoever asked for music (the StartGame Task)
// that it is ready with MSG_MUSIC_READY once the requested segment starts.
// The application creates it once; it stays for the whole run, paused or
// not (its paused update is its update).
//
// Music sets: 0 the front end ("audio\fendmus.aud"), 1-4 the game
// ("audio\music1.aud"), any other none. A segment that cannot start yet
// (its bank is not loaded) is retried every update from a queue of at most
// three requests.
//
// Kept as designed: state 8 (the end-of-round segment) returns to "off" as
// soon as its segment plays, which is what lets a restarted round start the
// music again.
//
// Changes from the plain design:
// - Without a sound manager (sound switched off, or the sound library could
//   not start) MSG_PLAY_MUSIC is answered with MSG_MUSIC_READY at once and
//   no segment is queued, as with /NOSOUND: the plain design keeps the
//   failed start's requests waiting for ever and no game starts.
// - A request that still cannot start after 5 seconds of game time in the
//   retry queue (its bank lacks the segment) is dropped with the line
//   "*** Music segment %s could not start - going on without music", and an
//   owed MSG_MUSIC_READY is posted: the game does not wait for ever on data.
// - The retry queue is the task's own list (not message pool records) and a
//   request being retried no longer counts as waiting, so three waiting
//   requests are retried rather than all dropped at once.
#pragma once

#include <cstdint>
#include <vector>

#include "tasks/Task.h"

class IAudioResources;

class AudioTask : public Task {
 public:
  static constexpr int kTypeId = 1119;
  static constexpr int kMaxRetries = 3;
  static constexpr int kRetryLimitMs = 5000;
  static constexpr int kNoSet = 201;

  // Music states (GrooveCurr).
  enum Groove : int32_t {
    kGrooveOff = 0,
    kGrooveLevel = 1,
    kGrooveSting = 6,
    kGrooveHavoc = 7,
    kGrooveEndOfRound = 8,
  };

  explicit AudioTask(MessageReceiver* parent);
  // Stops the current music segment.
  ~AudioTask() override;

  void HandleMessage(Message* message) override;
  // The retries, the tempo ramp, the sting and end-of-round checks and a
  // waiting bank change.
  void Update(int dt) override;
  void PausedUpdate(int dt) override { Update(dt); }

  // The music bank of a set, or null.
  static const char* BankOfSet(int set);

  int GetMusicHandle() const { return m_hMusic; }
  int32_t GetGrooveCurr() const { return m_GrooveCurr; }
  int GetGrooveLevel() const { return m_GrooveLevel; }
  float GetCurrentTempo() const { return m_CurrentTempo; }
  float GetTargetTempo() const { return m_TargetTempo; }
  int GetCurrentSet() const { return m_CurrentSet; }
  bool IsReadyOwed() const { return m_ReadyOwed != 0; }
  bool IsInGame() const { return m_InGame != 0; }
  size_t GetRetryCount() const { return m_Retries.size(); }

 private:
  // A copy of a music request that could not start, and when it first
  // tried (the task's clock, ms).
  struct Retry {
    int32_t id;
    int32_t param;
    void* data;
    int originMs;
  };

  // Sound switched off, or no sound manager.
  static bool SoundIsOff();
  // Plays the segment; on success posts an owed MSG_MUSIC_READY; on
  // failure queues the message for a retry (or drops it, see above).
  int StartSegment(const char* name, const Message* message);
  void PlayLevelSegment();
  void PlaySting(const char* name);
  void PlayFrontEndPiece(const char* name, const Message* message, const char* logLine = nullptr);
  void RampTempo(int dt);
  void ProcessRetries();
  void ChangeBank();
  void PostReady();

  int m_hMusic = 0;
  float m_CurrentTempo = 1.0f;
  int32_t m_GrooveCurr = kGrooveOff;
  int m_GrooveLevel = 0;
  int m_SavedLevel = 0;
  uint8_t m_HavocMode = 0;
  uint8_t m_InGame = 0;
  uint8_t m_ChangePending = 0;
  uint8_t m_StarJingle = 1;
  uint8_t m_ReadyOwed = 0;
  int m_CurrentSet = kNoSet;
  int m_RequestedSet = kNoSet;
  float m_TargetTempo = 1.0f;

  std::vector<Retry> m_Retries;
  int m_ClockMs = 0;
  // While a retry is handled: its first try, and how many wait behind it.
  bool m_Retrying = false;
  int m_RetryOriginMs = 0;
  size_t m_RetriesBehind = 0;
};
