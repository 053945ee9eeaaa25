// IZD3DCompileAction: the compile pass of the Direct3D renderer, in which
// geometry would be turned into device resources ahead of drawing. It walks
// groups and shapes and hands each shape's geometry to a step that, in this
// renderer, changes nothing:
//
//   IZD3DCompileAction* compile = nullptr;
//   ZuvGetZuvmo()->CreateInstance(CLSID_ZD3DCompileAction, IID_IZD3DCompileAction,
//                                 reinterpret_cast<void**>(&compile));
//   compile->SetDrawAction(draw);
//   compile->Apply(root);                 // 0, the graph unchanged
//
// The object answers IZAction as well. This header only declares
// interfaces: code that includes it does not link against ZRenderDLL.
#pragma once

#include <cstdint>

#include "ZAction.h"
#include "ZuvGuid.h"

struct IZDrawAction;

inline constexpr CLSID CLSID_ZD3DCompileAction = ZuvGuid("8F5E1608-43FC-47D7-B97D-E6B9963544DB");
inline constexpr IID IID_IZD3DCompileAction = ZuvGuid("46739894-69FA-43CD-9E40-AD1A021D9723");

struct IZD3DCompileAction : public IZAction {
  // The setters of interfaces take a reference to the new object and
  // release the old one; the getters add none. Every setter answers 0.
  virtual HRESULT SetContext(IUnknown* context) = 0;
  virtual IUnknown* GetContext() = 0;
  // While the enable byte is 0 shapes are passed over (1 at creation).
  virtual HRESULT SetCompileEnabled(uint8_t enabled) = 0;
  virtual uint8_t GetCompileEnabled() = 0;
  // A byte kept for the caller (0 at creation); the pass does not read it.
  virtual HRESULT SetCompileFlag(uint8_t flag) = 0;
  virtual uint8_t GetCompileFlag() = 0;
  virtual HRESULT SetDrawAction(IZDrawAction* drawAction) = 0;
  virtual IZDrawAction* GetDrawAction() = 0;

 protected:
  ~IZD3DCompileAction() = default;
};
