/*
 * Blends vertex positions and normals on the CPU by weighted matrices, and owns the inverse square
 * root table that the palette normal variant renormalises with. All exported variants except the
 * no-normalise one go through the Blend template. Blend walks source and destination by their own
 * strides and advances the weights, and any indices, by weightsPerVertex for each vertex. The
 * table lives from the init of the SkinInvSqrt module to its cleanup, and Renormalize switches to
 * the exact root when it is given null.
 */
#include "ZuvSkin.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "ZScnUnit.h"

namespace {

// This pointer is null before init and after cleanup. ZuvNormSkinStridePalette and
// ZuvGetSkinInvSqrtTable read it without checking it.
uint8_t* c_pSkinInvSqrt = nullptr;

// The top eight mantissa bits (rounded) of 1/sqrt(x) for x in [0.5, 2),
// indexed by the lowest exponent bit and the top six mantissa bits of x.
HRESULT InitSkinInvSqrt() {
  // A second init keeps the existing table instead of building another one.
  if (c_pSkinInvSqrt) return S_OK;
  auto* table = new uint8_t[128];
  for (uint32_t i = 0; i < 128; ++i) {
    // x is 0.5 for i = 0, 1.0 for i = 64 and just below 2 for i = 127.
    const float x = std::bit_cast<float>((i | 0x1F80u) << 17);
    const float y = 1.0f / std::sqrt(x);
    table[i] = static_cast<uint8_t>(((std::bit_cast<uint32_t>(y) + 0x2000u) >> 15) & 0xFFu);
  }
  // 1/sqrt(1) is 1.0, whose mantissa is 0 one exponent up: the estimate
  // keeps the exponent of 0.5, so the largest mantissa stands in.
  table[64] = 255;
  c_pSkinInvSqrt = table;
  return S_OK;
}

HRESULT CleanupSkinInvSqrt() {
  // delete[] of null does nothing, so cleanup works even when the table was never built.
  delete[] c_pSkinInvSqrt;
  c_pSkinInvSqrt = nullptr;
  return S_OK;
}

// Registers the build and teardown functions with g_ZScnUnit under the name SkinInvSqrt at
// priority 32.
ZAutoInit c_skinInvSqrtModule("SkinInvSqrt", &InitSkinInvSqrt, &CleanupSkinInvSqrt, 32,
                              &g_ZScnUnit);

struct Vec {
  float x, y, z;
};

// Vertices of strided buffers need not be aligned for floats.
inline Vec Load(const uint8_t* p) {
  Vec v;
  std::memcpy(&v, p, sizeof(v));
  return v;
}
inline void Store(uint8_t* p, const Vec& v) { std::memcpy(p, &v, sizeof(v)); }

// A row vector times the matrix: p = (1, 0, 0) gives row 0 plus the translation in row 3.
inline Vec TransformPoint(const ZMatrix4& m, const Vec& p) {
  return {p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
          p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
          p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]};
}
// Row 3 is left out, so translation never moves a direction.
inline Vec TransformNormal(const ZMatrix4& m, const Vec& n) {
  return {n.x * m.m[0][0] + n.y * m.m[1][0] + n.z * m.m[2][0],
          n.x * m.m[0][1] + n.y * m.m[1][1] + n.z * m.m[2][1],
          n.x * m.m[0][2] + n.y * m.m[1][2] + n.z * m.m[2][2]};
}

// n scaled to length 1 by the table estimate of 1/sqrt(n.n) and one Newton
// step. A zero normal stays zero. Without a table (outside the life of the
// module that builds it) the exact root stands in.
Vec Renormalize(const Vec& n, const uint8_t* table) {
  const float s = n.x * n.x + n.y * n.y + n.z * n.z;
  float r;
  if (table) {
    const uint32_t b = std::bit_cast<uint32_t>(s);
    const uint32_t e = (b >> 23) & 0xFFu;
    // The exponent is the halved, negated exponent of s. The mantissa is the table entry picked by
    // the lowest exponent bit and the top six mantissa bits of s.
    const uint32_t estimate = ((0x5F000000u - (e << 22)) & 0xFF800000u) |
                              (static_cast<uint32_t>(table[(b >> 17) & 0x7Fu]) << 15);
    r = std::bit_cast<float>(estimate);
    // One Newton step, r(3 - r*r*s)/2, refines the table estimate; the vector library's invSqrt
    // applies two.
    r = r * (3.0f - r * r * s) * 0.5f;
  } else {
    // Only the exact path needs this guard, because 1/sqrt(0) is infinite and 0 times infinity
    // would give NaN.
    if (s == 0.0f) return n;
    r = 1.0f / std::sqrt(s);
  }
  return {n.x * r, n.y * r, n.z * r};
}

enum class Kind { kPosition, kNormal };

