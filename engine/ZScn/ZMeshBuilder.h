// ZMeshBuilder: turns polygons, given vertex by vertex, into indexed
// geometry that can hang under a shape.
//
// The caller sets the current normal, colour, texture coordinates, weights
// and custom values, then emits vertices between BeginPolygon and
// EndPolygon. Build welds equal vertices (within the process-wide
// tolerances) into a vertex pool, splits the polygons into an opaque and a
// transparent group by their vertex alpha, and emits each group as a
// fan-triangulated ZIndexedTriangleSet, or, for polygons of more than three
// vertices when build flag 1 is set, as a ZIndexedTriangleFanSet. When the
// caller has declared custom vertex streams, the triangle-list output is a
// ZIndexedCustomTriangleSet whose interleaved streams are built from the
// declaration.
//
// A build cycle: Reset; options, build flags, mode (1 builds), weight
// count, tolerances and the stream declaration; the polygons; one Build;
// GetOutput for each output. Outputs live until the next Build or Reset or
// the builder's end; a caller that keeps one takes its own reference.
//
// Indices are 16-bit: a pool that would grow past 65536 vertices ends the
// output being built (it is emitted with the pool as it stands) and the
// rest of the group goes on in a fresh pool and a further output; a fan cut
// this way goes on as a new fan from its first vertex.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ZScnApi.h"
#include "ZuvObject.h"
#include "ZuvPtr.h"

class ZGeometry;
class ZIndexedCustomTriangleSet;
class ZIndexedTriangleFanSet;
class ZIndexedTriangleSet;
class ZStreamSet;
class ZWeightSet;

inline constexpr CLSID CLSID_ZMeshBuilder = ZuvGuid("4C11C459-B9B0-4C4C-991D-308502282EAC");
inline constexpr IID IID_IZMeshBuilder = ZuvGuid("DA8534D8-C74A-468F-9B27-F0622DA50576");

// Option bits: outputs keep their normal set (1) and their colour set (2).
inline constexpr uint32_t kMeshBuilderOptionNormals = 1;
inline constexpr uint32_t kMeshBuilderOptionColors = 2;
// Build flag bit: polygons of more than three vertices become fans.
inline constexpr uint32_t kMeshBuilderFlagFans = 1;

// Words of the stream declaration (see DeclareStreamFourCC and below).
inline constexpr uint32_t kMeshStreamSystemFlag = 0x80000000u;
inline constexpr uint32_t kMeshComponentListed = 0xFFFFu;
inline constexpr uint32_t kMeshComponentBounds = 0xFFFFFu;
inline constexpr uint32_t kMeshComponentsEnd = 0x7FFFFFFu;
inline constexpr uint32_t kMeshDeclarationCapacity = 128;

// The unit of input: 186 floats.
struct ZMeshBuilderVertex {
  static constexpr uint32_t kTexCoordSets = 8;
  static constexpr uint32_t kWeights = 128;
  static constexpr uint32_t kCustomValues = 32;

  float position[3];
  float normal[3];
  float color[4];  // red, green, blue, alpha, each 0 to 1
  float texCoord[kTexCoordSets][2];
  float weights[kWeights];
  float custom[kCustomValues];
};
static_assert(sizeof(ZMeshBuilderVertex) == 186 * sizeof(float));

