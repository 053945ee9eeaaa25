// The installation's ini file "cvn.ini" (in "Corvane" under the Windows
// folder, C:\WINDOWS): the input is the file, read as SETTITLE reads it for
// a product, with the updater's section. Every line the reader keeps is at
// most its line length, and a product it reports as listed has its line
// under [INSTALLED PRODUCTS].
#include <filesystem>
#include <string>

#include "CRPInstallIni.h"
#include "FuzzSupport.h"
#include "win/drives.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool c_drive = [] {
    std::filesystem::create_directories(zuvfuzz::WorkFolder() + "/C");
    zwin::DriveMap::Get().Clear();
    zwin::DriveMap::Get().Set('C', zuvfuzz::WorkFolder() + "/C", DRIVE_FIXED);
    return true;
  }();
  (void)c_drive;
  zuvfuzz::WriteFile("C/WINDOWS/Corvane/cvn.ini", data, size);
  CRPInstallIni ini;
  if (!ini.Load()) return 0;
  for (const char* product : {"Demo", "demo", "INSTALLED PRODUCTS", "QRD", ""}) {
    const CRPInstallIni::Product found = ini.Find(product);
    if (found.listed && !ini.HasInstalledProducts()) __builtin_trap();
  }
  (void)ini.UpdaterValid();
  (void)ini.UpdaterFolder();
  for (const std::string& line : CRPInstallIni::NormalisedLines(zuvfuzz::AsText(data, size)))
    if (line.size() > CRPInstallIni::kMaxLineChars || line.empty()) __builtin_trap();
  return 0;
}

zuvfuzz::Seeds ZuvFuzzSeeds() {
  return {{"installed.ini",
           "[INSTALLED PRODUCTS]\r\nDemo=1\r\n[Demo]\r\nLanguage = English\r\nDirectory=C:\\Prog\\\r\n"
           "SrcDataPath=\\media\r\n[QRD]\r\nValid=TRUE\r\nDirectory=C:\\QRD\\\r\n"},
          {"comments.ini",
           "Language=Dutch\n; a comment\n[INSTALLED PRODUCTS]\n  Demo = yes\n; [Demo]\n[Demo]\n"
           "\tLanguage =\tGerman  \n[demo]\nDirectory= C:\\Q  R\\ \n"},
          {"cr.ini", "[INSTALLED PRODUCTS]\rDemo\r[Demo]\rLanguage=French\r[QRD] \rValid=FALSE\t\r"}};
}
