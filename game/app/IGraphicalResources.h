// What game code uses of the graphical resource manager: drawable instances
// of catalogue resources, named by instance handles. The manager
// (GraphicalResourceManager) implements it, and so does the recording double
// of the game's tests; game code reaches it through
// g_GraphicalResourceManager (app/GameServices.h) and never holds a scene
// node.
//
// Rules every implementation keeps, and every caller may rely on:
// - An instance handle names one instance; -1 is "none" and is never handed
//   out. The caller that created an instance owns it and deletes it
//   (DeleteInstance) when it goes.
// - Every operation that takes a handle it does not know (never issued,
//   deleted, -1) logs a line beginning "*** Resource not found whilst" that
//   names the operation (DeleteInstance: "*** Instance not found when
//   deleting : 0x%.8x"), changes nothing, writes no output and answers false.
// - Everything passed in (names, vectors, colours, matrices, height grids)
//   is copied during the call; no pointer of the caller is kept.
// - Resource-wide settings (render bins, depth state) take a resource id
//   (class << 24 | section << 16 | index) and apply to every instance.
//
// Colours are 4 bytes: red, green, blue, alpha (0-255). Positions are in
// play-field units, angles in radians about x, y and z.
#pragma once

#include <cstdint>

#include "ZMatrix43.h"
#include "ZVector3.h"
#include "app/GameServices.h"

class IGraphicalResources {
 public:
  virtual ~IGraphicalResources() = default;

  // Creates an instance of the resource (loading its section on first use)
  // and writes its handle. False, handle untouched, for an unknown resource
  // ("*** Unable to create instance - resource not found ( 0x%.8x )") or a
  // full instance pool.
  virtual bool CreateInstance(uint32_t resourceId, int32_t* handle) = 0;
  virtual void DeleteInstance(int32_t handle) = 0;
  // True while the handle names a live instance (never for -1).
  virtual bool IsValidHandle(int32_t handle) = 0;

  // Draws every instance of the resource in the render bin (or the two
  // bins: opaque, transparent); set once per resource before its first
  // instance.
  virtual bool SetBin(uint32_t resourceId, int bin) = 0;
  virtual bool SetBin(uint32_t resourceId, int opaqueBin, int transparentBin) = 0;
  // Depth writing and testing of a bitmap resource.
  virtual bool SetDepthWrite(uint32_t resourceId, bool enable) = 0;
  virtual bool SetDepthCheck(uint32_t resourceId, bool enable) = 0;
  // Moves every item of a bitmap resource by the offset (play-field
  // units); kept and applied again whenever the resource is loaded again.
  virtual bool SetBitmapOffset(uint32_t resourceId, const ZVector3& offset) = 0;
  // Marks a section to unload as soon as its last instance is deleted.
  virtual void SetSectionAutoUnload(int section, bool autoUnload) = 0;
  // True while no instance of the section's resources lives (always for
  // sections 0 and 255, which are not counted).
  virtual bool IsSectionEmpty(int section) = 0;
  // Logs the number of live instances of each resource, most first
  // ("Count : n\tType : t\tSection : s\tID : i").
  virtual void DumpInstanceCounts() = 0;

  virtual bool SetPosition(int32_t handle, const ZVector3& position) = 0;
  virtual bool SetRotation(int32_t handle, const ZVector3& angles) = 0;
  virtual bool SetScale(int32_t handle, const ZVector3& scale) = 0;
  virtual bool SetScale(int32_t handle, float scale) = 0;
  virtual bool SetColour(int32_t handle, const uint8_t* rgba) = 0;
  // The given items in one call; a null pointer leaves that item as it is.
  virtual bool SetAllItems(int32_t handle, const ZVector3* position, const ZVector3* angles,
                           const ZVector3* scale, const uint8_t* rgba) = 0;
  virtual bool SetVisible(int32_t handle, bool visible) = 0;
  // The frame of a bitmap-strip instance.
  virtual bool SetFrame(int32_t handle, uint8_t frame) = 0;
  // A whole transform (rotation, scale; translation in world units, that is
  // play-field units x 0.1) written into the instance's node.
  virtual bool SetTransform(int32_t handle, const ZMatrix43& transform) = 0;
  // The instance's world rotation and its world position in play-field
  // units; the output is left as it was for an unknown handle.
  virtual bool GetTransform(int32_t handle, ZMatrix43* transform) = 0;
  // Hangs the child under the named node of the parent's model (parent -1
  // with an empty name detaches it). A node the parent lacks logs "*** Failed
  // to connect instances - specified node could not be found!" and connects
  // nothing.
  virtual bool ConnectInstances(int32_t child, int32_t parent, const char* nodeName) = 0;

