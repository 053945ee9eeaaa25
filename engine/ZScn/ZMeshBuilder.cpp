/*
 * Collects polygons vertex by vertex and turns them into indexed triangle-list and triangle-fan
 * geometry with 16-bit indices. Setters fill a current vertex; Vertex and EmitVertex append copies
 * of it to the list opened by BeginPolygon or BeginAuxiliary, and EndPolygon stores that list.
 * Build does anything only in mode 1: it sorts the polygons by opacity and by whether they become
 * fans, welds near-equal vertices through a Pool, and starts a new output whenever a pool holds
 * 65536 vertices. Triangle lists use standard vertex sets, or streams built from the stream
 * declaration when it has words; fans always use standard sets. Weld tolerances are process-wide
 * and outlive Reset, as do build flags.
 */
#include "ZMeshBuilder.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "ZCustomTriangleSet.h"
#include "ZGeoSet.h"
#include "ZScnUnit.h"
#include "ZStreamSet.h"
#include "ZuvTruncate.h"

ZUV_IMPLEMENT_CLASS(ZMeshBuilder, ZMeshBuilder, CLSID_ZMeshBuilder, g_ZScnUnit,
                    kComponentCategoryClass, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZMeshBuilder)
  ZUV_INTERFACE_ENTRY(IZMeshBuilder)
ZUV_END_INTERFACE_MAP()

