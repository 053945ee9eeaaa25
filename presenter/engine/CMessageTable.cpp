/*
 * Builds the process-wide table that maps each script message name to a definition object. Each
 * kMessages row gives a name, a message id, a Shape and the options that shape needs.
 * MakeDefinition turns a row into the matching CInterpMessage subclass, and
 * RegisterMessageDefinitions feeds every row into a table in array order. Find looks a name up by
 * linear scan. The table from MessageDefinitions starts empty and Find returns null until
 * RegisterMessageDefinitions has filled it. Rows sharing an id give alternative names for one
 * message, often a literal form and a variable-reading form.
 */
#include "CMessageTable.h"

namespace {
// Selects which definition class MakeDefinition builds for a row, and so which row fields reach
// its constructor.
enum class Shape {
  // Plain CInterpMessage made from name and id only; the row's wait and other options are not
  // passed.
  None,
  // CInterpMsgCritical from name and id only. Used by SUICIDE, TIMEROFF, STARTGRP, LOAD,
  // CLOSE_RESFILE and PURGEALLRESOURCES.
  Critical,
  // CInterpMsgKILLALLOBJECTS from name and id; only the KILLALLOBJECTS row uses it.
  KillAll,
  // CInterpMsgEXECACTION from name and id; only the EXECACTION row uses it.
  ExecAction,
  // CInterpMessageOneString with the row's wait. One of two shapes that read varForm: it then
  // passes kParam1IsVariable.
  OneString,
  // CInterpMessageOneLong with name, id and wait.
  OneLong,
  // CInterpMessageOneShort with name, id and wait.
  OneShort,
  // CInterpMessageOneBool with name, id and wait.
  OneBool,
  // CInterpMessageIDnGrp with name, id and wait. Used by FLUSH, KILL, SETSNDSCROLL and
  // SET_CLICK_RECT_FROM_OBJECT.
  IDnGrp,
  // CInterpMessageTwoStrings with wait. varForm adds kParam1IsVariable | kParam2IsVariable, so
  // both words become variable names.
  TwoStrings,
  // CInterpMessageTwoLongs with name, id and wait.
  TwoLongs,
  // CInterpMessageOneStringOneLong with name, id and wait.
  OneStringOneLong,
  // CInterpMessageOneLongOneString with name, id and wait.
  OneLongOneString,
  // CInterpMessageOneLongOneBool with name, id and wait; only TIMERON uses it.
  OneLongOneBool,
  // CInterpMessageFourStrings with name, id and wait. Used by SET_DRAG_RECT_FROM_VAR and
  // SET_DISP_RECT_CLIP_FROM_VAR.
  FourStrings,
  // CInterpMessageOneStruct; besides wait it gets the row's size and texts mask.
  OneStruct,
  // Like OneStruct plus waitMode and waitIndex. Used by START, FADETORGB and FADETOPALETTE, the
  // only rows that set those two fields.
  OneStructBlocked,
  // CInterpMessageOneStringOneStruct with wait, size and texts; only DO_ERROR uses it.
  OneStringOneStruct,
  // CInterpMsgOPENDEVICE from name and id only.
  OpenDevice,
  // CInterpMsgFadeSound from name and id only.
  FadeSound,
  // CInterpMsgReceiveDrop from name and id only; used by ADD_DROPOBJ.
  ReceiveDrop,
};

// Short aliases so rows can name a wait mode briefly. kWaitOnTrue is also the default of
// CMessageRow::waitMode.
constexpr auto kWaitOnTrue = CInterpMessageOneStructBlocked::kWaitOnTrue;
// Used by the FADETORGB and FADETOPALETTE rows.
constexpr auto kWaitOnMinusTwo = CInterpMessageOneStructBlocked::kWaitOnMinusTwo;

// The text mask of a list: the positions of its text values.
template <class... Index>
constexpr uint32_t Bits(Index... index) {
  // Folds each position into one bit, with 0u as the seed so an empty call gives 0. Example:
  // Bits(0, 1, 3) = 1 | 2 | 8 = 11. Positions of 32 or more would overflow the shift, so list
  // positions stay below 32.
  return ((1u << index) | ... | 0u);
}

// One table entry, written with designated initializers. Fields a row leaves out keep the defaults
// below, so a Shape::None row only needs name, id and shape.
struct CMessageRow {
  // String literal. It is copied into a std::string for the definition and is the key Find
  // compares against.
  const char* name;
  // Not unique: SETPOSITION and SETPOSVAR both carry 19, and DISPLAY and DISPLAY_FROM_VAR both
  // carry 13, naming one message two ways.
  int16_t id;
  // The only field MakeDefinition switches on; it decides which of the other fields are read at
  // all.
  Shape shape;
  // Handed to the shapes whose constructors take it. None, Critical, KillAll, ExecAction,
  // OpenDevice, FadeSound and ReceiveDrop drop it.
  bool wait = false;
  // The words are variable names whatever they look like (the receiver
  // reads the variables); such a statement always waits.
  bool varForm = false;
  // Passed as is to the OneStruct, OneStructBlocked and OneStringOneStruct constructors. Rows of
  // other shapes leave it 0 and it is ignored.
  int16_t size = 0;
  // Bit i set means list position i holds text. Example: REPLACE_ARRAY has size 4 and Bits(0, 1,
  // 3), so positions 0, 1 and 3 are texts and position 2 is not. A mask of 0 means no text
  // positions.
  uint32_t texts = 0;
  // Read only for OneStructBlocked. START keeps the default, while FADETORGB and FADETOPALETTE
  // choose kWaitOnMinusTwo.
  CInterpMessageOneStructBlocked::WaitMode waitMode = kWaitOnTrue;
  // The list position tied to waitMode, read only for OneStructBlocked. FADETORGB uses 5 with size
  // 6, and FADETOPALETTE uses 2 with size 3, so each names its last position. START uses 0 with
  // size 1.
  int16_t waitIndex = 0;
};

// Names that share an id are alternative names of one message.
constexpr CMessageRow kMessages[] = {
    {.name = "ACTIVATE", .id = 1, .shape = Shape::None},
    {.name = "DEACTIVATE", .id = 2, .shape = Shape::None},
    {.name = "SAVEANDICE", .id = 3, .shape = Shape::None},
    {.name = "RESTORE", .id = 4, .shape = Shape::None},
    {.name = "SWITCHSTATUS", .id = 12, .shape = Shape::None},
    {.name = "SUICIDE", .id = 55, .shape = Shape::Critical},
    {.name = "FLUSH", .id = 40, .shape = Shape::IDnGrp, .wait = false},
    {.name = "ADD_TAIL_VAR", .id = 41, .shape = Shape::TwoStrings, .wait = true},
    {.name = "REPLACE_ARRAY", .id = 42, .shape = Shape::OneStruct, .wait = true, .size = 4, .texts = Bits(0, 1, 3)},
    {.name = "SETCHAR_VAR", .id = 43, .shape = Shape::OneStruct, .wait = true, .size = 3, .texts = Bits(0, 2)},
    {.name = "STOP_ACTION", .id = 44, .shape = Shape::OneShort, .wait = false},
    {.name = "SETPOSITION", .id = 19, .shape = Shape::TwoLongs, .wait = true},
    {.name = "SETPOSVAR", .id = 19, .shape = Shape::TwoStrings, .wait = true, .varForm = true},
    {.name = "SETVAR", .id = 26, .shape = Shape::TwoStrings, .wait = true},
    {.name = "SETPOSGROUP", .id = 23, .shape = Shape::TwoLongs, .wait = true},
    {.name = "KILL", .id = 15, .shape = Shape::IDnGrp, .wait = false},
    {.name = "TIMERON", .id = 20, .shape = Shape::OneLongOneBool, .wait = false},
    {.name = "TIMEROFF", .id = 21, .shape = Shape::Critical},
    {.name = "FOLLOWMOUSEON", .id = 17, .shape = Shape::TwoLongs, .wait = false},
    {.name = "FOLLOWMOUSEOFF", .id = 18, .shape = Shape::None},
    {.name = "NEXTPOSITION", .id = 24, .shape = Shape::None},
    {.name = "SETBACKGROUND", .id = 29, .shape = Shape::OneString, .wait = false},
    {.name = "SET_GEN_VISIBLE", .id = 30, .shape = Shape::OneBool, .wait = false},
    {.name = "SET_SYSTEMPALETTE", .id = 102, .shape = Shape::OneString, .wait = false},
    {.name = "LOADGBF", .id = 226, .shape = Shape::OneString, .wait = false},
    {.name = "UNLOADGBF", .id = 227, .shape = Shape::OneString, .wait = false},
    {.name = "DISABLE", .id = 228, .shape = Shape::None},
    {.name = "ENABLE", .id = 229, .shape = Shape::None},
    {.name = "STARTGRP", .id = 31, .shape = Shape::Critical},
    {.name = "KILLALLOBJECTS", .id = 33, .shape = Shape::KillAll},
    {.name = "DELETEALLACTIONS", .id = 35, .shape = Shape::None},
    {.name = "DELETEALLGROUPS", .id = 34, .shape = Shape::None},
    {.name = "REMOVEVAR", .id = 36, .shape = Shape::OneString, .wait = false},
    {.name = "INTERPRET", .id = 32, .shape = Shape::OneString, .wait = false},
    {.name = "INTERPRETFROMVAR", .id = 32, .shape = Shape::OneString, .wait = true},
    {.name = "EXECACTION", .id = 37, .shape = Shape::ExecAction},
    {.name = "USERPB", .id = 265, .shape = Shape::None},
    {.name = "DISABLEINITONCALL", .id = 266, .shape = Shape::None},
    {.name = "DISABLEWAIT", .id = 267, .shape = Shape::None},
    {.name = "STRICTVARNAME", .id = 268, .shape = Shape::None},
    {.name = "SPAWN", .id = 74, .shape = Shape::OneString, .wait = true},
    {.name = "SPAWN_WAIT", .id = 86, .shape = Shape::OneString, .wait = true},
    {.name = "SHELL_EXECUTE", .id = 75, .shape = Shape::OneString, .wait = true},
    {.name = "CREATE_PROCESS_WAIT", .id = 87, .shape = Shape::OneString, .wait = true},
    {.name = "INTERNETCON", .id = 78, .shape = Shape::None},
    {.name = "SHIELDGROUP", .id = 76, .shape = Shape::OneLong, .wait = false},
    {.name = "UNSHIELDGROUP", .id = 77, .shape = Shape::OneLong, .wait = false},
    {.name = "SETTITLE", .id = 79, .shape = Shape::TwoStrings, .wait = false},
    {.name = "SETCDROM", .id = 80, .shape = Shape::OneString, .wait = false},
    {.name = "CREATE_PROCESS", .id = 96, .shape = Shape::OneStruct, .wait = false, .size = -1, .texts = Bits(0, 1)},
    {.name = "COPY_FILE_TO_HD", .id = 81, .shape = Shape::OneStruct, .wait = true, .size = 3, .texts = Bits(0, 1, 2)},
    {.name = "REMOVE_FILE", .id = 82, .shape = Shape::OneString, .wait = false},
    {.name = "REMOVE_DIR", .id = 83, .shape = Shape::OneString, .wait = false},
    {.name = "CREATE_DIRECTORY", .id = 84, .shape = Shape::OneString, .wait = false},
    {.name = "KILLCHILDS", .id = 85, .shape = Shape::None},
    {.name = "INTEGER_TO_STRING", .id = 88, .shape = Shape::TwoStrings, .wait = true},
    {.name = "WIDTHINVAR", .id = 38, .shape = Shape::OneString, .wait = true},
    {.name = "HEIGHTINVAR", .id = 39, .shape = Shape::OneString, .wait = true},
    {.name = "POSINVARS", .id = 56, .shape = Shape::TwoStrings, .wait = true},
    {.name = "SETDIRECTIONVECTOR", .id = 305, .shape = Shape::TwoLongs, .wait = false},
    {.name = "SETDIRECTIONVECTORVAR", .id = 305, .shape = Shape::TwoStrings, .wait = true, .varForm = true},
    {.name = "SETDIRECTIONTRAJ", .id = 307, .shape = Shape::OneLong, .wait = false},
    {.name = "SETDIRECTIONVAR", .id = 307, .shape = Shape::OneString, .wait = true, .varForm = true},
    {.name = "SETSPEED", .id = 309, .shape = Shape::OneShort, .wait = false},
    {.name = "SETSPEEDVAR", .id = 309, .shape = Shape::OneString, .wait = true, .varForm = true},
    {.name = "SETDISPFREQUENCY", .id = 311, .shape = Shape::OneShort, .wait = false},
    {.name = "SETDISPFREQUENCYVAR", .id = 311, .shape = Shape::OneString, .wait = true, .varForm = true},
    {.name = "GETDIRECTION", .id = 313, .shape = Shape::OneString, .wait = false},
    {.name = "GETSPEED", .id = 314, .shape = Shape::OneString, .wait = false},
    {.name = "GETDISPFREQUENCY", .id = 315, .shape = Shape::OneString, .wait = false},
    {.name = "OPENBIGFILE", .id = 249, .shape = Shape::OneStringOneLong, .wait = false},
    {.name = "SHADOW_TABLE_GREY", .id = 250, .shape = Shape::TwoLongs, .wait = false},
    {.name = "SHADOW_TABLE_RGB", .id = 251, .shape = Shape::OneStruct, .wait = false, .size = 4, .texts = 0},
    {.name = "CHANGE_COLOR", .id = 252, .shape = Shape::OneLong, .wait = false},
    {.name = "RESTORE_COLOR", .id = 253, .shape = Shape::None},
    {.name = "SET_RESFILE_RESNAME", .id = 254, .shape = Shape::TwoStrings, .wait = false},
    {.name = "SET_DEFAULT_RESFILE", .id = 255, .shape = Shape::OneString, .wait = false},
    {.name = "SET_FILE_POS_Z", .id = 256, .shape = Shape::OneStruct, .wait = false, .size = 4, .texts = Bits(0)},
    {.name = "GETFILENAME", .id = 258, .shape = Shape::OneString, .wait = true},
    {.name = "SET_FILE_ALIGN", .id = 257, .shape = Shape::OneStringOneLong, .wait = false},
    {.name = "SHIELD_DATA", .id = 260, .shape = Shape::None},
    {.name = "SETWIDTH", .id = 51, .shape = Shape::OneLong, .wait = false},
    {.name = "SETHEIGHT", .id = 52, .shape = Shape::OneLong, .wait = false},
    {.name = "SETWIDTHFROMVAR", .id = 51, .shape = Shape::OneString, .wait = true},
    {.name = "SETHEIGHTFROMVAR", .id = 52, .shape = Shape::OneString, .wait = true},
    {.name = "RESUME", .id = 58, .shape = Shape::None},
    {.name = "PAUSE", .id = 57, .shape = Shape::None},
    {.name = "DISPLAY", .id = 13, .shape = Shape::TwoLongs, .wait = false},
    {.name = "DISPLAY_FROM_VAR", .id = 13, .shape = Shape::TwoStrings, .wait = true},
    {.name = "ERASE", .id = 14, .shape = Shape::TwoLongs, .wait = false},
    {.name = "SET_Z", .id = 27, .shape = Shape::OneLong, .wait = false},
    {.name = "ERASE_NODR", .id = 61, .shape = Shape::None},
    {.name = "LOCK", .id = 70, .shape = Shape::None},
    {.name = "UNLOCK", .id = 71, .shape = Shape::None},
    {.name = "SHIELD", .id = 72, .shape = Shape::None},
    {.name = "UNSHIELD", .id = 73, .shape = Shape::None},
    {.name = "SETCOLOR", .id = 197, .shape = Shape::OneLong, .wait = false},
    {.name = "SETTEXTFROMVAR", .id = 198, .shape = Shape::OneString, .wait = true},
    {.name = "PUTTEXTINVAR", .id = 199, .shape = Shape::OneString, .wait = true},
    {.name = "SETNAME", .id = 49, .shape = Shape::OneString, .wait = true},
    {.name = "SETFILENAME", .id = 116, .shape = Shape::OneString, .wait = true},
    {.name = "SETFILENAMEFROMVAR", .id = 109, .shape = Shape::OneString, .wait = true},
    {.name = "OPEN", .id = 45, .shape = Shape::OneLong, .wait = false},
    {.name = "SAVE", .id = 46, .shape = Shape::OneString, .wait = true},
    {.name = "LOAD", .id = 47, .shape = Shape::Critical},
    {.name = "CLOSE", .id = 48, .shape = Shape::None},
    {.name = "DELETE", .id = 50, .shape = Shape::None},
    {.name = "START", .id = 103, .shape = Shape::OneStructBlocked, .wait = false, .size = 1, .texts = 0, .waitMode = kWaitOnTrue, .waitIndex = 0},
    {.name = "STOP", .id = 16, .shape = Shape::None},
    {.name = "OPENDEVICE", .id = 104, .shape = Shape::OpenDevice},
    {.name = "CLOSEDEVICE", .id = 105, .shape = Shape::None},
    {.name = "SETVOLUME", .id = 106, .shape = Shape::OneLong, .wait = false},
    {.name = "SETVOLUME_FROM_VAR", .id = 106, .shape = Shape::OneString, .wait = true},
    {.name = "GETVOLUME", .id = 107, .shape = Shape::OneString, .wait = true},
    {.name = "SETPAN", .id = 108, .shape = Shape::OneLong, .wait = false},
    {.name = "VOLUME_MINI", .id = 110, .shape = Shape::None},
    {.name = "VOLUME_MAXI", .id = 112, .shape = Shape::None},
    {.name = "VOLUME_NORMAL", .id = 111, .shape = Shape::None},
    {.name = "FADESOUND", .id = 114, .shape = Shape::FadeSound},
    {.name = "SETFADEZONE", .id = 379, .shape = Shape::OneStruct, .wait = false, .size = 4, .texts = 0},
    {.name = "SETSNDSCROLL", .id = 378, .shape = Shape::IDnGrp, .wait = false},
    {.name = "OPEN_RESFILE", .id = 200, .shape = Shape::OneString, .wait = false},
    {.name = "CLOSE_RESFILE", .id = 201, .shape = Shape::Critical},
    {.name = "PRELOADALL", .id = 202, .shape = Shape::OneString, .wait = false},
    {.name = "PURGEALL", .id = 203, .shape = Shape::OneString, .wait = true},
    {.name = "PRELOAD", .id = 204, .shape = Shape::TwoStrings, .wait = false},
    {.name = "PURGE", .id = 205, .shape = Shape::TwoStrings, .wait = true},
    {.name = "PRELOAD_SINGLE", .id = 208, .shape = Shape::OneString, .wait = false},
    {.name = "PURGE_SINGLE", .id = 209, .shape = Shape::OneString, .wait = true},
    {.name = "SET_BUFFERSIZE", .id = 206, .shape = Shape::OneLong, .wait = false},
    {.name = "PURGEALLRESOURCES", .id = 207, .shape = Shape::Critical},
    {.name = "SET_STATE", .id = 210, .shape = Shape::OneLong, .wait = false},
    {.name = "GET_STATE", .id = 211, .shape = Shape::OneString, .wait = true},
    {.name = "SET_STATE_NAME", .id = 212, .shape = Shape::OneLongOneString, .wait = false},
    {.name = "GET_STATE_NAME", .id = 213, .shape = Shape::OneLongOneString, .wait = false},
    {.name = "FILTER", .id = 259, .shape = Shape::OneStruct, .wait = false, .size = -1, .texts = 0},
    {.name = "DISPLAY_DEFAULT", .id = 214, .shape = Shape::None},
    {.name = "DISPLAY_INI", .id = 215, .shape = Shape::None},
    {.name = "SET_INIPOS", .id = 216, .shape = Shape::TwoLongs, .wait = false},
    {.name = "SET_INIPOS_FROMCURRENT", .id = 217, .shape = Shape::None},
    {.name = "SET_INIPOS_FROMVAR", .id = 216, .shape = Shape::TwoStrings, .wait = true, .varForm = true},
    {.name = "SET_Z_TOPMOST", .id = 219, .shape = Shape::None},
    {.name = "RESTORE_Z", .id = 220, .shape = Shape::None},
    {.name = "SETMODE", .id = 117, .shape = Shape::OneLong, .wait = false},
    {.name = "SETMODE_FROM_VAR", .id = 117, .shape = Shape::OneString, .wait = true, .varForm = true},
    {.name = "SET_CUT_RECT", .id = 119, .shape = Shape::OneStruct, .wait = false, .size = 4, .texts = 0},
    {.name = "ADD_ACTION_AT_FRAME", .id = 120, .shape = Shape::TwoLongs, .wait = false},
    {.name = "CLEAR_ACTION_FRAME", .id = 121, .shape = Shape::TwoLongs, .wait = false},
    {.name = "SET_LOOP", .id = 122, .shape = Shape::OneBool, .wait = false},
    {.name = "SET_NB_FRAMES_PER_SECOND", .id = 123, .shape = Shape::OneLong, .wait = false},
    {.name = "DISPLAY_SPRITE_ZERO", .id = 124, .shape = Shape::None},
    {.name = "ERASE_SPRITE_ZERO", .id = 125, .shape = Shape::None},
    {.name = "EXIT", .id = 261, .shape = Shape::None},
    {.name = "SELECTCOLOR", .id = 278, .shape = Shape::OneString, .wait = false},
    {.name = "FADETORGB", .id = 279, .shape = Shape::OneStructBlocked, .wait = false, .size = 6, .texts = 0, .waitMode = kWaitOnMinusTwo, .waitIndex = 5},
    {.name = "FADETOPALETTE", .id = 280, .shape = Shape::OneStructBlocked, .wait = false, .size = 3, .texts = 0, .waitMode = kWaitOnMinusTwo, .waitIndex = 2},
    {.name = "SET_FADE_STEPS", .id = 281, .shape = Shape::OneLong, .wait = false},
    {.name = "SETCURSOR", .id = 230, .shape = Shape::OneString, .wait = false},
    {.name = "RESTORECURSOR", .id = 231, .shape = Shape::None},
    {.name = "SHOWCURSOR", .id = 232, .shape = Shape::OneBool, .wait = false},
    {.name = "LOADCURSOR", .id = 233, .shape = Shape::OneString, .wait = false},
    {.name = "REMOVECURSOR", .id = 234, .shape = Shape::None},
    {.name = "USEANIMATEDCURSOR", .id = 235, .shape = Shape::OneBool, .wait = false},
    {.name = "DISPLAY_BEFORE_DND", .id = 63, .shape = Shape::None},
    {.name = "SET_DRAG_RECT", .id = 68, .shape = Shape::OneStruct, .wait = false, .size = 4, .texts = 0},
    {.name = "SET_DRAG_RECT_FROM_VAR", .id = 69, .shape = Shape::FourStrings, .wait = false},
    {.name = "SET_DRAGDROP", .id = 64, .shape = Shape::OneBool, .wait = false},
    {.name = "ADD_DROPOBJ", .id = 66, .shape = Shape::ReceiveDrop},
    {.name = "REMOVE_DROPOBJ", .id = 67, .shape = Shape::OneLongOneString, .wait = false},
    {.name = "SET_MOVEABLE", .id = 65, .shape = Shape::OneBool, .wait = false},
    {.name = "SET_KILLERASE", .id = 245, .shape = Shape::OneBool, .wait = false},
    {.name = "SET_ACTIONS_CLICK", .id = 262, .shape = Shape::OneStruct, .wait = false, .size = 4, .texts = 0},
    {.name = "SET_ACTIONS_MOVE", .id = 263, .shape = Shape::OneStruct, .wait = false, .size = 4, .texts = 0},
    {.name = "SET_ACTIONS_REPEAT", .id = 264, .shape = Shape::TwoLongs, .wait = false},
    {.name = "ERASEPLAYER", .id = 149, .shape = Shape::OneString, .wait = true},
    {.name = "LOADPLAYER", .id = 150, .shape = Shape::OneString, .wait = true},
    {.name = "SAVEPLAYER", .id = 151, .shape = Shape::OneString, .wait = true},
    {.name = "ADDPLAYER", .id = 152, .shape = Shape::OneString, .wait = true},
    {.name = "GET_PLAYER_INDEX", .id = 153, .shape = Shape::TwoStrings, .wait = true},
    {.name = "SETPATHPLAYER", .id = 154, .shape = Shape::OneString, .wait = true},
    {.name = "REMOVESPACES", .id = 155, .shape = Shape::OneString, .wait = true},
    {.name = "SET_ACT_INTERRUPTED", .id = 289, .shape = Shape::OneShort, .wait = false},
    {.name = "SET_NOACT_INTERRUPTED", .id = 290, .shape = Shape::None},
    {.name = "SET_ACT_FINISHED", .id = 291, .shape = Shape::OneShort, .wait = false},
    {.name = "SET_NOACT_FINISHED", .id = 292, .shape = Shape::None},
    {.name = "RECEIVE_MOUSE_EVENT", .id = 293, .shape = Shape::OneBool, .wait = false},
    {.name = "SET_CLICK_RECT_FROM_OBJECT", .id = 294, .shape = Shape::IDnGrp, .wait = false},
    {.name = "SET_DISP_RECT_CLIP", .id = 126, .shape = Shape::OneStruct, .wait = false, .size = 4, .texts = 0},
    {.name = "SET_DISP_RECT_CLIP_FROM_VAR", .id = 127, .shape = Shape::FourStrings, .wait = false},
    {.name = "SET_OFFSET", .id = 128, .shape = Shape::TwoLongs, .wait = false},
    {.name = "SET_OFFSET_FROM_VAR", .id = 128, .shape = Shape::TwoStrings, .wait = true},
    {.name = "SET_ALIGN", .id = 130, .shape = Shape::OneShort, .wait = false},
    {.name = "CHDIR", .id = 295, .shape = Shape::OneString, .wait = false},
    {.name = "CHDIR_FROMVAR", .id = 295, .shape = Shape::OneString, .wait = true},
    {.name = "DO_ERROR", .id = 297, .shape = Shape::OneStringOneStruct, .wait = false, .size = 2, .texts = 0},
    {.name = "DOALL_ERRORS", .id = 298, .shape = Shape::OneString, .wait = false},
    {.name = "SET_WINDOW_SIZE", .id = 283, .shape = Shape::TwoLongs, .wait = false},
    {.name = "FILL_BACKGROUND", .id = 284, .shape = Shape::OneString, .wait = false},
    {.name = "SET_DISPLAY_BKG_MODE", .id = 285, .shape = Shape::OneLong, .wait = false},
    {.name = "SET_SIZE", .id = 502, .shape = Shape::TwoLongs, .wait = false},
    {.name = "GET_REG_KEY_VALUE", .id = 89, .shape = Shape::OneStruct, .wait = true, .size = 4, .texts = Bits(1, 2, 3)},
    {.name = "SET_REG_KEY_VALUE", .id = 90, .shape = Shape::OneStruct, .wait = true, .size = 4, .texts = Bits(1, 2, 3)},
    {.name = "ERASE_REG_KEY_VALUE", .id = 91, .shape = Shape::OneStruct, .wait = true, .size = 3, .texts = Bits(1, 2)},
    {.name = "DELETE_REG_KEY", .id = 92, .shape = Shape::OneStruct, .wait = true, .size = 2, .texts = Bits(1)},
    {.name = "GET_WINDOWS_DIR", .id = 93, .shape = Shape::OneString, .wait = true},
    {.name = "SEARCH_EXECUTABLE", .id = 94, .shape = Shape::OneStruct, .wait = true, .size = 2, .texts = Bits(0, 1)},
    {.name = "GET_PROGRAMS_DIR", .id = 95, .shape = Shape::OneString, .wait = true},
    {.name = "COPY_DIR_FILES", .id = 97, .shape = Shape::OneStruct, .wait = true, .size = 2, .texts = Bits(0, 1)},
    {.name = "CHOOSE_DIRECTORY", .id = 98, .shape = Shape::OneStruct, .wait = true, .size = 3, .texts = Bits(0, 1, 2)},
    {.name = "GET_CURRENT_DIR", .id = 99, .shape = Shape::OneString, .wait = true},
    {.name = "GET_DESKTOP_DIR", .id = 100, .shape = Shape::OneString, .wait = true},
    {.name = "CREATE_SHORTCUT", .id = 101, .shape = Shape::OneStruct, .wait = true, .size = 5, .texts = Bits(0, 1, 2, 3, 4)},
};

// Builds one owned definition from a row. Each case reads only the row fields its class
// constructor takes, so a field set on a row of another shape has no effect.
std::unique_ptr<CInterpMessage> MakeDefinition(const CMessageRow& row) {
  // One std::string copy of the literal, handed to whichever constructor the switch picks.
  std::string name(row.name);
  switch (row.shape) {
    case Shape::None:
      return std::make_unique<CInterpMessage>(name, row.id);
    case Shape::Critical:
      return std::make_unique<CInterpMsgCritical>(name, row.id);
    case Shape::KillAll:
      return std::make_unique<CInterpMsgKILLALLOBJECTS>(name, row.id);
    case Shape::ExecAction:
      return std::make_unique<CInterpMsgEXECACTION>(name, row.id);
    case Shape::OneString:
      // The variable form passes kParam1IsVariable explicitly. The literal form relies on the
      // constructor's own flag default.
      if (row.varForm) return std::make_unique<CInterpMessageOneString>(name, row.id, row.wait, kParam1IsVariable);
      return std::make_unique<CInterpMessageOneString>(name, row.id, row.wait);
    case Shape::OneLong:
      return std::make_unique<CInterpMessageOneLong>(name, row.id, row.wait);
    case Shape::OneShort:
      return std::make_unique<CInterpMessageOneShort>(name, row.id, row.wait);
    case Shape::OneBool:
      return std::make_unique<CInterpMessageOneBool>(name, row.id, row.wait);
    case Shape::IDnGrp:
      return std::make_unique<CInterpMessageIDnGrp>(name, row.id, row.wait);
    case Shape::TwoStrings:
      // Both parameters become variable names together; a TwoStrings row cannot make just one of
      // them variable.
      if (row.varForm)
        return std::make_unique<CInterpMessageTwoStrings>(name, row.id, row.wait,
                                                          kParam1IsVariable | kParam2IsVariable);
      return std::make_unique<CInterpMessageTwoStrings>(name, row.id, row.wait);
    case Shape::TwoLongs:
      return std::make_unique<CInterpMessageTwoLongs>(name, row.id, row.wait);
    case Shape::OneStringOneLong:
      return std::make_unique<CInterpMessageOneStringOneLong>(name, row.id, row.wait);
    case Shape::OneLongOneString:
      return std::make_unique<CInterpMessageOneLongOneString>(name, row.id, row.wait);
    case Shape::OneLongOneBool:
      return std::make_unique<CInterpMessageOneLongOneBool>(name, row.id, row.wait);
    case Shape::FourStrings:
      return std::make_unique<CInterpMessageFourStrings>(name, row.id, row.wait);
    case Shape::OneStruct:
      // size and texts go through unchanged, so a size of -1, as on CREATE_PROCESS and FILTER,
      // reaches the constructor as is.
      return std::make_unique<CInterpMessageOneStruct>(name, row.id, row.wait, row.size, row.texts);
    case Shape::OneStructBlocked:
      // The only case that forwards waitMode and waitIndex.
      return std::make_unique<CInterpMessageOneStructBlocked>(name, row.id, row.wait, row.size, row.texts,
                                                              row.waitMode, row.waitIndex);
    case Shape::OneStringOneStruct:
      return std::make_unique<CInterpMessageOneStringOneStruct>(name, row.id, row.wait, row.size, row.texts);
    case Shape::OpenDevice:
      return std::make_unique<CInterpMsgOPENDEVICE>(name, row.id);
    case Shape::FadeSound:
      return std::make_unique<CInterpMsgFadeSound>(name, row.id);
    case Shape::ReceiveDrop:
      return std::make_unique<CInterpMsgReceiveDrop>(name, row.id);
  }
  // Reached only for a Shape value outside the listed cases; Register drops the null result.
  return nullptr;
}
}  // namespace

// A null definition is ignored. Definitions are appended in call order with no check for repeated
// names, so a later one with the same name stays unreachable through Find.
void CMessageTable::Register(std::unique_ptr<CInterpMessage> definition) {
  if (definition) m_definitions.push_back(std::move(definition));
}

// Linear scan in registration order; the first definition whose name compares equal wins. A name
// absent from the table, or a call before registration, gives null.
const CInterpMessage* CMessageTable::Find(std::string_view name) const {
  for (const auto& definition : m_definitions)
    if (definition->Name() == name) return definition.get();
  return nullptr;
}

CMessageTable& MessageDefinitions() {
  // Function-local static, built once on the first call and kept until program exit. Every caller
  // gets the same table.
  static CMessageTable table;
  return table;
}

void RegisterMessageDefinitions(CMessageTable& table) {
  // Guards against a second call appending duplicates. A table that already holds any definition,
  // even one registered directly, receives none of the rows.
  if (!table.Definitions().empty()) return;
  // Rows are registered in array order, which is also the order Find scans them in.
  for (const CMessageRow& row : kMessages) table.Register(MakeDefinition(row));
}
