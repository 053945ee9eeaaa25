// DirectInput 8 as the system's input code calls it: the DirectInput object,
// which enumerates and creates devices, and the devices (the system keyboard,
// the system mouse and every game controller) with their data formats,
// properties, cooperative levels, immediate state and buffered data.
//
// The ANSI interfaces are declared under their "A" names, with the generic
// names the system's code uses as aliases (IDirectInput8 = IDirectInput8A).
// The implementation reads SDL2 input through the window layer's event hub
// (see "win/zwin_dinput.h").
#pragma once

#include "win/types.h"

// ---- Version and result codes -----------------------------------------------

constexpr DWORD DIRECTINPUT_VERSION = 0x0800;

// Four success codes below share S_FALSE, so a test such as == DI_NOEFFECT also matches
// DI_NOTATTACHED, DI_BUFFEROVERFLOW and DI_PROPNOEFFECT.
constexpr HRESULT DI_OK = S_OK;
constexpr HRESULT DI_NOTATTACHED = S_FALSE;
constexpr HRESULT DI_BUFFEROVERFLOW = S_FALSE;
constexpr HRESULT DI_PROPNOEFFECT = S_FALSE;
constexpr HRESULT DI_NOEFFECT = S_FALSE;
// Positive values, so SUCCEEDED is true for these codes as well.
constexpr HRESULT DI_POLLEDDEVICE = 2;
constexpr HRESULT DI_TRUNCATED = 8;

// Failure codes: each is negative as an HRESULT, so FAILED is true for all of them.
constexpr HRESULT DIERR_OLDDIRECTINPUTVERSION = static_cast<HRESULT>(0x8007047Eu);
constexpr HRESULT DIERR_BETADIRECTINPUTVERSION = static_cast<HRESULT>(0x80070481u);
constexpr HRESULT DIERR_BADDRIVERVER = static_cast<HRESULT>(0x80070077u);
// Aliases of COM codes; the fakes return DIERR_DEVICENOTREG for an unknown instance GUID.
constexpr HRESULT DIERR_DEVICENOTREG = REGDB_E_CLASSNOTREG;
constexpr HRESULT DIERR_NOTFOUND = static_cast<HRESULT>(0x80070002u);
// Same value as DIERR_NOTFOUND, so the two cannot be told apart.
constexpr HRESULT DIERR_OBJECTNOTFOUND = static_cast<HRESULT>(0x80070002u);
constexpr HRESULT DIERR_INVALIDPARAM = E_INVALIDARG;
constexpr HRESULT DIERR_NOINTERFACE = E_NOINTERFACE;
constexpr HRESULT DIERR_GENERIC = E_FAIL;
constexpr HRESULT DIERR_OUTOFMEMORY = E_OUTOFMEMORY;
constexpr HRESULT DIERR_UNSUPPORTED = E_NOTIMPL;
constexpr HRESULT DIERR_NOTINITIALIZED = static_cast<HRESULT>(0x80070015u);
constexpr HRESULT DIERR_ALREADYINITIALIZED = static_cast<HRESULT>(0x800704DFu);
constexpr HRESULT DIERR_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
// DIERR_OTHERAPPHASPRIO, DIERR_READONLY and DIERR_HANDLEEXISTS are all E_ACCESSDENIED.
constexpr HRESULT DIERR_OTHERAPPHASPRIO = E_ACCESSDENIED;
constexpr HRESULT DIERR_INPUTLOST = static_cast<HRESULT>(0x8007001Eu);
constexpr HRESULT DIERR_ACQUIRED = static_cast<HRESULT>(0x800700AAu);
constexpr HRESULT DIERR_NOTACQUIRED = static_cast<HRESULT>(0x8007000Cu);
constexpr HRESULT DIERR_READONLY = E_ACCESSDENIED;
constexpr HRESULT DIERR_HANDLEEXISTS = E_ACCESSDENIED;
constexpr HRESULT DIERR_NOTEXCLUSIVEACQUIRED = static_cast<HRESULT>(0x80040205u);
constexpr HRESULT DIERR_NOTBUFFERED = static_cast<HRESULT>(0x80040207u);
constexpr HRESULT DIERR_UNPLUGGED = static_cast<HRESULT>(0x80040209u);

// ---- Device classes, types and enumeration ------------------------------------

constexpr DWORD DI8DEVCLASS_ALL = 0;
// Class filters for EnumDevices; DI8DEVCLASS_ALL (0) takes every device.
constexpr DWORD DI8DEVCLASS_DEVICE = 1;
constexpr DWORD DI8DEVCLASS_POINTER = 2;
constexpr DWORD DI8DEVCLASS_KEYBOARD = 3;
constexpr DWORD DI8DEVCLASS_GAMECTRL = 4;

// Device types, which sit in the low byte of dwDevType. For example, the keyboard built with
// subtype 4 has dwDevType 0x13 | (4 << 8) = 0x413.
constexpr DWORD DI8DEVTYPE_DEVICE = 0x11;
constexpr DWORD DI8DEVTYPE_MOUSE = 0x12;
constexpr DWORD DI8DEVTYPE_KEYBOARD = 0x13;
constexpr DWORD DI8DEVTYPE_JOYSTICK = 0x14;
constexpr DWORD DI8DEVTYPE_GAMEPAD = 0x15;
constexpr DWORD DI8DEVTYPE_DRIVING = 0x16;
constexpr DWORD DI8DEVTYPE_FLIGHT = 0x17;
constexpr DWORD DI8DEVTYPE_1STPERSON = 0x18;
constexpr DWORD DI8DEVTYPE_DEVICECTRL = 0x19;
constexpr DWORD DI8DEVTYPE_SCREENPOINTER = 0x1A;
constexpr DWORD DI8DEVTYPE_REMOTE = 0x1B;
constexpr DWORD DI8DEVTYPE_SUPPLEMENTAL = 0x1C;

