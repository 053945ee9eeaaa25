#include "CCompressedSprite.h"

#include <algorithm>
#include <cstring>

#include "CDib.h"
#include "CFileSystem.h"
#include "CRPErrorManager.h"
#include "CResourceManager.h"
#include "CShadowTable.h"
#include "IRPMessageSink.h"
#include "NameServices.h"
#include "PictureFile.h"
#include "RPStrings.h"
#include "StringTable.h"

namespace {

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// The extension of a name as the kind test reads it: the last four
// characters in capitals, then the text after the last '.'.
std::string KindExtension(std::string_view name) {
  std::string text(name);
  for (size_t i = text.size() > 4 ? text.size() - 4 : 0; i < text.size(); ++i) text[i] = AsciiToUpper(text[i]);
  const size_t dot = text.rfind('.');
  return dot == std::string::npos ? std::string() : text.substr(dot + 1);
}

void ShowCantOpen(const char* name) {
  CRPErrorManager::ShowMessage(kMbOk | kMbIconExclamation, kStrCantOpenFile, kStrErreur, {name != nullptr ? name : ""});
}

void ShowUnknownFormat(const char* name) {
  CRPErrorManager::ShowMessage(kMbOk | kMbIconExclamation, kStrUnknownFormat, kStrErreur,
                               {name != nullptr ? name : ""});
}

}  // namespace

CCompressedSprite::CCompressedSprite(CResourceManager* owner, const char* resourceName, const char* resourceFile,
                                     const char* fileName)
    : CResElem(resourceName, resourceFile), m_owner(owner) {
  // A resource manager that is a script object may be deleted before the
  // sprite: it is then reached through a reference that turns null.
  if (const auto* object = dynamic_cast<const CRPObject*>(owner)) {
    m_ownerObject = CRPObjectRef(object);
    m_ownerIsObject = true;
  }
  if (fileName != nullptr) m_fileName = fileName;
  if (owner != nullptr && (resourceName != nullptr || resourceFile != nullptr))
    RegisterWithOwner(resourceName, resourceFile);
}

CCompressedSprite::~CCompressedSprite() {
  if (CResourceManager* owner = Owner()) owner->Unregister(this);
}

CResourceManager* CCompressedSprite::Owner() const {
  if (!m_ownerIsObject) return m_owner;
  return dynamic_cast<CResourceManager*>(m_ownerObject.Get());
}

int32_t CCompressedSprite::RegisterWithOwner(const char* resourceName, const char* resourceFile) {
  CResourceManager* owner = Owner();
  return owner != nullptr ? owner->Register(this, resourceName, resourceFile) : 0;
}

// ---- Kinds and loading --------------------------------------------------------------------

int32_t CCompressedSprite::GetFileKind(const char* name, bool extensionOnly) {
  if (name == nullptr) return kPictureUnknown;
  const std::string extension = KindExtension(name);
  if (extension == "RLX") return kPictureRlx;
  const bool png = extension == "PNG";
  const bool jpeg = extension == "JPG";
  if (!png && !jpeg) return kPictureUnknown;
  if (extensionOnly) return png ? kPicturePng : kPictureJpeg;
  uint8_t signature[8] = {};
  const uint32_t want = png ? 8 : 3;
  const bool read = m_openFile && m_openFile->Read(signature, want) == want;
  if (read && (png ? IsPngSignature(signature, want) : IsJpegSignature(signature, want)))
    return png ? kPicturePng : kPictureJpeg;
  ShowCantOpen(name);
  return kPictureUnknown;
}

int64_t CCompressedSprite::Open(const char* fileName) {
  m_openFile.reset();
  if (fileName == nullptr || *fileName == '\0') return -1;
  m_fileName = fileName;
  const std::string mapped = MapAuthoringPath(fileName, NameSettings().authoringFolder).value_or(fileName);
  // Sprites authored as BMP files were shipped as RLX files of that name.
  std::string lookup = AsciiUpper(mapped);
  if (const size_t bm = lookup.find(".BM"); bm != std::string::npos) lookup = lookup.substr(0, bm) + ".RLX";
  m_openFile = CurrentFileSystem().OpenFile(lookup.c_str());
  if (!m_openFile) {
    ReleaseDecoded();
    return -1;
  }
  const int32_t kind = GetFileKind(mapped.c_str(), false);
  const int64_t length = m_openFile->GetLength();
  m_openFile.reset();
  // Single files are whole PNG or JPEG pictures; RLX frames come only from
  // resource files.
  if ((kind != kPicturePng && kind != kPictureJpeg) || length <= 0 || length >= kMaxSingleFileBytes) return -1;
  m_openFile = CurrentFileSystem().OpenFile(mapped.c_str());
  if (!m_openFile) return -1;
  return m_openFile->GetLength();
}

