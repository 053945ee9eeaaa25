// The start-up logos and the tournament intro with the real Wiper Task,
// over the recording doubles in the test world: the logos' phases with
// their fades, sounds, sliding pieces and skips, the front end they start
// by the saved-game flag, and the clean-up; the versus screen's players on
// their hexagons with their names, its phases, the fire press, the cover
// and the front end's message.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "GameTestSupport.h"
#include "GameTestWorld.h"
#include "SceneRigs.h"
#include "ScopedGameApp.h"
#include "ZString.h"
#include "ZuvLogCapture.h"
#include "entities/AnimationLinkEntity.h"
#include "frontend/FrontendScreens.h"
#include "frontend/TextEntity.h"
#include "tasks/StartupLogoTask.h"
#include "tasks/TournamentIntroTask.h"
#include "tasks/WiperTask.h"

namespace {

// A world with the Wiper Task, as the game has it before any scene.
class SceneTest : public GameWorldTest {
 protected:
  void SetUp() override {
    // The wipe and versus graphs are registered before any task is made, so the Wiper Task can use
    // them during creation.
    AddWipeGraph(world.graphics);
    AddVersusGraph(world.graphics);
    wiper = Create<WiperTask>(WiperTask::kTypeId);
    ASSERT_NE(wiper, nullptr);
  }
  template <class T>
  T* Create(int typeId) {
    world.root().SendMessage(MSG_CREATE_TASK, typeId, nullptr);
    // Assumes the factory appends the new task as the root's last child. The cast gives null if
    // that child is another class.
    return dynamic_cast<T*>(world.root().GetChild(world.root().GetChildCount() - 1));
  }
  bool Listed(const Task* task) {
    // Compares pointers only and never dereferences them, so it also works after the task has been
    // deleted.
    for (size_t i = 0; i < world.root().GetChildCount(); ++i)
      if (world.root().GetChild(i) == task) return true;
    return false;
  }
  void Send(int id, int param = 0) { world.root().SendMessage(id, param, nullptr); }

  WiperTask* wiper = nullptr;
};

// --- Start-up logos ---

class StartupLogoTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    // The bank lists the four sounds the scene plays.
    world.audio.DefineBank(StartupLogoTask::kBank, {"corvaneleft", "corvaneright", "fenmoorleft", "fenmoorright"});
    // The long default length keeps every sound playing through the scene.
    world.audio.SetDefaultLength(20000);
    logo = Create<StartupLogoTask>(StartupLogoTask::kTypeId);
    ASSERT_NE(logo, nullptr);
  }
  // Frames of 40 ms until the phase is reached; -1 after the limit.
  int FramesUntilPhase(int phase, int limit = 400) {
    // Counts from 1 and checks after each 40 ms step, so a phase that is already current before
    // the first step is not reported until it is reached again.
    for (int frame = 1; frame <= limit; ++frame) {
      world.Step(40);
      if (logo->GetPhase() == phase) return frame;
    }
    return -1;
  }

  StartupLogoTask* logo = nullptr;
};

TEST_F(StartupLogoTest, StartsWithThePublishersLogoAndSoundsBehindFadingPanels) {
  // Creating the task loads only the logo bank.
  EXPECT_EQ(world.audio.LoadedBanks(), (std::vector<std::string>{StartupLogoTask::kBank}));
  const FakeGraphicalResources::Instance& publisher = world.graphics.Get(logo->GetPublisherLogo());
  EXPECT_EQ(publisher.scale.x, 4.75f);
  EXPECT_EQ(publisher.scale.y, 2.4f);
  // Each piece starts at its own start y and with its resource's bin.
  for (int i = 0; i < StartupLogoTask::kPieceCount; ++i) {
    const StartupLogoTask::Piece& piece = StartupLogoTask::kPieces[i];
    const FakeGraphicalResources::Instance& instance = world.graphics.Get(logo->GetPieceInstance(i));
    EXPECT_EQ(instance.resourceId, piece.resource);
    EXPECT_EQ(instance.position.y, piece.start.y);
    EXPECT_EQ(world.graphics.GetBin(piece.resource).first, piece.bin);
  }
  // Two sounds, mirrored at x = -300 and x = 300.
  ASSERT_EQ(world.audio.Plays().size(), 2u);
  EXPECT_EQ(world.audio.Plays()[0].name, "corvaneleft");
  EXPECT_EQ(world.audio.Plays()[0].position.x, -300.0f);
  EXPECT_EQ(world.audio.Plays()[1].position.x, 300.0f);
  // One request to the wiper, carrying the logo's own message id to be sent back when the fade
  // ends; the panels start fully opaque at 255.
  ASSERT_EQ(world.messages.Count(WiperTask::kMsgPanelsClearFromDark), 1);
  EXPECT_EQ(world.messages.Of(WiperTask::kMsgPanelsClearFromDark)[0].param, StartupLogoTask::kMsgFirstFadeDone);
  EXPECT_EQ(wiper->GetPanelAlpha(0), 255);
}