// Subtypes, which are stored shifted left by 8 bits into the second byte.
constexpr DWORD DI8DEVTYPEMOUSE_UNKNOWN = 1;
constexpr DWORD DI8DEVTYPEMOUSE_TRADITIONAL = 2;
constexpr DWORD DI8DEVTYPEKEYBOARD_PCENH = 4;
constexpr DWORD DI8DEVTYPEJOYSTICK_STANDARD = 2;
constexpr DWORD DI8DEVTYPEGAMEPAD_STANDARD = 2;
constexpr DWORD DI8DEVTYPEDRIVING_LIMITED = 1;
constexpr DWORD DI8DEVTYPEFLIGHT_STICK = 2;

// Flag bit above the subtype byte; both GET_ functions mask it off.
constexpr DWORD DIDEVTYPE_HID = 0x00010000;

// Example: 0x10215 gives type 0x15 and subtype 2.
constexpr DWORD GET_DIDEVICE_TYPE(DWORD devType) { return devType & 0xFF; }
constexpr DWORD GET_DIDEVICE_SUBTYPE(DWORD devType) { return (devType >> 8) & 0xFF; }

// EnumDevices flags; DIEDFL_ATTACHEDONLY makes the fake skip devices that are not connected.
constexpr DWORD DIEDFL_ALLDEVICES = 0x00000000;
constexpr DWORD DIEDFL_ATTACHEDONLY = 0x00000001;
constexpr DWORD DIEDFL_FORCEFEEDBACK = 0x00000100;
constexpr DWORD DIEDFL_INCLUDEALIASES = 0x00010000;
constexpr DWORD DIEDFL_INCLUDEPHANTOMS = 0x00020000;
constexpr DWORD DIEDFL_INCLUDEHIDDEN = 0x00040000;

// Callback results: a callback that returns DIENUM_STOP (0) ends the enumeration.
constexpr BOOL DIENUM_STOP = 0;
constexpr BOOL DIENUM_CONTINUE = 1;

// ---- Cooperative levels, capabilities, reading flags ---------------------------

constexpr DWORD DISCL_EXCLUSIVE = 0x00000001;
// Cooperative level flags, combined with | in SetCooperativeLevel.
constexpr DWORD DISCL_NONEXCLUSIVE = 0x00000002;
constexpr DWORD DISCL_FOREGROUND = 0x00000004;
constexpr DWORD DISCL_BACKGROUND = 0x00000008;
constexpr DWORD DISCL_NOWINKEY = 0x00000010;

// Caps flags; DIDC_POLLEDDEVICE decides whether the fake's Poll returns DI_OK or DI_NOEFFECT.
constexpr DWORD DIDC_ATTACHED = 0x00000001;
constexpr DWORD DIDC_POLLEDDEVICE = 0x00000002;
constexpr DWORD DIDC_EMULATED = 0x00000004;
constexpr DWORD DIDC_POLLEDDATAFORMAT = 0x00000008;
constexpr DWORD DIDC_FORCEFEEDBACK = 0x00000100;

// Reads buffered data without removing it from the queue.
constexpr DWORD DIGDD_PEEK = 0x00000001;

// ---- Object types and data formats -----------------------------------------------

constexpr DWORD DIDFT_ALL = 0x00000000;
// Object type bits: the type is in the low byte, the instance number in bits 8 to 23, and flags
// above that. DIDFT_AXIS is RELAXIS | ABSAXIS, and DIDFT_BUTTON is PSHBUTTON | TGLBUTTON.
constexpr DWORD DIDFT_RELAXIS = 0x00000001;
constexpr DWORD DIDFT_ABSAXIS = 0x00000002;
constexpr DWORD DIDFT_AXIS = 0x00000003;
constexpr DWORD DIDFT_PSHBUTTON = 0x00000004;
constexpr DWORD DIDFT_TGLBUTTON = 0x00000008;
constexpr DWORD DIDFT_BUTTON = 0x0000000C;
constexpr DWORD DIDFT_POV = 0x00000010;
constexpr DWORD DIDFT_COLLECTION = 0x00000040;
constexpr DWORD DIDFT_NODATA = 0x00000080;
// Covers every instance bit, so it matches any instance number.
constexpr DWORD DIDFT_ANYINSTANCE = 0x00FFFF00;
constexpr DWORD DIDFT_INSTANCEMASK = DIDFT_ANYINSTANCE;
constexpr DWORD DIDFT_FFACTUATOR = 0x01000000;
constexpr DWORD DIDFT_FFEFFECTTRIGGER = 0x02000000;
constexpr DWORD DIDFT_OUTPUT = 0x10000000;
constexpr DWORD DIDFT_VENDORDEFINED = 0x04000000;
constexpr DWORD DIDFT_ALIAS = 0x08000000;
constexpr DWORD DIDFT_OPTIONAL = 0x80000000;
// Instance numbers are masked to 16 bits. For example, MAKEINSTANCE(3) is 0x300; for 0x302,
// GETINSTANCE gives 3 and GETTYPE gives 2.
constexpr DWORD DIDFT_MAKEINSTANCE(DWORD n) { return (n & 0xFFFF) << 8; }
constexpr DWORD DIDFT_GETTYPE(DWORD n) { return n & 0xFF; }
constexpr DWORD DIDFT_GETINSTANCE(DWORD n) { return (n >> 8) & 0xFFFF; }

