// The big-file object (id 16376, and any "BigFile" object of a script): opens
// and closes the resource container on the script's request, with its
// separate index file in the install folder when there is one, and makes
// long reads from it call back so that sound keeps playing.
//
// The box of a container that cannot be opened names the product, not the
// file: a line on standard error names the file and the reason.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "CInterpRPObject.h"
#include "CRPObject.h"
#include "CRPObjectParam.h"

class CRPBigFile : public CRPObject {
 public:
  static constexpr int32_t kMsgClose = 48;
  static constexpr int32_t kMsgOpenBigFile = 249;

  // The default object with kind 29; the program's own one is made by
  // CreateSystemObject.
  CRPBigFile();
  // The file system this object opened, when it is still current, is closed
  // and the start-up pass-through becomes current again.
  ~CRPBigFile() override;

  // Id 16376, locked.
  static std::unique_ptr<CRPBigFile> CreateSystemObject();

  // CLOSE closes the current file system's container (it stays current, in
  // pass-through); OPENBIGFILE opens one (parameter 1 a text, parameter 2 the
  // chunk size). Every other id is ignored.
  void ReceiveMessage(const CMessageRecord& msg) override;

  // Makes the named container current, replacing (and closing) the one
  // before; an empty name only sets the chunk size and callback of the
  // current file system. A container that cannot be opened shows text 27
  // (with the window title) and ends the program.
  void OpenBigFile(const std::string& name, int32_t chunkSize);

  // The separate index of a container: the install folder, a '\' unless it
  // ends with one, and the container's last name component with its last
  // three characters replaced by "FAT". Nothing without an install folder or
  // for a component shorter than three characters.
  static std::optional<std::string> IndexFileName(const std::string& containerName);

  bool HasOpened() const { return m_opened; }

 private:
  bool m_opened = false;
  uint32_t m_openedSerial = 0;  // the installation this object made
};

// Called between two pieces of a split container read: updates the sound
// objects on the update list so that sound keeps playing during long reads.
void BigFileChunkCallback();
// True while the chunk callback runs: the script loader's sound updates skip
// their work then, so that the two never update the sound objects together.
bool IsChunkCallbackRunning();

class CRPBigFileParam : public CRPObjectParam {
 public:
  explicit CRPBigFileParam(std::unique_ptr<CRPObject> templateObject)
      : CRPObjectParam(std::move(templateObject)) {}
};

// The factory of the type name "BigFile".
class CInterpRPBigFile : public CInterpRPObject {
 public:
  CInterpRPBigFile() : CInterpRPObject("BigFile") {}
  std::unique_ptr<CRPObjectParam> CreateParamBlock() override;
};
