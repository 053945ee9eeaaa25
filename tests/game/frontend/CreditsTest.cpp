// The credits over the front end's rig: the credits task made by the task
// factory (its scene, styled texts on the scene's locator and the uncover),
// its start on the wipe's completion, the rows advancing as their clips
// finish, the way out by a key, and what it leaves behind; the table's
// texts; the heading in the game's language; the text table's roll after
// the last row; and the text-only roll: the spooler's lines, gaps and end,
// and a line's rise and fade.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

#include "FrontendFixture.h"
#include "SceneRigs.h"
#include "ZString.h"
#include "ZuvLogCapture.h"
#include "entities/AnimationLinkEntity.h"
#include "frontend/CreditScreenTask.h"
#include "frontend/CreditSpooler.h"
#include "frontend/CreditTextLine.h"
#include "frontend/FontCharacterMapping.h"
#include "frontend/Fonts.h"
#include "frontend/TextEntity.h"
#include "tasks/MessageIds.h"
#include "tasks/WiperTask.h"

namespace {

using Colour = std::array<uint8_t, 4>;

// Copies exactly four bytes from rgba into an array, so two colours compare as one value with
// EXPECT_EQ and both print when they differ.
Colour ColourOf(const uint8_t* rgba) { return {rgba[0], rgba[1], rgba[2], rgba[3]}; }

// Every test here and in the two fixtures derived from it starts with the credits scene added on
// top of the base front-end rig.
class CreditsTest : public FrontendTest {
 protected:
  void SetUp() override {
    FrontendTest::SetUp();
    AddCreditsScene(world.graphics);
  }
  // The credits task as the front end makes it, waiting inactive on its
  // credits screen; null when none came.
  CreditScreenTask* MakeCredits() {
    frontend->ShowScreen(FrontendTask::kCreditsScreen);
    frontend->SetActive(false);
    Send(MSG_CREATE_TASK, CreditScreenTask::kTypeId);
    // The task is taken as the root's newest child; if that child is of another type, dynamic_cast
    // gives null, which the tests assert against.
    return dynamic_cast<CreditScreenTask*>(world.root().GetChild(world.root().GetChildCount() - 1));
  }
  // Compares addresses only, so a pointer to a task that has since been deleted can be checked
  // here without being dereferenced.
  bool Listed(const Task* task) {
    for (size_t i = 0; i < world.root().GetChildCount(); ++i)
      if (world.root().GetChild(i) == task) return true;
    return false;
  }
  // A line with no text entity reads "?", so a missing text fails as a mismatched string instead
  // of a null dereference.
  std::string Line(CreditScreenTask& credits, CreditScreenTask::Line line) {
    TextEntity* text = credits.GetText(line);
    return text ? text->GetText() : "?";
  }
};

TEST_F(CreditsTest, TheTaskSetsUpItsSceneAndTextsOnTheLocatorAndUncovers) {
  // With the wiper covered, making the task is expected to send it an uncover request, counted
  // below.
  wiper.SetCovered();
  // Cleared first so that only the messages sent while the task is made are counted.
  world.messages.Clear();
  CreditScreenTask* credits = MakeCredits();
  ASSERT_NE(credits, nullptr);
  EXPECT_STREQ(credits->GetName().GetText(), "CreditScreenTask");
  const FakeGraphicalResources::Instance& backdrop = world.graphics.Get(credits->GetBackdrop());
  EXPECT_EQ(backdrop.resourceId, CreditScreenTask::kBackdrop);
  // A tolerance of zero: the backdrop's placement and scale must match exactly.
  EXPECT_TRUE(backdrop.position.IsAlmostEqual(ZVector3(0, 0, -70), 0.0f));
  EXPECT_TRUE(backdrop.scale.IsAlmostEqual(ZVector3(4.75f, 2.4f, 1.0f), 0.0f));
  EXPECT_EQ(world.graphics.Get(credits->GetScene()).resourceId, CreditScreenTask::kScene);
  EXPECT_EQ(world.graphics.GetBin(CreditScreenTask::kScene).first, 27);

  const struct {
    CreditScreenTask::Line line;
    Colour colour;
    float scale;
    ZVector3 at;  // "nameplace" (10, 20, 0) and the link's offset
  } lines[] = {
      {CreditScreenTask::kName, {255, 255, 255, 255}, 1.0f, {10, 45, 0}},
      {CreditScreenTask::kNickname, {255, 210, 29, 255}, 0.88f, {10, 20, 0}},
      {CreditScreenTask::kRole, {64, 174, 255, 255}, 0.71f, {10, 0, 0}},
  };
  // Each expected position is the "nameplace" node (10, 20, 0) plus that line's link offset: 25 up
  // for the name, none for the nickname, 20 down for the role.
  for (const auto& l : lines) {
    SCOPED_TRACE(l.line);
    TextEntity* text = credits->GetText(l.line);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(ColourOf(text->GetColour()), l.colour);
    EXPECT_FLOAT_EQ(text->GetScale().x, l.scale);
    EXPECT_EQ(text->GetAlignment(), TextEntity::kAlignCentre);
    auto* link = dynamic_cast<AnimationLinkEntity*>(credits->GetLink(l.line));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetFollower(), text);
    // Each link's instance hangs from the credits scene at the node the texts are placed by.
    EXPECT_EQ(world.graphics.Get(link->GetInstance()).parent, credits->GetScene());
    EXPECT_EQ(world.graphics.Get(link->GetInstance()).parentNode, "nameplace");
    EXPECT_TRUE(text->GetPosition().IsAlmostEqual(l.at, 1e-4f)) << text->GetPosition().y;
  }
  ASSERT_EQ(world.messages.Count(WiperTask::kMsgUncover), 1) << "sent while it is being made";
  // The uncover's parameter is the message that reports the wipe's end back to the task, and the
  // next two checks show that until then the task is idle with no clip.
  EXPECT_EQ(world.messages.Of(WiperTask::kMsgUncover)[0].param, CreditScreenTask::kMsgWipedIn);
  EXPECT_FALSE(credits->IsRunning());
  EXPECT_EQ(credits->GetClip(), -1);
}

