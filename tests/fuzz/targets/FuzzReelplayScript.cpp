// Reelplay scripts: the input is the script Q:\RUN.RPS that the program is
// started with (parser, interpreter and every object and action the script
// makes, on the scripted window layer with a virtual clock), run for a
// bounded number of passes of the main loop. Program launches are off.
#include "FuzzReelplay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zuvfuzz::StartReelplay();
  zuvfuzz::RunReelplay(zuvfuzz::PutOnQ("RUN.RPS", data, size));
  return 0;
}

zuvfuzz::Seeds ZuvFuzzSeeds() {
  return {
      {"keys-and-timers.rps",
       "[Variables]\nPresses= 0\nSeconds= 0\nReport= \"Presses: \"\n"
       "[Object space bar]\ntype= Key\nname= 20\nKey= 32\nVirKey= TRUE\nRepeat= 0\nactD= 2\n"
       "[Object clock]\ntype= Timer\nname= 22\nDuration= 30\nMode= TRUE\nAction= 3\n"
       "[Object end]\ntype= Timer\nname= 23\nDuration= 200\nAction= 4\n"
       "[Action 0]\nname= 0\nmessage= TIMERON 22 N\nmessage= TIMERON 23 N\n"
       "[Action 2]\nname= 2\noperation= Presses \"Presses+1\"\n"
       "[Action 3]\nname= 3\noperation= Seconds \"Seconds+1\"\n"
       "[Action 4]\nname= 4\nmessage= TIMEROFF 22 N\noperation= Report + Presses\n"
       "brk= \"MessageBox(Report,Report,2)\"\nmessage= EXIT 1 N\n[End]\n"},
      {"zone-and-registry.rps",
       "[Variables]\r\nClicks= 0\r\n"
       "[Object zone]\r\ntype= Zone\r\nname= 10\r\npos= 100 100\r\nwidth= 50\r\nheight= 50\r\n"
       "actDUI= 3\r\n"
       "[Action 0]\r\nname= 0\r\nmessage= FADETOPALETTE 16383 N { 1 0 0 }\r\n"
       "message= SET_REG_KEY_VALUE 1 N { 1 \"Software\\Corvane\\Demo\" \"Clicks\" &Clicks }\r\n"
       "message= EXIT 1 N\r\n"
       "[Action 3]\r\nname= 3\r\noperation= Clicks \"Clicks+1\"\r\n"},
  };
}
