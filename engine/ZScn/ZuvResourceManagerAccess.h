// The resource-manager singleton as the scene library's own code reaches
// it: the object manager's instance under CLSID_ZResourceManager, asked for
// IZResourceManager.
#pragma once

#include "IZResourceManager.h"

// The resource manager with one reference for the caller, or null when no
// object manager exists or nothing under that class id answers the
// interface.
IZResourceManager* ZuvGetResourceManager();
