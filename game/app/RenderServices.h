// The render objects of the current renderer that the game's own code uses
// besides drawing: the compile action, the shader-resolution action, the
// draw action and the geometry helper. The application fills the record
// after it has made the renderer and again whenever the display is made
// anew; the graphical resource manager keeps a pointer to the record, so
// that it always works with the current objects.
//
// The record holds one reference to each object (Set takes the new ones
// and releases the old ones; Clear releases them all). The application
// clears it before the engine shuts down.
#pragma once

struct IZAction;
struct IZDrawAction;
struct IZGeomHelper;
struct IZResolveZUVShadersAction;

struct RenderServices {
  IZAction* compileAction = nullptr;
  IZResolveZUVShadersAction* resolveAction = nullptr;
  IZDrawAction* drawAction = nullptr;
  IZGeomHelper* geomHelper = nullptr;

  void Set(IZAction* compile, IZResolveZUVShadersAction* resolve, IZDrawAction* draw,
           IZGeomHelper* geometry);
  void Clear() { Set(nullptr, nullptr, nullptr, nullptr); }
};

// The game's record.
extern RenderServices g_RenderServices;
