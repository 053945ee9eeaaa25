// Box texts from the string table, bounded formatting, the quit modes through
// the exit hook, value type names and the parameter type error.
#include "MessageFormat.h"
#include "RPTestSupport.h"
#include "StringTable.h"
#include "ValueTypes.h"

namespace {
// Pairs a string table id with the exact text LoadRPString must return; the French texts write
// Latin-1 bytes as hex escapes, split from the following letter because a letter such as e would
// otherwise be read as part of the escape.
struct TextCase {
  uint32_t id;
  const char* text;
};

// Each id must load its literal text; ids with no text, such as 2 and 99999, are expected to load
// as an empty string.
TEST(StringTableTest, TextsStandAsTheProgramShowsThem) {
  const TextCase cases[] = {
      {kStrCantOpenFile, "Can't open the file '%s'"},
      {kStrNoAssociatedAppFrench,
       "Il n'y a pas d'application associ\xE9" "e aux fichiers portant l'extension '%s'"},
      {kStrSoundCardProblem, "Probl\xE8" "me de carte son\n\nVoulez-vous continuer ?"},
      {kStrErreur, "Erreur"},
      {kStrTitle, "Corvane"},
      {kStrSoundDeviceBusy, "Sound device not open !\nIt is used by another application.\nPlease retry or cancel."},
      {kStrCantAllocate, "Can't allocate %ui bytes"},
      {kStrResourceFoundTwice, "Resource : %s  was found %i times without specifying the ResFile name"},
      {kStrTwoLines, " %s \n %s"},
      {kStrActionNotFound, "Action not found (%d,%d)"},
      {kStrNbParametersError, "Nb parameters error"},
      {kStrPathNotFoundFrench, "Le chemin '%s' n'a pas \xE9t\xE9 trouv\xE9."},
      {2, ""},  // not shown by this program: not provided
      {99999, ""},
  };
  // The id is streamed into the failure message so a mismatch names the entry that failed.
  for (const TextCase& c : cases) EXPECT_EQ(LoadRPString(c.id), c.text) << "id " << c.id;
}

struct FormatCase {
  const char* format;
  std::vector<CFormatArg> args;
  const char* expected;
};

// The cases fix the placeholder rules. "%ui" prints the number and then a literal i. Width,
// left-justify, zero-pad and precision act as in printf. "%%" gives one percent, an unknown
// conversion prints its letter, and a trailing lone percent is dropped. A missing argument prints
// nothing, a null text prints "(null)", and a text given to %d prints 0.
TEST(MessageFormatTest, PlaceholdersFollowThePlatformRules) {
  const FormatCase cases[] = {
      {"Action not found (%d,%d)", {5, 0x4001}, "Action not found (5,16385)"},
      {"Can't allocate %ui bytes", {4096u}, "Can't allocate 4096i bytes"},
      {"%i times", {-3}, "-3 times"},
      {"[%5d|%-5d|%05d]", {42, 42, -42}, "[   42|42   |-0042]"},
      {"%x %X %#x %08X", {255, 255, 255, 0xBEEF}, "ff FF 0xff 0000BEEF"},
      {"%lu %ld %hd", {7u, -7, 3}, "7 -7 3"},
      {"[%.3s] [%6s] [%-4s]", {"abcdef", "ab", "ab"}, "[abc] [    ab] [ab  ]"},
      {"%c%c", {'o', 'k'}, "ok"},
      {"100%%", {}, "100%"},
      {"%s and %s", {"one"}, "one and "},        // a missing argument prints nothing
      {"%d / %s", {"text", 12}, "0 / 12"},       // mismatched arguments stay harmless
      {"%s", {static_cast<const char*>(nullptr)}, "(null)"},
      {"%q", {}, "q"},
      {"end%", {}, "end"},
  };
  // None of these outputs reaches the bound of 255, so only placeholder handling is tested here.
  for (const FormatCase& c : cases)
    EXPECT_EQ(FormatBounded(c.format, c.args, 255), c.expected) << c.format;
}

// Script text is passed only as an argument, never as the format, so its own percent signs come
// out verbatim instead of being parsed.
TEST(MessageFormatTest, ScriptTextIsOnlyEverAnArgumentAndIsCutToTheBound) {
  std::string scriptText = "%s%n%d%x";
  CFormatArg args[] = {scriptText};
  EXPECT_EQ(FormatBounded("Path %s not found", args, 255), "Path %s%n%d%x not found");

  // The 21-character prefix, 259 path characters and the closing quote would make 281 characters,
  // so the result must be cut to exactly 255 with the prefix kept.
  std::string longPath(259, 'p');
  CFormatArg pathArg[] = {longPath};
  std::string text = FormatBounded("Can't open the file '%s'", pathArg, 255);
  EXPECT_EQ(text.size(), 255u);
  EXPECT_EQ(text.substr(0, 21), "Can't open the file '");
  // A huge field width is held to the bound: with a bound of 10 the output is nine pad spaces and
  // the digit.
  EXPECT_EQ(FormatBounded("%999999999d", std::vector<CFormatArg>{1}, 10), std::string(9, ' ') + "1");
}

// Each "\n" becomes "\r\n", and the bound counts output characters, so an expanded pair takes two.
TEST(MessageFormatTest, LineFeedsBecomeCrLfWithinTheBound) {
  EXPECT_EQ(ExpandLineFeeds("a\nb\n", 255), "a\r\nb\r\n");
  // With a bound of 3, "ab" uses two characters and CR LF would need a fourth, so the pair is
  // dropped rather than split and nothing after it is written.
  EXPECT_EQ(ExpandLineFeeds("ab\ncd", 3), "ab") << "a pair that does not fit is left out whole";
  EXPECT_EQ(ExpandLineFeeds("ab\ncd", 4), "ab\r\n");
  EXPECT_EQ(ExpandLineFeeds(std::string(300, 'x'), 255).size(), 255u);
}

// ShowMessage loads the format by id, fills it with the argument texts, expands line feeds, loads
// the caption by its own id and returns the sink's answer.
TEST_F(CPresenterTest, ShowMessageFormatsTheTextAndLoadsTheCaption) {
  m_sink.answer = kIdNo;
  int32_t answer = CRPErrorManager::ShowMessage(kMbYesNo, kStrTwoLines, kStrVariableError,
                                                {"Score -> 3", "CGenArray::SetVal: Index out of range"});
  EXPECT_EQ(answer, kIdNo);
  ASSERT_EQ(m_sink.boxes.size(), 1u);
  // kStrTwoLines is " %s \n %s", so the two arguments end up on lines joined by CR LF.
  EXPECT_EQ(m_sink.boxes[0].text, " Score -> 3 \r\n CGenArray::SetVal: Index out of range");
  EXPECT_EQ(m_sink.boxes[0].caption, "Variable error");
  EXPECT_EQ(m_sink.boxes[0].type, kMbYesNo);

  std::string path(300, 'q');
  CRPErrorManager::ShowMessage(kMbOk | kMbIconExclamation, kStrSoundDeviceBusy, kStrAttention);
  // A 300-character path pushes the filled text past 255, so the shown text is cut to exactly that
  // length.
  CRPErrorManager::ShowMessage(kMbOk, kStrCantOpenFile, kStrErreur, {path});
  EXPECT_EQ(m_sink.boxes[1].text,
            "Sound device not open !\r\nIt is used by another application.\r\nPlease retry or cancel.");
  EXPECT_EQ(m_sink.boxes[2].text.size(), 255u);
  EXPECT_EQ(m_sink.boxes[2].caption, "Erreur");
}

// A freshly built error manager already has its fixed kind and id, is locked and has active set to
// 1.
TEST(ErrorManagerTest, IsALockedActiveSystemObject) {
  CRPErrorManager manager;
  EXPECT_EQ(manager.m_kind, kKindErrorManager);
  EXPECT_EQ(manager.m_id, kIdErrorManager);
  EXPECT_TRUE(manager.m_locked);
  EXPECT_EQ(manager.m_active, 1);
}

// Quit finds the script manager by id and kind together; this probe has the id but the zone kind,
// so neither mode has any effect.
TEST_F(CPresenterTest, QuitDoesNothingBeforeTheScriptManagerExists) {
  AddProbe("not the manager", kIdScriptManager, true, kKindZone);
  QuitApplication(0);
  QuitApplication(1);
  EXPECT_TRUE(m_terminator.exitCodes.empty());
  EXPECT_EQ(m_terminator.destroysPosted, 0);
  EXPECT_FALSE(CRPErrorManager::IsQuitting());
}

// Mode 0 releases the clip once and exits through the hook with code 1. Once IsQuitting is set,
// later calls of either mode change nothing.
TEST_F(CPresenterTest, QuitModeZeroEndsWithCodeOneAndASecondQuitDoesNothing) {
  AddProbe("manager", kIdScriptManager, true, kKindScriptManager);
  QuitApplication(0);
  EXPECT_EQ(m_terminator.exitCodes, std::vector<int32_t>{1});
  EXPECT_EQ(m_terminator.clipReleases, 1);
  EXPECT_TRUE(CRPErrorManager::IsQuitting());
  QuitApplication(0);
  QuitApplication(1);
  EXPECT_EQ(m_terminator.exitCodes.size(), 1u);
  EXPECT_EQ(m_terminator.destroysPosted, 0);
  EXPECT_EQ(m_terminator.clipReleases, 1);
}

// Mode 1 posts a destroy instead of exiting; the repeat call is ignored, so exactly one destroy is
// posted.
TEST_F(CPresenterTest, QuitModeOnePostsDestroyOnce) {
  AddProbe("manager", kIdScriptManager, true, kKindScriptManager);
  QuitApplication(1);
  QuitApplication(1);
  EXPECT_EQ(m_terminator.destroysPosted, 1);
  EXPECT_TRUE(m_terminator.exitCodes.empty());
}

// With the hook cleared, mode 0 ends the process itself with code 1; the std::exit(5) would change
// the observed code if control ever came back.
TEST(QuitDeathTest, WithoutAHookModeZeroEndsTheProcessWithCodeOne) {
  // The threadsafe style re-runs the test binary, so the statement runs in a fresh process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        CRPRegistry registry;
        CProbe manager("manager", nullptr, kKindScriptManager);
        manager.m_id = kIdScriptManager;
        manager.m_locked = true;
        registry.RegisterTopLevel(&manager);
        CRPErrorManager::SetTerminator(nullptr);
        QuitApplication(0);
        std::exit(5);  // not reached
      },
      ::testing::ExitedWithCode(1), "");
}

