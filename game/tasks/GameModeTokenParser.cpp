/*
 * Builds the keyword table of the game-mode script tokenizer from constant rows and registers each
 * row with ZTokenParser through AddMatchString, passing the row's class, its value and the kind of
 * token expected next. The first public construction makes one process-wide parser through the
 * private OwnKeywords constructor, which fills its own list. Every public parser then borrows that
 * list with ShareMatchStringsOf, so the rows are registered once per process. Both constructors
 * install the same token-start characters. LanguageCode and ComparisonCode turn the classes of the
 * language and comparison rows into the codes the rest of the game uses.
 */
#include "tasks/GameModeTokenParser.h"

#include "tasks/GameModeNode.h"

// A single NUL-terminated string made of adjacent literals that the compiler joins; each escaped
// byte is one character above the ASCII range. The header's extern declaration, included above,
// gives this const array external linkage, which a namespace-scope const would otherwise lack, so
// every user sees this one object.
const char kGameModeTokenStartChars[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
    "_</-#%&+(),^!.?~:;@\""
    "\xFC\xE9\xE2\xE4\xE0\xE5\xE7\xEA\xEB\xE8\xEF\xEE\xEC\xC4\xC5\xC9\xC7\xF4\xF6\xF2"
    "\xFB\xF9\xFF\xD6\xDC\xF8\xD8\xE1\xED\xF3\xFA\xF1\xD1\xC1\xC2\xC0\xE3\xC3\xD0\xCA"
    "\xCB\xC8\xCD\xCE\xCF\xD3\xDF\xD4\xD2\xF5\xD5\xDA\xDB\xD9\xFD\xDD\xAE\xA1\xBF";

namespace {

// One row of a keyword table: the spelling to match, the class reported as the token type, a value
// whose meaning depends on the table, and the follow-kind.
struct Keyword {
  const char* text;
  uint32_t type;
  // Its meaning depends on the table: in statements 1 marks the ENEMY forms and the LOG rows, for
  // parameters it is the parameter kind, for constants the constant, and for messages the message
  // id.
  uint32_t value;
  uint32_t kind;  // the kind of token that follows
};

// One-letter aliases of the follow-kinds keep each table row short; each ends up as the last
// argument of AddMatchString.
constexpr uint32_t K = kTokenKindKeyword;
constexpr uint32_t I = kTokenKindInteger;
constexpr uint32_t F = kTokenKindFloat;
constexpr uint32_t W = kTokenKindWord;
constexpr uint32_t C = kTokenKindCode;
constexpr uint32_t L = kTokenKindChar;

// Each language has a long and a three-letter spelling with the same class, so both give the same
// LanguageCode. The classes must stay contiguous from 200 to 206, because LanguageCode indexes a
// table by class offset.
constexpr Keyword kLanguages[] = {
    {"ENGLISH", 200, 0, K}, {"ENG", 200, 0, K},  {"FRENCH", 201, 0, K},   {"FRE", 201, 0, K},
    {"GERMAN", 202, 0, K},  {"GER", 202, 0, K},  {"ITALIAN", 203, 0, K},  {"ITA", 203, 0, K},
    {"SPANISH", 204, 0, K}, {"SPA", 204, 0, K},  {"POLISH", 205, 0, K},   {"POL", 205, 0, K},
    {"JAPANESE", 206, 0, K}, {"JAP", 206, 0, K},
};

// GAMEMODE expects a word next, the two buffer openers a code token, and HIDDENID and GAMETYPE an
// integer; the other structure keywords expect a keyword.
constexpr Keyword kStructure[] = {
    {"GAMEMODE", 132, 0, W},   {"ENDFILE", 133, 0, K},    {"CPUCANPLAY", 134, 0, K},
    {"PROGRAM02", 159, 0, K},  {"PROGRAM13", 160, 0, K},  {"PROGRAM0123", 161, 0, K},
    {"DATABUFFER", 187, 0, C}, {"TEXTBUFFER", 188, 0, C}, {"ENDBUFFER", 189, 0, K},
    {"HIDDENID", 194, 0, I},   {"GAMETYPE", 196, 0, I},
};

// In counter order: class 100 + counter.
constexpr const char* kCounters[] = {
    "COLLECTSTARCOUNTER",           "DESTROYOWNSTARCOUNTER",
    "DESTROYENEMYSTARCOUNTER",      "DESTROYOWNTARGETCOUNTER",
    "DESTROYENEMYTARGETCOUNTER",    "TARGETINWATERCOUNTER",
    "LANDLINESCOUNTER",             "REDCOMBOCOUNTER",
    "GREENCOMBOCOUNTER",            "YELLOWCOMBOCOUNTER",
    "ORANGECOMBOCOUNTER",           "PURPLECOMBOCOUNTER",
    "LANDBLOCKSDESTROYEDCOUNTER",   "ENEMYLANDBLOCKSDESTROYEDCOUNTER",
    "LANDBLOCKSFALLENCOUNTER",      "LANDDROPPEDINWATERCOUNTER",
    "LANDSCROLLEDINTOWATERCOUNTER", "REDBLOCKSONSCREENCOUNTER",
    "GREENBLOCKSONSCREENCOUNTER",   "YELLOWBLOCKSONSCREENCOUNTER",
    "ORANGEBLOCKSONSCREENCOUNTER",  "PURPLEBLOCKSONSCREENCOUNTER",
    "RAINBOWBLOCKSONSCREENCOUNTER", "ANCHORBLOCKSONSCREENCOUNTER",
    "DEADBLOCKSONSCREENCOUNTER",    "TOTALBLOCKSONSCREENCOUNTER",
    "LIVESREMAINING02COUNTER",      "LIVESREMAINING13COUNTER",
    "WATERHEIGHTCOUNTER",           "WEAPONFIREDCOUNTER",
    "FALLINGJUNKCOUNTER",           "BULLETGONECOUNTER",
};

// An ENEMY form shares the class of its plain statement and differs only by value 1, so a reader
// tells IF from IFENEMY by value. The LOG rows also carry value 1 without an ENEMY twin, so value
// 1 means ENEMY only where a pair exists.
constexpr Keyword kStatements[] = {
    {"IF", 163, 0, L},
    {"IFENEMY", 163, 1, L},
    {"THEN", 165, 0, K},
    {"ENDIF", 166, 0, K},
    {"WHILE", 164, 0, L},
    {"WHILEENEMY", 164, 1, L},
    {"DO", 170, 0, K},
    {"ENDWHILE", 172, 0, K},
    {"LOOP", 169, 0, W},
    {"ENDLOOP", 171, 0, K},
    {"GOTOLOOP", 167, 0, W},
    {"GOSUBLOOP", 168, 0, W},
    {"SET", 173, 0, L},
    {"SETENEMY", 173, 1, L},
    {"ADD", 174, 0, K},
    {"ADDENEMY", 174, 1, K},
    {"SUBTRACT", 175, 0, K},
    {"SUBTRACTENEMY", 175, 1, K},
    {"FROM", 176, 0, L},
    {"FROMENEMY", 176, 1, L},
    {"TO", 177, 0, K},
    {"TOENEMY", 177, 1, K},
    {"ONMESSAGE", 180, 0, K},
    {"ONCOUNTERUPDATE", 181, 0, L},
    {"ENDRESPONSE", 179, 0, K},
    {"SENDMESSAGE", 182, 0, K},
    {"SETPARAMETER", 183, 0, K},
    {"READFROMPARAMETER", 184, 0, K},
    {"STOPMESSAGE", 185, 0, K},
    {"BREAK", 186, 0, K},
    {"INTO", 190, 0, L},
    {"READFROMBUFFER", 191, 0, C},
    {"RESETBUFFER", 192, 0, C},
    {"RANDOMISE", 193, 0, L},
    {"RANDOMISEENEMY", 193, 1, L},
    {"CONVERTTOTEXT", 195, 0, L},
    {"CONVERTENEMYTOTEXT", 195, 1, L},
    {"LOGTEXT", 197, 1, W},
    {"LOGINT", 198, 1, I},
    {"LOGFLOAT", 199, 1, F},
};

// Unlike statements, each comparison has its own class: 135-146 plain and 147-158 ENEMY, in the
// same order. ComparisonCode reads kComparisonCodes at (class - 135) % 12, so each block of twelve
// must keep the order equal, greater, less, greater-or-equal, less-or-equal, not-equal, first for
// the BECOMES forms and then for the IS forms.
constexpr Keyword kComparisons[] = {
    {"BECOMESEQUALTO", 135, 0, K},
    {"BECOMESGREATERTHAN", 136, 0, K},
    {"BECOMESLESSTHAN", 137, 0, K},
    {"BECOMESGREATERTHANOREQUALTO", 138, 0, K},
    {"BECOMESLESSTHANOREQUALTO", 139, 0, K},
    {"BECOMESNOTEQUALTO", 140, 0, K},
    {"ISEQUALTO", 141, 0, K},
    {"ISGREATERTHAN", 142, 0, K},
    {"ISLESSTHAN", 143, 0, K},
    {"ISGREATERTHANOREQUALTO", 144, 0, K},
    {"ISLESSTHANOREQUALTO", 145, 0, K},
    {"ISNOTEQUALTO", 146, 0, K},
    {"BECOMESEQUALTOENEMY", 147, 0, K},
    {"BECOMESGREATERTHANENEMY", 148, 0, K},
    {"BECOMESLESSTHANENEMY", 149, 0, K},
    {"BECOMESGREATERTHANOREQUALTOENEMY", 150, 0, K},
    {"BECOMESLESSTHANOREQUALTOENEMY", 151, 0, K},
    {"BECOMESNOTEQUALTOENEMY", 152, 0, K},
    {"ISEQUALTOENEMY", 153, 0, K},
    {"ISGREATERTHANENEMY", 154, 0, K},
    {"ISLESSTHANENEMY", 155, 0, K},
    {"ISGREATERTHANOREQUALTOENEMY", 156, 0, K},
    {"ISLESSTHANOREQUALTOENEMY", 157, 0, K},
    {"ISNOTEQUALTOENEMY", 158, 0, K},
};

// Class the parameter number, value the parameter kind.
constexpr Keyword kParameters[] = {
    // Vectors: a float follows.
    {"POSITION", 0, kModeParameterVector, F},
    {"SCALE1", 1, kModeParameterVector, F},
    {"SCALE2", 2, kModeParameterVector, F},
    {"SCALE3", 3, kModeParameterVector, F},
    {"SCALE4", 4, kModeParameterVector, F},
    {"SCALE5", 5, kModeParameterVector, F},
    {"VELOCITY", 6, kModeParameterVector, F},
    {"GRAVITY", 7, kModeParameterVector, F},
    {"COLOUR1", 8, kModeParameterVector, F},
    {"COLOUR2", 9, kModeParameterVector, F},
    {"COLOUR3", 10, kModeParameterVector, F},
    {"COLOUR4", 11, kModeParameterVector, F},
    {"COLOUR5", 12, kModeParameterVector, F},
    {"COLOUR6", 13, kModeParameterVector, F},
    {"FILL1", 8, kModeParameterVector, F},
    {"FILL2", 9, kModeParameterVector, F},
    {"FILL3", 10, kModeParameterVector, F},
    {"OUTLINE1", 11, kModeParameterVector, F},
    {"OUTLINE2", 12, kModeParameterVector, F},
    {"OUTLINE3", 13, kModeParameterVector, F},
    {"LIFETIME", 14, kModeParameterVector, F},
    {"ORIENTATION", 15, kModeParameterVector, F},
    {"GD_FLOAT", 15, kModeParameterVector, K},
    // Integers.
    {"HIDDEN_ID", 0, kModeParameterInt, K},
    {"INANIMATION", 0, kModeParameterInt, K},
    {"NUMWEAPONS", 0, kModeParameterInt, K},
    {"JUSTIFY", 1, kModeParameterInt, K},
    {"BACKDROP", 1, kModeParameterInt, K},
    {"SIDE", 2, kModeParameterInt, K},
    {"MESSAGE_ID", 3, kModeParameterInt, K},
    {"INTERVAL", 4, kModeParameterInt, I},
    {"SCORE", 4, kModeParameterInt, K},
    {"SCORE", 4, kModeParameterInt, K},  // listed twice in the language
    {"REPEAT", 5, kModeParameterInt, K},
    {"DIGITS", 5, kModeParameterInt, K},
    {"MESSAGE_VALUE", 6, kModeParameterInt, I},
    {"LIVES", 7, kModeParameterInt, K},
    {"NUMLINES", 8, kModeParameterInt, K},
    {"HAVOCLETTER", 9, kModeParameterInt, K},
    {"BLOCKCOLOUR", 10, kModeParameterInt, K},
    {"OUTANIMATION", 10, kModeParameterInt, K},
    {"GAMEDATA", 11, kModeParameterInt, K},
    {"GD_INT", 12, kModeParameterInt, K},
    {"PLAYERNUM", 14, kModeParameterInt, K},
    {"CRATECONTENTS", 15, kModeParameterInt, K},
    {"FRAME", 15, kModeParameterInt, K},
    // A buffer reference and the text.
    {"BUFFERNAME", 13, kModeParameterBuffer, C},
    {"TEXT", 0, kModeParameterText, W},
};

// Class 4, the value in the row.
constexpr Keyword kConstants[] = {
    {"VERSUS", 4, 0, K},
    {"QUEST", 4, 1, K},
    {"TOURNAMENT", 4, 2, K},
    {"DEBUG", 4, 3, K},
    {"TRUE", 4, 1, K},
    {"FALSE", 4, 0, K},
    {"HAVOC_H", 4, 0, K},
    {"HAVOC_A", 4, 1, K},
    {"HAVOC_V", 4, 2, K},
    {"HAVOC_O", 4, 3, K},
    {"HAVOC_C", 4, 4, K},
    {"ICON_STAR", 4, 0, K},
    {"ICON_LEFTARROW", 4, 1, K},
    {"ICON_TARGET", 4, 2, K},
    {"ICON_CLOCK", 4, 3, K},
    {"ICON_CLUSTER", 4, 4, K},
    {"ICON_UFO", 4, 5, K},
    {"ICON_WARHEAD", 4, 6, K},
    {"ICON_REDCOMBO", 4, 7, K},
    {"BACKDROP1", 4, 0, K},
    {"BACKDROP2", 4, 1, K},
    {"BACKDROP3", 4, 2, K},
    {"BACKDROP4", 4, 3, K},
    {"BACKDROP5", 4, 4, K},
    {"BACKDROP6", 4, 5, K},
    {"BACKDROP7", 4, 6, K},
    {"BACKDROP8", 4, 7, K},
    {"BACKDROP9", 4, 8, K},
    {"BACKDROP10", 4, 9, K},
    {"BACKDROP11", 4, 10, K},
    {"BACKDROP12", 4, 11, K},
    {"BACKDROP13", 4, 12, K},
    {"GRUB", 4, 1, K},
    {"FEMALEGRUB", 4, 2, K},
    {"SHREW", 4, 3, K},
    {"FERRET", 4, 4, K},
    {"OLDTIMER", 4, 5, K},
    {"MAGPIE", 4, 6, K},
    {"MULE", 4, 7, K},
    {"GOAT", 4, 8, K},
    {"HYPERNEWT", 4, 9, K},
    {"YELLOW", 4, 1, K},
    {"RED", 4, 2, K},
    {"GREEN", 4, 3, K},
    {"PURPLE", 4, 4, K},
    {"ORANGE", 4, 5, K},
    {"DEAD", 4, 6, K},
    {"RAINBOW", 4, 7, K},
    {"ANCHOR", 4, 8, K},
    {"BOUNCY", 4, 9, K},
    {"STAR", 4, 10, K},
    {"CRATE", 4, 11, K},
    {"TARGET", 4, 12, K},
    {"ALLCOLOURS", 4, 13, K},
    {"CRATE_SHIELD", 4, 0, K},
    {"CRATE_BOATREPAIR", 4, 1, K},
    {"CRATE_FISHFOOD", 4, 2, K},
    {"CRATE_PIRANHA", 4, 3, K},
    {"CRATE_REVERSE", 4, 4, K},
    {"CRATE_SAILORSDELIGHT", 4, 5, K},
    {"CRATE_SEAMONSTER", 4, 6, K},
    {"CRATE_TIMESTOP", 4, 7, K},
    {"CRATE_WATERBALANCE", 4, 8, K},
    {"CRATE_WEATHER", 4, 9, K},
    {"CRATE_MINE", 4, 10, K},
    {"CRATE_SHOTGUNRED", 4, 16, K},
    {"CRATE_SHOTGUNGREEN", 4, 17, K},
    {"CRATE_SHOTGUNPURPLE", 4, 18, K},
    {"CRATE_SHOTGUNORANGE", 4, 19, K},
    {"CRATE_SHOTGUNYELLOW", 4, 20, K},
    {"CRATE_GRENADERED", 4, 21, K},
    {"CRATE_GRENADEGREEN", 4, 22, K},
    {"CRATE_GRENADEPURPLE", 4, 23, K},
    {"CRATE_GRENADEORANGE", 4, 24, K},
    {"CRATE_GRENADEYELLOW", 4, 25, K},
    {"CRATE_DYNAMITE", 4, 26, K},
    {"CRATE_LASERBEAM", 4, 31, K},
    {"CRATE_TORPEDO", 4, 32, K},
    {"CRATE_SPEEDUP", 4, 33, K},
    {"CRATE_DOUBLEDAMAGE", 4, 34, K},
    {"CRATE_GHOST", 4, 35, K},
    {"BOAT0_XPOS", 4, 4000100, K},
    {"BOAT1_XPOS", 4, 4000101, K},
    {"BOAT2_XPOS", 4, 4000102, K},
    {"BOAT3_XPOS", 4, 4000103, K},
    {"DIVIDEROPENCHANCE", 4, 2000003, K},
    {"DIVIDEROPENTIME", 4, 1000002, K},
    {"WATERLEVELINCREASE", 4, 2000007, K},
    {"WATERLEVELDECREASE", 4, 2000002, K},
    {"WATERMINLEVEL", 4, 2000009, K},
    {"SETTIDEPERBLOCK", 4, 23117, K},
    // Justification: the class equals the value.
    {"LEFT", 0, 0, K},
    {"RIGHT", 1, 1, K},
    {"CENTRE", 2, 2, K},
};

// Class 0, the value the message id.
constexpr Keyword kMessages[] = {
    {"CREATETEXT", 0, 23000, K},
    {"WINCONDITION", 0, 23001, K},
    {"SETLANDSPEED", 0, 23002, K},
    {"DETONATEBLOCK", 0, 23003, K},
    {"CHANGEWATERHEIGHT", 0, 23004, K},
    {"CHANGESCORE", 0, 23006, K},
    {"DROPENTITY", 0, 23007, K},
    {"SPAWNINBLOCK", 0, 23008, K},
    {"SETBLOCKCOLOUR", 0, 23009, K},
    {"OPENDIVIDER", 0, 23010, K},
    {"PLAYSOUND", 0, 23011, K},
    {"CREATETIMER", 0, 23012, K},
    {"DELETETIMER", 0, 23013, K},
    {"RESTARTROUND", 0, 23014, K},
    {"SETLIVES", 0, 23015, K},
    {"GETBLOCKPOSITION", 0, 23016, K},
    {"SETSTARTLINES", 0, 23017, K},
    {"GOTHAVOCLETTER", 0, 23018, K},
    {"GAMEOVER", 0, 23019, K},
    {"LOSECONDITION", 0, 23020, K},
    {"CLOSEDIVIDER", 0, 23021, K},
    {"GETBLOCKCOLOUR", 0, 23025, K},
    {"CREATEICON", 0, 23026, K},
    {"SET_HIGHSCORE_TABLE", 0, 23027, K},
    {"SET_SCORE", 0, 23028, K},
    {"INCREMENT_SCORE", 0, 23029, K},
    {"DEACTIVATESCORE", 0, 23031, K},
    {"ACTIVATESCORE", 0, 23032, K},
    {"CREATESCORE", 0, 23033, K},
    {"SETBLOCKYSCALE", 0, 23034, K},
    {"QUAKENO", 0, 23035, K},
    {"QUAKEYES", 0, 23036, K},
    {"TIMER1", 0, 23100, K},
    {"TIMER2", 0, 23101, K},
    {"TIMER3", 0, 23102, K},
    {"TIMER4", 0, 23103, K},
    {"TIMER5", 0, 23104, K},
    {"TIMER6", 0, 23105, K},
    {"TIMER7", 0, 23106, K},
    {"TIMER8", 0, 23107, K},
    {"TIMER9", 0, 23108, K},
    {"TIMER10", 0, 23109, K},
    {"YELLOWCOMBODONE", 0, 23111, K},
    {"REDCOMBODONE", 0, 23112, K},
    {"GREENCOMBODONE", 0, 23113, K},
    {"PURPLECOMBODONE", 0, 23114, K},
    {"ORANGECOMBODONE", 0, 23115, K},
    {"SET_GD_FLOAT", 0, 23116, K},
    {"SET_GD_INT", 0, 23118, K},
    {"CLEARBLOCKS", 0, 23119, K},
    {"SETBOATPOSITION", 0, 23120, K},
    {"UNLOCKGAMEMODE", 0, 23121, K},
    {"UNLOCKCHARACTER", 0, 23122, K},
    {"PAUSELANDLEFT", 0, 23123, K},
    {"PAUSELANDRIGHT", 0, 23124, K},
    {"UNPAUSELANDLEFT", 0, 23125, K},
    {"UNPAUSELANDRIGHT", 0, 23126, K},
    {"LOADWEAPONLIST", 0, 23127, K},
    {"SETNEXTGAMEMODE", 0, 23128, K},
    {"SETBACKDROP", 0, 23129, K},
    {"STARTBRIEFING", 0, 23130, K},
    {"ENDBRIEFING", 0, 23131, K},
    {"ENABLE_STAR_JINGLE", 0, 23132, K},
    {"DISABLE_STAR_JINGLE", 0, 23133, K},
    {"RANDOMWEAPONS", 0, 23134, K},
    {"CLEARPROJECTILES", 0, 23135, K},
    {"EMPTYSPECIALWEAPONS", 0, 23136, K},
    {"DONTCOLLECTSTARS", 0, 23138, K},
    {"UNLOCKCOLOURS", 0, 23139, K},
    {"LOCKCOLOURS", 0, 23140, K},
    // The release messages of fire and swap.
    {"FIREPRESSED", 0, 17009, K},
    {"SWAPPRESSED", 0, 17013, K},
    {"FIRINGOFF", 0, 21124, K},
    {"FIRINGON", 0, 21125, K},
    {"JUSTFIRINGOFF", 0, 21126, K},
    {"MOVINGON", 0, 21127, K},
    {"STARTWEATHER", 0, 24004, K},
    {"MUSIC_GROOVE_LOW", 0, 16040, K},
    {"MUSIC_GROOVE_MED_LOW", 0, 16041, K},
    {"MUSIC_GROOVE_MED", 0, 16042, K},
    {"MUSIC_GROOVE_MED_HI", 0, 16043, K},
    {"MUSIC_GROOVE_HIGH", 0, 16044, K},
    {"LOADLEVEL", 0, 14509, K},
};

// N is deduced from the array reference, so the loop covers every row of whichever table is passed
// without a separate count.
template <size_t N>
void AddAll(ZTokenParser& parser, const Keyword (&rows)[N]) {
  for (const Keyword& row : rows) parser.AddMatchString(row.text, row.type, row.value, row.kind, false);
}

// Sums the rows of all eight tables, the plain string array of counters included; the two SCORE
// rows are separate elements and count twice.
constexpr size_t kCount = std::size(kLanguages) + std::size(kStructure) + std::size(kCounters) +
                          std::size(kStatements) + std::size(kComparisons) +
                          std::size(kParameters) + std::size(kConstants) + std::size(kMessages);
// Ties the table sizes to kKeywordCount in the header, so adding or removing a row without
// updating that constant stops the build.
static_assert(kCount == GameModeTokenParser::kKeywordCount, "the language has 346 keywords");

// The code of each comparison class from 135 on (the ENEMY forms repeat it).
constexpr uint8_t kComparisonCodes[12] = {
    kCompareEqual | kCompareEdge,          kCompareGreater | kCompareEdge,
    kCompareLess | kCompareEdge,           kCompareGreaterOrEqual | kCompareEdge,
    kCompareLessOrEqual | kCompareEdge,    kCompareNotEqual | kCompareEdge,
    kCompareEqual,                         kCompareGreater,
    kCompareLess,                          kCompareGreaterOrEqual,
    kCompareLessOrEqual,                   kCompareNotEqual,
};

}  // namespace

// The function-local static is built on the first call only, and the language makes that
// initialization thread-safe. It must use the OwnKeywords constructor, because building it with
// this default constructor would re-enter the same initialization.
GameModeTokenParser::GameModeTokenParser() {
  // Never freed: parsers may be made until the process ends.
  static GameModeTokenParser* const c_keywords = new GameModeTokenParser(OwnKeywords{});
  // Borrows the shared list instead of adding the rows again. The borrowed list stays valid for
  // this parser's whole life because c_keywords is never deleted.
  ShareMatchStringsOf(*c_keywords);
  // The OwnKeywords constructor sets the same pointer, so the owner and every borrower start
  // tokens at the same characters.
  m_pTokenStartChars = kGameModeTokenStartChars;
}

GameModeTokenParser::GameModeTokenParser(OwnKeywords) {
  // InitMatchStrings is virtual, but a call made during construction dispatches to this class's
  // own override, so the owner fills its list with this language's rows.
  InitMatchStrings();
  m_pTokenStartChars = kGameModeTokenStartChars;
}

GameModeTokenParser::~GameModeTokenParser() = default;

// Registers the rows in a fixed order: languages, structure, counters, statements, comparisons,
// parameters, constants and messages.
void GameModeTokenParser::InitMatchStrings() {
  AddAll(*this, kLanguages);
  AddAll(*this, kStructure);
  for (uint32_t counter = 0; counter < std::size(kCounters); ++counter) {
    // Counters are generated rather than tabled, with class 100 plus the position.
    // LANDLINESCOUNTER at position 6 gets class 106, and the last of the 32 names gets 131,
    // kModeTokenLastCounter. Each counter has value 0 and expects a char token next.
    AddMatchString(kCounters[counter], kModeTokenFirstCounter + counter, 0, kTokenKindChar, false);
  }
  AddAll(*this, kStatements);
  AddAll(*this, kComparisons);
  // Parameter rows register the parameter number as class and the kind as value, so FILL1 and
  // COLOUR1 both come out as class 8, vector. GD_FLOAT shares class 15 with ORIENTATION but
  // expects a keyword rather than a float.
  AddAll(*this, kParameters);
  // For example, HAVOC_O yields class 4, value 3, and BOAT2_XPOS yields class 4, value 4000102.
  // Different names can share a value: TRUE and QUEST both give 1.
  AddAll(*this, kConstants);
  // Each message row yields class 0 with the id as value; CREATETIMER, for example, gives 0 and
  // 23012.
  AddAll(*this, kMessages);
}

// Rejects classes outside 200-206 with 0, then reads the code by class offset. POLISH and POL,
// class 205, sit at offset 5 and give 8.
int GameModeTokenParser::LanguageCode(uint32_t tokenType) {
  // One entry per language class, in class order; its seven entries must match the 200-206 range
  // checked below, or the lookup would leave the array.
  static const int kCodes[] = {1, 2, 3, 4, 5, 8, 9};
  if (tokenType < kModeTokenFirstLanguage || tokenType > kModeTokenLastLanguage) return 0;
  return kCodes[tokenType - kModeTokenFirstLanguage];
}

uint8_t GameModeTokenParser::ComparisonCode(uint32_t tokenType) {
  // Any class outside 135-158 gets plain equality with no edge bit.
  if (tokenType < kModeTokenFirstComparison || tokenType > kModeTokenLastComparison) {
    return kCompareEqual;
  }
  // The modulo folds each ENEMY class onto its plain twin. Class 147 (BECOMESEQUALTOENEMY) gives
  // index 0, equality with the edge bit, the same as 135; class 158 gives index 11, plain
  // not-equal. Whether a comparison is an ENEMY form is left to IsEnemyComparison.
  return kComparisonCodes[(tokenType - kModeTokenFirstComparison) % 12];
}
