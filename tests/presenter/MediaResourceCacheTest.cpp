// The resource cache: SPRT resource files and single files loaded once and
// shared with reference counts, preloaded and purged, the boxes of the
// failures, damaged resource files, and the resource manager's messages.
#include "CRPResourceManager.h"
#include "MediaTestSupport.h"

using namespace media_test;

namespace {

// The two patterns have different lengths so that padding shows: the checks below expect a 40-byte
// resource to keep a padded size of 40, while a 33-byte one is padded to 36.
const std::string kBtn1 = Pattern(40, 1);
const std::string kBtn2 = Pattern(33, 2);

// Before each test the fixture writes two SPRT resource files on drive Q:. BTN.PNG holds three
// entries, one of them with no data. SPR.RLX reuses the name BTN1 with different bytes, so one
// resource name can be loaded from two files.
class CResourceCacheTest : public CMediaTest {
 public:
  CResourceCacheTest() {
    // NODATA is listed with size 0. Registering it shows a "not found" warning, and PreloadAll of
    // this file loads only the other two entries.
    Put("BTN.PNG", SprtFile({{"BTN1", kBtn1}, {"BTN2", kBtn2}, {"NODATA", ""}}));
    // BTN1 appears here with 12 bytes of seed 5, so a check can tell which file a BTN1 element was
    // served from.
    Put("SPR.RLX", SprtFile({{"BTN1", Pattern(12, 5)}, {"HEADER", Pattern(11, 6)}}));
  }
  // Gathers the texts of every box shown so far, so a failing check can print the first unexpected
  // box.
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const CShownBox& b : m_sink.boxes) texts.push_back(b.text);
    return texts;
  }
  // Copies exactly GetSize bytes from the element's block, or gives an empty string when the
  // element holds no data, so comparisons never read past the block.
  static std::string Bytes(const CResElem& e) {
    return e.GetData() ? std::string(reinterpret_cast<const char*>(e.GetData()), e.GetSize()) : std::string();
  }
  // A resource manager message with text parameters (none when null).
  static CMessageRecord Msg(int32_t id, const char* p1 = nullptr, const char* p2 = nullptr) {
    // Sender is the script manager and receiver is the resource manager in the top-level group; a
    // parameter left null becomes a default RPValue rather than an empty text.
    return CMessageRecord(id, kIdScriptManager, nullptr, kIdResourceManager, CReceiverGroup::TopLevel(), false,
                          p1 ? RPValue::MakeText(p1) : RPValue(), p2 ? RPValue::MakeText(p2) : RPValue());
  }
};

