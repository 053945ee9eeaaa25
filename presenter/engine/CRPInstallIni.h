// The installation's ini file "cvn.ini", in the folder "\Corvane\" under the
// Windows folder, that SETTITLE reads for its product. Its lines are read and
// normalised like script lines: comments start with ';', a name in square
// brackets starts a section, and a key line is key, '=', value, where blanks
// before the '=' are dropped and the value starts after the one blank that
// follows it. Lines may end with CR, LF or CR LF; blanks at the end of a
// line are dropped.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CRPInstallIni {
 public:
  static constexpr size_t kMaxLineChars = 1023;
  static constexpr size_t kMaxFileBytes = 1u << 20;

  // What the file says for one product.
  struct Product {
    bool listed = false;                     // [INSTALLED PRODUCTS] has a line for it
    std::optional<std::string> language;     // "Language" of its section
    std::optional<std::string> directory;    // "Directory": the install folder
    std::optional<std::string> srcDataPath;  // "SrcDataPath": the data folder
  };

  // The file's DOS path: the Windows folder, "\Corvane\cvn.ini".
  static std::string FilePath();

  // Reads the file; false when it cannot be opened (or is larger than
  // kMaxFileBytes).
  bool Load();
  // Reads the lines of a text.
  void Parse(std::string_view text);

  // The lines of a text, split at CR, LF or CR LF (at most kMaxLineChars
  // characters each: the rest of a longer line is read as the next line),
  // normalised like script lines; comment and empty lines are left out.
  static std::vector<std::string> NormalisedLines(std::string_view text);

  bool HasInstalledProducts() const { return m_hasInstalledProducts; }
  // The product's lines; section names are compared exactly.
  Product Find(const std::string& product) const;
  // [QRD]: "Valid" is exactly "TRUE"; "Directory" is the updater folder.
  bool UpdaterValid() const { return m_updaterValid; }
  const std::optional<std::string>& UpdaterFolder() const { return m_updaterFolder; }

 private:
  struct Line {
    std::string section;
    std::string key;
    std::string value;
  };
  std::vector<Line> m_lines;
  bool m_hasInstalledProducts = false;
  bool m_updaterValid = false;
  std::optional<std::string> m_updaterFolder;
};
