// The load manager and the big-file object: deferred loads done in container
// order, immediate loads after DISABLE, objects killed before their load,
// containers opened and closed by script messages, their separate index in
// the install folder, the chunk callback, and the fatal box of a missing
// container.
#include "CRPBigFile.h"
#include "CRPLoadMan.h"
#include "CRPResourceManager.h"
#include "MediaTestSupport.h"

using namespace media_test;

namespace {

// An object that loads a file through the load manager and logs its load.
class CLoadProbe : public CRPObject {
 public:
  // The log vector is not owned. Each load appends this probe's name, so tests can read the load
  // order from it.
  CLoadProbe(std::string name, std::string loadName, std::vector<std::string>* log)
      : m_name(std::move(name)), m_loadName(std::move(loadName)), m_log(log) {}
  // An empty load name yields null: the nameless case that the sort puts first.
  const char* GetLoadName() override { return m_loadName.empty() ? nullptr : m_loadName.c_str(); }
  // The name is logged before the hook runs, so a hook that deletes probes or requests more loads
  // acts after this load is recorded. The load always reports 1.
  int32_t Load() override {
    m_log->push_back(m_name);
    if (m_onLoad) m_onLoad();
    return 1;
  }
  std::string m_name;
  std::string m_loadName;
  std::vector<std::string>* m_log;
  // An optional hook run inside Load, used to delete other probes or make requests in the middle
  // of a pass.
  std::function<void()> m_onLoad;
};

// A sound object on the update list: counts its updates and whether each
// came from the chunk callback.
class CSoundProbe : public CRPObject {
 public:
  // kKindPlayWave makes this a sound object. AnEmptyNameOnlySetsTheChunkReading shows that only
  // such objects are updated from the chunk callback.
  CSoundProbe() {
    m_kind = kKindPlayWave;
    m_id = 41;
  }
  void Update() override {
    ++m_updates;
    // The count of calls made from inside the chunk callback. Tests compare it with m_updates to
    // show that no update came from elsewhere.
    if (IsChunkCallbackRunning()) ++m_fromCallback;
  }
  int m_updates = 0;
  int m_fromCallback = 0;
};

class CLoadingTest : public CMediaTest {
 public:
  CLoadingTest() {
    // A script manager probe is added first because Send posts its messages as kIdScriptManager.
    AddProbe("script manager", kIdScriptManager, true, kKindScriptManager);
    m_loadMan = std::make_unique<CRPLoadMan>();
    m_registry.RegisterTopLevel(m_loadMan.get());
    // CreateSystemObject gives the locked big-file object with id kIdBigFile, as
    // BigFileObjectsComeFromTheirFactory checks.
    m_bigFile = CRPBigFile::CreateSystemObject();
    m_registry.RegisterTopLevel(m_bigFile.get());
    m_resources = std::make_unique<CRPResourceManager>();
    m_registry.RegisterTopLevel(m_resources.get());
  }

  CLoadProbe* Probe(const std::string& name, const std::string& loadName) {
    m_probes.push_back(std::make_unique<CLoadProbe>(name, loadName, &m_loads));
    return m_probes.back().get();
  }
  // Sends a message from the script manager and delivers it.
  void Send(int32_t id, int16_t receiver, RPValue p1 = RPValue(), RPValue p2 = RPValue()) {
    CRPObject::SendMsg(id, kIdScriptManager, nullptr, receiver, CReceiverGroup::TopLevel(), false, std::move(p1),
                       std::move(p2));
    // Messages are only queued by SendMsg. Delivering them here means each Send has taken effect
    // before it returns.
    m_registry.DeliverQueuedMessages();
  }
  void OpenBigFile(const std::string& name, int32_t chunkSize) {
    // The name goes as text and the chunk size as the second value. -1 leaves piecewise reading
    // off.
    Send(CRPBigFile::kMsgOpenBigFile, kIdBigFile, RPValue::MakeText(name), RPValue(chunkSize));
  }

  // Three sprite files at container offsets 900, 100 and 500, and one
  // listed as lying outside the container.
  void PutSpriteContainer(const std::string& relative = "MAIN.BIG") {
    FixtureDir root{"", {{"FILLER", Pattern(100, 1)}}, {}};
    // The fields are name, contents, code, disk path and offset. A, B and C are stored at 900, 100
    // and 500, and OUT.SPR lies outside with code -2.
    FixtureDir sprites{"SPRITES",
                       {{"A.SPR", "a", 0, "", 900u},
                        {"B.SPR", "b", 0, "", 100u},
                        {"C.SPR", "c", 0, "", 500u},
                        {"OUT.SPR", "", -2, "Q:\\OUT.SPR"}},
                       {}};
    root.dirs = {sprites};
    Put(relative, WriteContainer(LayOut(root)));
  }

