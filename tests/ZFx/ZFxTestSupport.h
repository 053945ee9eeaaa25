// Helpers of the effects library's tests: temporary folders with effect
// files, containers held by the test, and effect texts parsed into a shader.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "ZContainer.h"
#include "ZCustomShader.h"
#include "ZEffectFileParser.h"
#include "ZuvPtr.h"

namespace fxtest {

template <class T>
using Held = ZuvPtr<T>;

// A new container of class T that the returned pointer holds.
template <class T>
Held<T> Make() {
  Held<T> held;
  T* object = ZuvCreateContainer<T>();
  object->AddRef();
  held.Attach(object);
  return held;
}

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zfx-XXXXXX").string();
    EXPECT_NE(mkdtemp(pattern.data()), nullptr);
    m_path = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder with a trailing separator.
  std::string Prefix() const { return m_path + "/"; }
  std::string PathOf(const std::string& name) const { return m_path + "/" + name; }
  std::string Write(const std::string& name, const std::string& content) const {
    std::ofstream(PathOf(name), std::ios::binary) << content;
    return PathOf(name);
  }

 private:
  std::string m_path;
};

using Target = ZEffectFileParser::Target;

// The text parsed by a fresh parser with the entry point of the target.
inline HRESULT ParseWith(ZEffectFileParser& parser, const std::string& path, Target target,
                         ZCustomShader* shader) {
  switch (target) {
    case Target::kExport: return parser.ParseEffectFileForExport(path.c_str(), shader);
    case Target::kD3D: return parser.ParseEffectFileForImportD3D(ZString(path.c_str()), shader);
    case Target::kOgl: return parser.ParseEffectFileForImportOgl(ZString(path.c_str()), shader);
    case Target::kPS2: return parser.ParseEffectFileForImportPS2(ZString(path.c_str()), shader);
    case Target::kNGC: return parser.ParseEffectFileForImportNGC(ZString(path.c_str()), shader);
  }
  return E_FAIL;
}

inline HRESULT ParseText(const std::string& text, Target target, ZCustomShader* shader) {
  TempFolder folder;
  std::string path = folder.Write("effect.zef", text);
  ZEffectFileParser parser;
  return ParseWith(parser, path, target, shader);
}

inline constexpr uint32_t Code(const char (&text)[5]) {
  return (static_cast<uint32_t>(static_cast<unsigned char>(text[0])) << 24) |
         (static_cast<uint32_t>(static_cast<unsigned char>(text[1])) << 16) |
         (static_cast<uint32_t>(static_cast<unsigned char>(text[2])) << 8) |
         static_cast<uint32_t>(static_cast<unsigned char>(text[3]));
}

// The code of a four-character text.
inline uint32_t CodeOf(const char* text) {
  const auto* c = reinterpret_cast<const unsigned char*>(text);
  return (uint32_t{c[0]} << 24) | (uint32_t{c[1]} << 16) | (uint32_t{c[2]} << 8) | c[3];
}

inline std::vector<uint32_t> Codes(std::initializer_list<const char*> codes) {
  std::vector<uint32_t> out;
  for (const char* c : codes) out.push_back(CodeOf(c));
  return out;
}

inline uint32_t Bits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

}  // namespace fxtest
