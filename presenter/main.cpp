// Reelplay, the presentation program: plays the script named on the command
// line (-FILE:name, else run.rps) in its window until the script or the
// window ends it.
#include "CRPApplication.h"

int main(int argc, char** argv) { return RunReelplay(argc, argv); }
