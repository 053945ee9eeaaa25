// Game values and message params that name an object through the kernel's
// handle table.
#include "GameTestSupport.h"
#include "tasks/GameObjectValue.h"

namespace {

class GameObjectValueTest : public GameTest {};

TEST_F(GameObjectValueTest, AGameValueNamesAnObjectUntilItIsForgotten) {
  RecordingTask* player = AddTask("player");
  // Storing an object under a game value writes a non-zero int, and storing null writes 0, so a 0
  // read back always means "no object" for every kind.
  EXPECT_TRUE(SetGameObjectValue(store, 8000001, player, kGameObjectPlayerTask));
  EXPECT_TRUE(SetGameObjectValue(store, 8000002, nullptr, kGameObjectPlayerTask));
  int value = 0;
  ASSERT_TRUE(store.GetInt(8000001, &value));
  EXPECT_NE(value, 0);  // "non-zero: present" still holds
  ASSERT_TRUE(store.GetInt(8000002, &value));
  EXPECT_EQ(value, 0);
  // The value resolves only for the kind it was stored with; 8000003 was never set, so its read
  // gives null just like the null-valued 8000002.
  EXPECT_EQ(GetGameObjectValue<RecordingTask>(store, 8000001, kGameObjectPlayerTask), player);
  EXPECT_EQ(GetGameObjectValue(store, 8000002, kGameObjectPlayerTask), nullptr);
  EXPECT_EQ(GetGameObjectValue(store, 8000003, kGameObjectPlayerTask), nullptr);
  // Another kind does not read it.
  EXPECT_EQ(GetGameObjectValue(store, 8000001, kGameObjectControlBinding), nullptr);
  // The same object keeps its handle.
  store.GetInt(8000001, &value);
  // Asking again for the value of an object that already has one gives the same int, not a new
  // entry.
  EXPECT_EQ(GameObjectToValue(player, kGameObjectPlayerTask), value);
  EXPECT_TRUE(ForgetGameObject(player, kGameObjectPlayerTask));
  // A second forget of the same object and kind reports false, and the stored int stays in the
  // store but resolves to nothing.
  EXPECT_FALSE(ForgetGameObject(player, kGameObjectPlayerTask));
  EXPECT_EQ(GetGameObjectValue(store, 8000001, kGameObjectPlayerTask), nullptr);
  float f = 0.0f;
  store.AddValue(GameDataStore::kKindFloat, 8000004, false, &f);
  // 8000004 holds a float, so the object setter refuses it and reports false.
  EXPECT_FALSE(SetGameObjectValue(store, 8000004, player, kGameObjectPlayerTask));
}

TEST_F(GameObjectValueTest, AnEntityIsNamedByItsOwnHandleForItsWholeLife) {
  UseStubEntities({1006});
  StubEntity* water = Spawn(1006);
  int32_t handle = water->GetHandle();
  EXPECT_NE(handle, 0);
  // An entity needs no table entry: the value stored for it equals its own non-zero handle, and
  // FromHandle maps that handle back to it.
  EXPECT_EQ(BaseEntity::FromHandle(handle), water);
  EXPECT_TRUE(SetGameObjectValue(store, 5000001, water, kGameObjectEntity));
  int value = 0;
  store.GetInt(5000001, &value);
  EXPECT_EQ(value, handle);
  root->KillEntity(water);
  // KillEntity only marks the entity; the frame's update reaps it, after which its handle and the
  // game value holding it both resolve to null.
  root->UpdateWorld(40);
  EXPECT_EQ(BaseEntity::FromHandle(handle), nullptr);
  EXPECT_EQ(GetGameObjectValue(store, 5000001, kGameObjectEntity), nullptr);
  EXPECT_EQ(BaseEntity::FromHandle(0), nullptr);
}

TEST_F(GameObjectValueTest, AParamNamesAnObjectForOneSend) {
  RecordingTask* receiver = AddTask("input");
  ControlBinding binding{17008, 0, 0, 0, {0, 0, 0, 1, 57}};
  const ControlBinding* seen = nullptr;
  int32_t sent = 0;
  // The handler keeps the raw param so the test can check after the send that the scoped value no
  // longer resolves.
  receiver->onMessage = [&](Message* m) {
    if (m->id != MSG_INPUT_GET_CONTROL_NAME) return;
    seen = GameObjectFromValue<ControlBinding>(m->param, kGameObjectControlBinding);
    sent = m->param;
  };
  {
    // The scoped value names the binding only until the end of this block; its destructor forgets
    // it, so the handler must resolve it during the send.
    ScopedGameObjectValue param(&binding, kGameObjectControlBinding);
    root->SendMessage(MSG_INPUT_GET_CONTROL_NAME, param.Value(), nullptr);
  }
  EXPECT_EQ(seen, &binding);
  // Forgotten after the send: the value no longer resolves.
  EXPECT_EQ(GameObjectFromValue(sent, kGameObjectControlBinding), nullptr);
  // An object with a handle of its own keeps it.
  int32_t own = GameObjectToValue(&binding, kGameObjectControlBinding);
  { ScopedGameObjectValue param(&binding, kGameObjectControlBinding); }
  // When the binding already had a value, leaving the scope keeps that value, so a scoped value
  // does not cut a longer-lived one short.
  EXPECT_EQ(GameObjectFromValue(own, kGameObjectControlBinding), &binding);
  // Drops the long-lived entry, so no table entry for this stack-allocated binding outlives the
  // test.
  ForgetGameObject(&binding, kGameObjectControlBinding);
  ScopedGameObjectValue none(nullptr, kGameObjectInputEvent);
  // A null object gets value 0 from the scoped form as well.
  EXPECT_EQ(none.Value(), 0);
}

TEST(MessageData, IntegersTravelInTheDataSlot) {
  // Both ends of the int32 range must survive the trip through the pointer-sized data slot.
  for (int32_t value : {0, 1, -1, 2147483647, -2147483647 - 1}) {
    EXPECT_EQ(MessageDataToInt(MessageDataFromInt(value)), value);
  }
  // 0 travels as a null pointer, so a null data slot reads back as 0.
  EXPECT_EQ(MessageDataFromInt(0), nullptr);
}

}  // namespace
