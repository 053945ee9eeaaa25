#include "ZTifLoader.h"

#include <dlfcn.h>
#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "ZImage.h"
#include "ZImageOperations.h"
#include "ZScnUnit.h"
#include "ZuvLog.h"

ZUV_IMPLEMENT_CLASS(ZTifLoader, ZTifLoader, CLSID_ZTifLoader, g_ZScnUnit, kComponentCategoryClass,
                    nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZTifLoader)
  ZUV_INTERFACE_ENTRY(IZImageLoader)
ZUV_END_INTERFACE_MAP()

namespace {

// The libtiff functions the loader calls, looked up when first needed.
// The Ext forms (per-file message handlers and allocation limit) are used
// when the installed libtiff has them.
struct TiffLibrary {
  bool loaded = false;
  decltype(&TIFFClientOpen) clientOpen = nullptr;
  decltype(&TIFFClientOpenExt) clientOpenExt = nullptr;
  decltype(&TIFFOpenOptionsAlloc) optionsAlloc = nullptr;
  decltype(&TIFFOpenOptionsFree) optionsFree = nullptr;
  decltype(&TIFFOpenOptionsSetMaxSingleMemAlloc) optionsSetMaxAlloc = nullptr;
  decltype(&TIFFOpenOptionsSetErrorHandlerExtR) optionsSetErrorHandler = nullptr;
  decltype(&TIFFOpenOptionsSetWarningHandlerExtR) optionsSetWarningHandler = nullptr;
  decltype(&TIFFGetField) getField = nullptr;
  decltype(&TIFFReadRGBAImage) readRGBAImage = nullptr;
  decltype(&TIFFClose) close = nullptr;
};

template <class F>
void Find(void* handle, const char* name, F& out) {
  out = reinterpret_cast<F>(dlsym(handle, name));
}

const TiffLibrary& GetLibrary() {
  static const TiffLibrary c_library = [] {
    TiffLibrary lib;
    void* handle = nullptr;
    for (const char* name : {"libtiff.so.6", "libtiff.so.5", "libtiff.so"}) {
      handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
      if (handle) break;
    }
    if (!handle) {
      const char* why = dlerror();
      LogErrorStream() << "Unable to load libtiff: " << (why ? why : "not found") << "\n";
      return lib;
    }
    // The library stays loaded for the life of the process.
    Find(handle, "TIFFClientOpen", lib.clientOpen);
    Find(handle, "TIFFClientOpenExt", lib.clientOpenExt);
    Find(handle, "TIFFOpenOptionsAlloc", lib.optionsAlloc);
    Find(handle, "TIFFOpenOptionsFree", lib.optionsFree);
    Find(handle, "TIFFOpenOptionsSetMaxSingleMemAlloc", lib.optionsSetMaxAlloc);
    Find(handle, "TIFFOpenOptionsSetErrorHandlerExtR", lib.optionsSetErrorHandler);
    Find(handle, "TIFFOpenOptionsSetWarningHandlerExtR", lib.optionsSetWarningHandler);
    Find(handle, "TIFFGetField", lib.getField);
    Find(handle, "TIFFReadRGBAImage", lib.readRGBAImage);
    Find(handle, "TIFFClose", lib.close);
    lib.loaded = lib.clientOpen && lib.getField && lib.readRGBAImage && lib.close;
    if (!lib.loaded) LogErrorStream() << "Unable to load libtiff: functions missing\n";
    return lib;
  }();
  return c_library;
}

// --- The stream as libtiff's client --------------------------------------------

IZStream* StreamOf(thandle_t handle) { return static_cast<IZStream*>(handle); }

tmsize_t ReadProc(thandle_t handle, void* buffer, tmsize_t size) {
  if (size < 0) return -1;
  uint8_t* to = static_cast<uint8_t*>(buffer);
  tmsize_t total = 0;
  while (total < size) {
    const tmsize_t left = size - total;
    const uint32_t chunk = left > 0x40000000 ? 0x40000000u : static_cast<uint32_t>(left);
    uint32_t done = 0;
    if (FAILED(StreamOf(handle)->Read(to + total, chunk, &done))) return total ? total : -1;
    total += done;
    if (done < chunk) break;
  }
  return total;
}

tmsize_t WriteProc(thandle_t, void*, tmsize_t) { return -1; }  // read only

toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
  IZStream* stream = StreamOf(handle);
  const int64_t signedOffset = static_cast<int64_t>(offset);
  if (signedOffset > INT32_MAX || signedOffset < INT32_MIN) return static_cast<toff_t>(-1);
  const int32_t origin = whence == SEEK_CUR ? kZuvSeekCurrent
                         : whence == SEEK_END ? kZuvSeekEnd
                                              : kZuvSeekSet;
  if (FAILED(stream->Seek(static_cast<int32_t>(signedOffset), origin, nullptr)))
    return static_cast<toff_t>(-1);
  uint32_t at = 0;
  stream->Seek(0, kZuvSeekCurrent, &at);
  return at;
}

