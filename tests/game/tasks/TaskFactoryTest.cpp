// The task factory (MSG_CREATE_TASK), task deletion and the task helpers.
#include <array>
#include <utility>

#include "GameTestSupport.h"
#include "ZuvLogCapture.h"
#include "tasks/TimerTask.h"

namespace {

// The message id each stub posts and sends from its constructor. It shows in journal lines as
// "90101", followed by the param.
constexpr int kProbe = 90101;

// A stand-in for every task class: it keeps what the factory gave its
// constructor and, as real tasks do, takes a given parent at once, names
// itself by its type, and posts (and, with a parent, sends) a probe from
// its constructor.
class StubTask : public RecordingTask {
 public:
  // The post goes first and the send second. The send reaches the root at once, but only when the
  // factory passed a parent, so the journal shows which types the factory built with a parent.
  StubTask(GameRoot* parent, int argument, const char* name, Journal* journal)
      : RecordingTask(name, journal, nullptr),
        builtWithParent(parent != nullptr),
        argument(argument) {
    if (parent) SetParent(parent);
    PostMessage(kProbe, 1, nullptr);
    if (parent) SendMessage(kProbe, 2, nullptr);
  }
  // Lets a test see whether the factory handed the constructor a parent, since GetParent() is the
  // root in every case afterwards.
  bool builtWithParent;
  // The int the factory derived from the message data, such as the Sealife flag or the player
  // index.
  int argument;
};

// Creator function pointers take only a parent and an int, so the stubs reach the fixture's
// journal through this global. SetUp sets it before any creation.
Journal* g_stubJournal = nullptr;

// The ids the fixture replaces with stubs. Index i here matches index i in kStubCreators, and the
// 21 entries match the table in the first test.
constexpr std::array<int, 21> kTaskTypes = {1000, 1001, 1002, 1004, 1007, 1008, 1009,
                                            1010, 1011, 1012, 1013, 1014, 1015, 1016,
                                            1017, 1018, 1108, 1115, 1119, 1657, 1663};

// Each id gets its own function, so each can be a plain TaskCreator pointer. The name comes from
// the id in the template, not from the id it is registered under.
template <int TypeId>
Task* MakeStubTask(GameRoot* parent, int argument) {
  return new StubTask(parent, argument, TaskRegistry::GetName(TypeId), g_stubJournal);
}

// Expands one creator per index. For example, I = 0 gives &MakeStubTask<1000>. This works because
// kTaskTypes is constexpr and so usable as a template argument.
template <size_t... I>
constexpr std::array<TaskCreator, sizeof...(I)> StubCreators(std::index_sequence<I...>) {
  return {&MakeStubTask<kTaskTypes[I]>...};
}
constexpr auto kStubCreators = StubCreators(std::make_index_sequence<kTaskTypes.size()>());

class TaskFactoryTest : public GameTest {
 protected:
  // Registers a stub creator for every listed id. The creators stay registered for as long as
  // m_stubs holds them.
  void SetUp() override {
    GameTest::SetUp();
    g_stubJournal = &journal;
    for (size_t i = 0; i < kTaskTypes.size(); ++i) {
      m_stubs.push_back(std::make_unique<ScopedTaskCreator>(kTaskTypes[i], kStubCreators[i]));
    }
  }
  // The base is torn down while the stub creators are still registered. They are released only
  // after that.
  void TearDown() override {
    GameTest::TearDown();
    m_stubs.clear();
  }
  // Sends MSG_CREATE_TASK to the root and returns the newest child, or nullptr when the child
  // count did not grow. It relies on the factory appending each new task to the end of the root's
  // list. The static_cast holds only for the ids SetUp registered with stub creators.
  StubTask* Create(int typeId, void* data = nullptr) {
    size_t before = root->GetChildCount();
    root->SendMessage(MSG_CREATE_TASK, typeId, data);
    if (root->GetChildCount() == before) return nullptr;
    return static_cast<StubTask*>(root->GetChild(root->GetChildCount() - 1));
  }

