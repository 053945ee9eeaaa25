// Section bundles written by the tests themselves, as the bundle tool
// writes them: an object archive whose root is a graph set of entries filed
// under catalogue file names.
//
// GameDataFolder makes a folder of its own the engine's default storage for
// its life (the graphical resource manager reads "demo/bundles/BundleNN.zuv"
// from there). BundleBuilder puts the entries of one section together:
//
//   GameDataFolder folder;
//   BundleBuilder bundle;
//   bundle.AddBitmap("Images\\dot.tga", 64, 32);   // a 64 x 32 image
//   bundle.AddModel("Graphs\\ball.zuv");
//   bundle.Save(folder, 2);
#pragma once

#include <cstdint>
#include <string>

#include "IZTypedObject.h"
#include "StreamTestSupport.h"
#include "ZAnimClipLibrary.h"
#include "ZBinSelector.h"
#include "ZGraphSet.h"
#include "ZNode.h"
#include "ZShape.h"
#include "ZuvPtr.h"
#include "ZuvStorage.h"

class GameDataFolder {
 public:
  GameDataFolder();
  ~GameDataFolder();
  GameDataFolder(const GameDataFolder&) = delete;
  GameDataFolder& operator=(const GameDataFolder&) = delete;

  const std::string& Path() const { return m_folder.Path(); }
  // The section's bundle file.
  std::string BundlePath(int section) const;
  void RemoveBundle(int section) const;
  // Writes any root object as the section's bundle (also one that is not a
  // graph set, for a damaged installation).
  void SaveBundle(int section, IZTypedObject* root) const;
  // Writes a file of the folder (making its folders).
  void WriteFile(const std::string& relative, const std::string& content) const {
    m_folder.Write(relative, content);
  }
  // The effect files of the meshes the manager builds in code,
  // "ZEF/UNOZ.zef" and "ZEF/FILTER.zef": one vertex stream of positions
  // 'OUTP', colours 'OUTD' and texture coordinates 'OUTT', drawn by one
  // fixed-function pass without lighting or culling (blended for the
  // filter).
  void WriteMeshEffects() const;
  // An uncompressed 32-bit TGA image of one colour (0xAARRGGBB).
  void WriteTga(const std::string& relative, uint16_t width, uint16_t height,
                uint32_t argb) const;

 private:
  TempFolder m_folder;
  ZuvPtr<IZStorage> m_previous;
};

class BundleBuilder {
 public:
  BundleBuilder();

  // A model's graph set under the name, holding its geometry graph (a new
  // empty group named "Model" when none is given; no graph when
  // withGeometry is false) and, when given, its clip library.
  ZGraphSet* AddModel(const char* name, ZContainer* geometry = nullptr,
                      ZAnimClipLibrary* clips = nullptr, bool withGeometry = true);
  // A bitmap as the bitmap preparation files it: a shape named after the
  // file whose geometry is an empty sprite set and whose shader is a texture
  // font with one texture stage mapping an image of that size.
  ZShape* AddBitmap(const char* name, uint16_t imageWidth, uint16_t imageHeight);
  // A full-screen picture: a bin selector (bins 0) whose chain is a group
  // of `shapes` shapes, each with its own triangle set and shader, the
  // shapes' flags 6 | 1.
  ZBinSelector* AddPicture(const char* name, int shapes);
  // Any entry.
  void Add(const GUID& kind, IZTypedObject* object, const char* name);

  IZGraphSet* Set() const { return m_set.Get(); }
  void Save(const GameDataFolder& folder, int section) const;

 private:
  ZuvPtr<ZGraphSet> m_set;
};

// A clip library of one clip ("spin", one second) that turns the node named
// "Body" about z, for animated models.
ZuvPtr<ZAnimClipLibrary> MakeSpinClips();
// The geometry graph of an animated model: a group "Model" holding a group
// "Body" whose core is a transform.
ZuvPtr<ZGroup> MakeAnimatedModel();