// Two cases: a covered screen with music on, and no wipe at all with music off; in both, the task
// must start within ten frames.
TEST_F(CreditsTest, TheCreditsStartWhenTheWipeHasUncoveredTheScreenAlsoWithoutAWipe) {
  const struct {
    bool covered;
    bool musicOn;
  } cases[] = {{true, true}, {false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.covered);
    // The music flag decides whether a play request precedes the credits' own music message.
    game.app.m_MusicOn = c.musicOn ? 1 : 0;
    if (c.covered) wiper.SetCovered();
    CreditScreenTask* credits = MakeCredits();
    ASSERT_NE(credits, nullptr);
    // Only the music requests made after the task exists are compared.
    const size_t musicBefore = music.Requests().size();
    // Both ways out are tried before the start, and neither may start the covering wipe.
    Send(MSG_KEY_DOWN, 30);
    Send(MSG_INPUT_ESCAPE);
    EXPECT_EQ(world.messages.Count(WiperTask::kMsgCoverWithWord), 0) << "a key before the wipe has ended";
    EXPECT_EQ(credits->GetRow(), 0);
    // The lambda gives the first frame on which the task runs, or -1 after ten frames without a
    // start, so ASSERT_GT fails when it never starts.
    ASSERT_GT([&] {
      for (int frame = 1; frame <= 10; ++frame) {
        Frames(1);
        if (credits->IsRunning()) return frame;
      }
      return -1;
    }(), 0);
    EXPECT_EQ(credits->GetRow(), 1);
    // Starting moves the row to 1 and plays the scene's "Start" clip with a blend of -1.
    EXPECT_EQ(world.graphics.Get(credits->GetScene()).animations.back().clip, "Start");
    EXPECT_FLOAT_EQ(world.graphics.Get(credits->GetScene()).animations.back().blend, -1.0f);
    // One more frame, so the music requests that follow the start have been made.
    Frames(1);
    std::vector<int> ids;
    for (size_t i = musicBefore; i < music.Requests().size(); ++i)
      if (music.Requests()[i].first != MSG_MUSIC_READY) ids.push_back(music.Requests()[i].first);
    const std::vector<int> expected = c.musicOn ? std::vector<int>{MSG_PLAY_MUSIC, CreditScreenTask::kMsgCreditsMusic}
                                                : std::vector<int>{CreditScreenTask::kMsgCreditsMusic};
    EXPECT_EQ(ids, expected);
    // A repeated completion message must leave the row where it was.
    Send(CreditScreenTask::kMsgWipedIn);
    EXPECT_EQ(credits->GetRow(), 1) << "a second completion starts nothing";
    // Deleted directly so the next case makes a fresh task.
    world.root().SendMessage(MSG_DELETE_TASK, 0, credits);
  }
}

