// ZRtgLoader: the text scene loader. An RTG file is a line-oriented text
// export of a modelled scene: header flags, a material list, a node
// hierarchy with transforms, and polygon objects. The loader builds one
// ZGroup per hierarchy node (below a group named "root" when the list holds
// more than one node), with a ZTransform or ZPivotTransform core where the
// node has a transform, and under the node of each object one ZShape per
// mesh that the mesh builder makes, all shapes of an object sharing one
// ZSimpleShader made from the object's material. The result is a ZGraphSet
// holding the root under kGraphSetKindGeometryGraph and the name
// "geometry". Textures named by the materials are fetched through the
// resource manager, so that they are shared with the rest of the images;
// the texture maps hold ZExternalReferences to them, resolved later by the
// resolve-references action.
//
// The resource manager's request handler makes a fresh loader for every
// "rtg" uri. A loader serves one load at a time on its caller's thread.
//
// Files come from outside, so every malformed file fails cleanly: Load
// returns E_FAIL, leaves *out null and writes "RTG File(N) : Exception: "
// and the message, N the line, on the error channel. Nothing of a failed
// load is kept but the images fetched before the error, which stay in the
// resource manager's table until its Collect.
//
// Changes from the format's first reader, each mending a fault of it:
//  - Parse errors end in E_FAIL at Load: the exception that carries them
//    never leaves the loader (it would have ended the program).
//  - Lines of any length are read whole, rather than cut into 255-byte
//    lines that turned the tail of a long polygon line into a bogus one.
//  - The end of the file inside a list or block is the error "Unexpected
//    end of file" (the readers read on for ever).
//  - A flag is false for off, false and 0 in any letter case ("OFF" and
//    "0" were true); a flag or keyword lacking a value it needs is "Missing
//    value" (a null text went to the number readers).
//  - Numbers are read as in the C locale whatever the process's locale.
//  - Node levels, ltm row digits, vertex, normal, texture-coordinate and
//    colour indices, polygon indices and material numbers are checked
//    against what exists, and no count may ask for more entries than the
//    rest of the file could describe ("Count too large"), so no file reads
//    or writes outside an array or allocates without bound.
//  - A file without a hierarchy is "No hierarchy" rather than a graph set
//    with a null root.
//  - A second top-level node of a one-node hierarchy makes an interior node
//    above both, and that node (not the first top-level node) takes the
//    place of depth 0, so that later top-level nodes become its children
//    too rather than children of the first one.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "ZSearchAction.h"
#include "IZStream.h"
#include "IZuvmo.h"
#include "ZGraphSet.h"
#include "ZMatrix43.h"
#include "ZRtgLineReader.h"
#include "ZScnApi.h"
#include "ZString.h"
#include "ZVector3.h"
#include "ZuvObject.h"
#include "ZuvPtr.h"

class ZBlendModeGL;
class ZGroup;
class ZInteriorNode;
class ZMaterial;
class ZNode;
class ZOglTextureMap;
class ZZBufferWriteEnable;
struct IZMeshBuilder;

inline constexpr CLSID CLSID_ZRtgLoader = ZuvGuid("B4789C3F-77A9-4625-A5A1-ABC316196462");
inline constexpr IID IID_IZRtgLoader = ZuvGuid("F5855FE7-A923-4AA4-82A6-188F8A11B0CD");
// A second interface id, answered with the same interface.
inline constexpr IID IID_IZRtgLoaderAlternate = ZuvGuid("177CAC0C-C887-463E-912C-AB3E07A8B84E");

struct IZRtgLoader : public IUnknown {
  // Parses the whole stream from its position. On success *out holds the
  // graph set with one reference for the caller and the result is 0. A
  // file that does not parse gives E_FAIL (the error's text on the error
  // channel) and leaves *out null; E_INVALIDARG for a null stream or out
  // pointer. The storage is not used.
  virtual HRESULT Load(IZStream* data, IZStorage* storage, IZGraphSet** out) = 0;
  // Texture file names keep their folders. 0.
  virtual HRESULT SetKeepTexturePaths(bool keep) = 0;
  // A texture whose image the resource manager finds is attached as that
  // image rather than as an external reference. 0.
  virtual HRESULT SetUseTextureImages(bool use) = 0;
  virtual ZuvClass* GetClass() = 0;

 protected:
  ~IZRtgLoader() = default;
};

class ZSCN_API ZRtgLoader final : public ZuvObjectRootBase, public IZRtgLoader {
  ZUV_DECLARE_CLASS(ZRtgLoader)