  std::vector<std::string> m_loads;
  std::vector<std::unique_ptr<CLoadProbe>> m_probes;
  std::unique_ptr<CRPLoadMan> m_loadMan;
  std::unique_ptr<CRPBigFile> m_bigFile;
  std::unique_ptr<CRPResourceManager> m_resources;
};

TEST_F(CLoadingTest, PendingLoadsRunInContainerOrderOncePerTick) {
  PutSpriteContainer();
  OpenBigFile("Q:\\MAIN.BIG", -1);
  ASSERT_FALSE(CurrentFileSystem().IsPassThrough());
  // Five probes: three stored files (b named in lower case), one outside file and one with no load
  // name.
  for (auto [name, file] : {std::pair{"a", "SPRITES\\A.SPR"}, {"b", "sprites\\b.spr"}, {"c", "SPRITES\\C.SPR"},
                            {"out", "SPRITES\\OUT.SPR"}, {"none", ""}})
    m_loadMan->Request(Probe(name, file));
  // Repeat requests and null are not queued, so five stay pending.
  m_loadMan->Request(m_probes[0].get());  // asked twice, loaded once
  m_loadMan->Request(nullptr);
  EXPECT_TRUE(m_loads.empty()) << "nothing loads before the tick";
  EXPECT_EQ(m_loadMan->PendingCount(), 5u);
  // One tick loads everything pending. Outside and nameless entries come first in request order,
  // then stored ones by offset: b at 100, c at 500, a at 900.
  UpdateLoadManager();
  EXPECT_EQ(m_loads, (std::vector<std::string>{"out", "none", "b", "c", "a"}))
      << "redirected and nameless files first, then by offset 100, 500, 900";
  m_loads.clear();
  UpdateLoadManager();
  EXPECT_TRUE(m_loads.empty()) << "the pending list was emptied";

  // Without a container the request order is kept.
  Send(CRPBigFile::kMsgClose, kIdBigFile);
  ASSERT_TRUE(CurrentFileSystem().IsPassThrough());
  for (int i : {0, 1, 2}) m_loadMan->Request(m_probes[i].get());
  UpdateLoadManager();
  EXPECT_EQ(m_loads, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(CLoadingTest, DisableLoadsAtOnceAndEnableQueuesAgain) {
  EXPECT_FALSE(m_loadMan->IsImmediate());
  // DISABLE switches to immediate mode, where Request loads the object before returning.
  Send(CRPLoadMan::kMsgDisable, kIdLoadMan);
  ASSERT_TRUE(m_loadMan->IsImmediate());
  m_loadMan->Request(Probe("a", "A.SPR"));
  EXPECT_EQ(m_loads, std::vector<std::string>{"a"}) << "loaded inside the request (the object's Init)";
  // Only kMsgDisable and kMsgEnable change the manager; m_active stays 1.
  Send(kMsgDeactivate, kIdLoadMan);  // other ids are ignored
  EXPECT_EQ(m_loadMan->m_active, 1);
  // ENABLE restores queuing, so b waits for the next tick.
  Send(CRPLoadMan::kMsgEnable, kIdLoadMan);
  m_loadMan->Request(Probe("b", "B.SPR"));
  EXPECT_EQ(m_loads.size(), 1u);
  UpdateLoadManager();
  EXPECT_EQ(m_loads, (std::vector<std::string>{"a", "b"}));
}

TEST_F(CLoadingTest, ObjectsGoneBeforeTheirLoadAreDropped) {
  PutSpriteContainer();
  OpenBigFile("Q:\\MAIN.BIG", -1);
  CLoadProbe* a = Probe("a", "SPRITES\\A.SPR");
  CLoadProbe* b = Probe("b", "SPRITES\\B.SPR");
  CLoadProbe* c = Probe("c", "SPRITES\\C.SPR");
  for (CLoadProbe* p : {a, b, c}) m_loadMan->Request(p);
  // b's probe is destroyed after its request; the tick must not call it.
  m_probes[1].reset();  // b is killed in the same tick
  // A load that deletes an object whose turn has not come yet.
  c->m_onLoad = [this] { m_probes[0].reset(); };
  UpdateLoadManager();
  EXPECT_EQ(m_loads, std::vector<std::string>{"c"});
}

TEST_F(CLoadingTest, RequestsDuringAPassWaitForTheNext) {
  CLoadProbe* first = Probe("first", "ONE");
  CLoadProbe* late = Probe("late", "TWO");
  // The request made inside first's load lands in the pending list. The nested Update runs
  // nothing, so late waits for the next top-level Update.
  first->m_onLoad = [this, late] {
    m_loadMan->Request(late);
    m_loadMan->Update();  // a read's chunk callback coming back: nothing happens
  };
  m_loadMan->Request(first);
  m_loadMan->Update();
  EXPECT_EQ(m_loads, std::vector<std::string>{"first"});
  EXPECT_EQ(m_loadMan->PendingCount(), 1u);
  m_loadMan->Update();
  EXPECT_EQ(m_loads, (std::vector<std::string>{"first", "late"}));
}

TEST_F(CLoadingTest, AScriptOpensAContainerAndReadsResourcesFromIt) {
  // A sprite file with two resources, BTN1 of 700 bytes and BTN2 of 20, stored as PICS\BTN.PNG.
  const std::string sprt = SprtFile({{"BTN1", Pattern(700, 1)}, {"BTN2", Pattern(20, 2)}});
  FixtureDir root{"", {{"README.TXT", "hello"}}, {}};
  FixtureDir pics{"PICS", {{"BTN.PNG", sprt}}, {}};
  root.dirs = {pics};
  Put("DATA/MAIN.BIG", WriteContainer(LayOut(root)));

  OpenBigFile("Q:\\DATA\\MAIN.BIG", 64);
  CFileSystem& fs = CurrentFileSystem();
  ASSERT_FALSE(fs.IsPassThrough());
  EXPECT_TRUE(m_bigFile->HasOpened());
  EXPECT_EQ(fs.GetChunkSize(), 64);
  // With a chunk size set, the file system reads in pieces and calls BigFileChunkCallback between
  // them.
  EXPECT_EQ(fs.GetChunkCallback(), &BigFileChunkCallback);

  auto sound = std::make_unique<CSoundProbe>();
  m_registry.RegisterTopLevel(sound.get());
  m_registry.AddToUpdateList(sound.get());
  // The resource file is opened by a lowercase name, and BTN1 is preloaded from it through the
  // container.
  Send(CRPResourceManager::kMsgOpenResFile, kIdResourceManager, RPValue::MakeText("pics\\btn.png"));
  Send(CRPResourceManager::kMsgPreload, kIdResourceManager, RPValue::MakeText("BTN1"),
       RPValue::MakeText("PICS\\BTN.PNG"));
  ASSERT_EQ(m_resources->ResourceCount(), 1);
  const CResInMemory* btn = m_resources->Resource(0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(btn->GetData()), btn->GetSize()), Pattern(700, 1));
  EXPECT_TRUE(m_sink.boxes.empty());
  // At least 700 / 64 = 10 updates: the read goes in 64-byte pieces with calls between them. Every
  // update must have come from the callback.
  EXPECT_GE(sound->m_updates, 700 / 64) << "sound kept playing between the pieces";
  EXPECT_EQ(sound->m_fromCallback, sound->m_updates);
  // The running flag is cleared once the read ends.
  EXPECT_FALSE(IsChunkCallbackRunning());

  Send(CRPBigFile::kMsgClose, kIdBigFile);
  EXPECT_TRUE(CurrentFileSystem().IsPassThrough());
  // Closing keeps the same file system current but in pass-through. README.TXT exists only inside
  // the container, so it can no longer be read.
  EXPECT_EQ(&CurrentFileSystem(), &fs) << "it stays current, in pass-through";
  EXPECT_EQ(ReadAll("README.TXT"), std::nullopt);
  m_registry.RemoveFromUpdateList(sound.get());
}

TEST_F(CLoadingTest, AMissingContainerEndsTheProgram) {
  PutSpriteContainer();
  OpenBigFile("Q:\\MAIN.BIG", -1);
  ProgramSettings().windowTitle = "Corvane Demo";
  // Opening a missing container while another is open shows one OK box and requests exit code 1.
  // The earlier container is closed too.
  OpenBigFile("Q:\\NONE.BIG", -1);
  ASSERT_EQ(m_sink.boxes.size(), 1u);
  // The box text includes the window title; the caption "Attention" and the OK type are fixed.
  EXPECT_EQ(m_sink.boxes[0].text, "Veuillez ins\xE9rer le CD de Corvane Demo et relancer l'application.");
  EXPECT_EQ(m_sink.boxes[0].caption, "Attention");
  EXPECT_EQ(m_sink.boxes[0].type, kMbOk);
  EXPECT_EQ(m_terminator.exitCodes, std::vector<int32_t>{1});
  EXPECT_TRUE(CurrentFileSystem().IsPassThrough()) << "the container before it is gone";

  // Without a title the box names none; a damaged container ends it too.
  CRPErrorManager::SetTerminator(&m_terminator);  // clears the quit mark
  ProgramSettings().windowTitle.reset();
  m_sink.boxes.clear();
  // Four bytes "RIFF" alone count as damaged. The same box appears, with nothing between the two
  // spaces where the title went.
  Put("BAD.BIG", "RIFF");
  OpenBigFile("Q:\\BAD.BIG", -1);
  ASSERT_EQ(m_sink.boxes.size(), 1u);
  EXPECT_EQ(m_sink.boxes[0].text, "Veuillez ins\xE9rer le CD de  et relancer l'application.");
  EXPECT_EQ(m_terminator.exitCodes, (std::vector<int32_t>{1, 1}));
}

TEST_F(CLoadingTest, AnEmptyNameOnlySetsTheChunkReading) {
  FixtureDir root{"", {{"BIG.WAV", Pattern(100000, 6)}}, {}};
  Put("MAIN.BIG", WriteContainer(LayOut(root)));
  // Called directly with -1, so the container opens without piecewise reading.
  m_bigFile->OpenBigFile("Q:\\MAIN.BIG", -1);
  auto sound = std::make_unique<CSoundProbe>();
  m_registry.RegisterTopLevel(sound.get());
  m_registry.AddToUpdateList(sound.get());
  CProbe* other = AddProbe("zone", 40);
  m_registry.AddToUpdateList(other);

  EXPECT_EQ(ReadAll("BIG.WAV"), Pattern(100000, 6));
  EXPECT_EQ(sound->m_updates, 0) << "no chunk size yet";
  auto script = std::make_unique<CRPBigFile>();
  // An empty name opens nothing and only sets the chunk size for the current file system, so
  // HasOpened stays false.
  script->OpenBigFile("", 32768);
  EXPECT_FALSE(script->HasOpened());
  EXPECT_FALSE(CurrentFileSystem().IsPassThrough()) << "the container stays";
  EXPECT_EQ(ReadAll("BIG.WAV"), Pattern(100000, 6));
  // 100000 bytes at 32768 are three full pieces (98304 bytes) and 1696 left over, so four pieces
  // and three callbacks.
  EXPECT_EQ(sound->m_updates, 3) << "four pieces of at most 32768 bytes, three calls between them";
  EXPECT_EQ(sound->m_fromCallback, 3);
  // The zone probe, id 40, is on the update list but is not a sound object, so the callback skips
  // it.
  EXPECT_EQ(other->m_updates, 0) << "only sound objects are updated";
  // Destroying an object that opened nothing leaves the container open.
  script.reset();
  EXPECT_FALSE(CurrentFileSystem().IsPassThrough()) << "it opened nothing, so it closes nothing";
  m_registry.RemoveFromUpdateList(sound.get());
}

TEST_F(CLoadingTest, TheSeparateIndexLiesInTheInstallFolder) {
  struct Case {
    std::optional<std::string> folder;
    const char* container;
    std::optional<std::string> index;
  };
  // The index name is the install folder plus one backslash, added only if missing, plus the
  // container's file name with its last three characters replaced by FAT. So MAIN.BIG gives
  // MAIN.FAT and SOUND gives SOFAT. A name shorter than three characters, or an empty or unset
  // folder, gives none.
  const Case cases[] = {
      {"C:\\Game", "D:\\DATA\\MAIN.BIG", "C:\\Game\\MAIN.FAT"},
      {"C:\\Game\\", "MAIN.BIG", "C:\\Game\\MAIN.FAT"},
      {"C:\\Game", "D:\\DATA\\SOUND", "C:\\Game\\SOFAT"},
      {"C:\\Game", "D:\\DATA\\AB", std::nullopt},
      {"C:\\Game", "D:\\DATA\\", std::nullopt},
      {"", "MAIN.BIG", std::nullopt},
      {std::nullopt, "MAIN.BIG", std::nullopt},
  };
  for (const Case& c : cases) {
    ProgramSettings().installFolder = c.folder;
    EXPECT_EQ(CRPBigFile::IndexFileName(c.container), c.index) << c.container;
  }

  // With the install folder known, the index file found there is used; when
  // it is missing, the container's own index.
  ContainerTables t = LayOut(StandardTree());
  // MAIN.BIG carries only data, with its index in the install folder; SELF.BIG carries both.
  Put("CD/MAIN.BIG", WriteDataFile(t));
  Put("INSTALL/MAIN.FAT", WriteIndexFile(t));
  Put("CD/SELF.BIG", WriteContainer(t));
  ProgramSettings().installFolder = "Q:\\INSTALL";
  OpenBigFile("Q:\\CD\\MAIN.BIG", -1);
  EXPECT_EQ(ReadAll("PICS\\LOGO.BMP"), Pattern(200, 3));
  // There is no SELF.FAT in the install folder, so the container's own index is used.
  OpenBigFile("Q:\\CD\\SELF.BIG", -1);
  EXPECT_EQ(ReadAll("PICS\\LOGO.BMP"), Pattern(200, 3));
  EXPECT_TRUE(m_sink.boxes.empty());
  // A data file without an index of either kind is refused.
  std::filesystem::remove(m_root + "/INSTALL/MAIN.FAT");
  OpenBigFile("Q:\\CD\\MAIN.BIG", -1);
  EXPECT_EQ(m_sink.boxes.size(), 1u);
  EXPECT_EQ(m_terminator.exitCodes, std::vector<int32_t>{1});
}

TEST_F(CLoadingTest, EachBigFileObjectClosesOnlyTheContainerItOpened) {
  PutSpriteContainer("ONE.BIG");
  PutSpriteContainer("TWO.BIG");
  auto first = std::make_unique<CRPBigFile>();
  auto second = std::make_unique<CRPBigFile>();
  first->OpenBigFile("Q:\\ONE.BIG", -1);
  // early is opened from ONE.BIG before TWO.BIG replaces it as the current container.
  std::unique_ptr<CDataFile> early = CurrentFileSystem().OpenFile("SPRITES\\C.SPR");
  ASSERT_NE(early, nullptr);
  second->OpenBigFile("Q:\\TWO.BIG", -1);
  CFileSystem* two = &CurrentFileSystem();
  char byte = 0;
  EXPECT_EQ(early->Read(&byte, 1), 1u) << "a file of the replaced container still reads";
  EXPECT_EQ(byte, 'c');
  // Destroying first leaves TWO.BIG current, because first did not open it.
  first.reset();
  EXPECT_EQ(&CurrentFileSystem(), two);
  EXPECT_FALSE(CurrentFileSystem().IsPassThrough());
  // When the object that opened the current container is destroyed, the start-up pass-through
  // returns with chunk size -1.
  second.reset();
  EXPECT_TRUE(CurrentFileSystem().IsPassThrough());
  EXPECT_EQ(CurrentFileSystem().GetChunkSize(), -1) << "the start-up pass-through";
}

TEST_F(CLoadingTest, BigFileObjectsComeFromTheirFactory) {
  CObjectFactoryList list;
  ASSERT_TRUE(list.Register(std::make_unique<CInterpRPBigFile>()));
  // The factory is found by the name BigFile. Its parameter block and template have the big-file
  // types, and the template is not locked.
  CInterpRPObject* factory = list.Find("BigFile");
  ASSERT_NE(factory, nullptr);
  std::unique_ptr<CRPObjectParam> block = factory->CreateParamBlock();
  ASSERT_NE(dynamic_cast<CRPBigFileParam*>(block.get()), nullptr);
  auto* bigFile = dynamic_cast<CRPBigFile*>(block->Template());
  ASSERT_NE(bigFile, nullptr);
  EXPECT_EQ(bigFile->m_kind, kKindBigFile);
  EXPECT_FALSE(bigFile->m_locked) << "only the program's own one is locked";
  EXPECT_EQ(m_bigFile->m_id, kIdBigFile);
  EXPECT_TRUE(m_bigFile->m_locked);
  EXPECT_EQ(m_loadMan->m_id, kIdLoadMan);
  EXPECT_EQ(m_loadMan->m_kind, kKindLoadMan);
  // m_right is only checked to be 0 for the load manager.
  EXPECT_EQ(m_loadMan->m_right, 0);
}

}  // namespace
