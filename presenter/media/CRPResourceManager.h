// The resource manager object: the system object (id 16380) through which
// scripts drive the resource cache: they open resource files and preload and
// purge resources by message. While the program window is inactive every
// memory block is unlocked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "CRPObject.h"
#include "CResourceManager.h"

class CRPResourceManager : public CResourceManager, public CRPObject {
 public:
  // Message ids the manager acts on.
  static constexpr int32_t kMsgOpenResFile = 200;
  static constexpr int32_t kMsgCloseResFile = 201;
  static constexpr int32_t kMsgPreloadAll = 202;
  static constexpr int32_t kMsgPurgeAll = 203;
  static constexpr int32_t kMsgPreload = 204;
  static constexpr int32_t kMsgPurge = 205;
  static constexpr int32_t kMsgPurgeAllResources = 207;
  static constexpr int32_t kMsgPreloadSingle = 208;
  static constexpr int32_t kMsgPurgeSingle = 209;
  static constexpr int32_t kMsgSetDefaultResFile = 255;

  // Kind 26, id 16380, locked, active.
  CRPResourceManager();
  ~CRPResourceManager() override;

  // The name is mapped first (an authoring path rewritten with the -DIR
  // folder, a long name replaced by its short name); the mapped name of the
  // current file gives 1 at once. On success the name as given becomes the
  // current file name and the mapped name is kept; on failure the kept
  // mapped name is cleared and the result is 0.
  int32_t OpenResFile(const char* name) override;

  // Parameters are read as texts; a text parameter that is null or empty
  // makes the message do nothing. Ids outside the table are ignored.
  void ReceiveMessage(const CMessageRecord& msg) override;
  // PAUSE and window deactivation unlock every block; RESUME and activation
  // lock them again. Each does nothing when that state already holds.
  void OnAppDeactivate() override;
  void OnAppActivate() override;

  const char* MappedFileName() const { return m_mappedFileName ? m_mappedFileName->c_str() : nullptr; }
  // Set by SET_DEFAULT_RESFILE; nothing in the cache reads it.
  const std::optional<std::string>& DefaultResFile() const { return m_defaultResFile; }

 private:
  std::optional<std::string> m_mappedFileName;
  std::optional<std::string> m_defaultResFile;
};
