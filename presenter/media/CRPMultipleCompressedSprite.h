// The script object type "Sprite": a displayed, clickable object (with the
// multiple-copy mode of CRPMultipleGraphicalObject) whose picture is a
// compressed sprite: an entry of a resource file ("ResFile", "ResName") or a
// single PNG or JPEG file ("filename", loaded through the load manager). It
// sits at the picture's hot spot when the script gives no position, can
// test clicks against the picture's opaque pixels ("pDetection"), and
// answers the messages that change its picture, place, colour and opacity.
// The button state pictures derive from it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CCompressedSprite.h"
#include "CRPMultipleGraphicalObject.h"

class CRPMultipleCompressedSprite : public CCompressedSprite, public CRPMultipleGraphicalObject {
 public:
  static constexpr int32_t kMsgSetFileNameFromVar = 109;
  static constexpr int32_t kMsgSetFileName = 116;
  static constexpr int32_t kMsgDisplayDefault = 214;
  static constexpr int32_t kMsgChangeColor = 252;
  static constexpr int32_t kMsgRestoreColor = 253;
  static constexpr int32_t kMsgSetResFileResName = 254;
  static constexpr int32_t kMsgSetFilePosZ = 256;
  static constexpr int32_t kMsgSetFileAlign = 257;
  static constexpr int32_t kMsgGetFileName = 258;
  static constexpr int32_t kMsgFilter = 259;

  // Where a picture made by another object (a button state) comes from.
  struct CPictureRecord {
    std::string resourceName;  // "SINGLE" for a single file
    std::string resourceFile;
    std::string fileName;      // the single file; empty for a resource entry
    bool defaultOffset = false;
  };

  // Kind 21, the rectangle (-1, -1, -1, -1), no picture yet; the resource
  // manager object is the picture's owner.
  CRPMultipleCompressedSprite();
  // The object part's values and a picture, loaded at once: left and top of
  // -1 become the hot spot, the rectangle takes the picture's size, the
  // alignment is applied and the initial position is the place.
  CRPMultipleCompressedSprite(const CObjectInit& init, const CPictureRecord& picture);
  ~CRPMultipleCompressedSprite() override;

  void ReceiveMessage(const CMessageRecord& msg) override;
  // With 0: a single file is requested from the load manager; otherwise the
  // resource entry is registered (and loaded) at once. Then the base's Init.
  void Init(int32_t flag) override;
  const char* GetLoadName() override;
  // Loads the single file, applies the alignment, sets the initial position
  // and turns drop offsets of -2 into the picture's centre. 1.
  int32_t Load() override;
  // With pixel-precise detection the click mask decides (clipping rectangle
  // first); otherwise the graphical object's test.
  bool HitTest(int32_t x, int32_t y) override;
  // The base's, then the decoded pixels are dropped (decoded again when the
  // object next draws).
  int32_t EraseIfAt(int32_t x, int32_t y, bool repaint) override;
  void Erase(bool repaint) override;
  // The base's alignment, the default offset moving the place by the hot
  // spot; copies follow the change.
  void SetAlign(int32_t flags) override;
  void DrawAt(CDib* screen, const RECT& area, const RECT& clip) override;
  // The picture's bytes: left and top of -1 become the hot spot, the
  // rectangle takes the picture's size, and with pixel-precise detection the
  // click mask is built again for the new picture.
  int32_t SetData(const uint8_t* data, uint32_t size) override;

  // Refused (0) in multiple mode; a displayed object moves, another only
  // takes the place. 1 otherwise.
  virtual int32_t SetPositionAt(int32_t x, int32_t y, bool repaint) { return SetPosition(x, y, repaint); }
  virtual int32_t SetPosition(int32_t x, int32_t y, bool repaint);
  using CRPGraphicalObject::SetPosition;
  virtual void ShowAtHotSpot(bool repaint);
  virtual void SetPositionAtHotSpot(bool repaint);
  virtual void Invalidate();

  // SETFILENAME: the picture from another single file ("" and "#" change
  // nothing). False when the new picture could not be loaded (the object is
  // then erased).
  bool ChangeSingleFile(const std::string& name);

  // The click mask: runs of equal pixels (opaque or white) over the picture
  // drawn on white, rows rounded up to 4 pixels. Built again whenever the
  // picture changes. A mask that cannot be built switches pixel-precise
  // detection off.
  bool BuildMask();
  bool HasMask() const { return m_maskStride > 0; }
  // The screen point (moved by the offset) lies on an opaque pixel.
  bool MaskHit(int32_t x, int32_t y) const;

  // "ResFile" and "ResName" as the script gave them.
  std::string m_scriptResFile;
  std::string m_scriptResName;
  uint8_t m_defaultOffset = 0;
  int32_t m_changeColor = -1;

 private:
  void ClearMask();
  bool LoadingIsImmediate() const;
  void MarkShownDirty();

  std::vector<int32_t> m_maskRunEnds;
  bool m_maskFirstOpaque = false;
  int32_t m_maskStride = 0;
  int32_t m_maskWidth = 0;
  int32_t m_maskHeight = 0;
  bool m_hotSpotApplied = false;
  POINT m_appliedHotSpot{0, 0};
};

// The parameter block of "Sprite": "ResFile", "ResName", "filename" and
// "defaultOffset" beside the keys of the multiple-copy object.
class CRPMultipleCompressedSpriteParam : public CRPMultipleGraphicalObjectParam {
 public:
  CRPMultipleCompressedSpriteParam();
  CRPObject* CreateObject(int32_t xOffset, int32_t yOffset, const CParamBlock* parameters,
                          CRPInstancGrp* group) override;
  void CopyParameters(CRPObject& object, int32_t xOffset, int32_t yOffset, const CParamBlock* parameters,
                      CRPInstancGrp* group) override;

  CRPMultipleCompressedSprite* Sprite() const { return static_cast<CRPMultipleCompressedSprite*>(m_template.get()); }

  int16_t m_resFileSlot = -1;
  int16_t m_resNameSlot = -1;
  int16_t m_fileNameSlot = -1;
  int16_t m_defaultOffsetSlot = -1;
};

class CInterpRPMultipleCompressedSprite : public CInterpRPObject {
 public:
  CInterpRPMultipleCompressedSprite() : CInterpRPObject("Sprite") {}
  std::unique_ptr<CRPObjectParam> CreateParamBlock() override;
};