// Registrations that differ only in letter case reach one cached resource, and a resource is freed
// only when its reference count drops to zero, unless it was preloaded.
TEST_F(CResourceCacheTest, ElementsShareOneResourceUntilTheLastOneGoes) {
  CResourceManager manager;
  CResElem a, b, c;
  ASSERT_EQ(manager.Register(&a, "btn1", "Q:\\BTN.PNG"), 1);
  // Name and path differ from the first call only in case, yet no second resource is made: the
  // count stays 1 and the reference count becomes 2.
  ASSERT_EQ(manager.Register(&b, "BTN1", "q:\\btn.png"), 1);
  ASSERT_EQ(manager.ResourceCount(), 1);
  EXPECT_EQ(manager.Resource(0)->m_refCount, 2);
  EXPECT_EQ(a.GetData(), b.GetData()) << "one block, shared";
  EXPECT_EQ(Bytes(a), kBtn1);
  EXPECT_EQ(a.GetPaddedSize(), 40u);

  // A null file name falls back to the current resource file, which the earlier registrations of
  // Q:\BTN.PNG left open.
  ASSERT_EQ(manager.Register(&c, "BTN2", nullptr), 1) << "from the current resource file";
  // The element copies the spelling stored with the resource, not the spelling of the call.
  EXPECT_STREQ(c.GetResourceFile(), "Q:\\BTN.PNG") << "the element takes the resource's names";
  EXPECT_EQ(Bytes(c), kBtn2);
  EXPECT_EQ(c.GetPaddedSize(), 36u);
  EXPECT_EQ(manager.ResourceCount(), 2);

  // Unregister returns 1 for a registered element, but the shared resource stays while b still
  // holds a reference.
  EXPECT_EQ(manager.Unregister(&a), 1);
  EXPECT_EQ(manager.ResourceCount(), 2);
  EXPECT_EQ(manager.Resource(0)->m_refCount, 1);
  EXPECT_EQ(manager.Unregister(&b), 1);
  // Unregistering an element twice is harmless: the second call finds nothing and returns 0.
  EXPECT_EQ(manager.Unregister(&b), 0) << "no longer registered";
  // Only BTN2, still held by c, is left.
  EXPECT_EQ(manager.ResourceCount(), 1) << "freed by its last element";

  // A preloaded resource stays when its last element goes, until purged.
  ASSERT_NE(manager.Preload("BTN1", "Q:\\BTN.PNG"), nullptr);
  // FindLoaded gives the resource's index. New resources are appended, so BTN1 sits at 1 behind
  // BTN2 at 0, which is also why the preload mark is checked through Resource(1).
  ASSERT_EQ(manager.Register(&a, "BTN1", "Q:\\BTN.PNG"), 1);
  EXPECT_EQ(manager.Unregister(&a), 1);
  ASSERT_EQ(manager.FindLoaded("BTN1", "Q:\\BTN.PNG"), 1);
  // A purge of a resource in use clears the mark and leaves it to its last
  // element.
  ASSERT_EQ(manager.Register(&a, "BTN1", "Q:\\BTN.PNG"), 1);
  // PurgeOne frees nothing while an element holds the resource and returns 0, but it clears the
  // preload mark. Unregistering the last element then frees it, and FindLoaded reports -1.
  EXPECT_EQ(manager.PurgeOne("BTN1", "Q:\\BTN.PNG"), 0);
  EXPECT_FALSE(manager.Resource(1)->m_preloaded);
  EXPECT_EQ(manager.Unregister(&a), 1);
  EXPECT_EQ(manager.FindLoaded("BTN1", "Q:\\BTN.PNG"), -1);
  EXPECT_EQ(manager.Unregister(&c), 1);
  EXPECT_EQ(manager.ResourceCount(), 0);
  // gtest evaluates a streamed message only when the check fails, so front() runs only when at
  // least one box exists.
  EXPECT_TRUE(m_sink.boxes.empty()) << BoxTexts().front();
}

// A resource named SINGLE reads its whole file as one block, and the cache matches the path
// without regard to case.
TEST_F(CResourceCacheTest, SingleFilesAreReadWholeAndShared) {
  Put("PICS/ONE.PNG", Pattern(300, 8));
  Put("PICS/EMPTY.PNG", "");
  CResourceManager manager;
  CResElem a, b;
  ASSERT_EQ(manager.Register(&a, "SINGLE", "Q:\\PICS\\ONE.PNG"), 1);
  ASSERT_EQ(manager.Register(&b, "SINGLE", "q:\\pics\\one.png"), 1);
  EXPECT_EQ(manager.ResourceCount(), 1);
  EXPECT_EQ(Bytes(b), Pattern(300, 8));
  // Neither an empty file nor a missing one produces a resource; both return 0 and show no box.
  EXPECT_EQ(manager.Register(&a, "SINGLE", "Q:\\PICS\\EMPTY.PNG"), 0) << "an empty file has nothing to load";
  EXPECT_EQ(manager.Register(&a, "SINGLE", "Q:\\PICS\\NONE.PNG"), 0);
  EXPECT_TRUE(m_sink.boxes.empty());

  // Authoring paths are rewritten with the -DIR folder.
  NameSettings().authoringFolder = "PICS";
  NameSettings().dataDrive = 'Q';
  CResElem c;
  ASSERT_EQ(manager.Register(&c, "SINGLE", "c:\\gen\\one.png"), 1);
  EXPECT_EQ(Bytes(c), Pattern(300, 8));
  EXPECT_STREQ(c.GetResourceFile(), "c:\\gen\\one.png");

  // The resource count goes from 2 to 2. PreloadSingle of a file already loaded only marks it, and
  // c's resource is a separate entry keyed by its unmapped path.
  ASSERT_NE(manager.PreloadSingle("Q:\\PICS\\ONE.PNG"), nullptr);
  EXPECT_EQ(manager.ResourceCount(), 2);
  manager.Unregister(&a);
  manager.Unregister(&b);
  EXPECT_EQ(manager.ResourceCount(), 2) << "preloaded";
  // Once a and b are gone the preloaded file has no element left, so PurgeSingle frees it and
  // returns 1.
  EXPECT_EQ(manager.PurgeSingle("Q:\\PICS\\ONE.PNG"), 1);
  EXPECT_EQ(manager.ResourceCount(), 1);
  manager.Unregister(&c);
  EXPECT_EQ(manager.ResourceCount(), 0);
}

