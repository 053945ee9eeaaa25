// PlatformSettings: the program-wide platform settings object, made before
// the program's main runs. The PC game calls none of its setters, so the
// configuration export (ConfigExport.cpp) always reads PAL (no NTSC) and
// the language stays English; the game's language is a game value instead.
//
// Changes from the plain design:
// - SetProductCode cuts a code longer than 15 characters (the plain design
//   copies any length into the 16-character field).
#pragma once

#include <cstdint>

class PlatformSettings {
 public:
  static constexpr int kProductCodeSize = 16;

  PlatformSettings();
  virtual ~PlatformSettings() = default;

  // `name` neither null nor empty: NTSC when it equals "NTSC" exactly.
  // Returns 0.
  int SetTvStandard(const char* name);
  // `code` neither null nor empty: copied, cut at 15 characters.
  void SetProductCode(const char* code);
  // English (1), then by the exact names "JAPANESE" 9, "FRENCH" 2,
  // "GERMAN" 3, "ITALIAN" 4 and "SPANISH" 5.
  void SetLanguage(const char* name);

  bool IsNtsc() const { return m_Ntsc != 0; }
  const char* GetProductCode() const { return m_ProductCode; }
  int GetLanguage() const { return m_Language; }

 private:
  int32_t m_Ntsc = 0;
  char m_ProductCode[kProductCodeSize];
  int m_Language = 1;
};

extern PlatformSettings g_PlatformSettings;
