// The program's string table: every box text and caption, by id. Texts are
// Windows-1252 bytes, at most 255 characters each.
#pragma once

#include <cstdint>
#include <string>

enum : uint32_t {
  kStrCantOpenFile = 1,
  kStrNoAssociatedAppFrench = 7,
  kStrOutOfMemory = 11,
  kStrSoundCardProblem = 12,
  kStrErreur = 13,
  kStrCantOpenFileFrench = 14,
  kStrNoAssociatedApp = 15,
  kStrTitle = 18,
  kStrNoBrowserFrench = 19,
  kStrNoBrowser = 20,
  kStrSoundDeviceBusy = 26,
  kStrInsertCd = 27,
  kStrAttention = 28,
  kStrNeed256Colors = 30,
  kStrBitmapNotFound = 31,
  kStrExiting = 32,
  kStrLockFailed = 33,
  kStrReadFailed = 34,
  kStrObjectNotFound = 40019,
  kStrNeed24Bits = 40020,
  kStrRiffChunkMissing = 40027,
  kStrRiffChunkError = 40028,
  kStrObsoleteFileVersion = 40029,
  kStrCantAllocate = 40037,
  kStrResourceManager = 40038,
  kStrUnknownFormat = 40039,
  kStrResourceFoundTwice = 40041,
  kStrResourceNotFoundIn = 40042,
  kStrResourceNotFound = 40043,
  kStrTwoLines = 40046,
  kStrVariableError = 40047,
  kStrVariableRedefined = 40048,
  kStrPlain = 40049,
  kStrVariableNotFound = 40050,
  kStrButtonError = 40072,
  kStrBadButtonMode = 40073,
  kStrMissingButtonStates = 40074,
  kStrStateNumberOutOfRange = 40075,
  kStrOpeningScriptError = 40079,
  kStrPathNotFound = 40080,
  kStrNotInstalled = 40081,
  kStrMessageError = 40082,
  kStrStartupSection = 40083,
  kStrActionZeroExists = 40084,
  kStrScriptError = 40085,
  kStrFinalActionInGroup = 40086,
  kStrStackOverflow = 40087,
  kStrActionNotFound = 40088,
  kStrNbParametersError = 40089,
  kStrPathNotFoundFrench = 40108,
};

constexpr size_t kMaxStringChars = 255;

// The text of an id, cut to 255 characters; empty for an id the table lacks.
std::string LoadRPString(uint32_t id);
