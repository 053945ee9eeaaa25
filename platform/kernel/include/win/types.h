// Scalar types, result codes, GUIDs and IUnknown as the system's code expects
// them from its 32-bit Windows platform. A Windows long is 32 bits: every
// `long` of the system's interfaces is int32_t here, every DWORD uint32_t.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

using BOOL = int32_t;
using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using LONG = int32_t;
using ULONG = uint32_t;
using INT = int32_t;
using UINT = uint32_t;
using SHORT = int16_t;
using USHORT = uint16_t;
using CHAR = char;
using UCHAR = unsigned char;
using WCHAR = char16_t;
using FLOAT = float;
using LONGLONG = int64_t;
using ULONGLONG = uint64_t;
using DWORDLONG = uint64_t;
using HRESULT = int32_t;
using SIZE_T = size_t;
using INT_PTR = intptr_t;
using UINT_PTR = uintptr_t;
using LONG_PTR = intptr_t;
using ULONG_PTR = uintptr_t;
using DWORD_PTR = uintptr_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using ATOM = uint16_t;

using LPVOID = void*;
using LPCVOID = const void*;
using PVOID = void*;
using LPSTR = char*;
using LPCSTR = const char*;
using LPWSTR = char16_t*;
using LPCWSTR = const char16_t*;
using LPBYTE = BYTE*;
using LPDWORD = DWORD*;
using LPLONG = LONG*;

// Opaque handle types: distinct pointer types as on the target platform.
#define ZWIN_DECLARE_HANDLE(name) struct name##__; using name = name##__*
// Each handle type is a pointer to its own incomplete struct, so an HWND cannot be passed where an
// HDC is expected without a cast. Any of them still converts implicitly to the untyped HANDLE
// (void*) below.
ZWIN_DECLARE_HANDLE(HWND);
ZWIN_DECLARE_HANDLE(HINSTANCE);
ZWIN_DECLARE_HANDLE(HDC);
ZWIN_DECLARE_HANDLE(HMENU);
ZWIN_DECLARE_HANDLE(HICON);
ZWIN_DECLARE_HANDLE(HBRUSH);
ZWIN_DECLARE_HANDLE(HPALETTE);
ZWIN_DECLARE_HANDLE(HBITMAP);
ZWIN_DECLARE_HANDLE(HKEY);
ZWIN_DECLARE_HANDLE(HHOOK);
ZWIN_DECLARE_HANDLE(HMONITOR);
ZWIN_DECLARE_HANDLE(HGDIOBJ);
using HMODULE = HINSTANCE;
using HCURSOR = HICON;
using HANDLE = void*;
using HGLOBAL = HANDLE;
using HLOCAL = HANDLE;

#ifndef TRUE
// The guards keep a definition made by another header that was included earlier.
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
// An all-ones pointer, kept apart from null. CreateFileA in Files.cpp returns it on failure.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))
#ifndef MAX_PATH
#define MAX_PATH 260
#endif

// Both members overlay the same 8 bytes. On a little-endian machine LowPart is the low 32 bits of
// QuadPart: QuadPart 0x100000002 reads as LowPart 2, HighPart 1.
union LARGE_INTEGER {
  struct {
    DWORD LowPart;
    LONG HighPart;
  } u;
  LONGLONG QuadPart;
};
union ULARGE_INTEGER {
  struct {
    DWORD LowPart;
    DWORD HighPart;
  } u;
  ULONGLONG QuadPart;
};

struct POINT {
  LONG x;
  LONG y;
};
struct SIZE {
  LONG cx;
  LONG cy;
};
struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
using LPPOINT = POINT*;
using LPRECT = RECT*;
using LPCRECT = const RECT*;

// Result codes.
constexpr HRESULT S_OK = 0;
// S_FALSE is a success, because SUCCEEDED only tests the sign. Callers that must tell it apart
// from S_OK compare it directly.
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005u);
constexpr HRESULT E_HANDLE = static_cast<HRESULT>(0x80070006u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111u);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);

#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)

