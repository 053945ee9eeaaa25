// The scene library's actions answer an interface of their own derived from
// IZAction (IZCloneAction, IZSearchAction, ...). Such an interface brings a
// second IZAction base whose operations the action class must override
// again; these lines hand them to ZAction. An action that has its own
// PreApply, PostApply or Apply declares those itself and uses the line
// without them.
#pragma once

#include "ZAction.h"

// GetClass comes with ZUV_DECLARE_ACTION_CLASS.
#define ZSCN_ACTION_OPERATIONS_OF_ZACTION()                                                    \
  HRESULT Write(IZObjectOutputStream* stream) override { return ZAction::Write(stream); }      \
  HRESULT Read(IZObjectInputStream* stream) override { return ZAction::Read(stream); }         \
  HRESULT SetOption(uint32_t bit, bool on) override { return ZAction::SetOption(bit, on); }    \
  bool TestOption(uint32_t bit) override { return ZAction::TestOption(bit); }

#define ZSCN_ACTION_APPLY_OF_ZACTION() \
  HRESULT Apply(ZContainer* container) override { return ZAction::Apply(container); }
