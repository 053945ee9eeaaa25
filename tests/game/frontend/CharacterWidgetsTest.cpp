// The character and player widgets over the recording doubles: the
// character grid's overlays, selection, moves, focus message and fall; the
// character model's growth; the player tags' names, markers and colours;
// the face with its two markers; and, through the Front End Task, the
// player-tag message and the character cycle.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "FrontendFixture.h"
#include "ZString.h"
#include "frontend/CharacterButton.h"
#include "frontend/CharacterSelectButton.h"
#include "frontend/PlayerTag.h"
#include "frontend/PlayerTagButton.h"
#include "frontend/TextEntity.h"
#include "frontend/TwoSpriteButton.h"
#include "tasks/MessageIds.h"

namespace {

using Colour = std::array<uint8_t, 4>;

Colour ColourOf(const uint8_t* rgba) { return {rgba[0], rgba[1], rgba[2], rgba[3]}; }

// The screen id that the two Front End Task tests register with AddScreen and then open with Send.
constexpr int kScreen = 15055;
// The store id of the unlock mask. With bits 1-5 and 8 set, 1205 is available and 1206 is locked,
// and the tags show markers for characters 1 and 3 but not for 6 or 9.
constexpr int kUnlocked = 7000014;

class CharacterWidgetsTest : public FrontendTest {
 protected:
  // The base SetUp runs first, so the world and its store exist before any value is written.
  void SetUp() override {
    FrontendTest::SetUp();
    // Characters 1-5 and 8 unlocked; every player starts as character 1201.
    SetInt(kUnlocked, (1 << 1) | (1 << 2) | (1 << 3) | (1 << 4) | (1 << 5) | (1 << 8));
    // Store ids 5000021 to 5000024 hold the characters of players 0 to 3; selecting as player 2
    // later writes 5000023.
    for (int player = 0; player < 4; ++player) SetInt(5000021 + player, 1201);
    // Character n's name, "Grub 1" to "Grub 9", sits at PlayerTag::kGameValueNames + n, and the
    // tag tests compare against these strings.
    for (int n = 1; n <= 9; ++n) {
      const ZString name(("Grub " + std::to_string(n)).c_str());
      world.store.SetValue(GameDataStore::kKindString, PlayerTag::kGameValueNames + n, false, &name);
    }
    // Has the recorder keep the int32_t payload of MSG_FE_SET_PLAYER_TAG, which the move test
    // reads back through Data<int32_t>().
    world.messages.Keep<int32_t>(MSG_FE_SET_PLAYER_TAG);
  }
  void SetInt(int id, int32_t value) { world.store.SetValue(GameDataStore::kKindInt, id, false, &value); }
  int GetInt(int id) {
    // Stays -99 unless GetInt writes it, so an id the store lacks never reads as a plausible zero
    // or character number.
    int32_t value = -99;
    world.store.GetInt(id, &value);
    return value;
  }
  // A grid button of the character type, active where it stands.
  CharacterSelectButton* Grid(int characterType, const ZVector3& at = ZVector3(0.0f, 0.0f, 10.0f)) {
    // Position and target are the same point, so arriving moves nothing and the tests can compare
    // positions against at.
    auto* button = MakeWidget<CharacterSelectButton>(CharacterSelectButton::kTypeId);
    button->SetCharacter(MSG_FE_CHARACTER_CHOSEN, characterType);
    button->SetPosition(at);
    button->SetTarget(at);
    button->StartArriving();
    return button;
  }
  // Sends an input id for a player with no data and returns what HandleInput gives back: the
  // widget the cursor is on afterwards, or nullptr where a fire press is taken or the button is
  // leaving.
  static Button* Input(Button* widget, int id, int player) {
    Message message{id, 1, player, nullptr};
    return widget->HandleInput(&message);
  }
  // Which player's overlay shows (-1 the free one, -2 none or several).
  int Shown(const CharacterSelectButton& button) {
    // Starts at -1 if the free overlay shows, else -2. Each visible player overlay turns -2 into
    // that player and anything else into -2. So player 2 alone gives 2, while players 0 and 2
    // together, or the free overlay with any player, give -2.
    int shown = world.graphics.Get(button.GetFreeOverlay()).visible ? -1 : -2;
    for (int player = 0; player < 4; ++player) {
      if (!world.graphics.Get(button.GetOverlay(player)).visible) continue;
      shown = shown == -2 ? player : -2;
    }
    return shown;
  }
  Colour InstanceColour(int32_t handle) {
    const auto& c = world.graphics.Get(handle).colour;
    return {c[0], c[1], c[2], c[3]};
  }
};

// --- CharacterSelectButton ---

TEST_F(CharacterWidgetsTest, PlayersRestingOnAGridButtonShowTheirOverlaysInTurn) {
  // Each case lists the players focused on one button and the overlays expected to take turns. {3,
  // 1, 0} cycles 0, 1, 3, so the order follows player number, not the order of SetFocus.
  const struct {
    std::vector<int> players;
    std::vector<int> cycle;  // the overlays shown, in the order they come
  } cases[] = {
      {{}, {-1}},
      {{2}, {2}},
      {{0, 2}, {0, 2}},
      {{3, 1, 0}, {0, 1, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.players));
    CharacterSelectButton* button = Grid(1202);
    for (int player : c.players) button->SetFocus(true, player);
    // 4 s of 40 ms frames: the shown overlay, each run of frames it lasts.
    std::vector<int> order;
    std::vector<int> runs;
    for (int frame = 0; frame < 100; ++frame) {
      Frames(1);
      const int shown = Shown(*button);
      ASSERT_NE(shown, -2) << "exactly one overlay shows, frame " << frame;
      if (order.empty() || order.back() != shown) {
        order.push_back(shown);
        runs.push_back(0);
      }
      ++runs.back();
    }
    // Indexing the expected cycle modulo its length checks every turn that fits in the 100 frames.
    for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], c.cycle[i % c.cycle.size()]) << i;
    if (c.cycle.size() == 1) {
      EXPECT_EQ(order.size(), 1u) << "steady";
    } else {
      // Inner runs last 0.25 s: six or seven 40 ms frames.
      for (size_t i = 1; i + 1 < runs.size(); ++i) {
        EXPECT_GE(runs[i], 6) << i;
        EXPECT_LE(runs[i], 7) << i;
      }
      EXPECT_GE(order.size(), 14u);
    }
    const FakeGraphicalResources::Instance& free = world.graphics.Get(button->GetFreeOverlay());
    // The free overlay sits exactly on the button, and the ring sits 10 units behind it in z.
    EXPECT_TRUE(free.position.IsAlmostEqual(button->GetPosition(), 0.0f));
    EXPECT_FLOAT_EQ(world.graphics.Get(button->GetRing()).position.z, button->GetPosition().z - 10.0f);
    // Releasing each case's button keeps its focused players out of the next case.
    button->Release();
  }
}

