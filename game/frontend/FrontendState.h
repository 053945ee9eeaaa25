// The front end's once-per-run state: the set-ups that a widget class runs
// once in the program's run, at its first construction (the render bins of
// its resources), and the logo's first unblocking of the menus. Each is
// named by a member of Once; a later widget class adds its own.
//
//   if (FrontendState::First(FrontendState::kSliderBins))
//     g_GraphicalResourceManager->SetBin(kBarSprite, 41);
//
// The program never goes back to "not done"; the game's tests, which run
// many front ends in one process, do so through ResetForTests
// (ResetGameStatics calls it).
#pragma once

class FrontendState {
 public:
  enum Once : int {
    kSliderBins,         // Slider: the bars' render bin
    kSlidingButtonBins,  // SlidingButton: its four resources' bins
    kLogoFirstUnblock,   // Logo: the first one active unblocks the menus
    // Menu texts, lists, dialogs, high scores, control mapper, decorations.
    kMenuTextBins,           // MenuText: the two bars' bins and depth
    kBarTextButtonBins,      // BarTextButton: its four resources' bins
    kListButtonBins,         // ListButton: the arrows' and flags' bins
    kBackgroundButtonBins,   // BackgroundButton: the frame's bin
    kLogoBins,               // Logo: the halves' bin and depth writing
    kDecorationBins,         // DriftingDecorationButton: the clouds' bins
    kMapDisplayBins,         // MapDisplay: the twinkles' and smoke's bins
    // Character widgets and the campaign map.
    kCharacterSelectBins,  // CharacterSelectButton: its sprites' bins and depth
    kPlayerTagButtonBins,  // PlayerTagButton: its picture's bin and depth
    kMapBins,              // MapRouteButton: the map's sprites' bins
    kOnceCount
  };

  // True the first time in the run it is asked for that set-up (which is
  // then done), false every later time.
  static bool First(Once what);
  // Whether that set-up has run.
  static bool Done(Once what);

  // Every set-up counts as not run again. Tests only.
  static void ResetForTests();
};
