// The library's entry point. This source file is linked last, so that its
// static object is constructed after every other static object of the
// library (class records, modules, arenas) and destroyed before them.
#include "ZKernUnit.h"
#include "ZuvEngine.h"

ZUV_IMPLEMENT_DLL_ENTRY_POINT(g_ZKernUnit)
