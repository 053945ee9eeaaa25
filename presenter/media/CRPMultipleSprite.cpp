/*
 * Gives the multiple-copy object a picture from one file. Init(0) maps the file name and hands the
 * object to the load manager, which later calls Load; without a manager, Load runs at once. Load
 * takes the image from the shared bitmap cache, or reads it and enters it, and sizes the object to
 * it; m_owner records that this object read the file, and m_ready gates drawing. DrawAt blits the
 * clipped part of the image for each copy. Pause, resume and app activation toggle m_ready for
 * owners only, and SETFILENAME swaps the file through ChangeFile.
 */
#include "CRPMultipleSprite.h"

#include "CBitmapCache.h"
#include "CRPLoadMan.h"
#include "NameServices.h"
#include "RPRect.h"
#include "ValueTypes.h"

namespace {
// Null when no object has the load-manager id or when that object is not a CRPLoadMan.
CRPLoadMan* LoadManager() { return dynamic_cast<CRPLoadMan*>(GetObjectById(kIdLoadMan, nullptr)); }

// Drop offsets of -2 on both axes mean the picture's centre.
constexpr int32_t kDropAtCentre = -2;
}  // namespace

CRPMultipleSprite::CRPMultipleSprite() { m_kind = kKindMultipleSprite; }

CRPMultipleSprite::~CRPMultipleSprite() { ReleaseImage(); }

void CRPMultipleSprite::ReleaseImage() {
  m_image.reset();
  // Releases only this object's reference to the shared image and stops drawing.
  m_ready = m_owner = false;
}

void CRPMultipleSprite::Init(int32_t flag) {
  // Only flag 0, the set-up after parameters are copied, resolves the file; other flags go
  // straight to the base.
  if (flag == 0) ResolveAndRequest();
  CRPMultipleGraphicalObject::Init(flag);
}

void CRPMultipleSprite::ResolveAndRequest() {
  m_ready = m_owner = false;
  // "#" counts as no file, like the empty name; both leave m_fileName empty, so GetLoadName
  // returns null and Load does nothing.
  if (m_fileName.empty() || m_fileName == "#") {
    m_fileName.clear();
    return;
  }
  m_fileName = MapFileName(m_fileName);
  // With a manager the load is deferred to it; without one the picture is loaded here, before Init
  // returns.
  if (CRPLoadMan* loadMan = LoadManager()) loadMan->Request(this);
  else Load();
}

const char* CRPMultipleSprite::GetLoadName() { return m_fileName.empty() ? nullptr : m_fileName.c_str(); }

int32_t CRPMultipleSprite::Load() {
  if (m_fileName.empty()) return 0;
  CBitmapCache& cache = CBitmapCache::Get();
  std::shared_ptr<CDib> image = cache.Find(m_fileName);
  bool loaded = false;
  if (!image) {
    std::unique_ptr<CDib> dib = LoadDib(m_fileName.c_str());
    if (dib) {
      // A freshly read image is entered into the cache so that later objects naming the same
      // mapped file share it, and only this object becomes its owner.
      image = std::shared_ptr<CDib>(std::move(dib));
      cache.Add(m_fileName, image);
      loaded = true;
    }
  }
  if (!image) return 0;
  m_image = std::move(image);
  m_owner = loaded;
  // SetSize also gives every existing copy the image's size.
  SetSize(m_image->Width(), m_image->Lines());
  // Both offsets must be -2 for the centre; e.g. a 64 by 48 image gives drop offsets 32 and 24.
  if (m_dropOffsetX == kDropAtCentre && m_dropOffsetY == kDropAtCentre) {
    m_dropOffsetX = m_image->Width() / 2;
    m_dropOffsetY = m_image->Lines() / 2;
  }
  m_ready = true;
  return 1;
}

