// The encoding of Direct3D 8 vertex-shader functions (vs.1.0 and vs.1.1):
// a version token, then instructions, each an instruction token followed
// by its destination and source parameter tokens, then the end token.
// The values are Direct3D 8's documented ones; the assembler writes these
// tokens and the translator to ARB vertex programs reads them.
#pragma once

#include "win/types.h"

// Instruction token: the opcode in the low 16 bits.
constexpr DWORD D3DSI_OPCODE_MASK = 0x0000FFFF;
enum D3DSHADER_INSTRUCTION_OPCODE_TYPE : uint32_t {
  D3DSIO_NOP = 0,
  D3DSIO_MOV = 1,
  D3DSIO_ADD = 2,
  D3DSIO_SUB = 3,
  D3DSIO_MAD = 4,
  D3DSIO_MUL = 5,
  D3DSIO_RCP = 6,
  D3DSIO_RSQ = 7,
  D3DSIO_DP3 = 8,
  D3DSIO_DP4 = 9,
  D3DSIO_MIN = 10,
  D3DSIO_MAX = 11,
  D3DSIO_SLT = 12,
  D3DSIO_SGE = 13,
  D3DSIO_EXP = 14,
  D3DSIO_LOG = 15,
  D3DSIO_LIT = 16,
  D3DSIO_DST = 17,
  D3DSIO_LRP = 18,
  D3DSIO_FRC = 19,
  D3DSIO_M4x4 = 20,
  D3DSIO_M4x3 = 21,
  D3DSIO_M3x4 = 22,
  D3DSIO_M3x3 = 23,
  D3DSIO_M3x2 = 24,
  D3DSIO_EXPP = 78,
  D3DSIO_LOGP = 79,
  D3DSIO_DEF = 81,
  D3DSIO_COMMENT = 0xFFFE,
  D3DSIO_END = 0xFFFF,
};

// Comment token: D3DSIO_COMMENT with the number of DWORDs that follow.
constexpr DWORD D3DSI_COMMENTSIZE_SHIFT = 16;
constexpr DWORD D3DSI_COMMENTSIZE_MASK = 0x7FFF0000;
constexpr DWORD D3DSHADER_COMMENT(DWORD dwordCount) {
  return ((dwordCount << D3DSI_COMMENTSIZE_SHIFT) & D3DSI_COMMENTSIZE_MASK) | D3DSIO_COMMENT;
}
constexpr DWORD D3DVS_END() { return 0x0000FFFF; }

// Parameter tokens (bit 31 always set).
constexpr DWORD D3DSP_PARAMETER_BIT = 0x80000000;
constexpr DWORD D3DSP_REGNUM_MASK = 0x00000FFF;
constexpr DWORD D3DSP_REGTYPE_SHIFT = 28;
constexpr DWORD D3DSP_REGTYPE_MASK = 0x70000000;

enum D3DSHADER_PARAM_REGISTER_TYPE : uint32_t {
  D3DSPR_TEMP = 0,
  D3DSPR_INPUT = 1,
  D3DSPR_CONST = 2,
  D3DSPR_ADDR = 3,
  D3DSPR_RASTOUT = 4,
  D3DSPR_ATTROUT = 5,
  D3DSPR_TEXCRDOUT = 6,
};
// Registers of D3DSPR_RASTOUT.
enum D3DVS_RASTOUT_OFFSETS : uint32_t { D3DSRO_POSITION = 0, D3DSRO_FOG = 1, D3DSRO_POINT_SIZE = 2 };

// Destination: write mask.
constexpr DWORD D3DSP_WRITEMASK_0 = 0x00010000;
constexpr DWORD D3DSP_WRITEMASK_1 = 0x00020000;
constexpr DWORD D3DSP_WRITEMASK_2 = 0x00040000;
constexpr DWORD D3DSP_WRITEMASK_3 = 0x00080000;
constexpr DWORD D3DSP_WRITEMASK_ALL = 0x000F0000;

// Source: relative addressing through a0.x, swizzle, modifier.
constexpr DWORD D3DVS_ADDRESSMODE_SHIFT = 13;
constexpr DWORD D3DVS_ADDRESSMODE_MASK = 1u << D3DVS_ADDRESSMODE_SHIFT;
constexpr DWORD D3DVS_ADDRMODE_ABSOLUTE = 0;
constexpr DWORD D3DVS_ADDRMODE_RELATIVE = 1u << D3DVS_ADDRESSMODE_SHIFT;
// Two bits per result component (x in the lowest pair): 0 x, 1 y, 2 z, 3 w.
constexpr DWORD D3DVS_SWIZZLE_SHIFT = 16;
constexpr DWORD D3DVS_SWIZZLE_MASK = 0x00FF0000;
constexpr DWORD D3DVS_NOSWIZZLE = 0x00E40000;
constexpr DWORD D3DSP_SRCMOD_SHIFT = 24;
constexpr DWORD D3DSP_SRCMOD_MASK = 0x0F000000;
constexpr DWORD D3DSPSM_NONE = 0;
constexpr DWORD D3DSPSM_NEG = 1u << D3DSP_SRCMOD_SHIFT;

constexpr DWORD D3DSHADER_VERSION_MAJOR(DWORD version) { return (version >> 8) & 0xFF; }
constexpr DWORD D3DSHADER_VERSION_MINOR(DWORD version) { return version & 0xFF; }
