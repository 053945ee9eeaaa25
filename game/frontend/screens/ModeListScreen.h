// The game-mode list (screen 15062): the game modes the current game type
// offers, five a page (the front end's mode page), each selecting
// MSG_FE_MODE_CHOSEN with its index; a back entry to the game-type screen,
// and the previous- and next-page entries (MSG_FE_MODE_PAGE_UP, _DOWN)
// where there is such a page. The mode buttons and the back entry form a
// ring; every mode button leads left to the previous page and right to the
// next.
//
// The filter: a mode is offered only while its hidden id's bit is set in
// the unlocked modes (game value 7000015). Game type 2 offers the modes of
// type 2; game type 3 the modes of type 0, and only those a computer may
// play when player 2 is the computer (game value 1000010 is 0).
//
// Changes from the plain design:
// - For game types other than 2 and 3 the list tests no mode type and no
//   computer player, only the hidden-id bit (the plain design compares the
//   mode's type with the mode's own index, which offers an arbitrary set).
// - A hidden id above 31 has no bit in the 32-bit unlocked set: such a mode
//   is never offered (the plain design shifts past the width of the value).
// - With no mode on the page the back entry takes the focus.
#pragma once

class FrontendTask;

class ModeListScreen {
 public:
  static constexpr int kScreenId = 15062;
  static constexpr int kModesPerPage = 5;
  static constexpr int kGameValueUnlockedModes = 7000015;
  // 1 when player 2 is a person, 0 when the computer plays it.
  static constexpr int kGameValueSecondPerson = 1000010;

  // Whether the list offers the mode (an index of the game-mode manager's
  // index) under the current game type.
  static bool Accepts(int mode);
  static void Build(FrontendTask& frontend);
};