TEST_F(CharacterWidgetsTest, SelectingStoresThePlayersCharacterOnlyWhenItIsUnlocked) {
  // 1205 is unlocked by bit 5 of the mask and 1206 is not; GetCharacterNumber turns type 1205 into
  // 5.
  CharacterSelectButton* open = Grid(1205);
  CharacterSelectButton* locked = Grid(1206);
  EXPECT_TRUE(open->IsAvailable());
  EXPECT_EQ(open->GetCharacterNumber(), 5);
  EXPECT_FALSE(locked->IsAvailable());
  EXPECT_EQ(InstanceColour(locked->GetInstance()), (Colour{0, 0, 0, 255})) << "a locked character is black";
  EXPECT_EQ(InstanceColour(open->GetInstance()), (Colour{255, 255, 255, 255}));
  // With the lock over it, in its own colours, just nearer; none on an open one.
  EXPECT_EQ(open->GetLock(), -1);
  // Only the locked button has a lock sprite. Its position and scale are read after one frame of
  // updates.
  ASSERT_NE(locked->GetLock(), -1);
  Frames(1);
  const FakeGraphicalResources::Instance& lock = world.graphics.Get(locked->GetLock());
  EXPECT_EQ(lock.resourceId, PlayerTag::kMarkerStrip);
  EXPECT_EQ(lock.frame, CharacterSelectButton::kLockFrame);
  EXPECT_EQ(InstanceColour(locked->GetLock()), (Colour{255, 255, 255, 255}));
  EXPECT_FLOAT_EQ(lock.position.z, locked->GetPosition().z + CharacterSelectButton::kLockNearer);
  EXPECT_FLOAT_EQ(lock.position.x, locked->GetPosition().x);
  EXPECT_FLOAT_EQ(lock.scale.x, locked->GetScale().x);

  // Fire from player 2 on an open button writes 1205 to that player's slot alone, plays MenuSelect
  // and returns nullptr. MSG_FE_CHARACTER_CHOSEN is posted, so it counts 0 until the next frame
  // delivers it with the player as param.
  EXPECT_EQ(Input(open, MSG_INPUT_FIRE_PRESSED, 2), nullptr);
  EXPECT_EQ(GetInt(5000023), 1205);
  EXPECT_EQ(GetInt(5000021), 1201) << "only player 2's";
  EXPECT_EQ(world.audio.PlayCount("MenuSelect"), 1);
  EXPECT_EQ(world.messages.Count(MSG_FE_CHARACTER_CHOSEN), 0) << "posted";
  Frames(1);
  ASSERT_EQ(world.messages.Count(MSG_FE_CHARACTER_CHOSEN), 1);
  EXPECT_EQ(world.messages.Of(MSG_FE_CHARACTER_CHOSEN)[0].param, 2);

  // Fire on a locked button keeps the cursor, plays MenuDuff, leaves player 3 on 1201 and posts
  // nothing, even after a frame.
  EXPECT_EQ(Input(locked, MSG_INPUT_FIRE_PRESSED, 3), locked) << "the cursor stays";
  EXPECT_EQ(world.audio.PlayCount("MenuDuff"), 1);
  EXPECT_EQ(GetInt(5000024), 1201);
  Frames(1);
  EXPECT_EQ(world.messages.Count(MSG_FE_CHARACTER_CHOSEN), 1);
}