TEST_F(CResourceCacheTest, FailuresShowTheirBoxes) {
  Put("BAD.PNG", SprtFile({{"BTN1", kBtn1}}, "SPRU"));
  // The cut keeps the 6-byte header (4-byte signature plus 2-byte count) and 30 of the 50 table
  // bytes. That is the first 25-byte entry and 5 bytes of the second, so the entry table is
  // incomplete.
  Put("SHORT.PNG", SprtFile({{"BTN1", kBtn1}, {"BTN2", kBtn2}}).substr(0, 6 + 30));
  // Three bytes are shorter than the 6-byte header.
  Put("TINY.PNG", "SPR");
  // FAR claims 3 bytes at offset 5000, far past the end of the file. WRAP's offset 0xFFFFFFF0 plus
  // size 100 passes 2^32. OK is placed normally after them, so a damaged entry must not spoil its
  // neighbours.
  Put("PAST.PNG", SprtFile({{"FAR", "abc", 3, 5000}, {"WRAP", "abc", 0xFFFFFFF0u, 100}, {"OK", "fine"}}));
  // LONGNAME9 fills all nine name bytes with no zero byte, so name matching must stop at nine
  // bytes. A lookup of the first eight fails, and the entry after it still matches.
  Put("LONG.PNG", SprtFile({{"LONGNAME9", "nine"}, {"AFTER", "after"}}));
  struct Case {
    const char* what;
    const char* name;
    const char* file;
    const char* box;   // null: none
    uint32_t type;
  };
  // Problems inside a readable file show an exclamation warning; failures to open or to parse the
  // file show a plain OK box.
  const uint32_t warning = kMbOk | kMbIconExclamation;
  // A case with a null box must register the element and give it data; any other case must fail,
  // show exactly that one box and leave the cache empty.
  const Case cases[] = {
      {"missing file", "BTN1", "Q:\\NONE.PNG", "Can't open the file 'Q:\\NONE.PNG'", kMbOk},
      {"another signature", "BTN1", "Q:\\BAD.PNG", "Q:\\BAD.PNG : Unknown format", kMbOk},
      {"entry table cut short", "BTN1", "Q:\\SHORT.PNG", "Q:\\SHORT.PNG : Unknown format", kMbOk},
      {"no header", "BTN1", "Q:\\TINY.PNG", "Q:\\TINY.PNG : Unknown format", kMbOk},
      {"size 0", "NODATA", "Q:\\BTN.PNG", "Resource : NODATA  not found in Q:\\BTN.PNG", warning},
      {"not listed", "NOPE", "Q:\\BTN.PNG", "Resource : NOPE  not found in Q:\\BTN.PNG", warning},
      {"not listed, no file", "NOPE", nullptr, "Resource : NOPE  not found (Resource file not specified)", warning},
      {"data past the end", "FAR", "Q:\\PAST.PNG", "Failed to read data.", warning},
      {"range wrapping 32 bits", "WRAP", "Q:\\PAST.PNG", "Failed to read data.", warning},
      {"a good entry after them", "OK", "Q:\\PAST.PNG", nullptr, 0},
      {"nine characters, no zero", "LONGNAME9", "Q:\\LONG.PNG", nullptr, 0},
      {"eight of the nine", "LONGNAME", "Q:\\LONG.PNG", "Resource : LONGNAME  not found in Q:\\LONG.PNG", warning},
      {"the entry after it", "AFTER", "Q:\\LONG.PNG", nullptr, 0},
  };
  for (const Case& c : cases) {
    CResourceManager manager;
    // Each case gets a fresh manager with BTN.PNG current. Even so, the null-file case reports
    // that no file was specified rather than naming the current one.
    manager.OpenResFile("Q:\\BTN.PNG");  // a file is current before each case
    // Clears any box left from opening the current file, so only the box of the registration is
    // counted.
    m_sink.boxes.clear();
    CResElem element;
    const int32_t registered = manager.Register(&element, c.name, c.file);
    EXPECT_EQ(registered, c.box ? 0 : 1) << c.what;
    if (c.box == nullptr) {
      EXPECT_TRUE(m_sink.boxes.empty()) << c.what;
      EXPECT_GT(element.GetSize(), 0u) << c.what;
      continue;
    }
    ASSERT_EQ(m_sink.boxes.size(), 1u) << c.what;
    EXPECT_EQ(m_sink.boxes[0].text, c.box) << c.what;
    EXPECT_EQ(m_sink.boxes[0].caption, "Resource Manager") << c.what;
    EXPECT_EQ(m_sink.boxes[0].type, c.type) << c.what;
    EXPECT_EQ(manager.ResourceCount(), 0) << c.what;
  }
}

