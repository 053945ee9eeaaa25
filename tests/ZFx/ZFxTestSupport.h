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

// The holder type the helpers return.
template <class T>
using Held = ZuvPtr<T>;

// A new container of class T that the returned pointer holds.
template <class T>
Held<T> Make() {
  // The reference taken by AddRef is the one the returned holder owns. The resolve-action tests
  // expect a reference count of 1 for a container from Make that nothing else holds.
  Held<T> held;
  T* object = ZuvCreateContainer<T>();
  object->AddRef();
  held.Attach(object);
  return held;
}

// A uniquely named folder under the system temp directory, deleted with its contents when the
// object is destroyed.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zfx-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, which is why it is given the string's writable buffer.
    // A failure is recorded without aborting the test, and m_path then holds the unexpanded
    // pattern.
    EXPECT_NE(mkdtemp(pattern.data()), nullptr);
    m_path = pattern;
  }
  // The error_code overload of remove_all keeps the destructor from throwing.
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  // Not copyable, so only one object ever removes the folder.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder with a trailing separator.
  std::string Prefix() const { return m_path + "/"; }
  std::string PathOf(const std::string& name) const { return m_path + "/" + name; }
  std::string Write(const std::string& name, const std::string& content) const {
    // Binary mode writes the text's bytes unchanged. The temporary stream is flushed and closed at
    // the end of this statement, so the file is complete before its path is returned.
    std::ofstream(PathOf(name), std::ios::binary) << content;
    return PathOf(name);
  }

 private:
  std::string m_path;
};

using Target = ZEffectFileParser::Target;

// A vs.1.1 function of a vertex shader.
inline constexpr char kFunction[] =
    "\n    vs.1.1\n"
    "    def c4, 1.0, 0.5, 0.25, 1.0\n"
    "    dp4 oPos.x, v0, c0\n"
    "    dp4 oPos.y, v0, c1\n"
    "    dp4 oPos.z, v0, c2\n"
    "    dp4 oPos.w, v0, c3\n"
    "    mov oD0, c4\n  ";

// Techniques for Direct3D (table passes), OpenGL (attribute passes) and
// the PS2, with the stream layouts and vertex shaders they use.
inline std::string SampleEffect() {
  return std::string(
             "/ A sample effect with techniques for several platforms /\n"
             "PARAMETER TIME\n"
             "PARAMETER WAVE\n"
             "PARAMETER TIME\n"
             "LODSWITCH LODS\n"
             "VERTEXSTREAM VPOS {\n"
             "  FVF D3DFVF_XYZ D3DFVF_NORMAL D3DFVF_TEX1 END\n"
             "  FLOAT3 POSITION LABEL P000\n"
             "  FLOAT3 NORMAL LABEL N000\n"
             "  FLOAT2 TEXCOORD0 PROCEDURAL WaveUV LABEL UV00\n"
             "}\n"
             "SYSTEMSTREAM SCOL {\n"
             "  D3DCOLOR DIFFUSE FROM Color LABEL C000\n"
             "  FLOAT3 V(9) CLONE VPOS P000\n"
             "}\n"
             "SYSTEMSTREAM TEMP {\n"
             "  FLOAT1 V(10) PROCEDURAL Scratch\n"
             "}\n"
             "VERTEXSHADER VSH1 {\n"
             "  STREAM VPOS\n"
             "  ST_COLOR4UB SCOL C000\n"
             "  STREAM SCOL\n"
             "  SOFTWARE PROCESSING\n"
             "  FUNCTION") +
         kFunction +
         "ENDFUNCTION\n"
         "}\n"
         "PS2VERTEXSHADER PS2V {\n"
         "  STREAM VPOS\n"
         "}\n"
         "D3DTECHNIQUE D3D1 LODVALID 1\n"
         "  USESTREAM VPOS\n"
         "  INVALIDATE OGL1\n"
         "  PASS P001\n"
         "    VERTEXSHADER VSH1\n"
         "    SETPARAMETER TIME WAVE\n"
         "    ZENABLE D3DZB_TRUE\n"
         "    ALPHABLENDENABLE true\n"
         "    SRCBLEND <BLND>\n"
         "    ALPHAREF 80\n"
         "    ZBIAS -2\n"
         "    FOGSTART 0.5\n"
         "    TEXTUREFACTOR 255 128 0 64\n"
         "    SETTEXTURE[1] TEX1\n"
         "    COLOROP[1] D3DTOP_MODULATE\n"
         "    COLORARG1[1] D3DTA_COMPLEMENT | D3DTA_TEXTURE\n"
         "    MIPMAPLODBIAS[2] -0.5\n"
         "    MAXANISOTROPY[1] <ANIS>\n"
         "  END P001\n"
         "END D3D1\n"
         "TECHNIQUE OGL1 LODVALID 2\n"
         "  USESTREAM SCOL\n"
         "  INVALIDATE D3D1\n"
         "  PASS P002\n"
         "    Z_ALPHATEST true kCompareFunctionGreater 0.5\n"
         "    Z_STENCILTEST true kCompareFunctionEqual kStencilOpReplace kStencilOpIncrClamp "
         "kStencilOpZero 7 F0\n"
         "    Z_DEPTHTEST false kCompareFunctionLess 0.1 0.9\n"
         "    Z_ZBUFFERWRITEENABLE false\n"
         "    Z_SHADEMODE kShadeModeFlat\n"
         "    Z_CULLFACE kCullModeFront\n"
         "    Z_FILLMODE kFillModeWireFrame\n"
         "    Z_POINTSIZE 2.5\n"
         "    Z_LINEWIDTH 1.5\n"
         "    Z_LINESTIPPLE 3 F0F0\n"
         "    Z_LIGHTINGENABLE true false true kNormalizeAlways 0.1 0.2 0.3 1.0\n"
         "    Z_FOG true kFogModeExp2 0.5 0.25 0.75 1.0 10.0 100.0 0.125\n"
         "    Z_BLENDMODEGL kBlendFactorSrcAlpha kBlendFactorOneMinusSrcAlpha\n"
         "    Z_TEXTURESTAGE true 1 4 8.0 kAddressModeClamp kAddressModeMirror kFilterModeLinear "
         "kFilterModeNearest kFilterModeNone <TEX1>\n"
         "    Z_OGLTEXTURESTAGE false 0 0 1.0 kAddressModeRepeat kAddressModeRepeat "
         "kFilterModeLinear kFilterModeLinear kFilterModeLinear <TEX2> kOglBlendDecal 0 0.0 0.25 "
         "0.5 0.75\n"
         "    Z_SETTEXTURE\n"
         "    VERTEXSHADER VSH1\n"
         "    SETPARAMETER WAVE TIME\n"
         "  END P002\n"
         "END OGL1\n"
         "PS2TECHNIQUE PS21 LODVALID 3\n"
         "  PASS P003\n"
         "    Z_CULLFACE kCullModeOff\n"
         "  END P003\n"
         "END PS21\n"
         "ENDFILE";
}


