// The game-value store in memory: kinds, the add/set/update rules, typed
// accessors, high-score tables, bindings mirrored to the Input Task and the
// missing-value debug switch.
#include <cstdlib>

#include "GameTestSupport.h"
#include "ZuvLogCapture.h"

namespace {

using Store = GameDataStore;

class GameDataStoreTest : public GameTest {};

// Adds one value of each kind 1 to 7 under id 100 + kind with null data, so each entry must take
// its kind's defaults: kind 4 lands at id 104 and is read back as a boat record, kind 6 at id 106
// as a high-score table.
TEST_F(GameDataStoreTest, ValuesAddedWithoutDataTakeTheirKindsDefaults) {
  for (int kind = 1; kind <= 7; ++kind)
    EXPECT_TRUE(store.AddValue(kind, 100 + kind, false, nullptr));
  int i = -1;
  float f = -1.0f;
  ZString* text = nullptr;
  EXPECT_TRUE(store.GetInt(101, &i));
  EXPECT_EQ(i, 0);
  EXPECT_TRUE(store.GetFloat(102, &f));
  EXPECT_EQ(f, 0.0f);
  ASSERT_TRUE(store.GetString(103, &text));
  EXPECT_STREQ(text->GetText(), "not set");
  auto* boat = static_cast<BoatRecord*>(store.GetValuePtr(104));
  ASSERT_NE(boat, nullptr);
  EXPECT_EQ(boat->GetFloat(0), 5.0f);
  EXPECT_EQ(boat->GetFloat(1), 0.2f);
  EXPECT_EQ(boat->GetFloat(2), 70.0f);
  EXPECT_EQ(boat->GetFloat(3), 0.8f);
  EXPECT_EQ(boat->GetInt(4), 6);
  EXPECT_EQ(boat->GetInt(5), 100);
  // Word 6 is read as a raw unsigned word rather than through the float or int accessors, and must
  // be zero.
  EXPECT_EQ(boat->words[6], 0u);
  auto* character = static_cast<CharacterRecord*>(store.GetValuePtr(105));
  ASSERT_NE(character, nullptr);
  for (int word = 0; word < CharacterRecord::kWords; ++word) {
    // Only two words of the character default are non-zero: word 17 expects 1.0 and word 33
    // expects 40.0; every other word expects 0.0.
    float expected = word == 17 ? 1.0f : word == 33 ? 40.0f : 0.0f;
    EXPECT_EQ(character->GetFloat(word), expected) << word;
  }
  auto* table = static_cast<HighScoreTable*>(store.GetValuePtr(106));
  ASSERT_NE(table, nullptr);
  EXPECT_STREQ(table->GetTitle().GetText(), "Undefined");
  EXPECT_STREQ(table->GetName(2).GetText(), "EMPTY");
  EXPECT_EQ(store.GetValuePtr(107), nullptr);  // a binding has no value pointer
  // An empty binding compares equal to a value-initialized ControlBinding.
  EXPECT_EQ(store.GetControlBinding(107), ControlBinding{});
  // No binding message for a binding added without data.
  EXPECT_TRUE(LinesStartingWith(journal, "root 171").empty());
}

TEST_F(GameDataStoreTest, KindsAreKeptApartAndEntriesStaySortedById) {
  int seven = 7;
  float half = 0.5f;
  struct Case {
    const char* what;
    bool result;
  };
  // Each call runs while the array is built, in order, so later cases see earlier effects: id 50
  // already exists as an int before the float add, the kind-mismatched set, get and update calls
  // and the null-data set. Negated entries expect the call to fail.
  const Case cases[] = {
      {"add int 50", store.AddValue(Store::kKindInt, 50, false, &seven)},
      {"add 50 again, as a float", !store.AddValue(Store::kKindFloat, 50, false, &half)},
      {"add kind 0", !store.AddValue(0, 51, false, nullptr)},
      {"add kind 8", !store.AddValue(8, 51, false, nullptr)},
      {"set a float on an int", !store.SetValue(Store::kKindFloat, 50, false, &half)},
      {"SetFloat on an int", !store.SetFloat(50, 1.0f)},
      {"GetFloat of an int", !store.GetFloat(50, &half)},
      {"update with another kind", !store.UpdateValue(50, Store::kKindFloat, &half)},
      {"update a missing id", !store.UpdateValue(52, Store::kKindInt, &seven)},
      {"update a record kind", !store.UpdateValue(50, Store::kKindBoat, &seven)},
      {"set with null data on an existing id", store.SetValue(Store::kKindInt, 50, true, nullptr)},
      {"set adds a missing id", store.SetValue(Store::kKindFloat, 20, true, &half)},
      {"add 30", store.AddValue(Store::kKindString, 30, false, nullptr)},
      {"SetInt on a missing id", !store.SetInt(99, 1)},
  };
  for (const Case& c : cases) EXPECT_TRUE(c.result) << c.what;
  int value = 0;
  EXPECT_TRUE(store.GetInt(50, &value));
  EXPECT_EQ(value, 7);
  // Id 20 was first created by SetValue with the flag true, so it keeps that flag.
  EXPECT_FALSE(store.IsPersistent(50));  // the flag of an existing entry never changes
  EXPECT_TRUE(store.IsPersistent(20));
  std::vector<int> ids;
  for (const GameValueEntry& entry : store.GetEntries()) ids.push_back(entry.id);
  // Ids were added in the order 50, 20, 30 but come back ascending.
  EXPECT_EQ(ids, (std::vector<int>{20, 30, 50}));
  int index = -1;
  EXPECT_TRUE(store.FindIndex(30, &index));
  // The index is the position in the sorted entries: 30 sits at 1 in {20, 30, 50}.
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(store.FindIndex(40, &index));
  EXPECT_TRUE(store.SetInt(50, 9));
  EXPECT_TRUE(store.SetString(30, ZString("abc")));
  ZString* text = nullptr;
  EXPECT_TRUE(store.GetString(30, &text));
  EXPECT_STREQ(text->GetText(), "abc");
  // Clear drops every entry, so id 50 is missing afterwards.
  store.Clear();
  EXPECT_TRUE(store.GetEntries().empty());
  EXPECT_FALSE(store.GetInt(50, &value));
}

// Insert returns the 0-based place the score took, or -1 when it takes none.
TEST(HighScoreTable, InsertKeepsThePlacesSorted) {
  HighScoreTable table;
  EXPECT_EQ(table.Insert("A", 100), 0);
  EXPECT_EQ(table.Insert("C", 50), 1);
  // B's 100 ties A's, so B goes below A at place 1 and pushes C's 50 down to place 2.
  EXPECT_EQ(table.Insert("B", 100), 1);  // an equal score goes below
  EXPECT_EQ(table.GetScore(0), 100);
  EXPECT_STREQ(table.GetName(0).GetText(), "A");
  EXPECT_STREQ(table.GetName(1).GetText(), "B");
  EXPECT_EQ(table.GetScore(2), 50);
  // D's 50 ties C's at the lowest filled place and is refused, shown by -1.
  EXPECT_EQ(table.Insert("D", 50), -1);
  EXPECT_EQ(table.Insert("E", 400), 0);
  EXPECT_STREQ(table.GetName(2).GetText(), "B");  // C dropped out
  HighScoreTable reset;
  // A fresh table gives no place to a zero or negative score.
  EXPECT_EQ(reset.Insert("zero", 0), -1);
  EXPECT_EQ(reset.Insert("negative", -5), -1);
  EXPECT_STREQ(reset.GetName(3).GetText(), "");
}

// The bindings that the recording task saw: "<id> <messageId> <owner>".
void WatchBindings(RecordingTask* task, Journal* seen) {
  // Only bind and unbind messages are recorded; the message id and owner come from the
  // ControlBinding that the message's data points to, and the param must be 0.
  task->onMessage = [seen](Message* m) {
    if (m->id != MSG_INPUT_BIND_CONTROL && m->id != MSG_INPUT_UNBIND_CONTROL) return;
    auto* binding = static_cast<ControlBinding*>(m->data);
    EXPECT_EQ(m->param, 0);
    seen->push_back(std::to_string(m->id) + " " + std::to_string(binding->messageId) + " " +
                    std::to_string(binding->owner));
  };
}

TEST_F(GameDataStoreTest, BindingsAreMirroredToTheInputTaskWithTheirFireCopies) {
  Journal seen;
  WatchBindings(AddTask("input"), &seen);
  // This binding's message is one that gets a copy, so storing it produces a second bind message.
  ControlBinding fire{MSG_INPUT_FIRE_PRESSED, 1, 1, 0, {0, 0, 0, 1, 57}};
  ControlBinding release{MSG_INPUT_FIRE_RELEASED, 0, 0, 0, {0, 0, 0, 2, 57}};
  ControlBinding left{MSG_INPUT_LEFT_PRESSED, 0, 0, 0, {0, 0, 0, 1, 30}};
  EXPECT_TRUE(store.SetValue(Store::kKindBinding, 1, true, &fire));
  // One set of a fire binding sends two binds: its own message with owner 1 and a copy for message
  // 17015 with owner 5.
  EXPECT_EQ(seen, (Journal{"17100 17008 1", "17100 17015 5"}));
  seen.clear();
  ControlBinding newFire = fire;
  newFire.input.objectIndex = 28;
  EXPECT_TRUE(store.SetValue(Store::kKindBinding, 1, false, &newFire));
  // Changing the input first unbinds both the binding and its copy, then binds both anew with the
  // new data.
  EXPECT_EQ(seen, (Journal{"17101 17008 1", "17101 17015 5", "17100 17008 1", "17100 17015 5"}));
  EXPECT_EQ(store.GetControlBinding(1), newFire);
  // The entry keeps the persistent flag from its first set, even though this set passed false.
  EXPECT_TRUE(store.IsPersistent(1));
  // The same binding again (a save game's, loaded over the controls file's)
  // is no change: nothing is sent.
  seen.clear();
  EXPECT_TRUE(store.SetValue(Store::kKindBinding, 1, true, &newFire));
  EXPECT_TRUE(seen.empty());
  EXPECT_TRUE(store.SetValue(Store::kKindBinding, 1, true, nullptr));  // null data: no change
  store.AddValue(Store::kKindBinding, 2, true, &release);
  store.AddValue(Store::kKindBinding, 3, true, &left);
  seen.clear();
  store.Clear();
  // Clear unbinds each binding entry in id order; the release binding also has a copy (17016,
  // owner 4), while the left binding has none.
  EXPECT_EQ(seen, (Journal{"17101 17008 1", "17101 17015 5", "17101 17009 0", "17101 17016 4",
                           "17101 17002 0"}));
  // Without a root nothing is sent.
  seen.clear();
  // With no game root the add and the clear send nothing; the root is put back afterwards for the
  // rest of the fixture.
  g_GameRoot = nullptr;
  store.AddValue(Store::kKindBinding, 1, true, &fire);
  store.Clear();
  EXPECT_TRUE(seen.empty());
  g_GameRoot = root;
}

TEST_F(GameDataStoreTest, TheMissingValueSwitchLogsEachMissingIdOnce) {
  struct Case {
    const char* variable;  // null: not set
    Journal expected;
  } cases[] = {
      {"1", {"*** Game value not found : 4242"}},
      {nullptr, {}},
      {"0", {}},
  };
  for (const Case& c : cases) {
    if (c.variable) {
      // The variable is set just before the store is constructed and removed right after, so only
      // its value at construction counts: "1" turns logging on, while unset or "0" leaves it off.
      setenv("GRUBSHAVOC_LOG_MISSING_VALUES", c.variable, 1);
    } else {
      unsetenv("GRUBSHAVOC_LOG_MISSING_VALUES");
    }
    GameDataStore probe;
    unsetenv("GRUBSHAVOC_LOG_MISSING_VALUES");
    probe.AddValue(Store::kKindFloat, 7, false, nullptr);
    ZuvLogCapture log;
    int value = 0;
    EXPECT_FALSE(probe.GetInt(4242, &value));
    // A second lookup of the same id, and the GetValuePtr call below, add no further line, so at
    // most one line is expected per case.
    EXPECT_FALSE(probe.GetInt(4242, &value));
    EXPECT_EQ(probe.GetValuePtr(4242), nullptr);
    // A value of another kind is not missing.
    EXPECT_FALSE(probe.GetInt(7, &value));
    EXPECT_EQ(log.Lines(), c.expected) << (c.variable ? c.variable : "unset");
  }
}

TEST_F(GameDataStoreTest, ThePauseFlagIsTheIntegerOne) {
  EXPECT_FALSE(IsGamePaused());
  float one = 1.0f;
  // A float entry under the pause id does not count as paused.
  store.AddValue(Store::kKindFloat, kGameValuePaused, false, &one);
  EXPECT_FALSE(IsGamePaused());
  store.Clear();
  SetPaused(true);
  EXPECT_TRUE(IsGamePaused());
  int two = 2;
  // Only the integer value 1 means paused; 2 does not.
  store.SetValue(Store::kKindInt, kGameValuePaused, false, &two);
  EXPECT_FALSE(IsGamePaused());
  // Without a store the game is never reported as paused.
  g_GameDataStore = nullptr;
  EXPECT_FALSE(IsGamePaused());
}

}  // namespace
