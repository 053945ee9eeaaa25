/*
 * Parses a text scene into a graph set whose one entry is the geometry graph. Load reads header
 * lines one by one; a MATERIAL_LIST line hands over to the material parser, a HIERARCHY_LIST line
 * to the node parser that builds groups and their transforms, and each OBJECT_START line to the
 * object parser, which feeds vertex data into a mesh builder and hangs the built shapes under the
 * node the object names. Each parser pushes a state and reads its own lines through NextLine, so
 * an object block must follow the hierarchy that defines its node. Any parse error throws
 * RTGException, which Load catches, logs and turns into E_FAIL after resetting the per-file state.
 */
#include "ZRtgLoader.h"

#include <locale.h>
#include <strings.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "IZResourceManager.h"
#include "ZAttribute.h"
#include "ZExternalReference.h"
#include "ZImage.h"
#include "ZMatrix.h"
#include "ZMeshBuilder.h"
#include "ZNode.h"
#include "ZScnUnit.h"
#include "ZShape.h"
#include "ZSimpleShader.h"
#include "ZTextureStage.h"
#include "ZuvLog.h"
#include "ZuvResourceManagerAccess.h"

ZUV_IMPLEMENT_CLASS(ZRtgLoader, ZRtgLoader, CLSID_ZRtgLoader, g_ZScnUnit, kComponentCategoryClass,
                    nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZRtgLoader)
  ZUV_INTERFACE_ENTRY(IZRtgLoader)
  ZUV_INTERFACE_ENTRY_IID(IID_IZRtgLoaderAlternate, IZRtgLoader)
ZUV_END_INTERFACE_MAP()

namespace {

// Degrees to radians and bytes to unit colours, as 32-bit floats.
constexpr float kDegreesToRadians = 0.017453292f;
// 255 gives about 1.0 and 128 about 0.502.
constexpr float kByteToUnit = 0.003921569f;

struct FlagKeyword {
  const char* keyword;
  const char* label;
};
// In the order of the loader's header flags.
constexpr FlagKeyword kFlagKeywords[] = {
    {"OUTPUT_VERT_NORMS", "Output vertex normals: "},
    {"OUTPUT_VERT_COLORS", "Output vertex colors: "},
    {"OUTPUT_TEX_COORDS", "Output texture coords: "},
    {"OUTPUT_POLY_NORMS", "Output polygon normals: "},
    {"OUTPUT_HIERARCHY", "Output hierarchy: "},
    {"OUTPUT_LOCAL", "Output local: "},
    {"SHOW_INDEX_COUNTERS", "Show index counters: "},
    {"OUTPUT_MATERIALS", "Output materials: "},
    {"OUTPUT_ANIMATION", "Output animation: "},
    {"OUTPUT_ALL_NODES", "Output all nodes: "},
    {"OUTPUT_DECOMP", "Output decomposed: "},
    {"OUTPUT_DEGREES", "Output degrees: "},
};

// An exact, case-sensitive match: keywords must be written as listed, unlike flag values.
bool Is(const char* token, const char* keyword) { return std::strcmp(token, keyword) == 0; }

// off, false and 0 in any letter case are false; anything else is true.
bool FlagValue(const char* value) {
  // "OFF" and "False" are false, while "no" and "00" are true.
  return strcasecmp(value, "off") != 0 && strcasecmp(value, "false") != 0 &&
         std::strcmp(value, "0") != 0;
}

// Whether a token starts as an integer does (a digit after an optional
// sign): such a line goes on a colour block.
bool StartsNumber(const char* token) {
  // "-5" and "+12" start numbers, "x" and ".5" do not.
  if (*token == '+' || *token == '-') ++token;
  return *token >= '0' && *token <= '9';
}

bool EndsWith(const char* text, const char* ending) {
  const size_t length = std::strlen(text);
  const size_t n = std::strlen(ending);
  // Compares bytes exactly, so the ending is case-sensitive.
  return length >= n && std::memcmp(text + length - n, ending, n) == 0;
}

// The C locale, so that "1.5" reads as 1.5 whatever LC_NUMERIC says.
locale_t CLocale() {
  // Made once on first use; when newlocale fails the locale is null and ReadReal falls back to
  // strtof in the current locale.
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return c_locale;
}

// A new container of class T, held.
template <class T>
ZuvPtr<T> New() {
  ZuvPtr<T> made = ZuvCreateContainer<T>();
  // A failed creation becomes bad_alloc, which Load turns into E_OUTOFMEMORY.
  if (!made) throw std::bad_alloc();
  return made;
}

}  // namespace

