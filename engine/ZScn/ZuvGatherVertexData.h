// What the geometry-rewriting tool actions (de-index, to-triangle-set)
// share: a vertex data set rebuilt with one element per corner of the new
// geometry, and the name of a shape in their warnings.
#pragma once

#include <cstdint>

#include "ZContainer.h"

class ZShape;
class ZTextStream;

// Makes a copy of the vertex data set (one of the vertex data copier's
// kinds) whose element i is element corners[i] of the source, for i < n,
// through the copier; a ZPaletteWeightSet's Indices follow its weights,
// WeightCount bytes per element (the copier copies the weights alone). The
// source is not changed. On success *out holds the copy with one
// reference for the caller. E_FAIL, with nothing made, for a set the copier
// refuses (a class it does not know, weights without a WeightCount);
// E_INVALIDARG for a corner beyond the source's elements (*badCorner gets
// that corner, *elements the source's element count).
HRESULT ZuvGatherVertexData(ZContainer* source, const uint32_t* corners, uint32_t n,
                            ZContainer** out, uint32_t* badCorner, uint32_t* elements);

// Writes how a warning names a shape: shape "name", or an unnamed shape
// with its address; "a geometry outside any shape" for null.
void ZuvWriteShapeName(ZTextStream& stream, const ZShape* shape);