TEST_F(StartupLogoTest, ThePhasesRunToTheFrontEnd) {
  // A fire release in phase 0 is ignored.
  Send(MSG_INPUT_FIRE_RELEASED);
  EXPECT_EQ(logo->GetPhase(), 0) << "no skip while the first fade runs";
  // 13 frames of 40 ms, 520 ms.
  EXPECT_EQ(FramesUntilPhase(1), 13) << "the panels fade clear";
  const int held = FramesUntilPhase(2);
  // The frame that ended the fade counted its 40 ms already: 76 in all.
  EXPECT_EQ(held, 75) << "the logo is held just over 3 s";
  // The darkening request carries kMsgSecondFadeDone back to the logo task.
  EXPECT_EQ(world.messages.Of(WiperTask::kMsgPanelsDark).back().param, StartupLogoTask::kMsgSecondFadeDone);
  Send(MSG_INPUT_FIRE_RELEASED);
  EXPECT_EQ(logo->GetPhase(), 2) << "no skip while the panels darken";
  // 13 frames to darken. After that the publisher's handle is -1 and its instance is no longer
  // live.
  EXPECT_EQ(FramesUntilPhase(3), 13);
  EXPECT_EQ(logo->GetPublisherLogo(), -1);
  EXPECT_FALSE(world.graphics.IsLive(2)) << "the publisher's logo went";
  EXPECT_EQ(world.audio.PlayedNames(),
            (std::vector<std::string>{"corvaneleft", "corvaneright", "fenmoorleft", "fenmoorright"}));

  // The slides take 68 frames (2720 ms), ending within 0.005 of each piece's first target.
  EXPECT_EQ(FramesUntilPhase(4), 68) << "the top piece arrives last, 69 slides in all";
  for (int i : {0, 1}) {
    EXPECT_NEAR(logo->GetPiecePosition(i).x, StartupLogoTask::kPieces[i].firstTarget.x, 0.005f);
    EXPECT_NEAR(logo->GetPiecePosition(i).y, StartupLogoTask::kPieces[i].firstTarget.y, 0.005f);
  }
  // The drawn instance follows the piece's tracked position.
  EXPECT_EQ(world.graphics.Get(logo->GetPieceInstance(1)).position.y, logo->GetPiecePosition(1).y);
  // 46 frames of 40 ms is 1840 ms.
  EXPECT_EQ(FramesUntilPhase(5), 46) << "held 1.8 s";
  EXPECT_EQ(FramesUntilPhase(6), 24) << "slid out to within 10 units";
  // Leaving the slide-out posts the skip message once. The cover request carries kMsgCovered back,
  // and each of the four sounds is faded out.
  EXPECT_EQ(world.messages.Count(StartupLogoTask::kMsgSkip), 1);
  EXPECT_EQ(world.messages.Of(WiperTask::kMsgCoverWithWord).back().param, StartupLogoTask::kMsgCovered);
  EXPECT_EQ(world.audio.CallsOf("FadeOutSound").size(), 4u);

  ZuvLogCapture log;
  world.messages.Clear();
  // In these 20 frames the task goes away, posts three task creations and opens the language
  // screen, not the title.
  world.Run(20, 40);
  EXPECT_NE(log.Text().find("StartupLogo Task posting to go away \n"), std::string::npos);
  std::vector<int> created;
  for (const RecordedMessage& m : world.messages.Of(MSG_CREATE_TASK)) created.push_back(m.param);
  EXPECT_EQ(created, (std::vector<int>{1001, 1007, 1014}));
  EXPECT_EQ(world.messages.Count(StartupLogoTask::kMsgFrontEndLanguage), 1);
  EXPECT_EQ(world.messages.Count(StartupLogoTask::kMsgFrontEndTitle), 0);
  // The task is gone from the root's children, its bank is unloaded and the pieces' instances are
  // released.
  EXPECT_FALSE(Listed(logo));
  EXPECT_TRUE(world.audio.LoadedBanks().empty()) << "the bank went with the task";
  EXPECT_EQ(world.graphics.LiveHandlesOf(StartupLogoTask::kPieces[0].resource).size(), 0u);
}

