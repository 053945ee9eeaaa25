// The script object type "Bitmap": a multiple-copy graphical object whose
// picture is one image file (BMP, PNG or JPEG), loaded through the load
// manager and shared through the bitmap cache with every "Bitmap" that
// names the same file. A file that cannot be loaded leaves the object
// without a picture: it draws nothing and stays a zone.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "CDib.h"
#include "CRPMultipleGraphicalObject.h"

class CRPMultipleSprite : public CRPMultipleGraphicalObject {
 public:
  static constexpr int32_t kMsgSetFileNameFromVar = 109;
  static constexpr int32_t kMsgSetFileName = 116;

  // Kind 12, no picture.
  CRPMultipleSprite();
  // Lets go of the image.
  ~CRPMultipleSprite() override;

  // PAUSE and RESUME (the owner's pixels), SETFILENAME and
  // SETFILENAMEFROMVAR; everything else goes to the base.
  void ReceiveMessage(const CMessageRecord& msg) override;
  // With 0: resolves the file name and asks the load manager for the load,
  // then the base's Init.
  void Init(int32_t flag) override;
  // The window losing and regaining activation: the owner of the image
  // stops and starts drawing it, and the drag's cursor confinement is
  // released and restored.
  void OnAppDeactivate() override;
  void OnAppActivate() override;
  // The file name (the load manager orders loads by it); null for none.
  const char* GetLoadName() override;
  // Takes the image from the cache or loads it (and enters it); the
  // rectangle takes its size and drop offsets of -2 become its centre.
  // 1 when the object has its picture, 0 otherwise.
  int32_t Load() override;
  // The part of the area inside the clip rectangle, copied from the image
  // (its pixel (0, 0) at the area's corner), transColor being transparent.
  void DrawAt(CDib* screen, const RECT& area, const RECT& clip) override;

  // SETFILENAME: nothing for a missing, empty or "#" name, or the current
  // name byte for byte. Otherwise the picture changes: in place when the
  // load manager loads at once, else the object is erased until it is
  // displayed again.
  void ChangeFile(const std::string& name);

  bool IsReady() const { return m_ready; }
  bool IsOwner() const { return m_owner; }
  const std::shared_ptr<CDib>& Image() const { return m_image; }

  // "filename"; after set-up the name mapped as the object opens it.
  std::string m_fileName;

 private:
  // Drops an empty or "#" name; otherwise maps the name and hands the object
  // to the load manager (or loads at once without one).
  void ResolveAndRequest();
  void ReleaseImage();
  void PausePixels();
  void ResumePixels();

  bool m_ready = false;
  bool m_owner = false;
  std::shared_ptr<CDib> m_image;
};

// The parameter block of "Bitmap": "filename" beside the keys of the
// multiple-copy object.
class CRPMultipleSpriteParam : public CRPMultipleGraphicalObjectParam {
 public:
  CRPMultipleSpriteParam();
  // A new "Bitmap", its parameters copied, then Init(0).
  CRPObject* CreateObject(int32_t xOffset, int32_t yOffset, const CParamBlock* parameters,
                          CRPInstancGrp* group) override;
  void CopyParameters(CRPObject& object, int32_t xOffset, int32_t yOffset, const CParamBlock* parameters,
                      CRPInstancGrp* group) override;

  CRPMultipleSprite* Sprite() const { return static_cast<CRPMultipleSprite*>(m_template.get()); }

  int16_t m_fileNameSlot = -1;
};

class CInterpRPMultipleSprite : public CInterpRPObject {
 public:
  CInterpRPMultipleSprite() : CInterpRPObject("Bitmap") {}
  std::unique_ptr<CRPObjectParam> CreateParamBlock() override;
};
