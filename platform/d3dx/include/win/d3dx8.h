// The D3DX 8 helpers the renderer calls: the vertex-shader assembler (for
// the FUNCTION blocks of effect files), the function that names a Direct3D
// result, and the left-handed orthographic projection of the screen text.
// "win/zwin_d3dx.h" has this layer's own calls (the translation of vs.1.x
// functions to ARB vertex programs).
#pragma once

#include "win/d3d8.h"

// ---- Results ------------------------------------------------------------------------------

constexpr HRESULT D3DXERR_CANNOTMODIFYINDEXBUFFER = MAKE_D3DHRESULT(2900);
constexpr HRESULT D3DXERR_INVALIDMESH = MAKE_D3DHRESULT(2901);
constexpr HRESULT D3DXERR_CANNOTATTRSORT = MAKE_D3DHRESULT(2902);
constexpr HRESULT D3DXERR_SKINNINGNOTSUPPORTED = MAKE_D3DHRESULT(2903);
constexpr HRESULT D3DXERR_TOOMANYINFLUENCES = MAKE_D3DHRESULT(2904);
constexpr HRESULT D3DXERR_INVALIDDATA = MAKE_D3DHRESULT(2905);
constexpr HRESULT D3DXERR_LOADEDMESHASNODATA = MAKE_D3DHRESULT(2906);

// Writes the symbolic name of `hr` ("D3DERR_DEVICELOST", "E_OUTOFMEMORY",
// ...) into `buffer`, cut to `bufferLength` - 1 characters and always ended
// by a zero; a result without a name is written as "Unknown error
// 0x8876ABCD". D3DERR_INVALIDCALL for a null buffer or a length of 0.
HRESULT D3DXGetErrorStringA(HRESULT hr, char* buffer, UINT bufferLength);
inline HRESULT D3DXGetErrorString(HRESULT hr, char* buffer, UINT bufferLength) {
  return D3DXGetErrorStringA(hr, buffer, bufferLength);
}

// ---- Matrices -------------------------------------------------------------------------------

struct D3DXMATRIX : D3DMATRIX {
  D3DXMATRIX() = default;
  D3DXMATRIX(const D3DMATRIX& m) : D3DMATRIX(m) {}
  float& operator()(UINT row, UINT column) { return m[row][column]; }
  float operator()(UINT row, UINT column) const { return m[row][column]; }
};

// [2/w 0 0 0; 0 2/h 0 0; 0 0 1/(zf-zn) 0; 0 0 zn/(zn-zf) 1]: x and y from
// -w/2..w/2 and -h/2..h/2 onto -1..1, z from zn..zf onto 0..1. Returns `out`.
D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, float w, float h, float zn, float zf);

// ---- Buffers ----------------------------------------------------------------------------------

extern const IID IID_ID3DXBuffer;

// A block of bytes handed out by the assembler; released with Release.
struct ID3DXBuffer : IUnknown {
  virtual void* GetBufferPointer() = 0;
  virtual DWORD GetBufferSize() = 0;
};
using LPD3DXBUFFER = ID3DXBuffer*;

// A zero-filled buffer of `size` bytes with one reference.
HRESULT D3DXCreateBuffer(DWORD size, ID3DXBuffer** buffer);

// ---- The vertex-shader assembler -------------------------------------------------------------

// Debug information is not written; the flag is accepted.
constexpr DWORD D3DXASM_DEBUG = 1;
// Skips the checks that vs.1.1 hardware imposes beyond the grammar (one
// constant and one input register per instruction).
constexpr DWORD D3DXASM_SKIPVALIDATION = 2;

// Assembles vs.1.0 or vs.1.1 text of `length` bytes (the text may hold
// zeros only after its end). On success `code` gets the token stream
// (version token, instructions, end token 0x0000FFFF), `constants` the
// D3DVSD_CONST declaration tokens of the `def` statements (empty when there
// are none) and `errors` null. On failure (D3DXERR_INVALIDDATA) `constants`
// and `code` are null and `errors` holds one line per fault, each starting
// with "(<line>): ", zero-terminated. Any of the three may be null.
HRESULT D3DXAssembleShader(const void* text, UINT length, DWORD flags, ID3DXBuffer** constants,
                           ID3DXBuffer** code, ID3DXBuffer** errors);
