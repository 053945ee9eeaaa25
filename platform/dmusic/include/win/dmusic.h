// DirectMusic 8 as the system's music code calls it: the loader, the
// performance, segments, styles with motifs, collections and audio paths.
//
// Real DirectMusic content is not read. The stand-in plays formats of its own
// (see platform/dmusic/MusicFormats.md): a segment is a RIFF WAVE file with an
// optional chunk of ours (name, tempo, beats per measure, loop); a style is a
// small text file naming its motifs and their WAVE files; collection and
// audio-path configuration files are accepted and change nothing. The
// performance plays on the DirectSound device it is given (or opens one).
#pragma once

#include "win/dsound.h"
#include "win/fileio.h"  // FILETIME

using MUSIC_TIME = LONG;
using REFERENCE_TIME = LONGLONG;

// Result codes.
constexpr HRESULT DMUS_S_PARTIALLOAD = static_cast<HRESULT>(0x08781091u);
constexpr HRESULT DMUS_E_LOADER_NOCLASSID = static_cast<HRESULT>(0x88781180u);
constexpr HRESULT DMUS_E_LOADER_BADPATH = static_cast<HRESULT>(0x88781181u);
constexpr HRESULT DMUS_E_LOADER_FAILEDOPEN = static_cast<HRESULT>(0x88781182u);
constexpr HRESULT DMUS_E_LOADER_FORMATNOTSUPPORTED = static_cast<HRESULT>(0x88781183u);

// Audio paths and audio initialisation.
constexpr DWORD DMUS_APATH_SHARED_STEREOPLUSREVERB = 1;
constexpr DWORD DMUS_AUDIOF_3D = 0x1;
constexpr DWORD DMUS_AUDIOF_ENVIRON = 0x2;
constexpr DWORD DMUS_AUDIOF_EAX = 0x4;
constexpr DWORD DMUS_AUDIOF_DMOS = 0x8;
constexpr DWORD DMUS_AUDIOF_STREAMING = 0x10;
constexpr DWORD DMUS_AUDIOF_BUFFERS = 0x20;
constexpr DWORD DMUS_AUDIOF_ALL = 0x3F;

// Segment flags of PlaySegmentEx, StopEx and Stop.
constexpr DWORD DMUS_SEGF_REFTIME = 0x40;
constexpr DWORD DMUS_SEGF_SECONDARY = 0x80;
constexpr DWORD DMUS_SEGF_QUEUE = 0x100;
constexpr DWORD DMUS_SEGF_CONTROL = 0x200;
constexpr DWORD DMUS_SEGF_AFTERPREPARETIME = 0x400;
constexpr DWORD DMUS_SEGF_GRID = 0x800;
constexpr DWORD DMUS_SEGF_BEAT = 0x1000;
constexpr DWORD DMUS_SEGF_MEASURE = 0x2000;
constexpr DWORD DMUS_SEGF_DEFAULT = 0x4000;
constexpr DWORD DMUS_SEGF_NOINVALIDATE = 0x8000;

// Master tempo limits of the performance.
constexpr float DMUS_MASTERTEMPO_MIN = 0.01f;
constexpr float DMUS_MASTERTEMPO_MAX = 100.0f;

// Object descriptions of the loader.
constexpr DWORD DMUS_MAX_NAME = 64;
constexpr DWORD DMUS_MAX_CATEGORY = 64;
constexpr DWORD DMUS_MAX_FILENAME = MAX_PATH;