// Each code below kTypeCount indexes this list in order; codes 14, 20 and 0xFFFF fall back to
// "Unknown type".
TEST(ValueTypesTest, NamesOfTheTypeCodes) {
  const char* names[] = {"Char",     "String",   "Short", "Long",     "Bool",      "CharList", "StringList",
                         "ShortList", "LongList", "BoolList", "Rect", "RectList", "ParamList", "Var name"};
  for (uint32_t code = 0; code < kTypeCount; ++code) EXPECT_STREQ(ValueTypeName(code), names[code]);
  EXPECT_STREQ(ValueTypeName(14), "Unknown type");
  EXPECT_STREQ(ValueTypeName(20), "Unknown type");
  EXPECT_STREQ(ValueTypeName(0xFFFF), "Unknown type");
}

// ParamTypeError shows the two type names, the context and the mismatch line, then quits in mode
// 0, which exits with code 1 through the hook.
TEST_F(CPresenterTest, ParamTypeErrorShowsItsTextThenQuitsWithCodeOne) {
  AddProbe("manager", kIdScriptManager, true, kKindScriptManager);
  ParamTypeError(kTypeLong, kTypeString, "CopyVar function");
  ASSERT_EQ(m_sink.boxes.size(), 1u);
  EXPECT_EQ(m_sink.boxes[0].text, " Long, String: CopyVar function \r\n Type of parameter mismatch");
  EXPECT_EQ(m_sink.boxes[0].caption, "Erreur");
  EXPECT_EQ(m_terminator.exitCodes, std::vector<int32_t>{1});

  // Only the first line is built: both type names, a comma, then the context after a colon;
  // unknown code 20 gets the fallback name.
  EXPECT_EQ(ParamTypeErrorText(kTypeBool, 20, "COPY_PARAMETER macro"), "Bool, Unknown type: COPY_PARAMETER macro");
  EXPECT_EQ(ParamTypeErrorText(kTypeParamList, kTypeShort, "Sub-group"), "ParamList, Short: Sub-group");
}