// A skip after the first fade covers the screen once; the end opens the
// front end's title with a saved game, else the language selection.
TEST_F(StartupLogoTest, ASkipIsTakenOnceAndTheEndFollowsTheSavedGame) {
  // The front end's first screens show nothing here: what is left alive
  // at the end is the scenes'.
  using ScopedScreen = ScopedRegistered<ScreenBuilder, &FrontendScreens::Register>;
  // Both screens build nothing while these guards live.
  const ScopedScreen emptyTitle(StartupLogoTask::kMsgFrontEndTitle, [](FrontendTask&) {});
  const ScopedScreen emptyLanguages(StartupLogoTask::kMsgFrontEndLanguage, [](FrontendTask&) {});
  // Each pass has its own world and game app, so the flag applies only to that run.
  for (bool savedGame : {false, true}) {
    SCOPED_TRACE(savedGame ? "saved game" : "no saved game");
    GameTestWorld fresh;
    AddWipeGraph(fresh.graphics);
    fresh.audio.SetDefaultLength(20000);
    ScopedGameApp game;
    game.app.m_SavedGameLoaded = savedGame ? 1 : 0;
    fresh.root().SendMessage(MSG_CREATE_TASK, WiperTask::kTypeId, nullptr);
    fresh.root().SendMessage(MSG_CREATE_TASK, StartupLogoTask::kTypeId, nullptr);
    // 20 frames (800 ms) pass the first fade's 13, so a skip is allowed.
    fresh.Run(20, 40);
    // The skip message sets the static flag. The two fire releases after it must not ask for a
    // second cover.
    fresh.root().SendMessage(StartupLogoTask::kMsgSkip, 0, nullptr);
    EXPECT_TRUE(StartupLogoTask::IsSkipping());
    fresh.root().SendMessage(MSG_INPUT_FIRE_RELEASED, 0, nullptr);
    fresh.Run(5, 40);
    fresh.root().SendMessage(MSG_INPUT_FIRE_RELEASED, 0, nullptr);
    EXPECT_EQ(fresh.messages.Count(WiperTask::kMsgCoverWithWord), 1);
    // Only two sounds have played by this point, so there are only two fade-outs.
    EXPECT_EQ(fresh.audio.CallsOf("FadeOutSound").size(), 2u) << "the two sounds that play";
    fresh.Run(20, 40);
    // The saved-game flag alone picks title or language screen.
    EXPECT_EQ(fresh.messages.Count(StartupLogoTask::kMsgFrontEndTitle), savedGame ? 1 : 0);
    EXPECT_EQ(fresh.messages.Count(StartupLogoTask::kMsgFrontEndLanguage), savedGame ? 0 : 1);
    EXPECT_EQ(fresh.messages.Count(MSG_DELETE_TASK), 1);
    // Five graphics must be live at the end.
    EXPECT_EQ(fresh.graphics.LiveCount(), 5u)
        << "the wiper's panels, its graph, the word's locator and the Water Task's sea are left";
  }
}

// --- Tournament intro ---

class TournamentIntroTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    auto setInt = [this](int id, int32_t value) { world.store.SetValue(GameDataStore::kKindInt, id, false, &value); };
    // Slots 0 and 1 take part and slots 2 and 3 do not. Slot 0 gets character 1201 and the others
    // 1208.
    for (int slot = 0; slot < 4; ++slot) {
      setInt(TournamentIntroTask::kGameValueTakesPart + slot, slot < 2 ? 1 : 0);
      setInt(TournamentIntroTask::kGameValueCharacterType + slot, slot == 0 ? 1201 : 1208);
    }
    const ZString grub("Grub"), goat("Goat");
    // These two stored strings are the names the expectations read back for slots 0 and 1.
    world.store.SetValue(GameDataStore::kKindString, 3100114, false, &grub);
    world.store.SetValue(GameDataStore::kKindString, 3100121, false, &goat);
    intro = Create<TournamentIntroTask>(TournamentIntroTask::kTypeId);
    ASSERT_NE(intro, nullptr);
  }
  TournamentIntroTask* intro = nullptr;
};

TEST_F(TournamentIntroTest, TwoPlayersGetTheirPortraitsAndNamesOnTheirHexagons) {
  EXPECT_STREQ(intro->GetName(), "Tourney Intro Task");
  // The character type picks the portrait resource; a type without one gives 0.
  EXPECT_EQ(TournamentIntroTask::PortraitOf(1201), 0x1030057u);
  EXPECT_EQ(TournamentIntroTask::PortraitOf(1208), 0x103005au);
  EXPECT_EQ(TournamentIntroTask::PortraitOf(1200), 0u);
  const int32_t versus = intro->GetVersusGraph();
  const struct {
    int slot;
    uint32_t portrait;
    const char* hexagon;
    const char* name;
    const char* text;
    float turn;
  } slots[] = {{0, 0x1030057, "lefthexagon_locator", "chara1name_locator", "Grub", 3.14159265f},
               {1, 0x103005a, "righthexagon_locator", "chara2name_locator", "Goat", 0.0f}};
  for (const auto& s : slots) {
    SCOPED_TRACE(s.slot);
    const FakeGraphicalResources::Instance& portrait = world.graphics.Get(intro->GetPortrait(s.slot));
    EXPECT_EQ(portrait.resourceId, s.portrait);
    EXPECT_EQ(portrait.parent, versus);
    EXPECT_EQ(portrait.parentNode, s.hexagon);
    EXPECT_EQ(portrait.rotation.y, s.turn);
    const FakeGraphicalResources::Instance& background = world.graphics.Get(intro->GetSlotBackground(s.slot));
    EXPECT_EQ(background.parentNode, s.hexagon);
    EXPECT_EQ(world.graphics.GetBin(s.portrait).first, 4);
    auto* name = dynamic_cast<TextEntity*>(intro->GetNameText(s.slot));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->GetText(), s.text);
    EXPECT_EQ(name->GetAlignment(), TextEntity::kAlignCentre);
    // Each name text is carried by an animation link whose instance hangs from the slot's name
    // locator.
    auto* link = dynamic_cast<AnimationLinkEntity*>(intro->GetNameLink(s.slot));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetFollower(), name);
    EXPECT_EQ(world.graphics.Get(link->GetInstance()).parentNode, s.name);
  }
  // Slots that take no part get no portrait (-1) and no name.
  for (int slot : {2, 3}) {
    EXPECT_EQ(intro->GetPortrait(slot), -1);
    EXPECT_EQ(intro->GetNameText(slot), nullptr);
  }
  EXPECT_EQ(world.graphics.LiveHandlesOf(TournamentIntroTask::kBackground).size(), 2u);
  EXPECT_EQ(world.CountOf(TextEntity::kTypeId), 2u);
  // Each fixed part must have exactly one live instance, on its locator and in its bin.
  for (const auto& part : TournamentIntroTask::kParts) {
    const std::vector<int32_t> handles = world.graphics.LiveHandlesOf(part.resource);
    ASSERT_EQ(handles.size(), 1u);
    EXPECT_EQ(world.graphics.Get(handles[0]).parentNode, part.locator);
    EXPECT_EQ(world.graphics.GetBin(part.resource).first, part.bin);
  }
  EXPECT_EQ(world.audio.PlayedNames(), (std::vector<std::string>{"Versus"}));
}

