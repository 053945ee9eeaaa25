// The program's command-line words, in the order in which they stand on the
// line. The entry point builds one on its stack and makes it the current one
// while the game runs, so that any code can reach the words through
// GetCommandLineArgs (null outside that time).
//
// Parse splits a whole line: words are separated by white space; a word that
// starts with a double quote runs to the next double quote (or the end of
// the text) without the quotes, so it may hold blanks; two quotes in a row
// add no word; a quote inside an unquoted word is an ordinary character.
// SetFromArgv takes words the shell has already split (the program's main
// hands it the words after the program name).
#pragma once

#include <vector>

#include "ZString.h"

class CommandLineArgs {
 public:
  // Replaces the words by those of `line` (null: none). Returns 0.
  int Parse(const char* line);
  // Replaces the words by the argc texts of argv. Returns 0.
  int SetFromArgv(int argc, char** argv);

  // Neither checks its index: callers stay below GetCount.
  ZString& Get(int index) { return m_words[static_cast<size_t>(index)]; }
  const ZString& Get(int index) const { return m_words[static_cast<size_t>(index)]; }
  int GetCount() const { return static_cast<int>(m_words.size()); }

 private:
  std::vector<ZString> m_words;
};

// The current holder, or null.
CommandLineArgs* GetCommandLineArgs();
void SetCommandLineArgs(CommandLineArgs* args);
