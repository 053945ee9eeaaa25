// CPU skinning: every output vertex is the weighted sum of its input vertex
// transformed by several matrices.
//
// Weights are weightsPerVertex floats a vertex, used as given (not
// normalised). The plain variants use matrix j for weight j of every
// vertex; the palette variants read one index byte per weight, laid out
// like the weights, naming the matrix at that position of the array. The
// first weight's matrix is always evaluated; a later weight of 0 is skipped
// and its matrix never read. Positions take the full row-vector transform
// (translation in the fourth row), normals the upper-left 3 x 3 part. Each
// vertex begins with three floats; only those three of an output vertex
// are written. Callers pass at least one weight a vertex and valid
// matrices for every weight and index they use.
#pragma once

#include <cstdint>

#include "ZScnApi.h"
#include "ZVec.h"

// Positions, plain, packed ZVector3 arrays.
ZSCN_API void ZuvSkin(const ZVector3* src, uint32_t weightsPerVertex, const float* weights,
                      const ZMatrix4** matrices, ZVector3* dst, uint32_t vertexCount);
// Positions, plain, strided.
ZSCN_API void ZuvSkinStride(const uint8_t* src, uint32_t weightsPerVertex, const float* weights,
                            const ZMatrix4** matrices, uint8_t* dst, uint32_t vertexCount,
                            uint32_t srcStride, uint32_t dstStride);
// Positions, palette, strided.
ZSCN_API void ZuvSkinStridePalette(const uint8_t* src, uint32_t weightsPerVertex,
                                   const float* weights, const uint8_t* indices,
                                   const ZMatrix4** matrices, uint8_t* dst, uint32_t vertexCount,
                                   uint32_t srcStride, uint32_t dstStride);
// Normals, plain, strided; renormalised with the vector library's table.
ZSCN_API void ZuvNormSkinStride(const uint8_t* src, uint32_t weightsPerVertex,
                                const float* weights, const ZMatrix4** matrices, uint8_t* dst,
                                uint32_t vertexCount, uint32_t srcStride, uint32_t dstStride);
// Normals, palette, strided; renormalised with the "SkinInvSqrt" table.
ZSCN_API void ZuvNormSkinStridePalette(const uint8_t* src, uint32_t weightsPerVertex,
                                       const float* weights, const uint8_t* indices,
                                       const ZMatrix4** matrices, uint8_t* dst,
                                       uint32_t vertexCount, uint32_t srcStride,
                                       uint32_t dstStride);
// Normals by the 3 x 3 part of the matrix of each vertex's first palette
// index alone: weights ignored, no renormalisation.
ZSCN_API void ZuvNormSkinStridePaletteNoNormalize(const uint8_t* src, uint32_t weightsPerVertex,
                                                  const float* weights, const uint8_t* indices,
                                                  const ZMatrix4** matrices, uint8_t* dst,
                                                  uint32_t vertexCount, uint32_t srcStride,
                                                  uint32_t dstStride);

// The 128-entry inverse square root table of the normal palette variant,
// built by the unit's "SkinInvSqrt" module (priority 32) by the rule of the
// vector library's table; null outside the unit's life.
ZSCN_API const uint8_t* ZuvGetSkinInvSqrtTable();