TEST_F(TournamentIntroTest, TheAnimationRunsThenTheScreenIsCoveredAndTheFrontEndGoesOn) {
  std::vector<int> phases;
  ZuvLogCapture log;
  // Stops once the intro leaves the root. A phase is recorded only when it changes, and phase 3 is
  // never seen at the end of a frame.
  for (int frame = 0; frame < 100 && Listed(intro); ++frame) {
    world.Step(40);
    if (Listed(intro) && (phases.empty() || phases.back() != intro->GetPhase())) phases.push_back(intro->GetPhase());
  }
  EXPECT_EQ(phases, (std::vector<int>{0, 1, 2, 4, 5}));
  // vs_start once, vs_life twice and the wipe's word once: 4 calls.
  EXPECT_EQ(world.graphics.CallsOf("PlayAnimation").size(), 3u + 1u) << "vs_start, vs_life twice, the wipe's word";
  ASSERT_EQ(world.messages.Count(WiperTask::kMsgCoverWithWord), 1);
  EXPECT_EQ(world.messages.Of(WiperTask::kMsgCoverWithWord)[0].param, TournamentIntroTask::kMsgCovered);
  EXPECT_EQ(world.messages.Count(TournamentIntroTask::kMsgFrontEndGoOn), 1);
  EXPECT_NE(log.Text().find("Tournament Intro Task posting to go away \n"), std::string::npos);
  EXPECT_FALSE(Listed(intro)) << "deleted";
  // The names' texts are gone; only the wipe's word is left.
  EXPECT_EQ(world.CountOf(TextEntity::kTypeId), 1u) << "the names went; the wipe's word stays";
  EXPECT_EQ(world.graphics.LiveHandlesOf(TournamentIntroTask::kVersusGraph).size(), 0u);
  EXPECT_EQ(world.graphics.LiveHandlesOf(TournamentIntroTask::kBackground).size(), 0u);
}

TEST_F(TournamentIntroTest, FireSkipsToTheCoverButNotOnceItIsAskedFor) {
  // A fire press jumps to phase 4 at once; the next frame asks for the cover (phase 5).
  Send(MSG_INPUT_FIRE_PRESSED);
  EXPECT_EQ(intro->GetPhase(), 4);
  world.Step(40);
  EXPECT_EQ(intro->GetPhase(), 5);
  // A second press in phase 5 changes nothing, and there is still exactly one cover request.
  Send(MSG_INPUT_FIRE_PRESSED);
  world.Step(40);
  EXPECT_EQ(intro->GetPhase(), 5);
  EXPECT_EQ(world.messages.Count(WiperTask::kMsgCoverWithWord), 1);
}

TEST_F(TournamentIntroTest, OnlyItsOwnCoverWithoutDataEndsTheIntro) {
  // 15090 is also the front end's player tag, sent with a character number.
  int32_t character = 1203;
  // A cover-id message with data is ignored, and so is one without data before any cover was asked
  // for.
  world.root().SendMessage(TournamentIntroTask::kMsgCovered, 1, &character);
  Send(TournamentIntroTask::kMsgCovered);
  world.Step(40);
  EXPECT_EQ(world.messages.Count(TournamentIntroTask::kMsgFrontEndGoOn), 0) << "no cover asked for yet";
  EXPECT_TRUE(Listed(intro));

  Send(MSG_INPUT_FIRE_PRESSED);
  world.Step(40);
  ASSERT_EQ(intro->GetPhase(), 5);
  // Even after the cover was asked for, a message carrying data is ignored; only the wiper's own
  // reply ends the intro.
  world.root().SendMessage(TournamentIntroTask::kMsgCovered, 0, &character);
  world.Step(40);
  EXPECT_EQ(world.messages.Count(TournamentIntroTask::kMsgFrontEndGoOn), 0) << "a player tag is no cover";
  for (int frame = 0; frame < 100 && Listed(intro); ++frame) world.Step(40);
  EXPECT_FALSE(Listed(intro));
  EXPECT_EQ(world.messages.Count(TournamentIntroTask::kMsgFrontEndGoOn), 1) << "the wiper's completion";
}

}  // namespace
