// Text scenes (".rtg"): the input is "input.rtg" loaded through the
// resource manager as the game loads a model, and a scene that loads is
// resolved (its textures fetched as the manager's images) and bounded, as
// the game does before it draws. Every input is then released and the
// manager collects, so that no scene or texture outlives its input.
#include <string>

#include "../../ZScn/ZActionTestSupport.h"
#include "../../ZScn/ZImageTestSupport.h"
#include "FuzzEngine.h"
#include "FuzzResourceManager.h"
#include "FuzzSupport.h"
#include "ZBoundAction.h"
#include "ZGraphSet.h"
#include "ZNode.h"
#include "ZResolveReferencesAction.h"

namespace {

// The geometry root of a loaded scene, or null.
ZNode* RootOf(IZTypedObject* loaded) {
  ZuvPtr<IZGraphSet> set;
  if (!loaded || FAILED(loaded->QueryInterface(IID_IZGraphSet, reinterpret_cast<void**>(&set))))
    return nullptr;
  ZuvPtr<IZTypedObject> root;
  if (FAILED(set->FindByName(&kGraphSetKindGeometryGraph, "geometry", &root)) || !root) return nullptr;
  ZContainer* container = ZuvContainerOf(root);
  // The set keeps the root alive.
  return container && container->GetClass()->IsKindOf(&ZNode::c_class) ? static_cast<ZNode*>(container)
                                                                         : nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zuvfuzz::StartEngine();
  static const bool c_textures = [] {
    zuvfuzz::WriteFile("wood.tga", [] {
      const Bytes bytes = Tga().Build();
      return std::string(bytes.begin(), bytes.end());
    }());
    return true;
  }();
  (void)c_textures;
  zuvfuzz::WriteFile("input.rtg", data, size);
  {
    ZuvPtr<IZTypedObject> loaded;
    if (SUCCEEDED(zuvfuzz::ResourceManager()->LoadGraph("input.rtg", &loaded))) {
      if (ZNode* root = RootOf(loaded.Get())) {
        Held<ZResolveReferencesAction> resolve = MakeAction<ZResolveReferencesAction>();
        resolve->Apply(root);
        Held<ZBoundAction> bound = MakeAction<ZBoundAction>();
        bound->Apply(root);
      }
    }
  }
  zuvfuzz::ResourceManager()->Collect();
  return 0;
}

zuvfuzz::Seeds ZuvFuzzSeeds() {
  const std::string header =
      "HEADER_TITLE fuzz scene\nHEADER_VERSION 1.0\nNUMBER_OF_OBJECTS 2\nOUTPUT_VERT_NORMS on\n"
      "OUTPUT_VERT_COLORS on\nOUTPUT_DECOMP off\n";
  const std::string block = "tran: 1 2 3\nrot: 90 0 -45\nscal: 2 2 2\nsPiv: 0 0 0\nrPvO: 0 0 0\nrPiv: 1 2 5\n";
  const std::string materials =
      "MATERIAL_LIST 2\nMATERIAL 0\nNAME wood\nTEXTURE_NAME grain\nTEXTURE_FILENAME \\maps\\wood.tga\n"
      "MATERIAL 1\nNAME glass\nTRANSPARENCY 0.5\nFILENAME color file C:/art/missing.tga\n"
      "END_MATERIAL_LIST\n";
  const std::string hierarchy = "HIERARCHY_LIST H 3\n0 G a\n" + block + "1 G b\n" + block + "0 G c\n" +
                                block + "END_HIERARCHY_LIST\n";
  const std::string square =
      "VERTEX\n0 0 0 0\n1 1 0 0\n2 1 1 0\n3 0 1 0\nNORMAL\n0 0 0 1\n1 0 1 0\n"
      "TEXCOORD\n0 0.25 0.5\n1 0.75 1\n2 1e-1 +2\n"
      "COLOR\n0 255 0 0 255\n1 0 255 0 128\n2 0 0 255 255\n"
      "POLYGON\n0 v 0 1 2 n 0 0 0 t 0 1 2\n1 v 0 2 3 n 1 1 1\n";
  const std::string objects = "OBJECT_START b v4 n2 t3 p2\nUSES_MATERIAL 0\n" + square + "OBJECT_END\n" +
                              "OBJECT_START c v4 n2 t3 p2\nUSES_MATERIAL 1\n" + square + "OBJECT_END\n";
  std::string crlf;
  for (char c : header + hierarchy + objects) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  const std::string decomposed =
      "HEADER_TITLE d\nOUTPUT_DECOMP on\nHIERARCHY_LIST H 1\n0 G box\ntran: 1 2 3\nrPiv: 1 2 3\n"
      "ltm1: 0 2 0 0\nltm3: 1 2 3 1\nEND_HIERARCHY_LIST\n"
      "OBJECT_START box v3 n0 t0 p1\nVERTEX\n0 0 0 0\n1 1 0 0\n2 1 1 0\nPOLYGON\n0 v 0 1 2\nOBJECT_END\n";
  return {{"scene.rtg", header + materials + hierarchy + objects},
          {"crlf.rtg", crlf},
          {"decomposed.rtg", decomposed}};
}
