// The directory storage: streams are files of a folder of the platform's
// file system, opened with stdio (ZStdioStream), sub-storages are its
// sub-folders.
//
// A stream's name is the storage's path, a "/" when that path does not end
// in a separator already, and the name as given; the root storage has an
// empty path, so names are used as passed (relative to the working folder,
// or absolute). The result goes through the platform's path translator:
// backslashes separate names and a name that does not exist is matched
// ignoring case, so "demo\data\X.txt" opens "demo/data/x.txt". Names are
// taken as names from data: none may climb with ".." above the storage's
// folder (the working folder for the root storage); such a name, like a
// drive letter inside a sub-storage, cannot be opened.
#pragma once

#include <cstdint>
#include <string>

#include "IZStream.h"
#include "ZKernApi.h"
#include "ZuvClass.h"

class ZKERN_API ZWin32Storage : public ZuvObjectRootBase, public IZStorage {
 public:
  // A storage over the folder `path` (count 0). It does not check that the
  // folder exists: opening streams in it fails when it does not.
  static ZWin32Storage* Create(const char* path);

  // The name of a stream or sub-storage as the storage builds it.
  std::string BuildPath(const char* name) const;
  // The platform path of a name; false when the name is refused.
  bool TranslateName(const char* name, std::string& hostPath) const;
  const std::string& GetPath() const { return m_path; }

  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return InternalAddRef(); }
  ULONG Release() override;

  // Opens the file with the mode flags; on failure logs the "Unable to open
  // file!" line and returns kZuvCannotOpenFile (E_FAIL when out of memory).
  // The stream keeps this storage alive.
  HRESULT CreateStream(const char* name, uint32_t mode, IZStream** out) override;
  // CreateStream with flag 4 cleared.
  HRESULT OpenStream(const char* name, uint32_t mode, IZStream** out) override;
  // Creates nothing: null, 0.
  HRESULT CreateStorage(const char* name, uint32_t mode, IZStorage** out) override;
  // A storage over the sub-folder (path: the built path and "/"); E_FAIL,
  // with a line on the info log, when the name does not exist or is no
  // folder.
  HRESULT OpenStorage(const char* name, uint32_t mode, IZStorage** out) override;
  // No enumeration: null, 0.
  HRESULT EnumElements(IZEnumElements** out) override;
  // Fills nothing: 0.
  HRESULT Stat(ZStreamStats* stats) override;

  static const _ZUV_INTMAP_ENTRY* _GetEntries();

 protected:
  explicit ZWin32Storage(const char* path);
  virtual ~ZWin32Storage();

 private:
  std::string m_path;
};

// The directory storage with an empty path that, while it exists, is the
// process-wide root storage (the fall-back default storage).
class ZKERN_API ZWin32RootStorage final : public ZWin32Storage {
 public:
  // A new root storage (count 0); it becomes the root storage unless one
  // exists already.
  static ZWin32RootStorage* Create();
  // The root storage, or null; no reference is added.
  static ZWin32RootStorage* GetRoot();

 private:
  ZWin32RootStorage();
  ~ZWin32RootStorage() override;
};
