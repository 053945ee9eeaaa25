// The sound-device object and "Wave" objects driven by messages: opening the
// device with its fallback formats, the device volume and fades, pause and
// resume, and START, STOP and file changes of "Wave" objects.
#include <gtest/gtest.h>

#include "SoundObjectTestSupport.h"
#include "ValueTypes.h"
#include "win/winmm_doubles.h"

namespace {

using namespace wave_test;

// A sink that runs a step before answering each box.
class CScriptedSink : public IRPMessageSink {
 public:
  // Records the box first, then runs the optional step with the number of boxes shown so far (1
  // for the first), then returns the fixed answer, so a step can change the world before the code
  // under test acts on that answer.
  int32_t ShowBox(const std::string& text, const std::string& caption, uint32_t type) override {
    boxes.push_back({text, caption, type});
    if (before) before(boxes.size());
    return answer;
  }
  std::vector<CShownBox> boxes;
  std::function<void(size_t)> before;
  // Cancel unless a test sets another answer.
  int32_t answer = kIdCancel;
};

// Each case lists the formats the manual back end refuses; opening without parameters tries 16-bit
// mono, then 8-bit stereo, then 8-bit mono, and only when all three fail does it show a Yes/No box
// whose No ends the program with code 1.
TEST_F(CSoundObjectTest, OpenDeviceFallsBackToSimplerFormats) {
  struct Case {
    const char* name;
    std::vector<WAVEFORMATEX> refused;
    RPValue packed, rate;
    int32_t answer;
    uint16_t bits, channels;  // 0: no device
    std::vector<int32_t> exits;
  };
  // The last two cases ask for a format: Packed(16, 2) is 16 + 2 * 65536 at 44100 Hz, which is
  // refused, and the device still ends up 16-bit mono; a width of 12 finds no device and asks.
  const Case cases[] = {
      {"default", {}, -1, -1, kIdOk, 16, 1, {}},
      {"16-bit mono refused", {Format(22050, 16, 1)}, -1, -1, kIdOk, 8, 2, {}},
      {"8-bit stereo refused too", {Format(22050, 16, 1), Format(22050, 8, 2)}, -1, -1, kIdOk, 8, 1, {}},
      {"everything refused, go on", {Format(22050, 16, 1), Format(22050, 8, 2), Format(22050, 8, 1)}, -1, -1, kIdYes,
       0, 0, {}},
      {"everything refused, quit", {Format(22050, 16, 1), Format(22050, 8, 2), Format(22050, 8, 1)}, -1, -1, kIdNo,
       0, 0, {1}},
      {"stereo asked", {Format(44100, 16, 2)}, Packed(16, 2), 44100, kIdOk, 16, 1, {}},
      {"odd width", {}, Packed(12, 1), 22050, kIdYes, 0, 0, {}},
  };
  for (const Case& c : cases) {
    // The refused list, the box answer and the exit codes are reset for every case so that nothing
    // carries over from the one before.
    zwin::SetWaveOutRefusedFormats(c.refused);
    m_sink.boxes.clear();
    m_sink.answer = c.answer;
    m_terminator.exitCodes.clear();
    CRPErrorManager::SetTerminator(&m_terminator);
    // Closing first lets each case open a fresh device; in the first case it closes a device that
    // was never opened.
    Send(SoundMsg::kCloseDevice, kIdWaveSound);
    Send(SoundMsg::kOpenDevice, kIdWaveSound, c.packed, c.rate);
    Tick();
    // A bits value of 0 in the case means no device may be open afterwards.
    ASSERT_EQ(m_waveSound->IsOpen(), c.bits != 0) << c.name;
    if (c.bits != 0) {
      EXPECT_EQ(Device()->GetFormat().wBitsPerSample, c.bits) << c.name;
      EXPECT_EQ(Device()->GetFormat().nChannels, c.channels) << c.name;
      EXPECT_TRUE(m_sink.boxes.empty()) << c.name;
    } else {
      ASSERT_EQ(m_sink.boxes.size(), 1u) << c.name;
      EXPECT_EQ(m_sink.boxes[0].text, "Probl\xE8me de carte son\r\n\r\nVoulez-vous continuer ?") << c.name;
      EXPECT_EQ(m_sink.boxes[0].caption, "Erreur");
      // Only the button bits of the box type are compared, as kMbTypeMask selects them.
      EXPECT_EQ(m_sink.boxes[0].type & kMbTypeMask, kMbYesNo);
    }
    EXPECT_EQ(m_terminator.exitCodes, c.exits) << c.name;
  }
}

// Opening fails while the capture path lies in a directory that does not exist; the step puts a
// valid path back just before the second box is answered, so the first Retry fails again and the
// second succeeds.
TEST_F(CSoundObjectTest, ABusyDeviceIsRetriedOrGivenUp) {
  CScriptedSink sink;
  CRPErrorManager::SetMessageSink(&sink);
  // The manual back end fails to open while its capture file cannot be made.
  zwin::SetWaveOutCapture(m_base + "/missing/capture.wav");
  sink.answer = kIdRetry;
  sink.before = [this](size_t n) {
    if (n == 2) zwin::SetWaveOutCapture(m_capture);
  };
  // Two boxes result: the first Retry meets the same missing directory, the second comes after the
  // step has restored m_capture.
  OpenDeviceByMessage();
  EXPECT_TRUE(m_waveSound->IsOpen());
  ASSERT_EQ(sink.boxes.size(), 2u);
  EXPECT_EQ(sink.boxes[0].text, "Sound device not open !\r\nIt is used by another application.\r\nPlease retry or cancel.");
  EXPECT_EQ(sink.boxes[0].type & kMbTypeMask, kMbRetryCancel);
  EXPECT_TRUE(m_terminator.exitCodes.empty());

  Send(SoundMsg::kCloseDevice, kIdWaveSound);
  Tick();
  EXPECT_FALSE(m_waveSound->IsOpen());
  zwin::SetWaveOutCapture(m_base + "/missing/capture.wav");
  // Without the step the path stays broken, so Cancel gives up at the first box and ends the
  // program with code 1.
  sink.before = nullptr;
  sink.answer = kIdCancel;
  OpenDeviceByMessage();
  EXPECT_FALSE(m_waveSound->IsOpen());
  EXPECT_EQ(m_terminator.exitCodes, std::vector<int32_t>{1});
  // The fixture's own sink is put back, because this local one goes out of scope when the test
  // ends.
  CRPErrorManager::SetMessageSink(&m_sink);
}

TEST_F(CSoundObjectTest, WithoutASoundDeviceTheDeviceOpensSilentlyAndABusyOneAsksAsBefore) {
  // The system's output as the program meets it: a machine with no sound
  // device at all plays on silently without a box; a device that is there
  // but in use asks to retry or cancel.
  const struct {
    const char* what;
    // driverStarts and devices set up the scripted sound system; open and boxes are what the
    // program must end with.
    bool driverStarts;
    int devices;
    bool open;
    size_t boxes;
  } cases[] = {
      {"no driver", false, 0, true, 0},
      {"no device listed", true, 0, true, 0},
      {"a device in use", true, 1, false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The scope installs the scripted system for this case only and removes it when the iteration
    // ends.
    zwin::ScriptedSoundSystem system(c.driverStarts, c.devices);
    zwin::SoundSystemScope scope(&system);
    m_sink.boxes.clear();
    m_sink.answer = kIdCancel;
    m_terminator.exitCodes.clear();
    ::testing::internal::CaptureStderr();
    OpenDeviceByMessage();
    const std::string notice = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(m_waveSound->IsOpen(), c.open);
    ASSERT_EQ(m_sink.boxes.size(), c.boxes);
    if (c.open) {
      EXPECT_NE(notice.find("sound plays silently"), std::string::npos) << notice;
      EXPECT_TRUE(m_terminator.exitCodes.empty());
      // The silent output stands in for the device.
      EXPECT_TRUE(Device()->IsOpen());
    } else {
      EXPECT_EQ(m_sink.boxes[0].text,
                "Sound device not open !\r\nIt is used by another application.\r\nPlease retry or cancel.");
      EXPECT_EQ(m_terminator.exitCodes, std::vector<int32_t>{1});
    }
    Send(SoundMsg::kCloseDevice, kIdWaveSound);
    Tick();
    // Closing the device must leave nothing running in the scripted system, in the case whose open
    // failed as well.
    EXPECT_EQ(system.running, 0);
  }
  // Selects the manual back end for the tests that follow.
  zwin::SetWaveOutBackend(zwin::WaveOutBackend::Manual);
}

// Every volume message sets both 16-bit halves of the device volume word to the same value, and
// the driver reports exactly the word the device holds.
TEST_F(CSoundObjectTest, VolumeMessagesSetBothHalves) {
  OpenDeviceByMessage();
  ASSERT_TRUE(m_waveSound->IsOpen());
  // The variable vol holds 20, so SETVOLUME_FROM_VAR gives 20 % of 65535, which is 13107, the same
  // as VOLUME_MINI.
  m_services.ints[{nullptr, "vol"}] = 20;
  struct Case {
    const char* name;
    int32_t id;
    RPValue value;
    uint8_t flags;
    uint32_t half;
  };
  // Percentages scale 65535 and are clamped: 150 gives 65535, -5 gives 0, and 50 gives 32767, half
  // of 65535 rounded down.
  const Case cases[] = {
      {"SETVOLUME 150", SoundMsg::kSetVolume, 150, 0, 65535},
      {"SETVOLUME -5", SoundMsg::kSetVolume, -5, 0, 0},
      {"SETVOLUME 50", SoundMsg::kSetVolume, 50, 0, 32767},
      {"SETVOLUME_FROM_VAR {&vol}", SoundMsg::kSetVolume, RPValue::MakeText("vol"), kParam1IsVariable, 13107},
      {"VOLUME_MAXI", SoundMsg::kVolumeMaxi, 0, 0, 65535},
      {"VOLUME_NORMAL", SoundMsg::kVolumeNormal, 0, 0, 32767},
      {"VOLUME_MINI", SoundMsg::kVolumeMini, 0, 0, 13107},
  };
  for (const Case& c : cases) {
    // The record is queued by hand because Send cannot pass the flag that marks param1 as a
    // variable name.
    CRPObject::QueueMsg(std::make_unique<CMessageRecord>(c.id, kIdScriptManager, nullptr, kIdWaveSound,
                                                         CReceiverGroup::TopLevel(), false, c.value, RPValue(),
                                                         c.flags));
    Tick();
    // For a half of 32767 the word is 0x7FFF7FFF.
    const uint32_t word = (c.half << 16) | c.half;
    EXPECT_EQ(Device()->GetVolume(), word) << c.name;
    DWORD driver = 0;
    ASSERT_EQ(waveOutGetVolume(Device()->GetHandle(), &driver), MMSYSERR_NOERROR);
    EXPECT_EQ(driver, word) << c.name;
  }
}

// A fade of both halves from full volume to 0 % over 1000 ms, checked at set times after the tick
// that delivers it.
TEST_F(CSoundObjectTest, FadesAreLinearAndAZeroDurationEndsAtOnce) {
  OpenDeviceByMessage();
  // A freshly opened device starts at full volume on both halves.
  ASSERT_EQ(Device()->GetVolume(), 0xFFFFFFFFu);
  Send(SoundMsg::kFadeSound, kIdWaveSound, List({0, 0, 1000}));
  // The fade starts at the time of the next tick, 10 ms after m_now.
  const uint32_t start = m_now + 10;  // the tick that delivers it
  struct Step {
    uint32_t at;
    uint32_t half;
    bool fading;
  };
  // The volume falls linearly as 65535 * (1 - at / 1000), rounded down: 49151 at 250, 32767 at 500
  // and 655 at 990; at 1000 it reaches 0 while still fading, and only the tick after that ends the
  // fade.
  const Step steps[] = {{0, 65535, true},    {250, 49151, true}, {500, 32767, true},
                        {990, 655, true},    {1000, 0, true},    {1010, 0, false}};
  for (const Step& s : steps) {
    // Tick adds 10 to m_now, so this puts the tick time exactly at start + at.
    m_now = start + s.at - 10;
    Tick();
    EXPECT_EQ(Device()->GetVolume(), (s.half << 16) | s.half) << "at " << s.at;
    EXPECT_EQ(m_waveSound->IsFading(), s.fading) << "at " << s.at;
    // The sound-device object stays on the update list only while it fades.
    EXPECT_EQ(m_registry.UpdateList().Contains(m_waveSound.get()), s.fading) << "at " << s.at;
  }

  // A fade without a duration sets its target at once (left half from the
  // first percentage, right half from the second) and never ticks.
  Send(SoundMsg::kFadeSound, kIdWaveSound, List({50, 100, 0}));
  Tick();
  // The left half, the high word, gets 32767 from 50 %; the right half, the low word, gets 65535
  // from 100 %.
  EXPECT_EQ(Device()->GetVolume(), (32767u << 16) | 65535u);
  EXPECT_FALSE(m_waveSound->IsFading());
  EXPECT_FALSE(m_registry.UpdateList().Contains(m_waveSound.get()));
}

// Pauses are counted: the device stays suspended until as many resumes have arrived, and a further
// resume leaves the count at 0.
TEST_F(CSoundObjectTest, TwoPausesNeedTwoResumes) {
  OpenDeviceByMessage();
  // 40 % gives 26214 per half, a value that must survive the pauses and resumes.
  Send(SoundMsg::kSetVolume, kIdWaveSound, 40);
  Send(SoundMsg::kPause, kIdWaveSound);
  Send(SoundMsg::kPause, kIdWaveSound);
  Tick();
  EXPECT_EQ(m_waveSound->GetPauseCount(), 2);
  EXPECT_EQ(Device()->GetState(), CWaveOutDevice::kSuspended);
  Send(SoundMsg::kResume, kIdWaveSound);
  Tick();
  EXPECT_EQ(Device()->GetState(), CWaveOutDevice::kSuspended);
  Send(SoundMsg::kResume, kIdWaveSound);
  Tick();
  EXPECT_EQ(Device()->GetState(), CWaveOutDevice::kOpen);
  EXPECT_EQ(m_waveSound->GetPauseCount(), 0);
  EXPECT_EQ(m_waveSound->GetNormalVolume(), (26214u << 16) | 26214u) << "the volume set stays";
  Send(SoundMsg::kResume, kIdWaveSound);
  Tick();
  EXPECT_EQ(m_waveSound->GetPauseCount(), 0) << "a resume without a pause changes nothing";
  EXPECT_TRUE(m_sink.boxes.empty());
}

// Deactivation suspends the device; the broken capture path makes the reopen on activation fail,
// and Cancel on the Retry/Cancel box ends the program with code 1.
TEST_F(CSoundObjectTest, GivingUpOnResumeEndsWithAFailureCode) {
  OpenDeviceByMessage();
  m_waveSound->OnAppDeactivate();
  zwin::SetWaveOutCapture(m_base + "/missing/capture.wav");
  m_sink.answer = kIdCancel;
  m_waveSound->OnAppActivate();
  ASSERT_EQ(m_sink.boxes.size(), 1u);
  EXPECT_EQ(m_sink.boxes[0].type & kMbTypeMask, kMbRetryCancel);
  EXPECT_EQ(m_terminator.exitCodes, std::vector<int32_t>{1});
}

// A blocking START holds its wait counter at 1 while the sound plays and releases it to 0 at the
// end; a START that is not taken leaves the counter at -1.
TEST_F(CSoundObjectTest, StartBlocksItsSenderUntilTheSoundEnds) {
  const std::vector<int16_t> beep = Ramp(3000, 7, 11);
  Put("BEEP.WAV", WaveFile(Pcm(1, 22050, 16), Bytes16(beep)));
  OpenDeviceByMessage();
  CRPPlayWave* wave = MakeWave(5, "Q:\\BEEP.WAV");
  // "#" names no file, so this wave has nothing loaded.
  CRPPlayWave* none = MakeWave(6, "#");
  ASSERT_TRUE(wave->IsLoaded());
  EXPECT_FALSE(none->IsLoaded());

  auto idle = Send(SoundMsg::kStart, 6, RPValue(), RPValue(), true);
  auto playing = Send(SoundMsg::kStart, 5, RPValue(), RPValue(), true);
  Tick();
  EXPECT_EQ(*idle, -1) << "a START to \"#\" blocks nobody";
  EXPECT_FALSE(m_registry.UpdateList().Contains(none));
  EXPECT_EQ(*playing, 1);
  EXPECT_TRUE(wave->IsRunning());
  EXPECT_EQ(wave->GetPlayCount(), 1);
  // Only the running wave sits on the update list, where its play is followed tick by tick.
  EXPECT_TRUE(m_registry.UpdateList().Contains(wave));

  auto again = Send(SoundMsg::kStart, 5, RPValue(), RPValue(), true);
  Tick();
  EXPECT_EQ(*again, -1) << "a second START while it plays is not taken";
  EXPECT_EQ(wave->GetPlayCount(), 1);

  // Each round plays one block, so the round count bounds how many blocks the 3000 samples took.
  const int rounds = RunUntilReleased(playing);
  EXPECT_GE(rounds, 18);
  EXPECT_LT(rounds, 40);
  EXPECT_FALSE(wave->IsRunning());
  EXPECT_EQ(wave->GetPlayCount(), 0);
  EXPECT_FALSE(m_registry.UpdateList().Contains(wave));
  const std::vector<int16_t> played = CapturedSamples();
  ASSERT_GE(played.size(), beep.size());
  // The capture begins with the beep, sample for sample.
  EXPECT_TRUE(std::equal(beep.begin(), beep.end(), played.begin()));
}

// Closing the device ends a running play and releases its sender; after a reopen, a START builds
// its sound on the new device.
TEST_F(CSoundObjectTest, ClosingTheDeviceEndsThePlayAndANewDeviceServesTheNextStart) {
  Put("LONG.WAV", WaveFile(Pcm(1, 22050, 16), Bytes16(Ramp(22050, 0, 1))));
  OpenDeviceByMessage();
  CRPPlayWave* wave = MakeWave(5, "Q:\\LONG.WAV");
  auto first = Send(SoundMsg::kStart, 5, RPValue(), RPValue(), true);
  Round();
  ASSERT_EQ(*first, 1);
  Send(SoundMsg::kCloseDevice, kIdWaveSound);
  Tick();
  Tick();
  EXPECT_EQ(*first, 0) << "the play ended with the device";
  EXPECT_FALSE(wave->IsRunning());

  OpenDeviceByMessage();
  auto second = Send(SoundMsg::kStart, 5, RPValue(), RPValue(), true);
  Round();
  EXPECT_EQ(*second, 1);
  ASSERT_NE(wave->GetSound(), nullptr);
  // The sound must use the device just opened, not the closed one.
  EXPECT_EQ(wave->GetSound()->GetDevice().get(), Device());
  EXPECT_EQ(wave->GetSound()->GetVoice()->GetState(), CMixVoice::kPlaying);
}

// With no device open, creating the wave loads nothing and its START is not taken.
TEST_F(CSoundObjectTest, WithoutAnOpenDeviceAWaveHasNoSound) {
  Put("BEEP.WAV", WaveFile(Pcm(1, 22050, 16), Bytes16(Ramp(300, 0, 1))));
  CRPPlayWave* wave = MakeWave(5, "Q:\\BEEP.WAV");
  EXPECT_FALSE(wave->IsLoaded());
  auto counter = Send(SoundMsg::kStart, 5, RPValue(), RPValue(), true);
  Tick();
  EXPECT_EQ(*counter, -1);
  EXPECT_FALSE(wave->IsRunning());
}

TEST_F(CSoundObjectTest, StopEndsThePlayAndAStartMeanwhileComesAfterIt) {
  Put("LONG.WAV", WaveFile(Pcm(1, 22050, 16), Bytes16(Ramp(22050, 0, 1))));
  OpenDeviceByMessage();
  CRPPlayWave* wave = MakeWave(5, "Q:\\LONG.WAV", true);
  auto first = Send(SoundMsg::kStart, 5, RPValue(), RPValue(), true);
  Round();
  Round();
  ASSERT_EQ(*first, 1);

  // STOP, then START in the same tick: the START waits (as a copy of its
  // record) until the stop has run its course, then plays again.
  Send(SoundMsg::kStop, 5);
  auto second = Send(SoundMsg::kStart, 5, RPValue(), RPValue(), true);
  Tick();
  // After the tick the stop is still pending and the START waits instead of being taken, so its
  // counter stays -1 for now.
  EXPECT_TRUE(wave->IsStopPending());
  EXPECT_EQ(*second, -1);
  // The first sender is released once the stop has finished, long before the 22050-sample sound
  // would end.
  const int rounds = RunUntilReleased(first);
  EXPECT_LT(rounds, 12) << "a stop does not wait for the end of the sound";
  // Up to five more rounds for the copied START to be delivered.
  for (int i = 0; i < 5 && *second != 1; ++i) Round();
  EXPECT_EQ(*second, 1) << "the START copy came through";
  EXPECT_TRUE(wave->IsRunning());
  EXPECT_FALSE(wave->IsStopPending());

  Send(SoundMsg::kStop, 5);
  EXPECT_LT(RunUntilReleased(second), 12);
  EXPECT_FALSE(wave->IsRunning());
}

// A file name that differs only in letter case keeps the sound; a new name stops the old play,
// which releases its sender, and starts the new file; "#" drops the sound and clears the name.
TEST_F(CSoundObjectTest, ANewFileStopsTheSoundAndStartsTheNewOne) {
  const std::vector<int16_t> second = Ramp(2000, -500, 3);
  Put("ONE.WAV", WaveFile(Pcm(1, 22050, 16), Bytes16(Ramp(22050, 1, 1))));
  Put("TWO.WAV", WaveFile(Pcm(1, 22050, 16), Bytes16(second)));
  OpenDeviceByMessage();
  CRPPlayWave* wave = MakeWave(5, "Q:\\ONE.WAV");
  auto counter = Send(SoundMsg::kStart, 5, RPValue(), RPValue(), true);
  Round();
  Round();
  CPlayWave* sound = wave->GetSound();

  // The same name in lower case.
  Send(SoundMsg::kSetFileName, 5, RPValue::MakeText("q:\\one.wav"));
  Round();
  EXPECT_EQ(wave->GetSound(), sound) << "the same name changes nothing";
  EXPECT_FALSE(wave->IsStopPending());

  Send(SoundMsg::kSetFileName, 5, RPValue::MakeText("Q:\\TWO.WAV"));
  // Rounds, at most 40, until the sound object has been replaced and the new one is running.
  for (int i = 0; i < 40 && (wave->GetSound() == sound || !wave->IsRunning()); ++i) Round();
  ASSERT_NE(wave->GetSound(), sound);
  EXPECT_EQ(wave->m_fileName, "Q:\\TWO.WAV");
  EXPECT_TRUE(wave->IsRunning()) << "the new file starts";
  EXPECT_EQ(*counter, 0) << "the first play released its sender";
  // Up to 60 rounds for the 2000-sample second file to play out.
  for (int i = 0; i < 60 && wave->IsRunning(); ++i) Round();
  EXPECT_FALSE(wave->IsRunning());
  const std::vector<int16_t> played = CapturedSamples();
  EXPECT_NE(std::search(played.begin(), played.end(), second.begin(), second.end()), played.end());

  Send(SoundMsg::kSetFileName, 5, RPValue::MakeText("#"));
  Tick();
  EXPECT_EQ(wave->GetSound(), nullptr);
  EXPECT_FALSE(wave->IsLoaded());
  EXPECT_TRUE(wave->m_fileName.empty());
}

// A wave volume of 50 gives halves of 32767; volume and pan messages then act on the sound's own
// word, not on the device's.
TEST_F(CSoundObjectTest, VolumePanAndFadeZoneReachTheSound) {
  Put("BEEP.WAV", WaveFile(Pcm(1, 22050, 16), Bytes16(Ramp(300, 0, 1))));
  OpenDeviceByMessage();
  CRPPlayWave* wave = MakeWave(5, "Q:\\BEEP.WAV", true, false, 50);
  ASSERT_TRUE(wave->IsLoaded());
  EXPECT_EQ(wave->GetSound()->GetVolumeWord(), (32767u << 16) | 32767u);
  Send(SoundMsg::kSetVolume, 5, 200);
  Tick();
  // 200 % of 50 is 100, so both halves reach 65535.
  EXPECT_EQ(wave->GetSound()->GetVolumeWord(), 0xFFFFFFFFu) << "200 % of a volume of 50";
  Send(SoundMsg::kSetPan, 5, -100);
  Tick();
  // Pan -100 keeps the left half, the high word, at 65535 and silences the right.
  EXPECT_EQ(wave->GetSound()->GetVolumeWord(), 0xFFFF0000u);
  Send(SoundMsg::kSetFadeZone, 5, List({1, 2, 3, 4}));
  Tick();
  EXPECT_EQ(wave->GetFadeZone(), (std::array<int32_t, 4>{1, 2, 3, 4}));
  // kMsgDeactivate is not a wave message; the base class handles it and clears m_active.
  Send(kMsgDeactivate, 5);
  Tick();
  EXPECT_EQ(wave->m_active, 0) << "other messages reach the base";
}

// The param block lists its fields in a fixed order; the slots say which cell feeds which field,
// and a cell of the wrong type stops creation with a box and exit code 1.
TEST_F(CSoundObjectTest, ParametersAreCopiedWithTheirTypesChecked) {
  OpenDeviceByMessage();
  Put("BEEP.WAV", WaveFile(Pcm(1, 22050, 16), Bytes16(Ramp(300, 0, 1))));
  CRPPlayWaveParam block;
  std::vector<std::string> keys;
  for (const CParamField& f : block.Fields()) keys.push_back(f.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"Status", "Active", "filename", "memory", "loop", "volume"}));
  // Cell 0 feeds the file name, cell 1 the loop flag and cell 2 the volume.
  block.m_fileNameSlot = 0;
  block.m_loopSlot = 1;
  block.m_volumeSlot = 2;
  // memory is set on the template, not from a cell, and still reaches the created object.
  block.Wave()->m_memory = 1;

