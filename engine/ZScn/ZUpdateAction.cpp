#include "ZUpdateAction.h"

#include "ZCore.h"

ZUV_IMPLEMENT_ACTION_RECORD(ZUpdateAction, ZAction, CLSID_ZUpdateAction, g_ZScnUnit, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZUpdateAction)
  ZUV_INTERFACE_ENTRY(IZUpdateAction)
  ZUV_CHAIN_INTERFACE_MAP(ZAction)
ZUV_END_INTERFACE_MAP()

// Every entry becomes a no-op by propagation from the root class; the
// transform rows of the default traversal, kept by derived actions, stay.
ZUV_BEGIN_ACTION_METHODS(ZUpdateAction, CLSID_ZUpdateAction)
  ZUV_ACTION_METHOD(CLSID_ZContainer, ZuvActionContinue, 1)
  ZUV_ACTION_METHOD(CLSID_ZCore, ZuvActionContinue, 1)
ZUV_END_ACTION_METHODS(ZUpdateAction)

ZUpdateAction::~ZUpdateAction() = default;