// Axis mode of a data format as a whole.
constexpr DWORD DIDF_ABSAXIS = 0x00000001;
constexpr DWORD DIDF_RELAXIS = 0x00000002;

constexpr DWORD DIDOI_ASPECTPOSITION = 0x00000100;

// One object of an application data format. In memory the GUID pointer is
// pointer-sized, so the record is 24 bytes here (16 on the target).
struct DIOBJECTDATAFORMAT {
  // One entry of rgodf. dwOfs is where the object's value goes in the state buffer, and dwType
  // holds DIDFT_ bits.
  const GUID* pguid;
  DWORD dwOfs;
  DWORD dwType;
  DWORD dwFlags;
};
using LPDIOBJECTDATAFORMAT = DIOBJECTDATAFORMAT*;
using LPCDIOBJECTDATAFORMAT = const DIOBJECTDATAFORMAT*;

// The dwNumObjs entries are read from rgodf, and each is dwObjSize bytes.
struct DIDATAFORMAT {
  DWORD dwSize;     // sizeof(DIDATAFORMAT)
  DWORD dwObjSize;  // sizeof(DIOBJECTDATAFORMAT)
  DWORD dwFlags;    // DIDF_ABSAXIS or DIDF_RELAXIS
  DWORD dwDataSize;  // bytes of the state GetDeviceState fills, a multiple of 4
  DWORD dwNumObjs;
  LPDIOBJECTDATAFORMAT rgodf;
};
using LPDIDATAFORMAT = DIDATAFORMAT*;
using LPCDIDATAFORMAT = const DIDATAFORMAT*;

// The predefined formats: 256 key bytes; the mouse with 8 buttons (20
// bytes); the joystick with 8 axes, 4 POVs and 32 buttons (80 bytes).
extern const DIDATAFORMAT c_dfDIKeyboard;
extern const DIDATAFORMAT c_dfDIMouse2;
extern const DIDATAFORMAT c_dfDIJoystick;

// Field offsets match DIMOFS_: X at 0, Y at 4, Z at 8 and buttons at 12 to 19.
struct DIMOUSESTATE2 {
  LONG lX;
  LONG lY;
  LONG lZ;
  BYTE rgbButtons[8];
};
static_assert(sizeof(DIMOUSESTATE2) == 20, "DIMOUSESTATE2 is 20 bytes");

// Field offsets match DIJOFS_: axes at 0 to 20, sliders at 24 and 28, POVs at 32 to 44 and buttons
// at 48 to 79.
struct DIJOYSTATE {
  LONG lX;
  LONG lY;
  LONG lZ;
  LONG lRx;
  LONG lRy;
  LONG lRz;
  LONG rglSlider[2];
  DWORD rgdwPOV[4];  // hundredths of a degree clockwise from north, 0xFFFFFFFF centred
  BYTE rgbButtons[32];
};
static_assert(sizeof(DIJOYSTATE) == 80, "DIJOYSTATE is 80 bytes");

// Byte offsets into DIMOUSESTATE2; they are also the dwOfs values of buffered mouse data.
constexpr DWORD DIMOFS_X = 0;
constexpr DWORD DIMOFS_Y = 4;
constexpr DWORD DIMOFS_Z = 8;
constexpr DWORD DIMOFS_BUTTON0 = 12;
constexpr DWORD DIMOFS_BUTTON1 = 13;
constexpr DWORD DIMOFS_BUTTON2 = 14;
constexpr DWORD DIMOFS_BUTTON3 = 15;
constexpr DWORD DIMOFS_BUTTON4 = 16;
constexpr DWORD DIMOFS_BUTTON5 = 17;
constexpr DWORD DIMOFS_BUTTON6 = 18;
constexpr DWORD DIMOFS_BUTTON7 = 19;

// Byte offsets into DIJOYSTATE, used as dwOfs in buffered data and as the key of a range set by
// offset.
constexpr DWORD DIJOFS_X = 0;
constexpr DWORD DIJOFS_Y = 4;
constexpr DWORD DIJOFS_Z = 8;
constexpr DWORD DIJOFS_RX = 12;
constexpr DWORD DIJOFS_RY = 16;
constexpr DWORD DIJOFS_RZ = 20;
// There are no bounds checks. SLIDER(1) is 28, POV(3) is 44, and BUTTON(31) is 79, the last byte
// of the 80.
constexpr DWORD DIJOFS_SLIDER(DWORD n) { return 24 + 4 * n; }
constexpr DWORD DIJOFS_POV(DWORD n) { return 32 + 4 * n; }
constexpr DWORD DIJOFS_BUTTON(DWORD n) { return 48 + n; }

// ---- Buffered data --------------------------------------------------------------

// One buffered change. uAppData is pointer-sized, so the record is 24 bytes
// here (20 on the target); GetDeviceData takes sizeof(DIDEVICEOBJECTDATA) or
// the 16 bytes of the older record without application data.
struct DIDEVICEOBJECTDATA {
  DWORD dwOfs;        // the object's offset in the data format
  DWORD dwData;       // 0x80/0 for buttons, the axis value or movement, the POV
  DWORD dwTimeStamp;  // milliseconds, on the clock of GetTickCount
  DWORD dwSequence;   // changes made together share a number
  UINT_PTR uAppData;
};
using LPDIDEVICEOBJECTDATA = DIDEVICEOBJECTDATA*;
using LPCDIDEVICEOBJECTDATA = const DIDEVICEOBJECTDATA*;

