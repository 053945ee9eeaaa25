/*
 * Stores shortcuts as Desktop Entry files on the host. SaveShortcut resolves where the file goes,
 * translates the target, working folder and icon to host paths, and writes an Exec line quoted for
 * that format. LoadShortcut reads the file back, splits the Exec line, maps host paths back to DOS
 * paths and requotes the arguments for a Windows command line. Names ending in .lnk are stored as
 * .desktop, and locations are limited to the desktop, the programs folder or a mapped drive.
 */
#include <sys/stat.h>

#include "SystemInternal.h"
#include "win/drives.h"
#include "win/process.h"
#include "win/shell.h"

namespace zwin {
namespace {

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// The string escapes of the Desktop Entry format.
std::string EscapeValue(const std::string& s) {
  // Only backslash and tab are escaped; each backslash is doubled and a tab becomes backslash-t.
  // Line breaks never reach here because FormatShortcut rejects them.
  std::string out;
  for (char c : s) {
    if (c == '\\') out += "\\\\";
    else if (c == '\t') out += "\\t";
    else out += c;
  }
  return out;
}

std::string UnescapeValue(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // A lone trailing backslash is copied as it is.
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    char c = s[++i];
    switch (c) {
      case 's': out += ' '; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case '\\': out += '\\'; break;
      // An unknown escape is kept as written, backslash included.
      default:
        out += '\\';
        out += c;
    }
  }
  return out;
}

// Quotes an argument for a Windows command line (the inverse of
// SplitCommandLine for arguments after the program name).
std::string QuoteWindowsArgument(const std::string& arg) {
  // An argument without space, tab or quote is returned bare, and an empty one becomes a pair of
  // quotes.
  if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
  std::string out = "\"";
  size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes matter only before a quote: there they are doubled and one more escapes the
    // quote, so one backslash and a quote become three backslashes and the quote. Elsewhere they
    // stay as they are.
    if (c == '"') out.append(backslashes * 2 + 1, '\\');
    else out.append(backslashes, '\\');
    backslashes = 0;
    out += c;
  }
  // Trailing backslashes are doubled because the closing quote follows them.
  out.append(backslashes * 2, '\\');
  return out + "\"";
}

// A DOS path translated for the file; a bare program name stays as it is.
bool HostFieldPath(const std::string& dos, std::string& host, bool bareAllowed) {
  // An empty optional field stays empty and counts as success.
  if (dos.empty()) {
    host.clear();
    return true;
  }
  if (bareAllowed && dos.find_first_of("\\/:") == std::string::npos) {
    host = dos;
    return true;
  }
  return DriveMap::Get().Translate(dos, host);
}

// An absolute host path on a mapped drive becomes a DOS path; any other value is returned
// unchanged.
std::string DosFieldPath(const std::string& host) {
  std::string dos;
  return (!host.empty() && host[0] == '/' && DriveMap::Get().ToDos(host, dos)) ? dos : host;
}

}  // namespace

// An argument free of reserved characters stays bare. Otherwise it is wrapped in double quotes,
// with quote, backquote, dollar and backslash escaped. Every percent sign is then doubled, inside
// quotes or out, so it is never read as a field code: 50% off becomes "50%% off".
std::string QuoteExecArgument(const std::string& arg) {
  static const char kReserved[] = " \t\n\"'\\><~|&;$*?#()`";
  std::string quoted;
  if (!arg.empty() && arg.find_first_of(kReserved) == std::string::npos) {
    quoted = arg;
  } else {
    quoted = "\"";
    for (char c : arg) {
      if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
      quoted += c;
    }
    quoted += '"';
  }
  std::string out;
  for (char c : quoted) {
    out += c;
    if (c == '%') out += '%';
  }
  return out;
}

