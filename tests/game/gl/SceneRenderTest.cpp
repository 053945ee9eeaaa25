// The scenes between games over the real managers and the data set the
// build made in the run folder: the test world's root, Timer Task and
// Wiper Task, the real graphical resource manager drawing through the real
// renderer on SDL's offscreen driver, and the real audio resource manager
// on the loopback output, each frame run in the application's order (the
// world update on the game clock's frame time, the manager's animation
// clock, the sound) on a game clock that moves 40 ms a frame, in the game's
// view of DataSetViewTest.
//
// A cover and an uncover show the wipe graph growing over the whole view
// and shrinking away, and a clear screen after 26030; the word rides the
// graph's node; the start-up logos show the publisher's picture and the
// developer's pieces with their sounds; the tournament intro puts both
// players on their hexagons and ends under the wipe.
#include <gtest/gtest.h>

#ifdef DEMO_RUN_FOLDER

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AudioTestSupport.h"
#include "DataSetViewTest.h"
#include "GameTestWorld.h"
#include "ZString.h"
#include "ZuvLogCapture.h"
#include "app/AudioResourceManager.h"
#include "app/RunSwitches.h"
#include "frontend/TextEntity.h"
#include "tasks/MessageIds.h"
#include "tasks/StartupLogoTask.h"
#include "tasks/TimerTask.h"
#include "tasks/TournamentIntroTask.h"
#include "tasks/WiperTask.h"

namespace {

using namespace demotest;

constexpr int kPixels = DataSetViewTest::kWidth * DataSetViewTest::kHeight;
constexpr int kFrameMs = 40;
constexpr float kWipeScale = 50.0f;  // the Wiper Task's scale of its graph
constexpr float kGameUnits = 10.0f;  // game units in a scene unit

constexpr int kCovered = 900;
constexpr int kUncovered = 901;

// The game clock of the scenes: it moves only when a frame is run.
uint32_t c_now = 0;
uint32_t SceneClock() { return c_now; }

// The colour a model of the table glows in.
DWORD ModelColour(const ModelTable& table, const char* file) {
  const ModelRow* row = table.Find(file);
  EXPECT_NE(row, nullptr) << file;
  if (!row) return 0;
  auto channel = [&](int i) { return static_cast<uint8_t>(std::lround(row->colour[i] * 255.0f)); };
  return Argb(Rgba(channel(0), channel(1), channel(2)));
}

// Whether the pixel shows one of the colours of the model's shapes.
bool OfModel(DWORD pixel, const ModelTable& table, const char* file) {
  const ModelRow* row = table.Find(file);
  EXPECT_NE(row, nullptr) << file;
  if (!row) return false;
  for (const ModelPart& shape : row->Shapes()) {
    auto channel = [&](int i) { return static_cast<uint8_t>(std::lround(shape.colour[i] * 255.0f)); };
    if (NearColour(pixel, Argb(Rgba(channel(0), channel(1), channel(2))), 3)) return true;
  }
  return false;
}

// Where a node of a model shows, in game units, for an instance at the
// origin with the scale given.
ZVector3 NodePlace(const ModelTable& table, const char* file, const char* node, float scale = 1.0f) {
  const ModelRow* row = table.Find(file);
  const ModelNode* found = row ? row->FindNode(node) : nullptr;
  EXPECT_NE(found, nullptr) << file << ": " << node;
  if (!found) return ZVector3(0, 0, 0);
  const float k = scale * kGameUnits;
  return ZVector3(found->x * k, found->y * k, found->z * k);
}

// How many pixels are of the colour, in the whole frame or in the square of
// game units around (x, y).
int CountNear(const std::vector<DWORD>& frame, DWORD colour, int tolerance = 3) {
  return static_cast<int>(
      std::count_if(frame.begin(), frame.end(), [&](DWORD pixel) { return NearColour(pixel, colour, tolerance); }));
}
int CountNear(const std::vector<DWORD>& frame, DWORD colour, float x, float y, float half) {
  int count = 0;
  for (float py = y - half; py <= y + half; py += 4.0f)
    for (float px = x - half; px <= x + half; px += 4.0f)
      count += NearColour(DataSetViewTest::At(frame, px, py), colour, 8);
  return count;
}

bool Logged(const ZuvLogCapture& log, const std::string& text) {
  return log.Text().find(text) != std::string::npos;
}

class SceneRenderTest : public DataSetViewTest {
 protected:
  void SetUp() override {
    DataSetViewTest::SetUp();
    if (HasFatalFailure()) return;
    // The sound goes to the loopback output and is rendered into a file.
    ASSERT_TRUE(capture.Open(folder.PathOf("scene.wav").c_str()));
    audio.Init();
    ASSERT_TRUE(audio.HasSoundManager());
    c_now = 1000;
    TimerTask::SetClockFunction(&SceneClock);
    world = std::make_unique<GameTestWorld>(manager.get(), &audio);
    world->root().GetElapsedMs();
    wiper = Create<WiperTask>(WiperTask::kTypeId);
    ASSERT_NE(wiper, nullptr);
  }
  void TearDown() override {
    // The world's tasks and entities let go of their instances and sounds
    // while the managers are still there.
    world.reset();
    TimerTask::SetClockFunction(nullptr);
    audio.Release();
    capture.Close();
    DataSetViewTest::TearDown();
  }

