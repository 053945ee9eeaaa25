/*
 * Keeps one cursor state shared by every cursor object: the cursor shown before the first object
 * existed, a cache of loaded cursors with the least recently used first, and a stack of senders
 * that each hold the cursor name to go back to. A sender's set or load message pushes that sender
 * and shows the new cursor; its restore message takes the sender off and, when it was on top,
 * shows what it saved. A cursor comes from a system name, an animated file beside the name, the
 * cursor file's own masks or the platform's loader, in that order. When the last object goes, the
 * start cursor returns and every cached cursor is destroyed.
 */
#include "CRPCursor.h"

#include <algorithm>
#include <iterator>

#include "CCursorFile.h"
#include "CDataFile.h"
#include "CFileSystem.h"
#include "CRPDisplay.h"
#include "NameServices.h"
#include "ProgramSettings.h"
#include "RPMainWindow.h"
#include "RPNumbers.h"
#include "RPStrings.h"
#include "win/drives.h"

namespace {
struct CCacheEntry {
  HCURSOR cursor = nullptr;
  std::string name;
};

struct CCursorState {
  int32_t objects = 0;
  HCURSOR startCursor = nullptr;
  std::string currentName;
  std::vector<CCacheEntry> cache;  // least recently used first
  std::vector<CRPCursor::StackEntry> stack;  // oldest first
  CRPCursor::Loader loader;
};

// Made on first use and shared by every cursor object.
CCursorState& State() {
  static CCursorState state;
  return state;
}

struct CSystemCursorName {
  const char* name;
  int id;
};

// Looked up from the last entry down.
constexpr CSystemCursorName kSystemCursors[] = {
    {"IDC_APPSTARTING", 32650}, {"IDC_ARROW", 32512},    {"IDC_CROSS", 32515},    {"IDC_IBEAM", 32513},
    {"IDC_NO", 32648},          {"IDC_SIZE", 32640},     {"IDC_SIZEALL", 32646},  {"IDC_SIZENESW", 32643},
    {"IDC_SIZENS", 32645},      {"IDC_SIZENWSE", 32642}, {"IDC_SIZEWE", 32644},   {"IDC_UPARROW", 32516},
    {"IDC_WAIT", 32514},
};

constexpr const char* kArrow = "IDC_ARROW";

bool SameSender(const CRPCursor::StackEntry& entry, int16_t senderId, const CRPObjectRef& senderGroup) {
  return entry.senderId == senderId && entry.senderGroup == senderGroup;
}

// The whole file, or nothing when it cannot be opened or is too large.
bool ReadDiskFile(const std::string& dosName, std::vector<uint8_t>& bytes) {
  CDataFile file;
  // A file above kMaxFileBytes is refused before anything is read.
  if (file.OpenDisk(dosName.c_str()) != 1 || file.GetLength() > CRPCursor::kMaxFileBytes) return false;
  bytes.resize(file.GetLength());
  // A short read counts as a failure.
  return file.Read(bytes.data(), file.GetLength()) == file.GetLength();
}

// The platform's loader reads host paths: the name goes through the drive
// map first, so it stays inside the drive roots.
HCURSOR LoadWithPlatform(const std::string& dosName) {
  std::string host;
  if (!zwin::DriveMap::Get().Translate(Cp1252ToUtf8(dosName), host)) return nullptr;
  return LoadCursorFromFileA(host.c_str());
}
}  // namespace

// ---- Construction ------------------------------------------------------------------------

CRPCursor::CRPCursor() {
  m_kind = kKindCursor;
  m_active = m_savedActive = 1;
  CCursorState& state = State();
  // Only the first object records the cursor shown before it, for the last object to put back.
  if (state.objects++ == 0) state.startCursor = ::GetCursor();
}

CRPCursor::~CRPCursor() {
  // Only the last object to go restores the start cursor and frees the cache.
  if (--State().objects > 0) return;
  BackToStartCursor();
}

void CRPCursor::BackToStartCursor() {
  CCursorState& state = State();
  ::SetCursor(state.startCursor);
  state.stack.clear();
  for (const CCacheEntry& entry : state.cache) DestroyCursor(entry.cursor);
  state.cache.clear();
  state.currentName.clear();
}

std::unique_ptr<CRPCursor> CRPCursor::CreateSystemObject() {
  auto cursor = std::make_unique<CRPCursor>();
  cursor->m_id = kIdCursor;
  cursor->m_locked = true;
  return cursor;
}

// ---- Loading -------------------------------------------------------------------------------

int CRPCursor::SystemCursorId(const std::string& name) {
  for (auto it = std::rbegin(kSystemCursors); it != std::rend(kSystemCursors); ++it)
    if (EqualsNoCase(name, it->name)) return it->id;
  // Returns 0 for a name that is no system cursor, and LoadEntry tests that 0 as false.
  return 0;
}