TEST_F(CharacterWidgetsTest, ACursorMovesToAnyNeighbourAndTellsThePlayersTag) {
  // from stands off the origin, so the position of the MenuMove sound can be told apart from the
  // default position of disabled.
  CharacterSelectButton* from = Grid(1202, ZVector3(-80.0f, 49.0f, 9.4f));
  CharacterSelectButton* disabled = Grid(1204);
  disabled->SetDisabled(true);
  from->SetNeighbour(Button::kRight, disabled);
  from->SetFocus(true, 1);
  // Clearing drops whatever SetFocus sent, so the tag count below covers the move alone.
  world.messages.Clear();

  EXPECT_EQ(Input(from, MSG_INPUT_LEFT_PRESSED, 1), from) << "no neighbour that way";
  EXPECT_EQ(world.audio.PlayCount("MenuMove"), 0);
  // The move goes to a disabled neighbour too, shifting player 1's join from one button to the
  // other.
  EXPECT_EQ(Input(from, MSG_INPUT_RIGHT_PRESSED, 1), disabled) << "a disabled neighbour is not skipped";
  EXPECT_FALSE(from->IsJoined(1));
  EXPECT_TRUE(disabled->IsJoined(1));
  ASSERT_EQ(world.audio.Plays().size(), 1u);
  EXPECT_EQ(world.audio.Plays()[0].name, "MenuMove");
  EXPECT_TRUE(world.audio.Plays()[0].position.IsAlmostEqual(from->GetPosition(), 0.0f)) << "at the button left";
  // One MSG_FE_SET_PLAYER_TAG goes out at once for player 1, carrying the new button's character
  // number: 4 for 1204.
  const std::vector<RecordedMessage> tags = world.messages.Of(MSG_FE_SET_PLAYER_TAG);
  ASSERT_EQ(tags.size(), 1u) << "sent at once, for the button gained only";
  EXPECT_EQ(tags[0].param, 1);
  EXPECT_EQ(*tags[0].Data<int32_t>(), 4);
}

