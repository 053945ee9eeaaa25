// Program-wide settings that the command line, SETTITLE and SETCDROM set and
// that the built-in functions read.
#pragma once

#include <optional>
#include <string>

struct CRPProgramSettings {
  // Option -L: or the ini file's "Language".
  std::string language = "French";
  // Option -CDROM: or SETCDROM.
  char cdDrive = 'C';
  // The product's install folder ("Directory" of its ini section); unset
  // until SETTITLE has read the ini file.
  std::optional<std::string> installFolder;
  // The window title given by SETTITLE; unset until a script sets one.
  std::optional<std::string> windowTitle;
};

CRPProgramSettings& ProgramSettings();
