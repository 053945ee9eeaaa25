/*
 * Runs D3DXAssembleShader over vs.1.0 and vs.1.1 text and compares its output with Direct3D 8
 * token words written out by hand. The Assemble helper seeds the three output pointers with a
 * non-null value and copies the code and def-constant buffers into word vectors. It also requires
 * the error text to be zero-terminated and releases each buffer it got back. The tests cover
 * instruction and operand encoding, def constants as declaration tokens, comments and line layout,
 * and the exact error text and line number for each rule. They also cover reporting several faults
 * in one pass, the skip-validation flag and every truncation of one valid shader.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "win/d3dx8.h"

namespace {

// Holds the hr, code words, def-constant words and error text from one call. nullOnFailure stays
// true on success; on failure it records whether code and constants both came back null.
struct Result {
  HRESULT hr;
  std::vector<DWORD> code;
  std::vector<DWORD> constants;
  std::string errors;
  bool nullOnFailure = true;
};

// Copies whole DWORDs only; a null buffer, or one shorter than four bytes, yields an empty vector.
std::vector<DWORD> Words(ID3DXBuffer* buffer) {
  if (!buffer) return {};
  std::vector<DWORD> words(buffer->GetBufferSize() / 4);
  if (!words.empty()) std::memcpy(words.data(), buffer->GetBufferPointer(), words.size() * 4);
  return words;
}

Result Assemble(const std::string& text, DWORD flags = 0) {
  // Seeded with a non-null value, so a failing call that leaves an output unwritten is caught by
  // nullOnFailure instead of passing as a null result.
  ID3DXBuffer* constants = reinterpret_cast<ID3DXBuffer*>(1);
  ID3DXBuffer* code = reinterpret_cast<ID3DXBuffer*>(1);
  ID3DXBuffer* errors = reinterpret_cast<ID3DXBuffer*>(1);
  Result r;
  r.hr = D3DXAssembleShader(text.data(), static_cast<UINT>(text.size()), flags, &constants, &code, &errors);
  if (FAILED(r.hr)) r.nullOnFailure = !constants && !code;
  else EXPECT_EQ(errors, nullptr);
  r.code = Words(code);
  r.constants = Words(constants);
  if (errors) {
    const char* chars = static_cast<const char*>(errors->GetBufferPointer());
    // The error buffer's last byte must be zero before the text is read as a C string.
    EXPECT_EQ(chars[errors->GetBufferSize() - 1], '\0');
    r.errors = chars;
  }
  for (ID3DXBuffer* b : {constants, code, errors})
    if (b) b->Release();
  return r;
}

// Reinterprets a constant word as a float bit for bit, matching how def values are stored.
float Float(DWORD bits) {
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

// Each line assembled after "vs.1.1": the tokens between the version token
// and the end token, written out as Direct3D 8 encodes them.
TEST(D3DXAssembler, InstructionsAndOperandsEncodeAsDirect3D8Tokens) {
  struct Case {
    const char* line;
    std::vector<DWORD> tokens;
  };
  // Take "sub r1.xy, -r2.yzxw, r0.xy". The destination 0x80030001 is a temporary (type 0) with
  // mask x|y = 3 in bits 16-19 and index 1. 0x81C90002 adds the negate bit 0x01000000 to swizzle
  // 0xC9, two bits per slot (y=1, z=2<<2, x=0, w=3<<6). A short swizzle repeats its last
  // component, so .xy gives 0x54. Inputs are type 1 (0x90), constants 2 (0xA0), a0 3,
  // oPos/oFog/oPts 4 with indices 0-2, oD 5 and oT 6. Relative addressing sets 0x2000, and
  // .rgba/.abgr read as xyzw/wzyx in any case.
  const Case cases[] = {
      {"mov oPos, v0", {0x1, 0xC00F0000, 0x90E40000}},
      {"add r0, v1, c4.x", {0x2, 0x800F0000, 0x90E40001, 0xA0000004}},
      {"sub r1.xy, -r2.yzxw, r0.xy", {0x3, 0x80030001, 0x81C90002, 0x80540000}},
      {"mad oD0, v5, c[a0.x + 5].w, r1", {0x4, 0xD00F0000, 0x90E40005, 0xA0FF2005, 0x80E40001}},
      {"mul oD1.xyz, r0, c[7]", {0x5, 0xD0070001, 0x80E40000, 0xA0E40007}},
      {"rcp r11.w, r0.w", {0x6, 0x8008000B, 0x80FF0000}},
      {"rsq r0.x, -c95.wzyx", {0x7, 0x80010000, 0xA11B005F}},
      {"dp3 r2.x, v3, c10", {0x8, 0x80010002, 0x90E40003, 0xA0E4000A}},
      {"dp4 oPos.z, v0, c[a0.x]", {0x9, 0xC0040000, 0x90E40000, 0xA0E42000}},
      {"min r0, r0, r1", {0xA, 0x800F0000, 0x80E40000, 0x80E40001}},
      {"max r0.w, r0, c1", {0xB, 0x80080000, 0x80E40000, 0xA0E40001}},
      {"slt r0, v0, c1", {0xC, 0x800F0000, 0x90E40000, 0xA0E40001}},
      {"sge r0, v0, r1", {0xD, 0x800F0000, 0x90E40000, 0x80E40001}},
      {"exp r0, v0.y", {0xE, 0x800F0000, 0x90550000}},
      {"log r0.z, r1.x", {0xF, 0x80040000, 0x80000001}},
      {"lit oD0, r0", {0x10, 0xD00F0000, 0x80E40000}},
      {"dst r1, r2, r3", {0x11, 0x800F0001, 0x80E40002, 0x80E40003}},
      {"frc r0.xy, v0", {0x13, 0x80030000, 0x90E40000}},
      {"m4x4 oPos, v0, c0", {0x14, 0xC00F0000, 0x90E40000, 0xA0E40000}},
      {"m4x3 r0.xyz, v0, c4", {0x15, 0x80070000, 0x90E40000, 0xA0E40004}},
      {"m3x4 r0, v3, c8", {0x16, 0x800F0000, 0x90E40003, 0xA0E40008}},
      {"m3x3 r1.xyz, v3, c[a0.x + 12]", {0x17, 0x80070001, 0x90E40003, 0xA0E4200C}},
      {"m3x2 oT0.xy, v7, c20", {0x18, 0xE0030000, 0x90E40007, 0xA0E40014}},
      {"expp r0, v0.w", {0x4E, 0x800F0000, 0x90FF0000}},
      {"logp r0, v0.w", {0x4F, 0x800F0000, 0x90FF0000}},
      {"nop", {0x0}},
      {"mov a0.x, r0.x", {0x1, 0xB0010000, 0x80000000}},
      {"mov oFog.x, r0.z", {0x1, 0xC0010001, 0x80AA0000}},
      {"mov oPts.x, c1.y", {0x1, 0xC0010002, 0xA0550001}},
      {"mov oT7.xy, v15", {0x1, 0xE0030007, 0x90E4000F}},
      {"MOV R0.RGBA, V0.ABGR", {0x1, 0x800F0000, 0x901B0000}},
      {"mov r0, c[ 3 + a0.x ]", {0x1, 0x800F0000, 0xA0E42003}},
      {"mov r0, -c[a0.x + 95].xy", {0x1, 0x800F0000, 0xA154205F}},
  };
  // Each line is wrapped after a version line, so a case yields exactly the version, its tokens
  // and the end token.
  for (const Case& c : cases) {
    const Result r = Assemble(std::string("vs.1.1\n") + c.line + "\n");
    ASSERT_EQ(r.hr, D3D_OK) << c.line << "\n" << r.errors;
    // 0xFFFE0101 is the vs.1.1 version token and 0x0000FFFF the end token.
    std::vector<DWORD> expected{0xFFFE0101};
    expected.insert(expected.end(), c.tokens.begin(), c.tokens.end());
    expected.push_back(0x0000FFFF);
    EXPECT_EQ(r.code, expected) << c.line;
    // With no def lines, no constant data comes back.
    EXPECT_TRUE(r.constants.empty()) << c.line;
  }
}

// Each def becomes D3DVSD_CONST(register, 1) followed by its four values as float bits and adds
// nothing to the code, so two defs give 2 × 5 = 10 words. The values also exercise a leading dot,
// exponents, an f suffix and a negative exponent.
TEST(D3DXAssembler, DefConstantsBecomeDeclarationTokens) {
  const Result r = Assemble(
      "vs.1.1\n"
      "def c3, 1.0, -0.5, .25, 2e1\n"
      "def c95, 0, 1, 1.5f, -1e-3\n"
      "mov oPos, c3\n");
  ASSERT_EQ(r.hr, D3D_OK) << r.errors;
  EXPECT_EQ(r.code, (std::vector<DWORD>{0xFFFE0101, 0x1, 0xC00F0000, 0xA0E40003, 0x0000FFFF}));
  ASSERT_EQ(r.constants.size(), 10u);
  EXPECT_EQ(r.constants[0], 0x82000003u);  // D3DVSD_CONST(3, 1)
  EXPECT_EQ(r.constants[0], D3DVSD_CONST(3, 1));
  const float first[4] = {1.0f, -0.5f, 0.25f, 20.0f};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Float(r.constants[1 + i]), first[i]);
  EXPECT_EQ(r.constants[5], 0x8200005Fu);
  const float second[4] = {0.0f, 1.0f, 1.5f, -0.001f};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Float(r.constants[6 + i]), second[i]);
}

TEST(D3DXAssembler, LayoutCommentsVersionsAndTextEnd) {
  struct Case {
    std::string text;
    std::vector<DWORD> code;
  };
  // vs.1.0 gives version token 0xFFFE0100, vs_1_1 is read like vs.1.1, and CRLF line ends are
  // accepted.
  const Case cases[] = {
      // Comments of three kinds; two instructions on one line; one over two lines.
      {"; a pass-through shader\nvs.1.1 // position\n/* colour,\n   unchanged */ mov oPos, v0 mov oD0,\n  v5\n",
       {0xFFFE0101, 0x1, 0xC00F0000, 0x90E40000, 0x1, 0xD00F0000, 0x90E40005, 0xFFFF}},
      {"vs.1.0\r\nmov oPos, v0\r\n", {0xFFFE0100, 0x1, 0xC00F0000, 0x90E40000, 0xFFFF}},
      {"vs_1_1\nnop", {0xFFFE0101, 0x0, 0xFFFF}},
      // The text ends at its first zero.
      {std::string("vs.1.1\nnop\n\0garbage", 20), {0xFFFE0101, 0x0, 0xFFFF}},
  };
  for (const Case& c : cases) {
    const Result r = Assemble(c.text);
    ASSERT_EQ(r.hr, D3D_OK) << c.text << "\n" << r.errors;
    EXPECT_EQ(r.code, c.code) << c.text;
  }
  // Only `length` bytes are read.
  const char text[] = "vs.1.1\nnop\nbroken";
  // Eleven bytes cover "vs.1.1\nnop\n" exactly, so "broken" is never parsed. Null constant and
  // error outputs are allowed.
  ID3DXBuffer* code = nullptr;
  ASSERT_EQ(D3DXAssembleShader(text, 11, 0, nullptr, &code, nullptr), D3D_OK);
  EXPECT_EQ(Words(code), (std::vector<DWORD>{0xFFFE0101, 0x0, 0xFFFF}));
  code->Release();
  // Null text is refused with D3DERR_INVALIDCALL, not the parse error code.
  EXPECT_EQ(D3DXAssembleShader(nullptr, 4, 0, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
}

// Each report starts with its line number in parentheses, and rfind(..., 0) == 0 checks only this
// prefix of the first report. Blank lines count. An instruction whose operands run on to a later
// line, or to the end of the text, is reported at the line where it starts. Register names appear
// lowercased.
TEST(D3DXAssembler, BadInputsAreReportedWithTheirLine) {
  struct Case {
    const char* text;
    const char* error;  // the start of the first error line
  };
  const Case cases[] = {
      {"", "(1): the shader must begin with its version"},
      {"\n\nmov r0, v0", "(3): the shader must begin with its version"},
      {"ps.1.1\n", "(1): unsupported shader version 'ps.1.1'"},
      {"vs.2.0\n", "(1): unsupported shader version 'vs.2.0'"},
      {"vs.1.1\nfoo r0, v0", "(2): unknown instruction 'foo'"},
      {"vs.1.1\nvs.1.1", "(2): the version may only be given once"},
      {"vs.1.1\nmov r0", "(2): 'mov' takes 2 operands"},
      {"vs.1.1\nmad r0, v0,\n", "(2): expected a register, found the end of the text"},
      {"vs.1.1\nmad r0, v0, v1\n\n", "(2): 'mad' takes 4 operands"},
      {"vs.1.1\nmov r0, v0, v1", "(2): too many operands for 'mov'"},
      {"vs.1.1\n\nmov r12, v0", "(3): register 'r12' is out of range"},
      {"vs.1.1\nmov r0, v16", "(2): register 'v16' is out of range"},
      {"vs.1.1\nmov r0, c96", "(2): register 'c96' is out of range"},
      {"vs.1.1\nmov oD2, v0", "(2): register 'od2' is out of range"},
      {"vs.1.1\nmov oT8, v0", "(2): register 'ot8' is out of range"},
      {"vs.1.1\nmov r0, q0", "(2): unknown register 'q0'"},
      {"vs.1.1\nmov r0, ,", "(2): expected a register, found ','"},
      {"vs.1.1\nmov v0, r0", "(2): 'v0' cannot be written"},
      {"vs.1.1\nmov c[a0.x], r0", "(2): 'c' cannot be written"},
      {"vs.1.1\nmov r0, oPos", "(2): output register 'opos' cannot be read"},
      {"vs.1.1\nmov r0, a0.x", "(2): a0 can only be read inside a constant address"},
      {"vs.1.1\nmov -r0, v0", "(2): a destination cannot be negated"},
      {"vs.1.1\nmov r0.yx, v0", "(2): bad write mask '.yx'"},
      {"vs.1.1\nmov r0.xq, v0", "(2): bad write mask '.xq'"},
      {"vs.1.1\nmov r0, v0.xyzwx", "(2): bad swizzle '.xyzwx'"},
      {"vs.1.1\nmov r0, v0.", "(2): bad swizzle '.'"},
      {"vs.1.1\nadd r0, c0, c1", "(2): 'add' reads more than one constant register"},
      {"vs.1.1\nmad r0, c0, r1, c[a0.x]", "(2): 'mad' reads more than one constant register"},
      {"vs.1.1\nadd r0, v0, v1", "(2): 'add' reads more than one input register"},
      {"vs.1.0\nmov a0.x, r0.x", "(2): the address register a0 needs vs.1.1"},
      {"vs.1.0\nmov r0, c[a0.x + 1]", "(2): relative addressing needs vs.1.1"},
      {"vs.1.1\nmov r0, c[a0.x + 96]", "(2): constant address offset 96 is out of range"},
      {"vs.1.1\nmov r0, c[a0]", "(2): relative addressing uses a0.x"},
      {"vs.1.1\nmov r0, c[a0.x + r1]", "(2): expected a0.x or an offset in a constant address, found 'r1'"},
      {"vs.1.1\nmov r0, c[a0.x", "(2): expected '+' or ']' in a constant address"},
      {"vs.1.1\nmov a0.y, r0", "(2): the address register is written only by 'mov a0.x, ...'"},
      {"vs.1.1\nadd a0.x, r0, r1", "(2): the address register is written only by 'mov a0.x, ...'"},
      {"vs.1.1\ndef c0, 1, 2, 3", "(2): 'def' takes 5 operands"},
      {"vs.1.1\ndef c0, 1, 2, 3, x", "(2): expected a number, found 'x'"},
      {"vs.1.1\ndef c0, 1, 2, 3, 4, 5", "(2): too many operands for 'def'"},
      {"vs.1.1\ndef r0, 1, 2, 3, 4", "(2): 'def' needs a constant register, found 'r0'"},
      {"vs.1.1\ndef c96, 1, 2, 3, 4", "(2): constant register 'c96' is out of range"},
      {"vs.1.1\nmov r0, v0 $", "(2): unexpected character '$'"},
      {"vs.1.1\n/* open\nmov r0, v0", "(2): comment is not closed"},
  };
  for (const Case& c : cases) {
    const Result r = Assemble(c.text);
    EXPECT_EQ(r.hr, D3DXERR_INVALIDDATA) << c.text;
    // A failure must leave code and constants null rather than at the seeded value.
    EXPECT_TRUE(r.nullOnFailure) << c.text;
    EXPECT_EQ(r.errors.rfind(c.error, 0), 0u) << c.text << "\ngave: " << r.errors;
  }
}

TEST(D3DXAssembler, EveryFaultyLineIsReportedAndValidationCanBeSkipped) {
  const Result r = Assemble(
      "vs.1.1\n"
      "mov oPos, v0\n"
      "foo\n"
      "mov r0, r99 mov r1, v0\n"
      "mov oD0, v5\n"
      "add r0, c0, c1\n");
  EXPECT_EQ(r.hr, D3DXERR_INVALIDDATA);
  EXPECT_EQ(r.errors,
            "(3): unknown instruction 'foo'\n"
            "(4): register 'r99' is out of range\n"
            "(6): 'add' reads more than one constant register\n");

  // With D3DXASM_SKIPVALIDATION the one-constant and one-input rules are not applied. The ten
  // words are the version, two four-word add instructions and the end token.
  const Result skipped = Assemble("vs.1.1\nadd r0, c0, c1\nadd r1, v0, v1\n", D3DXASM_SKIPVALIDATION);
  ASSERT_EQ(skipped.hr, D3D_OK) << skipped.errors;
  EXPECT_EQ(skipped.code.size(), 10u);
}

}  // namespace

namespace {

// Every cut of a valid text either assembles or fails with a report.
TEST(D3DXAssembler, EveryTruncationEndsCleanly) {
  // Prefixes run from empty to the whole text, so cuts land inside comments, numbers, swizzles and
  // the bracketed address. A failure must be the parse error with a "(line)" report; a success
  // must still end with the end token.
  const std::string text =
      "vs.1.1 /* c */ def c4, 1, -2.5e-1, 0, 1\nmov a0.x, v1.x\nm4x4 oPos, v0, c0 ; x\n"
      "mad oD0, -r0.yzwx, c[a0.x + 5].w, v2\nmov oFog.x, c4.y\n";
  for (size_t n = 0; n <= text.size(); ++n) {
    const Result r = Assemble(text.substr(0, n));
    if (FAILED(r.hr)) {
      EXPECT_EQ(r.hr, D3DXERR_INVALIDDATA);
      EXPECT_EQ(r.errors.front(), '(') << n;
    } else {
      EXPECT_EQ(r.code.back(), 0x0000FFFFu) << n;
    }
  }
}

}  // namespace