namespace {

using MeshVertex = ZMeshBuilderVertex;

// The weld tolerances, shared by every builder of the process. Position,
// normal, texture-coordinate and reserved tolerances are kept squared.
struct Tolerances {
  // Stored squared: the default weld distance for positions is 1e-3, since 1e-3 squared is 1e-6.
  float position = 1e-6f;
  // Normals weld within a distance of 1e-3 as well.
  float normal = 1e-6f;
  // Squared too: 2^-20 is the square of 2^-10, so texture coordinates weld within 1/1024 in (u, v)
  // distance.
  float texCoord = 1.0f / 1048576.0f;
  // Not squared: Matches compares each weight's absolute difference, so weights weld when each
  // differs by at most 0.01.
  float weight = 0.01f;
  // Per custom value and not squared; the zero default welds only values that compare equal.
  float custom[MeshVertex::kCustomValues] = {};
  float reserved = 1.0f / 65536.0f;
};
// Every builder reads and writes this one instance, so a tolerance set through any builder changes
// how all pools weld from their next Weld on; Pool::Weld notices a changed position tolerance and
// re-sorts its vertices.
Tolerances g_tolerances;

// A pool holds at most as many vertices as 16-bit indices can name.
constexpr size_t kMaxPoolVertices = 65536;
// The longest fan a 16-bit FanLength entry can count.
constexpr size_t kMaxFanLength = 65535;

// Whether two vertices weld: the differences are taken in extended
// precision, colours must be exactly equal.
bool Matches(const MeshVertex& a, const MeshVertex& b) {
  using Wide = long double;
  // Squared Euclidean distance of two 3-vectors, computed in long double.
  auto squared3 = [](const float* p, const float* q) {
    Wide dx = Wide(p[0]) - Wide(q[0]);
    Wide dy = Wide(p[1]) - Wide(q[1]);
    Wide dz = Wide(p[2]) - Wide(q[2]);
    return dx * dx + dy * dy + dz * dz;
  };
  const Tolerances& t = g_tolerances;
  // Each test is a negated <= so that a NaN difference or a NaN tolerance fails: a vertex with a
  // NaN position never welds, not even with an identical copy.
  if (!(squared3(a.position, b.position) <= Wide(t.position))) return false;
  if (!(squared3(a.normal, b.normal) <= Wide(t.normal))) return false;
  // Colours need equal values; SetColor has already clamped them to [0, 1].
  for (int i = 0; i < 4; ++i)
    if (!(a.color[i] == b.color[i])) return false;
  // Every texture-coordinate set must lie within the tolerance, not only set 0, which is the one
  // standard outputs keep.
  for (uint32_t s = 0; s < MeshVertex::kTexCoordSets; ++s) {
    Wide du = Wide(a.texCoord[s][0]) - Wide(b.texCoord[s][0]);
    Wide dv = Wide(a.texCoord[s][1]) - Wide(b.texCoord[s][1]);
    if (!(du * du + dv * dv <= Wide(t.texCoord))) return false;
  }
  for (uint32_t i = 0; i < MeshVertex::kWeights; ++i)
    if (!(std::fabs(Wide(a.weights[i]) - Wide(b.weights[i])) <= Wide(t.weight))) return false;
  // A zero tolerance here welds only equal values.
  for (uint32_t i = 0; i < MeshVertex::kCustomValues; ++i)
    if (!(std::fabs(Wide(a.custom[i]) - Wide(b.custom[i])) <= Wide(t.custom[i]))) return false;
  return true;
}

// The edge of the cells the pools sort vertices into: two positions within
// the position tolerance lie in the same or in neighbouring cells.
double CellSizeFor(float squaredTolerance) {
  // The parameter is the squared tolerance; e.g. the default 1e-6 gives sqrt 1e-3 and a cell edge
  // of 1.01e-3.
  double tolerance = squaredTolerance;
  if (tolerance > 0 && std::isfinite(tolerance)) {
    // The 1% margin keeps a cell no narrower than the weld distance after rounding, so on each
    // axis a matching vertex is at most one cell away.
    double size = std::sqrt(tolerance) * 1.01;
    if (size > 0 && std::isfinite(size)) return size;
  }
  // Exact matches only: any cell size keeps equal positions together.
  if (tolerance == 0) return 1.0;
  // Everything (or nothing) matches: one cell.
  return std::numeric_limits<double>::infinity();
}

int64_t CellOf(float coordinate, double cellSize) {
  // An infinite cell size puts every vertex in cell 0, so each search compares against the whole
  // pool.
  if (!std::isfinite(cellSize)) return 0;
  constexpr double kLimit = 1e15;
  // For example, coordinate 0.0025 with cell size 0.00101 gives floor(2.475...) = 2.
  double q = std::floor(double(coordinate) / cellSize);
  // Clamping to plus or minus 1e15 keeps the cast to int64_t defined for infinities and huge
  // quotients, and leaves room for the plus or minus 1 neighbour offsets in Weld.
  if (!(q >= -kLimit)) q = -kLimit;  // NaN as well
  if (q > kLimit) q = kLimit;
  return static_cast<int64_t>(q);
}

// Integer cell coordinates on the three axes; the defaulted == lets it key the cell map.
struct CellKey {
  int64_t x, y, z;
  bool operator==(const CellKey&) const = default;
};

struct CellHash {
  size_t operator()(const CellKey& k) const {
    // Each coordinate is multiplied by its own odd constant and mixed into the running value with
    // shifts, so the three axes affect the hash differently.
    uint64_t h = static_cast<uint64_t>(k.x) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<uint64_t>(k.y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
    h ^= static_cast<uint64_t>(k.z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
    return static_cast<size_t>(h);
  }
};

// Clamps a colour component to [0, 1]; NaN becomes 0.
float ClampUnit(float value) {
  // The negated test sends negatives and NaN to 0.
  if (!(value >= 0.0f)) return 0.0f;
  return value > 1.0f ? 1.0f : value;
}

uint8_t ColorByte(float component) {
  // The component times 255 goes through ZuvTruncateToInt32 and only the low byte is kept; with
  // SetColor's clamping the product lies in [0, 255], e.g. 1.0 gives 255.
  return static_cast<uint8_t>(ZuvTruncateToInt32(component * 255.0f) & 0xFF);
}

// The bytes of a declared component type: float, 8-bit, 16-bit.
constexpr uint32_t kComponentSizes[3] = {4, 1, 2};

}  // namespace

// A vertex pool: welded vertices in the order they arrived. The search
// answers the first vertex of the pool that matches, exactly as a scan from
// the start would; the cells only narrow down which vertices are compared.
class ZMeshBuilder::Pool {
 public:
  // The position of the first matching vertex, else of the vertex appended;
  // -1 when the vertex matches none and the pool is full.
  int32_t Weld(const MeshVertex& vertex) {
    // The cell size follows the shared position tolerance at every call. m_cellSize starts at 0,
    // which CellSizeFor never returns, so the first Weld sorts the empty pool and records the
    // size.
    double cellSize = CellSizeFor(g_tolerances.position);
    if (cellSize != m_cellSize) Resort(cellSize);
    CellKey home = KeyOf(vertex);
    uint32_t best = UINT32_MAX;
    // Any match lies in the home cell or one of its 26 neighbours, so these 27 cells hold every
    // candidate.
    for (int64_t dx = -1; dx <= 1; ++dx) {
      for (int64_t dy = -1; dy <= 1; ++dy) {
        for (int64_t dz = -1; dz <= 1; ++dz) {
          auto it = m_cells.find(CellKey{home.x + dx, home.y + dy, home.z + dz});
          if (it == m_cells.end()) continue;
          // Each cell lists indices in ascending order, because vertices are appended and Resort
          // files them in order. The first match in a cell is therefore its lowest, and indices at
          // or above the best found so far cannot improve it.
          for (uint32_t index : it->second) {
            if (index >= best) break;
            if (Matches(m_vertices[index], vertex)) {
              best = index;
              break;
            }
          }
        }
      }
    }
    if (best != UINT32_MAX) return static_cast<int32_t>(best);
    // A full pool appends nothing and returns -1; the emitters then output what they have and
    // clear the pool.
    if (m_vertices.size() >= kMaxPoolVertices) return -1;
    // Indices here run from 0 to 65535, so every one fits the uint16_t index arrays.
    uint32_t index = static_cast<uint32_t>(m_vertices.size());
    m_vertices.push_back(vertex);
    m_cells[home].push_back(index);
    return static_cast<int32_t>(index);
  }

  // Keeps m_cellSize, which still fits the emptied cell map.
  void Clear() {
    m_vertices.clear();
    m_cells.clear();
  }

  uint32_t Size() const { return static_cast<uint32_t>(m_vertices.size()); }
  const MeshVertex& operator[](uint32_t i) const { return m_vertices[i]; }