// The same first four fields without uAppData: 16 bytes.
struct DIDEVICEOBJECTDATA_DX3 {
  DWORD dwOfs;
  DWORD dwData;
  DWORD dwTimeStamp;
  DWORD dwSequence;
};

// Whether sequence number a comes after b, allowing for wrap-around.
constexpr bool DISEQUENCE_COMPARE_GREATER(DWORD a, DWORD b) {
  // The difference is taken in unsigned arithmetic and then read as signed. For example, a = 2 and
  // b = 0xFFFFFFFE give a - b = 4, so a is later; equal values give false.
  return static_cast<int32_t>(a - b) > 0;
}

// ---- Properties ---------------------------------------------------------------

// Property ids. The original platform passes small integers where a GUID
// reference is expected; here every id is a GUID value of its own and is
// compared by value.
constexpr GUID ZwinMakeDiProp(uint32_t id) {
  // The id goes into Data1 and the other fields are fixed, so property GUIDs differ only in Data1;
  // for example, DIPROP_KEYNAME has Data1 20.
  return GUID{id, 0xD1A0, 0x0000, {0x7A, 0x11, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}};
}
// As inline constexpr variables they name one object in every translation unit, and == compares
// their contents.
inline constexpr GUID DIPROP_BUFFERSIZE = ZwinMakeDiProp(1);
inline constexpr GUID DIPROP_AXISMODE = ZwinMakeDiProp(2);
inline constexpr GUID DIPROP_GRANULARITY = ZwinMakeDiProp(3);
inline constexpr GUID DIPROP_RANGE = ZwinMakeDiProp(4);
inline constexpr GUID DIPROP_DEADZONE = ZwinMakeDiProp(5);
inline constexpr GUID DIPROP_SATURATION = ZwinMakeDiProp(6);
inline constexpr GUID DIPROP_KEYNAME = ZwinMakeDiProp(20);

// Selects what dwObj means. The double's HeaderText names them in this order: device, offset, id,
// usage.
constexpr DWORD DIPH_DEVICE = 0;
constexpr DWORD DIPH_BYOFFSET = 1;
constexpr DWORD DIPH_BYID = 2;
constexpr DWORD DIPH_BYUSAGE = 3;

// Values for DIPROP_AXISMODE.
constexpr DWORD DIPROPAXISMODE_ABS = 0;
constexpr DWORD DIPROPAXISMODE_REL = 1;

// The lowest and highest LONG values.
constexpr LONG DIPROPRANGE_NOMIN = static_cast<LONG>(0x80000000u);
constexpr LONG DIPROPRANGE_NOMAX = 0x7FFFFFFF;

// Every property record starts with this header, so an LPDIPROPHEADER can be cast to the record
// that matches the property.
struct DIPROPHEADER {
  DWORD dwSize;        // size of the whole property record
  DWORD dwHeaderSize;  // sizeof(DIPROPHEADER)
  DWORD dwObj;         // 0, an offset or an object id
  DWORD dwHow;         // DIPH_
};
using LPDIPROPHEADER = DIPROPHEADER*;
using LPCDIPROPHEADER = const DIPROPHEADER*;

// The record for DWORD-valued properties such as DIPROP_BUFFERSIZE.
struct DIPROPDWORD {
  DIPROPHEADER diph;
  DWORD dwData;
};
// The record for DIPROP_RANGE; lMin and lMax are signed.
struct DIPROPRANGE {
  DIPROPHEADER diph;
  LONG lMin;
  LONG lMax;
};
// The record for DIPROP_KEYNAME, with room for MAX_PATH wide characters including the terminator.
struct DIPROPSTRING {
  DIPROPHEADER diph;
  WCHAR wsz[MAX_PATH];
};
using LPDIPROPDWORD = DIPROPDWORD*;
using LPDIPROPRANGE = DIPROPRANGE*;
using LPDIPROPSTRING = DIPROPSTRING*;

// ---- Descriptions -----------------------------------------------------------

struct DIDEVCAPS {
  DWORD dwSize;  // sizeof(DIDEVCAPS), or the 24 bytes up to dwPOVs
  DWORD dwFlags;
  DWORD dwDevType;
  DWORD dwAxes;
  DWORD dwButtons;
  DWORD dwPOVs;
  DWORD dwFFSamplePeriod;
  DWORD dwFFMinTimeResolution;
  DWORD dwFirmwareRevision;
  DWORD dwHardwareRevision;
  DWORD dwFFDriverVersion;
};
using LPDIDEVCAPS = DIDEVCAPS*;
// Eleven DWORDs give 44 bytes; the 24-byte form is the first six.
static_assert(sizeof(DIDEVCAPS) == 44, "DIDEVCAPS is 44 bytes");

// 580 bytes, as on the target (560 without the last three fields).
struct DIDEVICEINSTANCEA {
  // 4 + 16 + 16 + 4 + 260 + 260 = 560; guidFFDriver and the two WORDs add 20 more, making 580.
  DWORD dwSize;
  GUID guidInstance;
  GUID guidProduct;
  DWORD dwDevType;
  CHAR tszInstanceName[MAX_PATH];
  CHAR tszProductName[MAX_PATH];
  GUID guidFFDriver;
  WORD wUsagePage;
  WORD wUsage;
};
static_assert(sizeof(DIDEVICEINSTANCEA) == 580, "DIDEVICEINSTANCE is 580 bytes");
using DIDEVICEINSTANCE = DIDEVICEINSTANCEA;
using LPDIDEVICEINSTANCEA = DIDEVICEINSTANCEA*;
using LPCDIDEVICEINSTANCEA = const DIDEVICEINSTANCEA*;
using LPDIDEVICEINSTANCE = LPDIDEVICEINSTANCEA;
using LPCDIDEVICEINSTANCE = LPCDIDEVICEINSTANCEA;

