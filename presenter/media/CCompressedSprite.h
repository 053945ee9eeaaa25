// A sprite picture: a resource element whose bytes hold a PNG file, a JPEG
// file, or the frames of an RLX sprite kept in a resource file. It registers
// with the resource manager, which hands it the bytes; it reads the
// picture's header (size, frames, hot spot) and draws any rectangle of the
// picture into a 24-bit image, with white transparent in PNG pictures,
// per-pixel alpha and an opacity gradient.
//
// RLX frame data (little-endian): u16 frame count N; N frame rectangles of
// u16 left, top, right, bottom, each stored moved by minus the hot spot; one
// byte not read; u16 width, height, hot-spot x, hot-spot y; then the frames'
// run-length pixels. Those pixels are not decoded: an RLX sprite has its
// size, frames and hot spot, and draws nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CRPObject.h"
#include "CResElem.h"
#include "PictureCodecs.h"
#include "win/types.h"

class CDib;
class CResourceManager;

class CCompressedSprite : public CResElem {
 public:
  enum PictureKind : int32_t { kPictureUnknown = -1, kPictureRlx = 0, kPicturePng = 1, kPictureJpeg = 2 };

  // Single files of this size or more are not read.
  static constexpr int64_t kMaxSingleFileBytes = 10000000;

  // The names by the resource element's rules; a file name names a single
  // picture file. With an owner and a resource name or file the sprite
  // registers at once, and the owner loads its bytes.
  explicit CCompressedSprite(CResourceManager* owner, const char* resourceName = nullptr,
                             const char* resourceFile = nullptr, const char* fileName = nullptr);
  // Unregisters from the owner.
  ~CCompressedSprite() override;

  // Prepares the reading of a single picture file: the name becomes the
  // sprite's file name; a name with ".BM" in it is looked up as the same
  // name ending in ".RLX". The size of a PNG or JPEG file (above 0, below
  // the limit), or -1: a missing file, an RLX file, an unknown kind or a
  // size out of range. A file whose first bytes are not its format's
  // signature shows "Can't open the file '%s'".
  int64_t Open(const char* fileName) override;
  // Takes the bytes, finds the kind (from the file name, else from the
  // resource file's extension) and reads the header. Always 1.
  int32_t SetData(const uint8_t* data, uint32_t size) override;

  // The kind a name's extension gives (PNG, JPG or RLX, compared in capitals
  // over its last four characters). Unless extensionOnly, a PNG or JPEG
  // name is also checked against the signature of the open file; a
  // mismatch shows "Can't open the file '%s'" and gives -1.
  int32_t GetFileKind(const char* name, bool extensionOnly);

  // Draws the source rectangle (picture coordinates) with the picture's
  // (0, 0) at origin in the destination, clipped to the picture and to the
  // destination. 1 when drawn (an RLX picture draws nothing and gives 1);
  // 0 without data, for an unknown kind, a picture that cannot be decoded,
  // or a destination other than 24-bit.
  int32_t Draw(CDib* destination, POINT origin, const RECT& source);

  int32_t GetWidth() const { return m_width; }
  int32_t GetHeight() const { return m_height; }
  POINT GetHotSpot() const { return m_hotSpot; }
  int32_t GetPictureKind() const { return m_pictureKind; }
  const std::vector<RECT>& Frames() const { return m_frames; }
  void ClearFrames() { m_frames.clear(); }
  // The sprite has bytes and a header it could read.
  bool IsRead() const;
  bool IsDecoded() const { return m_decoded; }
  // Drops the decoded pixels: the next draw decodes them again.
  void ReleaseDecoded();

  // Unregisters, forgets the decoded pixels and the frames, and registers
  // again under the new names, so that the owner loads the new bytes. The
  // registration's result; 0 without an owner.
  int32_t Reload(const char* resourceName, const char* resourceFile);

  void SetOpacity(int32_t percent) { m_opacity = percent; }
  void SetSlopes(double horizontal, double vertical) {
    m_horizontalSlope = horizontal;
    m_verticalSlope = vertical;
  }
  int32_t GetOpacity() const { return m_opacity; }
  double GetHorizontalSlope() const { return m_horizontalSlope; }
  double GetVerticalSlope() const { return m_verticalSlope; }

  // The single file's name; empty when the picture comes from a resource
  // file ("filename" of the sprite objects).
  std::string m_fileName;

 protected:
  // The owner while it lives (a resource manager object that was deleted
  // gives null).
  CResourceManager* Owner() const;
  int32_t RegisterWithOwner(const char* resourceName, const char* resourceFile);

 private:
  void ReadRlxHeader();
  void ReadPictureHeader();
  bool Decode();
  // The opacity weight of picture pixel (col, row), 0 to 100.
  double OpacityAt(double col, int32_t row) const;
  bool UsesOpacity() const { return m_opacity != 100 || m_horizontalSlope != 0.0 || m_verticalSlope != 0.0; }

  CResourceManager* m_owner = nullptr;
  CRPObjectRef m_ownerObject;  // set when the owner is a script object
  bool m_ownerIsObject = false;
  int32_t m_pictureKind = kPictureUnknown;
  bool m_headerRead = false;
  int32_t m_width = 0;
  int32_t m_height = 0;
  POINT m_hotSpot{0, 0};
  std::vector<RECT> m_frames;
  bool m_decoded = false;
  CDecodedPicture m_pixels;
  int32_t m_opacity = 100;
  double m_horizontalSlope = 0.0;
  double m_verticalSlope = 0.0;
};