std::string CRPCursor::AnimatedName(const std::string& name) {
  const size_t dot = name.rfind('.');
  const size_t separator = name.find_last_of("\\/:");
  // Example: C:\CUR\HAND.CUR gives C:\CUR\HAND.ANI. In C:\DIR.X\HAND the dot lies before the last
  // separator, so .ANI is appended to the whole name.
  if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) return name + ".ANI";
  return name.substr(0, dot) + ".ANI";
}

HCURSOR CRPCursor::LoadEntry(const std::string& name, bool useAnimated) {
  // System names take precedence over files.
  if (const int id = SystemCursorId(name)) return LoadCursorA(nullptr, MAKEINTRESOURCEA(id));
  if (useAnimated) {
    const std::string animated = AnimatedName(name);
    // The animated file is used only when it can be opened; otherwise the name itself is read.
    if (CDiskHandle::OpenRead(animated.c_str())) return LoadWithPlatform(animated);
  }
  std::vector<uint8_t> bytes;
  if (!ReadDiskFile(name, bytes)) return nullptr;
  CCursorMasks masks;
  switch (CCursorFile::Read(bytes, masks)) {
    case CCursorFile::Result::Ok:
      return CreateCursor(nullptr, masks.hotX, masks.hotY, masks.width, masks.height, masks.andMask.data(),
                          masks.xorMask.data());
    case CCursorFile::Result::Unsupported:
      // Colour cursors and other images: the platform reads them.
      return LoadWithPlatform(name);
    case CCursorFile::Result::Malformed:
      break;
  }
  return nullptr;
}

void CRPCursor::SetLoader(Loader loader) { State().loader = std::move(loader); }

HCURSOR CRPCursor::GetCursor(const std::string& name) {
  CCursorState& state = State();
  auto load = [&]() -> HCURSOR {
    // A loader given by SetLoader replaces LoadEntry, and only successful loads are cached.
    HCURSOR cursor = state.loader ? state.loader(name, m_useAnimatedCursors) : LoadEntry(name, m_useAnimatedCursors);
    if (cursor != nullptr) state.cache.push_back({cursor, name});
    return cursor;
  };
  // Names compare without case, so HAND.CUR and hand.cur share one entry.
  auto found = std::find_if(state.cache.begin(), state.cache.end(),
                            [&](const CCacheEntry& entry) { return EqualsNoCase(entry.name, name); });
  if (found != state.cache.end()) {
    // The most recently used entry goes to the end.
    CCacheEntry entry = *found;
    state.cache.erase(found);
    state.cache.push_back(entry);
    return entry.cursor;
  }
  if (HCURSOR cursor = load()) return cursor;
  // The platform may be short of cursors: make room once and try again.
  if (state.cache.size() <= 1) return nullptr;
  DestroyCursor(state.cache.front().cursor);
  state.cache.erase(state.cache.begin());
  return load();
}

void CRPCursor::Show(HCURSOR cursor) { ::SetCursor(cursor); }

// ---- The sender stack ---------------------------------------------------------------------

void CRPCursor::PushCursor(const std::string& name, int16_t senderId, const CRPObjectRef& senderGroup) {
  if (name.empty()) return;
  CCursorState& state = State();
  // No name yet counts as the arrow, so the first sender saves IDC_ARROW to go back to.
  if (state.currentName.empty()) state.currentName = kArrow;
  auto& stack = state.stack;
  // An older entry of the sender moves to the top: the entry above it takes
  // over what it would have gone back to, and it saves the current name.
  // The search ends below the top entry: not finding the sender there ends
  // at the top entry itself, which is no entry of the sender below the top.
  const auto top = stack.empty() ? stack.end() : stack.end() - 1;
  const auto found = std::find_if(stack.begin(), top, [&](const StackEntry& entry) {
    return SameSender(entry, senderId, senderGroup);
  });
  // Example: with a stack of A (saved arrow) then B (saved X) and Y current, A pushing Z gives B
  // the saved arrow and moves A on top with Y saved.
  if (found != top) {
    (found + 1)->savedName = found->savedName;
    StackEntry moved = *found;
    moved.savedName = state.currentName;
    stack.erase(found);
    stack.push_back(std::move(moved));
  } else if (stack.empty() || !SameSender(stack.back(), senderId, senderGroup)) {
    stack.push_back({senderId, senderGroup, state.currentName});
  }
  if (EqualsNoCase(name, state.currentName)) return;
  // A cursor that fails to load leaves the current name and picture unchanged, but the sender's
  // entry stays.
  if (HCURSOR cursor = GetCursor(name)) {
    Show(cursor);
    state.currentName = name;
  }
}