TEST_F(CResourceCacheTest, ANameInTwoLoadedFilesNeedsItsFile) {
  CResourceManager manager;
  CResElem a, b, c;
  ASSERT_EQ(manager.Register(&a, "BTN1", "Q:\\BTN.PNG"), 1);
  ASSERT_EQ(manager.Register(&b, "BTN1", "Q:\\SPR.RLX"), 1);
  EXPECT_EQ(Bytes(b), Pattern(12, 5));
  // BTN1 is loaded from two files, so a null file is ambiguous: the call returns 0 and shows a
  // warning that gives the count of matches.
  EXPECT_EQ(manager.Register(&c, "BTN1", nullptr), 0);
  ASSERT_EQ(m_sink.boxes.size(), 1u);
  EXPECT_EQ(m_sink.boxes[0].text, "Resource : BTN1  was found 2 times without specifying the ResFile name");
  EXPECT_EQ(m_sink.boxes[0].type, kMbOk | kMbIconExclamation);
  // Each element gives back exactly the resource it was given.
  EXPECT_EQ(manager.Unregister(&b), 1);
  EXPECT_EQ(manager.FindLoaded("BTN1", "Q:\\SPR.RLX"), -1);
  EXPECT_EQ(manager.FindLoaded("BTN1", "Q:\\BTN.PNG"), 0);
  EXPECT_EQ(manager.Unregister(&a), 1);
  EXPECT_EQ(manager.ResourceCount(), 0);
}

TEST_F(CResourceCacheTest, AResourceCutShortIsNotHandedOn) {
  // The file shrinks after its entry table was read: the read comes back
  // short, and the resource is not loaded as if it were whole.
  const std::string path = Put("CUT.PNG", SprtFile({{"BIG", Pattern(500, 4)}}));
  CResourceManager manager;
  ASSERT_EQ(manager.OpenResFile("Q:\\CUT.PNG"), 1);
  // The new size keeps the 6-byte header, the single 25-byte entry and 100 of the 500 data bytes,
  // so the table still promises more than the file holds.
  std::filesystem::resize_file(path, 6 + 25 + 100);
  CResElem element;
  EXPECT_EQ(manager.Register(&element, "BIG", nullptr), 0);
  EXPECT_EQ(manager.ResourceCount(), 0);
  ASSERT_EQ(m_sink.boxes.size(), 1u);
  EXPECT_EQ(m_sink.boxes[0].text, "Failed to read data.");

  // A single file cut the same way between its opening and its read.
  const std::string single = Put("ONE.PNG", Pattern(300, 8));
  CResElem reader;
  // Open returns the file size, 300.
  ASSERT_EQ(reader.Open("Q:\\ONE.PNG"), 300);
  std::filesystem::resize_file(single, 10);
  std::vector<uint8_t> buffer(300);
  // The file now holds only 10 bytes, and ReadData returns 0 rather than a partial count.
  EXPECT_EQ(reader.ReadData(buffer.data(), 300), 0);
}

