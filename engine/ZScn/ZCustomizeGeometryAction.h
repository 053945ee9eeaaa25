// ZCustomizeGeometryAction: adapts geometry to a target. With flags 3,
// every geo set's colour set of four bytes per colour is replaced by a new
// colour set of four floats per colour (byte / 255, each colour's byte order
// kept); with any other flags it only walks the graph. The byte set itself
// is not changed: a geo set that shares it with others gets a float set of
// its own, and lets go of the byte set.
//
// Shapes visit only their geometry; geo sets visit only their colour set.
// The action keeps the float set it made last until the next colour-set
// visit or its destruction.
#pragma once

#include <cstdint>

#include "IZActionSettings.h"
#include "ZContextAction.h"
#include "ZScnApi.h"
#include "ZuvPtr.h"

inline constexpr CLSID CLSID_ZCustomizeGeometryAction =
    ZuvGuid("B9EDABBD-86D2-4EAA-847A-5050A485EC61");
inline constexpr IID IID_IZCustomizeGeometryAction = ZuvGuid("E7E7CF92-9D96-4FD0-ACB4-B610598DEAA4");

// The flags value that turns byte colours into float colours.
inline constexpr uint32_t kCustomizeGeometryFloatColors = 3;

struct IZCustomizeGeometryAction : public IZAction {
  // Keeps a reference to the object (the walk does not use it); 0.
  virtual HRESULT SetContext(IUnknown* context) = 0;
  virtual IUnknown* GetContext() = 0;
  // 3: byte colours become float colours; other values: nothing changes. 0.
  virtual HRESULT SetFlags(uint32_t flags) = 0;
  virtual uint32_t GetFlags() = 0;

 protected:
  ~IZCustomizeGeometryAction() = default;
};

class ZSCN_API ZCustomizeGeometryAction final
    : public ZContextAction<IZCustomizeGeometryAction>,
      public IZActionSettings {
  ZUV_DECLARE_ACTION_CLASS(ZCustomizeGeometryAction)
  HRESULT SetContext(IUnknown* context) override { return ZContextAction::SetContext(context); }
  IUnknown* GetContext() override { return ZContextAction::GetContext(); }
  HRESULT SetFlags(uint32_t flags) override {
    m_flags = flags;
    return S_OK;
  }
  uint32_t GetFlags() override { return m_flags; }

  // The colour set made by the last colour-set visit (not counted for the
  // caller), and a new one to hold (AddRef; the previous one released).
  ZContainer* GetReplacement() const { return m_replacement; }
  void SetReplacement(ZContainer* replacement) { m_replacement = replacement; }

 private:
  ZCustomizeGeometryAction() = default;
  ~ZCustomizeGeometryAction() override = default;

  ZuvPtr<ZContainer> m_replacement;
  uint32_t m_flags = 2;
};

// The handlers of "ZCustomizeGeometryAction_Methods".
// Dispatches the shape's Geometry; 0.
ZSCN_API HRESULT ZuvCustomizeGeometryShape(ZActionBase* action, ZContainer* container);
// With flags 3 and a ColorSet: dispatches the colour set and stores the
// replacement it made, if any, as the ColorSet. 0.
ZSCN_API HRESULT ZuvCustomizeGeometryGeoSet(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvCustomizeGeometryIndexedGeoSet(ZActionBase* action, ZContainer* container);
// Strip and fan sets: the geo-set handlers, a negative result passed on
// and any other turned into 0.
ZSCN_API HRESULT ZuvCustomizeGeometryTriangleFanSet(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvCustomizeGeometryTriangleStripSet(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvCustomizeGeometryLineStripSet(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvCustomizeGeometryIndexedTriangleFanSet(ZActionBase* action,
                                                           ZContainer* container);
ZSCN_API HRESULT ZuvCustomizeGeometryIndexedTriangleStripSet(ZActionBase* action,
                                                             ZContainer* container);
ZSCN_API HRESULT ZuvCustomizeGeometryIndexedLineStripSet(ZActionBase* action,
                                                         ZContainer* container);
// Float colours: nothing to do; 0.
ZSCN_API HRESULT ZuvCustomizeColor4fSet(ZActionBase* action, ZContainer* container);
// With flags 3: makes the float copy of the byte colours the replacement. 0.
ZSCN_API HRESULT ZuvCustomizeColor4ubSet(ZActionBase* action, ZContainer* container);