void CRPCursor::RestoreCursor(int16_t senderId, const CRPObjectRef& senderGroup) {
  CCursorState& state = State();
  if (state.currentName.empty()) state.currentName = kArrow;
  auto& stack = state.stack;
  auto found = std::find_if(stack.begin(), stack.end(),
                            [&](const StackEntry& entry) { return SameSender(entry, senderId, senderGroup); });
  // A sender with no entry changes nothing.
  if (found == stack.end()) return;
  // Below the top, the entry above takes over what this one saved, and the cursor shown stays.
  // Continuing the push example, B restoring passes the arrow to A.
  if (found + 1 != stack.end()) {
    (found + 1)->savedName = found->savedName;
  } else {
    // On top, the saved name is shown when it differs and loads; otherwise the current cursor is
    // shown again. Example: A on top with Y saved while Z shows goes back to Y.
    const std::string saved = found->savedName;
    HCURSOR cursor = nullptr;
    if (!EqualsNoCase(saved, state.currentName) && (cursor = GetCursor(saved)) != nullptr) {
      Show(cursor);
      state.currentName = saved;
    } else if ((cursor = GetCursor(state.currentName)) != nullptr) {
      Show(cursor);
    }
  }
  stack.erase(found);
}

void CRPCursor::LoadCursorFile(const std::string& name, int16_t senderId, const CRPObjectRef& senderGroup) {
  // With no disk name, the mapped name is tried under the install folder. Without an install
  // folder nothing is shown and no entry is pushed.
  const std::string mapped = MapFileName(name);
  std::optional<std::string> disk = MapToDiskName(mapped.c_str());
  if (!disk) {
    const std::optional<std::string>& folder = ProgramSettings().installFolder;
    if (!folder || folder->empty()) return;
    disk = *folder + "\\" + mapped;
  }
  PushCursor(*disk, senderId, senderGroup);
}

// ---- Messages ------------------------------------------------------------------------------

void CRPCursor::ReceiveMessage(const CMessageRecord& msg) {
  CCursorState& state = State();
  switch (msg.m_id) {
    case kMsgSetPosition: {
      // The picture's coordinates, moved by the centring offset into the
      // window and then to the screen.
      // The pointer stays on the screen whatever the script gives: far
      // positions are kept in a range where the window's place can be added.
      constexpr int32_t kFar = 1 << 20;
      // kFar is 1048576, so adding the window's place to a clamped value cannot overflow.
      POINT point{std::clamp(SaturatingAdd(msg.GetLong1(0, m_group), DisplayCentring().x), -kFar, kFar),
                  std::clamp(SaturatingAdd(msg.GetLong2(0, m_group), DisplayCentring().y), -kFar, kFar)};
      if (HWND window = RPMainWindow()) ClientToScreen(window, &point);
      SetCursorPos(point.x, point.y);
      break;
    }
    case kMsgResume:
      if (!state.currentName.empty())
        if (HCURSOR cursor = GetCursor(state.currentName)) Show(cursor);
      break;
    case kMsgSetCursor:
      if (std::optional<std::string> name = msg.GetString1(0, m_group))
        PushCursor(MapFileName(*name), msg.m_senderId, msg.m_senderGroup);
      break;
    case kMsgRestoreCursor:
      RestoreCursor(msg.m_senderId, msg.m_senderGroup);
      break;
    case kMsgShowCursor:
      if (msg.GetLong1(0, m_group) == 1) {
        // ShowCursor moves the display counter by one per call. The loops run until the counter
        // reaches 0 or more (shown) or drops below 0 (hidden), whatever it was before.
        while (ShowCursor(TRUE) < 0) {
        }
      } else {
        while (ShowCursor(FALSE) >= 0) {
        }
      }
      break;
    case kMsgLoadCursor:
      if (std::optional<std::string> name = msg.GetString1(0, m_group))
        LoadCursorFile(*name, msg.m_senderId, msg.m_senderGroup);
      break;
    case kMsgRemoveCursor:
      Show(nullptr);
      break;
    case kMsgUseAnimatedCursor:
      // The cache is emptied so that later loads follow the new setting. The current name is kept,
      // so a resume loads it again with that setting.
      m_useAnimatedCursors = msg.GetLong1(0, m_group) == 1;
      Show(state.startCursor);
      state.stack.clear();
      for (const CCacheEntry& entry : state.cache) DestroyCursor(entry.cursor);
      state.cache.clear();
      break;
    default:
      break;
  }
}

// ---- Shared state ---------------------------------------------------------------------------

const std::string& CRPCursor::CurrentName() { return State().currentName; }

std::vector<std::string> CRPCursor::CacheNames() {
  std::vector<std::string> names;
  // Lists the names in cache order, least recently used first.
  for (const CCacheEntry& entry : State().cache) names.push_back(entry.name);
  return names;
}

const std::vector<CRPCursor::StackEntry>& CRPCursor::Stack() { return State().stack; }

int32_t CRPCursor::ObjectCount() { return State().objects; }

// ---- The script type ------------------------------------------------------------------------

CRPObject* CRPCursorParam::CreateObject(int32_t xOffset, int32_t yOffset, const CParamBlock* parameters,
                                        CRPInstancGrp* group) {
  auto* cursor = new CRPCursor();
  CopyParameters(*cursor, xOffset, yOffset, parameters, group);
  return cursor;
}

std::unique_ptr<CRPObjectParam> CInterpRPCursor::CreateParamBlock() {
  return std::make_unique<CRPCursorParam>(std::make_unique<CRPCursor>());
}
