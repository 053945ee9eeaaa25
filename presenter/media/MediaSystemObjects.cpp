/*
 * Builds the media system objects in one fixed order. Each object is registered at the top level
 * while the owned vector keeps the object itself.
 */
#include "MediaSystemObjects.h"

#include "CRPBigFile.h"
#include "CRPCompressManager.h"
#include "CRPCursor.h"
#include "CRPDisplay.h"
#include "CRPErrorManager.h"
#include "CRPFontManager.h"
#include "CRPLoadMan.h"
#include "CRPRegistry.h"
#include "CRPResourceManager.h"
#include "CRPWaveSound.h"

void CreateMediaSystemObjects(CRPRegistry& registry, HWND mainWindow,
                              std::vector<std::unique_ptr<CRPObject>>& owned) {
  // The registry is given object.get() before the move into owned; after push_back the local
  // pointer is empty.
  auto add = [&](std::unique_ptr<CRPObject> object, bool update = false) {
    registry.RegisterTopLevel(object.get());
    if (update) registry.AddToUpdateList(object.get());
    owned.push_back(std::move(object));
  };
  add(std::make_unique<CRPDisplay>(mainWindow), true);
  add(std::make_unique<CRPWaveSound>());
  add(std::make_unique<CRPResourceManager>());
  add(std::make_unique<CRPErrorManager>());
  add(CRPCursor::CreateSystemObject());
  add(CRPBigFile::CreateSystemObject());
  add(std::make_unique<CRPCompressManager>());
  add(CRPFontManager::CreateSystemObject());
  add(std::make_unique<CRPLoadMan>());
}