TEST_F(CreditsTest, RowsAdvanceAsTheirClipsFinishAndTheLastStays) {
  wiper.SetCovered();
  CreditScreenTask* credits = MakeCredits();
  std::vector<std::string> names, nicknames, roles;
  std::vector<int> frames;
  int lastRow = 0;
  // 400 frames is more than enough for all 35 rows; each change of row records its frame and the
  // three texts then shown.
  for (int frame = 1; frame <= 400; ++frame) {
    Frames(1);
    if (credits->GetRow() == lastRow) continue;
    ASSERT_EQ(credits->GetRow(), lastRow + 1) << "one row at a time";
    if (lastRow > 0) {
      const auto& animations = world.graphics.Get(credits->GetScene()).animations;
      // The next-to-last animation is the clip of the row just left, and the clock must already be
      // past its end.
      const auto& before = animations[animations.size() - 2];
      EXPECT_GE(world.graphics.GetClock(), before.end) << "only once the clip before has finished";
    }
    lastRow = credits->GetRow();
    frames.push_back(frame);
    names.push_back(Line(*credits, CreditScreenTask::kName));
    nicknames.push_back(Line(*credits, CreditScreenTask::kNickname));
    roles.push_back(Line(*credits, CreditScreenTask::kRole));
  }
  ASSERT_EQ(names.size(), 35u);
  EXPECT_EQ(credits->GetRow(), 35);
  // Starting at i = 2 and stopping one short of the end leaves out the gaps after the "Start" clip
  // and before the last clip; with the 40 ms frames the spooler test counts, a 0.2 s clip takes 5
  // frames, or 6 when its end falls between frames.
  for (size_t i = 2; i + 1 < frames.size(); ++i) {
    EXPECT_GE(frames[i] - frames[i - 1], 5) << "0.2 s clips, row " << i;
    EXPECT_LE(frames[i] - frames[i - 1], 6) << "0.2 s clips, row " << i;
  }
  // Entry k is recorded as the row counter reaches k + 1, so it matches table row k; rows 0, 1 and
  // 34 have no texts and show a single space.
  for (int row : {0, 1, 34}) {
    EXPECT_EQ(names[row], " ") << row;
    EXPECT_EQ(roles[row], " ") << row;
  }
  EXPECT_EQ(names[2], "GrubsHavoc");
  EXPECT_EQ(nicknames[23], "OpenGL: draws every frame");
  EXPECT_EQ(roles[33], "Presentation program");
  std::vector<std::string> clips;
  // Clip k for k from 1 to 32 is "highlight" followed by k − 1 in two digits, after "Start" at
  // index 0; index 33 is the named row's clip and index 34 is "Alt_End".
  for (const auto& animation : world.graphics.Get(credits->GetScene()).animations) clips.push_back(animation.clip);
  ASSERT_EQ(clips.size(), 35u) << "no row twice";
  EXPECT_EQ(clips[1], "highlight00");
  EXPECT_EQ(clips[2], "highlight01");
  EXPECT_EQ(clips[32], "highlight31");
  EXPECT_EQ(clips[33], "Reelplay") << "the last one's clip is named after it";
  EXPECT_EQ(clips[34], "Alt_End");
  EXPECT_TRUE(world.graphics.LogLines().empty()) << "every clip found";
  EXPECT_TRUE(credits->IsRunning());
}