int CloseProc(thandle_t) { return 0; }  // the stream belongs to the caller

toff_t SizeProc(thandle_t handle) {
  ZStreamStats stats = {};
  return SUCCEEDED(StreamOf(handle)->Stat(&stats)) ? stats.size : 0;
}

int MapProc(thandle_t, void**, toff_t*) { return 0; }  // no mapping
void UnmapProc(thandle_t, void*, toff_t) {}

// The messages of one file: a damaged file can make libtiff report a
// fault for every tag, strip or line it reads, so each file logs at most
// kMaxFileMessages of them and then one line that the rest are not shown.
constexpr int kMaxFileMessages = 8;
struct FileMessages {
  int count = 0;
};
struct MessageChannel {
  const char* kind;
  FileMessages* file;
};

int MessageHandler(TIFF*, void* user, const char* module, const char* format, va_list args) {
  const auto* channel = static_cast<const MessageChannel*>(user);
  const int count = ++channel->file->count;
  if (count > kMaxFileMessages + 1) return 1;
  if (count == kMaxFileMessages + 1) {
    LogInfoStream() << "TIFF: further messages of this file are not shown\n";
    return 1;
  }
  char text[512];
  std::vsnprintf(text, sizeof text, format, args);
  char line[640];
  std::snprintf(line, sizeof line, "TIFF %s: %s: %s\n", channel->kind, module ? module : "", text);
  LogInfoStream() << line;
  return 1;  // handled: libtiff's process-wide handler stays quiet
}

// Opens the stream through libtiff.
// The channels' user data must outlive the file (libtiff keeps the
// pointers for every later call on it).
TIFF* Open(const TiffLibrary& lib, IZStream* stream, MessageChannel* errors, MessageChannel* warnings) {
  if (lib.clientOpenExt && lib.optionsAlloc && lib.optionsFree) {
    TIFFOpenOptions* options = lib.optionsAlloc();
    if (options) {
      if (lib.optionsSetMaxAlloc)
        lib.optionsSetMaxAlloc(options, static_cast<tmsize_t>(kZuvTifMaxRasterBytes));
      if (lib.optionsSetErrorHandler) lib.optionsSetErrorHandler(options, &MessageHandler, errors);
      if (lib.optionsSetWarningHandler) lib.optionsSetWarningHandler(options, &MessageHandler, warnings);
      TIFF* tif = lib.clientOpenExt("dummy.tif", "r", stream, &ReadProc, &WriteProc, &SeekProc,
                                    &CloseProc, &SizeProc, &MapProc, &UnmapProc, options);
      lib.optionsFree(options);
      return tif;
    }
  }
  return lib.clientOpen("dummy.tif", "r", stream, &ReadProc, &WriteProc, &SeekProc, &CloseProc,
                        &SizeProc, &MapProc, &UnmapProc);
}

}  // namespace

