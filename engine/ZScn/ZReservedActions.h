// The four reserved tool actions: ZDiceAction, ZOptimizeTexturesAction,
// ZPalettizeImagesAction and ZTesselateTrianglesAction. Each is registered
// like every other tool action and can be created by class id and applied,
// but binds no handler of its own: applying one runs only the default
// traversal and changes nothing. They keep their class ids and interfaces
// for data and code that name them. The tessellate action's single row
// binds the plain core handler to ZCore and so to every core class
// without a row of its own: under it switches, traversal masks and detail
// cores visit all of their group's children.
//
// Choices where the actions themselves leave it open: the tessellation
// value starts at 0.0; ZOptimizeTexturesAction has no flags, so SetFlags
// answers E_NOTIMPL and GetFlags, which only its settings interface
// offers, answers 0. The exported tessellation helper sizes its work list
// only for triangles the set's coordinates hold: PrimitiveCount comes from
// data.
#pragma once

#include <cstdint>

#include "IZActionSettings.h"
#include "ZContextAction.h"
#include "ZScnApi.h"

inline constexpr CLSID CLSID_ZDiceAction = ZuvGuid("2A3657DA-D08F-402D-AFD4-A1A074F0BB2A");
inline constexpr IID IID_IZDiceAction = ZuvGuid("14FD4F85-E1C7-4141-B46E-09E14D761B92");
inline constexpr CLSID CLSID_ZOptimizeTexturesAction = ZuvGuid("4BBC5F05-8D3D-43B7-94C6-9E7C50B07E17");
inline constexpr IID IID_IZOptimizeTexturesAction = ZuvGuid("A54AD977-3569-4041-A85A-786AF1C69E12");
inline constexpr CLSID CLSID_ZPalettizeImagesAction = ZuvGuid("7F122528-FB03-4000-8BED-73E089396867");
inline constexpr IID IID_IZPalettizeImagesAction = ZuvGuid("B052CA51-0F2B-401D-98D9-FA3FAC75270A");
inline constexpr CLSID CLSID_ZTesselateTrianglesAction = ZuvGuid("1CDD8B24-C7AA-43BF-BD56-C2A40A6B8CD5");
inline constexpr IID IID_IZTesselateTrianglesAction = ZuvGuid("DCE4AD63-F6DD-467C-A918-299CC1496FDC");

// Each interface begins with the context: SetContext keeps a reference to
// the object (the walk does not use it) and returns 0; GetContext returns
// it without a reference.
struct IZDiceAction : public IZAction {
  virtual HRESULT SetContext(IUnknown* context) = 0;
  virtual IUnknown* GetContext() = 0;
  // Stores the value (nothing reads it) and returns it.
  virtual int32_t SetDiceValue(int32_t value) = 0;
  // Reserved: do nothing; 0.
  virtual HRESULT ReservedA(uint32_t a, uint32_t b, uint32_t c) = 0;
  virtual HRESULT ReservedB(uint32_t a, uint32_t b) = 0;

 protected:
  ~IZDiceAction() = default;
};

struct IZOptimizeTexturesAction : public IZAction {
  virtual HRESULT SetContext(IUnknown* context) = 0;
  virtual IUnknown* GetContext() = 0;
  // E_NOTIMPL.
  virtual HRESULT SetFlags(uint32_t flags) = 0;

 protected:
  ~IZOptimizeTexturesAction() = default;
};

struct IZPalettizeImagesAction : public IZAction {
  virtual HRESULT SetContext(IUnknown* context) = 0;
  virtual IUnknown* GetContext() = 0;

 protected:
  ~IZPalettizeImagesAction() = default;
};

struct IZTesselateTrianglesAction : public IZAction {
  virtual HRESULT SetContext(IUnknown* context) = 0;
  virtual IUnknown* GetContext() = 0;
  // Stores the value's bits; 0.
  virtual HRESULT SetTessellationValue(float value) = 0;
  // The stored bits as a float.
  virtual float GetTessellationValue() = 0;

 protected:
  ~IZTesselateTrianglesAction() = default;
};

class ZSCN_API ZDiceAction final : public ZContextAction<IZDiceAction> {
  ZUV_DECLARE_ACTION_CLASS(ZDiceAction)
  int32_t SetDiceValue(int32_t value) override {
    m_diceValue = value;
    return value;
  }
  HRESULT ReservedA(uint32_t, uint32_t, uint32_t) override { return S_OK; }
  HRESULT ReservedB(uint32_t, uint32_t) override { return S_OK; }

 private:
  ZDiceAction() = default;
  ~ZDiceAction() override = default;

  int32_t m_diceValue = 0;
};

class ZSCN_API ZOptimizeTexturesAction final
    : public ZContextAction<IZOptimizeTexturesAction>,
      public IZActionSettings {
  ZUV_DECLARE_ACTION_CLASS(ZOptimizeTexturesAction)
  HRESULT SetContext(IUnknown* context) override { return ZContextAction::SetContext(context); }
  IUnknown* GetContext() override { return ZContextAction::GetContext(); }
  HRESULT SetFlags(uint32_t) override { return E_NOTIMPL; }
  uint32_t GetFlags() override { return 0; }

 private:
  ZOptimizeTexturesAction() = default;
  ~ZOptimizeTexturesAction() override = default;
};

class ZSCN_API ZPalettizeImagesAction final : public ZContextAction<IZPalettizeImagesAction> {
  ZUV_DECLARE_ACTION_CLASS(ZPalettizeImagesAction)

 private:
  ZPalettizeImagesAction() = default;
  ~ZPalettizeImagesAction() override = default;
};

class ZSCN_API ZTesselateTrianglesAction final
    : public ZContextAction<IZTesselateTrianglesAction> {
  ZUV_DECLARE_ACTION_CLASS(ZTesselateTrianglesAction)
  HRESULT SetTessellationValue(float value) override;
  float GetTessellationValue() override;

 private:
  ZTesselateTrianglesAction() = default;
  ~ZTesselateTrianglesAction() override = default;

  uint32_t m_tessellationBits = 0;  // 0.0
};

// For a triangle set: sizes a work list of one record per triangle (three
// corners of 3 floats, or of 5 with a TexCoordSet), frees it again and
// returns 0. No row binds it. A PrimitiveCount beyond the triangles the
// set's coordinates hold is refused with E_INVALIDARG before anything is
// allocated; other containers are passed over (0).
ZSCN_API HRESULT ZuvTesselateTrianglesTriangleSet(ZActionBase* action, ZContainer* container);