// The table names what the game is made of, one a row: the name, the
// description in the nickname's place and the role within the lengths the
// scene's texts are made for, each drawn by the font, no name twice; the
// first two rows and the last have none, and the last one's clip is named
// after it.
TEST(CreditsTable, EachRowNamesOnePartWithinTheLengthsInLettersTheFontDraws) {
  // The glyph mapped for character 0 counts as the fallback, so a character that maps to it, or to
  // nothing, is taken as not drawn.
  const FontCharacterMapping* fallback = FindInMappingList(g_FontMappingMain, 0);
  std::set<std::string> names;
  for (int i = 0; i < CreditScreenTask::kRowCount; ++i) {
    SCOPED_TRACE(i);
    const CreditScreenTask::Row& row = CreditScreenTask::kRows[i];
    // Rows 0, 1 and 34 must have all three texts null and are skipped by the length and glyph
    // checks.
    if (i < 2 || i == 34) {
      EXPECT_TRUE(!row.name && !row.nickname && !row.role);
      continue;
    }
    const struct {
      const char* text;
      size_t shortest, longest;
    } lines[] = {{row.name, 6, 17}, {row.nickname, 6, 26}, {row.role, 2, 26}};
    for (const auto& line : lines) {
      ASSERT_NE(line.text, nullptr);
      const std::string text = line.text;
      EXPECT_GE(text.size(), line.shortest) << text;
      EXPECT_LE(text.size(), line.longest) << text;
      for (const char* word : {"Name", "Nickname", "Role"})
        EXPECT_NE(text.rfind(word, 0), 0u) << text << ": a placeholder";
      for (char c : text) {
        // The cast keeps characters above 127 from becoming negative lookups.
        const FontCharacterMapping* glyph = FindInMappingList(g_FontMappingMain, static_cast<uint8_t>(c));
        EXPECT_TRUE(glyph && glyph != fallback) << text << ": '" << c << "' is not drawn";
      }
    }
    // insert returns false for a name already seen, which catches a duplicate across rows.
    EXPECT_TRUE(names.insert(row.name).second) << row.name << " twice";
  }
  // Row 33's clip is its name, the "Reelplay" clip that the row test expects at index 33.
  EXPECT_STREQ(CreditScreenTask::kRows[33].clip, CreditScreenTask::kRows[33].name);
}

TEST_F(CreditsTest, AKeyCoversTheScreenThenTheTitleIsAskedForAndTheTaskGoes) {
  // An empty title: what is left alive afterwards is the credits'.
  AddScreen(FrontendTask::kTitleScreen, [](FrontendTask&) {});
  // Both a key press and escape are tried, each with a freshly made task.
  for (int key : {MSG_KEY_DOWN, MSG_INPUT_ESCAPE}) {
    SCOPED_TRACE(key);
    wiper.SetCovered();
    CreditScreenTask* credits = MakeCredits();
    // Ten frames are enough for the start, as the start test shows.
    Frames(10);
    ASSERT_TRUE(credits->IsRunning());
    // Ids and refs are taken now because the task and its entities are gone by the time they are
    // checked.
    const std::vector<int32_t> instances = {credits->GetBackdrop(), credits->GetScene()};
    std::vector<EntityRef> entities;
    for (auto line : {CreditScreenTask::kName, CreditScreenTask::kNickname, CreditScreenTask::kRole}) {
      entities.emplace_back(credits->GetText(line));
      entities.emplace_back(credits->GetLink(line));
    }
    world.messages.Clear();
    // Seeded at 35 so that the later reading of 39 shows the change made to it while the credits
    // leave.
    world.graphics.SetBin(CreditScreenTask::kRestoredResource, 35);
    ZuvLogCapture log;
    // The first key stops the task and asks for one covering wipe whose reply is the wiped-out
    // message.
    Send(key, 1);
    EXPECT_FALSE(credits->IsRunning());
    ASSERT_EQ(world.messages.Count(WiperTask::kMsgCoverWithWord), 1);
    EXPECT_EQ(world.messages.Of(WiperTask::kMsgCoverWithWord)[0].param, CreditScreenTask::kMsgWipedOut);
    // A second key, while the wipe is under way, must not ask again.
    Send(key, 1);
    EXPECT_EQ(world.messages.Count(WiperTask::kMsgCoverWithWord), 1) << "once";
    // Steps at most 20 frames until the task is no longer among the root's children.
    for (int frame = 0; frame < 20 && Listed(credits); ++frame) Frames(1);
    EXPECT_FALSE(Listed(credits)) << "deleted";
    EXPECT_EQ(world.messages.Count(MSG_FE_SHOW_TITLE), 1);
    EXPECT_EQ(world.messages.Count(MSG_DELETE_TASK), 1);
    EXPECT_NE(log.Text().find("CreditScreen Task posting to go away \n"), std::string::npos);
    // One frame more, so the instances and entities the task leaves behind are gone before they
    // are checked.
    Frames(1);
    for (int32_t instance : instances) EXPECT_FALSE(world.graphics.IsLive(instance));
    for (const EntityRef& entity : entities) EXPECT_FALSE(entity) << "texts and links killed";
    EXPECT_EQ(world.graphics.GetBin(CreditScreenTask::kRestoredResource).first, 39);
    // With an empty title screen, no live instance may remain anywhere.
    EXPECT_EQ(world.graphics.LiveCount(), 0u);
  }
}

