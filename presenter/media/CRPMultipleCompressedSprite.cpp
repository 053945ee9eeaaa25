/*
 * Implements the sprite object. Its picture arrives through SetData, either from a registered
 * resource entry or from Reload of a single file, which is queued with the load manager or loaded
 * at once. Each new picture sets the place (when none was given), the size and the click mask
 * again. SetAlign puts the hot-spot offset on top of the base alignment and remembers what it
 * applied, so repeated calls never stack it. ReceiveMessage maps the picture, colour, placement
 * and filter messages onto these methods, and the parameter block copies the four script keys onto
 * each created object.
 */
#include "CRPMultipleCompressedSprite.h"

#include <algorithm>
#include <cstring>

#include "CDib.h"
#include "CRPLoadMan.h"
#include "CRPResourceManager.h"
#include "CShadowTable.h"
#include "RPRect.h"
#include "ScriptVariables.h"
#include "ValueTypes.h"

namespace {

// Looked up by id on every call; null when no object has that id or it has another type, which
// LoadingIsImmediate treats as immediate loading.
CRPLoadMan* LoadManager() { return dynamic_cast<CRPLoadMan*>(GetObjectById(kIdLoadMan, nullptr)); }

CResourceManager* ResourceManagerObject() {
  // Handed to the CCompressedSprite base in the default constructor; null when no object of that
  // id and type exists.
  return dynamic_cast<CResourceManager*>(GetObjectById(kIdResourceManager, nullptr));
}

// Drop offsets of -2 on both axes mean the picture's centre.
constexpr int32_t kDropAtCentre = -2;
// SET_FILE_POS_Z: -1 leaves a value as it is, -2 means the initial position.
constexpr int32_t kKeep = -1;
constexpr int32_t kInitialPosition = -2;

// Empty and "#" both mean no file: Init clears such a name, and the file messages leave the
// picture untouched.
bool IsNoName(const std::string& name) { return name.empty() || name == "#"; }

}  // namespace

CRPMultipleCompressedSprite::CRPMultipleCompressedSprite() : CCompressedSprite(ResourceManagerObject()) {
  m_kind = kKindMultipleCompressedSprite;
  // Left and top of -1 are the marker SetData checks to place the object at the hot spot when the
  // script gave no position.
  m_left = m_top = m_right = m_bottom = -1;
}

CRPMultipleCompressedSprite::CRPMultipleCompressedSprite(const CObjectInit& init, const CPictureRecord& picture)
    : CRPMultipleCompressedSprite() {
  m_id = init.id;
  m_group = init.group;
  m_left = init.left;
  m_top = init.top;
  m_right = init.right;
  m_bottom = init.bottom;
  m_active = init.active;
  m_status = init.status;
  m_defaultOffset = picture.defaultOffset ? 1 : 0;
  m_fileName = picture.fileName;
  // Registering hands the bytes to SetData, which places the object.
  RegisterWithOwner(picture.resourceName.empty() ? nullptr : picture.resourceName.c_str(),
                    picture.resourceFile.empty() ? nullptr : picture.resourceFile.c_str());
  // Runs after the picture has arrived, so the default offset uses the new picture's hot spot.
  SetAlign(m_align);
  m_initialPos = POINT{m_left, m_top};
}

CRPMultipleCompressedSprite::~CRPMultipleCompressedSprite() = default;

// ---- Picture ------------------------------------------------------------------------------

int32_t CRPMultipleCompressedSprite::SetData(const uint8_t* data, uint32_t size) {
  CCompressedSprite::SetData(data, size);
  if (m_left == -1 && m_top == -1) {
    const POINT hot = GetHotSpot();
    m_left = hot.x;
    m_top = hot.y;
  }
  SetSize(GetWidth(), GetHeight());
  // The mask belongs to the picture: a new picture needs a new mask.
  ClearMask();
  // A nonzero m_pDetection means pixel-precise clicks; BuildMask sets it to 0 when the mask cannot
  // be built.
  if (m_pDetection != 0) BuildMask();
  return 1;
}

void CRPMultipleCompressedSprite::Init(int32_t flag) {
  if (flag == 0) {
    if (IsNoName(m_fileName)) m_fileName.clear();
    if (!m_fileName.empty()) {
      // With a load manager, the file loads in its next Update together with the others; without
      // one, it loads now.
      if (CRPLoadMan* loadMan = LoadManager()) loadMan->Request(this);
      else Load();
    } else if (!m_scriptResName.empty() || !m_scriptResFile.empty()) {
      RegisterWithOwner(m_scriptResName.empty() ? nullptr : m_scriptResName.c_str(),
                        m_scriptResFile.empty() ? nullptr : m_scriptResFile.c_str());
    }
  }
  CRPMultipleGraphicalObject::Init(flag);
}

