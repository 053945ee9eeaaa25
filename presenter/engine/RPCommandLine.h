// The program's command line: options are found anywhere in the line
// without regard to case, and each value is the one word that follows its
// option. Every value is a bounded copy.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct CRPCommandLine {
  static constexpr size_t kMaxName = 255;     // script names, files and folders
  static constexpr size_t kMaxLanguage = 24;  // -L:

  std::optional<std::string> script;          // -FILE:, or the first word
  std::optional<char> cdDrive;                // -CDROM:
  std::optional<char> dataDrive;              // -DRIVE:
  std::optional<std::string> longShortTable;  // -L2S:
  std::optional<std::string> authoringFolder; // -DIR:
  std::optional<std::string> language;        // -L:
  bool binaryScripts = false;                 // -RPB
  std::optional<int32_t> debug;               // -DEBUG: (accepted, no effect)
};

// Reads the options. When none of -FILE:, -CDROM:, -DRIVE:, -L2S:, -DIR:,
// -L:, -RPB and -DEBUG: is present, the first word is the script name. An
// empty line gives nothing.
CRPCommandLine ParseCommandLine(std::string_view line);

// Stores what the command line gave in the program-wide settings (drive
// letters, name table, authoring folder, language).
void ApplyCommandLine(const CRPCommandLine& options);