  // The parse error: thrown by value inside the loader and caught by Load.
  class RTGException {
   public:
    RTGException(int32_t line, const char* message);
    ~RTGException() {}

    int32_t m_line;
    const char* m_file;     // "RTG File"
    const char* m_message;  // a constant text
    char m_text[128];       // "%s(%d) : Exception: %s\n"
  };

  HRESULT Load(IZStream* data, IZStorage* storage, IZGraphSet** out) override;
  HRESULT SetKeepTexturePaths(bool keep) override;
  HRESULT SetUseTextureImages(bool use) override;
  ZuvClass* GetClass() override { return &c_class; }

 private:
  // The header flags, in the order of the file's keywords.
  enum HeaderFlag {
    kFlagVertexNormals,
    kFlagVertexColors,
    kFlagTexCoords,
    kFlagPolygonNormals,
    kFlagHierarchy,
    kFlagLocal,
    kFlagShowIndexCounters,
    kFlagMaterials,
    kFlagAnimation,
    kFlagAllNodes,
    kFlagDecomposed,
    kFlagDegrees,
    kFlagCount
  };
  // The states of the parse-state stack.
  enum ParseState {
    kStateHeader,
    kStateMaterialList,
    kStateHierarchyList,
    kStateNodeBlock,
    kStateObjectBlock,
    kStateVertices,
    kStateColors,
    kStateNormals,
    kStateTexCoords,
    kStatePolygons,
  };
  struct Material {
    ZuvPtr<ZOglTextureMap> textureMap;
    ZuvPtr<ZMaterial> material;
    ZString name;
    float opacity = 1.0f;
  };
  struct Transform {
    ZMatrix43 matrix;
    ZVector3 translation, rotation, scale, rotatePivot, scalePivot;
    Transform();
  };
  struct Object;

  ZRtgLoader();
  ~ZRtgLoader();

  [[noreturn]] void Fail(const char* message) const;
  // The next line with a token. False at the end of the stream while the
  // header is being read; inside a list or block the end is an error.
  bool NextLine();
  // Token i of the line; "Missing value" when there is none.
  const char* Token(size_t i) const;
  int32_t Integer(size_t i) const { return ReadInteger(Token(i)); }
  float Real(size_t i) const { return ReadReal(Token(i)); }
  ZVector3 Vector(size_t first) const;
  // A count or index read from the file that sizes an array: "Count too
  // large" when the rest of the file could not describe that many entries.
  void CheckSize(int64_t entries) const;
  void PushState(ParseState state) { m_states.push_back(state); }
  void PopState() { m_states.pop_back(); }

  void Reset();
  void ParseHeaderLine();
  void ParseHierarchy();
  // A new group at the file's level; its transform record is reset.
  ZGroup* MakeNode(int32_t level, const char* name, bool group);
  void ParseNodeBlock(ZGroup* group);
  void ParseMaterials();
  Material& SelectMaterial(int32_t number);
  Material& CurrentMaterial();
  void SetTexturePath(Material& record, const char* path);
  void ParseObject();
  void ReadSection(ParseState state, int32_t count, std::vector<float>& values, size_t width);
  void ReadColors(Object& object);
  void ReadPolygon(Object& object);
  void FinishObject(Object& object);

  static int32_t ReadInteger(const char* text);
  static float ReadReal(const char* text);

  ZuvPtr<IZStream> m_stream;
  ZuvPtr<IZGraphSet> m_result;
  ZuvPtr<IZuvmo> m_zuvmo;
  bool m_keepTexturePaths = false;
  bool m_useTextureImages = false;
  ZRtgLineReader m_reader;
  std::vector<ParseState> m_states;
  bool m_flags[kFlagCount] = {};
  int32_t m_objectCount = 0;
  int32_t m_materialCount = 0;
  std::vector<Material> m_materials;
  int32_t m_currentMaterial = -1;  // none chosen yet
  Material m_defaultMaterial;      // for objects when none was ever chosen
  ZuvPtr<ZBlendModeGL> m_alphaBlend;
  ZuvPtr<ZBlendModeGL> m_additiveBlend;
  ZuvPtr<ZZBufferWriteEnable> m_depthWriteOff;
  ZuvPtr<ZNode> m_root;
  std::vector<ZNode*> m_nodeStack;  // the last node made at each depth
  int32_t m_levelOffset = 0;
  std::map<ZNode*, Transform> m_transforms;
  ZuvPtr<IZSearchAction> m_search;
};
