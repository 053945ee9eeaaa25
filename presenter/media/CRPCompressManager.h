// The script object that receives the shading messages and hands them to
// the program's shading table.
#pragma once

#include "CRPObject.h"

enum : int32_t {
  kMsgShadowTableGrey = 250,  // SHADOW_TABLE_GREY mode, percent
  kMsgShadowTableRgb = 251,   // SHADOW_TABLE_RGB (mode, red, green, blue)
};

class CRPCompressManager : public CRPObject {
 public:
  // Kind 30, id 16374, locked and active.
  CRPCompressManager();
  // The two shading messages; every other message is ignored.
  void ReceiveMessage(const CMessageRecord& msg) override;
};