 private:
  std::vector<std::unique_ptr<ScopedTaskCreator>> m_stubs;
};

TEST_F(TaskFactoryTest, BuildsEachTypeByIdWithItsNameParentRuleAndArgument) {
  struct Expected {
    int typeId;
    const char* name;
    bool rootAsParent;
  };
  const Expected table[] = {
      {1000, "Timer Task", false},
      {1001, "Front End Task", false},
      {1002, "Input Task", false},
      {1004, "Game Logic Task", true},
      {1007, "Water Task", true},
      {1008, "Particle Task", false},
      {1009, "Sealife Task", false},
      {1010, "Sea Monster Task", false},
      {1011, "Player Task", false},
      {1012, "Debug Task", false},
      {1013, "Game Mode Event Task", true},
      {1014, "Cheats task", true},
      {1015, "Startup Logo Task", true},
      {1016, "Wiper Task", true},
      {1017, "CreditScreenTask", true},
      {1018, "StartGameTask", false},
      {1108, "Weather Task", false},
      {1115, "Land Task", true},
      {1119, "Audio Task", true},
      {1657, "Hud Task", true},
      {1663, "Tournament Intro Task", true},
  };
  // GetTypes reports how many types the registry knows, and that must equal the table's 21 rows.
  size_t count = 0;
  TaskRegistry::GetTypes(&count);
  EXPECT_EQ(count, std::size(table));
  for (const Expected& e : table) {
    SCOPED_TRACE(e.name);
    // Clearing the journal per type means the lines checked below come only from this one
    // creation.
    journal.clear();
    StubTask* task = Create(e.typeId);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->GetTypeId(), e.typeId);
    EXPECT_STREQ(task->GetName().GetText(), e.name);
    EXPECT_EQ(task->builtWithParent, e.rootAsParent);
    // Even a task built without a parent ends up as a child of the root.
    EXPECT_EQ(task->GetParent(), root);
    // No message data was given, so the argument is 0.
    EXPECT_EQ(task->argument, 0);
    // The constructor's post waits at the root either way; its send reached
    // the root only with the root as parent. The new task sees 2000 too.
    EXPECT_EQ(task->GetQueueLength(), 0u);
    // The root hears MSG_CREATE_TASK (2000) with the type id as its param. For example, the Timer
    // Task gives "root 2000 1000".
    Journal rootLines{"root 2000 " + std::to_string(e.typeId)};
    if (e.rootAsParent) rootLines.push_back("root 90101 2");
    EXPECT_EQ(LinesStartingWith(journal, "root"), rootLines);
    // The journal's last line shows the new task hearing the same 2000 message after it was added.
    EXPECT_EQ(journal.back(), std::string(e.name) + " 2000 " + std::to_string(e.typeId));
  }
  // Each creation adds one child, and each constructor's post is still queued at the root, so both
  // counts are 21.
  EXPECT_EQ(root->GetChildCount(), std::size(table));
  EXPECT_EQ(root->GetQueueLength(), std::size(table));
}

TEST_F(TaskFactoryTest, SealifeFlagAndPlayerIndexComeFromData) {
  int anything = 0;
  // For Sealife, any non-null data gives argument 1 and null gives 0. For the player, the data
  // carries the index as an int.
  EXPECT_EQ(Create(1009, &anything)->argument, 1);
  EXPECT_EQ(Create(1009, nullptr)->argument, 0);

  StubTask* player0 = Create(1011, MessageDataFromInt(0));
  StubTask* player1 = Create(1011, MessageDataFromInt(1));
  EXPECT_EQ(player0->argument, 0);
  EXPECT_EQ(player1->argument, 1);
  // FindFirstTask and FindNextTask walk the children of a type in creation order. When
  // FindNextTask answers false, it.task still holds the last task found.
  GameRoot::TaskIterator it;
  ASSERT_TRUE(root->FindFirstTask(it, 1011));
  EXPECT_EQ(it.task, player0);
  ASSERT_TRUE(root->FindNextTask(it));
  EXPECT_EQ(it.task, player1);
  EXPECT_FALSE(root->FindNextTask(it));
  EXPECT_EQ(it.task, player1);
  EXPECT_FALSE(root->FindFirstTask(it, 1000));
}

TEST_F(TaskFactoryTest, IdsOutsideTheTableMakeNothingAndAMissingClassIsLoggedOnce) {
  // 1003, 1005 and 1006 lie between listed ids; 0, -1 and 99999 lie outside the table. None of
  // them creates a task.
  for (int typeId : {1003, 1005, 1006, 0, -1, 99999}) {
    EXPECT_EQ(Create(typeId), nullptr) << typeId;
  }
  // Registers 1010 with a null creator. Two creations then log the missing class only once and add
  // no child.
  ScopedTaskCreator noClass(1010, nullptr);
  ZuvLogCapture log;
  EXPECT_EQ(Create(1010), nullptr);
  EXPECT_EQ(Create(1010), nullptr);
  EXPECT_EQ(log.Lines(), Journal{"*** Task type 1010 has no class yet"});
  EXPECT_EQ(root->GetChildCount(), 0u);
}