// 316 bytes (292 up to tszName).
struct DIDEVICEOBJECTINSTANCEA {
  // 4 + 16 + 4·3 + 260 = 292 up to tszName; the later fields add 24, making 316.
  DWORD dwSize;
  GUID guidType;
  DWORD dwOfs;
  DWORD dwType;
  DWORD dwFlags;
  CHAR tszName[MAX_PATH];
  DWORD dwFFMaxForce;
  DWORD dwFFForceResolution;
  WORD wCollectionNumber;
  WORD wDesignatorIndex;
  WORD wUsagePage;
  WORD wUsage;
  DWORD dwDimension;
  WORD wExponent;
  WORD wReportId;
};
static_assert(sizeof(DIDEVICEOBJECTINSTANCEA) == 316, "DIDEVICEOBJECTINSTANCE is 316 bytes");
using DIDEVICEOBJECTINSTANCE = DIDEVICEOBJECTINSTANCEA;
using LPDIDEVICEOBJECTINSTANCEA = DIDEVICEOBJECTINSTANCEA*;
using LPCDIDEVICEOBJECTINSTANCEA = const DIDEVICEOBJECTINSTANCEA*;
using LPDIDEVICEOBJECTINSTANCE = LPDIDEVICEOBJECTINSTANCEA;
using LPCDIDEVICEOBJECTINSTANCE = LPCDIDEVICEOBJECTINSTANCEA;

using LPDIENUMDEVICESCALLBACKA = BOOL (*)(LPCDIDEVICEINSTANCEA instance, LPVOID ref);
using LPDIENUMDEVICESCALLBACK = LPDIENUMDEVICESCALLBACKA;
using LPDIENUMDEVICEOBJECTSCALLBACKA = BOOL (*)(LPCDIDEVICEOBJECTINSTANCEA object, LPVOID ref);
using LPDIENUMDEVICEOBJECTSCALLBACK = LPDIENUMDEVICEOBJECTSCALLBACKA;

// Force feedback, effect files and action maps are not provided: their
// records are only named, and the methods that take them answer
// DIERR_UNSUPPORTED.
struct DIEFFECT;
// Only declared, so code can pass pointers to these types but never build or read them.
struct DIEFFECTINFOA;
struct DIEFFESCAPE;
struct DIFILEEFFECT;
struct DIACTIONFORMATA;
struct DIDEVICEIMAGEINFOHEADERA;
struct DICONFIGUREDEVICESPARAMSA;
struct IDirectInputEffect;
using LPCDIEFFECT = const DIEFFECT*;
using LPDIEFFECTINFOA = DIEFFECTINFOA*;
using LPDIEFFESCAPE = DIEFFESCAPE*;
using LPDIFILEEFFECT = DIFILEEFFECT*;
using LPDIACTIONFORMATA = DIACTIONFORMATA*;
using LPDIDEVICEIMAGEINFOHEADERA = DIDEVICEIMAGEINFOHEADERA*;
using LPDICONFIGUREDEVICESPARAMSA = DICONFIGUREDEVICESPARAMSA*;
using LPDIRECTINPUTEFFECT = IDirectInputEffect*;
using LPDIENUMEFFECTSCALLBACKA = BOOL (*)(const DIEFFECTINFOA* info, LPVOID ref);
using LPDIENUMCREATEDEFFECTOBJECTSCALLBACK = BOOL (*)(LPDIRECTINPUTEFFECT effect, LPVOID ref);
using LPDIENUMEFFECTSINFILECALLBACK = BOOL (*)(const DIFILEEFFECT* effect, LPVOID ref);
using LPDICONFIGUREDEVICESCALLBACK = BOOL (*)(IUnknown* surface, LPVOID ref);
// Declared early because the semantics callback type below takes a device pointer before the
// interface is defined.
struct IDirectInputDevice8A;
using LPDIENUMDEVICESBYSEMANTICSCBA = BOOL (*)(LPCDIDEVICEINSTANCEA instance,
                                               IDirectInputDevice8A* device, DWORD flags,
                                               DWORD remaining, LPVOID ref);

// ---- Interface and device ids -------------------------------------------------

extern const IID IID_IDirectInput8A;
// The generic names are macros, so they expand to the A identifiers wherever they appear.
extern const IID IID_IDirectInputDevice8A;
#define IID_IDirectInput8 IID_IDirectInput8A
#define IID_IDirectInputDevice8 IID_IDirectInputDevice8A

// Instance GUIDs of the system mouse and keyboard, which the double also uses as their product
// GUIDs.
extern const GUID GUID_SysMouse;
extern const GUID GUID_SysKeyboard;
extern const GUID GUID_Joystick;

// Object types.
extern const GUID GUID_XAxis;
// Object type GUIDs, the kind that DIOBJECTDATAFORMAT::pguid points to.
extern const GUID GUID_YAxis;
extern const GUID GUID_ZAxis;
extern const GUID GUID_RxAxis;
extern const GUID GUID_RyAxis;
extern const GUID GUID_RzAxis;
extern const GUID GUID_Slider;
extern const GUID GUID_Button;
extern const GUID GUID_Key;
extern const GUID GUID_POV;
extern const GUID GUID_Unknown;

