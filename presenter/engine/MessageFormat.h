// Bounded formatting of box texts. The format always comes from the string
// table; script texts (names, paths) are only ever arguments. Arguments are
// typed, so a placeholder that does not match its argument prints something
// harmless instead of reading the wrong thing.
//
// Placeholders follow the platform's wvsprintf: %[-][#][0][width][.precision]
// [l|h]type with the types c, d, i, u, x, X, s and %% for a percent sign;
// another type character is printed as it stands ("%ui" is %u then 'i').
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

class CFormatArg {
 public:
  template <class T, std::enable_if_t<std::is_integral_v<T>, int> = 0>
  CFormatArg(T value)  // NOLINT: arguments convert implicitly
      : m_isText(false), m_number(static_cast<int64_t>(value)) {}
  CFormatArg(const char* text) : m_isText(true), m_text(text) {}  // NOLINT
  CFormatArg(const std::string& text) : m_isText(true), m_text(text.c_str()) {}  // NOLINT

  bool IsText() const { return m_isText; }
  int64_t Number() const { return m_number; }
  const char* Text() const { return m_text; }

 private:
  bool m_isText;
  int64_t m_number = 0;
  const char* m_text = nullptr;
};

// Formats into at most maxChars characters; what does not fit is cut off.
std::string FormatBounded(std::string_view format, std::span<const CFormatArg> args, size_t maxChars);

// Turns each line feed into carriage return and line feed, keeping at most
// maxChars characters (a pair that does not fit whole is left out).
std::string ExpandLineFeeds(std::string_view text, size_t maxChars);
