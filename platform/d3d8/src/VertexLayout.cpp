/*
 * Builds vertex layouts from an FVF bitmask or from a declaration token stream. Each element
 * records its stream, byte offset, data type and input register. Elements are appended in order,
 * and each stream's size grows by DataTypeSize of each type added. Find lets a declaration refuse
 * a register named twice, and VertexCountOf turns primitive counts into vertex counts for draws.
 */
#include "VertexLayout.h"

#include <cstring>

#include "win/d3d8.h"

namespace zwin_d3d8 {

// Linear search that returns the first element with the register, or null; the pointer points into
// elements, so it is invalidated by a later push_back.
const VertexElement* VertexLayout::Find(DWORD reg) const {
  for (const VertexElement& e : elements)
    if (e.reg == reg) return &e;
  return nullptr;
}

bool VertexLayout::UsesBlending() const {
  for (const VertexElement& e : elements)
    if (e.reg == D3DVSDE_BLENDWEIGHT || e.reg == D3DVSDE_BLENDINDICES || e.reg == D3DVSDE_POSITION2 ||
        e.reg == D3DVSDE_NORMAL2)
      return true;
  return false;
}

DWORD DataTypeSize(DWORD type) {
  switch (type) {
    case D3DVSDT_FLOAT1: return 4;
    case D3DVSDT_FLOAT2: return 8;
    case D3DVSDT_FLOAT3: return 12;
    case D3DVSDT_FLOAT4: return 16;
    case D3DVSDT_D3DCOLOR: return 4;
    case D3DVSDT_UBYTE4: return 4;
    case D3DVSDT_SHORT2: return 4;
    case D3DVSDT_SHORT4: return 8;
    default: return 0;
  }
}

// The layout is reset first, so a failed call leaves it empty.
HRESULT LayoutFromFvf(DWORD fvf, VertexLayout* layout) {
  *layout = VertexLayout();
  const DWORD position = fvf & D3DFVF_POSITION_MASK;
  const DWORD texCount = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  if (position == 0 || (fvf & (D3DFVF_RESERVED0 | D3DFVF_RESERVED2)) || texCount > 8)
    return D3DERR_INVALIDCALL;
  // Texture-size bits of sets that the format does not have must be 0.
  for (DWORD i = texCount; i < 8; ++i)
    if ((fvf >> (16 + 2 * i)) & 3) return D3DERR_INVALIDCALL;
  DWORD offset = 0;
  // Packs each element right after the one before it in stream 0, so offsets depend on the order
  // of the add calls below.
  auto add = [&](DWORD reg, DWORD type) {
    layout->elements.push_back({0, offset, type, reg});
    offset += DataTypeSize(type);
  };
  if (position == D3DFVF_XYZRHW) {
    add(D3DVSDE_POSITION, D3DVSDT_FLOAT4);
    layout->pretransformed = true;
  } else {
    add(D3DVSDE_POSITION, D3DVSDT_FLOAT3);
    if (position >= D3DFVF_XYZB1) {
      // XYZB1..XYZB5 carry 1..5 blend values after the position; with
      // LASTBETA_UBYTE4 the last of them holds four blend indices.
      DWORD betas = (position - D3DFVF_XYZB1) / 2 + 1;
      const bool lastIndices = (fvf & D3DFVF_LASTBETA_UBYTE4) != 0;
      // With LASTBETA_UBYTE4 the last beta becomes the indices: betas = 3 gives weights = 2, so
      // one FLOAT2 BLENDWEIGHT is added, then a UBYTE4 BLENDINDICES.
      DWORD weights = lastIndices ? betas - 1 : betas;
      while (weights > 0) {
        const DWORD n = weights > 4 ? 4 : weights;
        // Relies on FLOAT1..FLOAT4 having consecutive values, so that n floats map to the type
        // FLOAT<n>.
        add(D3DVSDE_BLENDWEIGHT, D3DVSDT_FLOAT1 + n - 1);
        weights -= n;
      }
      if (lastIndices) add(D3DVSDE_BLENDINDICES, D3DVSDT_UBYTE4);
    }
  }
  if (fvf & D3DFVF_NORMAL) add(D3DVSDE_NORMAL, D3DVSDT_FLOAT3);
  if (fvf & D3DFVF_PSIZE) add(D3DVSDE_PSIZE, D3DVSDT_FLOAT1);
  if (fvf & D3DFVF_DIFFUSE) add(D3DVSDE_DIFFUSE, D3DVSDT_D3DCOLOR);
  if (fvf & D3DFVF_SPECULAR) add(D3DVSDE_SPECULAR, D3DVSDT_D3DCOLOR);
  for (DWORD i = 0; i < texCount; ++i) {
    // Two bits per set, starting at bit 16: 0 gives two floats, 1 three, 2 four and 3 one.
    static const DWORD kTypes[4] = {D3DVSDT_FLOAT2, D3DVSDT_FLOAT3, D3DVSDT_FLOAT4, D3DVSDT_FLOAT1};
    add(D3DVSDE_TEXCOORD0 + i, kTypes[(fvf >> (16 + 2 * i)) & 3]);
  }
  // The bytes of a whole vertex.
  layout->streamBytes[0] = offset;
  return D3D_OK;
}

HRESULT LayoutFromDeclaration(const DWORD* tokens, VertexLayout* layout, size_t* tokenCount) {
  *layout = VertexLayout();
  if (!tokens) return D3DERR_INVALIDCALL;
  bool haveStream = false;
  DWORD stream = 0;
  size_t i = 0;
  // Bounds the scan, so a declaration without an end token fails instead of running on.
  while (i < kMaxDeclarationTokens) {
    const DWORD token = tokens[i++];
    if (token == D3DVSD_END()) {
      // The count includes the end token itself.
      if (tokenCount) *tokenCount = i;
      return D3D_OK;
    }
    const DWORD kind = (token & D3DVSD_TOKENTYPEMASK) >> D3DVSD_TOKENTYPESHIFT;
    switch (kind) {
      case D3DVSD_TOKEN_NOP:
        break;
      case D3DVSD_TOKEN_STREAM:
        if (token & D3DVSD_STREAMTESSMASK) return D3DERR_INVALIDCALL;
        stream = token & D3DVSD_STREAMNUMBERMASK;
        haveStream = true;
        break;
      case D3DVSD_TOKEN_STREAMDATA: {
        if (!haveStream) return D3DERR_INVALIDCALL;
        // A skip token reserves 4 bytes per skipped DWORD and adds no element; for example, a skip
        // count of 2 advances the stream by 8 bytes.
        if (token & D3DVSD_DATALOADTYPEMASK) {
          layout->streamBytes[stream] += 4 * ((token & D3DVSD_SKIPCOUNTMASK) >> D3DVSD_SKIPCOUNTSHIFT);
          break;
        }
        const DWORD type = (token & D3DVSD_DATATYPEMASK) >> D3DVSD_DATATYPESHIFT;
        const DWORD reg = token & D3DVSD_VERTEXREGMASK;
        // A register may appear only once across all streams, and a type of size 0 is unknown.
        if (DataTypeSize(type) == 0 || reg > D3DVSDE_NORMAL2 || layout->Find(reg))
          return D3DERR_INVALIDCALL;
        layout->elements.push_back({stream, layout->streamBytes[stream], type, reg});
        layout->streamBytes[stream] += DataTypeSize(type);
        break;
      }
      case D3DVSD_TOKEN_CONSTMEM: {
        const DWORD count = (token & D3DVSD_CONSTCOUNTMASK) >> D3DVSD_CONSTCOUNTSHIFT;
        const DWORD address = token & D3DVSD_CONSTADDRESSMASK;
        // Example: address 94 with a count of 3 reaches 97, which is beyond the 96 constants, so
        // it is refused.
        if (address + count > kMaxShaderConstants) return D3DERR_INVALIDCALL;
        for (DWORD c = 0; c < count; ++c) {
          ShaderConstant constant{address + c, {}};
          for (int k = 0; k < 4; ++k) {
            // The values follow the token; an end token among them ends
            // the declaration too early.
            const DWORD bits = tokens[i++];
            if (bits == D3DVSD_END()) return D3DERR_INVALIDCALL;
            // The token's bits are copied unchanged as a float.
            std::memcpy(&constant.value[k], &bits, 4);
          }
          layout->constants.push_back(constant);
        }
        break;
      }
      case D3DVSD_TOKEN_EXT:
        // Extension tokens are skipped along with the DWORDs they say follow them.
        i += (token & D3DVSD_EXTCOUNTMASK) >> D3DVSD_EXTCOUNTSHIFT;
        break;
      default:  // tessellator and unknown tokens
        return D3DERR_INVALIDCALL;
    }
  }
  // No end token was found within kMaxDeclarationTokens.
  return D3DERR_INVALIDCALL;
}

// Example: 4 primitives give 12 vertices as a triangle list and 6 as a strip or a fan.
UINT VertexCountOf(D3DPRIMITIVETYPE type, UINT primitiveCount) {
  switch (type) {
    case D3DPT_POINTLIST: return primitiveCount;
    case D3DPT_LINELIST: return primitiveCount * 2;
    case D3DPT_LINESTRIP: return primitiveCount + 1;
    case D3DPT_TRIANGLELIST: return primitiveCount * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return primitiveCount + 2;
    default: return 0;
  }
}

}  // namespace zwin_d3d8