void CRPMultipleSprite::DrawAt(CDib* screen, const RECT& area, const RECT& clip) {
  if (!m_ready || !m_image || screen == nullptr) return;
  const RECT part = RectIntersection(area, clip);
  if (RectIsEmpty(part)) return;
  // The source is the clipped part relative to the area's corner; e.g. area left 100 and clip from
  // 110 give source left 10.
  const RECT source{SaturatingSub(part.left, area.left), SaturatingSub(part.top, area.top), SaturatingSub(part.right, area.left),
                    SaturatingSub(part.bottom, area.top)};
  m_image->Blit(screen, part, source, m_transColor);
}

void CRPMultipleSprite::PausePixels() {
  // Only the owner's pixels are locked and unlocked; the objects that
  // share its image follow it.
  if (m_ready && m_owner) m_ready = false;
}

// Only an owner whose image still has pixels resumes; a non-owner was never paused and is left as
// is.
void CRPMultipleSprite::ResumePixels() {
  if (m_owner && m_image && m_image->HasPixels()) m_ready = true;
}

void CRPMultipleSprite::OnAppDeactivate() {
  CRPMultipleGraphicalObject::OnAppDeactivate();
  PausePixels();
}

void CRPMultipleSprite::OnAppActivate() {
  CRPMultipleGraphicalObject::OnAppActivate();
  ResumePixels();
}

void CRPMultipleSprite::ChangeFile(const std::string& name) {
  if (name.empty() || name == "#" || name == m_fileName) return;
  CRPLoadMan* loadMan = LoadManager();
  // Without a manager, or with one that loads immediately, the new picture is in place when
  // ResolveAndRequest returns.
  const bool immediate = loadMan == nullptr || loadMan->IsImmediate();
  const RECT before = ShownArea();
  // With a deferred load the copies would have no picture, so the object is erased, its areas
  // marked dirty, until it is displayed again.
  if (!immediate) Erase(true);
  ReleaseImage();
  m_fileName = name;
  ResolveAndRequest();
  // Repaints the bounds of the old and new areas, which covers both a smaller and a larger
  // picture.
  if (immediate) MarkDirtyArea(RectBounds(before, ShownArea()));
}

void CRPMultipleSprite::ReceiveMessage(const CMessageRecord& msg) {
  switch (msg.m_id) {
    case kMsgPause:
      PausePixels();
      return;
    case kMsgResume:
      ResumePixels();
      return;
    case kMsgSetFileName:
    case kMsgSetFileNameFromVar: {
      // String parameter 0, read in the object's group; a missing value changes nothing.
      std::optional<std::string> name = msg.GetString1(0, m_group);
      if (name) ChangeFile(*name);
      return;
    }
    default:
      CRPMultipleGraphicalObject::ReceiveMessage(msg);
      return;
  }
}

// ---- Parameters ---------------------------------------------------------------------------

CRPMultipleSpriteParam::CRPMultipleSpriteParam()
    : CRPMultipleGraphicalObjectParam(std::make_unique<CRPMultipleSprite>()) {
  AddField("filename", &Sprite()->m_fileName, &m_fileNameSlot, kTypeString);
}

CRPObject* CRPMultipleSpriteParam::CreateObject(int32_t xOffset, int32_t yOffset, const CParamBlock* parameters,
                                                CRPInstancGrp* group) {
  return Make<CRPMultipleSprite>(xOffset, yOffset, parameters, group);
}

void CRPMultipleSpriteParam::CopyParameters(CRPObject& object, int32_t xOffset, int32_t yOffset,
                                            const CParamBlock* parameters, CRPInstancGrp* group) {
  CRPMultipleGraphicalObjectParam::CopyParameters(object, xOffset, yOffset, parameters, group);
  // Copies the name unmapped; Init(0) maps it later.
  static_cast<CRPMultipleSprite&>(object).m_fileName = CopyTextField(m_fileNameSlot, parameters, Sprite()->m_fileName);
}

std::unique_ptr<CRPObjectParam> CInterpRPMultipleSprite::CreateParamBlock() {
  return std::make_unique<CRPMultipleSpriteParam>();
}
