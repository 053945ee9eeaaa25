// ZAnimInstance: binds the channels of one clip library to the containers of
// one scene graph and writes the library's clips into them. Every clip has a
// state (weight, time offset and scale); Evaluate computes, for each clip
// with a nonzero weight, its curves at the clip's local time
// (scale x instance time + offset), adds the weighted values per channel and
// writes the sums into the bound fields. Weights are not normalised here
// (ZAnimScheduler keeps them adding up to 1).
//
//   instance->SetClipLibrary(library);
//   instance->Bind(group);                // finds every channel's node
//   instance->SetWeight(0, 1.0f);
//   instance->SetTime(0.5f);
//   instance->Evaluate();
//
// Bind resolves a channel's path ("Body|Arm") in two searches: the first
// name anywhere below the root, then the whole path from the node found.
// The target is that node, or its group's Core when the channel says so;
// the field is the target class's flattened field of the channel's index.
// Only channels that some clip with a nonzero weight animates are written;
// consecutive channels of one target and field go out in one
// set-from-floats call whose mask holds their components.
//
// Instances are never archived: Write and Read answer E_NOTIMPL. The
// instance holds its library, its root and every binding's target;
// GetClipLibrary and GetRoot add no reference.
//
// Deliberate rules, each guarding against a fault:
//  - A failed Bind leaves the instance as it was: no half-made bindings with empty targets.
//  - Evaluate fails and writes nothing until a Bind has succeeded.
//  - Bind refuses a field past the class's fields, a component from 32 on and a missing Core.
//  - SetClipLibrary drops the bindings, which belong to the old library's channels.
//  - SetWeight and SetClipTime refuse a clip the library does not have (E_INVALIDARG).
//  - Evaluate looks each curve up again, never reading one the library has moved or freed.
#pragma once

#include <cstdint>
#include <vector>

#include "IZTypedObject.h"
#include "ZAnimClipLibrary.h"
#include "ZAnimCurveEvaluator.h"
#include "ZContainer.h"
#include "ZScnApi.h"
#include "ZSearchAction.h"
#include "ZuvObject.h"
#include "ZuvPtr.h"

class ZFieldDescriptor;

inline constexpr CLSID CLSID_ZAnimInstance = ZuvGuid("D2049281-6CDC-4A5D-B381-00FBFAE67494");
inline constexpr IID IID_IZAnimInstance = ZuvGuid("714D905E-BDB7-4C0D-B7DE-D1E9E46292BA");

// A clip's local time is scale x instance time + offset.
struct ZAnimClipState {
  float weight = 0;
  float offset = 0;
  float scale = 1;
};

// Where one channel's value goes.
struct ZAnimBinding {
  ZuvPtr<ZContainer> target;
  uint8_t fieldIndex = 0;
  uint8_t component = 0;  // below 32
  const ZFieldDescriptor* descriptor = nullptr;
};

struct IZAnimInstance : public IZTypedObject {
  // Takes a reference to the library (releasing the old one), sizes the
  // clip states (new ones weight 0, offset 0, scale 1) and the curve
  // evaluators to it and drops the bindings: Bind must run again. 0.
  virtual HRESULT SetClipLibrary(ZAnimClipLibrary* library) = 0;
  // No reference added.
  virtual ZAnimClipLibrary* GetClipLibrary() = 0;
  // The search action Bind uses, held (null: Bind creates one by class
  // id). 0.
  virtual HRESULT SetSearchAction(IZSearchAction* action) = 0;
  // Binds every channel of the library to the graph below root and holds
  // root. 0; E_FAIL without a library or root, or after an error line for a
  // channel that cannot be bound, and the instance stays as it was.
  virtual HRESULT Bind(ZContainer* root) = 0;
  // Blends the weighted clips at their local times and writes the bound
  // fields. 0; E_FAIL (nothing written) before a successful Bind of at
  // least one channel.
  virtual HRESULT Evaluate() = 0;
  virtual HRESULT SetTime(float seconds) = 0;
  virtual float GetTime() = 0;
  // The clip's state, or null for a clip the library does not have.
  virtual ZAnimClipState* GetClipState(uint32_t clip) = 0;
  // 0, or E_INVALIDARG for a clip the library does not have.
  virtual HRESULT SetWeight(uint32_t clip, float weight) = 0;
  // The clip's local time becomes scale x time + offset. 0, or
  // E_INVALIDARG for a clip the library does not have.
  virtual HRESULT SetClipTime(uint32_t clip, float offset, float scale) = 0;
  // The bound root, no reference added.
  virtual ZContainer* GetRoot() = 0;

 protected:
  ~IZAnimInstance() = default;
};

class ZSCN_API ZAnimInstance final : public ZuvObjectRootBase, public IZAnimInstance {
  ZUV_DECLARE_CLASS(ZAnimInstance)

  ZuvClass* GetClass() override { return &c_class; }
  HRESULT Write(IZObjectOutputStream* stream) override;
  HRESULT Read(IZObjectInputStream* stream) override;

  HRESULT SetClipLibrary(ZAnimClipLibrary* library) override;
  ZAnimClipLibrary* GetClipLibrary() override { return m_library; }
  HRESULT SetSearchAction(IZSearchAction* action) override;
  HRESULT Bind(ZContainer* root) override;
  HRESULT Evaluate() override;
  HRESULT SetTime(float seconds) override;
  float GetTime() override { return m_time; }
  ZAnimClipState* GetClipState(uint32_t clip) override;
  HRESULT SetWeight(uint32_t clip, float weight) override;
  HRESULT SetClipTime(uint32_t clip, float offset, float scale) override;
  ZContainer* GetRoot() override { return m_root; }

  // One binding per channel after a successful Bind, else none.
  const std::vector<ZAnimBinding>& GetBindings() const { return m_bindings; }

 private:
  ZAnimInstance() = default;
  ~ZAnimInstance();

  // Resolves channel k below root into *binding; E_FAIL after an error
  // line.
  HRESULT BindChannel(uint32_t k, ZContainer* root, ZAnimBinding* binding);
  void RebuildMask();
  // Writes the channel values into the bound fields, one call per run of
  // bindings of one target and field.
  void Apply();

  float m_time = 0;
  std::vector<float> m_values;  // one per bound channel
  std::vector<ZAnimClipState> m_clipStates;
  std::vector<ZAnimBinding> m_bindings;
  ZuvPtr<ZAnimClipLibrary> m_library;
  ZuvPtr<IZSearchAction> m_searchAction;
  std::vector<std::vector<ZAnimCurveEvaluator>> m_evaluators;  // [clip][channel]
  // Bit k: some clip with a nonzero weight animates channel k.
  std::vector<uint32_t> m_animatedMask;
  uint8_t m_maskDirty = 1;
  ZuvPtr<ZContainer> m_root;
};
