// The resource catalogue: every picture, model, sprite sheet and special
// mesh the game can show, as a fixed table compiled into the program. A row
// names a resource by its 32-bit id (class << 24 | section << 16 | index),
// says what kind of resource it is and where its data is filed in its
// section's bundle. The graphical resource manager (GraphicalResourceManager)
// is built over the table; tests may give it a small table of their own.
//
// The class bits of an id only group ids for the log: the row's type decides
// what is built (several graph rows carry class 2, several bitmap rows
// class 1).
#pragma once

#include <cstdint>

// What a catalogue row builds. param1 and param2 of the row by type:
//   kResourceGraph        geometry graph index / clip library index in the
//                         model's graph set
//   kResourceBitmap       frame width / frame height in pixels
//   kResourceWater        water width / height in play-field units
//   kResourceDivider      divider width in play-field units / -
//   kResourceFullScreen   picture size (640 x 480) / -
//   kResourceScreenFilter -
//   kResourceNode         -
//   kResourceClone        resource id of the original / -
enum ResourceType : uint32_t {
  kResourceGraph = 0,
  kResourceBitmap = 1,
  kResourceWater = 2,
  kResourceDivider = 3,
  kResourceFullScreen = 4,
  kResourceScreenFilter = 5,
  kResourceNode = 6,
  kResourceClone = 7,
  kResourceEnd = 8,  // ends a table
};

struct ResourceDefinition {
  uint32_t type;
  uint32_t resourceId;
  int32_t param1;
  int32_t param2;
  // The name the resource's data is filed under in its section's bundle (a
  // texture's file name for meshes built in code); may be empty.
  const char* fileName;
};

// The game's catalogue: 270 rows, then the end row.
extern const ResourceDefinition g_ResourceCatalogue[];
inline constexpr int kResourceCatalogueRows = 270;

// The parts of a resource id.
constexpr int ResourceSection(uint32_t resourceId) {
  return static_cast<int>((resourceId >> 16) & 0xFF);
}
constexpr int ResourceIndex(uint32_t resourceId) { return static_cast<int>(resourceId & 0xFFFF); }
// The class bits as the log prints them ("Type").
constexpr int ResourceClass(uint32_t resourceId) {
  return static_cast<int>((resourceId >> 24) & 0x0F);
}
