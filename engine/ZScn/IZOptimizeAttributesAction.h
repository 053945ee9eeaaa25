// The optimize-attributes action as its users call it: the effect-file
// parser and the game create it by class id and apply it to graphs they
// have built or loaded (ZOptimizeAttributesAction.h).
#pragma once

#include "ZAction.h"

inline constexpr CLSID CLSID_ZOptimizeAttributesAction =
    ZuvGuid("0A903028-CB3E-4FF9-ABFB-BE2B24DE56EE");
inline constexpr IID IID_IZOptimizeAttributesAction =
    ZuvGuid("C1358925-66DB-4FAD-9639-A6C0E95C5B9D");

struct IZOptimizeAttributesAction : public IZAction {
  // Keeps a reference to the object (the walk does not use it); 0.
  virtual HRESULT SetContext(IUnknown* context) = 0;
  // The object, no reference added.
  virtual IUnknown* GetContext() = 0;
  // Non-zero (its low byte): every attribute visited is marked shared and
  // shared; 0: only attributes that carry the shared mark are. 0.
  virtual HRESULT SetShareAll(uint32_t flag) = 0;
  // Attributes of the class or a class derived from it are removed. 0.
  virtual HRESULT AddPruneClass(ZuvClass* record) = 0;
  // Attributes equal to the container are removed (one reference taken).
  // E_INVALIDARG for null; else 0.
  virtual HRESULT AddPruneInstance(ZContainer* instance) = 0;
  // Keeps a reference to a second object, also unused by the walk; 0.
  virtual HRESULT SetAuxiliaryContext(IUnknown* context) = 0;

 protected:
  ~IZOptimizeAttributesAction() = default;
};