// ---- Interfaces -----------------------------------------------------------------

struct IDirectInputDevice8A : public IUnknown {
  // Pure virtual methods; FakeDevice overrides every one of them.
  virtual HRESULT GetCapabilities(LPDIDEVCAPS caps) = 0;
  virtual HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA callback, LPVOID ref,
                              DWORD flags) = 0;
  virtual HRESULT GetProperty(REFGUID property, LPDIPROPHEADER header) = 0;
  virtual HRESULT SetProperty(REFGUID property, LPCDIPROPHEADER header) = 0;
  virtual HRESULT Acquire() = 0;
  virtual HRESULT Unacquire() = 0;
  virtual HRESULT GetDeviceState(DWORD size, LPVOID data) = 0;
  virtual HRESULT GetDeviceData(DWORD objectDataSize, LPDIDEVICEOBJECTDATA data, LPDWORD inOut,
                                DWORD flags) = 0;
  virtual HRESULT SetDataFormat(LPCDIDATAFORMAT format) = 0;
  virtual HRESULT SetEventNotification(HANDLE event) = 0;
  virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
  virtual HRESULT GetObjectInfo(LPDIDEVICEOBJECTINSTANCEA object, DWORD obj, DWORD how) = 0;
  virtual HRESULT GetDeviceInfo(LPDIDEVICEINSTANCEA instance) = 0;
  virtual HRESULT RunControlPanel(HWND owner, DWORD flags) = 0;
  virtual HRESULT Initialize(HINSTANCE instance, DWORD version, REFGUID guid) = 0;
  virtual HRESULT CreateEffect(REFGUID effect, LPCDIEFFECT params, LPDIRECTINPUTEFFECT* out,
                               LPUNKNOWN outer) = 0;
  virtual HRESULT EnumEffects(LPDIENUMEFFECTSCALLBACKA callback, LPVOID ref, DWORD type) = 0;
  virtual HRESULT GetEffectInfo(LPDIEFFECTINFOA info, REFGUID effect) = 0;
  virtual HRESULT GetForceFeedbackState(LPDWORD state) = 0;
  virtual HRESULT SendForceFeedbackCommand(DWORD command) = 0;
  virtual HRESULT EnumCreatedEffectObjects(LPDIENUMCREATEDEFFECTOBJECTSCALLBACK callback,
                                           LPVOID ref, DWORD flags) = 0;
  virtual HRESULT Escape(LPDIEFFESCAPE escape) = 0;
  virtual HRESULT Poll() = 0;
  virtual HRESULT SendDeviceData(DWORD objectDataSize, LPCDIDEVICEOBJECTDATA data, LPDWORD inOut,
                                 DWORD flags) = 0;
  virtual HRESULT EnumEffectsInFile(LPCSTR fileName, LPDIENUMEFFECTSINFILECALLBACK callback,
                                    LPVOID ref, DWORD flags) = 0;
  virtual HRESULT WriteEffectToFile(LPCSTR fileName, DWORD entries, LPDIFILEEFFECT effects,
                                    DWORD flags) = 0;
  virtual HRESULT BuildActionMap(LPDIACTIONFORMATA format, LPCSTR userName, DWORD flags) = 0;
  virtual HRESULT SetActionMap(LPDIACTIONFORMATA format, LPCSTR userName, DWORD flags) = 0;
  virtual HRESULT GetImageInfo(LPDIDEVICEIMAGEINFOHEADERA header) = 0;

 protected:
  // The destructor is protected and non-virtual, so an interface pointer cannot be deleted; the
  // object's lifetime goes through IUnknown's Release.
  ~IDirectInputDevice8A() = default;
};
using IDirectInputDevice8 = IDirectInputDevice8A;
using LPDIRECTINPUTDEVICE8A = IDirectInputDevice8A*;
using LPDIRECTINPUTDEVICE8 = IDirectInputDevice8A*;

// The root interface; FakeDirectInput overrides every method.
struct IDirectInput8A : public IUnknown {
  virtual HRESULT CreateDevice(REFGUID instance, LPDIRECTINPUTDEVICE8A* device,
                               LPUNKNOWN outer) = 0;
  virtual HRESULT EnumDevices(DWORD devType, LPDIENUMDEVICESCALLBACKA callback, LPVOID ref,
                              DWORD flags) = 0;
  virtual HRESULT GetDeviceStatus(REFGUID instance) = 0;
  virtual HRESULT RunControlPanel(HWND owner, DWORD flags) = 0;
  virtual HRESULT Initialize(HINSTANCE instance, DWORD version) = 0;
  virtual HRESULT FindDevice(REFGUID hidClass, LPCSTR name, LPGUID instance) = 0;
  virtual HRESULT EnumDevicesBySemantics(LPCSTR userName, LPDIACTIONFORMATA format,
                                         LPDIENUMDEVICESBYSEMANTICSCBA callback, LPVOID ref,
                                         DWORD flags) = 0;
  virtual HRESULT ConfigureDevices(LPDICONFIGUREDEVICESCALLBACK callback,
                                   LPDICONFIGUREDEVICESPARAMSA params, DWORD flags,
                                   LPVOID ref) = 0;

 protected:
  // Same rule as the device interface: release it through IUnknown, never delete it.
  ~IDirectInput8A() = default;
};
using IDirectInput8 = IDirectInput8A;
using LPDIRECTINPUT8A = IDirectInput8A*;
using LPDIRECTINPUT8 = IDirectInput8A*;