TEST_F(CharacterWidgetsTest, PlayersOutsideZeroToThreeAreIgnored) {
  CharacterSelectButton* button = Grid(1203);
  CharacterSelectButton* neighbour = Grid(1204);
  button->SetNeighbour(Button::kDown, neighbour);
  // -1, 4 and 1000 lie below and above the range 0 to 3. Focus, fire and down from each must leave
  // the cursor on button.
  for (int player : {-1, 4, 1000}) {
    SCOPED_TRACE(player);
    button->SetFocus(true, player);
    for (int id : {MSG_INPUT_FIRE_PRESSED, MSG_INPUT_DOWN_PRESSED})
      EXPECT_EQ(Input(button, id, player), button);
  }
  Frames(1);
  for (int player = 0; player < 4; ++player) EXPECT_FALSE(neighbour->IsJoined(player));
  EXPECT_EQ(world.messages.Count(MSG_FE_SET_PLAYER_TAG), 0);
  EXPECT_EQ(world.messages.Count(MSG_FE_CHARACTER_CHOSEN), 0);
  EXPECT_TRUE(world.audio.Plays().empty());
  EXPECT_EQ(Shown(*button), -1);
}

TEST_F(CharacterWidgetsTest, LeavingGridButtonsFallOffTheScreenAndGo) {
  CharacterSelectButton* button = Grid(1202, ZVector3(80.0f, -50.0f, 9.4f));
  button->SetLeaveDelay(100);
  // One frame first, so the button's sprites exist before their handles are taken for the check
  // after deletion.
  Frames(1);
  const EntityRef ref(button);
  const std::vector<int32_t> sprites = {button->GetInstance(), button->GetFreeOverlay(), button->GetOverlay(0),
                                        button->GetOverlay(3), button->GetRing()};
  // 1202 is unlocked, so fire from player 0 is taken. Once the button is leaving, fire is ignored
  // but still returns nullptr.
  EXPECT_EQ(Input(button, MSG_INPUT_FIRE_PRESSED, 0), nullptr);
  button->StartLeaving();
  EXPECT_EQ(Input(button, MSG_INPUT_FIRE_PRESSED, 0), nullptr) << "nothing while leaving";
  Frames(2);
  // Two frames inside the leave delay of 100 leave y unchanged.
  EXPECT_FLOAT_EQ(button->GetPosition().y, -50.0f) << "the leave delay holds it";
  float lastY = -50.0f;
  int frames = 0;
  world.messages.Clear();
  // Runs until the button reports gone or is deleted, capped at 200 frames so a button that never
  // leaves fails rather than hangs.
  while (ref && world.messages.Count(MSG_BUTTON_GONE) == 0 && frames < 200) {
    Frames(1);
    ++frames;
    // While the button is alive and not yet gone, y must fall every frame without passing -300,
    // and x must not drift.
    if (world.messages.Count(MSG_BUTTON_GONE) == 0 && ref) {
      EXPECT_LT(button->GetPosition().y, lastY) << frames;
      EXPECT_GE(button->GetPosition().y, -300.0f) << frames;
      EXPECT_FLOAT_EQ(button->GetPosition().x, 80.0f);
      lastY = button->GetPosition().y;
    }
  }
  // MSG_BUTTON_GONE is posted, so one more frame delivers it.
  Frames(1);  // the post arrives
  ASSERT_EQ(world.messages.Count(MSG_BUTTON_GONE), 1);
  // The data is compared only as an address, since the button behind it has been deleted.
  EXPECT_EQ(world.messages.Of(MSG_BUTTON_GONE)[0].data, static_cast<void*>(button));
  EXPECT_FALSE(ref) << "released and deleted";
  for (int32_t sprite : sprites) EXPECT_FALSE(world.graphics.IsLive(sprite));
}