int32_t CCompressedSprite::SetData(const uint8_t* data, uint32_t size) {
  CResElem::SetData(data, size);
  if (!m_fileName.empty()) m_pictureKind = GetFileKind(m_fileName.c_str(), true);
  else if (GetResourceFile() != nullptr) m_pictureKind = GetFileKind(GetResourceFile(), true);
  m_headerRead = false;
  m_width = m_height = 0;
  m_hotSpot = POINT{0, 0};
  m_frames.clear();
  ReleaseDecoded();
  if (m_pictureKind == kPicturePng || m_pictureKind == kPictureJpeg) ReadPictureHeader();
  else if (m_data != nullptr) ReadRlxHeader();
  return 1;
}

void CCompressedSprite::ReadPictureHeader() {
  uint32_t width = 0;
  uint32_t height = 0;
  std::string error;
  bool ok;
  if (m_pictureKind == kPicturePng) {
    ok = ReadPngSize(m_data, m_size, &width, &height, &error);
  } else {
    CMemoryPictureFile file(m_data, m_size);
    ok = ReadJpegSize(file, &width, &height, &error);
  }
  if (!ok) {
    ShowUnknownFormat(m_fileName.empty() ? GetResourceName() : m_fileName.c_str());
    return;
  }
  m_width = static_cast<int32_t>(width);
  m_height = static_cast<int32_t>(height);
  m_frames.push_back(RECT{0, 0, m_width, m_height});
  m_headerRead = true;
}

void CCompressedSprite::ReadRlxHeader() {
  // The header must lie inside the bytes: 11 + 8 bytes per frame.
  const uint32_t frames = m_size >= 2 ? Le16(m_data) : 0;
  if (m_size < 2 || uint64_t{11} + uint64_t{8} * frames > m_size) {
    ShowUnknownFormat(GetResourceName());
    return;
  }
  const uint8_t* tail = m_data + 2 + 8 * static_cast<size_t>(frames);
  m_width = Le16(tail + 1);
  m_height = Le16(tail + 3);
  m_hotSpot = POINT{Le16(tail + 5), Le16(tail + 7)};
  for (uint32_t i = 0; i < frames; ++i) {
    const uint8_t* p = m_data + 2 + 8 * static_cast<size_t>(i);
    m_frames.push_back(RECT{Le16(p) - m_hotSpot.x, Le16(p + 2) - m_hotSpot.y, Le16(p + 4) - m_hotSpot.x,
                            Le16(p + 6) - m_hotSpot.y});
  }
  m_headerRead = true;
}

bool CCompressedSprite::IsRead() const { return m_data != nullptr && m_headerRead; }

void CCompressedSprite::ReleaseDecoded() {
  m_decoded = false;
  m_pixels = CDecodedPicture();
}

int32_t CCompressedSprite::Reload(const char* resourceName, const char* resourceFile) {
  CResourceManager* owner = Owner();
  if (owner != nullptr) owner->Unregister(this);
  // The old bytes may have gone with their last element.
  CResElem::SetData(nullptr, 0);
  m_headerRead = false;
  ReleaseDecoded();
  ClearFrames();
  if (owner == nullptr) return 0;
  return owner->Register(this, resourceName, resourceFile);
}

// ---- Drawing ------------------------------------------------------------------------------

