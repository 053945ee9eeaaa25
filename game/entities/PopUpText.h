// The pop-up texts of the world objects and the utility weapons: a text in
// the game's red-yellow-green fill with a black outline that rises from
// y = -30 over one half of the screen (or its middle) and fades out. The
// sender fills a game-mode event record and sends MSG_GME_CREATE_TEXT
// (23000, param 0); the Game Mode Event Task makes the text and the
// floating graphic that carries it before the send returns, so the record
// lives on the sender's stack.
//
// The texts themselves are string game values (the buoy's 7000007, the
// utilities' 7000005-7000010, 8000015, 8000016); GameString answers an
// empty text for a value the store does not hold, so a missing text shows
// nothing instead of failing.
#pragma once

#include "tasks/GameModeEventParams.h"

// The record of a pop-up text over the side's half (0 left, 1 right, 2 the
// middle): position (0, -30), scales 1.6 then 1, rising at 0.15, the three
// fills and black outlines, lifetimes 0.4 to 1.6, centred, no animations;
// every other field 0.
GameModeEventParams MakePopUpText(int side, const char* text);
// Sends MSG_GME_CREATE_TEXT with that record (nothing without a root).
void ShowPopUpText(int side, const char* text);
// The text of a string game value, or "" when the store lacks it; valid
// until the store gains a text, so use it at once.
const char* GameString(int valueId);
