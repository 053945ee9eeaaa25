// System services of the platform layer: processes, the single instance and
// the script hand-over, the registry, ini files, the shell, drives and safe
// file operations.
#pragma once

#include "win/sysconfig.h"
#include "win/drives.h"
#include "win/files.h"
#include "win/instance.h"
#include "win/process.h"
#include "win/profile.h"
#include "win/registry.h"
#include "win/shell.h"