const char* CRPMultipleCompressedSprite::GetLoadName() { return m_fileName.empty() ? nullptr : m_fileName.c_str(); }

int32_t CRPMultipleCompressedSprite::Load() {
  if (!m_fileName.empty()) {
    const std::string name = m_fileName;
    Reload(kSingleResourceName, name.c_str());
  }
  SetAlign(m_align);
  // The initial position is the logical place, as for every graphical
  // object, so that DISPLAY_INI shows the picture where it was set up.
  m_initialPos = POINT{m_left, m_top};
  // With a rectangle of (10, 20)-(110, 60), drop offsets of (-2, -2) become (50, 20), half the
  // width and half the height.
  if (m_dropOffsetX == kDropAtCentre && m_dropOffsetY == kDropAtCentre) {
    m_dropOffsetX = SaturatingSub(m_right, m_left) / 2;
    m_dropOffsetY = SaturatingSub(m_bottom, m_top) / 2;
  }
  return 1;
}

bool CRPMultipleCompressedSprite::LoadingIsImmediate() const {
  const CRPLoadMan* loadMan = LoadManager();
  return loadMan == nullptr || loadMan->IsImmediate();
}

bool CRPMultipleCompressedSprite::ChangeSingleFile(const std::string& name) {
  if (IsNoName(name)) return true;
  // In queued mode the old picture is erased first; in immediate mode the union of the old and new
  // shown areas is marked dirty after the reload instead.
  const bool immediate = LoadingIsImmediate();
  const RECT before = ShownArea();
  if (!immediate) Erase(true);
  m_fileName = name;
  // Reload returning 0 means the picture failed to load; the object is erased and the caller gets
  // false.
  if (Reload(kSingleResourceName, name.c_str()) == 0) {
    Erase(true);
    return false;
  }
  if (immediate) MarkDirtyArea(RectBounds(before, ShownArea()));
  // The picture under the mouse may have changed.
  const POINT mouse = MousePosition();
  OnMouseMove(mouse.x, mouse.y);
  return true;
}

// ---- Click mask ---------------------------------------------------------------------------

void CRPMultipleCompressedSprite::ClearMask() {
  m_maskRunEnds.clear();
  // shrink_to_fit gives back the run list's memory, not only its contents.
  m_maskRunEnds.shrink_to_fit();
  m_maskFirstOpaque = false;
  m_maskStride = m_maskWidth = m_maskHeight = 0;
}

bool CRPMultipleCompressedSprite::BuildMask() {
  ClearMask();
  const int32_t width = GetWidth();
  const int32_t height = GetHeight();
  if (!IsRead() || width <= 0 || height <= 0) return false;
  // Width 13 rounds up to a stride of 16; the three padding pixels stay white and so read as
  // transparent.
  const int32_t stride = (width + 3) & ~3;
  std::unique_ptr<CDib> canvas = CreateDib(stride, height, 24);
  if (!canvas) {
    // No memory for the mask: clicks fall back to the rectangle.
    m_pDetection = 0;
    return false;
  }
  // The white fill makes every pixel the sprite leaves undrawn read as transparent; a drawn
  // pure-white pixel reads as transparent too.
  std::memset(canvas->Pixels(), 0xFF, static_cast<size_t>(canvas->Stride()) * height);
  CCompressedSprite::Draw(canvas.get(), POINT{0, 0}, RECT{0, 0, width, height});
  try {
    bool current = false;
    int32_t index = 0;
    for (int32_t y = 0; y < height; ++y) {
      const uint8_t* p = canvas->Line(y);
      // The index runs over the whole canvas row by row, padding included, which is why MaskHit
      // multiplies the row by m_maskStride.
      for (int32_t x = 0; x < stride; ++x, p += 3, ++index) {
        const bool opaque = !(p[0] == 0xFF && p[1] == 0xFF && p[2] == 0xFF);
        if (index == 0) {
          m_maskFirstOpaque = current = opaque;
        } else if (opaque != current) {
          m_maskRunEnds.push_back(index);
          current = opaque;
        }
      }
    }
    // Closes the last run at stride × height. For one row of four pixels (white, white, opaque,
    // white) the ends are [2, 3, 4] and m_maskFirstOpaque is false.
    m_maskRunEnds.push_back(index);
  } catch (const std::bad_alloc&) {
    ClearMask();
    m_pDetection = 0;
    return false;
  }
  m_maskStride = stride;
  m_maskWidth = width;
  m_maskHeight = height;
  return true;
}

