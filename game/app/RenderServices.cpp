#include "app/RenderServices.h"

#include "IZResolveZUVShadersAction.h"
#include "ZDrawAction.h"
#include "ZGeomHelper.h"

RenderServices g_RenderServices;

namespace {

// Holds the new object in the slot and releases the old one (in that
// order, so that handing in the object already held keeps it).
template <class T>
void Hold(T*& slot, T* object) {
  if (object) object->AddRef();
  T* old = slot;
  slot = object;
  if (old) old->Release();
}

}  // namespace

void RenderServices::Set(IZAction* compile, IZResolveZUVShadersAction* resolve,
                         IZDrawAction* draw, IZGeomHelper* geometry) {
  Hold(compileAction, compile);
  Hold(resolveAction, resolve);
  Hold(drawAction, draw);
  Hold(geomHelper, geometry);
}