// The blend of every vertex. With indices, matrix j of vertex v is the one
// named by index v * weightsPerVertex + j; without, it is matrices[j].
template <Kind K>
void Blend(const uint8_t* src, uint32_t weightsPerVertex, const float* weights,
           const uint8_t* indices, const ZMatrix4** matrices, uint8_t* dst, uint32_t vertexCount,
           uint32_t srcStride, uint32_t dstStride, bool renormalize, const uint8_t* table) {
  // The choice is made at compile time: positions add the translation row and normals do not.
  auto transform = [](const ZMatrix4& m, const Vec& p) {
    return K == Kind::kPosition ? TransformPoint(m, p) : TransformNormal(m, p);
  };
  for (uint32_t v = 0; v < vertexCount; ++v) {
    const Vec p = Load(src);
    const ZMatrix4& first = *matrices[indices ? indices[0] : 0];
    Vec t = transform(first, p);
    Vec out{weights[0] * t.x, weights[0] * t.y, weights[0] * t.z};
    // With weights 0.25 and 0.75 and matrices that move x by 4 and 8, a vertex at x = 0 lands at
    // 0.25 * 4 + 0.75 * 8 = 7. Because the weights are not normalised, weights that sum to 2 would
    // double the result.
    for (uint32_t j = 1; j < weightsPerVertex; ++j) {
      const float w = weights[j];
      // A zero weight would add nothing, so skipping it only saves a transform.
      if (w == 0.0f) continue;
      t = transform(*matrices[indices ? indices[j] : j], p);
      out.x += w * t.x;
      out.y += w * t.y;
      out.z += w * t.z;
    }
    // Renormalising after the sum restores the unit length that blending differently turned
    // normals shortens.
    if (renormalize) out = Renormalize(out, table);
    Store(dst, out);
    src += srcStride;
    dst += dstStride;
    // The weights and the indices share one layout, so both advance by the same group size for
    // each vertex.
    weights += weightsPerVertex;
    if (indices) indices += weightsPerVertex;
  }
}

}  // namespace

const uint8_t* ZuvGetSkinInvSqrtTable() { return c_pSkinInvSqrt; }

void ZuvSkin(const ZVector3* src, uint32_t weightsPerVertex, const float* weights,
             const ZMatrix4** matrices, ZVector3* dst, uint32_t vertexCount) {
  // Packed arrays are the strided path with both strides set to sizeof(ZVector3). Positions are
  // never renormalised.
  Blend<Kind::kPosition>(reinterpret_cast<const uint8_t*>(src), weightsPerVertex, weights,
                         nullptr, matrices, reinterpret_cast<uint8_t*>(dst), vertexCount,
                         sizeof(ZVector3), sizeof(ZVector3), false, nullptr);
}

void ZuvSkinStride(const uint8_t* src, uint32_t weightsPerVertex, const float* weights,
                   const ZMatrix4** matrices, uint8_t* dst, uint32_t vertexCount,
                   uint32_t srcStride, uint32_t dstStride) {
  Blend<Kind::kPosition>(src, weightsPerVertex, weights, nullptr, matrices, dst, vertexCount,
                         srcStride, dstStride, false, nullptr);
}

void ZuvSkinStridePalette(const uint8_t* src, uint32_t weightsPerVertex, const float* weights,
                          const uint8_t* indices, const ZMatrix4** matrices, uint8_t* dst,
                          uint32_t vertexCount, uint32_t srcStride, uint32_t dstStride) {
  Blend<Kind::kPosition>(src, weightsPerVertex, weights, indices, matrices, dst, vertexCount,
                         srcStride, dstStride, false, nullptr);
}

void ZuvNormSkinStride(const uint8_t* src, uint32_t weightsPerVertex, const float* weights,
                       const ZMatrix4** matrices, uint8_t* dst, uint32_t vertexCount,
                       uint32_t srcStride, uint32_t dstStride) {
  // This variant reads the vector library's g_iSqrt, so its renormalisation depends on that
  // library's module and not on this unit's table.
  Blend<Kind::kNormal>(src, weightsPerVertex, weights, nullptr, matrices, dst, vertexCount,
                       srcStride, dstStride, true, g_iSqrt);
}

void ZuvNormSkinStridePalette(const uint8_t* src, uint32_t weightsPerVertex, const float* weights,
                              const uint8_t* indices, const ZMatrix4** matrices, uint8_t* dst,
                              uint32_t vertexCount, uint32_t srcStride, uint32_t dstStride) {
  // This variant uses this unit's own table, which Renormalize replaces with the exact root while
  // the table is null.
  Blend<Kind::kNormal>(src, weightsPerVertex, weights, indices, matrices, dst, vertexCount,
                       srcStride, dstStride, true, c_pSkinInvSqrt);
}

void ZuvNormSkinStridePaletteNoNormalize(const uint8_t* src, uint32_t weightsPerVertex,
                                         const float*, const uint8_t* indices,
                                         const ZMatrix4** matrices, uint8_t* dst,
                                         uint32_t vertexCount, uint32_t srcStride,
                                         uint32_t dstStride) {
  // Only indices[0] of each vertex is used. Stepping by weightsPerVertex keeps the pointer on the
  // start of each vertex's group.
  for (uint32_t v = 0; v < vertexCount; ++v) {
    Store(dst, TransformNormal(*matrices[indices[0]], Load(src)));
    src += srcStride;
    dst += dstStride;
    indices += weightsPerVertex;
  }
}
