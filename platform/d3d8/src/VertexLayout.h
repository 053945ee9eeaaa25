// Vertex layouts: where each input register of a vertex sits in which
// stream, read from a flexible vertex format or a vertex-shader declaration.
#pragma once

#include <cstddef>
#include <vector>

#include "win/d3d8types.h"

namespace zwin_d3d8 {

constexpr DWORD kMaxStreams = 16;
constexpr DWORD kMaxShaderConstants = 96;
// Declarations longer than this are taken as lacking their end token.
constexpr size_t kMaxDeclarationTokens = 4096;

struct VertexElement {
  DWORD stream;
  DWORD offset;
  DWORD type;      // D3DVSDT_*
  DWORD reg;       // D3DVSDE_* (input register)
};

struct ShaderConstant {
  DWORD index;     // c<index>
  float value[4];
};

struct VertexLayout {
  std::vector<VertexElement> elements;
  // FVF: the size of one vertex in stream 0; declarations: the bytes that
  // the declaration covers in each stream.
  DWORD streamBytes[kMaxStreams] = {};
  bool pretransformed = false;  // XYZRHW: screen positions, no transform or lighting
  std::vector<ShaderConstant> constants;

  const VertexElement* Find(DWORD reg) const;
  // Blend weights, blend indices or the tweening registers.
  bool UsesBlending() const;
};

// Bytes of one value of a declaration data type; 0 for an unknown type.
DWORD DataTypeSize(DWORD type);

// D3DERR_INVALIDCALL for a format without a position or with reserved bits.
HRESULT LayoutFromFvf(DWORD fvf, VertexLayout* layout);
// Reads tokens up to D3DVSD_END. Fails for a missing end, a data token
// outside a stream, an unknown type or register, tessellator tokens, and
// constants beyond c95. `tokenCount` receives the count including the end.
HRESULT LayoutFromDeclaration(const DWORD* tokens, VertexLayout* layout, size_t* tokenCount);

// Vertices drawn by `primitiveCount` primitives of a type; 0 for an
// unknown type.
UINT VertexCountOf(D3DPRIMITIVETYPE type, UINT primitiveCount);

}  // namespace zwin_d3d8