  template <class T>
  T* Create(int typeId) {
    world->root().SendMessage(MSG_CREATE_TASK, typeId, nullptr);
    return dynamic_cast<T*>(world->root().GetChild(world->root().GetChildCount() - 1));
  }
  bool Listed(const Task* task) {
    for (size_t i = 0; i < world->root().GetChildCount(); ++i)
      if (world->root().GetChild(i) == task) return true;
    return false;
  }
  void Send(int id, int param = 0) { world->root().SendMessage(id, param, nullptr); }

  // One frame of the application: the world on the game clock's frame
  // time, the animation clock, the sound (rendered into the capture).
  void Step() {
    c_now += kFrameMs;
    const int ms = world->root().GetElapsedMs();
    world->Step(ms);
    manager->Update(static_cast<uint32_t>(ms));
    audio.Update(ms);
    capture.Pass(ms);
  }
  // Frames until the message has been delivered; -1 after the limit. Each
  // frame drawn is given to `seen` when there is one.
  int FramesUntil(int id, int limit, const std::function<void(const std::vector<DWORD>&)>& seen = nullptr) {
    const int before = world->messages.Count(id);
    for (int frame = 1; frame <= limit; ++frame) {
      Step();
      if (seen) seen(Frame());
      if (world->messages.Count(id) > before) return frame;
    }
    return -1;
  }
  std::vector<DWORD> Frame() { return rig.Frame(root); }

