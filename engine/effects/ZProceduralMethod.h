// ZProceduralMethod: the base of named procedural methods, the functions
// that fill a data-stream component at draw time. The shader-resolution
// action binds registered methods to the stream components that name them
// (a declarator's PROCEDURAL word); the draw handlers call Evaluate with the
// draw action and a record of the component's data. The base class does
// nothing (E_NOTIMPL); the game's shading functions are methods of their
// own with the same operations.
#pragma once

#include "IZProceduralMethod.h"
#include "ZFxApi.h"
#include "ZuvObject.h"

inline constexpr CLSID CLSID_ZProceduralMethod = ZuvGuid("B2200FC2-9C74-4BAA-AA62-34483E020A58");

class ZFX_API ZProceduralMethod : public ZuvObjectRootBase, public IZProceduralMethod {
  ZUV_DECLARE_CLASS(ZProceduralMethod)

 public:
  // E_NOTIMPL.
  HRESULT Evaluate(IZDrawAction* action, ZProceduralComponent* component) override;
  virtual ZuvClass* GetClass();

 protected:
  ZProceduralMethod() = default;
  virtual ~ZProceduralMethod();
};
