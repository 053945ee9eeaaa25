// The process-wide default storage, in which ZFile (and so the class
// database, the log file and every loader) resolves file names. The
// application replaces it at start-up with a search path (ZMultiStorage)
// over the directory storage.
#pragma once

#include "IZStream.h"
#include "ZKernApi.h"

// The default storage, without a reference for the caller. When none is
// set it becomes the root directory storage (a new one when none exists).
ZKERN_API IZStorage* ZuvGetDefaultStorage();
// Takes a reference to the new storage (null clears it) and releases the
// old one.
ZKERN_API void ZuvSetDefaultStorage(IZStorage* storage);