// The fonts with every character 30 units after the one before it.
class CreditsHeadingTest : public CreditsTest {
 protected:
  void SetUp() override {
    CreditsTest::SetUp();
    InitFonts();
    g_FontKerning.Clear();
    // Every kerning pair set to 30 gives the letter spacing the heading's width arithmetic below
    // relies on.
    for (int8_t& pair : g_FontKerning.pairs) pair = 30;
  }
  void TearDown() override {
    // The global fonts changed in SetUp are reset before the base teardown.
    ResetFonts();
    CreditsTest::TearDown();
  }
};

TEST_F(CreditsHeadingTest, TheHeadingIsTheLanguagesWordAtTheTopShrunkWhereItWouldNotFit) {
  // 2.5 times its size, or less where its ink, outline and all, would take
  // more than the screen's 640 units less 40 at each side: a word of 14
  // letters is 13 x 30 units from its first letter's middle to its last's,
  // and 19 more of ink.
  const struct {
    const char* word;
    float scale;
  } cases[] = {{"AUTORZY", 2.5f}, {"RICONOSCIMENTI", 560.0f / (13 * 30 + 19)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    const ZString word(c.word);
    // The heading text is stored before the task is made, since the test expects the task's
    // heading to carry it.
    world.store.SetValue(GameDataStore::kKindString, CreditScreenTask::kHeadingText, false, &word);
    CreditScreenTask* credits = MakeCredits();
    ASSERT_NE(credits, nullptr);
    TextEntity* heading = credits->GetHeading();
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->GetText(), c.word);
    EXPECT_EQ(heading->GetAlignment(), TextEntity::kAlignCentre);
    EXPECT_FLOAT_EQ(heading->GetScale().x, c.scale);
    EXPECT_TRUE(heading->GetPosition().IsAlmostEqual(ZVector3(0, 188, 0), 0.0f));
    EXPECT_EQ(ColourOf(heading->GetColour()), (Colour{255, 255, 255, 255}));
    EXPECT_EQ(ColourOf(heading->GetSecondColour()), (Colour{0, 0, 0, 255}));
    // A ref, not the pointer, is checked after the delete, because the heading does not outlive
    // the task.
    const EntityRef ref(heading);
    world.root().SendMessage(MSG_DELETE_TASK, 0, credits);
    Frames(1);
    EXPECT_FALSE(ref) << "killed with the credits";
  }
}

class CreditsRollTest : public CreditsTest {
 protected:
  void SetUp() override {
    CreditsTest::SetUp();
    // The table's credits texts, one a gap; the spooler's prompt.
    for (int i = 0; i <= 46; ++i) {
      // 47 texts, ids 0 to 46, with id 1 holding "." as the one gap.
      const ZString text(i == 1 ? "." : ("ROW " + std::to_string(i)).c_str());
      world.store.SetValue(GameDataStore::kKindString, CreditSpooler::kFirstText + i, false, &text);
    }
    const ZString prompt("PRESS ANY KEY");
    world.store.SetValue(GameDataStore::kKindString, CreditSpooler::kTitleText, false, &prompt);
  }
  // The credits, running, up to the start of their roll; null when no
  // spooler came within 600 frames.
  CreditSpooler* RunToTheRoll(CreditScreenTask** credits) {
    // Running up to the roll needs the wiped start, hence the covered wiper; the spooler returned
    // may still be null.
    wiper.SetCovered();
    *credits = MakeCredits();
    if (!*credits) return nullptr;
    for (int frame = 0; frame < 600 && !(*credits)->HasRolled(); ++frame) Frames(1);
    return (*credits)->GetSpooler();
  }
};

