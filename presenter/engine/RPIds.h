// Object kind codes, the fixed ids of the system objects and the message ids
// that the object model itself sends or handles.
#pragma once

#include <cstdint>

// Kind codes: the class of a script-visible object.
enum : uint16_t {
  kKindSystem = 0,
  kKindScriptManager = 1,
  kKindZone = 2,
  kKindKey = 3,
  kKindTimer = 6,
  kKindGroup = 7,
  kKindInterpreter = 9,
  kKindMultipleSprite = 12,
  kKindPlayWave = 18,
  kKindButton = 20,
  kKindMultipleCompressedSprite = 21,
  kKindCursor = 23,
  kKindResourceManager = 26,
  kKindBigFile = 29,
  kKindCompressManager = 30,
  kKindLoadMan = 31,
  kKindDisplay = 35,
  kKindWaveSound = 36,
  kKindErrorManager = 45,
};

// Fixed ids of the system objects in the global id table.
enum : int16_t {
  kIdSystem = 0,
  kIdScriptManager = 1,
  kIdErrorManager = 16369,
  kIdLoadMan = 16373,
  kIdCompressManager = 16374,
  kIdFontManager = 16375,
  kIdBigFile = 16376,
  kIdCursor = 16378,
  kIdResourceManager = 16380,
  kIdWaveSound = 16381,
  kIdInterpreter = 16382,
  kIdDisplay = 16383,
};

// Receiver ids with a meaning of their own.
constexpr int16_t kReceiverEverybody = -1;  // every object of the receiver group
constexpr int16_t kReceiverNobody = -2;     // at top level: no receiver
constexpr int16_t kReceiverGroups = 0x4000;  // group instances; 0x4000 + n: member n

// Message ids.
enum : int32_t {
  kMsgActivate = 1,
  kMsgDeactivate = 2,
  kMsgSaveAndIce = 3,
  kMsgRestore = 4,
  kMsgButtonDown = 5,
  kMsgButtonUp = 6,
  kMsgMouseMoved = 7,
  kMsgKeyDown = 8,
  kMsgKeyUp = 9,
  kMsgRunAction = 10,  // RUN_ACTION: no script name
  kMsgSwitchStatus = 12,
  kMsgKill = 15,
  kMsgStop = 16,
  kMsgSetPosition = 19,  // SETPOSITION and SETPOSVAR
  kMsgSetPosGroup = 23,
  kMsgKillUnnamed = 25,  // KILL without a script name
  kMsgSetVar = 26,
  kMsgStartGroup = 31,
  kMsgInterpret = 32,
  kMsgKillAllObjects = 33,
  kMsgDeleteAllGroups = 34,
  kMsgDeleteAllActions = 35,
  kMsgRemoveVar = 36,
  kMsgExecAction = 37,
  kMsgWidthInVar = 38,
  kMsgHeightInVar = 39,
  kMsgFlush = 40,
  kMsgStopAction = 44,
  kMsgSuicide = 55,
  kMsgPosInVars = 56,
  kMsgPause = 57,
  kMsgResume = 58,
  kMsgObjectDropped = 62,
  kMsgLock = 70,
  kMsgUnlock = 71,
  kMsgShield = 72,
  kMsgUnshield = 73,
  kMsgShieldGroup = 76,
  kMsgUnshieldGroup = 77,
  kMsgKillChilds = 85,
  kMsgCharacter = 160,
  kMsgDeadCharacter = 161,
  kMsgExit = 261,
  kMsgDisableInitOnCall = 266,
  kMsgDisableWait = 267,
  kMsgStrictVarName = 268,
};
