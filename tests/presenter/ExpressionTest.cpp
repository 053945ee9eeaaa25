// The expression language: operators, precedence, the tokenizer's negative
// numbers and names, refusals, wrapping arithmetic, the random draw, text
// comparison and every built-in with its edge values (the machine's services
// through the scripted double).
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "ScriptTestSupport.h"
#include "win/kernel.h"
#include "win/paths.h"

namespace {
struct ExprCase {
  const char* expression;
  int32_t expected;
};

// Each case is evaluated on its own and compared with its integer result. Worked examples:
// "10-4-3" is (10-4)-3 = 3, so operators of one level group from the left. "6&3|8" is (6&3)|8 =
// 2|8 = 10, so & binds tighter than |. "99999999999" keeps its low 32 bits: 99999999999 -
// 23*4294967296 = 1215752191. "65536*65536" is 2^32 and wraps to 0. "0-big-2" is -INT_MAX-2 and
// wraps to INT_MAX. "a=3" yields 2 and "2 3" yields 2, so evaluation stops at the first token it
// cannot use and keeps what it has.
TEST_F(CScriptTest, ExpressionsFollowTheOperatorTableAndTheMachinesRefusals) {
  // a is the index in "List[a]", which reads element 2, the value 7, and the left operand of
  // "a*-5".
  Int("a", 2);
  Int("Count", 7);
  Int("big", INT_MAX);
  // A three-element integer list. Indexes start at 0, so "List[1]*List[2]" is 6*7 = 42.
  Ints("List", {5, 6, 7});
  const ExprCase cases[] = {
      // precedence and associativity
      {"2+3*4", 14}, {"(2+3)*4", 20}, {"10-4-3", 3}, {"100/10/5", 2}, {"1<2==1", 1}, {"1|2&3", 3},
      {"2*3<7", 1}, {"1||0&&0", 1}, {"(1||0)&&0", 0}, {"5>=5", 1}, {"5<=4", 0}, {"3!=3", 0}, {"4==4", 1},
      {"-3<2", 1}, {"6&3|8", 10},
      // division: truncation toward zero, a divisor of 0 counts as 1
      {"7/0", 7}, {"7/2", 3}, {"-7/2", -3}, {"7/-2", -3},
      // negative numbers where an operand may start
      {"a*-5", -10}, {"(-4)*2", -8}, {"3--2", 3}, {"5--3", 5}, {"(2+3)-1", 4}, {"a-1", 1},
      // tolerated and refused endings
      {"(1+2", 3}, {"4+", 4}, {"", 0}, {"()", 0}, {"1)+5", 1}, {"2 3", 2}, {"!1", 0}, {"a=3", 2}, {"1,2", 1},
      // variables, element references and names with spaces
      {"Count+1", 8}, {"Count + 1", 0}, {"List[1]*List[2]", 42}, {"List[a]", 7}, {"12", 12},
      // wrapping arithmetic and the quotient that overflows
      {"big+1", INT_MIN}, {"-2147483648/-1", INT_MIN}, {"65536*65536", 0}, {"0-big-2", INT_MAX},
      {"99999999999", 1215752191},
  };
  // Every case passes null as the second argument.
  for (const ExprCase& c : cases) EXPECT_EQ(Evaluate(c.expression, nullptr), c.expected) << c.expression;
  // The unbalanced, empty and cut-off expressions in the table return a value without ending the
  // program.
  EXPECT_TRUE(ExitCodes().empty());
  // Only "Count + 1" named something undefined (the name is "Count " with its blank).
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Warning: Count  is undefined"});
}

// Deep or long expressions are refused with 0 or with the partial result, and never end the
// program.
TEST_F(CScriptTest, StackDepthAndLengthLimitsRefuseInsteadOfOverrunning) {
  // 25 opening parentheses overflow the 20-entry operator stack before the operand is read, so
  // nothing is computed.
  std::string deep(25, '(');
  deep += "1";
  EXPECT_EQ(Evaluate(deep, nullptr), 0) << "the operator stack holds 20: refused before any operand";
  std::string sum = "1";
  // Each "*(1" adds two operators and never closes the parenthesis. The refusal comes partway
  // through, and the result is the 1 already on the operand stack.
  for (int i = 0; i < 30; ++i) sum += "*(1";
  EXPECT_EQ(Evaluate(sum, nullptr), 1) << "refused at the 20th operator, the last operand stands";

  std::string longText = "1";
  // "1" followed by 200 "+1" is 401 characters. It is refused with 0, and the box quotes the start
  // of the text.
  for (int i = 0; i < 200; ++i) longText += "+1";
  EXPECT_EQ(Evaluate(longText, nullptr), 0);
  EXPECT_EQ(LastBox().rfind(" Expression too long \n 1+1+1+1", 0), 0u) << LastBox();

  // Index expressions nest evaluations; their depth is bounded too.
  ResetErrors();
  // Every element of L is 0, so L[...] at any depth gives 0. The result alone cannot show the
  // refusal, which is why the box is checked.
  Ints("L", {0, 0});
  std::string nested = "0";
  // Each pass wraps the previous text in another index, giving 100 levels of nested evaluation.
  for (int i = 0; i < 100; ++i) nested = "L[" + nested + "]";
  EXPECT_EQ(Evaluate(nested, nullptr), 0);
  EXPECT_EQ(BoxTexts().at(0).rfind(" Expression nested too deeply", 0), 0u);
  EXPECT_TRUE(ExitCodes().empty());
}

// Every case returns 0, shows its box and ends the program with exit code 1. Illegal characters
// use the caption "Erreur" and bare built-in names use "Variable error". When the bare name is
// nested as an argument, the box omits the expression text.
TEST_F(CScriptTest, IllegalCharactersAndBareBuiltinNamesStopTheProgram) {
  Int("x", 1);
  struct Case {
    const char* expression;
    const char* box;
    const char* caption;
  };
  const Case cases[] = {
      {"x.", " Illegal char: '.' \n x.", "Erreur"},
      {"x+\"a\"", " Illegal char: '\"' \n x+\"a\"", "Erreur"},
      {"1+%5", " Illegal char: '%' \n 1+%5", "Erreur"},
      {"sin", " Illegal function call \n sin", "Variable error"},
      {"1+sqrt", " Illegal function call \n 1+sqrt", "Variable error"},
      {"sqrt(sin)", "Illegal function call", "Variable error"},
  };
  for (const Case& c : cases) {
    // The errors are reset before each case so that LastBox and ExitCodes show only that case's
    // outcome.
    ResetErrors();
    EXPECT_EQ(Evaluate(c.expression, nullptr), 0) << c.expression;
    EXPECT_EQ(LastBox(), c.box);
    EXPECT_EQ(LastCaption(), c.caption);
    EXPECT_EQ(ExitCodes(), std::vector<int32_t>{1}) << c.expression;
  }
}

TEST_F(CScriptTest, TruthUsesTheWholeValueAndReferences) {
  // 0x10000 has all of its low 16 bits clear, so a truth test on only those bits would call it
  // false.
  Int("High", 0x10000);
  Text("Name", "x");
  EXPECT_EQ(Evaluate("High", nullptr), 0x10000);
  EXPECT_TRUE(EvaluateTruth("High", nullptr)) << "a value whose low 16 bits are 0 is still true";
  EXPECT_TRUE(EvaluateTruth("Name", nullptr));
  EXPECT_EQ(Evaluate("Name&&1", nullptr), 1);
  EXPECT_EQ(Evaluate("Name==Name", nullptr), 1);
  EXPECT_FALSE(EvaluateTruth("0", nullptr));
  // The services' own Evaluate returns 1 for a name that holds text.
  EXPECT_EQ(m_services.Evaluate("Name", nullptr), 1) << "filters see a reference as true";
}

// Every draw is checked against a value computed from the same generator, and the result must stay
// between 0 and its limit.
TEST_F(CScriptTest, RandomDrawFollowsTheRuntimeGeneratorAndNeverOverflows) {
  Int("Limit", 6);
  Ints("Limits", {100, 200000});
  // The generator's first eight draws are recorded. It is then reseeded so that the eight
  // expressions consume the same draws in the same order.
  zwin_srand(1234);
  std::vector<int> expected;
  for (int i = 0; i < 8; ++i) expected.push_back(zwin_rand());

  zwin_srand(1234);
  // The texts and limits arrays pair by index. "%10xyz" uses the limit 10 and ignores the trailing
  // letters, and "%Limits[1]" uses the element 200000.
  const char* texts[] = {"%10", "%Limit", "%Limits[1]", "%10xyz", "%2147483647", "%200000", "%Limits[0]", "%0"};
  const int64_t limits[] = {10, 6, 200000, 10, INT_MAX, 200000, 100, 0};
  for (int i = 0; i < 8; ++i) {
    int32_t value = Evaluate(texts[i], nullptr);
    // The expected value is computed in 64 bits, so INT_MAX times a draw cannot overflow. For "%0"
    // it is 0.
    EXPECT_EQ(value, static_cast<int32_t>(limits[i] * expected[static_cast<size_t>(i)] / 32767)) << texts[i];
    EXPECT_GE(value, 0);
    EXPECT_LE(value, limits[i]);
  }
  EXPECT_TRUE(m_sink.boxes.empty());

  // An undefined name after % shows "not found" and ends the program with code 1.
  EXPECT_EQ(Evaluate("%Nobody", nullptr), 0);
  EXPECT_EQ(LastBox(), "Nobody not found");
  EXPECT_EQ(ExitCodes(), std::vector<int32_t>{1});
  ResetErrors();
  // Index 2 of the two-element list is out of range. The box names the index expression and its
  // value.
  EXPECT_EQ(Evaluate("%Limits[2]", nullptr), 0);
  EXPECT_EQ(LastBox(), " Limits[2] -> 2 \n GetAlea: Index out of range");
}

// Each built-in is checked at its edge values, and none of the cases shows a box. Worked examples:
// "1+sin(1)*2" is 1 + 215*2 = 431. "mod(-7,3)" is -1, taking the sign of the dividend. "mod(7,0)"
// and "mod(-2147483648,-1)" give 0 instead of failing. "sqrt(2147483647)" rounds down to 46340.
// getchar counts from 0 and gives 0 outside the text. A leading minus stops GetIntFromString, so
// "-5" gives 0. IsEqual ignores case.
TEST_F(CScriptTest, BuiltinsComputeTheirValuesAtTheEdges) {
  Text("Name", "Hello");
  Text("Empty", "");
  Text("Upper", "HELLO");
  Text("Digits", "123abc");
  Text("Minus", "-5");
  Ints("Array", {1, 2, 3, 4});
  Text("ArrayName", "Array");
  Text("NotArray", "Name");
  Int("Zero", 0);
  // Empty parentheses pass one argument, the 0 of an empty expression.
  const ExprCase cases[] = {
      {"sin(1)", 215},        {"sin(2,3)", -71},      {"sin()", 0},         {"sin(0)", 0},
      {"sqrt(17)", 4},        {"sqrt(16)", 4},        {"sqrt(-4)", 0},        {"sqrt(2147483647)", 46340},
      {"mod(-7,3)", -1},      {"mod(7,-3)", 1},       {"mod(7,0)", 0},        {"mod(-2147483648,-1)", 0},
      {"mod(7)", 0},          {"mod(1,2,3)", 0},      {"strlen(Name)", 5},    {"strlen(Empty)", 0},
      {"strlen(3)", 0},       {"getchar(1,Name)", 'e'}, {"getchar(5,Name)", 0}, {"getchar(-1,Name)", 0},
      {"getchar(0,Zero)", 0}, {"IsEqual(Name,Upper)", 1}, {"IsEqual(Name,Empty)", 0}, {"IsEqual(1,2)", 1},
      {"IsEqual(Name,1)", 0}, {"GetIntFromString(Digits)", 123}, {"GetIntFromString(Minus)", 0},
      {"GetIntFromString(Name,Name)", 0}, {"GetArraySize(ArrayName)", 4}, {"GetArraySize(NotArray)", 0},
      {"sqrt(mod(17,10)*7)", 7},  {"1+sin(1)*2", 431},    {"sqrt((9))", 3},
  };
  for (const ExprCase& c : cases) EXPECT_EQ(Evaluate(c.expression, nullptr), c.expected) << c.expression;
  EXPECT_TRUE(m_sink.boxes.empty());

  Text("Bytes", "\xE9t\xE9");
  EXPECT_EQ(Evaluate("getchar(0,Bytes)", nullptr), -23) << "characters are signed 8-bit values";
  Text("Missing", "Nobody");
  // Missing holds the name of an undefined variable. GetArraySize follows that name, reports it as
  // not found and ends the program.
  EXPECT_EQ(Evaluate("GetArraySize(Missing)", nullptr), 0);
  EXPECT_EQ(LastBox(), "Nobody not found");
  EXPECT_EQ(ExitCodes(), std::vector<int32_t>{1});
}

// The cases run in order, and each one reads the variables the earlier ones left. Worked examples:
// Short holds 5 characters, so GetIniValue writes only "Hello" and returns 5. The 300-character
// ini value is cut to 255. An absent key, or a call with only three arguments, returns 0 and
// leaves Short empty. The last case returns 0 and leaves Wide as the previous case wrote it.
TEST_F(CScriptTest, TextBuiltinsWriteIntoTheirTargetVariablesWithinTheirLength) {
  // The fake ini keys are lower case while the script variables say "Main" and "Greeting", so the
  // section and key lookup ignores case.
  m_system.ini["game.ini|main|greeting"] = "HelloWorld";
  m_system.ini["game.ini|main|long"] = std::string(300, 'v');
  Text("Ini", "game.ini");
  Text("Section", "Main");
  Text("Key", "Greeting");
  Text("LongKey", "long");
  Text("Absent", "none");
  Text("Short", "12345");
  Text("Wide", std::string(300, '.'));
  Text("Path", "C:\\Data\\Sub\\file.txt");
  Text("Bare", "file.txt");
  // An 11-character target receives only "C:\Data", while the longer Wide receives the whole
  // folder "C:\Data\Sub".
  Text("Folder", std::string(11, '?'));

  struct Case {
    const char* expression;
    int32_t result;
    const char* variable;
    std::string text;
  };
  const Case cases[] = {
      {"GetIniValue(Ini,Section,Key,Short)", 5, "Short", "Hello"},
      {"GetIniValue(Ini,Section,LongKey,Wide)", 255, "Wide", std::string(255, 'v')},
      {"GetIniValue(Ini,Section,Absent,Short)", 0, "Short", ""},
      {"GetIniValue(Ini,Section,Key)", 0, "Short", ""},
      {"GetPathFromName(Path,Folder)", 1, "Folder", "C:\\Data"},
      {"GetPathFromName(Path,Wide)", 1, "Wide", "C:\\Data\\Sub"},
      {"GetPathFromName(Bare,Wide)", 1, "Wide", "file.txt"},
      {"GetPathFromName(Empty,Wide)", 0, "Wide", "file.txt"},
  };
  // Empty is defined before the loop runs, so "Empty" already names a variable when its case is
  // evaluated.
  Text("Empty", "");
  for (const Case& c : cases) {
    EXPECT_EQ(Evaluate(c.expression, nullptr), c.result) << c.expression;
    EXPECT_EQ(TextOf(c.variable), c.text) << c.expression;
  }
}

TEST_F(CScriptTest, RegistryWallpaperAndScreenSaverBuiltinsBuildTheirPaths) {
  // The data texts are turned into paths in three ways. A leading $ is replaced by the install
  // folder. A leading backslash is appended to the system folder, which leaves a doubled
  // backslash. A bare name is appended to the Windows folder.
  ProgramSettings().installFolder = "D:\\Game";
  m_system.AddKey(kRegClassesRoot, {"GameFile", "DefaultIcon"});
  Text("K1", "GameFile");
  Text("K2", "DefaultIcon");
  Text("V", "");
  Text("Installed", "$icon.ico");
  Text("System", "\\shell32.dll");
  Text("Windows", "notepad.exe");
  Text("MissingKey", "NoSuchKey");

  struct Case {
    const char* data;
    const char* stored;
  };
  const Case cases[] = {
      {"Installed", "D:\\Game\\icon.ico"},
      {"System", "C:\\WINDOWS\\SYSTEM\\\\shell32.dll"},
      {"Windows", "C:\\WINDOWS\\notepad.exe"},
  };
  for (const Case& c : cases) {
    std::string args = std::string("(K1,K2,V,") + c.data + ")";
    // SetKeyRegistryRoot returns 0 even when it stores the expanded path under the key's default
    // value.
    EXPECT_EQ(Evaluate("SetKeyRegistryRoot" + args, nullptr), 0);
    EXPECT_EQ(m_system.registry[CFakeSystemServices::RegistryKey(kRegClassesRoot, {"GameFile", "DefaultIcon"}, "")],
              c.stored);
    EXPECT_EQ(Evaluate("TestKeyRegistryRoot" + args, nullptr), 1) << c.data;
  }
  // Each of the three successful stores refreshes the desktop once.
  EXPECT_EQ(m_system.desktopRefreshes, 3);
  EXPECT_EQ(Evaluate("TestKeyRegistryRoot(K1,K2,V,Windows)", nullptr), 1);
  // The key now holds the Windows path from the last loop pass, so the System form no longer
  // matches.
  EXPECT_EQ(Evaluate("TestKeyRegistryRoot(K1,K2,V,System)", nullptr), 0);
  // With only three arguments and a key that does not exist, nothing is stored and no refresh
  // happens.
  EXPECT_EQ(Evaluate("SetKeyRegistryRoot(MissingKey,V,Windows)", nullptr), 0);
  EXPECT_EQ(m_system.desktopRefreshes, 3) << "a key that cannot be opened stores nothing";
  EXPECT_EQ(Evaluate("TestKeyRegistryRoot(K1,V)", nullptr), 0);

  Text("Paper", "back.bmp");
  EXPECT_EQ(Evaluate("WallPaper(Paper)", nullptr), 1);
  // The registry value differs from the expanded path only in letter case, and TestWallPaper still
  // reports a match.
  m_system.registry[CFakeSystemServices::RegistryKey(kRegCurrentUser, {"Control Panel", "desktop"}, "Wallpaper")] =
      "d:\\game\\BACK.BMP";
  EXPECT_EQ(Evaluate("TestWallPaper(Paper)", nullptr), 1);
  EXPECT_EQ(Evaluate("ScreenSaver(Paper)", nullptr), 0);
  EXPECT_TRUE(m_system.screenSaverActive);
  EXPECT_EQ(Evaluate("TestScreenSaver(Paper)", nullptr), 1);

  // Before the install folder is known.
  ProgramSettings().installFolder.reset();
  Text("Saver", "saver.scr");
  Text("Rooted", "\\saver.scr");
  EXPECT_EQ(Evaluate("WallPaper(Paper)", nullptr), 1);
  EXPECT_EQ(Evaluate("ScreenSaver(Saver)", nullptr), 0);
  EXPECT_EQ(m_system.ini["system.ini|boot|scrnsave.exe"], "C:\\PROG\\saver.scr");
  EXPECT_EQ(Evaluate("ScreenSaver(Rooted)", nullptr), 0);
  EXPECT_EQ(m_system.ini["system.ini|boot|scrnsave.exe"], "\\saver.scr");
  // system.ini now holds the rooted name, so the bare saver name no longer matches.
  EXPECT_EQ(Evaluate("TestScreenSaver(Saver)", nullptr), 0);
  EXPECT_EQ(m_system.wallpapers, (std::vector<std::string>{"D:\\Game\\back.bmp", "back.bmp"}));
  EXPECT_TRUE(m_sink.boxes.empty());
}

// FindWindow with two arguments, and ReadShortcut on a missing link or an empty target, return 0.
// The language test ignores case, and IsDirectShowInstalled follows the fake's filter-graph flag.
TEST_F(CScriptTest, WindowShortcutLanguageAndMessageBoxBuiltins) {
  m_system.windows = {"Program Manager"};
  m_system.shortcuts["C:\\Desk\\Game.lnk"] = "C:\\GAMES\\GAME.EXE";
  m_system.shortcuts["C:\\Desk\\Empty.lnk"] = "";
  Text("Title", "Program Manager");
  Text("Other", "Calculator");
  Text("Link", "C:\\Desk\\Game.lnk");
  Text("EmptyLink", "C:\\Desk\\Empty.lnk");
  Text("NoLink", "C:\\Desk\\None.lnk");
  // Target is 12 characters long, so the shortcut target written into it keeps only its first 12
  // characters.
  Text("Target", std::string(12, '-'));
  Text("Long", std::string(40, '-'));
  Text("English", "english");
  Text("French", "FRENCH");
  Text("Question", "Quit?");
  Text("Caption", "Game");

  const ExprCase cases[] = {
      {"FindWindow(Title)", 1},           {"FindWindow(Other)", 0},        {"FindWindow(Title,Other)", 0},
      {"IsDirectShowInstalled()", 0},     {"ReadShortcut(NoLink,Long)", 0}, {"ReadShortcut(EmptyLink,Long)", 0},
      {"ReadShortcut(Link,Target)", 1},   {"ReadShortcut(Link,Long)", 1},
      {"TestLanguage(French)", 1},        {"TestLanguage(English)", 0},
  };
  for (const ExprCase& c : cases) EXPECT_EQ(Evaluate(c.expression, nullptr), c.expected) << c.expression;
  EXPECT_EQ(TextOf("Target"), "C:\\GAMES\\GAM") << "cut to the target's length";
  EXPECT_EQ(TextOf("Long"), "C:\\GAMES\\GAME.EXE");
  ProgramSettings().language = "English";
  EXPECT_EQ(Evaluate("TestLanguage(English)", nullptr), 1);
  m_system.filterGraph = true;
  EXPECT_EQ(Evaluate("IsDirectShowInstalled()", nullptr), 1);

  // The sink's answer decides the result. Type 1 gives 1 for yes and 0 for no, and type 2 gives 1
  // for OK. Type 3 shows no box and returns 0, so four calls leave three boxes.
  m_sink.answer = kIdYes;
  EXPECT_EQ(Evaluate("MessageBox(Question,Caption,1)", nullptr), 1);
  m_sink.answer = kIdNo;
  EXPECT_EQ(Evaluate("MessageBox(Question,Caption,1)", nullptr), 0);
  m_sink.answer = kIdOk;
  EXPECT_EQ(Evaluate("MessageBox(Question,Caption,2)", nullptr), 1);
  EXPECT_EQ(Evaluate("MessageBox(Question,Caption,3)", nullptr), 0);
  ASSERT_EQ(m_sink.boxes.size(), 3u) << "type 3 shows nothing";
  EXPECT_EQ(m_sink.boxes[0].text, "Quit?");
  EXPECT_EQ(m_sink.boxes[0].caption, "Game");
  EXPECT_EQ(m_sink.boxes[0].type & kMbTypeMask, kMbYesNo);
  EXPECT_EQ(m_sink.boxes[2].type & kMbTypeMask, kMbOk);
}

// The arguments are month, day and year, with the year counted like tm_year. Days past the end of
// the month carry into the next month. A date that cannot be represented gives -1.
TEST_F(CScriptTest, GetDiffDayCountsWholeDaysFromNow) {
  m_system.now = 1700000000;  // 14 November 2023, around 22:13 UTC
  time_t now = static_cast<time_t>(m_system.now);
  struct tm today {};
  localtime_r(&now, &today);
  // The offsets are added to today's local date fields before the text is built, so the day may go
  // past the end of its month.
  auto call = [&](int dayOffset, int monthOffset = 0, int yearOffset = 0) {
    std::string text = "GetDiffDay(" + std::to_string(today.tm_mon + 1 + monthOffset) + "," +
                       std::to_string(today.tm_mday + dayOffset) + "," + std::to_string(today.tm_year + yearOffset) +
                       ")";
    return Evaluate(text, nullptr);
  };
  EXPECT_EQ(call(0), 0);
  EXPECT_EQ(call(1), 1);
  EXPECT_EQ(call(-1), -1);
  EXPECT_EQ(call(30), 30) << "days past the month's end are normalised";
  EXPECT_EQ(call(0, 0, 1), 366) << "2024 is a leap year";
  EXPECT_EQ(call(0, 0, -1), -365);
  EXPECT_EQ(Evaluate("GetDiffDay(-2147483648,1,1)", nullptr), -1) << "a date that cannot be represented";
  EXPECT_EQ(Evaluate("GetDiffDay(1,1,2147483647)", nullptr), -1);
}

// Files for the file built-ins live in a folder of their own under the
// temporary folder; its drive letter maps to it.
class CFileBuiltinsTest : public CScriptTest {
 public:
  // mkdtemp makes a fresh folder with a unique name. It gets the subfolders Data/Sub and one file
  // Data/intro.rps, and drive Q is mapped to its root.
  CFileBuiltinsTest() {
    char pattern[] = "/tmp/reelplay-builtins-XXXXXX";
    m_folder = mkdtemp(pattern);
    std::filesystem::create_directories(m_folder + "/Data/Sub");
    std::ofstream(m_folder + "/Data/intro.rps") << "x";
    ZwinSetDriveRoot('Q', m_folder.c_str());
  }
  // Drive Q is unmapped before the folder is removed, so no later test can reach the deleted path
  // through Q.
  ~CFileBuiltinsTest() override {
    ZwinSetDriveRoot('Q', nullptr);
    std::filesystem::remove_all(m_folder);
  }
  std::string m_folder;
};

// Names are translated without regard to case, so the upper-case script path and the lower-case
// folder path are both found. A wildcard counts as found when it matches a file. A path that
// climbs above the drive root, or an empty text, is not found. TestCDFile replaces any drive
// letter with the CD drive Q.
TEST_F(CFileBuiltinsTest, FindFileAndTestCDFileLookThroughThePathTranslator) {
  ProgramSettings().cdDrive = 'Q';
  Text("Script", "Q:\\DATA\\INTRO.RPS");
  Text("Pattern", "Q:\\Data\\*.rps");
  Text("Folder", "Q:\\data\\sub");
  Text("None", "Q:\\Data\\*.wav");
  Text("Climb", "Q:\\..\\..\\etc\\passwd");
  Text("OnCd", "X:\\Data\\intro.rps");
  Text("NotOnCd", "X:\\Data\\other.rps");
  Text("Empty", "");
  const ExprCase cases[] = {
      {"FindFile(Script)", 1}, {"FindFile(Pattern)", 1},  {"FindFile(Folder)", 1},
      {"FindFile(None)", 0},   {"FindFile(Climb)", 0},    {"FindFile(Empty)", 0},
      {"TestCDFile(OnCd)", 1}, {"TestCDFile(NotOnCd)", 0}, {"TestCDFile(Empty)", 0},
  };
  for (const ExprCase& c : cases) EXPECT_EQ(Evaluate(c.expression, nullptr), c.expected) << c.expression;
  EXPECT_EQ(TextOf("OnCd"), "Q:\\Data\\intro.rps") << "the drive letter is replaced in the variable itself";
}

// When the second argument is not a defined name, it is compared as literal text, so "Name"
// against "Hello" matches. strict makes the comparison case-sensitive. An integer variable
// compares as its decimal text. Only the first argument reports an undefined name.
TEST_F(CScriptTest, CmpStringComparesNamedTextsOrTheTextItself) {
  Text("Name", "Hello");
  Text("Same", "hello");
  Texts("Words", {"HELLO", "bye"});
  Int("Number", 12);
  struct Case {
    const char* first;
    const char* second;
    bool strict;
    int32_t expected;
  };
  const Case cases[] = {
      {"Name", "Same", false, 1},      {"Name", "Same", true, 0},      {"Name", "Hello", true, 1},
      {"Name", "HELLO", false, 1},     {"Name", "Words[0]", false, 1}, {"Name", "Words[0]", true, 0},
      {"Words[1]", "BYE", false, 1},   {"Number", "12", true, 1},      {"Name", "Number", false, 0},
      {"Name", "Nobody", false, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CmpString(c.first, c.second, nullptr, c.strict), c.expected) << c.first << " " << c.second;
  EXPECT_TRUE(m_sink.boxes.empty());

  EXPECT_EQ(CmpString("Words[2]", "x", nullptr, false), 0);
  EXPECT_EQ(LastBox(), " Words[2] -> 2 \n CmpString: Index out of range");
  ResetErrors();
  EXPECT_EQ(CmpString("Nobody", "x", nullptr, false), 0);
  EXPECT_EQ(LastBox(), "Nobody not found");
}

// The global table holds exactly the 24 built-ins before any variable is added, and lookups ignore
// case.
TEST_F(CScriptTest, BuiltinsAreFiledInTheGlobalTableAndShadowNothing) {
  const char* names[] = {"sin",  "strlen", "getchar", "WallPaper", "IsEqual", "GetArraySize",
                         "FindFile", "TestWallPaper", "ScreenSaver", "TestScreenSaver", "SetKeyRegistryRoot",
                         "TestKeyRegistryRoot", "TestCDFile", "TestLanguage", "GetDiffDay", "GetIniValue",
                         "GetPathFromName", "GetIntFromString", "IsDirectShowInstalled", "sqrt", "mod",
                         "FindWindow", "MessageBox", "ReadShortcut"};
  EXPECT_EQ(Globals().GetCount(), 24);
  for (const char* name : names) EXPECT_NE(Globals().FindFunction(name), nullptr) << name;
  EXPECT_EQ(Globals().FindFunction("SIN"), Globals().FindFunction("sin")) << "names ignore case";
  Int("Plain", 1);
  EXPECT_EQ(Globals().FindFunction("Plain"), nullptr);
  // A built-in keeps its entry point whatever a script assigns to it.
  SetValInt("sqrt", nullptr, RPValue(5));
  SetValTxt("sqrt", nullptr, "text");
  EXPECT_EQ(Evaluate("sqrt(81)", nullptr), 9);
}
}  // namespace