TEST_F(TaskFactoryTest, ASecondCreatorReplacesTheFirstAndRestoringBringsItBack) {
  // The real Timer Task is registered by its own file; the fixture's stub
  // replaced it.
  TaskCreator stub = TaskRegistry::GetCreator(1000);
  TaskCreator other = &MakeStubTask<1001>;
  // Register answers the creator it replaced.
  EXPECT_EQ(TaskRegistry::Register(1000, other), stub);
  // The 1001 stub now answers for 1000, and it names itself by its own template id, "Front End
  // Task".
  EXPECT_STREQ(Create(1000)->GetName().GetText(), "Front End Task");
  EXPECT_EQ(TaskRegistry::Register(1000, stub), other);
  EXPECT_STREQ(Create(1000)->GetName().GetText(), "Timer Task");
  // 1003 is outside the type table. Register answers nullptr and GetCreator still answers nullptr,
  // so nothing was stored.
  EXPECT_EQ(TaskRegistry::Register(1003, other), nullptr);
  EXPECT_EQ(TaskRegistry::GetCreator(1003), nullptr);
}

// A plain TEST without the fixture registers no stubs, so the factory builds the real class. The
// dynamic_cast checks that it did.
TEST(TaskRegistry, TheTimerTaskIsRegisteredByItsOwnFile) {
  Journal journal;
  RecordingRoot root(&journal);
  root.SendMessage(MSG_CREATE_TASK, TimerTask::kTypeId, nullptr);
  ASSERT_EQ(root.GetChildCount(), 1u);
  auto* timers = dynamic_cast<TimerTask*>(root.GetChild(0));
  ASSERT_NE(timers, nullptr);
  EXPECT_STREQ(timers->GetName().GetText(), "Timer Task");
  EXPECT_EQ(timers->GetTypeId(), 1000);
}

TEST_F(TaskFactoryTest, ATaskPostingItsOwnDeletionFinishesTheFrameAndIsGoneBeforeTheNext) {
  RecordingTask* first = AddTask("first");
  RecordingTask* leaving = AddTask("leaving");
  RecordingTask* last = AddTask("last");
  // The deletion is posted, not sent, so "leaving" still finishes this frame. It also still hears
  // the send that "last" makes later in the same frame.
  leaving->onUpdate = [&](int) {
    leaving->PostMessage(MSG_DELETE_TASK, 0, leaving);
    journal.push_back("leaving posted");
  };
  // A send passes through the root first and then reaches each child in list order.
  last->onUpdate = [&](int) { last->SendMessage(kProbe, 3, nullptr); };
  (void)first;
  ZuvLogCapture log;
  root->UpdateWorld(40);
  EXPECT_EQ(journal, (Journal{"first update", "leaving update", "leaving posted", "last update",
                              "root 90101 3", "first 90101 3", "leaving 90101 3", "last 90101 3"}));
  journal.clear();
  root->UpdateWorld(40);
  // The next frame starts by handling the posted delete (2100) at the root. "leaving" is deleted
  // before the other children hear the message, so it gets no update.
  EXPECT_EQ(journal, (Journal{"root 2100 0", "leaving deleted", "first 2100 0", "last 2100 0",
                              "first update", "last update", "root 90101 3", "first 90101 3",
                              "last 90101 3"}));
  // The log line names the deleted task and ends with a space.
  EXPECT_EQ(log.Lines(), Journal{"Delete task called for task leaving "});
  EXPECT_EQ(root->GetChildCount(), 2u);
}

TEST_F(TaskFactoryTest, DeletingAllTasksGoesFirstToLastAndAnEmptyListOnlyLogs) {
  {
    ZuvLogCapture log;
    // With no children, the root still hears 2200 and logs the call, and nothing else happens.
    root->SendMessage(MSG_DELETE_ALL_TASKS, 0, nullptr);
    EXPECT_EQ(log.Lines(), Journal{"Delete all tasks called "});
    EXPECT_EQ(journal, Journal{"root 2200 0"});
  }
  AddTask("a");
  AddTask("b");
  journal.clear();
  root->SendMessage(MSG_DELETE_ALL_TASKS, 0, nullptr);
  // Children are deleted first to last.
  EXPECT_EQ(journal, (Journal{"root 2200 0", "a deleted", "b deleted"}));
  EXPECT_EQ(root->GetChildCount(), 0u);
}

TEST_F(TaskFactoryTest, DeletingATaskThatIsNotListedOnlyLogs) {
  AddTask("a");
  RecordingTask outsider("outsider", &journal);
  ZuvLogCapture log;
  // "outsider" lives on the stack and is never a child. The root only logs "unknown" and keeps its
  // one child.
  root->SendMessage(MSG_DELETE_TASK, 0, &outsider);
  EXPECT_EQ(log.Lines(), Journal{"Delete task called for task unknown "});
  EXPECT_EQ(root->GetChildCount(), 1u);
}