// Undoes QuoteExecArgument. Spaces and tabs separate arguments, double quotes group text with
// backslash escapes, %% becomes %, and field codes such as %f are dropped. Only an unterminated
// quote makes it return false.
bool SplitExecLine(std::string_view exec, std::vector<std::string>& args) {
  args.clear();
  size_t i = 0;
  while (true) {
    while (i < exec.size() && (exec[i] == ' ' || exec[i] == '\t')) ++i;
    if (i >= exec.size()) return true;
    std::string arg;
    bool fieldCode = false;
    while (i < exec.size() && exec[i] != ' ' && exec[i] != '\t') {
      char c = exec[i++];
      if (c == '"') {
        while (true) {
          if (i >= exec.size()) return false;  // unterminated quote
          c = exec[i++];
          if (c == '"') break;
          if (c == '\\' && i < exec.size()) c = exec[i++];
          // Inside quotes a doubled percent also becomes one, matching QuoteExecArgument, which
          // doubles percents after quoting.
          if (c == '%' && i < exec.size() && exec[i] == '%') ++i;
          arg += c;
        }
      } else if (c == '%') {
        if (i < exec.size() && exec[i] == '%') {
          arg += '%';
          ++i;
        } else if (i < exec.size()) {
          ++i;  // a field code of another writer (%f, %u, ...) names nothing here
          fieldCode = true;
        }
      } else {
        arg += c;
      }
    }
    // An argument made only of field codes is dropped, so 'prog %f' gives just prog, while a
    // quoted "" is kept as an empty argument.
    if (!(fieldCode && arg.empty())) args.push_back(std::move(arg));
  }
}

// A bare name goes on the desktop, a drive path goes through the drive map, and a host path
// starting with a slash is accepted only under the desktop or programs folder. A trailing .lnk in
// any case becomes .desktop, so Game.LNK is stored as Game.desktop.
bool ShortcutLocation(std::string_view name, std::string& hostPath) {
  hostPath.clear();
  if (name.empty() || name.find('\0') != std::string_view::npos || HasLineBreak(name)) return false;
  std::string path;
  if (name.find_first_of("\\/:") == std::string_view::npos) {
    if (name == "." || name == "..") return false;
    std::string desktop = SpecialFolder(CSIDL_DESKTOPDIRECTORY);
    if (desktop.empty()) return false;
    path = desktop + "/" + std::string(name);
  } else if (name[0] == '/') {
    // A host path from GET_DESKTOP_DIR or GET_PROGRAMS_DIR, joined by the
    // script: only inside those folders and without "..".
    std::string joined;
    for (char c : name) joined += (c == '\\') ? '/' : c;
    // Wrapping the path in slashes catches '..' at its start, middle or end, so both /x/../y and
    // /x/.. are refused.
    if (("/" + joined + "/").find("/../") != std::string::npos) return false;
    std::string parent, canonicalParent;
    // Only the parent is canonicalized, so it must exist; the final name is kept as written.
    parent = detail::ParentOf(joined);
    if (!detail::CanonicalPath(parent, canonicalParent)) return false;
    bool inside = false;
    for (int csidl : {CSIDL_DESKTOPDIRECTORY, CSIDL_PROGRAMS}) {
      std::string folder, canonical;
      folder = SpecialFolder(csidl);
      // The canonical parent is compared with each canonical folder, so links in either path do
      // not change the outcome.
      if (!folder.empty() && detail::CanonicalPath(folder, canonical) && detail::IsWithin(canonicalParent, canonical))
        inside = true;
    }
    if (!inside) return false;
    path = canonicalParent + "/" + detail::BaseNameOf(joined);
  } else if (name.size() >= 2 && name[1] == ':') {
    if (!DriveMap::Get().Translate(name, path)) return false;
  } else {
    return false;  // a relative path could climb anywhere below the desktop
  }
  if (path.size() > 4 && detail::EqualsNoCase(path.substr(path.size() - 4), ".lnk"))
    path = path.substr(0, path.size() - 4) + ".desktop";
  hostPath = path;
  return true;
}

