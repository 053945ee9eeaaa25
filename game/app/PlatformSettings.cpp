/*
 * Keeps the program-wide platform values, each set from a text name. A null or empty name leaves
 * the stored value as it was, except in SetLanguage, which first resets to English.
 */
#include "app/PlatformSettings.h"

#include <cstring>

namespace {
// A console edition's product code; nothing on the PC reads it.
constexpr char kDefaultProductCode[] = "SLES-00000";
}  // namespace

PlatformSettings g_PlatformSettings;

PlatformSettings::PlatformSettings() { std::strcpy(m_ProductCode, kDefaultProductCode); }

int PlatformSettings::SetTvStandard(const char* name) {
  if (name && *name) m_Ntsc = std::strcmp(name, "NTSC") == 0 ? 1 : 0;
  return 0;
}

void PlatformSettings::SetProductCode(const char* code) {
  if (!code || !*code) return;
  // strncpy leaves a cut copy without a terminator, so the last byte is set here: a 20-character
  // code keeps its first 15 characters.
  std::strncpy(m_ProductCode, code, kProductCodeSize - 1);
  m_ProductCode[kProductCodeSize - 1] = '\0';
}

void PlatformSettings::SetLanguage(const char* name) {
  m_Language = 1;
  if (!name || !*name) return;
  static const struct {
    const char* name;
    int code;
  } kLanguages[] = {{"JAPANESE", 9}, {"FRENCH", 2}, {"GERMAN", 3}, {"ITALIAN", 4}, {"SPANISH", 5}};
  for (const auto& language : kLanguages)
    if (std::strcmp(name, language.name) == 0) m_Language = language.code;
}