TEST_F(CharacterWidgetsTest, TheTagIndexPicksTheMarkerAndTheRingsColour) {
  // Tag indices 0 to 7 pick that frame of the marker strip. 8 switches to the single marker, and 9
  // also gives the single marker, with an all-zero ring colour.
  const struct {
    int index;
    uint32_t marker;
    int frame;
    Colour ring;
  } cases[] = {
      {0, PlayerTag::kMarkerStrip, 0, {255, 163, 29, 255}}, {3, PlayerTag::kMarkerStrip, 3, {231, 84, 41, 255}},
      {7, PlayerTag::kMarkerStrip, 7, {0, 163, 118, 255}},  {8, PlayerTag::kSingleMarker, 0, {255, 163, 29, 255}},
      {9, PlayerTag::kSingleMarker, 0, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    CharacterSelectButton* button = Grid(1201);
    button->SetTagIndex(c.index);
    const FakeGraphicalResources::Instance& marker = world.graphics.Get(button->GetInstance());
    EXPECT_EQ(marker.resourceId, c.marker);
    EXPECT_EQ(marker.frame, c.frame);
    EXPECT_EQ(InstanceColour(button->GetRing()), c.ring);
    button->Release();
  }
  EXPECT_EQ(world.graphics.GetBin(PlayerTag::kSingleMarker).first, 29);
  EXPECT_EQ(world.graphics.GetBin(CharacterSelectButton::kRing).first, 27);
  EXPECT_EQ(world.graphics.GetDepthWrite(CharacterSelectButton::kRing), 0);
  EXPECT_EQ(world.graphics.GetBin(CharacterSelectButton::kFirstOverlay + 3).first, 29);
}

// --- CharacterButton ---

TEST_F(CharacterWidgetsTest, TheCharacterModelGrowsIntoViewAndPlaysItsIdleClip) {
  // Both models get an Idle1 clip, so SetCharacter can start it on either.
  for (uint32_t model : {CharacterButton::kFirstModel, CharacterButton::kSecondModel})
    world.graphics.AddClip(model, "Idle1", 2.0f);
  auto* button = MakeWidget<CharacterButton>(CharacterButton::kTypeId);
  EXPECT_EQ(world.graphics.Get(button->GetInstance()).resourceId, CharacterButton::kFirstModel);
  EXPECT_FLOAT_EQ(button->GetButtonValue(), 0.26f);
  const struct {
    int type;
    uint32_t model;  // 0: none
  } cases[] = {{1201, CharacterButton::kFirstModel}, {1208, CharacterButton::kSecondModel}, {1204, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    const int32_t before = button->GetInstance();
    button->SetCharacter(c.type);
    // Each SetCharacter frees the model it replaces and resets the growth value to 0.
    EXPECT_FALSE(world.graphics.IsLive(before)) << "the model before goes";
    EXPECT_FLOAT_EQ(button->GetButtonValue(), 0.0f);
    if (c.model == 0) {
      EXPECT_EQ(button->GetInstance(), -1);
      EXPECT_EQ(button->GetAnimation(), -1);
      continue;
    }
    const FakeGraphicalResources::Instance& model = world.graphics.Get(button->GetInstance());
    EXPECT_EQ(model.resourceId, c.model);
    ASSERT_EQ(model.animations.size(), 1u);
    EXPECT_EQ(model.animations[0].clip, "Idle1");
    EXPECT_EQ(model.animations[0].handle, button->GetAnimation());
    EXPECT_FLOAT_EQ(model.animations[0].rate, 1.0f);
    // 0.3 a second: 0.012 a 40 ms frame, full after 25 frames.
    for (int frame = 1; frame <= 40; ++frame) {
      Frames(1);
      const float expected = std::min(0.012f * static_cast<float>(frame), 0.3f);
      ASSERT_NEAR(button->GetButtonValue(), expected, 1e-5f) << frame;
      ASSERT_LE(button->GetButtonValue(), 0.3f);
      ASSERT_NEAR(world.graphics.Get(button->GetInstance()).scale.y, expected, 1e-5f);
    }
    EXPECT_FLOAT_EQ(button->GetButtonValue(), 0.3f) << "and stays";
  }
  // A clip asked of the missing 1204 model would have logged a line.
  EXPECT_TRUE(world.graphics.LogLines().empty()) << "no clip asked of a missing model";
  const EntityRef ref(button);
  button->SetCharacter(1201);
  const int32_t model = button->GetInstance();
  button->Release();
  // Release takes a frame to delete the entity, and its model goes with it.
  Frames(1);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(world.graphics.IsLive(model)) << "the model goes with the entity";
}

// --- PlayerTag and PlayerTagButton ---

TEST_F(CharacterWidgetsTest, ATagShowsTheCharactersNameMarkerAndColourWhileUnlocked) {
  // Characters 3 and 1 are unlocked, 6 and 9 locked. Characters 1 to 8 use strip frame character
  // minus 1, and 9 uses the single marker at frame 0.
  const struct {
    int character;
    bool unlocked;
    uint32_t marker;
    int frame;
    Colour colour;
  } cases[] = {
      {3, true, PlayerTag::kMarkerStrip, 2, {0, 163, 118, 255}},
      {6, false, PlayerTag::kMarkerStrip, 5, {0, 157, 193, 255}},
      {9, false, PlayerTag::kSingleMarker, 0, {255, 163, 29, 255}},
      {1, true, PlayerTag::kMarkerStrip, 0, {255, 163, 29, 255}},
  };
  // A PlayerTag is a plain object here, not a widget; Create makes its text, marker and backing.
  PlayerTag tag;
  tag.Create(true);
  TextEntity* text = tag.GetText();
  ASSERT_NE(text, nullptr);
  // Before any SetPlayer the text is "a" with an all-zero colour, and the marker is hidden.
  EXPECT_EQ(text->GetText(), "a");
  EXPECT_EQ(ColourOf(text->GetColour()), (Colour{0, 0, 0, 0}));
  EXPECT_FLOAT_EQ(text->GetScale().x, 0.175f);
  EXPECT_FALSE(world.graphics.Get(tag.GetMarker()).visible);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.character);
    tag.SetPlayer(c.character);
    EXPECT_EQ(text->GetText(), "Grub " + std::to_string(c.character));
    const FakeGraphicalResources::Instance& marker = world.graphics.Get(tag.GetMarker());
    EXPECT_EQ(marker.resourceId, c.marker);
    EXPECT_EQ(marker.frame, c.frame);
    EXPECT_FLOAT_EQ(marker.scale.x, 0.4f);
    EXPECT_EQ(marker.visible, c.unlocked);
    EXPECT_EQ(world.graphics.Get(tag.GetBacking()).visible, c.unlocked);
    // The backing always takes the character's colour, even while hidden. The text shows it only
    // when unlocked, with a second colour of black at alpha 200; locked text stays all zero.
    EXPECT_EQ(InstanceColour(tag.GetBacking()), c.colour);
    if (c.unlocked) {
      EXPECT_EQ(ColourOf(text->GetColour()), c.colour);
      EXPECT_EQ(ColourOf(text->GetSecondColour()), (Colour{0, 0, 0, 200}));
    } else {
      EXPECT_EQ(ColourOf(text->GetColour()), (Colour{0, 0, 0, 0}));
      EXPECT_EQ(ColourOf(text->GetSecondColour()), (Colour{0, 0, 0, 0}));
    }
  }
  // Preset to 9s, so an index that wrote nothing cannot pass as zero. Negative indices and those
  // from 9 up all give all zeros.
  uint8_t colour[4] = {9, 9, 9, 9};
  for (int index : {-1, -100, 9, 1000}) {
    PlayerTag::GetTagColour(index, colour);
    EXPECT_EQ(ColourOf(colour), (Colour{0, 0, 0, 0})) << index;
  }
  const EntityRef textRef(text);
  const int32_t marker = tag.GetMarker(), backing = tag.GetBacking();
  // Clear frees the marker and backing, and after a frame the text entity is gone.
  tag.Clear();
  Frames(1);
  EXPECT_FALSE(textRef);
  EXPECT_FALSE(world.graphics.IsLive(marker));
  EXPECT_FALSE(world.graphics.IsLive(backing));
}