bool CRPMultipleCompressedSprite::MaskHit(int32_t x, int32_t y) const {
  if (!HasMask()) return false;
  // The offset is added in 64 bits so that large coordinates cannot overflow.
  const int64_t px = int64_t{x} + m_offsetX;
  const int64_t py = int64_t{y} + m_offsetY;
  if (px < m_left || px >= m_right || py < m_top || py >= m_bottom) return false;
  const int64_t col = px - m_left;
  const int64_t row = py - m_top;
  // A rectangle larger than the picture has no opaque pixel outside it.
  if (col >= m_maskWidth || row >= m_maskHeight) return false;
  const int64_t index = col + row * m_maskStride;
  const auto run = std::upper_bound(m_maskRunEnds.begin(), m_maskRunEnds.end(), index);
  // upper_bound counts the run ends at or below the index; an even count keeps the first run's
  // state and an odd count flips it. With ends [2, 3, 4] and a white first run, index 2 gives a
  // count of 1, so the pixel is opaque.
  const bool odd = ((run - m_maskRunEnds.begin()) & 1) != 0;
  return m_maskFirstOpaque != odd;
}

bool CRPMultipleCompressedSprite::HitTest(int32_t x, int32_t y) {
  if (m_pDetection == 0) return CRPMultipleGraphicalObject::HitTest(x, y);
  // With the mask in use, an inactive object is never hit, and a point outside a clipping
  // rectangle misses before the mask is read.
  if (m_active == 0) return false;
  if (HasClip() && !InClip(x, y)) return false;
  return MaskHit(x, y);
}

// ---- Placing and drawing ------------------------------------------------------------------

void CRPMultipleCompressedSprite::SetAlign(int32_t flags) {
  const int32_t oldX = m_offsetX;
  // The old offsets are kept so that the copies move by the net change only.
  const int32_t oldY = m_offsetY;
  // The hot spot applied last time comes off before the base undoes its
  // alignment, so that it is never counted twice.
  if (m_hotSpotApplied) {
    m_offsetX = SaturatingAdd(m_offsetX, m_appliedHotSpot.x);
    m_offsetY = SaturatingAdd(m_offsetY, m_appliedHotSpot.y);
    m_hotSpotApplied = false;
  }
  CRPGraphicalObject::SetAlign(flags);
  if (m_defaultOffset != 0) {
    m_appliedHotSpot = GetHotSpot();
    m_offsetX = SaturatingSub(m_offsetX, m_appliedHotSpot.x);
    m_offsetY = SaturatingSub(m_offsetY, m_appliedHotSpot.y);
    m_hotSpotApplied = true;
  }
  ShiftCopies(SaturatingSub(m_offsetX, oldX), SaturatingSub(m_offsetY, oldY));
}

void CRPMultipleCompressedSprite::DrawAt(CDib* screen, const RECT& area, const RECT& clip) {
  if (screen == nullptr) return;
  // Only the part of the area inside the clip is drawn.
  const RECT part = RectIntersection(area, clip);
  if (RectIsEmpty(part)) return;
  ShadowTable().SetChangeColor(m_changeColor);
  // The source rectangle is the visible part moved into picture coordinates: with the area at
  // (100, 50) and the part starting at (120, 50), drawing starts at picture column 20.
  CCompressedSprite::Draw(screen, POINT{area.left, area.top},
                          RECT{SaturatingSub(part.left, area.left), SaturatingSub(part.top, area.top),
                               SaturatingSub(part.right, area.left), SaturatingSub(part.bottom, area.top)});
  // The change colour is set only around this object's draw and cleared afterwards.
  ShadowTable().ClearChangeColor();
}

int32_t CRPMultipleCompressedSprite::SetPosition(int32_t x, int32_t y, bool repaint) {
  // In multiple mode the position belongs to the copies, so it is refused with 0.
  if (IsMultiple()) return 0;
  if (m_displayed) MoveTo(x, y, repaint);
  else CRPGraphicalObject::SetPosition(x, y);
  return 1;
}

