// The mouse pointer object (kind 23): the system object with id 16378 and
// any "Cursor" object of a script. Scripts ask it by message to show a named
// cursor, one of the system cursors named like the platform's IDC_ constants
// or a cursor file; it keeps the loaded cursors in a cache (least recently
// used first), remembers per sender which cursor to go back to, moves, shows
// and hides the pointer, and shows the start-up pointer again at the end.
//
// The cache, the sender stack and the current name are shared by every
// cursor object.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CInterpRPObject.h"
#include "CRPObject.h"
#include "CRPObjectParam.h"
#include "win/user.h"

class CRPCursor : public CRPObject {
 public:
  enum : int32_t {
    kMsgSetPosition = 19,  // SETPOSITION and SETPOSVAR
    kMsgResume = 58,
    kMsgSetCursor = 230,
    kMsgRestoreCursor = 231,
    kMsgShowCursor = 232,
    kMsgLoadCursor = 233,
    kMsgRemoveCursor = 234,
    kMsgUseAnimatedCursor = 235,
  };
  static constexpr size_t kMaxFileBytes = 1u << 20;

  // One sender's entry of the stack: the cursor name to go back to.
  struct StackEntry {
    int16_t senderId = 0;
    CRPObjectRef senderGroup;
    std::string savedName;
  };
  // How a cache entry is loaded (name, use-animated flag); tests install
  // their own. Null restores LoadEntry.
  using Loader = std::function<HCURSOR(const std::string& name, bool useAnimated)>;

  // Kind 23, active. The first cursor object remembers the pointer in use.
  CRPCursor();
  // The last cursor object shows the start-up pointer again, empties the
  // stack and destroys every cached cursor.
  ~CRPCursor() override;

  // Id 16378, locked.
  static std::unique_ptr<CRPCursor> CreateSystemObject();

  // The messages above; every other message is ignored.
  void ReceiveMessage(const CMessageRecord& msg) override;

  // The cursor of a name: from the cache (the entry becomes the most
  // recently used) or loaded and appended. A load that fails is tried once
  // more after the least recently used entry has been destroyed. Null when
  // there is none.
  HCURSOR GetCursor(const std::string& name);
  // SETCURSOR for a sender: records what to go back to and shows the name.
  void PushCursor(const std::string& name, int16_t senderId, const CRPObjectRef& senderGroup);
  // RESTORECURSOR for a sender.
  void RestoreCursor(int16_t senderId, const CRPObjectRef& senderGroup);
  // LOADCURSOR: the disk file of a mapped name, then as SETCURSOR.
  void LoadCursorFile(const std::string& name, int16_t senderId, const CRPObjectRef& senderGroup);

  // A system cursor name (without regard to case), the cursor file of the
  // program's own reader (two colours), or the platform's loader for
  // animated cursors (with the use-animated flag) and for other images.
  static HCURSOR LoadEntry(const std::string& name, bool useAnimated);
  // The IDC_ value of a system cursor name; 0 for other names.
  static int SystemCursorId(const std::string& name);
  // The name with its last extension replaced by ".ANI" (or ".ANI" added).
  static std::string AnimatedName(const std::string& name);
  static void SetLoader(Loader loader);

  // What the last cursor object's end does: the start-up pointer is shown,
  // the stack emptied, every cached cursor destroyed and no name is current,
  // as before the first request. For a host that plays one presentation
  // after another in one process.
  static void BackToStartCursor();

  // The shared state, for the program and its tests.
  static const std::string& CurrentName();
  static std::vector<std::string> CacheNames();
  static const std::vector<StackEntry>& Stack();
  static int32_t ObjectCount();

  bool m_useAnimatedCursors = false;

 private:
  void Show(HCURSOR cursor);
};

class CRPCursorParam : public CRPObjectParam {
 public:
  explicit CRPCursorParam(std::unique_ptr<CRPObject> templateObject) : CRPObjectParam(std::move(templateObject)) {}
  // A cursor object with the block's id, active and status values.
  CRPObject* CreateObject(int32_t xOffset, int32_t yOffset, const CParamBlock* parameters,
                          CRPInstancGrp* group) override;
};

// The factory of the type name "Cursor".
class CInterpRPCursor : public CInterpRPObject {
 public:
  CInterpRPCursor() : CInterpRPObject("Cursor") {}
  std::unique_ptr<CRPObjectParam> CreateParamBlock() override;
};
