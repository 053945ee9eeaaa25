// The pictures of "Bitmap" objects, one per file name: every object that
// shows a file shares the one image that the first of them loaded. Names
// compare without regard to case. The cache holds no image alive by itself:
// each object holds its image, and an entry lasts as long as some object
// still uses its image, so that no object's release can free a picture
// another one still draws.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "CDib.h"

class CBitmapCache {
 public:
  // The program's cache.
  static CBitmapCache& Get();

  // The image loaded under that name while someone uses it; null otherwise.
  std::shared_ptr<CDib> Find(const std::string& name);
  // Enters an image under the name it was loaded by.
  void Add(const std::string& name, const std::shared_ptr<CDib>& image);
  // Entries whose image is still in use.
  size_t LiveCount();

 private:
  void Prune();

  struct Entry {
    std::string name;
    std::weak_ptr<CDib> image;
  };
  std::vector<Entry> m_entries;
};