void CRPMultipleCompressedSprite::ShowAtHotSpot(bool repaint) {
  const POINT hot = GetHotSpot();
  DisplayAt(hot.x, hot.y, repaint);
}

void CRPMultipleCompressedSprite::SetPositionAtHotSpot(bool repaint) {
  const POINT hot = GetHotSpot();
  SetPositionAt(hot.x, hot.y, repaint);
}

// Marks the whole rectangle dirty whether or not the object is shown; MarkShownDirty marks only
// the shown area, and only while the object is displayed.
void CRPMultipleCompressedSprite::Invalidate() { MarkDirtyArea(GetRect()); }

void CRPMultipleCompressedSprite::MarkShownDirty() {
  if (m_displayed) MarkDirtyArea(ShownArea());
}

int32_t CRPMultipleCompressedSprite::EraseIfAt(int32_t x, int32_t y, bool repaint) {
  const int32_t erased = CRPMultipleGraphicalObject::EraseIfAt(x, y, repaint);
  // The decoded pixels are dropped after erasing and decoded again at the next draw.
  ReleaseDecoded();
  return erased;
}

void CRPMultipleCompressedSprite::Erase(bool repaint) {
  CRPMultipleGraphicalObject::Erase(repaint);
  ReleaseDecoded();
}

// ---- Messages -----------------------------------------------------------------------------

void CRPMultipleCompressedSprite::ReceiveMessage(const CMessageRecord& msg) {
  CRPInstancGrp* group = m_group;
  switch (msg.m_id) {
    case kMsgSetFileName:
    case kMsgSetFileNameFromVar: {
      const std::optional<std::string> name = msg.GetString1(0, group);
      if (name) ChangeSingleFile(*name);
      return;
    }
    case kMsgDisplayDefault:
      ShowAtHotSpot(true);
      return;
    case kMsgChangeColor: {
      // The low three bytes of the long are passed in order, lowest first; the nearest background
      // colour becomes m_changeColor, or 0 when there is no display.
      const auto colour = static_cast<uint32_t>(msg.GetLong1(0, group));
      const CRPDisplay* display = CRPDisplay::Get();
      m_changeColor = display != nullptr ? display->NearestBackgroundColour(static_cast<uint8_t>(colour),
                                                                            static_cast<uint8_t>(colour >> 8),
                                                                            static_cast<uint8_t>(colour >> 16))
                                         : 0;
      MarkShownDirty();
      return;
    }
    case kMsgRestoreColor:
      // -1 is the value for no change colour, as in the declaration.
      m_changeColor = -1;
      MarkShownDirty();
      return;
    case kMsgSetResFileResName: {
      // Both texts name variables, read where the message was sent.
      CRPInstancGrp* context = msg.GetSenderGroup();
      const std::optional<std::string> fileVar = msg.GetString1(0, group);
      const std::optional<std::string> nameVar = msg.GetString2(0, group);
      // Both variables must exist in the sender's group; otherwise nothing changes.
      if (!fileVar || !nameVar || LookupEntry(*fileVar, context) == nullptr ||
          LookupEntry(*nameVar, context) == nullptr)
        return;
      const std::string file = GetValTxt(*fileVar, context);
      const std::string name = GetValTxt(*nameVar, context);
      if (IsNoName(file) || IsNoName(name)) return;
      Erase(true);
      // An empty m_fileName marks the picture as a resource entry, so a later Load does not reload
      // a single file over it.
      m_fileName.clear();
      Reload(name.c_str(), file.c_str());
      return;
    }
    case kMsgSetFilePosZ: {
      const std::string name = msg.GetString1(0, group).value_or(std::string());
      // Ignored while loads wait in the queue, as is a name that means no file.
      if (!LoadingIsImmediate() || IsNoName(name)) return;
      const int32_t x = msg.GetLong1(1, group);
      const int32_t y = msg.GetLong1(2, group);
      const int32_t z = msg.GetLong1(3, group);
      const RECT before = ShownArea();
      m_fileName = name;
      Reload(kSingleResourceName, name.c_str());
      // -1 on either axis keeps the place; otherwise -2 on either axis returns to m_initialPos, so
      // (-2, 40) displays at the initial position.
      if (x != kKeep && y != kKeep) {
        if (x == kInitialPosition || y == kInitialPosition) DisplayAt(m_initialPos.x, m_initialPos.y, false);
        else MoveTo(x, y, false);
      }
      if (z != kKeep) SetZ(z, false);
      // One dirty rectangle covers both where the picture was and where it is now.
      MarkDirtyArea(RectBounds(before, ShownArea()));
      return;
    }
    case kMsgSetFileAlign: {
      const std::string name = msg.GetString1(0, group).value_or(std::string());
      if (!LoadingIsImmediate() || IsNoName(name)) return;
      const RECT before = ShownArea();
      // SetAlign(0) drops the old alignment before the picture changes; the second call applies
      // the new flags with the new picture's hot spot.
      SetAlign(0);
      m_fileName = name;
      Reload(kSingleResourceName, name.c_str());
      SetAlign(msg.GetLong2(0, group));
      MarkDirtyArea(RectBounds(before, ShownArea()));
      return;
    }
    case kMsgGetFileName: {
      const std::optional<std::string> variable = msg.GetString1(0, group);
      if (!variable || variable->empty()) return;
      const char* file = GetResourceFile();
      // A picture with no resource file stores an empty text.
      SetValTxt(*variable, msg.GetSenderGroup(), file != nullptr ? file : "");
      return;
    }
    case kMsgFilter: {
      // The first value is the opacity.
      const int32_t count = msg.GetListCount();
      if (count <= 0) return;
      SetOpacity(msg.GetLong1(0, group));
      double horizontal = GetHorizontalSlope();
      double vertical = GetVerticalSlope();
      // The third and fourth values are percentages, so 150 gives a slope of 1.5; values that are
      // not given keep the current slopes.
      if (count >= 3) horizontal = msg.GetLong1(2, group) * 0.01;
      if (count >= 4) vertical = msg.GetLong1(3, group) * 0.01;
      SetSlopes(horizontal, vertical);
      MarkShownDirty();
      return;
    }
    default:
      // Every other id goes to the multiple-copy object.
      CRPMultipleGraphicalObject::ReceiveMessage(msg);
      return;
  }
}

