// ZCalculateMipMapsAction: gives every image it reaches a full chain of mip
// levels, down to 1 x 1. Level 0 stays as it is; each further level is the
// one above it reduced by the image scaler (ZuvScaleImage: a 2 x 2 box
// average where both sides halve, the cubic filter where one side is
// already 1). The walk goes from shapes to their shaders only, never to
// their geometry. An image that already has the right number of levels is
// left alone unless the force flag (the low byte of the flags) is set.
//
// The customize-textures action makes one and applies it to the texture
// maps it visits when mip-map generation is on.
//
// Changes from the plain description of this action:
//  - The new chain is built in a buffer of its own and written to the image
//    only once every level has been made: laying the image out again does
//    not keep its texels, and an image whose format the scaler refuses
//    (A8, P8, P4, the console formats, 16-bit levels that are not an exact
//    2:1 reduction) must stay exactly as it was. Such an image gets a
//    warning.
//  - An image of width or height 0 has nothing to reduce and is left alone.
#pragma once

#include "ZScnApi.h"
#include "ZScnSettingsAction.h"

class ZImage;

inline constexpr CLSID CLSID_ZCalculateMipMapsAction =
    ZuvGuid("449A72EA-7187-4993-B9BD-B7607D1350ED");
inline constexpr IID IID_IZCalculateMipMapsAction = ZuvGuid("764EE210-5649-4E80-AAF5-DB02FD72942C");

struct IZCalculateMipMapsAction : public IZAction {
  // Keeps a reference to the object (the walk does not use it); 0.
  virtual HRESULT SetContext(IUnknown* context) = 0;
  // The object, no reference added.
  virtual IUnknown* GetContext() = 0;
  // The low byte is the force flag: rebuild chains that already have the
  // right number of levels. 0.
  virtual HRESULT SetFlags(uint32_t flags) = 0;
  // The low byte of the flags.
  virtual uint32_t GetFlags() = 0;

 protected:
  ~IZCalculateMipMapsAction() = default;
};

class ZSCN_API ZCalculateMipMapsAction
    : public ZScnSettingsAction<IZCalculateMipMapsAction> {
  ZUV_DECLARE_ACTION_CLASS(ZCalculateMipMapsAction)
  uint32_t GetFlags() override { return m_flags & 0xFFu; }

  // The chain of one image (see above); 0.
  HRESULT CalculateMipMaps(ZImage* image);

 protected:
  ZCalculateMipMapsAction() : ZScnSettingsAction(0) {}
  ~ZCalculateMipMapsAction() override;
};

// Dispatches the shape's Shader only; 0.
ZSCN_API HRESULT ZuvCalculateMipMapsShape(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvCalculateMipMapsImage(ZActionBase* action, ZContainer* container);

// The number of bits needed to write the value: 0 for 0, 1 for 1, 9 for 256
// and for 300. The length of a full mip chain of an image of that size.
ZSCN_API uint32_t ZuvMipLevelCount(uint32_t size);
