/*
 * Keeps the command-line words and the current holder. Parse scans a line into words and
 * SetFromArgv copies ready-made ones; both first drop the old words.
 */
#include "app/CommandLineArgs.h"

#include <cctype>

namespace {
CommandLineArgs* c_current = nullptr;

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
}  // namespace

int CommandLineArgs::Parse(const char* line) {
  m_words.clear();
  if (!line) return 0;
  const char* p = line;
  while (true) {
    while (*p && IsSpace(*p)) ++p;
    if (!*p) break;
    const char* start;
    const char* end;
    if (*p == '"') {
      start = p + 1;
      end = start;
      while (*end && *end != '"') ++end;
    } else {
      start = p;
      end = start;
      while (*end && !IsSpace(*end)) ++end;
    }
    // An empty quoted pair adds nothing; a "b c" d gives the words a, b c and d.
    if (end > start) m_words.emplace_back(start, static_cast<int>(end - start));
    // The word ended at the end of the text: nothing follows.
    if (!*end) break;
    // Skipping one character steps past the closing quote or the blank that ended the word.
    p = end + 1;
  }
  return 0;
}

int CommandLineArgs::SetFromArgv(int argc, char** argv) {
  m_words.clear();
  if (argc <= 0 || !argv) return 0;
  m_words.resize(static_cast<size_t>(argc));
  // A null argv entry becomes an empty word, keeping the count at argc.
  for (int i = 0; i < argc; ++i) m_words[static_cast<size_t>(i)] = argv[i] ? argv[i] : "";
  return 0;
}

CommandLineArgs* GetCommandLineArgs() { return c_current; }
void SetCommandLineArgs(CommandLineArgs* args) { c_current = args; }
