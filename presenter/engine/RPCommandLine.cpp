/*
 * Parses the program's command line into optional values and copies them into the program-wide
 * settings. ParseCommandLine finds each option in an upper-cased copy of the line and reads its
 * value at the same offset in the original, so values keep their case. ApplyCommandLine writes
 * only the options that were given and leaves the other defaults. The script name, -RPB and the
 * debug level are left for the caller.
 */
#include "RPCommandLine.h"

#include "NameServices.h"
#include "ProgramSettings.h"
#include "RPStrings.h"

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The word that starts at pos, at most limit characters.
std::string WordAt(std::string_view line, size_t pos, size_t limit) {
  size_t end = pos;
  while (end < line.size() && !IsBlank(line[end])) ++end;
  std::string word(line.substr(pos, end - pos));
  if (word.size() > limit) word.resize(limit);
  return word;
}
}  // namespace

CRPCommandLine ParseCommandLine(std::string_view line) {
  CRPCommandLine options;
  if (line.empty()) return options;
  // Options are found in the upper-cased line; values are read from the line
  // as given (same places), so names keep their case.
  const std::string upper = AsciiUpper(line);
  // Gives the offset just past the first occurrence anywhere in the line, even inside another
  // word; in "show.rp -l:English" the offset of "-L:" points at 'E'.
  auto find = [&](std::string_view option) -> std::optional<size_t> {
    const size_t at = upper.find(option);
    if (at == std::string::npos) return std::nullopt;
    return at + option.size();
  };
  bool any = false;
  if (auto at = find("-FILE:")) {
    options.script = WordAt(line, *at, CRPCommandLine::kMaxName);
    any = true;
  }
  if (auto at = find("-CDROM:")) {
    // Only the first character is taken, upper-cased; a blank or the line's end leaves the drive
    // unset, yet the option still counts and turns off the first-word rule.
    if (*at < line.size() && !IsBlank(line[*at])) options.cdDrive = AsciiToUpper(line[*at]);
    any = true;
  }
  if (auto at = find("-DRIVE:")) {
    if (*at < line.size() && !IsBlank(line[*at])) options.dataDrive = AsciiToUpper(line[*at]);
    any = true;
  }
  if (auto at = find("-L2S:")) {
    options.longShortTable = WordAt(line, *at, CRPCommandLine::kMaxName);
    any = true;
  }
  if (auto at = find("-DIR:")) {
    options.authoringFolder = WordAt(line, *at, CRPCommandLine::kMaxName);
    any = true;
  }
  if (auto at = find("-L:")) {
    options.language = WordAt(line, *at, CRPCommandLine::kMaxLanguage);
    any = true;
  }
  if (find("-RPB")) {
    options.binaryScripts = true;
    any = true;
  }
  if (auto at = find("-DEBUG:")) {
    options.debug = ReadDecimal(WordAt(line, *at, CRPCommandLine::kMaxName));
    any = true;
  }
  // With no option, as in "  intro.rp extra", the first word "intro.rp" is taken as the script.
  if (!any) {
    size_t start = 0;
    while (start < line.size() && IsBlank(line[start])) ++start;
    if (start < line.size()) options.script = WordAt(line, start, CRPCommandLine::kMaxName);
  }
  return options;
}

void ApplyCommandLine(const CRPCommandLine& options) {
  if (options.cdDrive) ProgramSettings().cdDrive = *options.cdDrive;
  if (options.dataDrive) NameSettings().dataDrive = *options.dataDrive;
  if (options.longShortTable) NameSettings().tableFileName = *options.longShortTable;
  if (options.authoringFolder) NameSettings().authoringFolder = *options.authoringFolder;
  if (options.language) ProgramSettings().language = *options.language;
}