// Creates the DirectInput object. `version` must be 0x0800 and `riid`
// IID_IDirectInput8A; an outer object is refused.
HRESULT DirectInput8Create(HINSTANCE instance, DWORD version, REFIID riid, LPVOID* out,
                           LPUNKNOWN outer);

// ---- Keyboard key codes: PC set-1 scan codes, 0x80 added for E0-prefixed keys ----

constexpr BYTE DIK_ESCAPE = 0x01;
// Each code indexes the 256-byte keyboard state; for example, DIK_A (0x1E) is byte 30. Codes not
// named here are still valid indices.
constexpr BYTE DIK_1 = 0x02;
constexpr BYTE DIK_2 = 0x03;
constexpr BYTE DIK_3 = 0x04;
constexpr BYTE DIK_4 = 0x05;
constexpr BYTE DIK_5 = 0x06;
constexpr BYTE DIK_6 = 0x07;
constexpr BYTE DIK_7 = 0x08;
constexpr BYTE DIK_8 = 0x09;
constexpr BYTE DIK_9 = 0x0A;
constexpr BYTE DIK_0 = 0x0B;
constexpr BYTE DIK_MINUS = 0x0C;
constexpr BYTE DIK_EQUALS = 0x0D;
constexpr BYTE DIK_BACK = 0x0E;
constexpr BYTE DIK_TAB = 0x0F;
constexpr BYTE DIK_Q = 0x10;
constexpr BYTE DIK_W = 0x11;
constexpr BYTE DIK_E = 0x12;
constexpr BYTE DIK_R = 0x13;
constexpr BYTE DIK_T = 0x14;
constexpr BYTE DIK_Y = 0x15;
constexpr BYTE DIK_U = 0x16;
constexpr BYTE DIK_I = 0x17;
constexpr BYTE DIK_O = 0x18;
constexpr BYTE DIK_P = 0x19;
constexpr BYTE DIK_LBRACKET = 0x1A;
constexpr BYTE DIK_RBRACKET = 0x1B;
constexpr BYTE DIK_RETURN = 0x1C;
constexpr BYTE DIK_LCONTROL = 0x1D;
constexpr BYTE DIK_A = 0x1E;
constexpr BYTE DIK_S = 0x1F;
constexpr BYTE DIK_D = 0x20;
constexpr BYTE DIK_F = 0x21;
constexpr BYTE DIK_G = 0x22;
constexpr BYTE DIK_H = 0x23;
constexpr BYTE DIK_J = 0x24;
constexpr BYTE DIK_K = 0x25;
constexpr BYTE DIK_L = 0x26;
constexpr BYTE DIK_SEMICOLON = 0x27;
constexpr BYTE DIK_APOSTROPHE = 0x28;
constexpr BYTE DIK_GRAVE = 0x29;
constexpr BYTE DIK_LSHIFT = 0x2A;
constexpr BYTE DIK_BACKSLASH = 0x2B;
constexpr BYTE DIK_Z = 0x2C;
constexpr BYTE DIK_X = 0x2D;
constexpr BYTE DIK_C = 0x2E;
constexpr BYTE DIK_V = 0x2F;
constexpr BYTE DIK_B = 0x30;
constexpr BYTE DIK_N = 0x31;
constexpr BYTE DIK_M = 0x32;
constexpr BYTE DIK_COMMA = 0x33;
constexpr BYTE DIK_PERIOD = 0x34;
constexpr BYTE DIK_SLASH = 0x35;
constexpr BYTE DIK_RSHIFT = 0x36;
constexpr BYTE DIK_MULTIPLY = 0x37;
constexpr BYTE DIK_LMENU = 0x38;
constexpr BYTE DIK_SPACE = 0x39;
constexpr BYTE DIK_CAPITAL = 0x3A;
constexpr BYTE DIK_F1 = 0x3B;
constexpr BYTE DIK_F2 = 0x3C;
constexpr BYTE DIK_F3 = 0x3D;
constexpr BYTE DIK_F4 = 0x3E;
constexpr BYTE DIK_F5 = 0x3F;
constexpr BYTE DIK_F6 = 0x40;
constexpr BYTE DIK_F7 = 0x41;
constexpr BYTE DIK_F8 = 0x42;
constexpr BYTE DIK_F9 = 0x43;
constexpr BYTE DIK_F10 = 0x44;
constexpr BYTE DIK_NUMLOCK = 0x45;
constexpr BYTE DIK_SCROLL = 0x46;
constexpr BYTE DIK_NUMPAD7 = 0x47;
constexpr BYTE DIK_NUMPAD8 = 0x48;
constexpr BYTE DIK_NUMPAD9 = 0x49;
constexpr BYTE DIK_SUBTRACT = 0x4A;
constexpr BYTE DIK_NUMPAD4 = 0x4B;
constexpr BYTE DIK_NUMPAD5 = 0x4C;
constexpr BYTE DIK_NUMPAD6 = 0x4D;
constexpr BYTE DIK_ADD = 0x4E;
constexpr BYTE DIK_NUMPAD1 = 0x4F;
constexpr BYTE DIK_NUMPAD2 = 0x50;
constexpr BYTE DIK_NUMPAD3 = 0x51;
constexpr BYTE DIK_NUMPAD0 = 0x52;
constexpr BYTE DIK_DECIMAL = 0x53;
// 0x54 and 0x55 have no name here.
constexpr BYTE DIK_OEM_102 = 0x56;
constexpr BYTE DIK_F11 = 0x57;
constexpr BYTE DIK_F12 = 0x58;
constexpr BYTE DIK_F13 = 0x64;
constexpr BYTE DIK_F14 = 0x65;
constexpr BYTE DIK_F15 = 0x66;
constexpr BYTE DIK_KANA = 0x70;
constexpr BYTE DIK_ABNT_C1 = 0x73;
constexpr BYTE DIK_CONVERT = 0x79;
constexpr BYTE DIK_NOCONVERT = 0x7B;
constexpr BYTE DIK_YEN = 0x7D;
constexpr BYTE DIK_ABNT_C2 = 0x7E;
// The E0 rule in practice: 0x8D is DIK_EQUALS (0x0D) plus 0x80.
constexpr BYTE DIK_NUMPADEQUALS = 0x8D;
constexpr BYTE DIK_PREVTRACK = 0x90;
constexpr BYTE DIK_AT = 0x91;
constexpr BYTE DIK_COLON = 0x92;
constexpr BYTE DIK_UNDERLINE = 0x93;
constexpr BYTE DIK_KANJI = 0x94;
constexpr BYTE DIK_STOP = 0x95;
constexpr BYTE DIK_AX = 0x96;
constexpr BYTE DIK_UNLABELED = 0x97;
constexpr BYTE DIK_NEXTTRACK = 0x99;
// DIK_NUMPADENTER (0x9C) is DIK_RETURN (0x1C) + 0x80, and DIK_RCONTROL (0x9D) is DIK_LCONTROL
// (0x1D) + 0x80.
constexpr BYTE DIK_NUMPADENTER = 0x9C;
constexpr BYTE DIK_RCONTROL = 0x9D;
constexpr BYTE DIK_MUTE = 0xA0;
constexpr BYTE DIK_CALCULATOR = 0xA1;
constexpr BYTE DIK_PLAYPAUSE = 0xA2;
constexpr BYTE DIK_MEDIASTOP = 0xA4;
constexpr BYTE DIK_VOLUMEDOWN = 0xAE;
constexpr BYTE DIK_VOLUMEUP = 0xB0;
constexpr BYTE DIK_WEBHOME = 0xB2;
constexpr BYTE DIK_NUMPADCOMMA = 0xB3;
// DIK_DIVIDE (0xB5) is DIK_SLASH (0x35) + 0x80, and DIK_RMENU (0xB8) is DIK_LMENU (0x38) + 0x80.
constexpr BYTE DIK_DIVIDE = 0xB5;
constexpr BYTE DIK_SYSRQ = 0xB7;
constexpr BYTE DIK_RMENU = 0xB8;
constexpr BYTE DIK_PAUSE = 0xC5;
constexpr BYTE DIK_HOME = 0xC7;
// The navigation keys repeat the keypad codes plus 0x80; for example, DIK_UP (0xC8) is DIK_NUMPAD8
// (0x48) + 0x80.
constexpr BYTE DIK_UP = 0xC8;
constexpr BYTE DIK_PRIOR = 0xC9;
constexpr BYTE DIK_LEFT = 0xCB;
constexpr BYTE DIK_RIGHT = 0xCD;
constexpr BYTE DIK_END = 0xCF;
constexpr BYTE DIK_DOWN = 0xD0;
constexpr BYTE DIK_NEXT = 0xD1;
constexpr BYTE DIK_INSERT = 0xD2;
constexpr BYTE DIK_DELETE = 0xD3;
constexpr BYTE DIK_LWIN = 0xDB;
constexpr BYTE DIK_RWIN = 0xDC;
constexpr BYTE DIK_APPS = 0xDD;
constexpr BYTE DIK_POWER = 0xDE;
constexpr BYTE DIK_SLEEP = 0xDF;
constexpr BYTE DIK_WAKE = 0xE3;
constexpr BYTE DIK_WEBSEARCH = 0xE5;
constexpr BYTE DIK_WEBFAVORITES = 0xE6;
constexpr BYTE DIK_WEBREFRESH = 0xE7;
constexpr BYTE DIK_WEBSTOP = 0xE8;
constexpr BYTE DIK_WEBFORWARD = 0xE9;
constexpr BYTE DIK_WEBBACK = 0xEA;
constexpr BYTE DIK_MYCOMPUTER = 0xEB;
constexpr BYTE DIK_MAIL = 0xEC;
constexpr BYTE DIK_MEDIASELECT = 0xED;

// Alternative names.
constexpr BYTE DIK_BACKSPACE = DIK_BACK;
// Each alias has the same value as its target, so a switch cannot use both as case labels.
constexpr BYTE DIK_NUMPADSTAR = DIK_MULTIPLY;
constexpr BYTE DIK_LALT = DIK_LMENU;
constexpr BYTE DIK_CAPSLOCK = DIK_CAPITAL;
constexpr BYTE DIK_NUMPADMINUS = DIK_SUBTRACT;
constexpr BYTE DIK_NUMPADPLUS = DIK_ADD;
constexpr BYTE DIK_NUMPADPERIOD = DIK_DECIMAL;
constexpr BYTE DIK_NUMPADSLASH = DIK_DIVIDE;
constexpr BYTE DIK_RALT = DIK_RMENU;
constexpr BYTE DIK_UPARROW = DIK_UP;
constexpr BYTE DIK_PGUP = DIK_PRIOR;
constexpr BYTE DIK_LEFTARROW = DIK_LEFT;
constexpr BYTE DIK_RIGHTARROW = DIK_RIGHT;
constexpr BYTE DIK_DOWNARROW = DIK_DOWN;
constexpr BYTE DIK_PGDN = DIK_NEXT;