// What an object block collects before its shapes are built.
struct ZRtgLoader::Object {
  // The interior node the object block names; the four counts come from the OBJECT_START line and
  // size the three arrays.
  ZInteriorNode* node = nullptr;
  int32_t vertexCount = 0;
  int32_t normalCount = 0;
  int32_t texCoordCount = 0;
  int32_t polygonCount = 0;
  std::vector<float> positions;  // x, y, z
  std::vector<float> normals;    // x, y, z
  std::vector<float> texCoords;  // u, v
  std::vector<ZColor4f> colors;
  ZuvPtr<IZMeshBuilder> builder;
  // The index into colors of the next polygon corner, restarted at each POLYGON section.
  uint64_t cornerCounter = 0;
};

ZRtgLoader::RTGException::RTGException(int32_t line, const char* message)
    : m_line(line), m_file("RTG File"), m_message(message) {
  std::snprintf(m_text, sizeof m_text, "%s(%d) : Exception: %s\n", m_file, m_line, m_message);
}

// Identity values: a node block that changes none of translation, rotation and scale gets no
// transform core.
ZRtgLoader::Transform::Transform()
    : matrix(ZMatrix43::Identity),
      translation(0, 0, 0),
      rotation(0, 0, 0),
      scale(1, 1, 1),
      rotatePivot(0, 0, 0),
      scalePivot(0, 0, 0) {}

ZRtgLoader::ZRtgLoader() = default;
ZRtgLoader::~ZRtgLoader() = default;

HRESULT ZRtgLoader::SetKeepTexturePaths(bool keep) {
  m_keepTexturePaths = keep;
  return S_OK;
}

HRESULT ZRtgLoader::SetUseTextureImages(bool use) {
  m_useTextureImages = use;
  return S_OK;
}

// The graph set is new for every call, while the search action is kept between calls. The reader
// starts at the stream's current position.
HRESULT ZRtgLoader::Load(IZStream* data, IZStorage*, IZGraphSet** out) {
  if (out) *out = nullptr;
  if (!data || !out) return E_INVALIDARG;

  m_zuvmo = ZuvGetZuvmo();
  if (!m_zuvmo) return E_FAIL;
  m_result.Release();
  if (FAILED(m_zuvmo->CreateInstance(CLSID_ZGraphSet, IID_IZGraphSet,
                                     reinterpret_cast<void**>(&m_result))))
    return E_FAIL;
  if (!m_search &&
      FAILED(m_zuvmo->CreateInstance(CLSID_ZSearchAction, IID_IZSearchAction,
                                     reinterpret_cast<void**>(&m_search))))
    return E_FAIL;
  m_stream = data;
  HRESULT hr = m_reader.Open(data);
  if (FAILED(hr)) {
    m_result.Release();
    return hr;
  }

  try {
    Reset();
    // Made once per load and appended to every translucent shader of the file, so all of them
    // share these attributes.
    m_alphaBlend = New<ZBlendModeGL>();
    m_alphaBlend->SetSourceFactor(kBlendFactorSrcAlpha);
    m_alphaBlend->SetDestFactor(kBlendFactorOneMinusSrcAlpha);
    m_additiveBlend = New<ZBlendModeGL>();
    m_additiveBlend->SetSourceFactor(kBlendFactorOne);
    m_additiveBlend->SetDestFactor(kBlendFactorOne);
    m_depthWriteOff = New<ZZBufferWriteEnable>();
    m_depthWriteOff->SetEnable(false);

    // The header state stays at the bottom of the stack: NextLine accepts the end of the file only
    // while it is on top, so a file that ends inside any block fails.
    PushState(kStateHeader);
    while (NextLine()) ParseHeaderLine();
    if (!m_root) Fail("No hierarchy");
    const ZString name("geometry");
    m_result->Add(&kGraphSetKindGeometryGraph, m_root, &name);
  } catch (const RTGException& error) {
    LogErrorStream() << error.m_text;
    hr = E_FAIL;
  } catch (const std::bad_alloc&) {
    LogErrorStream() << "RTG File(" << m_reader.GetLineNumber() << ") : Out of memory\n";
    hr = E_OUTOFMEMORY;
  }
  // Closed on both paths, which releases the stream.
  m_reader.Close();
  if (FAILED(hr)) {
    // Nothing of a failed load is kept.
    Reset();
    m_result.Release();
    return hr;
  }
  *out = m_result;
  // The loader keeps its own reference in m_result; the one added here is the caller's.
  m_result->AddRef();
  return S_OK;
}

