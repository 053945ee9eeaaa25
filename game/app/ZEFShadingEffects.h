// The game's vertex-shading effects: four procedural methods that effect
// files bind to vertex-stream components by name, and that the draw
// handlers run on the processor while a shape is drawn. Each writes one
// component of every vertex of the record it is given (vertex i at data +
// offset + i x stride):
//
//   ZEFSkin           "SKINFUNC"       skinned positions
//   ZEFNormSkin       "NORMSKINFUNC"   skinned normals
//   ZEFManualShading  "MANUALSHADING"  a grey lighting value
//   ZEFToonCalc       "TOONCALC"       a toon-shading value, and one-pixel
//                                      moves of the viewport between passes
//
// Which variant a method computes is a parameter of the draw action that
// the effect's passes set: 'SKIN' for the skinning methods, 'LITE' for the
// manual shading, 'TOON' for the toon value (four-character codes, first
// character in the high byte). A variant that needs the vertex data answers
// E_ACCESSDENIED while the record has none; the draw handler then locks the
// buffer and calls again. 'FLOT' and 'FLTS' of the manual shading and 'VXN1'
// of the normal skinning answer 1 after writing, so that on a system stream
// they run once and their output stays; every other case answers 0.
//
// The graphical resource manager creates one object of each class by class
// id (they belong to the program's unit "ZuvHelp") and hands them their
// set-up values through Setup, which registers the method by name with the
// shader-resolution action. Set-up runs again whenever the display is made
// anew.
//
// Changes from the plain description of these methods:
// - 'SKND' of the manual shading adds the lit part without a cap at 255, as
//   designed; the sum is computed in unsigned arithmetic, so an overflowing
//   value wraps (defined) instead of being undefined. 'TRUE' is kept within
//   0 to 255.
// - A method whose normal or position source cannot be found writes nothing
//   and answers 0 (it would read through a null pointer).
// - A method writes only into a component whose data type holds what it
//   writes (four floats for 'FLOT' and 'FLTS', three floats or more for
//   skinned positions and normals); otherwise it writes nothing and answers
//   0, where it would have written past the component.
// - Skinning checks the weights, palette indices and bones of the current
//   skin against the vertex count before it runs, and writes nothing when
//   they do not cover it.
// - Levels set from a float that is NaN or beyond 32 bits are kept within
//   32 bits (0 for NaN) instead of an undefined conversion.
// - The toon method holds a reference to the draw action it keeps, so that a
//   display made anew before the next set-up cannot leave it a pointer to a
//   draw action that is gone.
// - The toon method's one-pixel move of 'SKN5' and 'TRU5' happens only in
//   the call that has the vertex data, so a pass that is first refused for
//   want of data moves the viewport once, not twice, and the toon sequence
//   always ends where it began.
#pragma once

#include <cstdint>

#include "IZProceduralMethod.h"
#include "ZDrawAction.h"
#include "ZVector3.h"
#include "ZuvObject.h"
#include "ZuvPtr.h"

struct IZResolveZUVShadersAction;
class ZTextureMap;

inline constexpr CLSID CLSID_ZEFManualShading = ZuvGuid("08E50890-71E9-426B-8C9C-FE009F34CCBB");
inline constexpr CLSID CLSID_ZEFNormSkin = ZuvGuid("B618BB1A-7A5D-4F2C-A64C-8EFFBB430B49");
inline constexpr CLSID CLSID_ZEFSkin = ZuvGuid("707F7E90-A8A6-4EC4-9BC7-70323A4CDDB9");
inline constexpr CLSID CLSID_ZEFToonCalc = ZuvGuid("45CFC5B8-2F08-472F-9656-43D1D6784A02");

