/*
 * Registers ZBrowseManager as the kernel unit's singleton for IZBrowseManager and defines its
 * eleven methods with bodies that ignore every argument and touch no member.
 */
#include "ZBrowseManager.h"

#include "ZKernUnit.h"

ZUV_IMPLEMENT_SINGLETON_CLASS(ZBrowseManager, ZBrowseManager, CLSID_ZBrowseManager, g_ZKernUnit,
                              nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZBrowseManager)
  ZUV_INTERFACE_ENTRY(IZBrowseManager)
ZUV_END_INTERFACE_MAP()

HRESULT ZBrowseManager::RegisterRoot(const char*) { return S_OK; }
HRESULT ZBrowseManager::UnregisterRoot(const char*) { return S_OK; }
HRESULT ZBrowseManager::RegisterObject(IUnknown*) { return S_OK; }
HRESULT ZBrowseManager::UnregisterObject(IUnknown*) { return S_OK; }
HRESULT ZBrowseManager::RegisterInterfacePage(const char*, const char*, REFIID) { return S_OK; }
HRESULT ZBrowseManager::UnregisterInterfacePage(const char*, const char*) { return S_OK; }
HRESULT ZBrowseManager::Start(uint32_t) { return S_OK; }
// Callers can check this result to learn that no page was produced; out is left untouched.
HRESULT ZBrowseManager::HandleRequest(const char*, IZStream*) { return E_FAIL; }
HRESULT ZBrowseManager::Poll() { return S_OK; }
HRESULT ZBrowseManager::Stop() { return S_OK; }
HRESULT ZBrowseManager::Reset() { return S_OK; }
