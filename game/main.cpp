// GrubsHavoc, the game: starts the engine, reads the options of the command
// line, opens its window and runs until the window closes (app/GameMain.h).
#include "app/GameMain.h"

int main(int argc, char** argv) { return GrubsHavocMain(argc, argv); }