  audiotest::TempFolder folder;
  audiotest::MainWindowScope window;
  SoundCapture capture;
  AudioResourceManager audio;
  std::unique_ptr<GameTestWorld> world;
  WiperTask* wiper = nullptr;
  const ModelTable models = LoadModelTable();
};

TEST_F(SceneRenderTest, ACoverAndAnUncoverShowTheWipeBetweenAndAClearScreenAfter) {
  const DWORD wipe = ModelColour(models, "Graphs\\w_hex.zuv");
  const std::vector<DWORD> clear = Frame();
  ASSERT_EQ(CountNear(clear, RenderRig::kSky), kPixels) << "nothing is drawn before the wipe";

  // The cover: the hexagon grows from the middle until it fills the view.
  Send(WiperTask::kMsgCover, kCovered);
  std::vector<int> covering;
  const int coverFrames = FramesUntil(kCovered, 30, [&](const std::vector<DWORD>& frame) {
    covering.push_back(CountNear(frame, wipe));
    EXPECT_TRUE(NearColour(At(frame, 0, 0), wipe)) << "the middle from the first frame on";
  });
  EXPECT_EQ(coverFrames, 14) << "a wipe of 0.5 s, seen done in the frame after it ended";
  EXPECT_EQ(wiper->GetState(), WiperTask::kCovered);
  ASSERT_FALSE(covering.empty());
  EXPECT_LT(covering.front(), kPixels / 10);
  EXPECT_TRUE(std::is_sorted(covering.begin(), covering.end())) << "it only grows";
  EXPECT_EQ(covering.back(), kPixels) << "the whole view covered";
  Step();
  EXPECT_EQ(CountNear(Frame(), wipe), kPixels) << "it stays covered";

  // The uncover: it shrinks away to the middle; with 26030 the graph is
  // gone and the screen is as before.
  Send(WiperTask::kMsgUncover, kUncovered);
  std::vector<int> uncovering;
  const int uncoverFrames = FramesUntil(WiperTask::kMsgWipeOutEnded, 30, [&](const std::vector<DWORD>& frame) {
    uncovering.push_back(CountNear(frame, wipe));
  });
  EXPECT_EQ(uncoverFrames, 14);
  EXPECT_EQ(world->messages.Count(kUncovered), 1);
  EXPECT_EQ(wiper->GetState(), WiperTask::kUncovered);
  EXPECT_EQ(wiper->GetWipeInstance(), -1);
  ASSERT_GE(uncovering.size(), 3u);
  EXPECT_TRUE(std::is_sorted(uncovering.rbegin(), uncovering.rend())) << "it only shrinks";
  EXPECT_LT(uncovering[uncovering.size() - 2], kPixels / 10) << "a speck in the middle at its end";
  EXPECT_EQ(uncovering.back(), 0);
  EXPECT_EQ(Frame(), clear) << "a clear screen after 26030";
}

// The word rides the graph's node "word" and leaves ("wordout") before the
// wipe out plays: every clip and the node are in the data set.
TEST_F(SceneRenderTest, TheWordRidesTheWipeGraphAndLeavesBeforeTheUncover) {
  ZuvLogCapture log;
  const ZString word("GO!");
  world->store.SetValue(GameDataStore::kKindString, WiperTask::kGameValueWord, false, &word);
  Send(WiperTask::kMsgCoverWithWord, kCovered);
  ASSERT_EQ(FramesUntil(kCovered, 30), 14);
  auto* text = dynamic_cast<TextEntity*>(wiper->GetWordText());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetText(), "GO!");
  EXPECT_EQ(text->GetFaceGlyphs().size(), 3u);
  const ZVector3 node = NodePlace(models, "Graphs\\w_hex.zuv", "word", kWipeScale);
  EXPECT_NEAR(text->GetPosition().x, node.x, 0.01f);
  EXPECT_NEAR(text->GetPosition().y, node.y, 0.01f);
  EXPECT_NEAR(text->GetPosition().z, node.z, 0.01f);

  // The cover ended with the wipe in (0.5 s); the word's entry, queued
  // behind it, runs to 0.9 s. The uncover at 0.56 s queues the word's exit
  // behind its entry (to 1.3 s) and the wipe out behind that (to 1.8 s),
  // whose end the task sees in the frame after.
  Send(WiperTask::kMsgUncover, kUncovered);
  EXPECT_EQ(FramesUntil(WiperTask::kMsgWipeOutEnded, 40), 33);
  EXPECT_EQ(wiper->GetWordText(), nullptr);
  EXPECT_EQ(CountNear(Frame(), RenderRig::kSky), kPixels);
  EXPECT_FALSE(Logged(log, "*** Animation not found (")) << log.Text();
  EXPECT_FALSE(Logged(log, "specified node could not be found")) << log.Text();
}

