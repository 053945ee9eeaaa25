// The parameter block of game-mode events: sixteen four-float vectors,
// sixteen integers and a text, in this order. Game-mode scripts fill one per
// side and send it as the data of their messages; entities fill their own
// (the explosion's comic word, the pop-up texts) for MSG_GME_CREATE_TEXT and
// its kin. The receiver acts on it before the send returns, so a sender may
// keep it on its stack. Several names share an index: each message reads
// the fields it knows.
#pragma once

#include <cstdint>

#include "ZString.h"
#include "ZVector4.h"

struct GameModeEventParams {
  // Vector indices.
  enum VectorIndex : int {
    kPosition = 0,  // w: the text's font
    kScale1 = 1,
    kScale2 = 2,
    kScale3 = 3,
    kScale4 = 4,
    kScale5 = 5,
    kVelocity = 6,
    kGravity = 7,
    kColour1 = 8,
    kFill1 = 8,
    kFill2 = 9,
    kFill3 = 10,
    kOutline1 = 11,
    kOutline2 = 12,
    kOutline3 = 13,
    kLifetime = 14,
    kOrientation = 15,
    kGdFloat = 15,
  };
  // Integer indices.
  enum IntIndex : int {
    kHiddenId = 0,
    kInAnimation = 0,
    kNumWeapons = 0,
    kJustify = 1,
    kBackdrop = 1,
    kSide = 2,
    kMessageId = 3,
    kInterval = 4,
    kScore = 4,
    kRepeat = 5,
    kDigits = 5,
    kMessageValue = 6,
    kLives = 7,
    kNumLines = 8,
    kHavocLetter = 9,
    kBlockColour = 10,
    kOutAnimation = 10,
    kGameData = 11,
    kGdInt = 12,
    kBufferName = 13,
    kPlayerNum = 14,
    kCrateContents = 15,
    kFrame = 15,
  };
  static constexpr int kVectors = 16;
  static constexpr int kInts = 16;

  // Every vector and integer 0, the text empty.
  GameModeEventParams() {
    for (ZVector4& v : vectors) v = ZVector4(0.0f, 0.0f, 0.0f, 0.0f);
    for (int32_t& i : ints) i = 0;
  }

  // What a game-mode loop does to its side's block each time it runs:
  // POSITION, VELOCITY and GRAVITY 0, SCALE1-5 and COLOUR1-3 1.0 in all four
  // components, HIDDEN_ID and BLOCKCOLOUR 0, SIDE the side code; the other
  // parameters keep their values.
  void ResetForLoop(int32_t sideCode) {
    const ZVector4 zero(0.0f, 0.0f, 0.0f, 0.0f);
    const ZVector4 one(1.0f, 1.0f, 1.0f, 1.0f);
    vectors[kPosition] = zero;
    vectors[kVelocity] = zero;
    vectors[kGravity] = zero;
    for (int i = kScale1; i <= kScale5; ++i) vectors[i] = one;
    for (int i = kColour1; i <= kFill3; ++i) vectors[i] = one;
    ints[kHiddenId] = 0;
    ints[kBlockColour] = 0;
    ints[kSide] = sideCode;
  }

  ZVector4 vectors[kVectors];
  int32_t ints[kInts];
  ZString text;
};
