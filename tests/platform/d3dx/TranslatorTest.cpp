/*
 * Assembles vs.1.x source into token words, feeds them to the vertex shader translator and checks
 * the ARB vertex program text it produces or the exact message it refuses with. Code's words go
 * straight into Translate, which returns the program and, when asked, the error instead of failing
 * the test. Well-formed programs are matched line by line, in order, between a fixed header and
 * the position fixup plus END; malformed token streams must give an empty program and the expected
 * message.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "win/d3dx8.h"
#include "win/zwin_d3d8.h"
#include "win/zwin_d3dx.h"

namespace {

// Passing no constants buffer asks only for the function tokens; a failed assembly yields an empty
// vector, which the translator refuses as empty.
std::vector<DWORD> Code(const std::string& text) {
  ID3DXBuffer* code = nullptr;
  ID3DXBuffer* errors = nullptr;
  const HRESULT hr = D3DXAssembleShader(text.data(), static_cast<UINT>(text.size()), 0, nullptr, &code, &errors);
  EXPECT_EQ(hr, D3D_OK) << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
  std::vector<DWORD> words;
  if (code) {
    // The size is in bytes, four per token word.
    words.resize(code->GetBufferSize() / 4);
    std::memcpy(words.data(), code->GetBufferPointer(), words.size() * 4);
    code->Release();
  }
  if (errors) errors->Release();
  return words;
}

std::string Translate(const std::vector<DWORD>& tokens, std::string* error = nullptr) {
  std::string program, message;
  const HRESULT hr = ZwinD3DXTranslateVertexShader(tokens.data(), tokens.size(), &program, &message);
  // With an error out-parameter a failure is expected and only reported back; without one, any
  // failure fails the test.
  if (error) *error = message;
  else EXPECT_EQ(hr, D3D_OK) << message;
  // Success and an empty message must go together in both modes.
  EXPECT_EQ(SUCCEEDED(hr), message.empty());
  return program;
}

// Each shader's program holds these lines (in this order).
TEST(D3DXTranslator, InstructionsBecomeArbLines) {
  struct Case {
    const char* body;
    std::vector<std::string> lines;
  };
  // Matrix macros expand to one DP3 or DP4 per written component into t0, reading consecutive
  // constant rows, then move t0 to the destination; in the m3x2 case row 63 is c[A0.x + 63] and
  // row 64 falls into cHigh, which binds env 64..95, at offset A0.x + 0.
  const Case cases[] = {
      {"mov oPos, v0\nmov oD0, v5", {"MOV oPos, vertex.attrib[0];", "MOV result.color, vertex.attrib[5];"}},
      {"mad r2.xyz, -v1.yzxw, c3.x, r0\nmov oPos, r2",
       {"TEMP r0;", "TEMP r2;", "MAD r2.xyz, -vertex.attrib[1].yzxw, c[3].xxxx, r0;", "MOV oPos, r2;"}},
      {"m4x4 oPos, v0, c4",
       {"DP4 t0.x, vertex.attrib[0], c[4];", "DP4 t0.y, vertex.attrib[0], c[5];", "DP4 t0.z, vertex.attrib[0], c[6];",
        "DP4 t0.w, vertex.attrib[0], c[7];", "MOV oPos, t0;"}},
      {"m4x3 r0.xz, r0, c0", {"DP4 t0.x, r0, c[0];", "DP4 t0.z, r0, c[2];", "MOV r0.xz, t0;"}},
      {"m3x2 oT3.xy, -r0.zyxw, c[a0.x + 63]",
       {"PARAM cHigh[32] = { program.env[64..95] };", "ADDRESS A0;",
        "DP3 t0.x, -r0.zyxw, c[A0.x + 63];", "DP3 t0.y, -r0.zyxw, cHigh[A0.x + 0];", "MOV result.texcoord[3].xy, t0;"}},
      {"m3x3 r1.xyz, v3, c8\nm3x4 r2, v3, c8", {"DP3 t0.z, vertex.attrib[3], c[10];", "DP3 t0.w, vertex.attrib[3], c[11];"}},
      {"mov a0.x, v1.z\nmov oD1, c[a0.x + 2]",
       {"ADDRESS A0;", "ARL A0.x, vertex.attrib[1].z;", "MOV result.color.secondary, c[A0.x + 2];"}},
      // Scalar instructions read the component in the swizzle's w slot.
      {"rcp r0.x, v0.y\nrsq r1, r0\nexp r2.w, c1.z\nlog r3, v2.x",
       {"RCP r0.x, vertex.attrib[0].y;", "RSQ r1, r0.w;", "EX2 r2.w, c[1].z;", "LG2 r3, vertex.attrib[2].x;"}},
      {"expp r0, v0.x\nlogp r1.y, -v0.w", {"EXP r0, vertex.attrib[0].x;", "LOG r1.y, -vertex.attrib[0].w;"}},
      {"lit r0, v0\ndst r1, r0, v1\nfrc r2.xy, r1\nslt r3, r2, c0\nsge r4, r2, c0\nmin r5, r3, r4\nmax r6, r3, r4\n"
       "add r7, r5, r6\nsub r8, r5, r6\nmul r9, r5, r6\ndp3 r10.x, r5, r6\ndp4 r11.y, r5, r6",
       {"LIT r0, vertex.attrib[0];", "DST r1, r0, vertex.attrib[1];", "FRC r2.xy, r1;", "SLT r3, r2, c[0];",
        "SGE r4, r2, c[0];", "MIN r5, r3, r4;", "MAX r6, r3, r4;", "ADD r7, r5, r6;", "SUB r8, r5, r6;",
        "MUL r9, r5, r6;", "DP3 r10.x, r5, r6;", "DP4 r11.y, r5, r6;"}},
      // Fog and point size are single values.
      {"mov oFog, r0.y\nmov oPts.x, c2", {"MOV result.fogcoord.x, r0.yyyy;", "MOV result.pointsize.x, c[2];"}},
      // Without a position the vertex still has a defined one.
      {"nop\nmov oD0, v5", {"MOV oPos, {0, 0, 0, 1};", "MOV result.color, vertex.attrib[5];"}},
  };
  // The fixup depends only on the output name, so it is built once for all cases.
  const std::string fixup = ZwinD3D8ArbPositionFixup("oPos");
  for (const Case& c : cases) {
    const std::string program = Translate(Code(std::string("vs.1.1\n") + c.body));
    // rfind from position 0 can only match at the start, so this checks that the program begins
    // with the header binding all 96 constants as c.
    EXPECT_EQ(program.rfind("!!ARBvp1.0\nPARAM c[96] = { program.env[0..95] };\n", 0), 0u) << program;
    size_t at = 0;
    for (const std::string& line : c.lines) {
      // Searching from the end of the previous match makes the lines match in the listed order;
      // other lines may sit between them.
      const size_t found = program.find(line + "\n", at);
      ASSERT_NE(found, std::string::npos) << line << "\nin\n" << program;
      at = found + line.size();
    }
    // The suffix is the fixup plus the four characters of "END\n"; the size check keeps the
    // unsigned subtraction from wrapping.
    ASSERT_GE(program.size(), fixup.size() + 4);
    EXPECT_EQ(program.substr(program.size() - fixup.size() - 4), fixup + "END\n") << program;
  }
}

TEST(D3DXTranslator, MalformedFunctionsAreRefused) {
  struct Case {
    std::vector<DWORD> tokens;
    const char* error;
  };
  // Each case pairs raw tokens with the exact message; a token number in it counts words from the
  // version token at 0.
  const Case cases[] = {
      {{}, "the function is empty"},
      {{0xFFFE0200, 0xFFFF}, "version token 0xFFFE0200 is not vs.1.0 or vs.1.1"},
      {{0xFFFF0101, 0xFFFF}, "version token 0xFFFF0101 is not vs.1.0 or vs.1.1"},
      {{0xFFFE0101, 0x1, 0x800F0000, 0x90E40000}, "the function has no end token"},
      {{0xFFFE0101, 0x1, 0x800F0000}, "token 3: the instruction runs past the end"},
      {{0xFFFE0101, 0x1, 0x000F0000, 0x90E40000, 0xFFFF}, "token 2: expected a parameter token"},
      {{0xFFFE0101, 0x12, 0x800F0000, 0x80E40000, 0x80E40000, 0x80E40000, 0xFFFF}, "token 1: unsupported instruction 18"},
      {{0xFFFE0101, 0x51, 0xA00F0000, 0, 0, 0, 0, 0xFFFF}, "token 1: unsupported instruction 81"},
      {{0xFFFE0101, 0x1, 0x900F0000, 0x90E40000, 0xFFFF}, "token 2: register type 1 number 0 cannot be written"},
      {{0xFFFE0101, 0x1, 0xD00F0002, 0x90E40000, 0xFFFF}, "token 2: register type 5 number 2 cannot be written"},
      {{0xFFFE0101, 0x1, 0x800F0000, 0x90E40010, 0xFFFF}, "token 3: register type 1 number 16 cannot be read"},
      {{0xFFFE0101, 0x1, 0x800F0000, 0xA0E40060, 0xFFFF}, "token 3: register type 2 number 96 cannot be read"},
      {{0xFFFE0101, 0x1, 0x800F000C, 0x90E40000, 0xFFFF}, "token 2: register type 0 number 12 cannot be written"},
      {{0xFFFE0101, 0x1, 0x800F0000, 0xC0E40000, 0xFFFF}, "token 3: register type 4 number 0 cannot be read"},
      // Matrix rows past the last constant.
      {{0xFFFE0101, 0x14, 0x800F0000, 0x90E40000, 0xA0E4005D, 0xFFFF}, "token 4: register type 2 number 96 cannot be read"},
      {{0xFFFE0101, 0x1, 0x800F0000, 0x80E42000, 0xFFFF}, "token 3: relative addressing on a register other than a constant"},
      {{0xFFFE0100, 0x1, 0x800F0000, 0xA0E42000, 0xFFFF}, "token 3: relative addressing on a register other than a constant"},
      {{0xFFFE0100, 0x1, 0xB0010000, 0x80000000, 0xFFFF}, "token 2: register type 3 number 0 cannot be written"},
      {{0xFFFE0101, 0x2, 0xB0010000, 0x80000000, 0x80000000, 0xFFFF}, "token 1: the address register is written only by mov"},
      {{0xFFFE0101, 0x1, 0x800F0000, 0x82E40000, 0xFFFF}, "token 3: unsupported source modifier"},
      {{0xFFFE0101, 0x0005FFFE, 0, 0xFFFF}, "token 1: comment runs past the end"},
  };
  for (const Case& c : cases) {
    std::string error;
    // A refused function must leave the program empty.
    EXPECT_EQ(Translate(c.tokens, &error), "");
    EXPECT_EQ(error, c.error);
  }
  std::string program, error;
  // A null pointer is refused as an empty function even with a nonzero count.
  EXPECT_EQ(ZwinD3DXTranslateVertexShader(nullptr, 3, &program, &error), D3DERR_INVALIDCALL);
  EXPECT_EQ(error, "the function is empty");
  // Comments are skipped; tokens after the end are not read.
  const std::string withComment =
      Translate({0xFFFE0101, 0x0001FFFE, 0x12345678, 0x1, 0xC00F0000, 0x90E40000, 0xFFFF, 0xDEADBEEF});
  // Finding the MOV line shows translation went on past the comment words; with no error argument,
  // Translate also fails the test on any error.
  EXPECT_NE(withComment.find("MOV oPos, vertex.attrib[0];\n"), std::string::npos) << withComment;
}

}  // namespace