TEST_F(CharacterWidgetsTest, ATagButtonsFrameSidesItsMarkers) {
  auto* button = MakeWidget<PlayerTagButton>(PlayerTagButton::kTypeId);
  EXPECT_EQ(world.graphics.Get(button->GetInstance()).resourceId, PlayerTagButton::kPicture);
  EXPECT_EQ(world.graphics.GetBin(PlayerTagButton::kPicture).first, 30);
  EXPECT_EQ(world.graphics.GetDepthWrite(PlayerTagButton::kPicture), 0);
  ASSERT_NE(button->GetTag().GetText(), nullptr);
  EXPECT_EQ(button->GetTag().GetText()->GetText(), "Grub 1") << "character 1 at first";
  const ZVector3 at(-95.0f, 55.0f, 320.0f);
  button->SetPosition(at);
  button->SetTarget(at);
  button->StartArriving();
  // 1 and 3 are odd and 0 is even, so the markers switch sides in both directions.
  for (int frame : {1, 0, 3}) {
    SCOPED_TRACE(frame);
    button->SetFrame(frame);
    Frames(1);
    EXPECT_EQ(world.graphics.Get(button->GetInstance()).frame, frame);
    // The tag text sits 15 below the button. Markers and backing stand 14 above the text and 20 to
    // its right on even frames, or to its left on odd ones; frame 1 puts them at (-115, 54, 320).
    const ZVector3 tagAt(at.x, at.y - 15.0f, at.z);
    EXPECT_TRUE(button->GetTag().GetText()->GetPosition().IsAlmostEqual(tagAt, 1e-4f));
    const float side = frame % 2 == 0 ? 20.0f : -20.0f;
    const ZVector3 beside(tagAt.x + side, tagAt.y + 14.0f, tagAt.z);
    EXPECT_TRUE(world.graphics.Get(button->GetTag().GetMarker()).position.IsAlmostEqual(beside, 1e-4f));
    EXPECT_TRUE(world.graphics.Get(button->GetTag().GetBacking()).position.IsAlmostEqual(beside, 1e-4f));
  }
  const EntityRef text(button->GetTag().GetText());
  button->Release();
  Frames(1);
  // After a frame the released button's tag text is gone and no graphics instance is live.
  EXPECT_FALSE(text) << "the tag's text goes with its button";
  EXPECT_EQ(world.graphics.LiveCount(), 0u);
}

