// This layer's own calls beside D3DX 8: the translation of vs.1.0 and
// vs.1.1 functions into ARB vertex programs for the Direct3D 8 layer.
//
// The translator is installed into the Direct3D 8 layer
// (ZwinD3D8SetShaderTranslator) when this library loads, so that every
// program that uses D3DX draws vertex shaders created with a function.
#pragma once

#include <cstddef>
#include <string>

#include "win/types.h"

// Writes the ARB vertex program for a function of `tokenCount` tokens (the
// version token up to and including the end token; tokens after the end
// are ignored). Input register v<n> reads vertex.attrib[n], constant c<n>
// program.env[n]; oPos goes through the Direct3D 8 layer's position fix-up
// (depth range and half-pixel offset, program.env[96]); oD0 and oD1 are
// the primary and secondary colours, oT<n> texture coordinate set n, oFog
// the fog coordinate and oPts the point size. Scalar instructions (rcp,
// rsq, exp, log, expp, logp) read the source component that its swizzle
// puts in w: the named one of a replicate swizzle, w without a swizzle.
// D3DERR_INVALIDCALL with a message in `error` for a function that is not
// a well-formed vs.1.0 / vs.1.1 token stream.
HRESULT ZwinD3DXTranslateVertexShader(const DWORD* function, size_t tokenCount, std::string* program,
                                      std::string* error);