TEST_F(CreditsRollTest, AfterTheLastRowTheTablesCreditsRiseBelowTheHeadingAndTheSpoolerGoesQuietly) {
  CreditScreenTask* credits = nullptr;
  CreditSpooler* spooler = RunToTheRoll(&credits);
  ASSERT_NE(spooler, nullptr);
  // Only once the last row's clip, which takes the bar away, has finished.
  EXPECT_EQ(credits->GetRow(), CreditScreenTask::kRowCount);
  // The last clip, "Alt_End", must have ended before the roll is seen.
  const auto& animations = world.graphics.Get(credits->GetScene()).animations;
  EXPECT_EQ(animations.back().clip, "Alt_End");
  EXPECT_GE(world.graphics.GetClock(), animations.back().end);
  // At the foot of the screen with its prompt; its lines rise from just
  // above it to below the heading, in front of the backdrop.
  EXPECT_TRUE(spooler->GetPosition().IsAlmostEqual(ZVector3(0, -205, 0), 0.0f));
  ASSERT_NE(spooler->GetText(), nullptr);
  EXPECT_EQ(spooler->GetText()->GetText(), "PRESS ANY KEY");
  EXPECT_TRUE(spooler->GetLineStart().IsAlmostEqual(ZVector3(0, -180, 15), 0.0f));
  EXPECT_TRUE(spooler->GetLineEnd().IsAlmostEqual(ZVector3(0, 150, 15), 0.0f));

  // Cleared so that any widget-gone notice after the roll can be counted.
  world.messages.Clear();
  const EntityRef ref(spooler), prompt(spooler->GetText());
  std::set<int32_t> seen;
  std::vector<std::string> texts;
  for (int frame = 0; frame < 600 && ref; ++frame) {
    Frames(1);
    // A line is new when its handle has not been seen, and its text is taken on the first frame it
    // exists.
    for (BaseEntity* entity : world.EntitiesOf(CreditTextLine::kTypeId))
      if (seen.insert(entity->GetHandle()).second)
        texts.push_back(static_cast<CreditTextLine*>(entity)->GetText()->GetText());
  }
  EXPECT_FALSE(ref) << "released once its roll was over";
  EXPECT_FALSE(prompt);
  // 47 ids less the gap give 46 lines, so the second one shown is "ROW 2".
  ASSERT_EQ(texts.size(), 46u) << "every text but the gap";
  EXPECT_EQ(texts.front(), "ROW 0");
  EXPECT_EQ(texts[1], "ROW 2");
  EXPECT_EQ(texts.back(), "ROW 46");
  // A hundred frames more show that no second spooler or line appears and no widget-gone notice
  // arrives.
  Frames(100);
  EXPECT_EQ(world.messages.Count(MSG_BUTTON_GONE), 0) << "the front end counts no widget of its own gone";
  EXPECT_TRUE(world.EntitiesOf(CreditSpooler::kTypeId).empty()) << "one roll";
  EXPECT_TRUE(world.EntitiesOf(CreditTextLine::kTypeId).empty());
  EXPECT_TRUE(credits->IsRunning()) << "still waiting for a key";
}

TEST_F(CreditsRollTest, AKeyDuringTheRollTakesItsLinesAndSpoolerWithTheCredits) {
  AddScreen(FrontendTask::kTitleScreen, [](FrontendTask&) {});
  CreditScreenTask* credits = nullptr;
  CreditSpooler* spooler = RunToTheRoll(&credits);
  ASSERT_NE(spooler, nullptr);
  // Thirty frames into the roll, several lines are on screen at once.
  Frames(30);
  ASSERT_GE(world.EntitiesOf(CreditTextLine::kTypeId).size(), 3u);
  const EntityRef ref(spooler);
  Send(MSG_KEY_DOWN, 1);
  for (int frame = 0; frame < 20 && Listed(credits); ++frame) Frames(1);
  ASSERT_FALSE(Listed(credits));
  Frames(1);
  EXPECT_FALSE(ref);
  EXPECT_TRUE(world.EntitiesOf(CreditTextLine::kTypeId).empty());
  // No text entity may be left at all, whether the heading, the prompt or a line's text.
  EXPECT_TRUE(world.EntitiesOf(TextEntity::kTypeId).empty());
  EXPECT_EQ(world.messages.Count(MSG_BUTTON_GONE), 0);
}

// --- The text-only roll ---