bool FormatShortcut(const Shortcut& shortcut, const std::string& name, std::string& text) {
  // text is emptied first so it is empty on every failure. Then any field with a line break or NUL
  // fails the whole format, because such a field would start a new key line or cut the file.
  text.clear();
  for (const std::string* field :
       {&shortcut.target, &shortcut.arguments, &shortcut.workingDirectory, &shortcut.icon, &name})
    if (HasLineBreak(*field) || field->find('\0') != std::string::npos) return false;
  std::string target, workdir, icon;
  if (shortcut.target.empty() || !HostFieldPath(shortcut.target, target, true) ||
      !HostFieldPath(shortcut.workingDirectory, workdir, false) || !HostFieldPath(shortcut.icon, icon, false))
    return false;

  std::string exec = QuoteExecArgument(target);
  // SplitCommandLine takes its first element as the program name, so a dummy 'x' is put in front
  // and element 0 is skipped.
  std::vector<std::string> args = SplitCommandLine("x " + shortcut.arguments);
  for (size_t i = 1; i < args.size(); ++i) exec += " " + QuoteExecArgument(args[i]);

  std::string title = name;
  // The title drops the last extension, so Game.desktop gives Game; a name whose only dot comes
  // first stays whole.
  size_t dot = title.find_last_of('.');
  if (dot != std::string::npos && dot > 0) title = title.substr(0, dot);

  text = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
  text += "Name=" + EscapeValue(title) + "\n";
  text += "Exec=" + EscapeValue(exec) + "\n";
  if (!workdir.empty()) text += "Path=" + EscapeValue(workdir) + "\n";
  if (!icon.empty()) text += "Icon=" + EscapeValue(icon) + "\n";
  text += "Terminal=false\n";
  return true;
}

bool ParseShortcut(const std::string& text, Shortcut& shortcut) {
  // The shortcut is reset first, so fields absent from the file come back empty.
  shortcut = Shortcut();
  bool inEntry = false, haveExec = false;
  for (std::string_view view : detail::SplitLines(text)) {
    std::string line(view);
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      // A later group header switches reading off, so only keys inside [Desktop Entry] are used.
      inEntry = line == "[Desktop Entry]";
      continue;
    }
    size_t eq = line.find('=');
    if (!inEntry || eq == std::string::npos) continue;
    std::string key = line.substr(0, eq);
    while (!key.empty() && key.back() == ' ') key.pop_back();
    size_t vs = eq + 1;
    while (vs < line.size() && line[vs] == ' ') ++vs;
    // Spaces around '=' are trimmed, and the value is unescaped before the Exec line is split.
    std::string value = UnescapeValue(std::string_view(line).substr(vs));
    if (key == "Exec") {
      std::vector<std::string> args;
      if (!SplitExecLine(value, args) || args.empty()) return false;
      // The first Exec argument becomes the target; the rest are requoted for a Windows command
      // line and joined by single spaces.
      shortcut.target = DosFieldPath(args[0]);
      for (size_t i = 1; i < args.size(); ++i) {
        if (i > 1) shortcut.arguments += ' ';
        shortcut.arguments += QuoteWindowsArgument(args[i]);
      }
      haveExec = true;
    } else if (key == "Path") {
      shortcut.workingDirectory = DosFieldPath(value);
    } else if (key == "Icon") {
      shortcut.icon = DosFieldPath(value);
    }
  }
  return haveExec;
}

bool SaveShortcut(std::string_view name, const Shortcut& shortcut) {
  std::string host, text;
  // The title comes from the resolved host name, so a .lnk name is titled without its .desktop
  // extension.
  if (!ShortcutLocation(name, host) || !FormatShortcut(shortcut, detail::BaseNameOf(host), text)) return false;
  return detail::WriteFileAtomic(host, text, 0644);
}

bool LoadShortcut(std::string_view name, Shortcut& shortcut) {
  std::string host, text;
  // The same name rules as SaveShortcut apply, so a .lnk name loads its .desktop file.
  if (!ShortcutLocation(name, host) || !detail::ReadSmallFile(host, 65536, text)) return false;
  return ParseShortcut(text, shortcut);
}

}  // namespace zwin