bool CCompressedSprite::Decode() {
  if (m_decoded) return true;
  std::string error;
  bool ok;
  if (m_pictureKind == kPicturePng) {
    ok = DecodePng(m_data, m_size, &m_pixels, &error);
  } else {
    CMemoryPictureFile file(m_data, m_size);
    ok = DecodeJpeg(file, &m_pixels, &error);
  }
  if (!ok || m_pixels.pixels.size() < static_cast<size_t>(m_pixels.width) * m_pixels.height * m_pixels.channels) {
    // The header was good and the pixels are not: the picture draws nothing
    // and is not decoded again.
    ShowUnknownFormat(m_fileName.empty() ? GetResourceName() : m_fileName.c_str());
    m_headerRead = false;
    m_pixels = CDecodedPicture();
    return false;
  }
  m_decoded = true;
  return true;
}

double CCompressedSprite::OpacityAt(double col, int32_t row) const {
  const double s = m_opacity - col * m_horizontalSlope - row * m_verticalSlope;
  return std::clamp(s, 0.0, 100.0);
}

int32_t CCompressedSprite::Draw(CDib* destination, POINT origin, const RECT& source) {
  if (m_data == nullptr || destination == nullptr) return 0;
  // The bytes belong to the resource manager: without it they are gone.
  if (m_ownerIsObject && m_ownerObject.Get() == nullptr) return 0;
  ShadowTable().SetTarget(static_cast<int32_t>(destination->Stride()), destination->Lines(), 1);
  if (m_pictureKind == kPictureUnknown) return 0;
  if (m_pictureKind == kPictureRlx) return 1;
  if (!m_headerRead) return 0;
  // Every screen of this program is 24-bit; other destinations get nothing.
  if (!destination->HasPixels() || destination->BitCount() != 24) return 0;
  if (!Decode()) return 0;

  // The source rectangle clipped to the picture, then to the destination.
  const int64_t width = m_pixels.width;
  const int64_t height = m_pixels.height;
  int64_t left = std::max<int64_t>({source.left, 0, -int64_t{origin.x}});
  int64_t top = std::max<int64_t>({source.top, 0, -int64_t{origin.y}});
  int64_t right = std::min<int64_t>({source.right, width, int64_t{destination->Width()} - origin.x});
  int64_t bottom = std::min<int64_t>({source.bottom, height, int64_t{destination->Lines()} - origin.y});
  if (left >= right || top >= bottom) return 1;

  const uint32_t channels = m_pixels.channels;
  const bool opacity = UsesOpacity();
  // JPEG pictures of three components take the gradient's horizontal term
  // from the byte offset in the row, as the original program did: authored
  // presentations were tuned to that look.
  const double columnScale = m_pictureKind == kPictureJpeg && channels == 3 ? 3.0 : 1.0;
  for (int64_t row = top; row < bottom; ++row) {
    uint8_t* line = destination->Line(static_cast<int32_t>(origin.y + row));
    const uint8_t* pixel = m_pixels.pixels.data() + (static_cast<size_t>(row) * width + left) * channels;
    for (int64_t col = left; col < right; ++col, pixel += channels) {
      uint8_t* d = line + static_cast<size_t>(origin.x + col) * 3;
      uint8_t v[3];  // blue, green, red
      auto blend = [&](int i, int32_t value, int32_t alpha) {
        v[i] = static_cast<uint8_t>(d[i] + (((value - d[i]) * alpha) >> 8));
      };
      switch (channels) {
        case 1:
          v[0] = v[1] = v[2] = pixel[0];
          break;
        case 2:
          for (int i = 0; i < 3; ++i) blend(i, pixel[0], pixel[1]);
          break;
        case 3:
          // White is transparent in PNG pictures; JPEG pictures draw every pixel.
          if (m_pictureKind == kPicturePng && pixel[0] == 255 && pixel[1] == 255 && pixel[2] == 255) continue;
          v[0] = pixel[2];
          v[1] = pixel[1];
          v[2] = pixel[0];
          break;
        default:
          blend(0, pixel[2], pixel[3]);
          blend(1, pixel[1], pixel[3]);
          blend(2, pixel[0], pixel[3]);
          break;
      }
      if (opacity) {
        const double s = OpacityAt(static_cast<double>(col) * columnScale, static_cast<int32_t>(row));
        for (int i = 0; i < 3; ++i) v[i] = static_cast<uint8_t>((s * v[i] + (100.0 - s) * d[i]) * 0.01);
      }
      std::memcpy(d, v, 3);
    }
  }
  return 1;
}
