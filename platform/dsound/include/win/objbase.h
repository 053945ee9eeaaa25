// The COM entry points the system calls: initialisation counting and object
// creation by class id. Classes are registered by the platform libraries that
// implement them (DirectSound here, DirectMusic in its own library) when they
// load; tests may put their own factory in front of a class.
#pragma once

#include <functional>

#include "win/types.h"

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr DWORD CLSCTX_INPROC = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER;
constexpr DWORD CLSCTX_ALL = 0x17;

constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0u);

// COM keeps one process-wide count here: the first CoInitialize answers S_OK,
// later ones S_FALSE; each successful call is undone by one CoUninitialize.
HRESULT CoInitialize(LPVOID reserved);
void CoUninitialize();

// Creates an object of a registered class and asks it for `riid`. Answers
// CO_E_NOTINITIALIZED before CoInitialize, CLASS_E_NOAGGREGATION for an outer
// object, REGDB_E_CLASSNOTREG for an unknown class or a context without an
// in-process server, and the object's own QueryInterface result otherwise.
HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN outer, DWORD clsContext, REFIID riid,
                         LPVOID* ppv);

// Makes one object of a class and hands out `riid` on it (one reference).
using ZwinComFactory = std::function<HRESULT(REFIID riid, void** ppv)>;

// Registers the factory of a class; a library calls it while it loads.
void ZwinRegisterComClass(REFCLSID rclsid, ZwinComFactory factory);

// Puts a factory in front of the registered one (a test double); an empty
// factory removes the override. Overrides are process-wide.
void ZwinOverrideComClass(REFCLSID rclsid, ZwinComFactory factory);

// The current initialisation count (for tests).
LONG ZwinComInitCount();