TEST_F(SceneRenderTest, TheStartupLogosShowThePublishersPictureThenTheDevelopersPieces) {
  auto* logo = Create<StartupLogoTask>(StartupLogoTask::kTypeId);
  ASSERT_NE(logo, nullptr);
  // The publisher's sounds are in the data set's "audio\splashes.aud".
  EXPECT_NE(logo->GetSound(0), 0);
  EXPECT_NE(logo->GetSound(1), 0);
  const int32_t publisher = logo->GetPublisherLogo();
  ASSERT_TRUE(manager->IsValidHandle(publisher));
  int32_t pieces[StartupLogoTask::kPieceCount];
  for (int i = 0; i < StartupLogoTask::kPieceCount; ++i) {
    pieces[i] = logo->GetPieceInstance(i);
    ASSERT_TRUE(manager->IsValidHandle(pieces[i])) << i;
  }
  auto runUntilPhase = [&](int phase) {
    for (int frame = 0; frame < 200 && logo->GetPhase() != phase; ++frame) Step();
    return logo->GetPhase() == phase;
  };

  // The panels start dark over the picture and fade clear.
  Step();
  const DWORD dark = At(Frame(), 0, 230);
  EXPECT_LT(std::max({(dark >> 16) & 0xFF, (dark >> 8) & 0xFF, dark & 0xFF}), 40u) << std::hex << dark;
  ASSERT_TRUE(runUntilPhase(1));
  // The publisher's picture fills the view: its colour at the top, its
  // white hexagons near the bottom.
  const std::vector<DWORD> picture = Frame();
  EXPECT_TRUE(NearColour(At(picture, 0, 230), Argb(SheetColour("Images\\cvn.tga")), 8)) << std::hex << At(picture, 0, 230);
  EXPECT_TRUE(NearColour(At(picture, -240, -140), 0xFFFFFFFF, 8)) << std::hex << At(picture, -240, -140);

  // After the panels darken the picture goes, the developer's sounds play
  // and the pieces slide in to their places over the dark panels.
  ASSERT_TRUE(runUntilPhase(3));
  EXPECT_FALSE(manager->IsValidHandle(publisher));
  EXPECT_NE(logo->GetSound(2), 0);
  EXPECT_NE(logo->GetSound(3), 0);
  ASSERT_TRUE(runUntilPhase(4));
  const std::vector<DWORD> assembled = Frame();
  // The pieces make one logo: a banner's left and right halves side by
  // side (its purple beside and behind the name), an emblem's top (the
  // gold sky) and bottom (the water) above it at the right.
  const struct {
    const char* piece;
    float x, y;
    DWORD colour;
  } shown[] = {{"the banner's left half", -225, -98, 0xFF8250BE},
               {"the banner's right half", 150, -98, 0xFF8250BE},
               {"the emblem's top", 200, 80, 0xFFF0C83C},
               {"the emblem's bottom", 220, -40, 0xFF28AAA0}};
  for (const auto& piece : shown) {
    EXPECT_TRUE(NearColour(At(assembled, piece.x, piece.y), piece.colour, 3))
        << piece.piece << ": " << std::hex << At(assembled, piece.x, piece.y);
  }
  EXPECT_TRUE(NearColour(At(assembled, -300, 220), 0xFF000000, 3)) << "the dark panels around them";

  // Fire covers the screen; when it is covered the task goes, and the
  // front end starts with the language selection.
  world->messages.Clear();
  Send(MSG_INPUT_FIRE_RELEASED);
  EXPECT_EQ(logo->GetPhase(), 6);
  ASSERT_GT(FramesUntil(StartupLogoTask::kMsgCovered, 30), 0);
  EXPECT_EQ(CountNear(Frame(), ModelColour(models, "Graphs\\w_hex.zuv")), kPixels);
  Step();
  EXPECT_FALSE(Listed(logo));
  std::vector<int> created;
  for (const RecordedMessage& m : world->messages.Of(MSG_CREATE_TASK)) created.push_back(m.param);
  EXPECT_EQ(created, (std::vector<int>{1001, 1007, 1014}));
  EXPECT_EQ(world->messages.Count(StartupLogoTask::kMsgFrontEndLanguage), 1);
  for (int32_t piece : pieces) EXPECT_FALSE(manager->IsValidHandle(piece));
  EXPECT_EQ(audio.PlaySound("corvaneleft"), 0) << "the bank went with the task";

  // The sounds were heard.
  ASSERT_TRUE(capture.Close());
  const std::string wav = folder.Read("scene.wav");
  ASSERT_GT(wav.size(), 44u);
  size_t loud = 0;
  for (size_t at = 44; at + 1 < wav.size(); at += 2) {
    const int16_t sample = static_cast<int16_t>(static_cast<uint8_t>(wav[at]) | static_cast<uint8_t>(wav[at + 1]) << 8);
    loud += std::abs(sample) > 1000;
  }
  EXPECT_GT(loud, 4410u) << "a tenth of a second and more of the logos' sounds";
}

