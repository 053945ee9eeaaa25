/*
 * Holds the class registration and the do-nothing base implementation of procedural methods;
 * Evaluate always answers E_NOTIMPL, so working methods must override it.
 */
#include "ZProceduralMethod.h"

#include "ZFxUnit.h"

ZUV_IMPLEMENT_CLASS(ZProceduralMethod, ZProceduralMethod, CLSID_ZProceduralMethod, g_ZFxUnit,
                    kComponentCategoryClass, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZProceduralMethod)
  ZUV_INTERFACE_ENTRY(IZProceduralMethod)
ZUV_END_INTERFACE_MAP()

ZProceduralMethod::~ZProceduralMethod() = default;

HRESULT ZProceduralMethod::Evaluate(IZDrawAction*, ZProceduralComponent*) { return E_NOTIMPL; }

ZuvClass* ZProceduralMethod::GetClass() { return &c_class; }