TEST_F(CResourceCacheTest, PurgingEverythingKeepsOnlyWhatIsInUse) {
  Put("MORE.PNG", SprtFile({{"M1", "1"}, {"M2", "22"}, {"M3", "333"}}));
  CResourceManager manager;
  // PreloadAll returns the number of entries it loaded, here all three of MORE.PNG.
  EXPECT_EQ(manager.PreloadAll("Q:\\MORE.PNG"), 3);
  CResElem user;
  ASSERT_EQ(manager.Register(&user, "BTN2", "Q:\\BTN.PNG"), 1);
  // A null file means the current file, BTN.PNG, so the preload marks the BTN2 resource already
  // held by user. The count is 3 + 1 = 4.
  ASSERT_NE(manager.Preload("BTN2", nullptr), nullptr);
  EXPECT_EQ(manager.ResourceCount(), 4);
  // PurgeAllResources frees the three unused preloads and returns 3. The one in use stays, with
  // its mark cleared.
  EXPECT_EQ(manager.PurgeAllResources(), 3);
  ASSERT_EQ(manager.ResourceCount(), 1);
  EXPECT_FALSE(manager.Resource(0)->m_preloaded);
  EXPECT_EQ(manager.Unregister(&user), 1);
  EXPECT_EQ(manager.ResourceCount(), 0) << "the mark was cleared, so the last element frees it";

  EXPECT_EQ(manager.PreloadAll("Q:\\MORE.PNG"), 3);
  EXPECT_EQ(manager.PurgeAll("Q:\\MORE.PNG"), 3);
  // A missing file loads nothing and returns 0.
  EXPECT_EQ(manager.PreloadAll("Q:\\NONE.PNG"), 0);
}

TEST_F(CResourceCacheTest, TheManagerObjectActsOnItsMessages) {
  CRPResourceManager manager;
  // A new manager object carries the resource manager's kind and id and starts locked.
  EXPECT_EQ(manager.m_kind, kKindResourceManager);
  EXPECT_EQ(manager.m_id, kIdResourceManager);
  EXPECT_TRUE(manager.m_locked);

  manager.ReceiveMessage(Msg(CRPResourceManager::kMsgPreloadAll, "Q:\\BTN.PNG"));
  // The NODATA entry of size 0 is skipped with one warning box, which is cleared before the next
  // step.
  EXPECT_EQ(manager.ResourceCount(), 2) << "the entry of size 0 is not loaded";
  ASSERT_EQ(m_sink.boxes.size(), 1u);
  m_sink.boxes.clear();
  manager.ReceiveMessage(Msg(CRPResourceManager::kMsgPurgeAll, "Q:\\BTN.PNG"));
  EXPECT_EQ(manager.ResourceCount(), 0);
  manager.ReceiveMessage(Msg(CRPResourceManager::kMsgPreload, "HEADER", "Q:\\SPR.RLX"));
  EXPECT_EQ(manager.ResourceCount(), 1);
  // Preloading with a file name makes that file current.
  EXPECT_STREQ(manager.CurrentFileName(), "Q:\\SPR.RLX");
  manager.ReceiveMessage(Msg(CRPResourceManager::kMsgPurge, "HEADER", "Q:\\SPR.RLX"));
  EXPECT_EQ(manager.ResourceCount(), 0);
  Put("ONE.PNG", "single");
  manager.ReceiveMessage(Msg(CRPResourceManager::kMsgPreloadSingle, "Q:\\ONE.PNG"));
  // A preloaded single file is found under the name SINGLE, at index 0 because the cache was
  // empty.
  EXPECT_EQ(manager.FindLoaded("SINGLE", "Q:\\ONE.PNG"), 0);
  manager.ReceiveMessage(Msg(CRPResourceManager::kMsgPurgeSingle, "Q:\\ONE.PNG"));
  EXPECT_EQ(manager.ResourceCount(), 0);

  // A text parameter that is missing or empty makes the message do nothing.
  manager.ReceiveMessage(Msg(CRPResourceManager::kMsgPreload, "HEADER", ""));
  manager.ReceiveMessage(Msg(CRPResourceManager::kMsgPreload, "", "Q:\\SPR.RLX"));
  manager.ReceiveMessage(Msg(CRPResourceManager::kMsgPreloadAll, ""));
  EXPECT_EQ(manager.ResourceCount(), 0);
  EXPECT_TRUE(m_sink.boxes.empty());

  manager.ReceiveMessage(Msg(CRPResourceManager::kMsgSetDefaultResFile, "DEFAULT.PNG"));
  EXPECT_EQ(manager.DefaultResFile(), "DEFAULT.PNG");
  // Message 206 changes nothing, and the message that follows it must not deactivate the object.
  manager.ReceiveMessage(Msg(206, "Q:\\BTN.PNG"));  // SET_BUFFERSIZE: ignored
  manager.ReceiveMessage(Msg(kMsgDeactivate));     // the base handler is not called
  EXPECT_EQ(manager.m_active, 1);

  // PAUSE unlocks every block, RESUME locks them again; an element that
  // registers meanwhile still gets its bytes.
  manager.ReceiveMessage(Msg(CRPResourceManager::kMsgPreload, "BTN1", "Q:\\BTN.PNG"));
  ASSERT_EQ(manager.ResourceCount(), 1);
  // While paused, the manager's block for BTN1 gives no data pointer.
  manager.ReceiveMessage(Msg(kMsgPause));
  EXPECT_TRUE(manager.IsUnlocked());
  EXPECT_EQ(manager.Resource(0)->GetData(), nullptr);
  CResElem element;
  // A registration during the pause still hands the element its bytes, and the resource is
  // unlocked again afterwards.
  ASSERT_EQ(manager.Register(&element, "BTN1", "Q:\\BTN.PNG"), 1);
  EXPECT_EQ(Bytes(element), kBtn1);
  EXPECT_EQ(manager.Resource(0)->GetData(), nullptr) << "unlocked again after the hand-over";
  manager.ReceiveMessage(Msg(kMsgResume));
  EXPECT_FALSE(manager.IsUnlocked());
  // After RESUME the resource and the element point at the same block.
  EXPECT_EQ(manager.Resource(0)->GetData(), element.GetData());
  manager.ReceiveMessage(Msg(CRPResourceManager::kMsgPurgeAllResources));
  EXPECT_EQ(manager.ResourceCount(), 1) << "in use";
  manager.Unregister(&element);
}