class CreditRollTest : public FrontendTest {
 protected:
  void SetUp() override {
    FrontendTest::SetUp();
    // Every credits text but two blanks and one missing id.
    for (int i = 0; i <= 46; ++i) {
      // Id 20 is left out, and ids 5 and 6 are blanks.
      if (i == 20) continue;
      const ZString text(i == 5 || i == 6 ? "." : ("Line " + std::to_string(i)).c_str());
      world.store.SetValue(GameDataStore::kKindString, CreditSpooler::kFirstText + i, false, &text);
    }
    const ZString title("THE TEAM");
    world.store.SetValue(GameDataStore::kKindString, CreditSpooler::kTitleText, false, &title);
  }
};

TEST_F(CreditRollTest, TheSpoolerRollsTheLinesWithGapsThenPostsAndLeaves) {
  auto* spooler = MakeWidget<CreditSpooler>(CreditSpooler::kTypeId);
  EXPECT_STREQ(spooler->GetName(), "Credit Spooler");
  ASSERT_NE(spooler->GetText(), nullptr);
  EXPECT_EQ(spooler->GetText()->GetText(), "THE TEAM");
  // Message 30001 with parameter 7 is what the spooler is expected to post at its end.
  spooler->SetSelectMessage(30001, 7);
  spooler->SetTarget(0.0f, 0.0f, 0.0f);
  const ZVector3 start(0.0f, -150.0f, 15.0f), end(0.0f, 120.0f, 15.0f);
  spooler->SetLinePath(start, end);
  // Three frames before StartArriving show that the index stays at 0.
  Frames(3);
  EXPECT_EQ(spooler->GetLineIndex(), 0) << "idle until active";
  spooler->StartArriving();
  const EntityRef ref(spooler);
  const EntityRef title(spooler->GetText());

  std::set<int32_t> seen;  // entity handles: the arena reuses a line's memory
  std::vector<std::string> texts;
  std::vector<int> steps;  // the frames on which the line index moved
  int finishedAt = -1, postedAt = -1;
  int lastIndex = 0;
  for (int frame = 1; frame <= 600 && ref; ++frame) {
    Frames(1);
    for (BaseEntity* entity : world.EntitiesOf(CreditTextLine::kTypeId)) {
      if (!seen.insert(entity->GetHandle()).second) continue;
      auto* line = static_cast<CreditTextLine*>(entity);
      texts.push_back(line->GetText()->GetText());
      EXPECT_EQ(line->GetLifetime(), 2500);
      EXPECT_TRUE(line->GetStart().IsAlmostEqual(start, 0.0f) && line->GetEnd().IsAlmostEqual(end, 0.0f))
          << "along the spooler's path";
    }
    // The loop stops as soon as the spooler is gone, so its members are never read afterwards.
    if (!ref) break;
    if (spooler->GetLineIndex() != lastIndex) {
      lastIndex = spooler->GetLineIndex();
      steps.push_back(frame);
    }
    if (finishedAt < 0 && spooler->IsFinished()) finishedAt = frame;
    if (postedAt < 0 && world.messages.Count(30001) > 0) postedAt = frame;
  }
  // The index moves once for each of the 47 ids, blanks and missing text included.
  ASSERT_EQ(steps.size(), 47u);
  for (size_t i = 1; i < steps.size(); ++i) {
    const int gap = steps[i] - steps[i - 1];
    // With 40 ms frames, (g − 1) × 40 ≤ 200 < g × 40 holds only for g = 6, since 5 frames come to
    // exactly 200 ms.
    EXPECT_TRUE((gap - 1) * 40 <= 200 && gap * 40 > 200) << "a line every 200 ms of countdown, line " << i;
  }
  // 47 ids less the two blanks and the missing id leave 44 lines; ids 7 to 19 fill positions 5 to
  // 17, so id 21 is at 18.
  ASSERT_EQ(texts.size(), 44u) << "no widget for the two blanks and the missing text";
  EXPECT_EQ(texts[4], "Line 4");
  EXPECT_EQ(texts[5], "Line 7") << "the gap of the blanks";
  EXPECT_EQ(texts[18], "Line 21");
  EXPECT_EQ(texts.back(), "Line 46");
  ASSERT_GT(finishedAt, 0);
  // It finishes one interval after the last step, the attempt at a 48th line.
  EXPECT_EQ(finishedAt - steps.back(), steps[1] - steps[0]) << "the failed 48th line";
  ASSERT_GT(postedAt, 0);
  // The post arrives a frame after the countdown of 2500 ms dropped below 0.
  EXPECT_GT((postedAt - 1 - finishedAt) * 40, 2500);
  // Together the two checks leave exactly 64 frames between finishing and the post: 63 × 40 = 2520
  // > 2500 and 62 × 40 = 2480 ≤ 2500.
  EXPECT_LE((postedAt - 2 - finishedAt) * 40, 2500);
  EXPECT_EQ(world.messages.Of(30001)[0].param, 7);
  EXPECT_FALSE(ref) << "it flew off and was released";
  Frames(1);
  // The widget-gone notice comes one frame after the spooler leaves.
  EXPECT_EQ(world.messages.Count(MSG_BUTTON_GONE), 1);
  EXPECT_FALSE(title) << "its text goes with it";
}

