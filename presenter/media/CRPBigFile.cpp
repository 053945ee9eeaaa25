/*
 * Gives the script object that installs a resource container as the current file system, with its
 * chunk size and chunk callback. OpenBigFile builds a CFileSystem for the container, with a
 * separate index file from the install folder when one is there, and installs it. If the container
 * cannot be opened, it shows an error and quits the program. The object keeps the installation's
 * serial number, so its destructor removes only the file system it installed itself.
 * BigFileChunkCallback runs between the pieces of a split read and updates playing sounds. While
 * it runs, a flag is set that IsChunkCallbackRunning reports.
 */
#include "CRPBigFile.h"

#include "CFileSystem.h"
#include "CRPErrorManager.h"
#include "CRPRegistry.h"
#include "IRPMessageSink.h"
#include "ProgramSettings.h"
#include "StringTable.h"

namespace {
// Atomic, so any thread that asks IsChunkCallbackRunning sees the current value.
std::atomic<bool> g_chunkCallbackRunning{false};
}  // namespace

CRPBigFile::CRPBigFile() { m_kind = kKindBigFile; }

CRPBigFile::~CRPBigFile() {
  // A later installation by someone else changes the serial, so that file system is left in place.
  if (m_opened && CurrentFileSystemSerial() == m_openedSerial) InstallFileSystem(nullptr);
}

std::unique_ptr<CRPBigFile> CRPBigFile::CreateSystemObject() {
  auto object = std::make_unique<CRPBigFile>();
  object->m_id = kIdBigFile;
  object->m_locked = true;
  return object;
}

void CRPBigFile::ReceiveMessage(const CMessageRecord& msg) {
  if (msg.m_id == kMsgClose) {
    // Closes whichever file system is current, even one this object did not install.
    CurrentFileSystem().Close();
  } else if (msg.m_id == kMsgOpenBigFile) {
    OpenBigFile(msg.GetString1(0, m_group).value_or(std::string()), msg.GetLong2(0, m_group));
  }
}

std::optional<std::string> CRPBigFile::IndexFileName(const std::string& containerName) {
  const std::optional<std::string>& folder = ProgramSettings().installFolder;
  if (!folder || folder->empty()) return std::nullopt;
  const size_t cut = containerName.rfind('\\');
  std::string component = cut == std::string::npos ? containerName : containerName.substr(cut + 1);
  if (component.size() < 3) return std::nullopt;
  // The last three characters of the file name become "FAT": "D:\DATA\SHOW.BIG" gives the install
  // folder plus "SHOW.FAT".
  component.replace(component.size() - 3, 3, "FAT");
  std::string index = *folder;
  if (index.back() != '\\') index += '\\';
  return index + component;
}

void CRPBigFile::OpenBigFile(const std::string& name, int32_t chunkSize) {
  bool current = true;
  if (!name.empty()) {
    // A container that carries its own index needs no separate one: without
    // its index file in the install folder the inline index is read.
    std::optional<std::string> index = IndexFileName(name);
    if (index && !CDiskHandle::OpenRead(index->c_str())) index.reset();
    auto fileSystem = std::make_unique<CFileSystem>(name.c_str(), index ? index->c_str() : nullptr);
    // A file system still in pass-through after its constructor means Open failed.
    if (fileSystem->IsPassThrough()) {
      // Not opened: the container before it is gone all the same.
      InstallFileSystem(nullptr);
      current = false;
    } else {
      m_openedSerial = InstallFileSystem(std::move(fileSystem));
    }
  }
  // An empty name changes only the chunk reading of the file system already current.
  if (current) {
    CurrentFileSystem().SetChunkReading(chunkSize, BigFileChunkCallback);
    if (!name.empty()) m_opened = true;
    return;
  }
  const std::string title = ProgramSettings().windowTitle.value_or(std::string());
  CRPErrorManager::ShowMessage(kMbOk, kStrInsertCd, kStrAttention, {title});
  CRPErrorManager::ReportFile(name, CDiskHandle::OpenRead(name.c_str())
                                        ? "not a resource container (its index is missing or damaged)"
                                        : "cannot open the resource container: " +
                                              CDiskHandle::DescribeOpenFailure(name.c_str()));
  // The program cannot go on without its container, so it quits after the message.
  QuitApplication(0);
}

void BigFileChunkCallback() {
  // The flag keeps the loader's sound updates out while this one runs.
  g_chunkCallbackRunning = true;
  if (CRPRegistry* registry = CRPRegistry::Current()) {
    for (const CRPObjectRef& ref : registry->UpdateList().Snapshot()) {
      CRPObject* object = ref.Get();
      // Only sound objects are updated, from a snapshot taken first.
      if (object != nullptr && object->m_kind == kKindPlayWave) object->Update();
    }
  }
  g_chunkCallbackRunning = false;
}

bool IsChunkCallbackRunning() { return g_chunkCallbackRunning; }

std::unique_ptr<CRPObjectParam> CInterpRPBigFile::CreateParamBlock() {
  return std::make_unique<CRPBigFileParam>(std::make_unique<CRPBigFile>());
}