// The manual shading and the toon value answer one and the same interface
// id, each with its own operations: a caller knows which class it made.
inline constexpr IID IID_IZEFManualShading = ZuvGuid("712C02DC-8DE7-41E2-9F6A-08F94C596038");
inline constexpr IID IID_IZEFToonCalc = IID_IZEFManualShading;
inline constexpr IID IID_IZEFNormSkin = ZuvGuid("FE79E050-76DB-4770-8BD3-0EE9B0E8474D");
inline constexpr IID IID_IZEFSkin = ZuvGuid("A05ED7C3-EC2E-42EE-9879-7829A732FD25");

// A four-character code, first character in the high byte.
constexpr uint32_t ZEFCode(const char (&code)[5]) {
  return uint32_t(uint8_t(code[0])) << 24 | uint32_t(uint8_t(code[1])) << 16 |
         uint32_t(uint8_t(code[2])) << 8 | uint32_t(uint8_t(code[3]));
}

// The draw-action parameters and their values.
inline constexpr uint32_t kZEFSkinParameter = ZEFCode("SKIN");
inline constexpr uint32_t kZEFLightParameter = ZEFCode("LITE");
inline constexpr uint32_t kZEFToonParameter = ZEFCode("TOON");
inline constexpr uint32_t kZEFToonTexture = ZEFCode("TLGT");

struct IZEFSkin : public IZProceduralMethod {
  // Registers "SKINFUNC" with the resolve action; 0.
  virtual HRESULT Setup(IZResolveZUVShadersAction* resolve) = 0;
  virtual ZuvClass* GetClass() = 0;

 protected:
  ~IZEFSkin() = default;
};

struct IZEFNormSkin : public IZProceduralMethod {
  // Registers "NORMSKINFUNC" with the resolve action; 0.
  virtual HRESULT Setup(IZResolveZUVShadersAction* resolve) = 0;
  virtual ZuvClass* GetClass() = 0;

 protected:
  ~IZEFNormSkin() = default;
};

struct IZEFManualShading : public IZProceduralMethod {
  // Registers "MANUALSHADING"; copies the direction when it is given; the
  // levels are the values x 255 truncated toward zero. The draw action is
  // not used. 0.
  virtual HRESULT Setup(IZResolveZUVShadersAction* resolve, IZDrawAction* draw,
                        const ZVector3* direction, float ambient, float full) = 0;
  // Copies the direction when it is given (not normalised); 0.
  virtual HRESULT SetLightDirection(const ZVector3* direction) = 0;
  // Store value x 255 truncated toward zero; 0.
  virtual HRESULT SetFullLevel(float level) = 0;
  virtual HRESULT SetAmbientLevel(float level) = 0;
  virtual ZuvClass* GetClass() = 0;

 protected:
  ~IZEFManualShading() = default;
};

struct IZEFToonCalc : public IZProceduralMethod {
  // Registers "TOONCALC"; copies the direction when it is given; sets the
  // draw action's parameter 'TLGT' to the shading texture map's ApiHandle
  // (the device texture the draw action made for it) and keeps the draw
  // action, whose context's viewport the moves change. 0.
  virtual HRESULT Setup(IZResolveZUVShadersAction* resolve, IZDrawAction* draw,
                        ZTextureMap* shadingTexture, const ZVector3* direction) = 0;
  virtual HRESULT SetLightDirection(const ZVector3* direction) = 0;
  virtual ZuvClass* GetClass() = 0;

 protected:
  ~IZEFToonCalc() = default;
};

// Skinned positions: 'SKIN' = 'VRTX', 'VXN1' or 'VXNR'. The positions come
// from the stream 'MESH' (three-float destinations) or 'POS4' (four floats),
// component 'POSN'; without the first, "Bleh!" goes to the error stream and
// 'POS4' is taken. The shape is drawn under an identity view transform.
class ZEFSkin final : public ZuvObjectRootBase, public IZEFSkin {
  ZUV_DECLARE_CLASS(ZEFSkin)

 public:
  HRESULT Evaluate(IZDrawAction* action, ZProceduralComponent* component) override;
  HRESULT Setup(IZResolveZUVShadersAction* resolve) override;
  ZuvClass* GetClass() override { return &c_class; }

