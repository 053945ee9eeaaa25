// ZResolveZUVShadersAction: the platform-neutral shader-resolution action.
// Its method table binds two handlers, exported so that a renderer's own
// resolve action (which derives from this class and adds the effect
// loading, technique validation and device resources) can bind them too:
//
//   ZDataStream  ZuvResolveZUVShadersDataStream: matches the stream with the
//                first declarator of its code: component labels, components
//                cloned from other streams ("Z_CLONE" sources), procedural
//                methods bound to components, the resolved declarator
//   ZStreamSet   ZuvResolveZUVShadersStreamSet: prunes the set to the
//                required streams (mask bit 8), creates the declared streams
//                it lacks (bit 1) and drops the TEMP streams (bit 4)
//
// Every other container class keeps the default traversal of the scene
// library, so a shape reaches its shader and geometry, and a geometry set
// its stream set. The declarator list and the required-streams list are
// the working state of a resolve; this class leaves both empty, the
// renderer's resolve action fills them from each custom shader.
//
// Change from the original behaviour: a clone between two components of
// the same data type in different registers (different Format tokens) is
// copied through the type converter, which copies a type onto itself; the
// original asks for a conversion function of the pair, finds none and
// leaves the component unfilled.
#pragma once

#include <cstdint>
#include <vector>

#include "IZResolveZUVShadersAction.h"
#include "ZDataStreamDeclarator.h"
#include "ZFxApi.h"
#include "ZMethodRegistry.h"
#include "ZStreamSet.h"
#include "ZuvPtr.h"

class ZFX_API ZResolveZUVShadersAction : public ZAction, public IZResolveZUVShadersAction {
  ZUV_DECLARE_ACTION_CLASS(ZResolveZUVShadersAction)

  // IZTypedObject and IZAction, as ZAction has them, except that option
  // bits are taken modulo 32.
  HRESULT Write(IZObjectOutputStream* stream) override;
  HRESULT Read(IZObjectInputStream* stream) override;
  HRESULT Apply(ZContainer* container) override;
  // Fetches the resource-manager singleton when none is set (and one is
  // registered). 0.
  HRESULT PreApply(ZContainer* container) override;
  HRESULT PostApply(ZContainer* container) override;
  HRESULT SetOption(uint32_t bit, bool on) override;
  bool TestOption(uint32_t bit) override;

  // IZResolveZUVShadersAction.
  HRESULT SetContext(IUnknown* context) override;
  IUnknown* GetContext() override { return m_pContext; }
  HRESULT SetResourceManager(IZResourceManager* manager) override;
  HRESULT RegisterMethod(const ZString& name, IZProceduralMethod* method) override;
  HRESULT SetEffectDirectory(const ZString& directory) override;
  ZString GetEffectDirectory() override { return m_EffectDirectory; }
  HRESULT SetResolveMask(uint32_t mask) override;
  uint32_t GetResolveMask() override { return m_ResolveMask; }
  HRESULT SetAttributeOptimiser(IUnknown* optimiser) override;

  // --- The working state of a resolve (for the handlers and derived actions).

  IZResourceManager* GetResourceManager() const { return m_pResourceManager; }
  IUnknown* GetAttributeOptimiser() const { return m_pAttributeOptimiser; }
  ZMethodRegistry* GetMethodRegistry() const { return m_pMethodRegistry.Get(); }
  // The registered method of that name (first registration, case-sensitive),
  // or null.
  IZProceduralMethod* FindMethod(const ZString& name) const;

  // The declarators of the custom shader being resolved (references held).
  void SetDeclarators(ZDataStreamDeclarator* const* declarators, uint32_t count);
  void ClearDeclarators() { m_Declarators.clear(); }
  uint32_t GetDeclaratorCount() const { return static_cast<uint32_t>(m_Declarators.size()); }
  ZDataStreamDeclarator* GetDeclarator(uint32_t i) const {
    return i < m_Declarators.size() ? m_Declarators[i].Get() : nullptr;
  }
  // The first declarator with that code, or null.
  ZDataStreamDeclarator* FindDeclarator(uint32_t fourCC) const;

  // The codes of the streams the effect requires (duplicates allowed).
  void ClearRequiredStreams() { m_RequiredStreams.clear(); }
  void AddRequiredStream(uint32_t fourCC) { m_RequiredStreams.push_back(fourCC); }
  bool IsRequiredStream(uint32_t fourCC) const;
  const std::vector<uint32_t>& GetRequiredStreams() const { return m_RequiredStreams; }

  // The stream set being resolved (during a stream-set resolution only; its
  // owner holds it meanwhile).
  ZStreamSet* GetCurrentStreamSet() const { return m_pCurrentStreamSet; }
  void SetCurrentStreamSet(ZStreamSet* set) { m_pCurrentStreamSet = set; }

 protected:
  // Context, manager and optimiser null, effect directory empty, resolve
  // mask 7, a new method registry.
  ZResolveZUVShadersAction();
  ~ZResolveZUVShadersAction() override;

  IUnknown* m_pContext = nullptr;
  IZResourceManager* m_pResourceManager = nullptr;
  ZString m_EffectDirectory;
  uint32_t m_ResolveMask = kResolveCreateStreams | kResolveLoadEffect | kResolveDropTempStreams;
  std::vector<ZuvPtr<ZDataStreamDeclarator>> m_Declarators;
  ZuvPtr<ZMethodRegistry> m_pMethodRegistry;
  IUnknown* m_pAttributeOptimiser = nullptr;
  std::vector<uint32_t> m_RequiredStreams;
  ZStreamSet* m_pCurrentStreamSet = nullptr;
};

// The two handlers (action state, container); 0.
ZFX_API HRESULT ZuvResolveZUVShadersDataStream(ZActionBase* action, ZContainer* container);
ZFX_API HRESULT ZuvResolveZUVShadersStreamSet(ZActionBase* action, ZContainer* container);

// A new stream (reference count 0) as a declarator describes it: a vertex
// stream for Type 1, else a system stream, with the declarator's code,
// stride, masks, bounds offset, FVF, component codes and offsets, and room
// for `vertexCount` vertices. Null when that room would exceed 4 GiB.
ZFX_API ZDataStream* ZuvCreateDeclaredStream(const ZDataStreamDeclarator* declarator,
                                             uint32_t vertexCount);