// --- TwoSpriteButton ---

TEST_F(CharacterWidgetsTest, TheFacesMarkersStandAboveAndBelowToItsRight) {
  auto* button = MakeWidget<TwoSpriteButton>(TwoSpriteButton::kTypeId);
  EXPECT_STREQ(button->GetName(), "Button");
  const ZVector3 at(40.0f, 10.0f, 5.0f);
  button->SetPosition(at);
  button->SetTarget(at);
  button->StartArriving();
  Frames(1);
  EXPECT_EQ(world.graphics.Get(button->GetInstance()).resourceId, TwoSpriteButton::kFace);
  const struct {
    int which;
    int frame;
    float dy;
  } markers[] = {{0, 1, -35.0f}, {1, 0, 35.0f}};
  for (const auto& m : markers) {
    const FakeGraphicalResources::Instance& marker = world.graphics.Get(button->GetMarker(m.which));
    EXPECT_EQ(marker.frame, m.frame);
    EXPECT_EQ(InstanceColour(marker.handle), (Colour{255, 10, 40, 255}));
    EXPECT_TRUE(marker.position.IsAlmostEqual(ZVector3(115.0f, 10.0f + m.dy, 5.0f), 1e-4f));
  }
  for (uint32_t resource : {TwoSpriteButton::kFace, TwoSpriteButton::kMarker})
    EXPECT_EQ(world.graphics.GetBin(resource).first, 35);
  // Release frees every sprite at once, with no frame needed.
  button->Release();
  EXPECT_EQ(world.graphics.LiveCount(), 0u);
}

// --- Through the Front End Task ---