TEST_F(CreditRollTest, ALineRisesAndFadesOverItsLifetimeAndGoesOnTheFramePastIt) {
  auto* line = MakeWidget<CreditTextLine>(CreditTextLine::kTypeId);
  EXPECT_STREQ(line->GetName(), "Credit Text Line");
  // With no start or end given, the checks below expect a path from −200 to 200 over 2500 ms.
  line->Setup(nullptr, nullptr, "Hello", CreditTextLine::kLifetimeMs);
  TextEntity* text = line->GetText();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetText(), "Hello");
  EXPECT_EQ(text->GetAlignment(), TextEntity::kAlignCentre);
  // Clear until it moves: nothing shows where the text was made.
  EXPECT_EQ(ColourOf(text->GetColour()), (Colour{0, 0, 0, 0}));
  EXPECT_EQ(ColourOf(text->GetSecondColour()), (Colour{0, 0, 0, 0}));
  line->StartArriving();
  const EntityRef ref(line), textRef(text);
  // At t 0.25 the fill's alpha 180 is 255 × 0.707 and the outline's 127 is 255 × 0.707 × 0.707,
  // both rounded down; at t 0.5 both are opaque.
  const struct {
    int atMs;
    float y;
    Colour fill;
    Colour second;
  } checks[] = {
      {625, -100.0f, {255, 255, 255, 180}, {0, 0, 0, 127}},  // t 0.25, s 0.707
      {1250, 0.0f, {255, 255, 255, 255}, {0, 0, 0, 255}},    // t 0.5
      {1875, 100.0f, {255, 255, 255, 180}, {0, 0, 0, 127}},  // t 0.75
      {2500, 200.0f, {255, 255, 255, 0}, {0, 0, 0, 0}},      // t 1: still there
  };
  int ms = 0;
  for (const auto& c : checks) {
    SCOPED_TRACE(c.atMs);
    // 25 ms steps: 25 steps reach 625 ms, and 100 steps reach 2500.
    while (ms < c.atMs) {
      world.Step(25);
      ms += 25;
    }
    ASSERT_TRUE(ref);
    EXPECT_NEAR(line->GetPosition().y, c.y, 1e-3f);
    // The text stands exactly where the line stands.
    EXPECT_TRUE(text->GetPosition().IsAlmostEqual(line->GetPosition(), 0.0f));
    EXPECT_EQ(ColourOf(text->GetColour()), c.fill);
    EXPECT_EQ(ColourOf(text->GetSecondColour()), c.second);
  }
  // One step past 2500 ms removes the line; its text goes on the step after.
  world.Step(25);
  EXPECT_FALSE(ref) << "removed on the frame past its lifetime";
  world.Step(25);
  EXPECT_FALSE(textRef);

  // A given start is where it stands at once.
  auto* placed = MakeWidget<CreditTextLine>(CreditTextLine::kTypeId);
  const ZVector3 start(5.0f, -50.0f, 1.0f), end(5.0f, 50.0f, 1.0f);
  // A given start and end, no text and a 1000 ms life.
  placed->Setup(&start, &end, nullptr, 1000);
  EXPECT_TRUE(placed->GetPosition().IsAlmostEqual(start, 0.0f));
  placed->StartArriving();
  // One 500 ms step is halfway, so y is midway between −50 and 50.
  world.Step(500);
  EXPECT_NEAR(placed->GetPosition().y, 0.0f, 1e-3f);
}

}  // namespace