// Cells hold rectangles and nested blocks by shared_ptr, so releasing a block drops only its own
// references.
TEST(ValueTypesTest, ReleasingABlockLeavesSharedRectanglesAndNestedBlocksAlive) {
  auto rect = std::make_shared<RECT>(RECT{1, 2, 3, 4});
  auto nested = std::make_shared<CParamBlock>();
  nested->m_cells.push_back(CParamCell::Text(kTypeString, "inner"));
  std::weak_ptr<RECT> rectAlive = rect;

  CParamBlock block;
  block.m_cells.push_back(CParamCell::Number(kTypeShort, 7));
  block.m_cells.push_back(CParamCell::Text(kTypeVarName, "Score"));
  block.m_cells.push_back(CParamCell::Numbers(kTypeLongList, {1, 2, 3}));
  block.m_cells.push_back(CParamCell::Texts({"a", "b"}));
  block.m_cells.push_back(CParamCell::Rect(rect));
  block.m_cells.push_back(CParamCell::Block(nested));
  block.m_cells.push_back(CParamCell::Number(20, 0));
  // The header word keeps the element count in the high 16 bits and the type code in the low 16:
  // three longs give (3 << 16) | kTypeLongList.
  EXPECT_EQ(block.GetAt(2)->HeaderWord(), (3u << 16) | kTypeLongList);
  EXPECT_EQ(block.GetAt(1)->AsValue().AsText()->compare("Score"), 0);
  EXPECT_EQ(block.GetAt(0)->AsValue().AsInt(), 7);
  // Index 7 is one past the seven cells, so GetAt returns null.
  EXPECT_EQ(block.GetAt(7), nullptr);

  ReleaseParamBlock(block);
  rect.reset();
  EXPECT_TRUE(rectAlive.expired()) << "the block was the last holder";

  // A rectangle held by its object survives the release of the block.
  auto held = std::make_shared<RECT>(RECT{5, 6, 7, 8});
  CParamBlock second;
  second.m_cells.push_back(CParamCell::Rect(held));
  ReleaseParamBlock(second);
  EXPECT_EQ(held->right, 7);
  // A use count of 1 shows the released block kept no copy, while the cell itself stays in the
  // block with its type.
  EXPECT_EQ(held.use_count(), 1);
  EXPECT_EQ(*nested->GetAt(0)->GetText(), "inner") << "a shared nested block keeps its cells";
  EXPECT_EQ(second.GetAt(0)->Type(), kTypeRect);
}

// Taking a list moves it out and leaves the cell typed kTypeLong with a count of 0.
TEST(ValueTypesTest, TakingOverAListRetypesTheCellAsLong) {
  CParamCell cell = CParamCell::Numbers(kTypeLongList, {4, 5});
  std::vector<int32_t> taken = cell.TakeNumbers();
  EXPECT_EQ(taken, (std::vector<int32_t>{4, 5}));
  EXPECT_EQ(cell.Type(), kTypeLong);
  EXPECT_EQ(cell.Count(), 0);
  CParamCell texts = CParamCell::Texts({"x"});
  EXPECT_EQ(texts.TakeTexts(), std::vector<std::string>{"x"});
  EXPECT_EQ(texts.Type(), kTypeLong);
}
}  // namespace
