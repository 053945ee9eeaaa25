// The library's entry point. This source file is linked last, so that its
// static object is constructed after every other static object of the
// library (the unit, the class records and the method rows) and destroyed
// before them.
#include "ZProcUnit.h"
#include "ZuvEngine.h"

ZUV_IMPLEMENT_DLL_ENTRY_POINT(g_ZProcUnit)