constexpr DWORD DMUS_OBJ_OBJECT = 1u << 0;
constexpr DWORD DMUS_OBJ_CLASS = 1u << 1;
constexpr DWORD DMUS_OBJ_NAME = 1u << 4;
constexpr DWORD DMUS_OBJ_CATEGORY = 1u << 5;
constexpr DWORD DMUS_OBJ_FILENAME = 1u << 6;
constexpr DWORD DMUS_OBJ_FULLPATH = 1u << 7;
constexpr DWORD DMUS_OBJ_URL = 1u << 8;
constexpr DWORD DMUS_OBJ_VERSION = 1u << 9;
constexpr DWORD DMUS_OBJ_DATE = 1u << 10;
constexpr DWORD DMUS_OBJ_LOADED = 1u << 11;
constexpr DWORD DMUS_OBJ_MEMORY = 1u << 12;
constexpr DWORD DMUS_OBJ_STREAM = 1u << 13;

struct DMUS_VERSION {
  DWORD dwVersionMS;
  DWORD dwVersionLS;
};

struct IStream;

// 848 bytes on the target platform; its two pointers are pointer-sized here.
// dwSize must be sizeof(DMUS_OBJECTDESC).
struct DMUS_OBJECTDESC {
  DWORD dwSize;
  DWORD dwValidData;
  GUID guidObject;
  GUID guidClass;
  FILETIME ftDate;
  DMUS_VERSION vVersion;
  WCHAR wszName[DMUS_MAX_NAME];
  WCHAR wszCategory[DMUS_MAX_CATEGORY];
  WCHAR wszFileName[DMUS_MAX_FILENAME];
  LONGLONG llMemLength;
  LPBYTE pbMemData;
  IStream* pStream;
};
using LPDMUS_OBJECTDESC = DMUS_OBJECTDESC*;

struct DMUS_AUDIOPARAMS;

// Class, interface and parameter ids.
extern const CLSID CLSID_DirectMusicLoader;
extern const CLSID CLSID_DirectMusicPerformance;
extern const CLSID CLSID_DirectMusicSegment;
extern const CLSID CLSID_DirectMusicStyle;
extern const CLSID CLSID_DirectMusicCollection;
extern const CLSID CLSID_DirectMusicAudioPathConfig;
extern const IID IID_IDirectMusic;
extern const IID IID_IDirectMusicLoader8;
extern const IID IID_IDirectMusicPerformance8;
extern const IID IID_IDirectMusicSegment;
extern const IID IID_IDirectMusicSegment8;
extern const IID IID_IDirectMusicSegmentState;
extern const IID IID_IDirectMusicStyle8;
extern const IID IID_IDirectMusicCollection;
extern const IID IID_IDirectMusicAudioPath;
extern const GUID GUID_DirectMusicAllTypes;
extern const GUID GUID_PerfMasterTempo;
extern const GUID GUID_PerfMasterVolume;
extern const GUID GUID_PerfMasterGrooveLevel;

// Interfaces the system only holds and releases.
struct IDirectMusic : IUnknown {
 protected:
  ~IDirectMusic() = default;
};
struct IDirectMusicCollection : IUnknown {
 protected:
  ~IDirectMusicCollection() = default;
};
struct IDirectMusicAudioPath : IUnknown {
 protected:
  ~IDirectMusicAudioPath() = default;
};
struct IDirectMusicSegmentState : IUnknown {
 protected:
  ~IDirectMusicSegmentState() = default;
};
using IDirectMusic8 = IDirectMusic;
using IDirectMusicAudioPath8 = IDirectMusicAudioPath;

struct IDirectMusicSegment : IUnknown {
 protected:
  ~IDirectMusicSegment() = default;
};

struct IDirectMusicSegment8 : IDirectMusicSegment {
  // Prepares the segment's sound for a performance (or an audio path of it).
  virtual HRESULT Download(IUnknown* audioPath) = 0;
  virtual HRESULT Unload(IUnknown* audioPath) = 0;

 protected:
  ~IDirectMusicSegment8() = default;
};

struct IDirectMusicStyle8 : IUnknown {
  // Copies the name of motif `index` (DMUS_MAX_NAME characters at most, with
  // the terminator); S_FALSE past the last motif.
  virtual HRESULT EnumMotif(DWORD index, WCHAR* name) = 0;
  // The motif of that name as a segment (one reference); S_FALSE when the
  // style has no such motif.
  virtual HRESULT GetMotif(WCHAR* name, IDirectMusicSegment** segment) = 0;

