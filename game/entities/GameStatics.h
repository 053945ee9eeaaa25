// Every process-wide state of the game's entities and weapons, and the way
// back to its program-start value: first-construction and render-bin flags,
// shared particle records, the water registration slots, the scene's
// droplet sprite, the play-field squash and block baseline, the HUD
// gauges' list, the boats' lives counters, the land blocks' level sprites,
// chain-pop ring, pop records and tide per block, the star collection
// switch, the HUD's and emitters' shared burst records, the set pieces'
// shared sprites, the fonts' one-time set-up and the text check switch, the
// switches of the command line and the game mode (app/GameSwitches.h), the
// game modes' counting sites and run bounds, the backdrop's theme values and
// the front end's once-per-run set-ups (frontend/FrontendState.h), the
// campaign map's lists and its count of live node buttons.
//
// The game's tests run many rounds in one process, so each test starts with
// ResetGameStatics() (GameTestWorld does it when it is made). A family
// that adds a process-wide state adds its reset here.
#pragma once

void ResetGameStatics();
