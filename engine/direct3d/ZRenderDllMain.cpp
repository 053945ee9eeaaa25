// The library's entry point. This source file is linked last, so that its
// static object is constructed after every other static object of the
// library (the unit and the class records) and destroyed before them.
#include "ZRenderUnit.h"
#include "ZuvEngine.h"

ZUV_IMPLEMENT_DLL_ENTRY_POINT(g_ZRenderUnit)
