/*
 * A script object with a fixed id that answers resource messages. It opens a resource file under
 * its mapped name, preloads and purges resources, and sets a default file. Pause and app
 * deactivation unlock all resources; resume and activation lock them again, and m_unlocked keeps
 * each step to one call.
 */
#include "CRPResourceManager.h"

#include "NameServices.h"
#include "RPIds.h"
#include "RPStrings.h"

CRPResourceManager::CRPResourceManager() {
  m_kind = kKindResourceManager;
  m_id = kIdResourceManager;
  m_locked = true;
  m_active = m_savedActive = 1;
}

CRPResourceManager::~CRPResourceManager() = default;

int32_t CRPResourceManager::OpenResFile(const char* name) {
  if (name == nullptr) return 0;
  const std::string mapped = MapFileName(name);
  // Opening the file that is already open, with mapped names equal ignoring case, returns 1
  // without reading its directory again.
  if (m_resourceFile && m_mappedFileName && EqualsNoCase(*m_mappedFileName, mapped)) return 1;
  if (!ReadDirectory(mapped.c_str())) {
    // A failed read forgets the mapped name, so the next open of the same file reads it again.
    m_mappedFileName.reset();
    return 0;
  }
  m_currentFileName = name;
  m_mappedFileName = mapped;
  return 1;
}

void CRPResourceManager::ReceiveMessage(const CMessageRecord& msg) {
  // A text parameter, copied; nothing when it is null or empty.
  auto text1 = [&] {
    std::optional<std::string> t = msg.GetString1(0, m_group);
    // An empty string counts as absent, so such a message does nothing.
    return t && !t->empty() ? t : std::nullopt;
  };
  auto text2 = [&] {
    std::optional<std::string> t = msg.GetString2(0, m_group);
    return t && !t->empty() ? t : std::nullopt;
  };
  switch (msg.m_id) {
    case kMsgPause:
      OnAppDeactivate();
      break;
    case kMsgResume:
      OnAppActivate();
      break;
    case kMsgOpenResFile:
      if (auto file = text1()) OpenResFile(file->c_str());
      break;
    case kMsgCloseResFile:
      CloseResFile();
      // Forgetting the mapped name makes the next OpenResFile of the same file read it again.
      m_mappedFileName.reset();
      break;
    case kMsgPreloadAll:
      if (auto file = text1()) PreloadAll(file->c_str());
      break;
    case kMsgPurgeAll:
      if (auto file = text1()) PurgeAll(file->c_str());
      break;
    case kMsgPreload: {
      auto name = text1();
      auto file = text2();
      if (name && file) Preload(name->c_str(), file->c_str());
      break;
    }
    case kMsgPurge: {
      auto name = text1();
      auto file = text2();
      if (name && file) PurgeOne(name->c_str(), file->c_str());
      break;
    }
    case kMsgPurgeAllResources:
      PurgeAllResources();
      break;
    case kMsgPreloadSingle:
      if (auto file = text1()) PreloadSingle(file->c_str());
      break;
    case kMsgPurgeSingle:
      if (auto file = text1()) PurgeSingle(file->c_str());
      break;
    case kMsgSetDefaultResFile:
      // Here an empty name is accepted and stored as the default.
      if (auto file = msg.GetString1(0, m_group)) m_defaultResFile = *file;
      break;
    default:
      break;
  }
}

void CRPResourceManager::OnAppDeactivate() {
  // Repeated pauses or deactivations unlock only once.
  if (m_unlocked) return;
  UnlockAll();
  m_unlocked = true;
}

void CRPResourceManager::OnAppActivate() {
  if (!m_unlocked) return;
  LockAll();
  m_unlocked = false;
}