void ZRtgLoader::Reset() {
  // Clears the per-file state so that flags, materials and nodes of one file never reach the next;
  // the search action and the blend attributes are not touched.
  m_states.clear();
  for (bool& flag : m_flags) flag = false;
  m_objectCount = 0;
  m_materialCount = 0;
  m_materials.clear();
  m_currentMaterial = -1;
  m_defaultMaterial = Material();
  m_root.Release();
  m_nodeStack.clear();
  m_levelOffset = 0;
  m_transforms.clear();
}

void ZRtgLoader::Fail(const char* message) const {
  // Never returns, so callers go on as if the value they checked were valid.
  throw RTGException(m_reader.GetLineNumber(), message);
}

bool ZRtgLoader::NextLine() {
  // Lines without tokens are skipped, though the reader still counts them for the line number.
  while (m_reader.Next())
    if (m_reader.GetTokenCount() > 0) return true;
  if (m_states.back() != kStateHeader) Fail("Unexpected end of file");
  return false;
}

const char* ZRtgLoader::Token(size_t i) const {
  const char* token = m_reader.GetToken(i);
  // Throws rather than returning null, so every caller may dereference the token.
  if (!token) Fail("Missing value");
  return token;
}

ZVector3 ZRtgLoader::Vector(size_t first) const {
  return ZVector3(Real(first), Real(first + 1), Real(first + 2));
}

void ZRtgLoader::CheckSize(int64_t entries) const {
  // Each entry is taken to need at least two bytes of what is left of the file, which bounds every
  // allocation by the file size: with 1000 bytes left, 500 passes and 501 fails.
  if (entries < 0 || static_cast<uint64_t>(entries) > m_reader.GetBytesLeft() / 2)
    Fail("Count too large");
}