 protected:
  ~IDirectMusicStyle8() = default;
};

// Methods are declared in DirectMusic's slot order; methods the system never
// calls are left out.
struct IDirectMusicLoader8 : IUnknown {
  // Sets the folder objects are looked up in; DMUS_E_LOADER_BADPATH when it
  // does not exist. `clear` empties the cache.
  virtual HRESULT SetSearchDirectory(REFGUID classId, WCHAR* path, BOOL clear) = 0;
  // Lists the objects of a class in the search folder. "*" (or null) takes
  // the class's own files (segments "*.sgt", styles "*.sty"); another
  // extension takes the files with that extension. S_FALSE when none.
  virtual HRESULT ScanDirectory(REFGUID classId, WCHAR* fileExtension, WCHAR* scanFileName) = 0;
  virtual HRESULT ClearCache(REFGUID classId) = 0;
  virtual HRESULT EnableCache(REFGUID classId, BOOL enable) = 0;
  // Describes the scanned object `index` (name and file name); S_FALSE past
  // the last one.
  virtual HRESULT EnumObject(REFGUID classId, DWORD index, LPDMUS_OBJECTDESC desc) = 0;
  virtual void CollectGarbage() = 0;
  virtual HRESULT ReleaseObjectByUnknown(IUnknown* object) = 0;
  // Loads a file (relative to the search folder) as an object of the class.
  virtual HRESULT LoadObjectFromFile(REFGUID classId, REFIID iid, WCHAR* filePath,
                                     void** object) = 0;

 protected:
  ~IDirectMusicLoader8() = default;
};

struct IDirectMusicPerformance8 : IUnknown {
  virtual HRESULT Stop(IDirectMusicSegment* segment, IDirectMusicSegmentState* state,
                       MUSIC_TIME time, DWORD flags) = 0;
  // S_OK while a start of the segment plays, else S_FALSE.
  virtual HRESULT IsPlaying(IDirectMusicSegment* segment, IDirectMusicSegmentState* state) = 0;
  virtual HRESULT GetGlobalParam(REFGUID type, void* param, DWORD size) = 0;
  virtual HRESULT SetGlobalParam(REFGUID type, void* param, DWORD size) = 0;
  virtual HRESULT CloseDown() = 0;
  // Opens the performance on `*directSound` when one is given, else on a new
  // DirectSound object on the default device (handed back through
  // `directSound` when it points to null).
  virtual HRESULT InitAudio(IDirectMusic** directMusic, IDirectSound** directSound, HWND window,
                            DWORD defaultPathType, DWORD channelCount, DWORD flags,
                            DMUS_AUDIOPARAMS* params) = 0;
  virtual HRESULT PlaySegmentEx(IUnknown* source, WCHAR* segmentName, IUnknown* transition,
                                DWORD flags, LONGLONG startTime,
                                IDirectMusicSegmentState** state, IUnknown* from,
                                IUnknown* audioPath) = 0;
  virtual HRESULT StopEx(IUnknown* object, LONGLONG stopTime, DWORD flags) = 0;
  virtual HRESULT CreateAudioPath(IUnknown* sourceConfig, BOOL activate,
                                  IDirectMusicAudioPath** path) = 0;
  virtual HRESULT SetDefaultAudioPath(IDirectMusicAudioPath* path) = 0;
  virtual HRESULT GetDefaultAudioPath(IDirectMusicAudioPath** path) = 0;

 protected:
  ~IDirectMusicPerformance8() = default;
};
using IDirectMusicPerformance = IDirectMusicPerformance8;
using IDirectMusicLoader = IDirectMusicLoader8;
using IDirectMusicStyle = IDirectMusicStyle8;