// The text parsed by a fresh parser with the entry point of the target.
inline HRESULT ParseWith(ZEffectFileParser& parser, const std::string& path, Target target,
                         ZCustomShader* shader) {
  // Each target has its own entry point. Export takes a char pointer, and the import entry points
  // take a ZString.
  switch (target) {
    case Target::kExport: return parser.ParseEffectFileForExport(path.c_str(), shader);
    case Target::kD3D: return parser.ParseEffectFileForImportD3D(ZString(path.c_str()), shader);
    case Target::kOgl: return parser.ParseEffectFileForImportOgl(ZString(path.c_str()), shader);
    case Target::kPS2: return parser.ParseEffectFileForImportPS2(ZString(path.c_str()), shader);
    case Target::kNGC: return parser.ParseEffectFileForImportNGC(ZString(path.c_str()), shader);
  }
  // Reached only for a value outside the listed targets.
  return E_FAIL;
}

// The folder and the file effect.zef exist only during this call and are deleted when it returns,
// so the parse must finish reading within the call.
inline HRESULT ParseText(const std::string& text, Target target, ZCustomShader* shader) {
  TempFolder folder;
  std::string path = folder.Write("effect.zef", text);
  ZEffectFileParser parser;
  return ParseWith(parser, path, target, shader);
}

// Packs four characters big-endian, first character in the high byte. For example, "ABCD" gives
// 0x41424344. The array reference of size 5 accepts only a four-character literal plus its
// terminator.
inline constexpr uint32_t Code(const char (&text)[5]) {
  return (static_cast<uint32_t>(static_cast<unsigned char>(text[0])) << 24) |
         (static_cast<uint32_t>(static_cast<unsigned char>(text[1])) << 16) |
         (static_cast<uint32_t>(static_cast<unsigned char>(text[2])) << 8) |
         static_cast<uint32_t>(static_cast<unsigned char>(text[3]));
}

// The code of a four-character text.
inline uint32_t CodeOf(const char* text) {
  // The same packing as Code, but for a pointer at run time. It reads exactly four bytes with no
  // length check. The unsigned char cast stops high bytes from sign-extending.
  const auto* c = reinterpret_cast<const unsigned char*>(text);
  return (uint32_t{c[0]} << 24) | (uint32_t{c[1]} << 16) | (uint32_t{c[2]} << 8) | c[3];
}

// Keeps the order of the given texts, since the tests compare these vectors element by element
// with stream lists.
inline std::vector<uint32_t> Codes(std::initializer_list<const char*> codes) {
  std::vector<uint32_t> out;
  for (const char* c : codes) out.push_back(CodeOf(c));
  return out;
}

// Copies the float's bit pattern into an integer with memcpy, which avoids aliasing through a
// cast. For example, 1.0f gives 0x3F800000.
inline uint32_t Bits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

}  // namespace fxtest