// ---- Parameters ---------------------------------------------------------------------------

CRPMultipleCompressedSpriteParam::CRPMultipleCompressedSpriteParam()
    : CRPMultipleGraphicalObjectParam(std::make_unique<CRPMultipleCompressedSprite>()) {
  // The template sprite holds the defaults; each key is bound to a slot that CopyParameters reads
  // back.
  CRPMultipleCompressedSprite* t = Sprite();
  AddField("ResFile", &t->m_scriptResFile, &m_resFileSlot, kTypeString);
  AddField("ResName", &t->m_scriptResName, &m_resNameSlot, kTypeString);
  AddField("filename", &t->m_fileName, &m_fileNameSlot, kTypeString);
  AddField("defaultOffset", &t->m_defaultOffset, &m_defaultOffsetSlot, kTypeBool);
}

CRPObject* CRPMultipleCompressedSpriteParam::CreateObject(int32_t xOffset, int32_t yOffset,
                                                          const CParamBlock* parameters, CRPInstancGrp* group) {
  return Make<CRPMultipleCompressedSprite>(xOffset, yOffset, parameters, group);
}

void CRPMultipleCompressedSpriteParam::CopyParameters(CRPObject& object, int32_t xOffset, int32_t yOffset,
                                                      const CParamBlock* parameters, CRPInstancGrp* group) {
  CRPMultipleGraphicalObjectParam::CopyParameters(object, xOffset, yOffset, parameters, group);
  // The base copies its own keys first; the static_cast relies on CreateObject having made a
  // CRPMultipleCompressedSprite.
  auto& sprite = static_cast<CRPMultipleCompressedSprite&>(object);
  const CRPMultipleCompressedSprite& t = *Sprite();
  // Each field takes the block's value for its slot, with the template's value passed as the
  // default.
  sprite.m_scriptResFile = CopyTextField(m_resFileSlot, parameters, t.m_scriptResFile);
  sprite.m_scriptResName = CopyTextField(m_resNameSlot, parameters, t.m_scriptResName);
  sprite.m_fileName = CopyTextField(m_fileNameSlot, parameters, t.m_fileName);
  sprite.m_defaultOffset =
      static_cast<uint8_t>(CopyNumberField(m_defaultOffsetSlot, kTypeBool, parameters, t.m_defaultOffset));
}

std::unique_ptr<CRPObjectParam> CInterpRPMultipleCompressedSprite::CreateParamBlock() {
  return std::make_unique<CRPMultipleCompressedSpriteParam>();
}
