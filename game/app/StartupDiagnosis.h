// StartupDiagnosis: when the game cannot start, it finds which of the
// things a start needs is missing from the working folder and says so in
// words a person can act on, with the place each was looked for:
//
//   - the plug-in folder "<home>/bin" and the class database
//     "<home>/ZuvClsDb.dat" that the engine builds from it (home is the
//     engine's home folder, "ZUV" unless configured), or the renderer's
//     plug-in in that folder;
//   - the run folder's data: the folder "demo" and the two bundles that the
//     game loads at start-up.
//
// Names are found as the engine finds them (any letter case). The report
// goes to standard error and to the log; it ends with where the game is
// meant to run.
//
//   const auto missing = StartupDiagnosis::FindMissing(ZuvGetHome().GetText());
//   if (!missing.empty()) StartupDiagnosis::Report(missing, stderr);
#pragma once

#include <cstdio>
#include <string>
#include <vector>

class StartupDiagnosis {
 public:
  struct Missing {
    std::string what;   // "the plug-in folder ZUV/bin"
    std::string where;  // the absolute path that was looked for
    // Without it the game cannot start (a bundle loaded during play: false).
    bool neededToStart = true;
  };

  // What is missing for a run in the current folder, in the order above;
  // empty when everything is there.
  static std::vector<Missing> FindMissing(const std::string& homeFolder);
  // Whether any of them stops a start.
  static bool StopsStart(const std::vector<Missing>& missing);
  // The bundles of the catalogue's sections other than the start-up ones
  // that are not in the current folder ("the bundle demo/bundles/..."), in
  // section order.
  static std::vector<Missing> FindMissingPlayBundles();
  // The absolute place where the game looks for a name of its data (any
  // letter case, as the engine finds it), or the name as written when it
  // cannot be translated.
  static std::string WhereLookedFor(const std::string& name);
  // Whether that place holds a file.
  static bool HasFile(const std::string& name);

  // "GrubsHavoc: cannot start in <folder>: ..." with a line per missing
  // thing, on `out` and on the log's error stream.
  static void Report(const std::vector<Missing>& missing, std::FILE* out);
  // A line for the person about something that lets the game play on (a
  // bundle, a table, the save game, the sound), on standard error and on
  // the log's error stream.
  static void Tell(const std::string& line);
};
