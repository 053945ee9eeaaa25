// reelplay-send: hands a script name to a running Reelplay instance, which
// then loads and starts that script.
//
//   reelplay-send [--product NAME] SCRIPT
//
// Without --product the one running instance of this user is taken.
#include <cstdio>
#include <cstring>
#include <string>

#include "win/instance.h"

int main(int argc, char** argv) {
  std::string product, script;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--product") == 0 && i + 1 < argc) {
      product = argv[++i];
    } else if (script.empty() && argv[i][0] != '-') {
      script = argv[i];
    } else {
      script.clear();
      break;
    }
  }
  if (script.empty()) {
    std::fprintf(stderr, "usage: reelplay-send [--product NAME] SCRIPT\n");
    return 2;
  }
  std::string error;
  if (!zwin::SendScriptToInstance(product, script, error)) {
    std::fprintf(stderr, "reelplay-send: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
