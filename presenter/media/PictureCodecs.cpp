/*
 * Decodes PNG and JPEG pictures into pixel buffers with 8 bits per channel, through libpng and
 * libjpeg. Each decode runs in a job record that holds the library state, the input position and a
 * message buffer. The libraries' error handlers write the message there and longjmp back to small
 * setjmp wrappers, which then return false. The public functions first start a job (signature,
 * structures, header, caps), then allocate pixel memory outside any setjmp scope, read the rows,
 * destroy the library structures, and copy the message to the caller's error string on failure.
 * PNG is read from memory; JPEG is pulled from an IRPPictureFile in fixed-size pieces.
 */
#include "PictureCodecs.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

// libjpeg's headers need the standard types declared first.
#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

#include "PictureFile.h"

// Both libraries leave an error by longjmp. Every function that calls
// setjmp below holds nothing that needs destroying: the library state lives
// in plain records owned by the caller, and all C++ memory is taken outside
// them, so a jump skips no destructor.

namespace {

const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// Reports an allocation failure as false instead of an exception. A picture within the caps but
// too big for free memory then fails like any other decode error.
bool TryResize(std::vector<uint8_t>& bytes, size_t size) {
  try {
    bytes.resize(size);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// Both sides must be non-zero and within kMaxPictureSide, and their product within
// kMaxPicturePixels; the 64-bit operands keep the product from wrapping. For example, 16384 x
// 16384 passes each side test but fails the pixel cap, since 268,435,456 is more than 16,777,216.
bool WithinCaps(uint64_t width, uint64_t height) {
  return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
         width * height <= kMaxPicturePixels;
}

// A null error pointer means the caller wants no message.
void SetError(std::string* error, const char* text) {
  if (error != nullptr) *error = text;
}

// ---- PNG ---------------------------------------------------------------------------

struct PngJob {
  // The whole file in memory, and the read position that PngRead advances through it.
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t position = 0;
  png_structp png = nullptr;
  png_infop info = nullptr;
  png_infop endInfo = nullptr;
  // Width, height, channels and row bytes are read after the transforms are applied, so they
  // describe the output pixels, not the file.
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  uint32_t channels = 0;
  size_t rowBytes = 0;
  // Filled by PngError or by the caps check. When it stays empty, callers fall back to a generic
  // message.
  char message[200] = {};
};

// libpng's error handler must not return, so it records the text and jumps back to the setjmp of
// whichever wrapper is running.
void PngError(png_structp png, png_const_charp text) {
  auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
  std::snprintf(job->message, sizeof(job->message), "PNG: %s", text != nullptr ? text : "error");
  png_longjmp(png, 1);
}

// Warnings are dropped; only errors stop a decode.
void PngWarning(png_structp /*png*/, png_const_charp /*text*/) {}

// Copies the requested bytes from the file buffer; asking for bytes the file
// does not have is an error of the file.
void PngRead(png_structp png, png_bytep out, size_t count) {
  auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
  // The test is written as count > size - position, which cannot underflow because position only
  // ever advances up to size.
  if (count > job->size - job->position) png_error(png, "the file ends inside the picture");
  std::memcpy(out, job->data + job->position, count);
  job->position += count;
}

bool PngReadHeader(PngJob* job) {
  // setjmp returns non-zero when PngError jumps back here. The caller destroys whatever libpng had
  // set up.
  if (setjmp(png_jmpbuf(job->png))) return false;
  png_set_read_fn(job->png, job, PngRead);
  // libpng's own width and height limits make an oversized header fail inside png_read_info.
  png_set_user_limits(job->png, kMaxPictureSide, kMaxPictureSide);
  png_read_info(job->png, job->info);
  job->width = png_get_image_width(job->png, job->info);
  job->height = png_get_image_height(job->png, job->info);
  // Palette becomes RGB, grey below 8 bits becomes 8-bit grey and tRNS becomes alpha. Together
  // with the 16-bit strip, every output channel is then one byte.
  png_set_expand(job->png);
  if (png_get_bit_depth(job->png, job->info) == 16) png_set_strip_16(job->png);
  // Lets png_read_image run the interlace passes itself, so one call over all the rows yields the
  // whole picture.
  png_set_interlace_handling(job->png);
  // Must follow every transform, so that the channels and row bytes read below describe the output
  // format.
  png_read_update_info(job->png, job->info);
  job->channels = png_get_channels(job->png, job->info);
  job->rowBytes = png_get_rowbytes(job->png, job->info);
  return true;
}

// A separate wrapper, because a setjmp target is valid only while the function that called setjmp
// is still running.
bool PngReadImage(PngJob* job, png_bytepp rows) {
  if (setjmp(png_jmpbuf(job->png))) return false;
  png_read_image(job->png, rows);
  return true;
}

// ---- JPEG --------------------------------------------------------------------------

constexpr size_t kJpegBufferBytes = 4096;

// Keeps the decompressor, its error and source managers, the jump buffer and the input buffer
// together. client_data points back at the job, so every callback can reach them.
struct JpegJob {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr errorManager;
  jpeg_source_mgr source;
  std::jmp_buf jump;
  IRPPictureFile* file = nullptr;
  // Set by JpegInitSource and cleared after the first fill. An empty read at the start is a fatal
  // empty file; a later one is only an early end.
  bool startOfFile = false;
  JOCTET buffer[kJpegBufferBytes];
  char message[JMSG_LENGTH_MAX + 32] = {};
};

JpegJob* JobOf(j_common_ptr cinfo) { return static_cast<JpegJob*>(cinfo->client_data); }

// libjpeg's error_exit must not return. This one formats the library's message into the job and
// jumps to the active setjmp wrapper.
void JpegErrorExit(j_common_ptr cinfo) {
  JpegJob* job = JobOf(cinfo);
  char text[JMSG_LENGTH_MAX] = {};
  (*cinfo->err->format_message)(cinfo, text);
  std::snprintf(job->message, sizeof(job->message), "JPEG: %s", text);
  std::longjmp(job->jump, 1);
}

// Warnings (an early end of the file, corrupt entropy data) are not shown.
void JpegOutputMessage(j_common_ptr /*cinfo*/) {}

void JpegInitSource(j_decompress_ptr cinfo) {
  JobOf(reinterpret_cast<j_common_ptr>(cinfo))->startOfFile = true;
}

// Refills the whole buffer from the file's current position and points the source manager at the
// new bytes. Returning TRUE tells the library that data is there, so it never suspends.
boolean JpegFillInputBuffer(j_decompress_ptr cinfo) {
  JpegJob* job = JobOf(reinterpret_cast<j_common_ptr>(cinfo));
  uint32_t n = job->file->Read(job->buffer, kJpegBufferBytes);
  if (n == 0) {
    // ERREXIT reaches JpegErrorExit, which longjmps, so an empty file never gets to the fake
    // marker.
    if (job->startOfFile) ERREXIT(cinfo, JERR_INPUT_EMPTY);
    WARNMS(cinfo, JWRN_JPEG_EOF);
    // A fake end-of-image marker ends the picture where the file ends.
    job->buffer[0] = 0xFF;
    job->buffer[1] = JPEG_EOI;
    n = 2;
  }
  job->source.next_input_byte = job->buffer;
  job->source.bytes_in_buffer = n;
  job->startOfFile = false;
  return TRUE;
}

// Skips count bytes, refilling as often as needed. For example, with 100 bytes buffered and count
// 5000, those 100 are dropped, then buffers are refilled and dropped until the remaining 4,900
// fall inside one.
void JpegSkipInputData(j_decompress_ptr cinfo, long count) {  // NOLINT: libjpeg's own signature
  if (count <= 0) return;
  jpeg_source_mgr* source = cinfo->src;
  size_t left = static_cast<size_t>(count);
  while (left > source->bytes_in_buffer) {
    left -= source->bytes_in_buffer;
    JpegFillInputBuffer(cinfo);
  }
  source->next_input_byte += left;
  source->bytes_in_buffer -= left;
}

void JpegTermSource(j_decompress_ptr /*cinfo*/) {}

// Reads the header and, unless headerOnly, starts the decompression.
bool JpegStart(JpegJob* job, bool headerOnly) {
  // A jump from any library call below lands here and returns false; the caller still destroys the
  // decompressor.
  if (setjmp(job->jump)) return false;
  jpeg_create_decompress(&job->cinfo);
  job->cinfo.client_data = job;
  job->source.init_source = JpegInitSource;
  job->source.fill_input_buffer = JpegFillInputBuffer;
  job->source.skip_input_data = JpegSkipInputData;
  job->source.resync_to_restart = jpeg_resync_to_restart;
  job->source.term_source = JpegTermSource;
  // An empty buffer makes the library call fill_input_buffer on its first read.
  job->source.bytes_in_buffer = 0;
  job->source.next_input_byte = nullptr;
  job->cinfo.src = &job->source;
  jpeg_read_header(&job->cinfo, TRUE);
  // Checked straight after the header, before jpeg_start_decompress sets up the output.
  if (!WithinCaps(job->cinfo.image_width, job->cinfo.image_height)) {
    std::snprintf(job->message, sizeof(job->message), "JPEG: a picture of %u x %u is too large",
                  static_cast<unsigned>(job->cinfo.image_width), static_cast<unsigned>(job->cinfo.image_height));
    return false;
  }
  if (job->cinfo.jpeg_color_space == JCS_CMYK || job->cinfo.jpeg_color_space == JCS_YCCK) {
    std::snprintf(job->message, sizeof(job->message), "JPEG: four-colour pictures are not supported");
    return false;
  }
  // ReadJpegSize stops here, before any scan data is read.
  if (headerOnly) return true;
  jpeg_start_decompress(&job->cinfo);
  // Only greyscale (1 component) and colour (3 components) output is passed on.
  if (job->cinfo.output_components != 1 && job->cinfo.output_components != 3) {
    std::snprintf(job->message, sizeof(job->message), "JPEG: %d colour components are not supported",
                  job->cinfo.output_components);
    return false;
  }
  return true;
}

bool JpegReadLines(JpegJob* job, uint8_t* pixels, size_t rowBytes) {
  if (setjmp(job->jump)) return false;
  while (job->cinfo.output_scanline < job->cinfo.output_height) {
    JSAMPROW row = pixels + static_cast<size_t>(job->cinfo.output_scanline) * rowBytes;
    // With this non-suspending source, any count other than one ends the loop as an error instead
    // of letting it spin.
    if (jpeg_read_scanlines(&job->cinfo, &row, 1) != 1) {
      std::snprintf(job->message, sizeof(job->message), "JPEG: no more lines");
      return false;
    }
  }
  // Reads on to the end-of-image marker; errors here also jump to the setjmp above.
  jpeg_finish_decompress(&job->cinfo);
  return true;
}

}  // namespace

bool IsPngSignature(const uint8_t* bytes, size_t size) {
  // Compares all eight signature bytes; shorter input is never a signature.
  return bytes != nullptr && size >= sizeof(kPngSignature) && std::memcmp(bytes, kPngSignature, 8) == 0;
}

bool IsJpegSignature(const uint8_t* bytes, size_t size) {
  return bytes != nullptr && size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

namespace {

// Checks the signature, creates the library's structures over the bytes
// and reads the header; false with the job's message (or the error) when
// any step fails or the picture is not one this program draws. The caller
// destroys the structures.
bool PngStart(PngJob& job, const uint8_t* data, size_t size, std::string* error) {
  // Checked before libpng is created, so a non-PNG input returns with job.png still null.
  if (!IsPngSignature(data, size)) {
    SetError(error, "PNG: no PNG signature");
    return false;
  }
  job.data = data;
  job.size = size;
  // The job's address becomes libpng's error pointer, which PngError uses to fill job.message.
  job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, PngError, PngWarning);
  if (job.png == nullptr) {
    SetError(error, "PNG: the library cannot start");
    return false;
  }
  job.info = png_create_info_struct(job.png);
  job.endInfo = png_create_info_struct(job.png);
  // Short-circuits: the header is read only when both info structures exist.
  bool ok = job.info != nullptr && job.endInfo != nullptr && PngReadHeader(&job);
  // Besides the caps, channels must be 1 to 4, and each row exactly width x channels bytes. That
  // means one byte per channel and no padding, the layout CDecodedPicture describes.
  if (ok && (!WithinCaps(job.width, job.height) || job.channels < 1 || job.channels > 4 ||
             job.rowBytes != static_cast<size_t>(job.width) * job.channels)) {
    std::snprintf(job.message, sizeof(job.message), "PNG: a picture of %u x %u is not supported",
                  static_cast<unsigned>(job.width), static_cast<unsigned>(job.height));
    ok = false;
  }
  if (!ok) SetError(error, job.message[0] != 0 ? job.message : "PNG: the file cannot be read");
  return ok;
}

}  // namespace

bool DecodePng(const uint8_t* data, size_t size, CDecodedPicture* out, std::string* error) {
  PngJob job;
  bool ok = PngStart(job, data, size, error);
  // With no library structures there is nothing to destroy, and PngStart has already set the
  // message.
  if (job.png == nullptr) return false;
  std::vector<uint8_t> pixels;
  std::vector<png_bytep> rows;
  if (ok) {
    try {
      // Cannot overflow: the caps keep rowBytes x height at or below 4 bytes x 16,777,216 pixels,
      // which is 64 MiB.
      pixels.resize(job.rowBytes * job.height);
      rows.resize(job.height);
    } catch (const std::bad_alloc&) {
      std::snprintf(job.message, sizeof(job.message), "PNG: out of memory");
      ok = false;
    }
  }
  if (ok) {
    // The row pointers index into one contiguous buffer, top row first.
    for (png_uint_32 y = 0; y < job.height; ++y) rows[y] = pixels.data() + y * job.rowBytes;
    ok = PngReadImage(&job, rows.data());
  }
  // Destroyed on every path once the structures exist, success or failure, before the results are
  // moved out.
  png_destroy_read_struct(&job.png, &job.info, &job.endInfo);
  if (!ok) {
    SetError(error, job.message[0] != 0 ? job.message : "PNG: the file cannot be read");
    return false;
  }
  out->width = job.width;
  out->height = job.height;
  out->channels = job.channels;
  out->pixels = std::move(pixels);
  return true;
}

namespace {

// A decoder job over the file from its start, with the error handlers that
// return to the caller; null (with a message) when it cannot be made.
std::unique_ptr<JpegJob> NewJpegJob(IRPPictureFile& file, std::string* error) {
  // Rewinds first, so a file that was already read from (for example by ReadJpegSize) decodes from
  // byte 0.
  if (file.Seek(0, 0) != 0) {
    SetError(error, "JPEG: the file cannot be read");
    return nullptr;
  }
  // nothrow new, so an allocation failure becomes an error message instead of an exception.
  std::unique_ptr<JpegJob> job(new (std::nothrow) JpegJob);
  if (!job) {
    SetError(error, "JPEG: out of memory");
    return nullptr;
  }
  // The library records in JpegJob have no initializers of their own, so they are zeroed here.
  std::memset(&job->cinfo, 0, sizeof(job->cinfo));
  std::memset(&job->source, 0, sizeof(job->source));
  job->file = &file;
  // The standard error manager is installed, then its exit and message hooks are replaced, so
  // errors return here and warnings stay silent.
  job->cinfo.err = jpeg_std_error(&job->errorManager);
  job->errorManager.error_exit = JpegErrorExit;
  job->errorManager.output_message = JpegOutputMessage;
  job->cinfo.client_data = job.get();
  return job;
}

}  // namespace

bool DecodeJpeg(IRPPictureFile& file, CDecodedPicture* out, std::string* error) {
  std::unique_ptr<JpegJob> job = NewJpegJob(file, error);
  if (!job) return false;
  bool ok = JpegStart(job.get(), false);
  std::vector<uint8_t> pixels;
  size_t rowBytes = 0;
  if (ok) {
    // Uses the output width and components fixed by jpeg_start_decompress, which describe the
    // scanlines actually delivered.
    rowBytes = static_cast<size_t>(job->cinfo.output_width) * job->cinfo.output_components;
    if (!TryResize(pixels, rowBytes * job->cinfo.output_height)) {
      std::snprintf(job->message, sizeof(job->message), "JPEG: out of memory");
      ok = false;
    }
  }
  if (ok) ok = JpegReadLines(job.get(), pixels.data(), rowBytes);
  if (ok) {
    out->width = job->cinfo.output_width;
    out->height = job->cinfo.output_height;
    out->channels = static_cast<uint32_t>(job->cinfo.output_components);
    out->pixels = std::move(pixels);
  } else {
    SetError(error, job->message[0] != 0 ? job->message : "JPEG: the file cannot be read");
  }
  // The decompressor is destroyed whether or not decoding succeeded.
  jpeg_destroy_decompress(&job->cinfo);
  return ok;
}

bool ReadJpegSize(IRPPictureFile& file, uint32_t* width, uint32_t* height, std::string* error) {
  std::unique_ptr<JpegJob> job = NewJpegJob(file, error);
  if (!job) return false;
  const bool ok = JpegStart(job.get(), true);
  if (ok) {
    *width = job->cinfo.image_width;
    *height = job->cinfo.image_height;
  } else {
    SetError(error, job->message[0] != 0 ? job->message : "JPEG: the file cannot be read");
  }
  jpeg_destroy_decompress(&job->cinfo);
  return ok;
}

bool ReadPngSize(const uint8_t* data, size_t size, uint32_t* width, uint32_t* height, std::string* error) {
  PngJob job;
  const bool ok = PngStart(job, data, size, error);
  // The structures are freed as soon as the header is read; width and height are copied from the
  // job, which outlives them.
  if (job.png != nullptr) png_destroy_read_struct(&job.png, &job.info, &job.endInfo);
  if (!ok) return false;
  *width = job.width;
  *height = job.height;
  return true;
}
