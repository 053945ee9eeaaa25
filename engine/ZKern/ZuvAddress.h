// The address-validity test of the diagnostics: may `size` bytes at `p` be
// read (and, with forWrite, written) without a fault?
#pragma once

#include <cstdint>

#include "ZKernApi.h"

// False for null, or when any byte of the range lies outside a readable
// (writable) mapping of the process.
ZKERN_API bool ZuvIsValidAddress(const void* p, uint32_t size, bool forWrite);