struct IZMeshBuilder : public IUnknown {
  // Releases the previous outputs; when the mode is 1 builds the polygons
  // ended since Reset. Returns the number of outputs.
  virtual int32_t Build() = 0;
  virtual int32_t GetOutputCount() = 0;
  // The output's geometry without a reference, and its transparent flag
  // (null and false for an index out of range).
  virtual ZGeometry* GetOutput(int32_t index, bool* transparent) = 0;
  // Everything back to the start of a cycle but the build flags.
  virtual HRESULT Reset() = 0;
  virtual int32_t GetPolygonCount() = 0;
  virtual int32_t GetAuxiliaryCount() = 0;
  // Bit (bit mod 32) of the options.
  virtual HRESULT EnableOption(uint32_t bit) = 0;
  virtual HRESULT DisableOption(uint32_t bit) = 0;
  virtual bool IsOptionEnabled(uint32_t bit) = 0;
  // Bit (bit mod 32) of the build flags.
  virtual HRESULT SetBuildFlag(uint32_t bit) = 0;
  virtual HRESULT ClearBuildFlag(uint32_t bit) = 0;
  virtual bool IsBuildFlagSet(uint32_t bit) = 0;
  virtual HRESULT SetMode(int32_t mode) = 0;
  // The weights per vertex that outputs carry (0 to 128).
  virtual HRESULT SetWeightCount(int32_t count) = 0;
  virtual HRESULT BeginPolygon() = 0;
  virtual HRESULT EndPolygon() = 0;
  // Auxiliary primitives are collected and counted, never built.
  virtual HRESULT BeginAuxiliary() = 0;
  virtual HRESULT EndAuxiliary() = 0;
  virtual HRESULT SetNormal(float x, float y, float z) = 0;
  // Each component clamped to [0, 1] (NaN gives 0).
  virtual HRESULT SetColor(float r, float g, float b, float a) = 0;
  // Set 0 to 7; another set changes nothing and answers E_INVALIDARG.
  virtual HRESULT SetTexCoord(float u, float v, int32_t set) = 0;
  // The first count weights of the current vertex; more than 128:
  // E_INVALIDARG and nothing changes.
  virtual HRESULT SetWeights(const float* weights, uint32_t count) = 0;
  virtual HRESULT ClearStreamDeclaration() = 0;
  virtual HRESULT DeclareStreamFourCC(uint32_t fourCC) = 0;
  // Bit 31 makes a system stream, else a vertex stream.
  virtual HRESULT DeclareStreamFlags(uint32_t flags) = 0;
  virtual HRESULT DeclareStreamFVF(uint32_t fvf) = 0;
  // A component of 4, 1 or 2 bytes taken from custom value `source`.
  virtual HRESULT DeclareFloatComponent(uint32_t source) = 0;
  virtual HRESULT DeclareByteComponent(uint32_t source) = 0;
  virtual HRESULT DeclareShortComponent(uint32_t source) = 0;
  virtual HRESULT EndStreamComponents() = 0;
  virtual HRESULT MarkListedComponent() = 0;
  virtual HRESULT MarkBoundsComponent() = 0;
  virtual HRESULT DeclareComponentFourCC(uint32_t fourCC) = 0;
  virtual HRESULT DeclareRotationMask(uint32_t mask) = 0;
  virtual HRESULT DeclareTranslationMask(uint32_t mask) = 0;
  // Custom value 0 to 31; another index changes nothing and answers
  // E_INVALIDARG.
  virtual HRESULT SetCustomFloat(float value, int32_t index) = 0;
  // Inside a primitive: sets the current position and appends a copy of
  // the current vertex; outside one, nothing.
  virtual HRESULT Vertex(float x, float y, float z) = 0;
  virtual HRESULT EmitVertex() = 0;
  // The process-wide weld tolerances (distances).
  virtual HRESULT SetPositionTolerance(float d) = 0;
  virtual HRESULT SetNormalTolerance(float d) = 0;
  virtual HRESULT SetReservedTolerance(float d) = 0;
  virtual HRESULT SetWeightTolerance(float d) = 0;
  virtual HRESULT SetTexCoordTolerance(float d) = 0;
  // Custom value 0 to 31 (E_INVALIDARG for another index).
  virtual HRESULT SetCustomTolerance(int32_t index, float d) = 0;
  virtual ZuvClass* GetClass() = 0;

 protected:
  ~IZMeshBuilder() = default;
};

class ZSCN_API ZMeshBuilder final : public ZuvObjectRootBase, public IZMeshBuilder {
  ZUV_DECLARE_CLASS(ZMeshBuilder)

