// The system objects that follow the script engine's own at start-up (the
// display, the sound device, the resource manager, the error manager, the
// cursor, the big file, the compress manager, the font manager and the load
// manager), made here in that order so that the start-up never changes when
// a media class is added: each class adds its line.
#pragma once

#include <memory>
#include <vector>

#include "CRPObject.h"
#include "win/types.h"

class CRPRegistry;

// Makes the system objects, files each at the top level (the display also
// on the update list) and hands them to owned, in creation order. They are
// locked: the program deletes them itself at shutdown.
void CreateMediaSystemObjects(CRPRegistry& registry, HWND mainWindow,
                              std::vector<std::unique_ptr<CRPObject>>& owned);
