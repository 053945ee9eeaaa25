// Reelplay's resource containers (RIFF form "rpRC"): the input is opened as
// a whole container, Q:\MAIN.BIG, and, when its first byte is odd, as the
// separate index Q:\INDEX\MAIN.FAT of that same data file; every name of the
// standard tree and a few that are not there are then looked up, opened and
// read whole through the container's file system, as a script's file names
// are.
#include <memory>

#include "../presenter/MediaTestSupport.h"
#include "CDataFile.h"
#include "FuzzReelplay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zuvfuzz::StartReelplay();
  zuvfuzz::PutOnQ("DISK/OUTSIDE.TXT", "lying outside");
  const std::string container = zuvfuzz::PutOnQ("MAIN.BIG", data, size);
  std::string index;
  if (size > 0 && data[0] % 2 == 1) index = zuvfuzz::PutOnQ("INDEX/MAIN.FAT", data, size);
  auto fs = std::make_unique<CFileSystem>();
  if (fs->Open(container.c_str(), index.empty() ? nullptr : index.c_str()) != 1) return 0;
  InstallFileSystem(std::move(fs));
  for (const char* name : {"README.TXT", "EMPTY.DAT", "TRACK.WAV", "PICS\\LOGO.BMP",
                           "pics\\outside.txt", "SOUNDS\\BEEP.WAV", "PICS\\", "NOPE\\LOGO.BMP",
                           "\\README.TXT", "..\\..\\etc\\passwd"}) {
    std::unique_ptr<CDataFile> file = CurrentFileSystem().OpenFile(name);
    if (!file) continue;
    char buffer[4096];
    while (file->Read(buffer, sizeof buffer) == sizeof buffer) {
    }
    file->Seek(0, SEEK_SET);
    file->Read(buffer, 16);
  }
  ResetFileSystems();
  return 0;
}

zuvfuzz::Seeds ZuvFuzzSeeds() {
  using namespace media_test;
  const ContainerTables tables = LayOut(StandardTree());
  // A whole container starts with "R" (even): read as one file. The index
  // file alone starts with "R" too; its seed is kept whole as the fuzzer
  // may flip the first byte.
  return {{"main.big", WriteContainer(tables)},
          {"index.fat", WriteIndexFile(tables)},
          {"data.big", WriteDataFile(tables)}};
}
