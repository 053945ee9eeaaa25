// ZOutputStreamAction<I>: what the tool actions that write text to an output
// stream share (the print, graph-description and verify actions): the
// stream, held with a reference from SetOutputStream until it is replaced or
// the action goes, and ZAction's operations on the action's own interface I
// (which declares SetOutputStream and GetOutputStream after IZAction's).
// Each action still has its own class record, whose parent is ZAction.
#pragma once

#include "IZStream.h"
#include "ZScnActionOperations.h"
#include "ZuvPtr.h"

template <class I>
class ZOutputStreamAction : public ZAction, public I {
 public:
  ZSCN_ACTION_OPERATIONS_OF_ZACTION()
  ZSCN_ACTION_APPLY_OF_ZACTION()
  HRESULT PostApply(ZContainer*) override { return S_OK; }

  // AddRef the new stream, Release the old; 0. Null: nothing is written.
  HRESULT SetOutputStream(IZSequentialStream* stream) override {
    m_output = stream;
    return S_OK;
  }
  // The stream, without a reference.
  IZSequentialStream* GetOutputStream() override { return m_output; }

 protected:
  ZOutputStreamAction() = default;
  ~ZOutputStreamAction() override = default;

  ZuvPtr<IZSequentialStream> m_output;
};
