// The system's default locale, taken from the process's locale variables.
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "win/kernel.h"

namespace {

// This is the result for a null name, an unknown language, and a process with no locale variables
// set.
constexpr LCID kEnglishUnitedStates = MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT), SORT_DEFAULT);

// A territory and the sublanguage it gives.
struct Territory {
  const char* code;
  WORD sub;
};

struct Language {
  const char* code;  // ISO 639-1
  WORD primary;
  // Languages with a null list always get SUBLANG_DEFAULT.
  const Territory* territories;  // ended by a null code, or null
};

// Each list is scanned in order up to its null code, and the first territory whose code matches,
// ignoring case, supplies the sublanguage.
constexpr Territory kChinese[] = {{"TW", 1}, {"CN", 2}, {"HK", 3}, {"SG", 4}, {"MO", 5}, {nullptr, 0}};
constexpr Territory kGerman[] = {{"DE", 1}, {"CH", 2}, {"AT", 3}, {"LU", 4}, {"LI", 5}, {nullptr, 0}};
constexpr Territory kEnglish[] = {{"US", 1},  {"GB", 2},  {"AU", 3},  {"CA", 4},  {"NZ", 5},
                                  {"IE", 6},  {"ZA", 7},  {"JM", 8},  {"BZ", 10}, {"TT", 11},
                                  {"ZW", 12}, {"PH", 13}, {"IN", 16}, {"MY", 17}, {"SG", 18},
                                  {nullptr, 0}};
constexpr Territory kSpanish[] = {{"ES", 3},  {"MX", 2},  {"GT", 4},  {"CR", 5},  {"PA", 6},  {"DO", 7},
                                  {"VE", 8},  {"CO", 9},  {"PE", 10}, {"AR", 11}, {"EC", 12}, {"CL", 13},
                                  {"UY", 14}, {"PY", 15}, {"BO", 16}, {"SV", 17}, {"HN", 18}, {"NI", 19},
                                  {"PR", 20}, {"US", 21}, {nullptr, 0}};
constexpr Territory kFrench[] = {{"FR", 1}, {"BE", 2}, {"CA", 3}, {"CH", 4}, {"LU", 5}, {"MC", 6}, {nullptr, 0}};
constexpr Territory kItalian[] = {{"IT", 1}, {"CH", 2}, {nullptr, 0}};
constexpr Territory kDutch[] = {{"NL", 1}, {"BE", 2}, {nullptr, 0}};
constexpr Territory kPortuguese[] = {{"BR", 1}, {"PT", 2}, {nullptr, 0}};
constexpr Territory kSwedish[] = {{"SE", 1}, {"FI", 2}, {nullptr, 0}};

// The lookup is a linear scan in which the first matching code wins; "nb" and "no" both give
// primary 0x14.
constexpr Language kLanguages[] = {
    {"ar", 0x01, nullptr},     {"bg", 0x02, nullptr},  {"ca", 0x03, nullptr},     {"zh", 0x04, kChinese},
    {"cs", 0x05, nullptr},     {"da", 0x06, nullptr},  {"de", 0x07, kGerman},     {"el", 0x08, nullptr},
    {"en", 0x09, kEnglish},    {"es", 0x0A, kSpanish}, {"fi", 0x0B, nullptr},     {"fr", 0x0C, kFrench},
    {"he", 0x0D, nullptr},     {"hu", 0x0E, nullptr},  {"is", 0x0F, nullptr},     {"it", 0x10, kItalian},
    {"ja", 0x11, nullptr},     {"ko", 0x12, nullptr},  {"nl", 0x13, kDutch},      {"nb", 0x14, nullptr},
    {"no", 0x14, nullptr},     {"pl", 0x15, nullptr},  {"pt", 0x16, kPortuguese}, {"ro", 0x18, nullptr},
    {"ru", 0x19, nullptr},     {"hr", 0x1A, nullptr},  {"sk", 0x1B, nullptr},     {"sq", 0x1C, nullptr},
    {"sv", 0x1D, kSwedish},    {"th", 0x1E, nullptr},  {"tr", 0x1F, nullptr},     {"ur", 0x20, nullptr},
    {"id", 0x21, nullptr},     {"uk", 0x22, nullptr},  {"be", 0x23, nullptr},     {"sl", 0x24, nullptr},
    {"et", 0x25, nullptr},     {"lv", 0x26, nullptr},  {"lt", 0x27, nullptr},     {"vi", 0x2A, nullptr},
    {"eu", 0x2D, nullptr},     {"af", 0x36, nullptr},  {"ka", 0x37, nullptr},     {"hi", 0x39, nullptr},
    {"ga", 0x3C, nullptr},     {"ms", 0x3E, nullptr},  {"kk", 0x3F, nullptr},     {"sw", 0x41, nullptr},
    {"cy", 0x52, nullptr},     {"gl", 0x56, nullptr},
};

}  // namespace

LCID ZwinLcidFromLocaleName(LPCSTR name) {
  if (!name) return kEnglishUnitedStates;
  // "language[_TERRITORY][.codeset][@modifier]": only the first two parts
  // say anything about the language.
  const size_t end = std::strcspn(name, ".@");
  // For example, "de_AT.UTF-8@euro" stops at the '.', which leaves "de_AT", language "de" and
  // territory "AT".
  const std::string locale(name, end);
  const size_t underscore = locale.find('_');
  const std::string language = locale.substr(0, underscore);
  // Without an underscore the territory is empty and matches no row, so "en" alone gives
  // SUBLANG_DEFAULT.
  const std::string territory = underscore == std::string::npos ? "" : locale.substr(underscore + 1);
  for (const Language& row : kLanguages) {
    if (strcasecmp(row.code, language.c_str()) != 0) continue;
    // An unlisted territory keeps the default, so "fr_SN" gives French with SUBLANG_DEFAULT.
    WORD sub = SUBLANG_DEFAULT;
    for (const Territory* t = row.territories; t && t->code; ++t) {
      if (strcasecmp(t->code, territory.c_str()) == 0) {
        sub = t->sub;
        break;
      }
    }
    // Continuing the example, "de" gives primary 0x07 and "AT" gives sublanguage 3.
    return MAKELCID(MAKELANGID(row.primary, sub), SORT_DEFAULT);
  }
  return kEnglishUnitedStates;
}

LCID GetSystemDefaultLCID() {
  // The first variable that is set and non-empty decides the result, and empty values are skipped;
  // an unknown value such as "C" gives English (United States) without checking the later
  // variables.
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return ZwinLcidFromLocaleName(value);
  }
  return kEnglishUnitedStates;
}
