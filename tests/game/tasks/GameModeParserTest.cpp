// The game-mode language: the keyword table, how keywords and values are
// read, the header items, language prefixes, every parse error with its
// error file, and the index built from a folder that holds a bad file.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ArenaBlocks.h"
#include "GameModeHarness.h"
#include "ZuvLogCapture.h"
#include "frontend/Fonts.h"
#include "tasks/GameModeParser.h"
#include "tasks/GameModeTokenParser.h"

namespace {

// A mode "M" with one loop "L" of the given body.
std::string Mode(const std::string& body, const std::string& header = "") {
  // Builds a one-mode script with the header lines between GAMEMODE and LOOP. For example,
  // Mode("SET A TO 1") gives "GAMEMODE M\nLOOP L DO\nSET A TO 1\nENDLOOP\nENDFILE\n". Its first 11
  // characters are always "GAMEMODE M\n", which a later case cuts off with substr(11).
  return "GAMEMODE M\n" + header + "LOOP L DO\n" + body + "\nENDLOOP\nENDFILE\n";
}

using GameModeParserTest = GameModeTest;

// Every keyword the token parser knows is checked against the type, value and argument kind that
// the parser relies on.
TEST_F(GameModeParserTest, TheKeywordTableHoldsTheLanguage) {
  GameModeTokenParser parser;
  // A multimap is used because some texts appear more than once. SCORE has two entries, so a plain
  // map would undercount.
  std::multimap<std::string, const ZMatchString*> keywords;
  // The table is a singly linked list that ends at a null m_pNext.
  for (const ZMatchString* k = parser.m_pMatchStrings; k; k = k->m_pNext) {
    keywords.emplace(k->m_pText, k);
  }
  // This counts every node, duplicates included, so adding or removing any keyword changes it.
  EXPECT_EQ(keywords.size(), 346u);
  EXPECT_EQ(keywords.count("SCORE"), 2u);

  struct Row {
    const char* text;
    uint32_t type, value, kind;
  } rows[] = {
      // Languages, structure and counters.
      {"ENGLISH", 200, 0, 0}, {"ENG", 200, 0, 0}, {"POL", 205, 0, 0}, {"JAPANESE", 206, 0, 0},
      {"GAMEMODE", 132, 0, 8}, {"ENDFILE", 133, 0, 0}, {"CPUCANPLAY", 134, 0, 0},
      {"PROGRAM0123", 161, 0, 0}, {"DATABUFFER", 187, 0, 9}, {"TEXTBUFFER", 188, 0, 9},
      {"ENDBUFFER", 189, 0, 0}, {"HIDDENID", 194, 0, 4}, {"GAMETYPE", 196, 0, 4},
      {"COLLECTSTARCOUNTER", 100, 0, 10}, {"LANDBLOCKSFALLENCOUNTER", 114, 0, 10},
      {"WATERHEIGHTCOUNTER", 128, 0, 10}, {"BULLETGONECOUNTER", 131, 0, 10},
      // Statements.
      {"IF", 163, 0, 10}, {"IFENEMY", 163, 1, 10}, {"THEN", 165, 0, 0}, {"WHILEENEMY", 164, 1, 10},
      {"LOOP", 169, 0, 8}, {"GOTOLOOP", 167, 0, 8}, {"GOSUBLOOP", 168, 0, 8},
      {"SETENEMY", 173, 1, 10}, {"ADD", 174, 0, 0}, {"SUBTRACTENEMY", 175, 1, 0},
      {"FROMENEMY", 176, 1, 10}, {"TO", 177, 0, 0}, {"TOENEMY", 177, 1, 0},
      {"ONMESSAGE", 180, 0, 0}, {"ONCOUNTERUPDATE", 181, 0, 10}, {"ENDRESPONSE", 179, 0, 0},
      {"INTO", 190, 0, 10}, {"READFROMBUFFER", 191, 0, 9}, {"RESETBUFFER", 192, 0, 9},
      {"RANDOMISEENEMY", 193, 1, 10}, {"CONVERTENEMYTOTEXT", 195, 1, 10},
      {"LOGTEXT", 197, 1, 8}, {"LOGINT", 198, 1, 4}, {"LOGFLOAT", 199, 1, 5},
      // Comparisons.
      {"BECOMESEQUALTO", 135, 0, 0}, {"BECOMESNOTEQUALTO", 140, 0, 0}, {"ISEQUALTO", 141, 0, 0},
      {"ISNOTEQUALTO", 146, 0, 0}, {"BECOMESEQUALTOENEMY", 147, 0, 0},
      {"ISLESSTHANOREQUALTOENEMY", 157, 0, 0}, {"ISNOTEQUALTOENEMY", 158, 0, 0},
      // Parameters: class the number, value the kind.
      {"POSITION", 0, 2, 5}, {"FILL3", 10, 2, 5}, {"OUTLINE1", 11, 2, 5}, {"ORIENTATION", 15, 2, 5},
      {"GD_FLOAT", 15, 2, 0}, {"HIDDEN_ID", 0, 0, 0}, {"BACKDROP", 1, 0, 0},
      {"INTERVAL", 4, 0, 4}, {"MESSAGE_VALUE", 6, 0, 4}, {"GD_INT", 12, 0, 0},
      {"PLAYERNUM", 14, 0, 0}, {"FRAME", 15, 0, 0}, {"BUFFERNAME", 13, 1, 9}, {"TEXT", 0, 3, 8},
      // Constants and justification.
      {"TOURNAMENT", 4, 2, 0}, {"TRUE", 4, 1, 0}, {"HAVOC_C", 4, 4, 0}, {"ICON_REDCOMBO", 4, 7, 0},
      {"BACKDROP13", 4, 12, 0}, {"HYPERNEWT", 4, 9, 0}, {"ALLCOLOURS", 4, 13, 0},
      {"CRATE_SHOTGUNRED", 4, 16, 0}, {"CRATE_GHOST", 4, 35, 0}, {"BOAT3_XPOS", 4, 4000103, 0},
      {"WATERMINLEVEL", 4, 2000009, 0}, {"SETTIDEPERBLOCK", 4, 23117, 0}, {"LEFT", 0, 0, 0},
      {"CENTRE", 2, 2, 0},
      // Messages.
      {"CREATETEXT", 0, 23000, 0}, {"QUAKEYES", 0, 23036, 0}, {"TIMER10", 0, 23109, 0},
      {"LOCKCOLOURS", 0, 23140, 0}, {"FIREPRESSED", 0, 17009, 0}, {"SWAPPRESSED", 0, 17013, 0},
      {"STARTWEATHER", 0, 24004, 0}, {"MUSIC_GROOVE_MED_HI", 0, 16043, 0},
      {"LOADLEVEL", 0, 14509, 0}, {"SCORE", 4, 0, 0},
  };
  // ASSERT rather than EXPECT, so that a missing keyword ends the test before found is
  // dereferenced.
  for (const Row& row : rows) {
    auto found = keywords.find(row.text);
    ASSERT_NE(found, keywords.end()) << row.text;
    const ZMatchString& k = *found->second;
    EXPECT_EQ(k.m_TokenType, row.type) << row.text;
    EXPECT_EQ(k.m_Value, row.value) << row.text;
    EXPECT_EQ(k.m_ArgumentKind, row.kind) << row.text;
  }
  // The language token POL (type 205) maps to code 8. A type that is not a language, such as
  // GAMEMODE (132), gives 0.
  EXPECT_EQ(GameModeTokenParser::LanguageCode(205), 8);
  EXPECT_EQ(GameModeTokenParser::LanguageCode(132), 0);
}

// Keywords match whatever their case, and a keyword can be read from the front of a longer run of
// letters. Variables are single letters, stored under their upper-case form.
TEST_F(GameModeParserTest, KeywordsReadInAnyCaseAndAsPrefixes) {
  Start("gamemode M\nloop L Do\n"
        "  iF a IsEqualTo 0 tHeN SeT b To 5 EnDiF\n"
        "  SETA TO 7\n"          // SET, A, TO, 7
        "  ADD-2TOC\n"           // ADD, -2, TO, C
        "  SET D TO B\n"         // a variable
        "  SET E TO RED\n"       // a keyword's value
        "  SETENEMY F TOENEMY B\n"
        "EndLoop\nendfile\n");
  // IF a IsEqualTo 0 holds because variables start at 0, so SET b To 5 runs and stores into 'B'.
  EXPECT_EQ(logic->Variable(0, 'B'), 5);
  EXPECT_EQ(logic->Variable(0, 'A'), 7);
  EXPECT_EQ(logic->Variable(0, 'C'), -2);
  // D copies B after B was set to 5 by the IF on the earlier line, so statement order matters
  // here.
  EXPECT_EQ(logic->Variable(0, 'D'), 5);
  // RED is not a variable, so its keyword value, 2, is stored.
  EXPECT_EQ(logic->Variable(0, 'E'), 2);
  // Side 0's SETENEMY set side 1's F from side 1's B (still 0); side 1's
  // own run then set side 0's F from side 0's B.
  EXPECT_EQ(logic->Variable(1, 'F'), 0);
  EXPECT_EQ(logic->Variable(0, 'F'), 5);
}

// One file may hold several modes. Each GAMEMODE starts a new one, and header items apply to the
// mode most recently opened.
TEST_F(GameModeParserTest, HeaderItemsFillTheMode) {
  ASSERT_EQ(Load("GAMEMODE First\nHIDDENID 300\nGAMETYPE QUEST\nCPUCANPLAY\n"
                 "ENG English_Title\nJAP Nihon\nFRENCH Titre\n"
                 "COLLECTSTARCOUNTER C\nBULLETGONECOUNTER z\n"
                 "GAMEMODE Second\nGAMETYPE 2\nGAMEMODE Third\nGAMETYPE DEBUG\nENDFILE\n"),
            S_OK)
      << ErrorFile();
  // ASSERT, because the three GetParsedMode lookups below index up to 2.
  ASSERT_EQ(manager.GetParsedModeCount(), 3);
  const GameMode& first = *manager.GetParsedMode(0);
  EXPECT_EQ(first.hiddenId, 44);  // the low 8 bits of 300
  // GAMETYPE accepts names or numbers: QUEST gives 1, DEBUG gives 3, and 2 stays 2.
  EXPECT_EQ(first.gameType, 1);
  EXPECT_TRUE(first.cpuCanPlay);
  // Each language keyword fills its own title slot: ENG fills 1, FRENCH fills 2 and JAP fills 9.
  // The slots checked without a title keep the mode name.
  EXPECT_STREQ(first.titles[1].GetText(), "English_Title");
  EXPECT_STREQ(first.titles[2].GetText(), "Titre");
  EXPECT_STREQ(first.titles[9].GetText(), "Nihon");
  for (int slot : {0, 3, 6, 7}) EXPECT_STREQ(first.titles[slot].GetText(), "First");
  // A counter is bound to a variable by letter, whatever its case: C becomes 2 and z becomes 25.
  // An unnamed counter stays kCounterUnbound.
  EXPECT_EQ(first.counterBindings[kCounterCollectStar], 2);
  EXPECT_EQ(first.counterBindings[kCounterBulletGone], 25);
  EXPECT_EQ(first.counterBindings[kCounterWeaponFired], kCounterUnbound);
  EXPECT_EQ(manager.GetParsedMode(1)->gameType, 2);
  // CPUCANPLAY was given only under First, so Second keeps the default false.
  EXPECT_FALSE(manager.GetParsedMode(1)->cpuCanPlay);
  EXPECT_EQ(manager.GetParsedMode(2)->gameType, 3);
  // Modes without loops run empty programs.
  EXPECT_NE(manager.GetParsedMode(2)->GetProgram(0), nullptr);
  EXPECT_NE(manager.GetParsedMode(2)->GetProgram(1), nullptr);
}

TEST_F(GameModeParserTest, ALanguagePrefixKeepsAStatementOnlyInItsLanguage) {
  // A statement with one prefix is kept only in that language. Unprefixed statements are kept in
  // every language.
  const std::string script = Mode("FRENCH SET A TO 1\nSET B TO 2\nFRE ENG SET C TO 3\n");
  struct Case {
    int language;
    int a, b, c;
  } cases[] = {{1, 0, 2, 0}, {2, 1, 2, 0}, {3, 0, 2, 0}};
  for (const Case& c : cases) {
    SetValue(kGameValueLanguage, c.language);
    // Clear runs before each Start, so that modes from the previous language do not remain.
    manager.Clear();
    Start(script);
    EXPECT_EQ(logic->Variable(0, 'A'), c.a) << c.language;
    EXPECT_EQ(logic->Variable(0, 'B'), c.b) << c.language;
    // Two prefixes: both languages at once, which no game is.
    EXPECT_EQ(logic->Variable(0, 'C'), c.c) << c.language;
  }
  // A dropped GOTOLOOP leaves the statements after it reachable.
  manager.Clear();
  SetValue(kGameValueLanguage, 1);
  // Compare the unprefixed GOTOLOOP case in the error test, which fails as unreachable code. Here
  // the GOTOLOOP is dropped, so the same SET is accepted.
  EXPECT_EQ(Load(Mode("FRENCH GOTOLOOP L\nSET A TO 1")), S_OK) << ErrorFile();
}

TEST_F(GameModeParserTest, TextParametersTakeBlanksForUnderscores) {
  // VELOCITY takes four components. Each can be a number, a variable, or a decimal with no leading
  // digit. READFROMPARAMETER copies a parameter back into a variable.
  Start(Mode("SETPARAMETER TEXT Game_Over_Now\nSETPARAMETER SCORE 250\n"
             "SETPARAMETER VELOCITY 1 -2.5 A .5\nREADFROMPARAMETER SCORE INTO Z"));
  // Underscores in a TEXT word become spaces, since a word itself cannot hold blanks.
  EXPECT_STREQ(logic->sides[0].params.text.GetText(), "Game Over Now");
  EXPECT_EQ(logic->sides[0].params.ints[GameModeEventParams::kScore], 250);
  EXPECT_EQ(logic->Variable(0, 'Z'), 250);
  const ZVector4& velocity = logic->sides[0].params.vectors[GameModeEventParams::kVelocity];
  EXPECT_FLOAT_EQ(velocity.x, 1.0f);
  EXPECT_FLOAT_EQ(velocity.y, -2.5f);
  EXPECT_FLOAT_EQ(velocity.z, 0.0f);  // variable A, which is 0
  EXPECT_FLOAT_EQ(velocity.w, 0.5f);
}

// Each case checks the message, the error file, the log, and that no mode is kept. The error file
// holds the script text read before the failure, followed by "<<<<< message >>>>>".
TEST_F(GameModeParserTest, EveryParseErrorWritesTheScriptUpToItAndItsMessage) {
  struct Case {
    std::string script;
    const char* message;
  } cases[] = {
      {"GAMEMODE M xyzzy ENDFILE", "Unrecognised text found here!"},
      {"GAMEMODE M LOOP L DO SET A TO 1", "Unrecognised text found here!"},
      {Mode("SET 5 TO 1"), "Unrecognised text found here!"},
      {Mode("SETPARAMETER CREATETEXT 1"), "Unrecognised text found here!"},
      {"GAMEMODE M THEN ENDFILE", "Invalid command before ENDFILE"},
      {"CPUCANPLAY GAMEMODE M ENDFILE", "Invalid command before ENDFILE"},
      {Mode("IF A ISEQUALTO 1 SET A TO 2 ENDIF"), "Missing THEN"},
      {"GAMEMODE M LOOP L SET A TO 1 ENDLOOP ENDFILE", "Missing DO"},
      {Mode("WHILE A ISEQUALTO 1 THEN ENDWHILE"), "Missing DO"},
      {Mode("ONMESSAGE TIMER1 SET A TO 1 ENDRESPONSE"), "Missing DO"},
      {Mode("SET A FROM 1"), "Missing TO"},
      {Mode("ADD 1 FROM A"), "Missing TO"},
      {Mode("SUBTRACT 1 TO A"), "Missing FROM"},
      {Mode("RANDOMISE A TO 1 TO 2"), "Missing FROM"},
      {Mode("RANDOMISE A FROM 1 FROM 2"), "Missing To"},
      {Mode("READFROMPARAMETER SIDE TO A"), "Missing INTO"},
      {Mode("DATABUFFER ABCD 1 ENDBUFFER"), "Invalid command before ENDLOOP (or ENDLOOP missing)"},
      {Mode("IF A ISEQUALTO 1 THEN THEN ENDIF"),
       "Invalid command before ENDIF (or ENDIF missing)"},
      {Mode("WHILE A ISEQUALTO 1 DO ENDIF"),
       "Invalid command before ENDWHILE (or missing ENDWHILE)"},
      {"GAMEMODE M LOOP L DO SET A TO 1 ENDFILE",
       "Invalid command before ENDLOOP (or ENDLOOP missing)"},
      {Mode("ONCOUNTERUPDATE A DO ENDLOOP"),
       "Invalid command before ENDRESPONSE (or ENDRESPONSE missing)"},
      {Mode("GOTOLOOP L\nSET A TO 1"), "*** Unreachable Code After GOTOLOOP ***"},
      {Mode("IF A ISEQUALTO 0 THEN GOTOLOOP L BREAK ENDIF"),
       "*** Unreachable Code After GOTOLOOP ***"},
      // Any block end may follow GOTOLOOP; the block then wants its own.
      {Mode("IF A ISEQUALTO 0 THEN GOTOLOOP L ENDWHILE"),
       "Invalid command before ENDIF (or ENDIF missing)"},
      {Mode("READFROMBUFFER ABCD INTO A"), "buffer not found"},
      {Mode("RESETBUFFER LVLS", "TEXTBUFFER LVL2 x ENDBUFFER\n"), "buffer not found"},
      {"GAMEMODE M\nDATABUFFER ABCD 1 ENDBUFFER\nGAMEMODE N\n" +
           Mode("SETPARAMETER BUFFERNAME ABCD").substr(11),
       "buffer not found"},
  };
  for (const Case& c : cases) {
    // The log from the previous case is deleted, so that its contents cannot satisfy this case's
    // checks.
    std::remove(folder.PathOf("ParseErrorLog.txt").c_str());
    ZuvLogCapture log;
    EXPECT_EQ(Load(c.script), E_FAIL) << c.script;
    const std::string marker = std::string("<<<<< ") + c.message + " >>>>>";
    const std::string errors = ErrorFile();
    // ASSERT, so that the subtraction below cannot wrap when the file is shorter than the marker.
    ASSERT_GE(errors.size(), marker.size()) << c.script;
    // This strips the trailing marker and leaves only the echoed script text.
    const std::string before = errors.substr(0, errors.size() - marker.size());
    EXPECT_EQ(errors.substr(before.size()), marker) << c.script;
    // rfind with position 0 returns 0 only when before is a prefix of the script. That proves the
    // echo is the script's own start.
    EXPECT_EQ(c.script.rfind(before, 0), 0u) << "the script up to the error: " << before;
    // The error is logged too, and nothing of the file is kept.
    bool logged = false;
    for (const std::string& line : log.Lines()) logged |= line.find(c.message) != std::string::npos;
    EXPECT_TRUE(logged) << c.script;
    // The last case parses a complete first mode before failing in the second, yet nothing is
    // kept.
    EXPECT_EQ(manager.GetParsedModeCount(), 0) << c.script;
  }
  // The file shows where the reading stopped.
  ASSERT_EQ(Load("GAMEMODE M\nxyzzy ENDFILE"), E_FAIL);
  // The echo holds exactly what was read before the bad word: "GAMEMODE M\n" and nothing after it.
  EXPECT_EQ(ErrorFile(), "GAMEMODE M\n<<<<< Unrecognised text found here! >>>>>");
}

TEST_F(GameModeParserTest, NestingAWordsLengthAndTheArenaAreBounded) {
  std::string deep;
  // 200 nested IFs, none of them closed, exceed the nesting limit before the end of the script.
  for (int i = 0; i < 200; ++i) deep += "IF A ISEQUALTO 0 THEN ";
  EXPECT_EQ(Load(Mode(deep)), E_FAIL);
  EXPECT_NE(ErrorFile().find(kParseErrorNestedTooDeep), std::string::npos);

  // A single word of 1001 characters is over the word limit.
  EXPECT_EQ(Load(Mode("LOGTEXT " + std::string(1001, 'w'))), E_FAIL);
  EXPECT_NE(ErrorFile().find(kParseErrorWordTooLong), std::string::npos);

  // Statements without end: the arena would fill, so the file is refused
  // and everything it built is freed.
  std::string many;
  // 20000 statements inside one loop fill the game-mode arena before ENDLOOP is reached.
  for (int i = 0; i < 20000; ++i) many += "BREAK ";
  // A snapshot of live arena bytes. The equality checks after each failed load show that
  // everything the load built was freed.
  const size_t before = GetGameModeArenaLiveBytes();
  EXPECT_EQ(Load(Mode(many)), E_FAIL);
  EXPECT_NE(ErrorFile().find(kParseErrorArenaFull), std::string::npos);
  EXPECT_EQ(GetGameModeArenaLiveBytes(), before);

  // Words that together do not fit the text arena (a logged text, a text
  // parameter): the file is refused, and every text it held is given back.
  ZMemoryArena* strings = ArenaNamed("ZString");
  ASSERT_NE(strings, nullptr);
  for (const std::string statement : {"LOGTEXT ", "SETPARAMETER TEXT "}) {
    std::string wordy;
    // 600 words, each exactly kMaxWordLength long, so none fails the word limit; only their total
    // overflows the text arena.
    for (int i = 0; i < 600; ++i) wordy += statement + std::string(GameModeParser::kMaxWordLength, 'w') + "\n";
    const ArenaUse use = UseOf(strings);
    EXPECT_EQ(Load(Mode(wordy)), E_FAIL) << statement;
    EXPECT_NE(ErrorFile().find(kParseErrorTextArenaFull), std::string::npos) << statement;
    // Text arena use after the failed load must match the use before it, so every text it
    // allocated was released.
    EXPECT_EQ(UseOf(strings), use) << statement;
    // This compares against the snapshot from the statement test, so the game-mode arena is also
    // back to where it was.
    EXPECT_EQ(GetGameModeArenaLiveBytes(), before) << statement;
  }
}

// The file is UTF-16LE and holds a character that the loaded fonts cannot map. The text check
// reports it, but the load still succeeds.
TEST_F(GameModeParserTest, AFileThatFailsTheTextCheckIsReportedAndParsedAllTheSame) {
  const std::string path =
      folder.Write("smile.txt", Utf16LeFile(u"GAMEMODE M\nENG Smile\u263A\nENDFILE\n"));
  InitFonts();  // its own lines (no kerning files here) are not the check's
  g_CheckText = true;
  ZuvLogCapture log;
  const HRESULT hr = manager.LoadModeFile(ZString(path.c_str()));
  // The flag is reset before any expectation, so a failed check cannot leave it set for later
  // tests.
  g_CheckText = false;
  EXPECT_EQ(hr, S_OK);
  // Exactly two log lines: the missing character, then a summary naming the file.
  EXPECT_EQ(log.Lines(),
            (std::vector<std::string>{
                "A unicode character mapping could not be found for character : 0x263a (':')",
                "The game mode file \"" + path + "\" failed a text check with the above errors."}));
  ASSERT_EQ(manager.GetParsedModeCount(), 1);
  // The title keeps the character, stored in UTF-8 as the three bytes E2 98 BA.
  EXPECT_STREQ(manager.GetParsedMode(0)->titles[1].GetText(), "Smile\xE2\x98\xBA");
}

TEST_F(GameModeParserTest, TheIndexOfAFolderListsTheModesOfTheFilesThatParse) {
  // good.txt holds two modes, Good and Better, and Good is given HIDDENID 3.
  folder.Write("modes/good.txt", "GAMEMODE Good\nHIDDENID 3\nGAMEMODE Better\nENDFILE\n");
  // SET A with no TO makes bad.txt fail with "Missing TO".
  folder.Write("modes/bad.txt", "GAMEMODE Bad\nLOOP L DO SET A ENDLOOP\nENDFILE\n");
  folder.Write("modes/All.txt", "GAMEMODE Everything\nENDFILE\n");
  const std::string index = folder.PathOf("data/gmindex.dat");
  folder.Write("data/placeholder", "");
  {
    ZuvLogCapture log;
    // The log capture is scoped so that it ends once the index is built.
    manager.BuildIndex(index.c_str(), folder.PathOf("modes").c_str());
  }
  // Only Good and Better are listed. Neither Bad nor Everything appears in the index.
  ASSERT_EQ(manager.GetModeCount(), 2);
  EXPECT_STREQ(manager.GetModeName(0).GetText(), "Good");
  EXPECT_STREQ(manager.GetModeName(1).GetText(), "Better");
  EXPECT_EQ(manager.GetModeHiddenId(0), 3);
  // The failure in bad.txt is written to the error file, but it does not stop the index being
  // built.
  EXPECT_NE(ErrorFile().find("Missing TO"), std::string::npos);
  // Building the index leaves no parsed modes behind.
  EXPECT_EQ(manager.GetParsedModeCount(), 0);

  // The next start-up reads the index instead of the scripts, while no mode
  // file was written after it.
  const std::string good = folder.Write("modes/good.txt", "GAMEMODE Changed\nENDFILE\n");
  const auto indexTime = std::filesystem::last_write_time(index);
  // Dating good.txt ten seconds before the index makes the saved index count as current.
  std::filesystem::last_write_time(good, indexTime - std::chrono::seconds(10));
  {
    ZuvLogCapture log;
    manager.BuildIndex(index.c_str(), folder.PathOf("modes").c_str());
    // No file is parsed, which the absence of any "Parsing Mode File" line shows.
    EXPECT_EQ(log.Text().find("Parsing Mode File"), std::string::npos);
  }
  ASSERT_EQ(manager.GetModeCount(), 2);
  // The old name remains even though good.txt now says Changed, which proves the index was read
  // and not the script.
  EXPECT_STREQ(manager.GetModeName(0).GetText(), "Good");

  // A mode file written after the index makes the next start-up parse the
  // folder again and save the new index.
  std::filesystem::last_write_time(good, indexTime + std::chrono::seconds(10));
  {
    ZuvLogCapture log;
    manager.BuildIndex(index.c_str(), folder.PathOf("modes").c_str());
    // The logged path joins the folder and the file name with a backslash.
    EXPECT_NE(log.Text().find("Parsing Mode File : " + folder.PathOf("modes") + "\\good.txt"),
              std::string::npos);
  }
  // The rebuilt index holds only Changed. bad.txt still fails, and Everything is again absent.
  ASSERT_EQ(manager.GetModeCount(), 1);
  EXPECT_STREQ(manager.GetModeName(0).GetText(), "Changed");
}

}  // namespace
