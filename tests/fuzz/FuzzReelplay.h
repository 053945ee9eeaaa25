// Reelplay's files as the program reads them: drive Q: is the folder "Q" of
// the work folder (the only drive of the drive map), the registry and ini
// files live in the work folder too, boxes and fatal errors are recorded
// instead of shown or ending the process, and program launches are off.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "../presenter/RPTestSupport.h"
#include "CRPApplication.h"
#include "CFileSystem.h"
#include "FuzzSupport.h"
#include "win/drives.h"
#include "win/zwin_user.h"

namespace zuvfuzz {

struct ReelplayDoubles {
  CRecordingSink sink;
  CRecordingTerminator terminator;
};

// Sets the drive and the doubles up the first time; clears what the last
// input left (boxes, exit codes, container file systems).
inline ReelplayDoubles& StartReelplay() {
  static ReelplayDoubles c_doubles;
  static const bool c_started = [] {
    setenv("REELPLAY_ALLOW_EXEC", "0", 1);
    // The registry, the ini files and what the shell writes stay in the
    // work folder.
    for (const char* name : {"REELPLAY_CONFIG_HOME", "REELPLAY_DATA_HOME", "XDG_CONFIG_HOME",
                             "XDG_DATA_HOME"})
      setenv(name, (WorkFolder() + "/home/" + name).c_str(), 1);
    const std::string root = WorkFolder() + "/Q";
    std::filesystem::create_directories(root);
    zwin::DriveMap::Get().Clear();
    zwin::DriveMap::Get().Set('Q', root, DRIVE_FIXED);
    CRPErrorManager::SetMessageSink(&c_doubles.sink);
    CRPErrorManager::SetTerminator(&c_doubles.terminator);
    return true;
  }();
  (void)c_started;
  c_doubles.sink.boxes.clear();
  c_doubles.terminator.exitCodes.clear();
  ResetFileSystems();
  return c_doubles;
}

// Writes a file below drive Q: ("PICS/LOGO.PNG"); its DOS name ("Q:\PICS\LOGO.PNG").
inline std::string PutOnQ(const std::string& relative, const uint8_t* data, size_t size) {
  WriteFile("Q/" + relative, data, size);
  std::string dos = "Q:\\" + relative;
  for (char& c : dos)
    if (c == '/') c = '\\';
  return dos;
}
inline std::string PutOnQ(const std::string& relative, const std::string& bytes) {
  return PutOnQ(relative, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace zuvfuzz
