// ZVertexDataCopier: builds a new vertex data set element by element from an
// existing one. It knows the array field and element size of each kind of
// vertex data set, so that a caller (the to-triangle-set action) treats
// positions, normals, colours, texture coordinates and weights alike:
//
//   ZVertexDataCopier copier;
//   copier.BindSource(strips->GetCoordSet());
//   copier.CreateTarget(nullptr);           // a clone of the source
//   copier.Resize(3 * triangles);
//   for (i ...) copier.CopyElement(index[i], i);
//   triangles->SetCoordSet(copier.GetTarget());
//
// Kinds and elements: ZCoord3fSet (Coord, 12 bytes), ZColor4fSet (Color, 16),
// ZColor4ubSet (Color, 4), ZNormal3fSet (Normal, 12), ZTexCoord2fSet
// (TexCoord, 8) and ZWeightSet (Weight, 4 x WeightCount), each with its
// subclasses. Other classes (kind 0) are refused by Resize and CopyElement.
// The source is never changed.
#pragma once

#include <cstdint>

#include "ZContainer.h"
#include "ZScnApi.h"
#include "ZuvPtr.h"

enum ZVertexDataKind : uint32_t {
  kVertexDataOther = 0,
  kVertexDataCoord3f = 1,
  kVertexDataColor4f = 2,
  kVertexDataColor4ub = 3,
  kVertexDataNormal3f = 4,
  kVertexDataTexCoord2f = 5,
  kVertexDataWeight = 6,
};

class ZSCN_API ZVertexDataCopier {
 public:
  // One side of the copy.
  struct View {
    ZuvPtr<ZContainer> container;
    uint32_t elementSize = 0;  // bytes per element
    uint32_t copySize = 0;     // bytes copied per element
    ZVertexDataKind kind = kVertexDataOther;
  };

  ZVertexDataCopier() = default;
  ~ZVertexDataCopier();
  ZVertexDataCopier(const ZVertexDataCopier&) = delete;
  ZVertexDataCopier& operator=(const ZVertexDataCopier&) = delete;

  // Holds and classifies the source. E_POINTER for null.
  HRESULT BindSource(ZContainer* container);
  // Makes the container the target, or a clone of the source when it is
  // null. E_FAIL when there is neither a container nor a source.
  HRESULT CreateTarget(ZContainer* container);
  // Gives the target's array n elements and drops its contents (an array
  // the target alone holds that already has n elements is left as it is).
  // E_FAIL without a target of a listed kind.
  HRESULT Resize(uint32_t n);
  // Copies element sourceIndex of the source into element targetIndex of
  // the target (whose array is made writable first). E_FAIL when the two
  // are not of one listed kind and element size, E_INVALIDARG for an index
  // outside either array.
  HRESULT CopyElement(uint32_t sourceIndex, uint32_t targetIndex);

  const View& GetSourceView() const { return m_source; }
  const View& GetTargetView() const { return m_target; }
  ZContainer* GetSource() const { return m_source.container; }
  ZContainer* GetTarget() const { return m_target.container; }

  // The kind of a container (its class or the first listed ancestor) and
  // its element size (0 for kind 0).
  static ZVertexDataKind Classify(const ZContainer* container, uint32_t* elementSize);
  // The whole elements the container's array holds (0 for kind 0).
  static uint32_t CountElements(ZContainer* container);

 private:
  static void Bind(View& view, ZContainer* container);

  View m_source;
  View m_target;
};
