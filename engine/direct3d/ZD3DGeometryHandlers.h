// The geometry rows of "ZD3DDrawAction_Methods": they gather a shape's
// vertex data in the draw action's state while its geometry is dispatched
// (positions, weights, indices, the streams of a stream set), skin positions
// on the processor under a skin shape's bone palette, let procedural
// methods fill vertex-buffer components, and draw.
//
// Classic geometry sets (points, lines, triangles, strips and fans) draw
// positions only, from memory: their colours, normals and texture
// coordinates have no effect, and a flat colour comes from the states.
// Custom triangle sets draw from the vertex buffers of their stream set
// with the vertex shader the shader handlers set.
//
// Changes from the original behaviour:
// - a vertex stream is bound at the position of its entry among the
//   current vertex shader's whole-stream entries (component code 0), as the
//   effect files number the streams of a declaration; the original counts
//   matches of the one stream, which binds a shader's second whole stream
//   at 0 as well;
// - a custom triangle set draws only when the vertex shader bound at least
//   one of its vertex streams; otherwise the draw would read whatever
//   streams an earlier shape left on the device;
// - vertex and index buffers are checked before use and made again from
//   the stream's Data or the set's Index when missing or stale
//   (ZD3DDeviceObjects.h); an indexed custom set makes its index buffer on
//   first use;
// - positions, weights and indices are cleared before a set dispatches its
//   own, so a set whose vertex data is of another class draws nothing
//   instead of an earlier shape's data;
// - counts read from the scene are checked against the arrays: a list set
//   whose primitives need more positions (or indices) than it has, and
//   strips beyond the lengths given or too short to make a primitive, are
//   not drawn; skinning needs a weight per bone for every vertex and a bone
//   behind every palette entry; a procedural method whose component would
//   reach past the buffer is not run (each with a log line).
#pragma once

#include "ZAction.h"
#include "ZRenderApi.h"

// Weights, then positions.
ZRENDER_API HRESULT ZuvD3DDrawGeoSet(ZActionBase* action, ZContainer* container);
// Weights, positions, then indices.
ZRENDER_API HRESULT ZuvD3DDrawIndexedGeoSet(ZActionBase* action, ZContainer* container);
// The indices; the index buffer on the device when the set has one.
ZRENDER_API HRESULT ZuvD3DDrawIndexSet(ZActionBase* action, ZContainer* container);
ZRENDER_API HRESULT ZuvD3DDrawWeightSet(ZActionBase* action, ZContainer* container);
// The positions, skinned into the draw action's scratch array under a bone
// palette with a weight set.
ZRENDER_API HRESULT ZuvD3DDrawCoord3fSet(ZActionBase* action, ZContainer* container);
// Weights, the stream lists, then every system stream and vertex stream.
ZRENDER_API HRESULT ZuvD3DDrawStreamSet(ZActionBase* action, ZContainer* container);
// Binds the stream where the vertex shader lists it and runs its methods.
ZRENDER_API HRESULT ZuvD3DDrawVertexStream(ZActionBase* action, ZContainer* container);

ZRENDER_API HRESULT ZuvD3DDrawPointSet(ZActionBase* action, ZContainer* container);
ZRENDER_API HRESULT ZuvD3DDrawLineSet(ZActionBase* action, ZContainer* container);
ZRENDER_API HRESULT ZuvD3DDrawTriangleSet(ZActionBase* action, ZContainer* container);
ZRENDER_API HRESULT ZuvD3DDrawTriangleStripSet(ZActionBase* action, ZContainer* container);
ZRENDER_API HRESULT ZuvD3DDrawTriangleFanSet(ZActionBase* action, ZContainer* container);
ZRENDER_API HRESULT ZuvD3DDrawLineStripSet(ZActionBase* action, ZContainer* container);
ZRENDER_API HRESULT ZuvD3DDrawIndexedPointSet(ZActionBase* action, ZContainer* container);
ZRENDER_API HRESULT ZuvD3DDrawIndexedLineSet(ZActionBase* action, ZContainer* container);
ZRENDER_API HRESULT ZuvD3DDrawIndexedTriangleSet(ZActionBase* action, ZContainer* container);
ZRENDER_API HRESULT ZuvD3DDrawIndexedTriangleStripSet(ZActionBase* action, ZContainer* container);
ZRENDER_API HRESULT ZuvD3DDrawIndexedTriangleFanSet(ZActionBase* action, ZContainer* container);
ZRENDER_API HRESULT ZuvD3DDrawIndexedLineStripSet(ZActionBase* action, ZContainer* container);

ZRENDER_API HRESULT ZuvD3DDrawCustomTriangleSet(ZActionBase* action, ZContainer* container);
ZRENDER_API HRESULT ZuvD3DDrawIndexedCustomTriangleSet(ZActionBase* action, ZContainer* container);
ZRENDER_API HRESULT ZuvD3DDrawIndexedCustomTriangleStripSet(ZActionBase* action,
                                                            ZContainer* container);