// The severity goes into bit 31, the facility into bits 16 and up, and the code into the low 16
// bits. MAKE_HRESULT(1, 7, 5) gives 0x80070005, the same value as E_ACCESSDENIED.
constexpr HRESULT MAKE_HRESULT(uint32_t sev, uint32_t fac, uint32_t code) {
  return static_cast<HRESULT>((sev << 31) | (fac << 16) | (code & 0xFFFFu));
}
constexpr HRESULT HRESULT_FROM_WIN32(uint32_t err) {
  // A value that is already 0 or negative (0, or an HRESULT with bit 31 set) passes through
  // unchanged. Any other value is masked to 16 bits and put under facility 7 with the failure bit
  // set, so ERROR_ACCESS_DENIED (5) becomes 0x80070005.
  return static_cast<HRESULT>(err) <= 0 ? static_cast<HRESULT>(err)
                                        : static_cast<HRESULT>((err & 0xFFFFu) | 0x80070000u);
}

// GUID: 16 bytes, laid out as on the target platform (Data1 little-endian in
// files); class records are ordered by comparing these 16 bytes.
struct GUID {
  // The field sizes 4 + 2 + 2 + 8 leave no padding, which the static_assert below confirms. That
  // is why IsEqualGUID may compare the bytes with memcmp.
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};
static_assert(sizeof(GUID) == 16, "GUID must be 16 bytes");
using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;
using LPGUID = GUID*;

inline bool IsEqualGUID(REFGUID a, REFGUID b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }
inline bool IsEqualIID(REFIID a, REFIID b) { return IsEqualGUID(a, b); }
inline bool IsEqualCLSID(REFCLSID a, REFCLSID b) { return IsEqualGUID(a, b); }
inline bool operator==(REFGUID a, REFGUID b) { return IsEqualGUID(a, b); }
inline bool operator!=(REFGUID a, REFGUID b) { return !IsEqualGUID(a, b); }

inline constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
inline constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000,
                                     {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// The base of every COM-style interface. Reference counts are 32-bit.
struct IUnknown {
  virtual HRESULT QueryInterface(REFIID riid, void** ppv) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  // The destructor is protected and not virtual, so an object cannot be deleted through an
  // IUnknown pointer. Its lifetime ends through Release.
  ~IUnknown() = default;
};
using LPUNKNOWN = IUnknown*;

// Interlocked operations return the resulting value, as on the target.
inline LONG InterlockedIncrement(LONG volatile* p) {
  // Each Interlocked call casts away volatile for the GCC atomic builtins and uses sequentially
  // consistent order. Increment returns the new value: a count of 1 yields 2.
  return __atomic_add_fetch(const_cast<LONG*>(p), 1, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedDecrement(LONG volatile* p) {
  return __atomic_sub_fetch(const_cast<LONG*>(p), 1, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedExchange(LONG volatile* p, LONG v) {
  // Returns the value that was stored before the exchange.
  return __atomic_exchange_n(const_cast<LONG*>(p), v, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedCompareExchange(LONG volatile* p, LONG exchange, LONG comparand) {
  // On failure the builtin writes the current value into comparand. On success comparand already
  // equals the old value, so the return is always the value *p held before the call.
  __atomic_compare_exchange_n(const_cast<LONG*>(p), &comparand, exchange, false,
                              __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;
}
inline LONG InterlockedExchangeAdd(LONG volatile* p, LONG v) {
  // Unlike InterlockedIncrement, this returns the value before the addition: *p = 5 with v = 3
  // returns 5 and leaves 8.
  return __atomic_fetch_add(const_cast<LONG*>(p), v, __ATOMIC_SEQ_CST);
}

// Waits (processes, message waits).
constexpr DWORD INFINITE = 0xFFFFFFFFu;
// WAIT_FAILED and INFINITE share the value 0xFFFFFFFF. One is only passed in as a timeout and the
// other only comes back as a result.
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;

// These take a uintptr_t so that WPARAM and LPARAM values fit. Bits above 32 are dropped:
// HIWORD(0x12345678) is 0x1234.
constexpr WORD LOWORD(uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr WORD HIWORD(uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(uintptr_t v) { return static_cast<BYTE>(v & 0xFF); }
constexpr BYTE HIBYTE(uintptr_t v) { return static_cast<BYTE>((v >> 8) & 0xFF); }
constexpr DWORD MAKELONG(WORD lo, WORD hi) { return static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16); }
// MAKEWORD(0x34, 0x12) gives 0x1234.
constexpr WORD MAKEWORD(BYTE lo, BYTE hi) { return static_cast<WORD>(lo | (hi << 8)); }
