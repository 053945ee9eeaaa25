// ZUVShadedGeomHelper: builds a ready-to-fill ZShape whose look comes from
// an effect file. The shape gets a ZCustomShader named "C_<effect>_created"
// (the caller's attribute, when given, in its Attributes), the stream
// declarations of "<effect directory><effect>.zef" read into it, one data
// stream per declaration with room for the vertices asked for, the geometry
// set (a triangle list or strip, indexed or not) with its index set; then
// the shader-resolution action is applied to it, which loads the effect's
// techniques and completes the streams. The caller fills the vertex and
// index data.
//
// The partial creators resolve with mask 10 (load the effect, keep and
// resolve only the streams it needs); CompletePartialGeometry later
// resolves with mask 21 (create the streams still missing, drop the TEMP
// streams, make index buffers), so that the vertex data can be filled in
// between. Both leave the action's mask as it was.
//
// A missing or faulty effect file is not reported here: the shape's shader
// then has no declarators and its stream set no streams.
#pragma once

#include <cstdint>

#include "ZFxApi.h"
#include "win/types.h"

class ZAttribute;
class ZCustomShader;
class ZGeometry;
class ZInteriorNode;
class ZShape;
struct IZDrawAction;
struct IZResolveZUVShadersAction;

class ZFX_API ZUVShadedGeomHelper {
 public:
  // Both actions null.
  ZUVShadedGeomHelper();
  // Releases both.
  ~ZUVShadedGeomHelper();
  ZUVShadedGeomHelper(const ZUVShadedGeomHelper&) = delete;
  ZUVShadedGeomHelper& operator=(const ZUVShadedGeomHelper&) = delete;

  // Take a reference to the new action and release the old one; 0. The
  // draw action is only held.
  HRESULT SetResolveZUVShadersAction(IZResolveZUVShadersAction* action);
  HRESULT SetDrawAction(IZDrawAction* drawAction);
  IZResolveZUVShadersAction* GetResolveZUVShadersAction() const { return m_pResolveAction; }
  IZDrawAction* GetDrawAction() const { return m_pDrawAction; }

  // The shape, resolved, with a reference count of 0 (the caller takes the
  // first reference); null without a resolve action or effect name.
  ZShape* CreateZUVShadedIndTriList(const char* effect, unsigned vertexCount, unsigned indexCount,
                                    ZAttribute* attribute);
  ZShape* CreateZUVShadedIndTriStripList(const char* effect, unsigned vertexCount,
                                         unsigned indexCount, ZAttribute* attribute);
  ZShape* CreateZUVShadedTriList(const char* effect, unsigned vertexCount, ZAttribute* attribute);
  ZShape* CreateZUVShadedTriStripList(const char* effect, unsigned vertexCount,
                                      ZAttribute* attribute);

  // The indexed creators resolving with mask 10.
  ZShape* CreatePartialZUVShadedIndTriList(const char* effect, unsigned vertexCount,
                                           unsigned indexCount, ZAttribute* attribute);
  ZShape* CreatePartialZUVShadedIndTriStripList(const char* effect, unsigned vertexCount,
                                                unsigned indexCount, ZAttribute* attribute);
  // Resolves the graph below the node with mask 21. The action's result;
  // E_FAIL without a resolve action.
  HRESULT CompletePartialGeometry(ZInteriorNode* node);

 private:
  enum class Kind { kTriList, kTriStripList, kIndTriList, kIndTriStripList };

  ZShape* Create(Kind kind, const char* effect, unsigned vertexCount, unsigned indexCount,
                 ZAttribute* attribute);
  // Create with the action's mask set to `mask` meanwhile.
  ZShape* CreateWithMask(uint32_t mask, Kind kind, const char* effect, unsigned vertexCount,
                         unsigned indexCount, ZAttribute* attribute);

  IZResolveZUVShadersAction* m_pResolveAction;
  IZDrawAction* m_pDrawAction;
};