TEST_F(CResourceCacheTest, OpeningTheCurrentFileAgainDoesNotReopenIt) {
  CRPResourceManager manager;
  const std::string path = m_root + "/BTN.PNG";
  manager.ReceiveMessage(Msg(CRPResourceManager::kMsgOpenResFile, "Q:\\BTN.PNG"));
  // BTN.PNG lists three entries, NODATA included.
  ASSERT_EQ(manager.Entries().size(), 3u);
  // With the file deleted, a second open of the same name (in another case) must not touch the
  // disk, or a "Can't open" box would appear.
  std::filesystem::remove(path);
  manager.ReceiveMessage(Msg(CRPResourceManager::kMsgOpenResFile, "q:\\btn.png"));
  EXPECT_EQ(manager.Entries().size(), 3u);
  EXPECT_TRUE(m_sink.boxes.empty()) << "not opened again";
  // CLOSE_RESFILE clears the current name, so the next open goes to the disk and fails on the
  // deleted file.
  manager.ReceiveMessage(Msg(CRPResourceManager::kMsgCloseResFile));
  EXPECT_EQ(manager.CurrentFileName(), nullptr);
  manager.ReceiveMessage(Msg(CRPResourceManager::kMsgOpenResFile, "Q:\\BTN.PNG"));
  ASSERT_EQ(m_sink.boxes.size(), 1u);
  EXPECT_EQ(m_sink.boxes[0].text, "Can't open the file 'Q:\\BTN.PNG'");

  // Names are mapped before they are opened: the authoring rewrite, then
  // the long/short name table.
  Put("MEDIA/BTN.PNG", SprtFile({{"BTN1", kBtn1}}));
  NameSettings().authoringFolder = "MEDIA";
  NameSettings().dataDrive = 'Q';
  // The current name stays as written. The mapped name takes the data drive and authoring folder
  // and keeps the file part in its original case.
  EXPECT_EQ(manager.OpenResFile("c:\\gen\\btn.png"), 1);
  EXPECT_STREQ(manager.CurrentFileName(), "c:\\gen\\btn.png");
  EXPECT_STREQ(manager.MappedFileName(), "Q:\\MEDIA\\btn.png");
  // The long name maps to the same file as the current mapped name, so it counts as already open
  // and the current name stays unchanged.
  LongShortTable().Insert("Q:\\Long Picture Name.png", "Q:\\MEDIA\\BTN.PNG");
  EXPECT_EQ(manager.OpenResFile("Q:\\Long Picture Name.png"), 1);
  EXPECT_STREQ(manager.CurrentFileName(), "c:\\gen\\btn.png") << "the same file, mapped: not reopened";
  // The long/short table is global, so it is emptied before the next test.
  LongShortTable().Free();
}

}  // namespace