  // Starts the named clip of the instance's model at the rate and writes its
  // animation handle. A negative blend queues the clip behind the clips
  // playing; otherwise it starts now, blended in over that many seconds. A
  // clip plays once and ends. An unknown clip logs "*** Animation not found
  // (<name>)", starts nothing and leaves the handle untouched.
  virtual bool PlayAnimation(int32_t handle, const char* clip, int32_t* animation, float rate,
                             float blend) = 0;
  // The same, started at the game clock's present moment within the frame
  // (the time passed since the frame's game time was taken), so that a
  // clip started late in a frame is not a frame ahead.
  virtual bool PlayAnimationAtGameTime(int32_t handle, const char* clip, int32_t* animation,
                                       float rate, float blend) = 0;
  // True when the animation no longer runs (ended, stopped, never started),
  // and for an instance that has no clips to play: callers poll it until
  // it is true.
  virtual bool IsAnimationFinished(int32_t handle, int32_t animation) = 0;
  // Stops one animation, or all of the instance's with -1.
  virtual bool StopAnimation(int32_t handle, int32_t animation) = 0;
  // The playing position (seconds) and blend weight of a named clip.
  virtual bool SetAnimationTimeAndWeight(int32_t handle, const char* clip, float time,
                                         float weight) = 0;

  // Moves the divider model's segments to those heights.
  virtual bool SetDividerPositions(int32_t handle, float top, float gapTop, float gapBottom,
                                   float bottom) = 0;

  // The wave grid of a water-surface instance: one column per 8 units of
  // its width, one row per 16 units of its depth. Nothing written on
  // failure.
  virtual bool GetWaterDimensions(int32_t handle, uint16_t* columns, uint16_t* rows) = 0;
  // Its extent in play-field units.
  virtual bool GetPhysicalWaterDimensions(int32_t handle, float* width, float* depth) = 0;
  // Sets the surface heights from rows x columns floats in row-major order
  // (count is the length of the caller's grid; a grid shorter than the
  // instance's is refused with a line); the offset is added to every height.
  virtual bool SetWaterHeights(int32_t handle, const float* heights, uint32_t count,
                               float offset) = 0;
  // Colours the water's layers with the columns of a gradient bitmap
  // resource (a 4 x 64 sheet). An id the catalogue lacks logs "*** Unable
  // to set gradient - resource not found ( 0x%.8x )"; a water-less
  // instance or a resource that is no bitmap answers false.
  virtual bool SetGradient(int32_t handle, uint32_t bitmapId) = 0;

  // With flag 0, hands the value to the draw action's character-drawing
  // option (the options screen's choice). Always true.
  virtual bool SetDrawCharMode(int flag, int value) = 0;
};

// The world position of a named node of an instance, read through a
// locator instance (resource 0x3020001) hung there for the read, then
// unhung and deleted. False, out untouched, when no locator could be made,
// hung or read.
inline bool ReadNodePosition(IGraphicalResources& graphics, int32_t instance, const char* node,
                             ZVector3* out) {
  constexpr uint32_t kLocatorResource = 0x3020001;
  int32_t locator = -1;
  if (instance == -1 || !graphics.CreateInstance(kLocatorResource, &locator)) return false;
  bool read = false;
  if (graphics.ConnectInstances(locator, instance, node)) {
    ZMatrix43 transform = ZMatrix43::Identity;
    read = graphics.GetTransform(locator, &transform);
    if (read && out) *out = transform.translation;
    graphics.ConnectInstances(locator, -1, "");
  }
  graphics.DeleteInstance(locator);
  return read;
}
