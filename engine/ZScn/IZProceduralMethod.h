// IZProceduralMethod: a named procedural method that fills one component of
// a data stream at draw time. The shader-resolution action binds methods to
// stream components (ZDataStream's ComponentProc) and the draw handlers call
// Evaluate with the draw action and a record that describes the component's
// data.
#pragma once

#include "ZScnApi.h"
#include "ZuvGuid.h"
#include "win/types.h"

struct IZDrawAction;
struct ZProceduralComponent;

inline constexpr IID IID_IZProceduralMethod = ZuvGuid("5BA78E12-3E3C-40B3-8D4F-63CB1A1A9F80");

struct IZProceduralMethod : public IUnknown {
  virtual HRESULT Evaluate(IZDrawAction* action, ZProceduralComponent* component) = 0;

 protected:
  ~IZProceduralMethod() = default;
};