 private:
  ZEFSkin() = default;
  ~ZEFSkin() = default;
};

// Skinned normals from the system component 'SNRM': 'SKIN' = 'NRML', 'VXN1'
// (answers 1) or 'VXNR'.
class ZEFNormSkin final : public ZuvObjectRootBase, public IZEFNormSkin {
  ZUV_DECLARE_CLASS(ZEFNormSkin)

 public:
  HRESULT Evaluate(IZDrawAction* action, ZProceduralComponent* component) override;
  HRESULT Setup(IZResolveZUVShadersAction* resolve) override;
  ZuvClass* GetClass() override { return &c_class; }

 private:
  ZEFNormSkin() = default;
  ~ZEFNormSkin() = default;
};

// A grey lighting value g between the ambient and the full level by
// t = normal . direction:
//   'FLOT'  normals 'SNRM', direction turned by the saved view; four floats
//           (g, g, g, 1); answers 1
//   'TRUE'  as 'FLOT' but one byte value in all four bytes, rounded half to
//           even, within 0 to 255
//   'FLTS'  normals 'HNRM', the plain direction; as 'FLOT'
//   'SKND'  normals 'HNRM', the plain direction; bytes as 'TRUE', but t is
//           not limited to 1 and the value not capped
class ZEFManualShading final : public ZuvObjectRootBase, public IZEFManualShading {
  ZUV_DECLARE_CLASS(ZEFManualShading)

 public:
  HRESULT Evaluate(IZDrawAction* action, ZProceduralComponent* component) override;
  HRESULT Setup(IZResolveZUVShadersAction* resolve, IZDrawAction* draw, const ZVector3* direction,
                float ambient, float full) override;
  HRESULT SetLightDirection(const ZVector3* direction) override;
  HRESULT SetFullLevel(float level) override;
  HRESULT SetAmbientLevel(float level) override;
  ZuvClass* GetClass() override { return &c_class; }

  const ZVector3& GetLightDirection() const { return m_direction; }
  int32_t GetAmbientLevel() const { return m_ambientLevel; }
  int32_t GetFullLevel() const { return m_fullLevel; }

 private:
  ZEFManualShading() = default;
  ~ZEFManualShading() = default;

  ZVector3 m_direction{0.0f, 0.0f, 0.0f};
  int32_t m_ambientLevel = 0;
  int32_t m_fullLevel = 0;
};

// A toon value 0.5 + 0.5 x (normal . direction), one float per vertex:
// 'TRUE' with 'SNRM' and the direction turned by the saved view, 'SKND'
// with 'HNRM' and the plain direction; 'TRU5' and 'SKN5' first move the
// viewport by (0, -1). 'LEFT', 'RGHT', 'UPUP' and 'DOWN' only move the
// viewport of the kept draw action's context by (-1, 0), (+2, 0), (-1, -1)
// and (0, +2) pixels, so that the whole sequence ends where it began.
class ZEFToonCalc final : public ZuvObjectRootBase, public IZEFToonCalc {
  ZUV_DECLARE_CLASS(ZEFToonCalc)

 public:
  HRESULT Evaluate(IZDrawAction* action, ZProceduralComponent* component) override;
  HRESULT Setup(IZResolveZUVShadersAction* resolve, IZDrawAction* draw,
                ZTextureMap* shadingTexture, const ZVector3* direction) override;
  HRESULT SetLightDirection(const ZVector3* direction) override;
  ZuvClass* GetClass() override { return &c_class; }

  const ZVector3& GetLightDirection() const { return m_direction; }
  IZDrawAction* GetDrawAction() const { return m_drawAction.Get(); }

 private:
  ZEFToonCalc() = default;
  ~ZEFToonCalc() = default;

  // Moves the viewport of the kept draw action's context.
  void MoveViewport(int32_t dx, int32_t dy);

  ZVector3 m_direction{0.0f, 0.0f, 0.0f};
  ZuvPtr<IZDrawAction> m_drawAction;
};