TEST_F(TaskFactoryTest, ATaskDeletedWhileTheTasksAreWalkedLeavesNoGapInTheWalk) {
  RecordingTask* a = AddTask("a");
  RecordingTask* b = AddTask("b");
  AddTask("c");
  // a deletes b by a send while the root walks its tasks: c is still
  // reached, once.
  a->onMessage = [&](Message* m) {
    // b is removed while the root is still dispatching the probe to its children. c must still be
    // reached exactly once, and b never.
    if (m->id == kProbe) a->SendMessage(MSG_DELETE_TASK, 0, b);
  };
  root->SendMessage(kProbe, 0, nullptr);
  EXPECT_EQ(LinesStartingWith(journal, "c 90101"), Journal{"c 90101 0"});
  EXPECT_EQ(LinesStartingWith(journal, "b 90101"), Journal{});
  EXPECT_EQ(root->GetChildCount(), 2u);
  journal.clear();
  root->UpdateWorld(40);
  // From then on only a and c are updated.
  EXPECT_EQ(journal, (Journal{"a update", "c update"}));
}

TEST_F(TaskFactoryTest, CounterHelpersSendToTheSidesThatWhoNames) {
  RecordingTask* task = AddTask("t");
  std::vector<std::pair<int, int>> seen;  // id, amount or -1
  task->onMessage = [&](Message* m) {
    // Only counter messages are recorded. Ids 22003 and 22004 carry an int amount through data.
    // The others are recorded as -1 when data is null and as -2 otherwise.
    if (m->id < 22000 || m->id > 22007) return;
    bool amount = m->id == MSG_ADD_TO_COUNTER_SIDE0 || m->id == MSG_ADD_TO_COUNTER_SIDE1;
    seen.emplace_back(m->id, amount ? *static_cast<int*>(m->data) : m->data == nullptr ? -1 : -2);
    // Every message that is sent must carry 5 as its param. A case that sends nothing cannot fail
    // this check.
    EXPECT_EQ(m->param, 5);
  };
  struct Case {
    std::function<void()> call;
    std::vector<std::pair<int, int>> expected;
  } cases[] = {
      {[&] { task->AddToCounter(2, 5, 12); }, {{22003, 12}, {22004, 12}}},
      {[&] { task->AddToCounter(1, 5, 3); }, {{22004, 3}}},
      {[&] { task->AddToCounter(3, 5, 3); }, {}},
      {[&] { task->AddToCounter(0, -1, 3); }, {}},
      {[&] { task->ResetCounter(0, 5); }, {{22001, -1}}},
      {[&] { task->ResetCounter(2, 5); }, {{22001, -1}, {22002, -1}}},
      {[&] { task->SetCounter(2, 5, task); }, {{22006, -2}, {22007, -2}}},
      {[&] { task->SetCounter(1, -3, task); }, {}},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    seen.clear();
    cases[i].call();
    EXPECT_EQ(seen, cases[i].expected) << "case " << i;
  }
}

TEST_F(TaskFactoryTest, CreateEntityAtSetsRotationThenPositionThenVelocity) {
  UseStubEntities({1104});
  RecordingTask* task = AddTask("t");
  // The arguments give the type, then position 1, 2, 3, rotation 4, 5, 6, and velocity 7, 8, 9. So
  // position.y is 2, rotation.z is 6 and velocity.x is 7.
  BaseEntity* entity = task->CreateEntityAt(1104, 1, 2, 3, 4, 5, 6, 7, 8, 9);
  ASSERT_NE(entity, nullptr);
  EXPECT_EQ(LinesStartingWith(journal, "entity"),
            (Journal{"entity rotation", "entity position", "entity velocity"}));
  EXPECT_EQ(entity->GetPosition().y, 2.0f);
  EXPECT_EQ(entity->GetRotation().z, 6.0f);
  EXPECT_EQ(entity->GetVelocity().x, 7.0f);
  // Only 1104 has a stub entity here, so 1003 yields nullptr and adds no entity.
  EXPECT_EQ(task->CreateEntityAt(1003, 1, 2, 3, 4, 5, 6, 7, 8, 9), nullptr);
  EXPECT_EQ(CreateEntity(1104)->GetTypeId(), 1104);
  // Two entities exist: one from CreateEntityAt and one from CreateEntity.
  EXPECT_EQ(root->GetEntities().size(), 2u);
}

}  // namespace