int32_t ZRtgLoader::ReadInteger(const char* text) {
  // As atol does, but held to 32 bits.
  const long long value = std::strtoll(text, nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

float ZRtgLoader::ReadReal(const char* text) {
  // As atof does, in the C locale.
  const locale_t c = CLocale();
  // A token that is no number reads as 0.
  return c ? strtof_l(text, nullptr, c) : std::strtof(text, nullptr);
}

void ZRtgLoader::ParseHeaderLine() {
  const char* keyword = Token(0);
  // Flag keywords are tried first; a flag without a value fails with "Missing value".
  for (int flag = 0; flag < kFlagCount; ++flag) {
    if (!Is(keyword, kFlagKeywords[flag].keyword)) continue;
    const char* value = Token(1);
    m_flags[flag] = FlagValue(value);
    LogInfoStream() << kFlagKeywords[flag].label << value << "\n";
    return;
  }
  // Every token a log line needs is taken before the line starts, so that
  // a missing one leaves no line half written.
  if (Is(keyword, "HEADER_TITLE")) {
    const char* title = Token(1);
    LogInfoStream() << "Header title: " << title << "\n";
  } else if (Is(keyword, "HEADER_VERSION")) {
    const char* version = Token(1);
    LogInfoStream() << "Header version: " << version << "\n";
  } else if (Is(keyword, "NUMBER_OF_OBJECTS")) {
    m_objectCount = Integer(1);
    LogInfoStream() << "Number of objects: " << m_objectCount << "\n";
  } else if (Is(keyword, "MATERIAL_LIST")) {
    m_materialCount = Integer(1);
    ParseMaterials();
  } else if (Is(keyword, "HIERARCHY_LIST")) {
    ParseHierarchy();
  } else if (Is(keyword, "OBJECT_START")) {
    ParseObject();
  } else {
    // Any other header keyword ends the load.
    Fail("Parse error");
  }
}

// ---- Hierarchy --------------------------------------------------------

void ZRtgLoader::ParseHierarchy() {
  // The second token must start with 'H'; the third gives the node count.
  if (Token(1)[0] != 'H') Fail("Hierarchy parse error.");
  const int32_t count = Integer(2);
  PushState(kStateHierarchyList);
  // With more than one node, a group named "root" is made at depth 0 and every level of the file
  // moves one down: with a count of 3, a node at level 0 lands at depth 1 under "root".
  if (count > 1) {
    MakeNode(0, "root", true);
    m_levelOffset = 1;
  }
  // The first node of the list is at level 0; each one after it at most
  // one level deeper than the one before.
  int32_t previous = -1;
  for (;;) {
    NextLine();
    if (Is(Token(0), "END_HIERARCHY_LIST")) break;
    const int32_t level = Integer(0);
    // 'G' or not only changes the log line: MakeNode makes every listed node a ZGroup.
    const bool group = Token(1)[0] == 'G';
    const ZString name(Token(2));
    if (level < 0 || level > previous + 1) Fail("Bad node level");
    ZGroup* made = MakeNode(level, name, group);
    previous = level;
    ParseNodeBlock(made);
  }
  PopState();
}

ZGroup* ZRtgLoader::MakeNode(int32_t level, const char* name, bool group) {
  ZuvPtr<ZGroup> made = New<ZGroup>();
  made->SetName(ZString(name));
  // Resizing the stack to depth + 1 drops every entry deeper than the new node, so a later node
  // one level deeper becomes its child, not the child of an earlier deeper node.
  size_t depth = static_cast<size_t>(level) + static_cast<size_t>(m_levelOffset);
  m_nodeStack.resize(depth + 1, nullptr);
  if (depth > 0) {
    ZNode* parent = m_nodeStack[depth - 1];
    // A missing parent fails rather than being dereferenced.
    if (!parent) Fail("Bad node level");
    static_cast<ZInteriorNode*>(parent)->m_Children.Append(made);
  } else if (!m_root) {
    m_root = made.Get();
  } else {
    // A second top-level node: an interior node above the old root and the
    // new node takes depth 0, and every level moves one down.
    ZuvPtr<ZInteriorNode> top = New<ZInteriorNode>();
    top->m_Children.Append(m_root);
    top->m_Children.Append(made);
    m_root = top.Get();
    m_nodeStack.insert(m_nodeStack.begin(), top.Get());
    m_levelOffset = 1;
    depth = 1;
  }
  m_nodeStack[depth] = made;
  // Each node starts from the identity record, which ParseNodeBlock then fills.
  m_transforms[made] = Transform();
  LogInfoStream() << "Created node '" << name << "' (" << (group ? "G" : "P")
                  << ", level = " << level << ")\n";
  return made;
}

void ZRtgLoader::ParseNodeBlock(ZGroup* group) {
  Transform& record = m_transforms[group];
  // The block has no end keyword of its own: it ends at the line that closes it, "ltm3:" with the
  // decomposed flag on, else "rPiv:". Lines before it may come in any order.
  const char* last = m_flags[kFlagDecomposed] ? "ltm3:" : "rPiv:";
  PushState(kStateNodeBlock);
  for (;;) {
    NextLine();
    const char* keyword = Token(0);
    if (Is(keyword, "tran:")) {
      record.translation = Vector(1);
    } else if (Is(keyword, "rot:")) {
      // 90 degrees gives about 1.5708.
      record.rotation = Vector(1) * kDegreesToRadians;
    } else if (Is(keyword, "scal:")) {
      record.scale = Vector(1);
    } else if (Is(keyword, "rPiv:")) {
      record.rotatePivot = Vector(1);
    } else if (Is(keyword, "sPiv:")) {
      record.scalePivot = Vector(1);
    } else if (std::strncmp(keyword, "ltm", 3) == 0) {
      // "ltm0:" to "ltm3:" write matrix rows 0 to 3; any other fourth character fails.
      const char digit = keyword[3];
      if (digit < '0' || digit > '3') Fail("Bad matrix row");
      const ZVector3 row = Vector(1);
      float* to = record.matrix[digit - '0'];
      to[0] = row.x;
      to[1] = row.y;
      to[2] = row.z;
    }
    // Any other keyword (the pivot offsets among them) changes nothing.
    if (Is(keyword, last)) break;
  }
  PopState();

  // A node with identity translation, rotation and scale gets no core, whatever its matrix and
  // pivots say.
  const bool still = record.translation.x == 0 && record.translation.y == 0 &&
                     record.translation.z == 0 && record.rotation.x == 0 &&
                     record.rotation.y == 0 && record.rotation.z == 0 && record.scale.x == 1 &&
                     record.scale.y == 1 && record.scale.z == 1;
  if (still) return;
  ZuvPtr<ZTransform> core;
  // The pivot is stored relative to the translation: tran (1, 0, 0) with rPiv (1, 2, 0) gives a
  // pivot of (0, 2, 0). Equal points need no pivot transform.
  if (record.rotatePivot == record.translation) {
    core = New<ZTransform>();
  } else {
    ZuvPtr<ZPivotTransform> pivot = New<ZPivotTransform>();
    pivot->SetRotatePivot(record.rotatePivot - record.translation);
    core = pivot.Get();
  }
  core->SetMatrix(record.matrix);
  core->SetTranslate(record.translation);
  core->SetRotate(record.rotation);
  core->SetScale(record.scale);
  core->SetMatrixOutOfDate(1);
  group->SetCore(core);
}

// ---- Materials --------------------------------------------------------

void ZRtgLoader::ParseMaterials() {
  PushState(kStateMaterialList);
  for (;;) {
    NextLine();
    const char* keyword = Token(0);
    // TEXTURE_NAME below is only logged.
    if (Is(keyword, "END_MATERIAL_LIST")) break;
    if (Is(keyword, "MATERIAL")) {
      SelectMaterial(Integer(1));
      continue;
    }
    if (Is(keyword, "TEXTURE_NAME")) {
      const char* name = Token(1);
      LogInfoStream() << "Texture name = '" << name << "'\n";
      continue;
    }
    static const char* const kProperties[] = {"NAME",         "AMBIENT",  "DIFFUSE",
                                              "SPECULAR",     "EMMISION", "SHININESS",
                                              "TRANSPARENCY", "FILENAME", "TEXTURE_FILENAME"};
    bool known = false;
    // The keyword is checked before the current material is taken, so an unknown line reports a
    // parse error rather than a missing material.
    for (const char* property : kProperties) known = known || Is(keyword, property);
    if (!known) Fail("Parse error!");

    // Any property before the first MATERIAL line fails here.
    Material& record = CurrentMaterial();
    if (Is(keyword, "NAME")) {
      record.name = Token(1);
      LogInfoStream() << "Material name = '" << record.name << "'\n";
    } else if (Is(keyword, "SHININESS")) {
      record.material->SetPower(Real(1));
    } else if (Is(keyword, "TRANSPARENCY")) {
      // TRANSPARENCY 0.25 gives an opacity of 0.75.
      record.opacity = 1.0f - Real(1);
    } else if (Is(keyword, "FILENAME")) {
      // The line must read FILENAME color file followed by the path.
      if (!Is(Token(1), "color")) Fail("Parse error! Expected 'color'.");
      if (!Is(Token(2), "file")) Fail("Parse error! Expected 'file'.");
      SetTexturePath(record, Token(3));
    } else if (Is(keyword, "TEXTURE_FILENAME")) {
      SetTexturePath(record, Token(1));
    } else {
      // The keywords left, AMBIENT, DIFFUSE, SPECULAR and EMMISION, take three components with
      // alpha 1.
      const ZVector3 rgb = Vector(1);
      const ZColor4f color(rgb.x, rgb.y, rgb.z, 1.0f);
      if (Is(keyword, "AMBIENT"))
        record.material->SetAmbient(color);
      else if (Is(keyword, "DIFFUSE"))
        record.material->SetDiffuse(color);
      else if (Is(keyword, "SPECULAR"))
        record.material->SetSpecular(color);
      else
        record.material->SetEmissive(color);
    }
  }
  PopState();
}

ZRtgLoader::Material& ZRtgLoader::SelectMaterial(int32_t number) {
  if (number < 0) Fail("Bad material number");
  // A number past the end grows the list to number + 1, each new slot with a fresh material:
  // MATERIAL 3 on an empty list makes four records, 0 to 2 unnamed. CheckSize bounds the growth by
  // the bytes left.
  if (static_cast<size_t>(number) >= m_materials.size()) {
    CheckSize(number);
    const size_t first = m_materials.size();
    m_materials.resize(static_cast<size_t>(number) + 1);
    for (size_t i = first; i < m_materials.size(); ++i) m_materials[i].material = New<ZMaterial>();
  }
  m_currentMaterial = number;
  return m_materials[static_cast<size_t>(number)];
}

ZRtgLoader::Material& ZRtgLoader::CurrentMaterial() {
  // -1 means no MATERIAL line has been read since Reset.
  if (m_currentMaterial < 0) Fail("No current material");
  return m_materials[static_cast<size_t>(m_currentMaterial)];
}

void ZRtgLoader::SetTexturePath(Material& record, const char* path) {
  LogInfoStream() << "Texture file name = '" << path << "'\n";
  const char* name = path;
  // Directories are stripped unless paths are kept: "maps\wood.tga" and "maps/wood.tga" both
  // become "wood.tga", and that name is what the manager loads and what the reference records.
  if (!m_keepTexturePaths)
    for (const char* at = path; *at; ++at)
      if (*at == '/' || *at == '\\') name = at + 1;

  ZuvPtr<IZResourceManager> resources;
  resources.Attach(ZuvGetResourceManager());
  ZuvPtr<ZImage> image;
  if (resources) {
    ZImage* loaded = nullptr;
    // The manager answers from its tables or loads by extension; a failure leaves loaded null,
    // which is only logged.
    resources->LoadImage(name, &loaded);
    image.Attach(loaded);
  }
  if (!image) LogInfoStream() << "Unable to find texture - '" << name << "'\n";

  ZuvPtr<ZOglTextureMap> map = New<ZOglTextureMap>();
  map->SetEnable(true);
  map->SetBlend(kOglBlendModulate);
  record.textureMap = map;
  // Only with m_useTextureImages does a loaded image go into the map; otherwise the map holds a
  // reference carrying the name even when the image loaded, and the image is let go at the end of
  // this call.
  if (m_useTextureImages && image) {
    map->SetTexture(image);
  } else {
    // The texture field takes any container: the reference stands in for
    // the image until the resolve-references action loads it.
    ZuvPtr<ZExternalReference> reference = New<ZExternalReference>();
    reference->SetResourceName(ZString(name));
    map->SetTexture(static_cast<ZImage*>(static_cast<ZContainer*>(reference.Get())));
  }
}

// ---- Objects ----------------------------------------------------------

void ZRtgLoader::ParseObject() {
  Object object;
  const ZString name(Token(1));
  // Counts come from tokens after the name whose first letter picks the field, as in "OBJECT_START
  // Box v8 n8 p6"; other tokens are ignored and absent counts stay 0.
  for (size_t i = 2; i < m_reader.GetTokenCount(); ++i) {
    const char* token = m_reader.GetToken(i);
    switch (token[0]) {
      case 'v': object.vertexCount = ReadInteger(token + 1); break;
      case 'n': object.normalCount = ReadInteger(token + 1); break;
      case 't': object.texCoordCount = ReadInteger(token + 1); break;
      case 'p': object.polygonCount = ReadInteger(token + 1); break;
      default: break;
    }
  }
  LogInfoStream() << "ParseObject " << name << "  " << object.vertexCount << "  "
                  << object.normalCount << "  " << object.texCoordCount << "  "
                  << object.polygonCount << "\n";
  for (int32_t count : {object.vertexCount, object.normalCount, object.texCoordCount,
                        object.polygonCount}) {
    if (count < 0) Fail("Bad count");
    CheckSize(count);
  }

  ZNode* found = nullptr;
  // The node is looked up by name from the root, so the hierarchy must come first; a missing node,
  // or one that is not an interior node, fails.
  if (m_root && SUCCEEDED(m_search->SetName(name)) && m_search->Apply(m_root) == S_OK)
    found = m_search->GetResult();
  if (!found || !found->GetClass()->IsKindOf(&ZInteriorNode::c_class))
    Fail("Parse error : no such node name");
  object.node = static_cast<ZInteriorNode*>(found);

  // Zero-filled, so an entry a section leaves out reads as zeros.
  object.positions.assign(static_cast<size_t>(object.vertexCount) * 3, 0.0f);
  object.normals.assign(static_cast<size_t>(object.normalCount) * 3, 0.0f);
  object.texCoords.assign(static_cast<size_t>(object.texCoordCount) * 2, 0.0f);

  if (FAILED(m_zuvmo->CreateInstance(CLSID_ZMeshBuilder, IID_IZMeshBuilder,
                                     reinterpret_cast<void**>(&object.builder))))
    throw std::bad_alloc();
  IZMeshBuilder* builder = object.builder;
  // Every output a triangle list, welded within a thousandth and 1/512 of
  // a texel coordinate, keeping normals (when the file has them) and
  // colours.
  builder->ClearBuildFlag(1);
  builder->ClearBuildFlag(2);
  builder->SetMode(1);
  builder->SetPositionTolerance(0.001f);
  builder->SetTexCoordTolerance(1.0f / 512.0f);
  builder->EnableOption(3);
  if (m_flags[kFlagVertexNormals]) builder->EnableOption(1);
  builder->EnableOption(2);

  PushState(kStateObjectBlock);
  bool handedBack = false;  // a colour block ended at a line of this state
  for (;;) {
    // After a colour block the line that ended it is already current and is parsed here without
    // reading another.
    if (!handedBack) NextLine();
    handedBack = false;
    const char* keyword = Token(0);
    if (Is(keyword, "OBJECT_END")) break;
    if (Is(keyword, "USES_MATERIAL")) {
      // The material selected last before OBJECT_END shades the whole object in FinishObject,
      // while each polygon takes its opacity from the material current when it is read.
      SelectMaterial(Integer(1));
    } else if (Is(keyword, "VERTEX")) {
      ReadSection(kStateVertices, object.vertexCount, object.positions, 3);
    } else if (Is(keyword, "NORMAL")) {
      ReadSection(kStateNormals, object.normalCount, object.normals, 3);
    } else if (Is(keyword, "TEXCOORD")) {
      ReadSection(kStateTexCoords, object.texCoordCount, object.texCoords, 2);
    } else if (Is(keyword, "COLOR")) {
      ReadColors(object);
      handedBack = true;
    } else if (Is(keyword, "POLYGON")) {
      object.cornerCounter = 0;
      PushState(kStatePolygons);
      // Exactly polygonCount lines follow POLYGON, one polygon each.
      for (int32_t i = 0; i < object.polygonCount; ++i) {
        NextLine();
        ReadPolygon(object);
      }
      PopState();
    } else {
      Fail("Parse error");
    }
  }
  PopState();
  FinishObject(object);
}

void ZRtgLoader::ReadSection(ParseState state, int32_t count, std::vector<float>& values,
                             size_t width) {
  PushState(state);
  for (int32_t i = 0; i < count; ++i) {
    NextLine();
    // Each of the count lines starts with its entry index, in any order; a repeated index
    // overwrites, and one never given stays zero.
    const int32_t index = Integer(0);
    if (index < 0 || index >= count) Fail("Index out of range");
    for (size_t c = 0; c < width; ++c) values[static_cast<size_t>(index) * width + c] = Real(1 + c);
  }
  PopState();
}

void ZRtgLoader::ReadColors(Object& object) {
  PushState(kStateColors);
  for (;;) {
    NextLine();
    // The block has no count: it ends at the first line whose first token is no number, which
    // stays current for ParseObject.
    if (!StartsNumber(Token(0))) break;
    const int32_t index = Integer(0);
    if (index < 0) Fail("Index out of range");
    CheckSize(index);
    // Components are bytes scaled to units: 255 0 0 128 gives red at about half alpha.
    const ZColor4f color(static_cast<float>(Integer(1)) * kByteToUnit,
                         static_cast<float>(Integer(2)) * kByteToUnit,
                         static_cast<float>(Integer(3)) * kByteToUnit,
                         static_cast<float>(Integer(4)) * kByteToUnit);
    object.colors.resize(static_cast<size_t>(index) + 1);
    object.colors[static_cast<size_t>(index)] = color;
  }
  PopState();
}

void ZRtgLoader::ReadPolygon(Object& object) {
  // Vertex, normal and texture-coordinate indices.
  std::vector<int32_t> lists[3];
  int list = -1;
  // After the first token, a token starting with v, n or t switches the list, and every other
  // token is an index for the current list. "P v 0 1 2 t 4 5 6" gives three corners with texture
  // coordinates and no normals; an index before any letter fails.
  for (size_t i = 1; i < m_reader.GetTokenCount(); ++i) {
    const char* token = m_reader.GetToken(i);
    if (token[0] == 'v') {
      list = 0;
    } else if (token[0] == 'n') {
      list = 1;
    } else if (token[0] == 't') {
      list = 2;
    } else {
      if (list < 0) Fail("Parse error");
      lists[list].push_back(ReadInteger(token));
    }
  }
  const size_t corners = lists[0].size();
  // Normal and texture lists are optional but, when present, give one index per corner.
  if ((!lists[1].empty() && lists[1].size() != corners) ||
      (!lists[2].empty() && lists[2].size() != corners))
    Fail("Vertex count mismatch!");
  const size_t limits[3] = {object.positions.size() / 3, object.normals.size() / 3,
                            object.texCoords.size() / 2};
  // Every index is checked against the array sizes before any is used to read.
  for (int l = 0; l < 3; ++l)
    for (int32_t index : lists[l])
      if (index < 0 || static_cast<size_t>(index) >= limits[l]) Fail("Index out of range");

  const float opacity =
      m_currentMaterial >= 0 ? m_materials[static_cast<size_t>(m_currentMaterial)].opacity : 1.0f;
  // A corner past the colour array is opaque white.
  auto cornerColor = [&](size_t j) {
    const uint64_t at = object.cornerCounter + j;
    return at < object.colors.size() ? object.colors[at] : ZColor4f(1, 1, 1, 1);
  };
  // Nearly opaque polygons whose corners all have (almost) no alpha are
  // drawn white and opaque.
  bool whiteLit = opacity > 0.98f;
  for (size_t j = 0; j < corners && whiteLit; ++j) whiteLit = cornerColor(j).a <= 0.01f;

  IZMeshBuilder* builder = object.builder;
  builder->BeginPolygon();
  for (size_t j = 0; j < corners; ++j) {
    // Normals go to the builder only with the vertex-normals flag; a polygon without normal
    // indices then gets a zero normal.
    if (m_flags[kFlagVertexNormals]) {
      if (lists[1].empty()) {
        builder->SetNormal(0, 0, 0);
      } else {
        const float* n = &object.normals[static_cast<size_t>(lists[1][j]) * 3];
        builder->SetNormal(n[0], n[1], n[2]);
      }
    }
    ZColor4f color(1, 1, 1, 1);
    if (!whiteLit) {
      color = cornerColor(j);
      // The material's opacity scales the corner alpha: byte 255 with opacity 0.5 gives 0.5.
      color.a *= opacity;
    }
    if (lists[2].empty()) {
      builder->SetTexCoord(0, 0, 0);
    } else {
      const float* uv = &object.texCoords[static_cast<size_t>(lists[2][j]) * 2];
      builder->SetTexCoord(uv[0], uv[1], 0);
    }
    builder->SetColor(color.r, color.g, color.b, color.a);
    const float* p = &object.positions[static_cast<size_t>(lists[0][j]) * 3];
    builder->Vertex(p[0], p[1], p[2]);
  }
  builder->EndPolygon();
  // Colours run on across the polygons of a section: the next polygon's first corner takes the
  // colour after this one's last.
  object.cornerCounter += corners;
}

void ZRtgLoader::FinishObject(Object& object) {
  // Made only when no MATERIAL was ever selected, and kept for later objects of the file.
  if (m_currentMaterial < 0 && !m_defaultMaterial.material)
    m_defaultMaterial.material = New<ZMaterial>();
  Material& material = m_currentMaterial >= 0
                           ? m_materials[static_cast<size_t>(m_currentMaterial)]
                           : m_defaultMaterial;

  ZuvPtr<ZSimpleShader> shader = New<ZSimpleShader>();
  shader->SetName(material.name);
  const int32_t outputs = object.builder->Build();
  // An object that builds nothing adds no shapes, and the shader made above goes with it.
  if (outputs <= 0) return;

  if (material.textureMap) shader->m_TextureStages.Append(material.textureMap.Get());
  // A material of opacity other than 1 gets a blend and turns depth writes off. The additive blend
  // is chosen when the texture name or the material name ends as tested, case-sensitively; else
  // the alpha blend.
  if (material.opacity != 1.0f) {
    const char* textureName = "";
    if (material.textureMap && material.textureMap->GetTexture()) {
      ZContainer* texture = material.textureMap->GetTexture();
      // The texture may be a reference placed by SetTexturePath or an image, whose name is used
      // instead.
      if (texture->GetClass()->IsKindOf(&ZExternalReference::c_class))
        textureName = static_cast<ZExternalReference*>(texture)->GetResourceName();
      else if (texture->GetClass()->IsKindOf(&ZImage::c_class))
        textureName = static_cast<ZImage*>(texture)->GetName();
    }
    const bool additive =
        EndsWith(textureName, "Sgpneon128.tif") || EndsWith(material.name, "TubeFloor");
    shader->m_Attributes.Append(additive ? m_additiveBlend.Get() : m_alphaBlend.Get());
    shader->m_Attributes.Append(m_depthWriteOff.Get());
    if (material.textureMap) {
      // This changes the material's own texture map, which every object of that material shares.
      material.textureMap->SetBlend(kOglBlendModulate);
      material.textureMap->SetBlendColor(ZColor4f(1, 1, 1, 1));
    }
  }
  // Every builder output becomes a shape with the same shader under the object's node.
  for (int32_t k = 0; k < outputs; ++k) {
    ZuvPtr<ZShape> shape = New<ZShape>();
    shape->SetGeometry(object.builder->GetOutput(k, nullptr));
    shape->SetShader(shader);
    object.node->m_Children.Append(shape.Get());
  }
}