  CParamBlock params;
  params.m_cells = {CParamCell::Text(kTypeString, "Q:\\BEEP.WAV"), CParamCell::Number(kTypeChar, 1),
                    CParamCell::Number(kTypeShort, 70)};
  // CreateObject copies the three cells into the fields their slots name, then the new object
  // loads its sound on the open device.
  std::unique_ptr<CRPObject> made(block.CreateObject(0, 0, &params, nullptr));
  auto* wave = static_cast<CRPPlayWave*>(made.get());
  EXPECT_EQ(wave->m_fileName, "Q:\\BEEP.WAV");
  EXPECT_EQ(wave->m_memory, 1);
  EXPECT_EQ(wave->m_loop, 1);
  EXPECT_EQ(wave->m_volume, 70);
  ASSERT_TRUE(wave->IsLoaded()) << "Init loaded the sound";
  EXPECT_TRUE(wave->GetSound()->IsMemory());
  EXPECT_TRUE(wave->GetSound()->IsLoopOn());

  // A text cell where the volume expects a number.
  params.m_cells[2] = CParamCell::Text(kTypeString, "70");
  std::unique_ptr<CRPObject> refused(block.CreateObject(0, 0, &params, nullptr));
  ASSERT_FALSE(m_sink.boxes.empty());
  EXPECT_EQ(m_sink.boxes.back().text, " Bool, String: COPY_PARAMETER macro \r\n Type of parameter mismatch");
  EXPECT_EQ(m_terminator.exitCodes, std::vector<int32_t>{1});

  // Registration files the "Wave" factory, whose param block must be a CRPPlayWaveParam.
  CObjectFactoryList list;
  RegisterSoundObjectFactories(list);
  ASSERT_NE(list.Find("Wave"), nullptr);
  EXPECT_NE(dynamic_cast<CRPPlayWaveParam*>(list.Find("Wave")->CreateParamBlock().get()), nullptr);
}

}  // namespace