TEST_F(CharacterWidgetsTest, ThePlayerTagMessageReachesOnlyThatPlayersTag) {
  AddScreen(kScreen, [this](FrontendTask& fe) {
    // Slots 22 and 23 hold tag buttons for players 0 and 1, set apart by frame; slot 1 holds a
    // grid button on 1204.
    for (int player = 0; player < 2; ++player) {
      auto* tag = MakeWidget<PlayerTagButton>(PlayerTagButton::kTypeId);
      tag->SetFrame(player);
      fe.SetItem(22 + player, tag);
    }
    CharacterSelectButton* grid = Grid(1204);
    fe.SetItem(1, grid);
    fe.SetButtonCount(3);
  });
  Send(kScreen);
  Frames(1);
  auto* first = dynamic_cast<PlayerTagButton*>(frontend->GetItem(22));
  auto* second = dynamic_cast<PlayerTagButton*>(frontend->GetItem(23));
  ASSERT_TRUE(first && second);
  int32_t number = 5;
  // Param 1 picks the second tag. Character 5 names it "Grub 5" and sets its marker to strip frame
  // 4, while the first tag is untouched.
  Send(MSG_FE_SET_PLAYER_TAG, 1, &number);
  EXPECT_EQ(second->GetTag().GetText()->GetText(), "Grub 5");
  EXPECT_EQ(world.graphics.Get(second->GetTag().GetMarker()).frame, 4);
  EXPECT_EQ(first->GetTag().GetText()->GetText(), "Grub 1");
  // Null data is ignored rather than read.
  Send(MSG_FE_SET_PLAYER_TAG, 0, nullptr);
  EXPECT_EQ(first->GetTag().GetText()->GetText(), "Grub 1") << "no data, nothing read";

  // A player's cursor arriving on a grid button names the character on
  // that player's tag.
  frontend->GetItem(1)->SetFocus(true, 0);
  // Focusing slot 1 as player 0 renames only the first tag, after 1204.
  EXPECT_EQ(first->GetTag().GetText()->GetText(), "Grub 4");
  EXPECT_EQ(second->GetTag().GetText()->GetText(), "Grub 5");
}

TEST_F(CharacterWidgetsTest, TheCharacterCycleWrapsAndShowsOnTheModelInSlotSix) {
  for (uint32_t model : {CharacterButton::kFirstModel, CharacterButton::kSecondModel})
    world.graphics.AddClip(model, "Idle1", 2.0f);
  // Next steps the cycle from 0 to 1 even with no model. The previous message then steps it back,
  // so the loop below starts again from 1.
  Send(MSG_FE_NEXT_CHARACTER);
  EXPECT_EQ(frontend->GetCharacterCycle(), 1) << "with no model shown, the cycle still steps";
  Send(MSG_FE_PREV_CHARACTER);
  AddScreen(kScreen, [this](FrontendTask& fe) {
    fe.SetItem(6, MakeWidget<CharacterButton>(CharacterButton::kTypeId));
    fe.SetButtonCount(1);
  });
  Send(kScreen);
  Frames(1);
  auto* model = dynamic_cast<CharacterButton*>(frontend->GetItem(6));
  ASSERT_NE(model, nullptr);
  auto shownModel = [&] {
    return model->GetInstance() == -1 ? 0u : world.graphics.Get(model->GetInstance()).resourceId;
  };
  std::vector<int> cycle;
  // Ten steps go 1 to 8 and wrap to 0. Cycle n is character 1201 + n, so only 0 (1201) shows the
  // first model and only 7 (1208) the second.
  for (int step = 0; step < 10; ++step) {
    Send(MSG_FE_NEXT_CHARACTER);
    cycle.push_back(frontend->GetCharacterCycle());
    EXPECT_EQ(shownModel(), cycle.back() == 0   ? CharacterButton::kFirstModel
                            : cycle.back() == 7 ? CharacterButton::kSecondModel
                                                : 0u)
        << "character " << 1201 + cycle.back();
  }
  EXPECT_EQ(cycle, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 0, 1}));
  cycle.clear();
  // Stepping back from 1 reaches 0, wraps to 8, then reaches 7, which shows the second model
  // again.
  for (int step = 0; step < 3; ++step) {
    Send(MSG_FE_PREV_CHARACTER);
    cycle.push_back(frontend->GetCharacterCycle());
  }
  EXPECT_EQ(cycle, (std::vector<int>{0, 8, 7}));
  EXPECT_EQ(shownModel(), CharacterButton::kSecondModel);
}

}  // namespace
