// The library's start-up: the inverse square root table is the one module.
//
// Until the engine's unit and module records are available to this library,
// the table is built when the library loads and freed when it unloads; this
// file is the one place that changes when the "InvSqrt" module registers.
#include "InvSqrtTable.h"

namespace {

struct ZVecLoadHook {
  ZVecLoadHook() { ZVecInitInvSqrtTable(); }
  ~ZVecLoadHook() { ZVecCleanupInvSqrtTable(); }
};

ZVecLoadHook c_loadHook;

}  // namespace
