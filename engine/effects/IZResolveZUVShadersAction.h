// IZResolveZUVShadersAction: the shader-resolution action as its users see
// it. Resolution turns a scene whose shaders name effects into one that can
// be drawn: every data stream is matched with its effect's stream
// declarator, and every stream set is pruned to the streams the effect needs
// and completed with the declared streams it lacks. The resolve mask
// chooses the steps (kResolve* below).
#pragma once

#include <cstdint>

#include "ZAction.h"
#include "ZString.h"
#include "ZuvGuid.h"
#include "win/types.h"

struct IZProceduralMethod;
struct IZResourceManager;

inline constexpr CLSID CLSID_ZResolveZUVShadersAction =
    ZuvGuid("94FFD172-BD42-4427-AEBA-67404D71C526");
inline constexpr IID IID_IZResolveZUVShadersAction =
    ZuvGuid("11AF7FF4-BF75-4096-AE0B-EA511F53007C");

// The resolve mask's steps.
enum : uint32_t {
  kResolveCreateStreams = 1,    // create the declared streams a stream set lacks
  kResolveLoadEffect = 2,       // load the effect file of a shader without techniques
  kResolveDropTempStreams = 4,  // never create, and finally remove, system streams named TEMP
  kResolvePruneStreams = 8,     // remove the streams nothing requires, resolve the others
  kResolveIndexBuffers = 16,    // create index buffers
};

// The code of the scratch system streams.
inline constexpr uint32_t kTempStreamFourCC = 0x54454D50;  // "TEMP"

struct IZResolveZUVShadersAction : public IZAction {
  // The context (held, not used by the platform-neutral action).
  virtual HRESULT SetContext(IUnknown* context) = 0;
  // Without a reference.
  virtual IUnknown* GetContext() = 0;
  // Takes a reference to the new manager and releases the old one.
  virtual HRESULT SetResourceManager(IZResourceManager* manager) = 0;
  // Adds a named procedural method (with a reference); the first method
  // registered under a name is the one found.
  virtual HRESULT RegisterMethod(const ZString& name, IZProceduralMethod* method) = 0;
  // The prefix of effect-file paths, used as set (it ends with a separator).
  virtual HRESULT SetEffectDirectory(const ZString& directory) = 0;
  virtual ZString GetEffectDirectory() = 0;
  virtual HRESULT SetResolveMask(uint32_t mask) = 0;
  virtual uint32_t GetResolveMask() = 0;
  // The attribute optimiser handed to the effect-file parser (held).
  virtual HRESULT SetAttributeOptimiser(IUnknown* optimiser) = 0;

 protected:
  ~IZResolveZUVShadersAction() = default;
};