TEST_F(SceneRenderTest, TheTournamentIntroPutsBothPlayersOnTheirHexagonsAndEndsCovered) {
  using K = GameDataStore::Kind;
  auto setInt = [this](int id, int32_t value) { world->store.SetValue(K::kKindInt, id, false, &value); };
  // Slots 0 and 1 take part: a grub on the left, a goat on the right.
  setInt(TournamentIntroTask::kGameValueTakesPart, 1);
  setInt(TournamentIntroTask::kGameValueTakesPart + 1, 1);
  setInt(TournamentIntroTask::kGameValueCharacterType, 1201);
  setInt(TournamentIntroTask::kGameValueCharacterType + 1, 1208);
  const ZString grub("GRUB"), goat("GOAT");
  world->store.SetValue(K::kKindString, 1201 + TournamentIntroTask::kNameTextOffset, false, &grub);
  world->store.SetValue(K::kKindString, 1208 + TournamentIntroTask::kNameTextOffset, false, &goat);
  // "Versus" is a sound of the front end's bank.
  ASSERT_TRUE(audio.LoadBank("audio\\frontend.aud"));
  ZuvLogCapture log;
  auto* intro = Create<TournamentIntroTask>(TournamentIntroTask::kTypeId);
  ASSERT_NE(intro, nullptr);
  EXPECT_TRUE(audio.IsSoundPlaying(1)) << "Versus";
  const int32_t versus = intro->GetVersusGraph();
  ASSERT_TRUE(manager->IsValidHandle(versus));
  for (int slot : {0, 1}) {
    EXPECT_TRUE(manager->IsConnected(intro->GetPortrait(slot))) << slot;
    EXPECT_TRUE(manager->IsConnected(intro->GetSlotBackground(slot))) << slot;
  }
  EXPECT_EQ(intro->GetPortrait(2), -1);
  EXPECT_EQ(intro->GetNameText(2), nullptr);

  // At the start of "vs_start" the graph stands still: each portrait (one
  // of its colours) on its hexagon, each name in white on its panel, player
  // 1's red and player 2's blue as the results show them.
  Step();
  const std::vector<DWORD> frame = Frame();
  const char* kLoc = "Graphs\\vs_loc.zuv";
  const struct {
    const char* hexagon;
    const char* portrait;
    const char* name;
    const char* panel;
  } sides[] = {{"lefthexagon_locator", "Graphs\\vs_grubs.zuv", "chara1name_locator", "Graphs\\vs_panrd.zuv"},
               {"righthexagon_locator", "Graphs\\vs_goat.zuv", "chara2name_locator", "Graphs\\vs_panbl.zuv"}};
  for (const auto& side : sides) {
    SCOPED_TRACE(side.hexagon);
    const ZVector3 hexagon = NodePlace(models, kLoc, side.hexagon);
    EXPECT_TRUE(OfModel(At(frame, hexagon.x, hexagon.y), models, side.portrait))
        << std::hex << At(frame, hexagon.x, hexagon.y);
    // Beside the portrait, inside the hexagon.
    EXPECT_TRUE(NearColour(At(frame, hexagon.x + 45, hexagon.y), ModelColour(models, "Graphs\\vs_hex1.zuv"), 3))
        << std::hex << At(frame, hexagon.x + 45, hexagon.y);
    const ZVector3 name = NodePlace(models, kLoc, side.name);
    EXPECT_GT(CountNear(frame, 0xFFFFFFFF, name.x, name.y, 40), 8) << "the name's letters";
    EXPECT_TRUE(NearColour(At(frame, name.x + 90, name.y), ModelColour(models, side.panel), 3))
        << std::hex << At(frame, name.x + 90, name.y);
  }

  // "vs_start" (1.5 s), "vs_life" (2 s), then the cover (0.5 s) on the
  // second "vs_life": 100 frames, and one for each hand-over (the end of
  // "vs_start" seen, "vs_life" started, its end seen, the cover asked for,
  // the cover done); then the front end goes on.
  EXPECT_EQ(FramesUntil(TournamentIntroTask::kMsgFrontEndGoOn, 150), 105);
  EXPECT_EQ(CountNear(Frame(), ModelColour(models, "Graphs\\w_hex.zuv")), kPixels)
      << "everything under the wipe, what stands in front of it too";
  EXPECT_TRUE(Logged(log, "Tournament Intro Task posting to go away \n"));
  EXPECT_FALSE(Listed(intro)) << "deleted in the same pass";
  EXPECT_FALSE(manager->IsValidHandle(versus));
  EXPECT_FALSE(Logged(log, "*** Animation not found (")) << log.Text();
  EXPECT_FALSE(Logged(log, "specified node could not be found")) << log.Text();
}

}  // namespace

#endif  // DEMO_RUN_FOLDER
