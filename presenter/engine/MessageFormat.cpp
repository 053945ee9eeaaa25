/*
 * Formats a printf-style message into a string capped at a character count, and turns line feeds
 * into CR LF under the same kind of cap. FormatBounded walks the format once. For each placeholder
 * it reads the flags, width and precision with ReadNumber, takes the next typed argument and
 * renders it into a small buffer. It then hands the result to CBoundedOutput, which drops every
 * character past the cap. A missing or wrongly typed argument renders as 0, as nothing or as a
 * text, so no argument is read as another type.
 */
#include "MessageFormat.h"

#include <cstdio>

namespace {
// Collects output and silently drops any character once m_max is reached, so the writers below can
// put freely; Full lets the main loop stop early.
class CBoundedOutput {
 public:
  explicit CBoundedOutput(size_t maxChars) : m_max(maxChars) {}
  void Put(char c) {
    if (m_out.size() < m_max) m_out += c;
  }
  void Put(std::string_view s) {
    for (char c : s) Put(c);
  }
  void Pad(size_t n, char c) {
    for (size_t i = 0; i < n && m_out.size() < m_max; ++i) Put(c);
  }
  // A field with the width and alignment of its placeholder.
  void Field(std::string_view body, size_t width, bool left, char pad) {
    size_t fill = width > body.size() ? width - body.size() : 0;
    if (!left) {
      // Zero padding goes after a sign or a hex prefix.
      size_t prefix = 0;
      if (pad == '0') {
        if (!body.empty() && body[0] == '-') prefix = 1;
        else if (body.size() >= 2 && body[0] == '0' && (body[1] == 'x' || body[1] == 'X')) prefix = 2;
      }
      // With right alignment and '0' padding, "-12" in width 5 gives "-0012": the sign first, then
      // fill 2 zeros, then "12"; "0x1f" in width 6 gives "0x001f".
      Put(body.substr(0, prefix));
      Pad(fill, pad);
      Put(body.substr(prefix));
    } else {
      // Left alignment always pads with spaces, whatever the pad flag says.
      Put(body);
      Pad(fill, ' ');
    }
  }
  bool Full() const { return m_out.size() >= m_max; }
  std::string Take() { return std::move(m_out); }

 private:
  size_t m_max;
  std::string m_out;
};

// Reads the digits at i and leaves i just past them; the value is clamped to limit at every step
// so a long digit run cannot overflow ("99999" with limit 100 gives 100). With no digit it gives
// 0.
size_t ReadNumber(std::string_view f, size_t& i, size_t limit) {
  size_t n = 0;
  while (i < f.size() && f[i] >= '0' && f[i] <= '9') {
    n = n * 10 + static_cast<size_t>(f[i] - '0');
    if (n > limit) n = limit;
    ++i;
  }
  return n;
}
}  // namespace

std::string FormatBounded(std::string_view f, std::span<const CFormatArg> args, size_t maxChars) {
  CBoundedOutput out(maxChars);
  size_t next = 0;
  // Arguments are used strictly in order; once they run out this gives null, which each case
  // renders as its default.
  auto nextArg = [&]() -> const CFormatArg* { return next < args.size() ? &args[next++] : nullptr; };

  for (size_t i = 0; i < f.size() && !out.Full(); ++i) {
    if (f[i] != '%') {
      out.Put(f[i]);
      continue;
    }
    // A lone '%' at the very end of the format ends the output without being printed.
    if (++i >= f.size()) break;
    if (f[i] == '%') {
      out.Put('%');
      continue;
    }
    bool left = false, alternate = false;
    char pad = ' ';
    for (; i < f.size(); ++i) {
      if (f[i] == '-') left = true;
      else if (f[i] == '#') alternate = true;
      else if (f[i] == '0') pad = '0';
      else break;
    }
    // Width and precision are clamped to maxChars, which no field can exceed anyway.
    size_t width = ReadNumber(f, i, maxChars);
    bool hasPrecision = false;
    size_t precision = 0;
    if (i < f.size() && f[i] == '.') {
      ++i;
      hasPrecision = true;
      precision = ReadNumber(f, i, maxChars);
    }
    // A length modifier is skipped; numbers are always rendered as 32-bit values.
    if (i < f.size() && (f[i] == 'l' || f[i] == 'h')) ++i;
    // A placeholder cut short by the end of the format prints nothing.
    if (i >= f.size()) break;

    char type = f[i];
    char buffer[40];
    switch (type) {
      case 'd':
      case 'i':
      case 'u':
      case 'x':
      case 'X': {
        const CFormatArg* a = nextArg();
        int64_t n = (a != nullptr && !a->IsText()) ? a->Number() : 0;
        if (type == 'd' || type == 'i') {
          // Only the low 32 bits count: 4294967295 prints as -1.
          std::snprintf(buffer, sizeof buffer, "%d", static_cast<int32_t>(n));
        } else {
          // The low 32 bits are read as unsigned, so -1 gives 4294967295 for %u and ffffffff for
          // %x; with '#' the "0x" prefix stays in front of any zero padding.
          auto u = static_cast<uint32_t>(n);
          const char* form = type == 'u' ? "%u" : (type == 'x' ? (alternate ? "%#x" : "%x")
                                                               : (alternate ? "%#X" : "%X"));
          std::snprintf(buffer, sizeof buffer, form, u);
        }
        out.Field(buffer, width, left, pad);
        break;
      }
      case 'c':
      case 'C': {
        const CFormatArg* a = nextArg();
        char c = (a != nullptr && !a->IsText()) ? static_cast<char>(a->Number()) : '\0';
        // A zero character, a text argument or a missing argument prints nothing, not even
        // padding.
        if (c != '\0') out.Field(std::string_view(&c, 1), width, left, ' ');
        break;
      }
      case 's':
      case 'S': {
        const CFormatArg* a = nextArg();
        std::string number;
        std::string_view text;
        if (a == nullptr) {
          text = "";
        } else if (a->IsText()) {
          text = a->Text() != nullptr ? std::string_view(a->Text()) : std::string_view("(null)");
        } else {
          number = std::to_string(a->Number());
          text = number;
        }
        // Precision cuts the text, so "%.3s" with "abcdef" gives "abc".
        if (hasPrecision && precision < text.size()) text = text.substr(0, precision);
        out.Field(text, width, left, ' ');
        break;
      }
      default:
        // An unknown type character is printed as it stands and uses no argument.
        out.Put(type);
        break;
    }
  }
  return out.Take();
}

std::string ExpandLineFeeds(std::string_view text, size_t maxChars) {
  std::string out;
  for (char c : text) {
    if (c == '\n') {
      // A pair that would not fit is left out whole, so the output never ends with a lone CR:
      // "ab\n" with maxChars 3 gives "ab".
      if (out.size() + 2 > maxChars) break;
      out += "\r\n";
    } else {
      if (out.size() + 1 > maxChars) break;
      out += c;
    }
  }
  return out;
}