  int32_t Build() override;
  int32_t GetOutputCount() override { return static_cast<int32_t>(m_outputs.size()); }
  ZGeometry* GetOutput(int32_t index, bool* transparent) override;
  HRESULT Reset() override;
  int32_t GetPolygonCount() override { return static_cast<int32_t>(m_polygons.size()); }
  int32_t GetAuxiliaryCount() override { return static_cast<int32_t>(m_auxiliaries.size()); }
  HRESULT EnableOption(uint32_t bit) override;
  HRESULT DisableOption(uint32_t bit) override;
  bool IsOptionEnabled(uint32_t bit) override;
  HRESULT SetBuildFlag(uint32_t bit) override;
  HRESULT ClearBuildFlag(uint32_t bit) override;
  bool IsBuildFlagSet(uint32_t bit) override;
  HRESULT SetMode(int32_t mode) override;
  HRESULT SetWeightCount(int32_t count) override;
  HRESULT BeginPolygon() override;
  HRESULT EndPolygon() override;
  HRESULT BeginAuxiliary() override;
  HRESULT EndAuxiliary() override;
  HRESULT SetNormal(float x, float y, float z) override;
  HRESULT SetColor(float r, float g, float b, float a) override;
  HRESULT SetTexCoord(float u, float v, int32_t set) override;
  HRESULT SetWeights(const float* weights, uint32_t count) override;
  HRESULT ClearStreamDeclaration() override;
  HRESULT DeclareStreamFourCC(uint32_t fourCC) override { return Declare(fourCC); }
  HRESULT DeclareStreamFlags(uint32_t flags) override { return Declare(flags); }
  HRESULT DeclareStreamFVF(uint32_t fvf) override { return Declare(fvf); }
  HRESULT DeclareFloatComponent(uint32_t source) override;
  HRESULT DeclareByteComponent(uint32_t source) override;
  HRESULT DeclareShortComponent(uint32_t source) override;
  HRESULT EndStreamComponents() override { return Declare(kMeshComponentsEnd); }
  HRESULT MarkListedComponent() override { return Declare(kMeshComponentListed); }
  HRESULT MarkBoundsComponent() override { return Declare(kMeshComponentBounds); }
  HRESULT DeclareComponentFourCC(uint32_t fourCC) override { return Declare(fourCC); }
  HRESULT DeclareRotationMask(uint32_t mask) override { return Declare(mask); }
  HRESULT DeclareTranslationMask(uint32_t mask) override { return Declare(mask); }
  HRESULT SetCustomFloat(float value, int32_t index) override;
  HRESULT Vertex(float x, float y, float z) override;
  HRESULT EmitVertex() override;
  HRESULT SetPositionTolerance(float d) override;
  HRESULT SetNormalTolerance(float d) override;
  HRESULT SetReservedTolerance(float d) override;
  HRESULT SetWeightTolerance(float d) override;
  HRESULT SetTexCoordTolerance(float d) override;
  HRESULT SetCustomTolerance(int32_t index, float d) override;
  ZuvClass* GetClass() override { return &c_class; }

  // The words of the stream declaration in use (for inspection).
  uint32_t GetDeclarationCount() const { return m_declarationCount; }
  const uint32_t* GetDeclaration() const { return m_declaration; }

 private:
  class Pool;
  using Polygon = std::vector<ZMeshBuilderVertex>;
  struct Output {
    ZuvPtr<ZGeometry> geometry;
    bool transparent;
  };
  // The three geometry objects Reset makes, one per kind of output.
  enum Kind { kKindList, kKindCustom, kKindFans, kKindCount };

  ZMeshBuilder();
  ~ZMeshBuilder();

  HRESULT Declare(uint32_t word);
  void ResetCurrentVertex();
  // The Reset object of the kind for its first emission, a new one after.
  ZGeometry* TakeGeometry(Kind kind);
  void EmitTriangleList(const std::vector<uint32_t>& group, bool transparent);
  void EmitFans(const std::vector<uint32_t>& group, bool transparent);
  void EmitListOutput(std::vector<uint16_t>& indices, bool transparent);
  void EmitFanOutput(std::vector<uint16_t>& indices, std::vector<uint16_t>& lengths,
                     bool transparent);
  // Standard vertex data of the pool set into the geometry set.
  void SetStandardVertexData(ZGeometry* geometry, const Pool& pool);
  // A new weight set over the pool, or null when the weight count is 0.
  ZWeightSet* MakeWeightSet(const Pool& pool) const;
  // The stream set the declaration describes over the pool.
  ZStreamSet* MakeStreamSet(const Pool& pool) const;
  void AddOutput(ZGeometry* geometry, bool transparent);
  uint32_t GetEffectiveWeightCount() const;

  uint32_t m_options = 1;
  uint32_t m_buildFlags = 3;
  int32_t m_mode = 0;
  int32_t m_weightCount = 0;
  int32_t m_inputState = 0;
  ZMeshBuilderVertex m_current{};
  Polygon m_currentList;
  std::vector<Polygon> m_polygons;
  std::vector<Polygon> m_auxiliaries;
  uint32_t m_declaration[kMeshDeclarationCapacity] = {};
  uint32_t m_declarationCount = 0;
  bool m_declarationOverflow = false;
  std::unique_ptr<Pool> m_listPool;
  std::unique_ptr<Pool> m_fanPool;
  // Triangle list opaque, triangle list transparent, fans opaque, fans
  // transparent: positions in the polygon list.
  std::vector<uint32_t> m_groups[4];
  ZuvPtr<ZGeometry> m_geometry[kKindCount];
  bool m_geometryUsed[kKindCount] = {};
  std::vector<Output> m_outputs;
};