 private:
  CellKey KeyOf(const MeshVertex& v) const {
    return CellKey{CellOf(v.position[0], m_cellSize), CellOf(v.position[1], m_cellSize),
                   CellOf(v.position[2], m_cellSize)};
  }

  // The tolerance changed since the vertices were sorted (another builder
  // may set it at any time): sort them again.
  void Resort(double cellSize) {
    // Every vertex is refiled under its key for the new size in index order, which keeps the
    // ascending order Weld relies on.
    m_cellSize = cellSize;
    m_cells.clear();
    for (uint32_t i = 0; i < m_vertices.size(); ++i) m_cells[KeyOf(m_vertices[i])].push_back(i);
  }

  // Welded vertices; a vertex's position here is the index written to the output.
  std::vector<MeshVertex> m_vertices;
  // Maps a cell key to the ascending indices of the vertices filed in that cell.
  std::unordered_map<CellKey, std::vector<uint32_t>, CellHash> m_cells;
  double m_cellSize = 0;
};

// Both pools exist before Reset runs, since Reset clears them and creates the per-kind geometry
// containers.
ZMeshBuilder::ZMeshBuilder() : m_listPool(new Pool), m_fanPool(new Pool) { Reset(); }

ZMeshBuilder::~ZMeshBuilder() = default;

void ZMeshBuilder::ResetCurrentVertex() {
  // The vertex is zeroed, then its colour set to opaque white, so a vertex whose colour was never
  // set counts as opaque in Build.
  m_current = MeshVertex{};
  for (float& c : m_current.color) c = 1.0f;
}

// Returns the builder to its initial state; build flags and the process-wide tolerances are left
// as they are.
HRESULT ZMeshBuilder::Reset() {
  ResetCurrentVertex();
  m_currentList.clear();
  m_polygons.clear();
  m_auxiliaries.clear();
  // State 0 accepts no vertices until BeginPolygon or BeginAuxiliary sets 2 or 3; the End calls
  // set 1.
  m_inputState = 0;
  m_mode = 0;
  m_weightCount = 0;
  // Only option bit 0 is enabled after Reset.
  m_options = 1;
  m_declarationCount = 0;
  m_declarationOverflow = false;
  m_outputs.clear();
  // One fresh container per kind; TakeGeometry hands each one to the first output of its kind and
  // creates new ones after that.
  m_geometry[kKindList] = ZuvCreateContainer<ZIndexedTriangleSet>();
  m_geometry[kKindCustom] = ZuvCreateContainer<ZIndexedCustomTriangleSet>();
  m_geometry[kKindFans] = ZuvCreateContainer<ZIndexedTriangleFanSet>();
  for (bool& used : m_geometryUsed) used = false;
  m_listPool->Clear();
  m_fanPool->Clear();
  for (auto& group : m_groups) group.clear();
  return S_OK;
}

ZGeometry* ZMeshBuilder::GetOutput(int32_t index, bool* transparent) {
  // An index outside the outputs gives null and reports non-transparent; transparent may be null.
  if (index < 0 || static_cast<size_t>(index) >= m_outputs.size()) {
    if (transparent) *transparent = false;
    return nullptr;
  }
  if (transparent) *transparent = m_outputs[index].transparent;
  return m_outputs[index].geometry;
}

HRESULT ZMeshBuilder::EnableOption(uint32_t bit) {
  // The bit number wraps modulo 32, so bit 33 sets bit 1; the build-flag methods below wrap the
  // same way.
  m_options |= 1u << (bit % 32);
  return S_OK;
}

HRESULT ZMeshBuilder::DisableOption(uint32_t bit) {
  m_options &= ~(1u << (bit % 32));
  return S_OK;
}

bool ZMeshBuilder::IsOptionEnabled(uint32_t bit) { return (m_options >> (bit % 32)) & 1; }

HRESULT ZMeshBuilder::SetBuildFlag(uint32_t bit) {
  m_buildFlags |= 1u << (bit % 32);
  return S_OK;
}

HRESULT ZMeshBuilder::ClearBuildFlag(uint32_t bit) {
  m_buildFlags &= ~(1u << (bit % 32));
  return S_OK;
}

bool ZMeshBuilder::IsBuildFlagSet(uint32_t bit) { return (m_buildFlags >> (bit % 32)) & 1; }

HRESULT ZMeshBuilder::SetMode(int32_t mode) {
  // Build produces outputs only in mode 1.
  m_mode = mode;
  return S_OK;
}

HRESULT ZMeshBuilder::SetWeightCount(int32_t count) {
  m_weightCount = count;
  return S_OK;
}

uint32_t ZMeshBuilder::GetEffectiveWeightCount() const {
  // Clamps to [0, kWeights]: a negative count gives 0, and a count above kWeights gives kWeights.
  if (m_weightCount <= 0) return 0;
  return m_weightCount > int32_t(MeshVertex::kWeights) ? MeshVertex::kWeights
                                                   : static_cast<uint32_t>(m_weightCount);
}

HRESULT ZMeshBuilder::BeginPolygon() {
  // State 2 makes Vertex and EmitVertex append to the freshly cleared list.
  m_inputState = 2;
  m_currentList.clear();
  return S_OK;
}

HRESULT ZMeshBuilder::EndPolygon() {
  m_inputState = 1;
  // The list is stored whatever the state was, even when empty; Build skips polygons with fewer
  // than three vertices.
  m_polygons.push_back(m_currentList);
  return S_OK;
}

HRESULT ZMeshBuilder::BeginAuxiliary() {
  m_inputState = 3;
  m_currentList.clear();
  return S_OK;
}

HRESULT ZMeshBuilder::EndAuxiliary() {
  m_inputState = 1;
  // Auxiliary lists are kept apart from polygons, in m_auxiliaries.
  m_auxiliaries.push_back(m_currentList);
  return S_OK;
}

HRESULT ZMeshBuilder::SetNormal(float x, float y, float z) {
  // Stored as given, without normalising.
  m_current.normal[0] = x;
  m_current.normal[1] = y;
  m_current.normal[2] = z;
  return S_OK;
}

HRESULT ZMeshBuilder::SetColor(float r, float g, float b, float a) {
  // Clamping makes any alpha of 1 or more count as opaque in Build's alpha == 1 test.
  m_current.color[0] = ClampUnit(r);
  m_current.color[1] = ClampUnit(g);
  m_current.color[2] = ClampUnit(b);
  m_current.color[3] = ClampUnit(a);
  return S_OK;
}

HRESULT ZMeshBuilder::SetTexCoord(float u, float v, int32_t set) {
  // Only set 0 reaches the standard outputs' texture coordinates; every set takes part in welding.
  if (set < 0 || set >= int32_t(MeshVertex::kTexCoordSets)) return E_INVALIDARG;
  m_current.texCoord[set][0] = u;
  m_current.texCoord[set][1] = v;
  return S_OK;
}

HRESULT ZMeshBuilder::SetWeights(const float* weights, uint32_t count) {
  // Only the first count weights are replaced; the rest keep their earlier values. A count of 0
  // succeeds even with a null pointer.
  if (count > MeshVertex::kWeights) return E_INVALIDARG;
  if (count == 0) return S_OK;
  if (!weights) return E_POINTER;
  std::memcpy(m_current.weights, weights, count * sizeof(float));
  return S_OK;
}

HRESULT ZMeshBuilder::SetCustomFloat(float value, int32_t index) {
  if (index < 0 || index >= int32_t(MeshVertex::kCustomValues)) return E_INVALIDARG;
  m_current.custom[index] = value;
  return S_OK;
}

HRESULT ZMeshBuilder::Vertex(float x, float y, float z) {
  // Outside a polygon or auxiliary the call succeeds but stores nothing, not even the position.
  if (m_inputState != 2 && m_inputState != 3) return S_OK;
  m_current.position[0] = x;
  m_current.position[1] = y;
  m_current.position[2] = z;
  m_currentList.push_back(m_current);
  return S_OK;
}

HRESULT ZMeshBuilder::EmitVertex() {
  // Appends the current vertex with whatever position it last received.
  if (m_inputState == 2 || m_inputState == 3) m_currentList.push_back(m_current);
  return S_OK;
}

// --- Stream declaration ----------------------------------------------------

HRESULT ZMeshBuilder::ClearStreamDeclaration() {
  // Also re-arms Declare's one-time overflow message.
  m_declarationCount = 0;
  m_declarationOverflow = false;
  return S_OK;
}

HRESULT ZMeshBuilder::Declare(uint32_t word) {
  // Words past kMeshDeclarationCapacity are refused with E_FAIL; the error is logged only on the
  // first refusal until the declaration is cleared.
  if (m_declarationCount >= kMeshDeclarationCapacity) {
    if (!m_declarationOverflow)
      LogErrorStream() << "Mesh builder: the stream declaration holds "
                       << kMeshDeclarationCapacity << " words; the rest is dropped\n";
    m_declarationOverflow = true;
    return E_FAIL;
  }
  m_declaration[m_declarationCount++] = word;
  return S_OK;
}

HRESULT ZMeshBuilder::DeclareFloatComponent(uint32_t source) {
  // A component takes two words, the custom-value index and then the type (0 float, 1 byte, 2
  // short); the type is declared only if the index fit.
  HRESULT hr = Declare(source);
  return SUCCEEDED(hr) ? Declare(0) : hr;
}

HRESULT ZMeshBuilder::DeclareByteComponent(uint32_t source) {
  HRESULT hr = Declare(source);
  return SUCCEEDED(hr) ? Declare(1) : hr;
}

HRESULT ZMeshBuilder::DeclareShortComponent(uint32_t source) {
  HRESULT hr = Declare(source);
  return SUCCEEDED(hr) ? Declare(2) : hr;
}

// --- Tolerances ------------------------------------------------------------

HRESULT ZMeshBuilder::SetPositionTolerance(float d) {
  // Squared, because Matches compares squared distances; e.g. d = 0.01 stores 1e-4.
  g_tolerances.position = d * d;
  return S_OK;
}

HRESULT ZMeshBuilder::SetNormalTolerance(float d) {
  g_tolerances.normal = d * d;
  return S_OK;
}

HRESULT ZMeshBuilder::SetReservedTolerance(float d) {
  g_tolerances.reserved = d * d;
  return S_OK;
}

HRESULT ZMeshBuilder::SetWeightTolerance(float d) {
  // Stored unsquared because weights are compared by absolute difference.
  g_tolerances.weight = d;
  return S_OK;
}

HRESULT ZMeshBuilder::SetTexCoordTolerance(float d) {
  g_tolerances.texCoord = d * d;
  return S_OK;
}

HRESULT ZMeshBuilder::SetCustomTolerance(int32_t index, float d) {
  if (index < 0 || index >= int32_t(MeshVertex::kCustomValues)) return E_INVALIDARG;
  // Unsquared, like the weight tolerance.
  g_tolerances.custom[index] = d;
  return S_OK;
}

// --- Build -----------------------------------------------------------------

int32_t ZMeshBuilder::Build() {
  // Outputs of an earlier Build are dropped first, so outside mode 1 there are no outputs.
  m_outputs.clear();
  if (m_mode != 1) return 0;
  // Each Build classifies the polygons afresh, so a second Build without
  // Reset gives every primitive once again, not twice.
  for (auto& group : m_groups) group.clear();
  const bool fans = IsBuildFlagSet(kMeshBuilderFlagFans);
  for (uint32_t i = 0; i < m_polygons.size(); ++i) {
    const Polygon& polygon = m_polygons[i];
    bool opaque = true;
    // A polygon is opaque only when every vertex has alpha exactly 1; one translucent vertex makes
    // it transparent.
    for (const MeshVertex& v : polygon) opaque = opaque && v.color[3] == 1.0f;
    uint32_t kind = opaque ? 0 : 1;
    // Groups: 0 opaque lists, 1 transparent lists, 2 opaque fans, 3 transparent fans. With the
    // fans flag, polygons of four or more vertices become fans while triangles still go to lists;
    // polygons of two or fewer vertices are dropped.
    if (polygon.size() > 3 && fans) {
      m_groups[2 + kind].push_back(i);
    } else if (polygon.size() > 2) {
      m_groups[kind].push_back(i);
    }
  }
  // Opaque outputs come before transparent ones, and lists before fans within each.
  if (!m_groups[0].empty()) EmitTriangleList(m_groups[0], false);
  if (!m_groups[2].empty()) EmitFans(m_groups[2], false);
  if (!m_groups[1].empty()) EmitTriangleList(m_groups[1], true);
  if (!m_groups[3].empty()) EmitFans(m_groups[3], true);
  return GetOutputCount();
}

ZGeometry* ZMeshBuilder::TakeGeometry(Kind kind) {
  // The container that Reset created for this kind serves the first request; later requests,
  // including those of a second Build, get new containers.
  if (!m_geometryUsed[kind] && m_geometry[kind]) {
    m_geometryUsed[kind] = true;
    return m_geometry[kind];
  }
  switch (kind) {
    case kKindList:
      return ZuvCreateContainer<ZIndexedTriangleSet>();
    case kKindCustom:
      return ZuvCreateContainer<ZIndexedCustomTriangleSet>();
    default:
      return ZuvCreateContainer<ZIndexedTriangleFanSet>();
  }
}

// Triangulates each polygon as a fan around its first vertex: a quad v0..v3 gives (v0,v1,v2) and
// (v0,v2,v3). Indices refer to m_listPool, which this method clears only when the pool fills.
void ZMeshBuilder::EmitTriangleList(const std::vector<uint32_t>& group, bool transparent) {
  Pool& pool = *m_listPool;
  std::vector<uint16_t> indices;
  // The pool is full: what is built so far becomes an output, and the
  // group goes on in an empty pool.
  auto flush = [&] {
    if (!indices.empty()) EmitListOutput(indices, transparent);
    pool.Clear();
  };
  for (uint32_t polygonIndex : group) {
    const Polygon& p = m_polygons[polygonIndex];
    int32_t a = pool.Weld(p[0]);
    if (a < 0) {
      flush();
      // Welding into the just-cleared pool cannot fail.
      a = pool.Weld(p[0]);
    }
    int32_t b = pool.Weld(p[1]);
    if (b < 0) {
      flush();
      // a came from the old pool, so both corners are welded again.
      a = pool.Weld(p[0]);
      b = pool.Weld(p[1]);
    }
    for (size_t k = 2; k < p.size(); ++k) {
      int32_t c = pool.Weld(p[k]);
      if (c < 0) {
        flush();
        // The triangle's two earlier corners are welded into the new pool, so all three indices
        // name vertices of that pool.
        a = pool.Weld(p[0]);
        b = pool.Weld(p[k - 1]);
        c = pool.Weld(p[k]);
      }
      indices.push_back(static_cast<uint16_t>(a));
      indices.push_back(static_cast<uint16_t>(b));
      indices.push_back(static_cast<uint16_t>(c));
      // The next triangle shares the edge from v0 to this vertex.
      b = c;
    }
  }
  // Triangles since the last flush form the final output.
  if (!indices.empty()) EmitListOutput(indices, transparent);
}

// Uses the custom triangle set when the stream declaration has any words, else the standard
// triangle set; either way the vertex data is every vertex now in the list pool.
void ZMeshBuilder::EmitListOutput(std::vector<uint16_t>& indices, bool transparent) {
  const Pool& pool = *m_listPool;
  ZIndexSet* indexSet = ZuvCreateContainer<ZIndexSet>();
  const bool custom = m_declarationCount != 0;
  ZGeometry* geometry = TakeGeometry(custom ? kKindCustom : kKindList);
  // The objects that were created go to ZuvPtr locals that leave scope at return, and the indices
  // are cleared, so these triangles give no output and the caller carries on.
  if (!indexSet || !geometry) {
    LogErrorStream() << "Mesh builder: out of memory for an output\n";
    ZuvPtr<ZIndexSet> dropIndexSet(indexSet);
    ZuvPtr<ZGeometry> dropGeometry(geometry);
    indices.clear();
    return;
  }
  std::memcpy(indexSet->m_Index.Edit(static_cast<uint32_t>(indices.size())), indices.data(),
              indices.size() * sizeof(uint16_t));
  // Three indices per triangle, e.g. 12 indices give 4 primitives.
  const auto triangles = static_cast<uint32_t>(indices.size() / 3);
  if (custom) {
    auto* set = static_cast<ZIndexedCustomTriangleSet*>(geometry);
    set->SetIndexSet(indexSet);
    // The custom set carries the declared streams instead of the standard coordinate, normal,
    // texture and colour sets.
    set->SetStreamSet(MakeStreamSet(pool));
    set->SetPrimitiveCount(triangles);
  } else {
    auto* set = static_cast<ZIndexedTriangleSet*>(geometry);
    set->SetIndexSet(indexSet);
    SetStandardVertexData(set, pool);
    set->SetPrimitiveCount(triangles);
  }
  AddOutput(geometry, transparent);
  // Empties the caller's index buffer for the next output.
  indices.clear();
}

// Each polygon becomes one fan where it can; lengths holds the vertex count of each fan, in the
// order of indices. Fans always use standard vertex data, whatever the stream declaration holds.
void ZMeshBuilder::EmitFans(const std::vector<uint32_t>& group, bool transparent) {
  Pool& pool = *m_fanPool;
  std::vector<uint16_t> indices;
  std::vector<uint16_t> lengths;
  for (uint32_t polygonIndex : group) {
    const Polygon& p = m_polygons[polygonIndex];
    size_t start = indices.size();
    size_t k = 0;
    while (k < p.size()) {
      const size_t have = indices.size() - start;
      // -2 marks a fan that has reached 65535 vertices while the pool still has room; -1 from Weld
      // marks a full pool.
      int32_t index = have < kMaxFanLength ? pool.Weld(p[k]) : -2;
      if (index >= 0) {
        indices.push_back(static_cast<uint16_t>(index));
        ++k;
        continue;
      }
      // The fan cannot grow here: close what it has (when that is a fan)
      // and go on with a new fan from its first vertex. A full pool first
      // becomes an output of its own.
      if (have >= 3) {
        // A fan of three or more vertices is closed with its count.
        lengths.push_back(static_cast<uint16_t>(have));
      } else {
        // Two or fewer vertices make no triangle and are dropped.
        indices.resize(start);
      }
      // The pool is full: the closed fans become an output, and everything restarts in an empty
      // pool.
      if (index == -1) {
        if (!lengths.empty()) EmitFanOutput(indices, lengths, transparent);
        indices.clear();
        lengths.clear();
        pool.Clear();
      }
      start = indices.size();
      // The next fan begins with the first vertex and the last one taken, so the triangle (p0,
      // p[k-1], p[k]) is still produced; e.g. a fan cut at 65535 vertices p0..p65534 goes on as
      // p0, p65534, p65535. These welds find vertices already in the pool or land in the emptied
      // one.
      if (have >= 3) {
        indices.push_back(static_cast<uint16_t>(pool.Weld(p[0])));
        indices.push_back(static_cast<uint16_t>(pool.Weld(p[k - 1])));
      } else {
        // A dropped fan start happens only with a full pool, so the polygon restarts from its
        // first vertex in the emptied pool.
        k = 0;
      }
    }
    // Closes the polygon's last fan with the vertices taken since it started.
    lengths.push_back(static_cast<uint16_t>(indices.size() - start));
  }
  // Fans since the last full pool form the final output.
  if (!lengths.empty()) EmitFanOutput(indices, lengths, transparent);
}

void ZMeshBuilder::EmitFanOutput(std::vector<uint16_t>& indices, std::vector<uint16_t>& lengths,
                                 bool transparent) {
  ZIndexSet* indexSet = ZuvCreateContainer<ZIndexSet>();
  auto* set = static_cast<ZIndexedTriangleFanSet*>(TakeGeometry(kKindFans));
  // The objects that were created go to ZuvPtr locals that leave scope at return, and these fans
  // give no output.
  if (!indexSet || !set) {
    LogErrorStream() << "Mesh builder: out of memory for an output\n";
    ZuvPtr<ZIndexSet> dropIndexSet(indexSet);
    ZuvPtr<ZGeometry> dropGeometry(set);
    return;
  }
  std::memcpy(indexSet->m_Index.Edit(static_cast<uint32_t>(indices.size())), indices.data(),
              indices.size() * sizeof(uint16_t));
  set->SetIndexSet(indexSet);
  // One FanLength entry per fan, and one primitive per fan.
  std::memcpy(set->m_FanLength.Edit(static_cast<uint32_t>(lengths.size())), lengths.data(),
              lengths.size() * sizeof(uint16_t));
  set->SetPrimitiveCount(static_cast<uint32_t>(lengths.size()));
  // The vertex data is every vertex now in the fan pool.
  SetStandardVertexData(set, *m_fanPool);
  AddOutput(set, transparent);
}

// Copies every pool vertex into coordinate, normal, texture-coordinate and colour sets; only
// texture-coordinate set 0 is kept, and colours become bytes through ColorByte.
void ZMeshBuilder::SetStandardVertexData(ZGeometry* geometry, const Pool& pool) {
  auto* set = static_cast<ZGeoSet*>(geometry);
  const uint32_t n = pool.Size();
  ZCoord3fSet* coords = ZuvCreateContainer<ZCoord3fSet>();
  ZNormal3fSet* normals = ZuvCreateContainer<ZNormal3fSet>();
  ZTexCoord2fSet* texCoords = ZuvCreateContainer<ZTexCoord2fSet>();
  ZColor4ubSet* colors = ZuvCreateContainer<ZColor4ubSet>();
  // A set whose allocation failed stays null and is attached as null.
  if (coords) {
    ZVector3* out = coords->m_Coord.Edit(n);
    for (uint32_t i = 0; i < n; ++i)
      out[i] = ZVector3(pool[i].position[0], pool[i].position[1], pool[i].position[2]);
  }
  if (normals) {
    ZVector3* out = normals->m_Normal.Edit(n);
    for (uint32_t i = 0; i < n; ++i)
      out[i] = ZVector3(pool[i].normal[0], pool[i].normal[1], pool[i].normal[2]);
  }
  if (texCoords) {
    ZVector2* out = texCoords->m_TexCoord.Edit(n);
    for (uint32_t i = 0; i < n; ++i)
      out[i] = ZVector2(pool[i].texCoord[0][0], pool[i].texCoord[0][1]);
  }
  if (colors) {
    ZColor4ub* out = colors->m_Color.Edit(n);
    for (uint32_t i = 0; i < n; ++i) {
      const float* c = pool[i].color;
      out[i] = ZColor4ub(ColorByte(c[0]), ColorByte(c[1]), ColorByte(c[2]), ColorByte(c[3]));
    }
  }
  set->SetCoordSet(coords);
  set->SetNormalSet(normals);
  set->SetTexCoordSet(texCoords);
  set->SetColorSet(colors);
  // A weight set is attached only when the effective weight count is above 0.
  if (ZWeightSet* weights = MakeWeightSet(pool)) set->SetWeightSet(weights);
}

ZWeightSet* ZMeshBuilder::MakeWeightSet(const Pool& pool) const {
  // Weights are packed per vertex: with count 2, vertex i's weights sit at 2i and 2i+1.
  const uint32_t count = GetEffectiveWeightCount();
  if (count == 0) return nullptr;
  ZWeightSet* weights = ZuvCreateContainer<ZWeightSet>();
  if (!weights) return nullptr;
  weights->SetWeightCount(static_cast<uint16_t>(count));
  const uint32_t n = pool.Size();
  float* out = weights->m_Weight.Edit(n * count);
  for (uint32_t i = 0; i < n; ++i)
    std::memcpy(out + size_t{i} * count, pool[i].weights, count * sizeof(float));
  return weights;
}

// Parses the declaration as a sequence of streams and builds one system or vertex stream for each
// complete one. A component is either two words (source, type) or four words (a listed or bounds
// marker, the component FourCC, source, type). Its data is packed in declaration order without
// padding. Parsing stops at the first fault and keeps the streams finished before it.
ZStreamSet* ZMeshBuilder::MakeStreamSet(const Pool& pool) const {
  ZStreamSet* streamSet = ZuvCreateContainer<ZStreamSet>();
  if (!streamSet) return nullptr;
  struct Component {
    uint32_t source;
    uint32_t type;
    uint32_t fourCC;
    bool listed;
    bool bounds;
  };
  const uint32_t* w = m_declaration;
  const uint32_t n = m_declarationCount;
  uint32_t pos = 0;
  // True when at least the given number of words remain; pos never passes n, so n - pos does not
  // wrap.
  auto has = [&](uint32_t words) { return n - pos >= words; };
  const char* fault = nullptr;
  while (pos < n && !fault) {
    // One stream: FourCC, flags, the FVF of a vertex stream, the
    // components, the end word and the two masks.
    if (!has(2)) {
      fault = "a stream without flags";
      break;
    }
    const uint32_t fourCC = w[pos++];
    const uint32_t flags = w[pos++];
    // System streams have no FVF word.
    const bool system = (flags & kMeshStreamSystemFlag) != 0;
    uint32_t fvf = 0;
    if (!system) {
      if (!has(1)) {
        fault = "a vertex stream without its FVF";
        break;
      }
      fvf = w[pos++];
    }
    std::vector<Component> components;
    uint32_t rotationMask = 0;
    uint32_t translationMask = 0;
    bool ended = false;
    while (pos < n) {
      const uint32_t word = w[pos];
      Component c{};
      if (word == kMeshComponentsEnd) {
        if (!has(3)) {
          fault = "the masks are missing";
          break;
        }
        rotationMask = w[pos + 1];
        translationMask = w[pos + 2];
        pos += 3;
        ended = true;
        break;
      }
      if (word == kMeshComponentListed || word == kMeshComponentBounds) {
        if (!has(4)) {
          fault = "a listed component is cut short";
          break;
        }
        // A listed component also names a FourCC; the bounds marker also makes the component's
        // offset the bounds offset.
        c = Component{w[pos + 2], w[pos + 3], w[pos + 1], true, word == kMeshComponentBounds};
        pos += 4;
      } else {
        if (!has(2)) {
          fault = "a component without its type";
          break;
        }
        c = Component{w[pos], w[pos + 1], 0, false, false};
        pos += 2;
      }
      if (c.source >= MeshVertex::kCustomValues) {
        fault = "a component names a custom value above 31";
        break;
      }
      if (c.type > 2) {
        fault = "a component type other than float, byte or short";
        break;
      }
      components.push_back(c);
    }
    if (fault) break;
    if (!ended) {
      fault = "a stream without its end word";
      break;
    }

    // Each offset is the sum of the sizes of the components before it: float, byte, short give
    // offsets 0, 4, 5 and a stride of 7.
    uint32_t stride = 0;
    std::vector<uint32_t> offsets;
    for (const Component& c : components) {
      offsets.push_back(stride);
      stride += kComponentSizes[c.type];
    }
    const uint32_t vertexCount = pool.Size();
    ZDataStream* stream = system ? static_cast<ZDataStream*>(ZuvCreateContainer<ZSystemStream>())
                                 : ZuvCreateContainer<ZVertexStream>();
    // A failed allocation ends parsing without a fault message; the streams already built are
    // kept.
    if (!stream) break;
    stream->SetFourCC(fourCC);
    stream->SetFVF(fvf);
    stream->SetStride(static_cast<uint16_t>(stride));
    stream->SetVertexCount(vertexCount);
    // There is no bounds component unless one below was declared with the bounds marker; with
    // several, the last one's offset stays.
    stream->SetBoundsComponentOffset(kNoBoundsComponent);
    stream->SetComponentRotationMask(rotationMask);
    stream->SetComponentTranslationMask(translationMask);
    for (size_t i = 0; i < components.size(); ++i) {
      if (components[i].bounds) stream->SetBoundsComponentOffset(offsets[i]);
      // Only listed components are recorded by FourCC and offset; plain ones occupy bytes in the
      // data only.
      if (!components[i].listed) continue;
      stream->m_ComponentFourCC.Append(components[i].fourCC);
      stream->m_ComponentOffset.Append(static_cast<uint8_t>(offsets[i]));
    }
    uint8_t* data = stream->m_Data.Edit(vertexCount * stride);
    for (uint32_t v = 0; v < vertexCount; ++v) {
      uint8_t* slot = data + size_t{v} * stride;
      for (size_t i = 0; i < components.size(); ++i) {
        const float value = pool[v].custom[components[i].source];
        uint8_t* at = slot + offsets[i];
        // Floats are copied as their four bytes.
        if (components[i].type == 0) {
          std::memcpy(at, &value, sizeof value);
        } else {
          // Byte and short store the low 8 or 16 bits of the truncated integer, low byte first;
          // e.g. 300.0 gives byte 0x2C, or short bytes 0x2C 0x01.
          const auto bits = static_cast<uint32_t>(ZuvTruncateToInt32(value));
          at[0] = static_cast<uint8_t>(bits & 0xFF);
          if (components[i].type == 2) at[1] = static_cast<uint8_t>((bits >> 8) & 0xFF);
        }
      }
    }
    if (system) {
      streamSet->m_SystemStreams.Append(static_cast<ZSystemStream*>(stream));
    } else {
      streamSet->m_VertexStreams.Append(static_cast<ZVertexStream*>(stream));
    }
  }
  // One message names the first fault.
  if (fault)
    LogErrorStream() << "Mesh builder: the stream declaration is damaged (" << fault
                     << "); the streams before it are built\n";
  // The weight set goes on the stream set, as it does for standard outputs.
  if (ZWeightSet* weights = MakeWeightSet(pool)) streamSet->SetWeightSet(weights);
  return streamSet;
}

void ZMeshBuilder::AddOutput(ZGeometry* geometry, bool transparent) {
  // The output holds the geometry through a ZuvPtr.
  m_outputs.push_back(Output{ZuvPtr<ZGeometry>(geometry), transparent});
  // Standard outputs keep their normals and colours only when asked to.
  if (geometry->GetClass()->IsKindOf(&ZGeoSet::c_class)) {
    auto* set = static_cast<ZGeoSet*>(geometry);
    // The sets are built first and removed here, so the options change only what the output keeps.
    if (!IsOptionEnabled(kMeshBuilderOptionNormals)) set->SetNormalSet(nullptr);
    if (!IsOptionEnabled(kMeshBuilderOptionColors)) set->SetColorSet(nullptr);
  }
}