bool ZTifLoader::IsLibraryAvailable() { return GetLibrary().loaded; }

HRESULT ZTifLoader::Load(IZStream* data, ZImage* target) {
  if (!data || !target) return E_INVALIDARG;
  const TiffLibrary& lib = GetLibrary();
  if (!lib.loaded) return E_FAIL;
  if (FAILED(data->Seek(0, kZuvSeekSet, nullptr))) return E_FAIL;
  FileMessages messages;
  MessageChannel errors{"error", &messages};
  MessageChannel warnings{"warning", &messages};
  TIFF* tif = Open(lib, data, &errors, &warnings);
  if (!tif) return E_FAIL;

  uint32_t width = 0, height = 0;
  if (lib.getField(tif, TIFFTAG_IMAGEWIDTH, &width) != 1 ||
      lib.getField(tif, TIFFTAG_IMAGELENGTH, &height) != 1 || width == 0 || height == 0 ||
      width > 0xFFFF || height > 0xFFFF ||
      uint64_t{width} * height * 4 > kZuvTifMaxRasterBytes) {
    LogInfoStream() << "TIFF: unsupported picture size " << width << " x " << height << "\n";
    lib.close(tif);
    return E_FAIL;
  }
  // Even opaque (3 bytes a texel, the smallest it can become) the image
  // must fit the "MField" arena: a header that claims more is refused
  // before libtiff decodes anything or the raster is allocated.
  if (FAILED(ZuvCheckLoadedImageSize(target, static_cast<uint16_t>(width),
                                     static_cast<uint16_t>(height), kImageFormat_R8G8B8,
                                     target->GetMipLevels(), "TIFF"))) {
    lib.close(tif);
    return E_FAIL;
  }
  const size_t texels = size_t{width} * height;
  uint32_t* raster = new (std::nothrow) uint32_t[texels];
  if (!raster || lib.readRGBAImage(tif, width, height, raster, 0) != 1) {
    delete[] raster;
    lib.close(tif);
    return E_FAIL;
  }
  lib.close(tif);

  // libtiff packs each texel as red in the low byte up to alpha in the
  // high byte, rows from the bottom of the picture: the engine's order.
  uint8_t* bytes = new (std::nothrow) uint8_t[texels * 4];
  if (!bytes) {
    delete[] raster;
    return E_FAIL;
  }
  for (size_t i = 0; i < texels; ++i) {
    const uint32_t v = raster[i];
    bytes[4 * i] = static_cast<uint8_t>(v);
    bytes[4 * i + 1] = static_cast<uint8_t>(v >> 8);
    bytes[4 * i + 2] = static_cast<uint8_t>(v >> 16);
    bytes[4 * i + 3] = static_cast<uint8_t>(v >> 24);
  }
  delete[] raster;

  const uint32_t alphaClass = ZuvClassifyAlpha(bytes, width, height);
  const ImageFormat format =
      alphaClass != kZuvAlphaOpaque ? kImageFormat_A8R8G8B8 : kImageFormat_R8G8B8;
  ZuvImageLevel level;
  if (FAILED(ZuvRelayoutLoadedImage(target, static_cast<uint16_t>(width),
                                    static_cast<uint16_t>(height), format, target->GetMipLevels(), "TIFF")) ||
      !ZuvGetImageLevel(target, 0, true, &level)) {
    delete[] bytes;
    return E_FAIL;
  }
  target->SetFlags(static_cast<uint16_t>(alphaClass << 1));
  const uint32_t texelBytes = format == kImageFormat_A8R8G8B8 ? 4 : 3;
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* from = bytes + size_t{y} * width * 4;
    uint8_t* to = level.texels + size_t{y} * level.stride;
    for (uint32_t x = 0; x < width; ++x) std::memcpy(to + x * texelBytes, from + x * 4, texelBytes);
  }
  delete[] bytes;
  return S_OK;
}
