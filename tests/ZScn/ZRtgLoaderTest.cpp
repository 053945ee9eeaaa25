// The text scene loader through the resource manager's singleton, over
// files written to a folder of their own: a table of fixtures covering
// what the loader builds (hierarchy, cores, materials, textures,
// transparency, corner colours, shared shaders), the flag values, a table
// of malformed files that each fail with their message and line, a
// mutation run over the fixtures, the loader's own interface and options,
// and a scene loaded, resolved, bounded and cull-sorted end to end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "IZuvmo.h"
#include "ZActionTestSupport.h"
#include "ZAttribute.h"
#include "ZBoundAction.h"
#include "ZCamera.h"
#include "ZCullSortAction.h"
#include "ZEngineObjectSupport.h"
#include "ZExternalReference.h"
#include "ZGeoSet.h"
#include "ZGraphSet.h"
#include "ZImageTestSupport.h"
#include "ZIndexSet.h"
#include "ZMatrix.h"
#include "ZMeshBuilder.h"
#include "ZResolveReferencesAction.h"
#include "ZResourceManager.h"
#include "ZResourceRequestHandler.h"
#include "ZRtgLoader.h"
#include "ZScnTempStorage.h"
#include "ZShape.h"
#include "ZSimpleShader.h"
#include "ZTextureStage.h"
#include "ZVertexDataSet.h"
#include "ZuvLogCapture.h"

namespace {

// ---- Fixture text -----------------------------------------------------

std::string Lines(std::initializer_list<std::string> lines) {
  // Joins each line with a trailing newline, so Lines({"a", "b"}) is "a\nb\n" and an empty list
  // gives an empty string. Every fixture line thus ends with "\n", the last one included, and that
  // is why a bare "" entry becomes a blank line of its own.
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

std::string Header(const std::string& normals = "off", const std::string& decomposed = "off") {
  return Lines({"HEADER_TITLE test scene", "HEADER_VERSION 1.0", "NUMBER_OF_OBJECTS 1",
                "OUTPUT_VERT_NORMS " + normals, "OUTPUT_VERT_COLORS on",
                "OUTPUT_DECOMP " + decomposed});
}

// A node block ending at "rPiv:" (the decomposed flag off).
std::string Block(const std::string& tran = "0 0 0", const std::string& rot = "0 0 0",
                  const std::string& scal = "1 1 1", const std::string& rPiv = "0 0 0") {
  // With the decomposed flag off the loader takes the block as ending at "rPiv:", so these six
  // lines make a whole block. The scale pivot and "rPvO" are fixed at zero, and the defaults give
  // an identity block.
  return Lines({"tran: " + tran, "rot: " + rot, "scal: " + scal, "sPiv: 0 0 0", "rPvO: 0 0 0",
                "rPiv: " + rPiv});
}

std::string Node(int level, const std::string& name, const std::string& block = Block()) {
  // Gives "level G name" and then the block. A level one deeper than the node before makes a child
  // of that node; a shallower level climbs back up to the matching ancestor.
  return std::to_string(level) + " G " + name + "\n" + block;
}

std::string Hierarchy(int count, const std::string& nodes) {
  // The count is written as given and not checked against the nodes, so a row can announce fewer
  // nodes than it lists.
  return "HIERARCHY_LIST H " + std::to_string(count) + "\n" + nodes + "END_HIERARCHY_LIST\n";
}

std::string Materials(const std::string& body) {
  // Always announces one material; the MATERIAL lines in the body choose which numbers are defined
  // and which one is current.
  return "MATERIAL_LIST 1\n" + body + "END_MATERIAL_LIST\n";
}

// The unit square in z = 0 as two triangles; `extra` goes before VERTEX.
std::string Square(const std::string& node, const std::string& extra = "",
                   const std::string& polygons = "0 v 0 1 2\n1 v 0 2 3\n",
                   const std::string& counts = "v4 n0 t0 p2") {
  // Vertex lines are "index x y z": corners (0,0), (1,0), (1,1) and (0,1). The default polygons
  // are the triangles 0 1 2 and 0 2 3, six corners in all, which is why the colour rows of the
  // fixtures come six at a time.
  return "OBJECT_START " + node + " " + counts + "\n" + extra +
         Lines({"VERTEX", "0 0 0 0", "1 1 0 0", "2 1 1 0", "3 0 1 0", "POLYGON"}) + polygons +
         "OBJECT_END\n";
}

// One node "box" holding the square.
std::string Box(const std::string& materials = "", const std::string& extra = "",
                const std::string& polygons = "0 v 0 1 2\n1 v 0 2 3\n",
                const std::string& counts = "v4 n0 t0 p2") {
  // Header, optional materials, a one-node hierarchy and the square under node "box". With a
  // single node that node becomes the graph's root itself.
  return Header() + materials + Hierarchy(1, Node(0, "box")) +
         Square("box", extra, polygons, counts);
}

std::string Colors(std::initializer_list<std::string> rows) {
  // Numbers the rows from 0 in the order given, so Colors({"1 2 3 4"}) gives "COLOR\n0 1 2 3 4\n".
  std::string text = "COLOR\n";
  int index = 0;
  for (const std::string& row : rows) text += std::to_string(index++) + " " + row + "\n";
  return text;
}

std::string WithCrLf(const std::string& text) {
  // Puts a carriage return before each newline and copies every other character, so "a\nb\n"
  // becomes "a\r\nb\r\n".
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// A byte-for-byte copy of the text, the form the storage and the stream helpers take.
Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// ---- Graph inspection -------------------------------------------------

template <class T>
T* As(ZContainer* container) {
  // A null container or one of another class counts as a failure. EXPECT rather than ASSERT lets
  // the calling check go on, and the null it returns lets that check stop with its own ASSERT.
  const bool kind = container && container->GetClass()->IsKindOf(&T::c_class);
  EXPECT_TRUE(kind) << "not a " << T::c_class.GetClassName();
  return kind ? static_cast<T*>(container) : nullptr;
}

std::vector<ZNode*> Children(ZNode* node) {
  // A node that is not interior has already recorded a failure through As and yields no children
  // here.
  auto* interior = As<ZInteriorNode>(node);
  if (!interior) return {};
  return std::vector<ZNode*>(interior->m_Children.begin(), interior->m_Children.end());
}

std::vector<std::string> Names(ZNode* node) {
  std::vector<std::string> names;
  // Child names in their stored order, which the fixtures compare against the order of the file.
  for (ZNode* child : Children(node)) names.emplace_back(child->GetName().GetText());
  return names;
}

ZNode* Child(ZNode* node, const std::string& name) {
  // The first child whose name matches exactly. A null node gives no children, so a lookup chained
  // below a missing child fails again here and returns null in turn.
  for (ZNode* child : Children(node))
    if (child->GetName() == name.c_str()) return child;
  ADD_FAILURE() << "no child " << name;
  return nullptr;
}

std::vector<ZShape*> Shapes(ZNode* node) {
  // Only children of the shape class, in order; groups and other node kinds are skipped.
  std::vector<ZShape*> shapes;
  for (ZNode* child : Children(node))
    if (child->GetClass()->IsKindOf(&ZShape::c_class))
      shapes.push_back(static_cast<ZShape*>(child));
  return shapes;
}

// The one shape under the node.
ZShape* OnlyShape(ZNode* node) {
  // Exactly one shape is expected. With none it returns null; with more it records the failure and
  // still gives the first.
  std::vector<ZShape*> shapes = Shapes(node);
  EXPECT_EQ(shapes.size(), 1u);
  return shapes.empty() ? nullptr : shapes[0];
}

ZSimpleShader* ShaderOf(ZShape* shape) { return As<ZSimpleShader>(shape->GetShader()); }

std::vector<ZColor4ub> ColorsOf(ZShape* shape) {
  // The colours come from the geometry's colour set, one per corner in the order the corners were
  // built.
  auto* set = As<ZColor4ubSet>(As<ZGeoSet>(shape->GetGeometry())->GetColorSet());
  if (!set) return {};
  return std::vector<ZColor4ub>(set->m_Color.begin(), set->m_Color.end());
}

ZOglTextureMap* TextureMapOf(ZShape* shape) {
  ZSimpleShader* shader = ShaderOf(shape);
  // The checked shaders carry one texture stage; any other count is recorded, and with none the
  // result is null.
  EXPECT_EQ(shader->m_TextureStages.GetCount(), 1u);
  return shader->m_TextureStages.GetCount() ? As<ZOglTextureMap>(shader->m_TextureStages[0])
                                            : nullptr;
}

// The texture's resource name (the texture must be an external reference).
std::string TextureName(ZShape* shape) {
  // An empty name stands for no map or for a texture that is not an external reference; As has
  // already recorded that failure.
  ZOglTextureMap* map = TextureMapOf(shape);
  auto* reference = map ? As<ZExternalReference>(map->GetTexture()) : nullptr;
  return reference ? reference->GetResourceName().GetText() : "";
}

// Exact float comparison: the expected values are written as the same float literals the parser
// should arrive at.
bool Same(const ZVector2& v, float x, float y) { return v.x == x && v.y == y; }

bool SameColor(const ZColor4ub& c, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  return c.r == r && c.g == g && c.b == b && c.a == a;
}

// The blend factors of the shader's attributes: "blend(source,dest)",
// "zwrite(0)".
std::vector<std::string> Attributes(ZSimpleShader* shader) {
  // Walks the attributes in shader order, so a comparison of the lists also checks the order,
  // blend before depth write in the transparency fixtures.
  std::vector<std::string> out;
  for (ZAttribute* attribute : shader->m_Attributes) {
    // Exact class matches rather than IsKindOf, so a subclass of either attribute falls through to
    // its class name and breaks the comparison.
    if (attribute->GetClass() == &ZBlendModeGL::c_class) {
      auto* blend = static_cast<ZBlendModeGL*>(attribute);
      out.push_back("blend(" + std::to_string(blend->GetSourceFactor()) + "," +
                    std::to_string(blend->GetDestFactor()) + ")");
    } else if (attribute->GetClass() == &ZZBufferWriteEnable::c_class) {
      auto* zwrite = static_cast<ZZBufferWriteEnable*>(attribute);
      out.push_back("zwrite(" + std::to_string(zwrite->GetEnable()) + ")");
    } else {
      out.push_back(attribute->GetClass()->GetClassName());
    }
  }
  return out;
}

// The expected strings for the two blend setups, built from the same factor constants the
// attribute reports: source alpha with one minus source alpha, and one with one.
const std::string kAlphaBlend = "blend(" + std::to_string(kBlendFactorSrcAlpha) + "," +
                                std::to_string(kBlendFactorOneMinusSrcAlpha) + ")";
const std::string kAdditiveBlend =
    "blend(" + std::to_string(kBlendFactorOne) + "," + std::to_string(kBlendFactorOne) + ")";

// The object manager's resource manager, the one the loader fetches.
ZResourceManager* Manager() {
  // Asks the object manager for the singleton and queries it for the manager interface; a missing
  // singleton or a failed query gives null, which SetUp turns into a fatal failure.
  IUnknown* unknown = ZuvGetZuvmo()->GetSingleton(CLSID_ZResourceManager);
  ZuvPtr<IZResourceManager> manager;
  if (!unknown ||
      FAILED(unknown->QueryInterface(IID_IZResourceManager, reinterpret_cast<void**>(&manager))))
    return nullptr;
  // The object manager keeps it alive.
  return static_cast<ZResourceManager*>(manager.Get());
}

// The graph set's geometry root, checking that the set holds exactly that
// one entry.
ZNode* RootOf(IZTypedObject* loaded) {
  // A null object and one without the graph-set interface both count as a failure and give a null
  // root.
  ZuvPtr<IZGraphSet> set;
  if (!loaded || FAILED(loaded->QueryInterface(IID_IZGraphSet, reinterpret_cast<void**>(&set)))) {
    ADD_FAILURE() << "not a graph set";
    return nullptr;
  }
  // The loader's set must hold a single entry, the geometry graph, looked up by its kind and the
  // name "geometry".
  EXPECT_EQ(set->GetCount(), 1u);
  ZuvPtr<IZTypedObject> root;
  EXPECT_EQ(set->FindByName(&kGraphSetKindGeometryGraph, "geometry", &root), S_OK);
  // The set keeps the root alive; the held pointer goes with this call.
  return root ? As<ZNode>(ZuvContainerOf(root)) : nullptr;
}

// ---- The fixtures -----------------------------------------------------

struct Fixture {
  // Shown through SCOPED_TRACE, so a failing check names its row.
  const char* name;
  std::string text;
  // Called with the loaded root only after the test has asserted that it is not null.
  std::function<void(ZNode* root)> check;
};

std::vector<Fixture> Fixtures() {
  // Built afresh on each call, so the load test and the mutation test work from the same rows.
  std::vector<Fixture> rows;
  rows.push_back({"one node is the root", Box(), [](ZNode* root) {
                    // A lone node becomes the root itself: a plain group with no core, since its
                    // block is identity.
                    auto* group = As<ZGroup>(root);
                    ASSERT_NE(group, nullptr);
                    EXPECT_EQ(group->GetClass(), &ZGroup::c_class);
                    EXPECT_STREQ(group->GetName(), "box");
                    EXPECT_EQ(group->GetCore(), nullptr);
                    ZShape* shape = OnlyShape(root);
                    ASSERT_NE(shape, nullptr);
                    auto* geometry = As<ZIndexedTriangleSet>(shape->GetGeometry());
                    ASSERT_NE(geometry, nullptr);
                    EXPECT_EQ(geometry->GetPrimitiveCount(), 2u);
                    EXPECT_EQ(As<ZCoord3fSet>(geometry->GetCoordSet())->m_Coord.GetCount(), 4u);
                    EXPECT_EQ(geometry->GetIndexSet()->m_Index.GetCount(), 6u);
                    // Normals are kept only with the vertex-normals flag on.
                    EXPECT_EQ(geometry->GetNormalSet(), nullptr);
                    // An opaque, untextured square leaves the shape with no flags set.
                    EXPECT_EQ(shape->GetFlags(), 0u);
                    // No material was ever chosen: the default one.
                    ZSimpleShader* shader = ShaderOf(shape);
                    EXPECT_STREQ(shader->GetName(), "");
                    EXPECT_EQ(shader->m_TextureStages.GetCount(), 0u);
                    EXPECT_EQ(shader->m_Attributes.GetCount(), 0u);
                  }});
  // With two top-level nodes and a matching count, the loader adds a group named "root" above them
  // in file order; only "b" carries the square, and "a" stays empty.
  rows.push_back({"two nodes hang below a root group",
                  Header() + Hierarchy(2, Node(0, "a") + Node(0, "b")) + Square("b"),
                  [](ZNode* root) {
                    EXPECT_EQ(root->GetClass(), &ZGroup::c_class);
                    EXPECT_STREQ(root->GetName(), "root");
                    EXPECT_EQ(Names(root), (std::vector<std::string>{"a", "b"}));
                    EXPECT_TRUE(Children(Child(root, "a")).empty());
                    EXPECT_NE(OnlyShape(Child(root, "b")), nullptr);
                  }});
  rows.push_back({"levels nest",
                  Header() + Hierarchy(4, Node(0, "a") + Node(1, "b") + Node(2, "c") +
                                              Node(1, "d")) +
                      Square("c"),
                  [](ZNode* root) {
                    // Levels 0, 1, 2, 1: "c" goes under "b", and the second level-1 node "d"
                    // climbs back to "a", beside "b".
                    ZNode* a = Child(root, "a");
                    ASSERT_NE(a, nullptr);
                    EXPECT_EQ(Names(a), (std::vector<std::string>{"b", "d"}));
                    ZNode* c = Child(Child(a, "b"), "c");
                    ASSERT_NE(c, nullptr);
                    EXPECT_NE(OnlyShape(c), nullptr);
                  }});
  // A one-node list that holds three top-level nodes: an interior node
  // above them all, in file order.
  rows.push_back({"more top-level nodes than the list announced",
                  Header() + Hierarchy(1, Node(0, "a") + Node(1, "a1") + Node(0, "b") +
                                              Node(0, "c")) +
                      Square("c"),
                  [](ZNode* root) {
                    // Here the added parent is a bare interior node, not the group named "root"
                    // that is built when the count matches.
                    EXPECT_EQ(root->GetClass(), &ZInteriorNode::c_class);
                    EXPECT_EQ(Names(root), (std::vector<std::string>{"a", "b", "c"}));
                    EXPECT_EQ(Names(Child(root, "a")), std::vector<std::string>{"a1"});
                    EXPECT_NE(OnlyShape(Child(root, "c")), nullptr);
                  }});
  // With the decomposed flag on the block ends at "ltm3:".
  rows.push_back({"no core without a transform, whatever the matrix says",
                  Header("off", "on") + Hierarchy(1, "0 G box\n" + Lines({"tran: 0 0 0",
                                                                           "rot: -0 0 0",
                                                                           "scal: 1 1 1",
                                                                           "rPiv: 4 4 4",
                                                                           "ltm0: 5 5 5 0",
                                                                           "ltm3: 7 7 7 1"})) +
                      Square("box"),
                  [](ZNode* root) { EXPECT_EQ(As<ZGroup>(root)->GetCore(), nullptr); }});
  // Translation and rotate pivot are both (1,2,3), so a plain transform is built. Its matrix is
  // taken from the ltm rows rather than rebuilt from translate, rotate and scale, and it is still
  // marked out of date.
  rows.push_back({"a transform when the pivot is the translation",
                  Header("off", "on") + Hierarchy(1, "0 G box\n" + Lines({"tran: 1 2 3",
                                                                           "rPiv: 1 2 3",
                                                                           "ltm1: 0 2 0 0",
                                                                           "ltm3: 1 2 3 1"})) +
                      Square("box"),
                  [](ZNode* root) {
                    ZCore* core = As<ZGroup>(root)->GetCore();
                    ASSERT_NE(core, nullptr);
                    ASSERT_EQ(core->GetClass(), &ZTransform::c_class);
                    auto* transform = static_cast<ZTransform*>(core);
                    EXPECT_EQ(transform->GetTranslate(), ZVector3(1, 2, 3));
                    EXPECT_EQ(transform->GetRotate(), ZVector3(0, 0, 0));
                    EXPECT_EQ(transform->GetScale(), ZVector3(1, 1, 1));
                    EXPECT_EQ(transform->GetMatrixOutOfDate(), 1);
                    // Rows the block does not give stay identity rows.
                    ZMatrix43 expected = ZMatrix43::Identity;
                    expected[1][1] = 2;
                    expected[3][0] = 1;
                    expected[3][1] = 2;
                    expected[3][2] = 3;
                    EXPECT_EQ(transform->GetMatrix(), expected);
                    EXPECT_NE(OnlyShape(root), nullptr);
                  }});
  // Translation (1,2,3) against rotate pivot (1,2,5) gives a pivot transform whose rotate pivot is
  // the pivot less the translation, (0,0,2). The zero scale pivot of the block stays zero, and
  // scale 2 is kept as given.
  rows.push_back({"a pivot transform when the pivot differs",
                  Header() + Hierarchy(1, Node(0, "box", Block("1 2 3", "0 0 0", "2 2 2",
                                                               "1 2 5"))) +
                      Square("box"),
                  [](ZNode* root) {
                    ZCore* core = As<ZGroup>(root)->GetCore();
                    ASSERT_NE(core, nullptr);
                    ASSERT_EQ(core->GetClass(), &ZPivotTransform::c_class);
                    auto* pivot = static_cast<ZPivotTransform*>(core);
                    EXPECT_EQ(pivot->GetRotatePivot(), ZVector3(0, 0, 2));
                    EXPECT_EQ(pivot->GetScalePivot(), ZVector3(0, 0, 0));
                    EXPECT_EQ(pivot->GetScale(), ZVector3(2, 2, 2));
                    EXPECT_EQ(pivot->GetMatrixOutOfDate(), 1);
                  }});
  // Degrees are multiplied by pi/180, about 0.017453292: 90 becomes about 1.5708 and -45 about
  // -0.7854. With translation and pivot both at zero the core stays a plain transform.
  rows.push_back({"rotations turn into radians",
                  Header() + Hierarchy(1, Node(0, "box", Block("0 0 0", "90 0 -45"))) +
                      Square("box"),
                  [](ZNode* root) {
                    auto* transform = As<ZTransform>(As<ZGroup>(root)->GetCore());
                    ASSERT_NE(transform, nullptr);
                    EXPECT_EQ(transform->GetClass(), &ZTransform::c_class);
                    EXPECT_EQ(transform->GetRotate(),
                              ZVector3(90 * 0.017453292f, 0, -45 * 0.017453292f));
                  }});
  // Backslash folders are dropped, "\maps\wood.tga" becoming "wood.tga". NAME gives the shader its
  // name; TEXTURE_NAME takes no part in either name.
  rows.push_back({"texture names lose their folders",
                  Box(Materials(Lines({"MATERIAL 0", "NAME wood", "TEXTURE_NAME woodgrain",
                                       "TEXTURE_FILENAME \\maps\\wood.tga"})),
                      "USES_MATERIAL 0\n"),
                  [](ZNode* root) {
                    ZShape* shape = OnlyShape(root);
                    ASSERT_NE(shape, nullptr);
                    EXPECT_STREQ(ShaderOf(shape)->GetName(), "wood");
                    ZOglTextureMap* map = TextureMapOf(shape);
                    ASSERT_NE(map, nullptr);
                    EXPECT_TRUE(map->GetEnable());
                    EXPECT_EQ(map->GetBlend(), kOglBlendModulate);
                    EXPECT_EQ(TextureName(shape), "wood.tga");
                    EXPECT_EQ(As<ZExternalReference>(map->GetTexture())->GetResolvedTarget(),
                              nullptr);
                    // The loader fetched the image, which stays in the table.
                    ZImage* image = nullptr;
                    // "WOOD.TGA" finds the entry stored as "wood.tga", so the image table ignores
                    // case; the image is the file the test body wrote before the rows ran.
                    ASSERT_EQ(Manager()->LoadImage("WOOD.TGA", &image), S_OK);
                    EXPECT_STREQ(image->GetName(), "wood.tga");
                    EXPECT_EQ(image->GetRefCount(), 2);  // the table's and this one
                    image->Release();
                  }});
  // Forward slashes and the drive are dropped as well. "stone.tga" is never written, yet the load
  // succeeds and the texture is still a reference by name.
  rows.push_back({"the FILENAME form of a texture",
                  Box(Materials(Lines({"MATERIAL 0", "NAME stone",
                                       "FILENAME color file C:/art/stone.tga"})),
                      "USES_MATERIAL 0\n"),
                  [](ZNode* root) { EXPECT_EQ(TextureName(OnlyShape(root)), "stone.tga"); }});
  // Alpha 255 times 0.5 is 127.5 and is stored as 127, so the scaled alpha is cut down rather than
  // rounded; the colour channels stay as given, as the red corner shows.
  rows.push_back({"half transparency halves the alphas, blends and stops depth writes",
                  Box(Materials(Lines({"MATERIAL 0", "NAME glass", "TRANSPARENCY 0.5",
                                       "TEXTURE_FILENAME glass.tga"})),
                      "USES_MATERIAL 0\n" + Colors({"255 255 255 255", "255 0 0 255",
                                                    "0 255 0 255", "0 0 255 255",
                                                    "255 255 255 255", "255 255 255 255"})),
                  [](ZNode* root) {
                    ZShape* shape = OnlyShape(root);
                    ASSERT_NE(shape, nullptr);
                    for (const ZColor4ub& c : ColorsOf(shape)) EXPECT_EQ(c.a, 127);
                    EXPECT_TRUE(SameColor(ColorsOf(shape)[1], 255, 0, 0, 127));
                    EXPECT_EQ(Attributes(ShaderOf(shape)),
                              (std::vector<std::string>{kAlphaBlend, "zwrite(0)"}));
                    ZOglTextureMap* map = TextureMapOf(shape);
                    ASSERT_NE(map, nullptr);
                    EXPECT_EQ(map->GetBlend(), kOglBlendModulate);
                    // The texture stage keeps modulate blending and a white blend colour even
                    // though the material is transparent.
                    const ZColor4f white = map->GetBlendColor();
                    EXPECT_TRUE(white.r == 1 && white.g == 1 && white.b == 1 && white.a == 1);
                  }});
  // Same transparency as the glass row, but a material name ending in "TubeFloor" takes the
  // additive factors instead of the alpha ones.
  rows.push_back({"a material named ...TubeFloor blends additively",
                  Box(Materials(Lines({"MATERIAL 0", "NAME FloorTubeFloor", "TRANSPARENCY 0.5"})),
                      "USES_MATERIAL 0\n"),
                  [](ZNode* root) {
                    ZShape* shape = OnlyShape(root);
                    ASSERT_NE(shape, nullptr);
                    // No texture: only the two attributes.
                    EXPECT_EQ(ShaderOf(shape)->m_TextureStages.GetCount(), 0u);
                    EXPECT_EQ(Attributes(ShaderOf(shape)),
                              (std::vector<std::string>{kAdditiveBlend, "zwrite(0)"}));
                  }});
  // Here the texture file, not the material name, leads to the additive factors.
  rows.push_back({"the neon texture blends additively",
                  Box(Materials(Lines({"MATERIAL 0", "NAME neon", "TRANSPARENCY 0.25",
                                       "TEXTURE_FILENAME fx/Sgpneon128.tif"})),
                      "USES_MATERIAL 0\n"),
                  [](ZNode* root) {
                    EXPECT_EQ(Attributes(ShaderOf(OnlyShape(root))),
                              (std::vector<std::string>{kAdditiveBlend, "zwrite(0)"}));
                  }});
  // An opaque material with alpha-0 corners has every corner replaced by opaque white and gains no
  // blend or depth-write attribute.
  rows.push_back({"corners without alpha of an opaque material are lit white",
                  Box(Materials(Lines({"MATERIAL 0", "NAME chalk", "TRANSPARENCY 0"})),
                      "USES_MATERIAL 0\n" + Colors({"10 20 30 0", "10 20 30 0", "10 20 30 0",
                                                    "10 20 30 0", "10 20 30 0", "10 20 30 0"})),
                  [](ZNode* root) {
                    ZShape* shape = OnlyShape(root);
                    ASSERT_NE(shape, nullptr);
                    for (const ZColor4ub& c : ColorsOf(shape))
                      EXPECT_TRUE(SameColor(c, 255, 255, 255, 255));
                    EXPECT_EQ(ShaderOf(shape)->m_Attributes.GetCount(), 0u);
                  }});
  // Colours are taken by corner: entry 1 written again, and the third
  // corner beyond the two entries left is opaque white.
  rows.push_back({"a colour index below the last one cuts the colours",
                  Box("",
                      Lines({"COLOR", "0 255 0 0 255", "1 0 255 0 255", "2 0 0 255 255",
                             "1 0 0 0 128"}),
                      "0 v 0 1 2\n", "v4 n0 t0 p1"),
                  [](ZNode* root) {
                    ZShape* shape = OnlyShape(root);
                    ASSERT_NE(shape, nullptr);
                    // Colour rows run 0, 1, 2, 1: the repeated 1 rewrites entry 1 as (0,0,0,128)
                    // and drops entry 2, so with one triangle the corners get (255,0,0,255),
                    // (0,0,0,128) and then the default.
                    std::vector<ZColor4ub> colors = ColorsOf(shape);
                    ASSERT_EQ(colors.size(), 3u);
                    EXPECT_TRUE(SameColor(colors[0], 255, 0, 0, 255));
                    EXPECT_TRUE(SameColor(colors[1], 0, 0, 0, 128));
                    EXPECT_TRUE(SameColor(colors[2], 255, 255, 255, 255));
                  }});
  // An opaque and a transparent polygon: two meshes, one shader.
  rows.push_back({"every shape of an object shares one shader",
                  Box("", Colors({"9 9 9 255", "9 9 9 255", "9 9 9 255", "9 9 9 128",
                                  "9 9 9 128", "9 9 9 128"})),
                  [](ZNode* root) {
                    // Corners 0 to 2 have alpha 255 and corners 3 to 5 alpha 128, so the first
                    // triangle stays opaque and the second is transparent; they land in separate
                    // geometries under one shader object.
                    std::vector<ZShape*> shapes = Shapes(root);
                    ASSERT_EQ(shapes.size(), 2u);
                    EXPECT_EQ(shapes[0]->GetShader(), shapes[1]->GetShader());
                    EXPECT_NE(shapes[0]->GetGeometry(), shapes[1]->GetGeometry());
                  }});
  // The object names no material: the one chosen last in the list. A
  // section whose count is 0 reads no lines.
  rows.push_back({"an object takes the material chosen last",
                  Box(Materials(Lines({"MATERIAL 1", "NAME second", "MATERIAL 0", "NAME first",
                                       "MATERIAL 1"})),
                      "NORMAL\nTEXCOORD\n"),
                  [](ZNode* root) {
                    // Each MATERIAL line switches the current material: 1 is named "second", 0
                    // "first", then 1 is chosen again, so "second" is current when the object is
                    // read.
                    EXPECT_STREQ(ShaderOf(OnlyShape(root))->GetName(), "second");
                  }});
  rows.push_back({"texture coordinates by corner, (0, 0) without indices",
                  Box("",
                      Lines({"TEXCOORD", "0 0.25 0.5", "1 0.75 1", "2 1e-1 +2", "3 -1 .5"}),
                      "0 v 0 1 2 t 3 2 1\n1 v 0 2 3\n", "v4 n0 t4 p2"),
                  [](ZNode* root) {
                    // Polygon 0's "t 3 2 1" gives its corners entries 3, 2 and 1: (-1,0.5),
                    // (0.1,2) and (0.75,1). Polygon 1 has no t list, so corners 3 to 5 get (0,0),
                    // and entry 0 is never used. The values also cover exponent, plus-sign and
                    // leading-dot forms.
                    auto* set = As<ZTexCoord2fSet>(
                        As<ZGeoSet>(OnlyShape(root)->GetGeometry())->GetTexCoordSet());
                    ASSERT_NE(set, nullptr);
                    ASSERT_EQ(set->m_TexCoord.GetCount(), 6u);
                    EXPECT_TRUE(Same(set->m_TexCoord[0], -1, 0.5f));
                    EXPECT_TRUE(Same(set->m_TexCoord[1], 0.1f, 2));
                    EXPECT_TRUE(Same(set->m_TexCoord[2], 0.75f, 1));
                    for (uint32_t i = 3; i < 6; ++i) EXPECT_TRUE(Same(set->m_TexCoord[i], 0, 0));
                  }});
  rows.push_back({"normals with the vertex-normals flag on",
                  Header("on") + Hierarchy(1, Node(0, "box")) +
                      Square("box", Lines({"NORMAL", "0 0 0 1", "1 0 1 0"}),
                             "0 v 0 1 2 n 0 0 0\n1 v 0 2 3 n 1 1 1\n", "v4 n2 t0 p2"),
                  [](ZNode* root) {
                    // Normal lines are an index and then x y z. "n 0 0 0" gives corners 0 to 2 the
                    // normal (0,0,1), and "n 1 1 1" gives corners 3 to 5 the normal (0,1,0).
                    auto* set = As<ZNormal3fSet>(
                        As<ZGeoSet>(OnlyShape(root)->GetGeometry())->GetNormalSet());
                    ASSERT_NE(set, nullptr);
                    ASSERT_EQ(set->m_Normal.GetCount(), 6u);
                    EXPECT_EQ(set->m_Normal[0], ZVector3(0, 0, 1));
                    EXPECT_EQ(set->m_Normal[5], ZVector3(0, 1, 0));
                  }});
  // A fan of 100 corners on one line of some 300 characters, and CR LF line
  // ends throughout.
  {
    // Vertex i sits at angle i·2π/100 on the unit circle in z = 0; to_string writes each
    // coordinate with six decimals.
    std::string vertices = "VERTEX\n";
    std::string polygon = "0 v";
    for (int i = 0; i < 100; ++i) {
      const double angle = i * 2 * M_PI / 100;
      vertices += std::to_string(i) + " " + std::to_string(std::cos(angle)) + " " +
                  std::to_string(std::sin(angle)) + " 0\n";
      // One polygon line lists all 100 indices after "v".
      polygon += " " + std::to_string(i);
    }
    rows.push_back({"long lines are read whole, CR LF ends lines",
                    WithCrLf(Header() + Hierarchy(1, Node(0, "box")) +
                             "OBJECT_START box v100 n0 t0 p1\n" + vertices + "POLYGON\n" + polygon +
                             "\nOBJECT_END\n"),
                    [](ZNode* root) {
                      auto* geometry = As<ZGeoSet>(OnlyShape(root)->GetGeometry());
                      ASSERT_NE(geometry, nullptr);
                      // A polygon of 100 corners becomes 100 − 2 = 98 triangles.
                      EXPECT_EQ(geometry->GetPrimitiveCount(), 98u);
                    }});
  }
  return rows;
}

// ---- The test fixture -------------------------------------------------

// Files in a folder of their own, loaded through the object manager's
// resource manager (the singleton the loader fetches for its textures).
// Every test releases what it loaded and collects, so that the shared
// singleton keeps none of it.
class ZRtgLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Fatal when the singleton cannot be reached. The counts taken here let TearDown check that
    // the test left both tables as it found them.
    ASSERT_NE(Manager(), nullptr);
    m_graphsBefore = Manager()->GetGraphCount();
    m_imagesBefore = Manager()->GetImageCount();
  }
  void TearDown() override {
    // Collect drops the entries nothing else holds; after it both counts must equal the starting
    // ones, so a graph or image the test kept alive would show up here.
    Manager()->Collect();
    EXPECT_EQ(Manager()->GetGraphCount(), m_graphsBefore);
    EXPECT_EQ(Manager()->GetImageCount(), m_imagesBefore);
    // The loader changed the mesh builder's process-wide tolerances: back
    // to their defaults.
    ZuvPtr<IZMeshBuilder> builder = CreateHeld<IZMeshBuilder, IZMeshBuilder>(CLSID_ZMeshBuilder,
                                                                            IID_IZMeshBuilder);
    builder->SetPositionTolerance(0.001f);
    builder->SetTexCoordTolerance(1.0f / 1024);
  }

  // LoadGraph of the file written under that name.
  ZuvPtr<IZTypedObject> LoadFile(const std::string& uri, const std::string& text,
                                 HRESULT* result = nullptr) {
    // Overwrites any earlier file of that name, then loads through the manager, so a success
    // enters the manager's table under this uri.
    m_storage.Write(uri, BytesOf(text));
    ZuvPtr<IZTypedObject> out;
    const HRESULT hr = Manager()->LoadGraph(uri.c_str(), &out);
    // The result is optional; callers that need only the graph pass nothing.
    if (result) *result = hr;
    return out;
  }

  // Holds the files the tests write, in a folder of their own.
  TempDefaultStorage m_storage;
  uint32_t m_graphsBefore = 0;
  uint32_t m_imagesBefore = 0;
};

TEST_F(ZRtgLoaderTest, FixturesBuildTheirGraphs) {
  // Only wood.tga exists; the other textures the fixtures name are absent, and those rows must
  // still load.
  m_storage.Write("wood.tga", Tga().Build());
  int row = 0;
  for (const Fixture& fixture : Fixtures()) {
    SCOPED_TRACE(fixture.name);
    // A distinct uri per row, because the manager caches by uri and a repeated name would hand
    // back an earlier row's graph.
    const std::string uri = "fixture" + std::to_string(row++) + ".rtg";
    HRESULT hr = E_FAIL;
    ZuvPtr<IZTypedObject> loaded = LoadFile(uri, fixture.text, &hr);
    // An ASSERT inside the loop ends the whole test at the first row that fails to load, leaving
    // later rows unchecked.
    ASSERT_EQ(hr, S_OK);
    ASSERT_NE(loaded, nullptr);
    ZNode* root = RootOf(loaded);
    ASSERT_NE(root, nullptr);
    fixture.check(root);
  }
}

// The table keeps the graph set under the uri; LoadGraph and Load of the
// name in any case give the same set, each with a reference.
TEST_F(ZRtgLoaderTest, TheManagerCachesTheGraphSetUnderTheUri) {
  ZuvPtr<IZTypedObject> first = LoadFile("Cached.rtg", Box());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetClass(), &ZGraphSet::c_class);
  EXPECT_EQ(Manager()->GetGraphCount(), m_graphsBefore + 1);
  // Removing the file shows the second request is served from the table, not from the disk, and
  // the upper-case name still finds it.
  m_storage.Remove("Cached.rtg");
  ZuvPtr<IZTypedObject> again;
  ASSERT_EQ(Manager()->Load("CACHED.RTG", &again), S_OK);
  EXPECT_EQ(again.Get(), first.Get());
  // AddRef then Release reports the count after the release: the table, first and again make 3.
  first->AddRef();
  EXPECT_EQ(first->Release(), 3u);  // the table's and the two callers'

  // A fresh file through Load.
  m_storage.Write("other.rtg", BytesOf(Box()));
  // A file not yet in the table is read through Load as well and raises the table's count to two
  // above the start.
  ZuvPtr<IZTypedObject> other;
  ASSERT_EQ(Manager()->Load("other.rtg", &other), S_OK);
  EXPECT_NE(RootOf(other), nullptr);
  EXPECT_EQ(Manager()->GetGraphCount(), m_graphsBefore + 2);
}

TEST_F(ZRtgLoaderTest, FlagValues) {
  // A flag value and whether the loader treats it as on.
  struct Row {
    const char* value;
    bool on;
  };
  // Only "off", "false" and "0", in any case, turn the flag off; every other value, "yes" and "00"
  // among them, turns it on, so values are matched as words, not as numbers.
  const Row rows[] = {{"off", false}, {"OFF", false}, {"Off", false}, {"false", false},
                      {"FALSE", false}, {"0", false}, {"on", true}, {"ON", true},
                      {"1", true}, {"true", true}, {"yes", true}, {"00", true}};
  int row = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.value);
    // The vertex-normals flag alone decides whether the normal set survives. The counts "v4 n1 p2"
    // leave t out, so an omitted count is accepted.
    const std::string text = Header(r.value) + Hierarchy(1, Node(0, "box")) +
                             Square("box", Lines({"NORMAL", "0 0 0 1"}),
                                    "0 v 0 1 2 n 0 0 0\n1 v 0 2 3 n 0 0 0\n", "v4 n1 p2");
    ZuvPtr<IZTypedObject> loaded = LoadFile("flag" + std::to_string(row++) + ".rtg", text);
    ZNode* root = RootOf(loaded);
    ASSERT_NE(root, nullptr);
    ZShape* shape = OnlyShape(root);
    ASSERT_NE(shape, nullptr);
    // The normal set is present exactly when the row says the flag is on.
    EXPECT_EQ(As<ZGeoSet>(shape->GetGeometry())->GetNormalSet() != nullptr, r.on);
  }
}

// ---- Malformed files --------------------------------------------------

// A hierarchy of one node "box" in lines 1 to 7.
const std::string kTree =
    Lines({"HIERARCHY_LIST H 1", "0 G box", "tran: 0 0 0", "rot: 0 0 0", "scal: 1 1 1",
           "rPiv: 0 0 0", "END_HIERARCHY_LIST"});
// Lines 8 to 12: an object of three vertices.
const std::string kTriangleStart = Lines({"VERTEX", "0 0 0 0", "1 1 0 0", "2 0 1 0"});

// A file that must fail, the message it must give, and the line it must report.
struct Malformed {
  const char* name;
  std::string text;
  const char* message;
  int line;
};

std::vector<Malformed> MalformedFiles() {
  const std::string material = "MATERIAL_LIST 1\nMATERIAL 0\n";
  return {
      // The header level.
      {"empty file", "", "No hierarchy", 0},
      {"no hierarchy", Lines({"HEADER_TITLE t", "", "NUMBER_OF_OBJECTS 0"}), "No hierarchy", 3},
      {"unknown header keyword", Lines({"HEADER_TITLE t", "BOGUS 1"}), "Parse error", 2},
      {"keywords are case-sensitive", Lines({"header_title t"}), "Parse error", 1},
      {"flag without value", Lines({"OUTPUT_DECOMP on", "OUTPUT_VERT_NORMS"}), "Missing value", 2},
      {"title without text", Lines({"HEADER_TITLE"}), "Missing value", 1},
      {"object count without value", Lines({"NUMBER_OF_OBJECTS"}), "Missing value", 1},
      // The material list.
      {"material list without count", Lines({"MATERIAL_LIST"}), "Missing value", 1},
      {"material list cut short", material + "NAME a\n", "Unexpected end of file", 3},
      {"unknown material keyword", material + "GLOSS 1\n", "Parse error!", 3},
      {"property before MATERIAL", Lines({"MATERIAL_LIST 1", "NAME a"}), "No current material", 2},
      {"MATERIAL without number", Lines({"MATERIAL_LIST 1", "MATERIAL"}), "Missing value", 2},
      {"negative material number", Lines({"MATERIAL_LIST 1", "MATERIAL -1"}),
       "Bad material number", 2},
      {"huge material number", Lines({"MATERIAL_LIST 1", "MATERIAL 99999999", "END_MATERIAL_LIST"}),
       "Count too large", 2},
      {"colour with two values", material + "AMBIENT 1 0\n", "Missing value", 3},
      {"shininess without value", material + "SHININESS\n", "Missing value", 3},
      {"FILENAME without color", material + "FILENAME colour file a.tga\n",
       "Parse error! Expected 'color'.", 3},
      {"FILENAME without file", material + "FILENAME color path a.tga\n",
       "Parse error! Expected 'file'.", 3},
      {"FILENAME without path", material + "FILENAME color file\n", "Missing value", 3},
      {"TEXTURE_FILENAME without path", material + "\nTEXTURE_FILENAME\n", "Missing value", 4},
      // The hierarchy list and node blocks.
      {"hierarchy list not H", Lines({"HIERARCHY_LIST X 1"}), "Hierarchy parse error.", 1},
      {"hierarchy list without count", Lines({"HIERARCHY_LIST H"}), "Missing value", 1},
      {"hierarchy cut short in a node block",
       Lines({"HIERARCHY_LIST H 1", "0 G box", "tran: 0 0 0"}), "Unexpected end of file", 3},
      {"hierarchy without its end",
       Lines({"HIERARCHY_LIST H 1", "0 G box", "tran: 0 0 0", "rPiv: 0 0 0", ""}),
       "Unexpected end of file", 5},
      {"node line without name", Lines({"HIERARCHY_LIST H 1", "0 G"}), "Missing value", 2},
      {"level jump", Lines({"HIERARCHY_LIST H 2", "0 G a", "rPiv: 0 0 0", "2 G b"}),
       "Bad node level", 4},
      {"negative level", Lines({"HIERARCHY_LIST H 1", "-1 G a"}), "Bad node level", 2},
      {"first node below level 0", Lines({"HIERARCHY_LIST H 2", "1 G a"}), "Bad node level", 2},
      {"translation with two values", Lines({"HIERARCHY_LIST H 1", "0 G a", "tran: 1 2"}),
       "Missing value", 3},
      {"ltm row 4", Lines({"HIERARCHY_LIST H 1", "0 G a", "ltm4: 1 0 0 0"}), "Bad matrix row", 3},
      {"ltm without row", Lines({"HIERARCHY_LIST H 1", "0 G a", "ltm: 1 0 0 0"}),
       "Bad matrix row", 3},
      // Object blocks.
      {"object before the hierarchy", Lines({"OBJECT_START box v0 p0"}),
       "Parse error : no such node name", 1},
      {"object of no node", kTree + "OBJECT_START Box v0 p0\n", "Parse error : no such node name",
       8},
      {"object without name", kTree + "OBJECT_START\n", "Missing value", 8},
      {"object without its end", kTree + "OBJECT_START box v0 p0\n", "Unexpected end of file", 8},
      {"unknown object keyword", kTree + "OBJECT_START box v0 p0\nBOGUS\n", "Parse error", 9},
      {"USES_MATERIAL without number", kTree + "OBJECT_START box\nUSES_MATERIAL\n",
       "Missing value", 9},
      {"huge vertex count", kTree + "OBJECT_START box v2000000000 p1\nOBJECT_END\n",
       "Count too large", 8},
      {"vertex count past the bytes left", kTree + "OBJECT_START box v20 p1\nOBJECT_END\n",
       "Count too large", 8},
      {"negative count", kTree + "OBJECT_START box v-4\n", "Bad count", 8},
      {"vertex section cut short", kTree + "OBJECT_START box v3 p0\nVERTEX\n0 0 0 0\n",
       "Unexpected end of file", 10},
      {"vertex line with two values", kTree + "OBJECT_START box v3 p0\nVERTEX\n0 1 2\n",
       "Missing value", 10},
      {"vertex index past the count", kTree + "OBJECT_START box v3 p0\nVERTEX\n3 0 0 0\n",
       "Index out of range", 10},
      {"negative normal index", kTree + "OBJECT_START box n3\nNORMAL\n-1 0 0 1\n",
       "Index out of range", 10},
      {"texture coordinate with one value", kTree + "OBJECT_START box t3\nTEXCOORD\n0 0.5\n",
       "Missing value", 10},
      {"colour line with three values", kTree + "OBJECT_START box\nCOLOR\n0 1 2 3\n",
       "Missing value", 10},
      {"colour block cut short", kTree + "OBJECT_START box\nCOLOR\n0 1 2 3 4\n",
       "Unexpected end of file", 10},
      {"colour block ended by an unknown keyword",
       kTree + "OBJECT_START box\nCOLOR\n0 1 2 3 4\nGLOSS 1\n", "Parse error", 11},
      {"huge colour index", kTree + "OBJECT_START box\nCOLOR\n5000000 1 2 3 4\nOBJECT_END\n",
       "Count too large", 10},
      {"negative colour index", kTree + "OBJECT_START box\nCOLOR\n-2 1 2 3 4\nOBJECT_END\n",
       "Index out of range", 10},
      {"polygon section cut short",
       kTree + "OBJECT_START box v3 p2\n" + kTriangleStart + "POLYGON\n0 v 0 1 2\n",
       "Unexpected end of file", 14},
      {"polygon vertex index out of range",
       kTree + "OBJECT_START box v3 p1\n" + kTriangleStart + "POLYGON\n0 v 0 1 3\n",
       "Index out of range", 14},
      {"polygon normal index out of range",
       kTree + "OBJECT_START box v3 n1 p1\n" + kTriangleStart + "POLYGON\n0 v 0 1 2 n 0 0 1\n",
       "Index out of range", 14},
      {"polygon texture index without coordinates",
       kTree + "OBJECT_START box v3 p1\n" + kTriangleStart + "POLYGON\n0 v 0 1 2 t 0 0 0\n",
       "Index out of range", 14},
      {"polygon index before a list letter",
       kTree + "OBJECT_START box v3 p1\n" + kTriangleStart + "POLYGON\n0 0 1 2\n", "Parse error",
       14},
      {"two normal indices for three vertices",
       kTree + "OBJECT_START box v3 n3 p1\n" + kTriangleStart + "POLYGON\n0 v 0 1 2 n 0 1\n",
       "Vertex count mismatch!", 14},
      {"four texture indices for three vertices",
       kTree + "OBJECT_START box v3 t3 p1\n" + kTriangleStart + "POLYGON\n0 v 0 1 2 t 0 1 2 0\n",
       "Vertex count mismatch!", 14},
  };
}

// Each malformed file fails with E_FAIL and its message and line on the
// error channel, and nothing is cached under its uri.
TEST_F(ZRtgLoaderTest, MalformedFilesFailWithTheirLine) {
  // A distinct uri per row keeps any cached graph from hiding a failure.
  int row = 0;
  for (const Malformed& file : MalformedFiles()) {
    SCOPED_TRACE(file.name);
    const std::string uri = "bad" + std::to_string(row++) + ".rtg";
    // Captures only this row's log, so an expected line cannot come from an earlier row.
    ZuvLogCapture log;
    HRESULT hr = S_OK;
    // A failed load hands out no graph and returns E_FAIL rather than another error code.
    EXPECT_EQ(LoadFile(uri, file.text, &hr), nullptr);
    EXPECT_EQ(hr, E_FAIL);
    // The exact error line, for example "* ZScn       | RTG File(3) : Exception: Missing value";
    // the spaces after ZScn matter because whole lines are compared.
    const std::string expected = "* ZScn       | RTG File(" + std::to_string(file.line) +
                                 ") : Exception: " + file.message;
    const std::vector<std::string> lines = log.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end())
        << "expected \"" << expected << "\" in\n"
        << log.Text();
    // A failed load adds nothing to the manager's table.
    EXPECT_EQ(Manager()->GetGraphCount(), m_graphsBefore);
  }
  // Load of the name fails the same way.
  m_storage.Write("broken.rtg", BytesOf("BOGUS\n"));
  // "BOGUS\n" fails at the header level through Load just as through LoadGraph.
  ZuvPtr<IZTypedObject> out;
  EXPECT_EQ(Manager()->Load("broken.rtg", &out), E_FAIL);
  EXPECT_EQ(out, nullptr);
}

// A texture fetched before the error stays in the image table until
// Collect; the graph is not kept.
TEST_F(ZRtgLoaderTest, ImagesFetchedBeforeAnErrorStayUntilCollect) {
  m_storage.Write("early.tga", Tga().Build());
  HRESULT hr = S_OK;
  // The file opens with the material list and no header. The texture is fetched while the material
  // is read, before "BOGUS" raises the error.
  LoadFile("late_error.rtg",
           Materials(Lines({"MATERIAL 0", "TEXTURE_FILENAME early.tga"})) + "BOGUS\n", &hr);
  EXPECT_EQ(hr, E_FAIL);
  // The image stays in the table while the graph is dropped; TearDown's Collect then brings the
  // image count back to its start.
  EXPECT_EQ(Manager()->GetImageCount(), m_imagesBefore + 1);
  EXPECT_EQ(Manager()->GetGraphCount(), m_graphsBefore);
}

// ---- Mutations --------------------------------------------------------

// The spans of the text's tokens.
std::vector<std::pair<size_t, size_t>> TokenSpans(const std::string& text) {
  // Splits on whitespace into (start, length) pairs: "ab  c" gives (0,2) and (4,1). A carriage
  // return counts as whitespace, so the CR LF fixture has the same tokens as its plain form.
  std::vector<std::pair<size_t, size_t>> spans;
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    const size_t start = at;
    while (at < text.size() && !std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    if (at > start) spans.emplace_back(start, at - start);
  }
  return spans;
}

std::string Mutate(const std::string& text, std::mt19937& random) {
  // Replacement tokens at and past the 32-bit limits, negative, beyond float range, not a number,
  // and a small plain value.
  static const char* const kNumbers[] = {"2147483647", "-2147483648", "99999999999",
                                         "4000000000", "-1", "-7", "1e39", "-1e39", "nan",
                                         "65536", "3"};
  // Uniform over 0 to n − 1; n is never zero here, since a text with tokens is never empty.
  auto pick = [&random](size_t n) {
    return std::uniform_int_distribution<size_t>(0, n - 1)(random);
  };
  std::vector<std::pair<size_t, size_t>> spans = TokenSpans(text);
  if (spans.empty()) return text;
  std::string out = text;
  // Six operations with equal odds; the default branch takes the sixth.
  switch (pick(6)) {
    case 0:  // cut
      // Keeps a prefix shorter than the text, which may cut mid-token or leave nothing at all.
      out.resize(pick(text.size()));
      break;
    case 1: {  // swap two tokens
      auto a = spans[pick(spans.size())];
      auto b = spans[pick(spans.size())];
      if (a.first > b.first) std::swap(a, b);
      // Picking the same token twice leaves the text unchanged.
      if (a.first == b.first) break;
      // Rebuilt as prefix, b, the text between the two, a, and the rest: "x y z" with a = x and b
      // = z becomes "z y x".
      out = text.substr(0, a.first) + text.substr(b.first, b.second) +
            text.substr(a.first + a.second, b.first - a.first - a.second) +
            text.substr(a.first, a.second) + text.substr(b.first + b.second);
      break;
    }
    case 2: {  // repeat a token
      auto a = spans[pick(spans.size())];
      // The copy goes right after the token, separated by a space, so "v4" becomes "v4 v4".
      out.insert(a.first + a.second, " " + text.substr(a.first, a.second));
      break;
    }
    case 3: {  // a huge or negative number in place of a token
      auto a = spans[pick(spans.size())];
      out.replace(a.first, a.second, kNumbers[pick(std::size(kNumbers))]);
      break;
    }
    case 4: {  // a letter-led token gets a huge count after its letter
      auto a = spans[pick(spans.size())];
      // Keeps the first character and replaces the rest, so "v4" becomes "v2147483647"; a
      // one-character token keeps itself and gets the number appended.
      out.replace(a.first + 1, a.second - 1, kNumbers[pick(std::size(kNumbers))]);
      break;
    }
    default: {  // a line repeated or dropped
      // Finds the newline before the chosen token; none means the token is on the first line,
      // which then starts at 0.
      const size_t start = text.rfind('\n', spans[pick(spans.size())].first);
      const size_t from = start == std::string::npos ? 0 : start + 1;
      const size_t end = text.find('\n', from);
      // The length includes the line's newline; a last line without one runs to the end of the
      // text.
      const size_t length = (end == std::string::npos ? text.size() : end + 1) - from;
      // The low bit of the next draw chooses between doubling the line and deleting it.
      if (random() & 1)
        out.insert(from, text.substr(from, length));
      else
        out.erase(from, length);
      break;
    }
  }
  return out;
}

// Every mutated file either loads or fails with its line on the error
// channel, and every load ends.
TEST_F(ZRtgLoaderTest, MutatedFixturesLoadOrFailCleanly) {
  // A fixed seed, so every run produces the same mutated files and a failure can be repeated.
  std::mt19937 random(20240611);
  constexpr int kPerFixture = 60;
  int loaded = 0;
  int failed = 0;
  for (const Fixture& fixture : Fixtures()) {
    for (int i = 0; i < kPerFixture; ++i) {
      const std::string text = Mutate(fixture.text, random);
      // A fresh loader per file, reading the stream directly without the manager, so nothing is
      // cached and the table counts stay as they were.
      ZuvPtr<IZRtgLoader> loader =
          CreateHeld<IZRtgLoader, IZRtgLoader>(CLSID_ZRtgLoader, IID_IZRtgLoader);
      ASSERT_NE(loader, nullptr);
      ZuvPtr<IZMemoryMappedStream> stream = StreamOver(BytesOf(text));
      ZuvLogCapture log;
      ZuvPtr<IZGraphSet> out;
      const HRESULT hr = loader->Load(stream, nullptr, &out);
      // A success must hand out a graph and a failure must hand out none.
      if (SUCCEEDED(hr)) {
        ++loaded;
        EXPECT_NE(out, nullptr);
      } else {
        ++failed;
        EXPECT_EQ(out, nullptr);
        // Any failure must leave at least one error line with the loader's prefix; the message and
        // the line number are not checked here.
        EXPECT_NE(log.Text().find("* ZScn       | RTG File("), std::string::npos)
            << fixture.name << " mutated:\n"
            << text;
      }
    }
  }
  // The mutations reach both ends.
  EXPECT_GT(loaded, 0);
  // Both counts above zero show the mutations produce files that load as well as files that fail.
  EXPECT_GT(failed, 0);
}

// ---- The loader itself ------------------------------------------------

TEST_F(ZRtgLoaderTest, TheLoaderAnswersBothInterfaceIdsAndRefusesNullArguments) {
  // Made directly from its class id, outside the manager.
  ZuvPtr<IZRtgLoader> loader = CreateHeld<IZRtgLoader, IZRtgLoader>(CLSID_ZRtgLoader,
                                                                    IID_IZRtgLoader);
  ASSERT_NE(loader, nullptr);
  EXPECT_STREQ(loader->GetClass()->GetClassName(), "ZRtgLoader");
  ZuvPtr<IZRtgLoader> alternate;
  // The alternate interface id gives back the very same object.
  ASSERT_EQ(loader->QueryInterface(IID_IZRtgLoaderAlternate, reinterpret_cast<void**>(&alternate)),
            S_OK);
  EXPECT_EQ(alternate.Get(), loader.Get());

  ZuvPtr<IZMemoryMappedStream> stream = StreamOver(BytesOf(Box()));
  // A non-null marker, so the test can see that a refused call clears the output.
  IZGraphSet* out = reinterpret_cast<IZGraphSet*>(1);
  EXPECT_EQ(loader->Load(nullptr, nullptr, &out), E_INVALIDARG);
  EXPECT_EQ(out, nullptr);
  // A null output pointer is refused as well.
  EXPECT_EQ(loader->Load(stream, nullptr, nullptr), E_INVALIDARG);

  // A load hands out a graph set with the caller's one reference.
  ASSERT_EQ(loader->Load(stream, nullptr, &out), S_OK);
  // The graph comes from a successful load of the stream that was never consumed by the refused
  // calls.
  ASSERT_NE(out, nullptr);
  ZuvPtr<IZGraphSet> held;
  held.Attach(out);
  // The loader and its alternate are released first; AddRef then Release returning 1 shows the
  // caller's reference is the only one left on the set.
  loader.Release();
  alternate.Release();
  held->AddRef();
  EXPECT_EQ(held->Release(), 1u);
  EXPECT_NE(RootOf(held), nullptr);
}

// What the loader writes on the info channel as it reads.
TEST_F(ZRtgLoaderTest, TheLoaderLogsWhatItReads) {
  ZuvPtr<IZRtgLoader> loader = CreateHeld<IZRtgLoader, IZRtgLoader>(CLSID_ZRtgLoader,
                                                                    IID_IZRtgLoader);
  // The texture file is never written, so the lookup fails and is logged.
  ZuvPtr<IZMemoryMappedStream> stream = StreamOver(BytesOf(
      Box(Materials(Lines({"MATERIAL 0", "NAME red", "TEXTURE_NAME redmap",
                           "TEXTURE_FILENAME maps/nowhere.tga"})))));
  ZuvLogCapture log;
  ZuvPtr<IZGraphSet> out;
  ASSERT_EQ(loader->Load(stream, nullptr, &out), S_OK);
  const std::vector<std::string> lines = log.Lines();
  // Info lines with the "+ ZScn       | " prefix: only the first word of the title "test scene" is
  // logged, the missing texture is named without its folder, and the ParseObject line gives the
  // object's name and its v, n, t and p counts.
  for (const char* line :
       {"Header title: test", "Header version: 1.0", "Number of objects: 1",
        "Output vertex normals: off", "Output vertex colors: on", "Output decomposed: off",
        "Material name = 'red'", "Texture name = 'redmap'",
        "Texture file name = 'maps/nowhere.tga'", "Unable to find texture - 'nowhere.tga'",
        "Created node 'box' (G, level = 0)", "ParseObject box  4  0  0  2"}) {
    const std::string expected = std::string("+ ZScn       | ") + line;
    EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected;
  }
}

// Keep-texture-paths passes the whole path; use-texture-images attaches
// the manager's image itself, and an image it cannot find still becomes a
// reference.
TEST_F(ZRtgLoaderTest, TheTextureOptions) {
  // The maps folder under the storage root, so brick.tga can be found only with its folder kept.
  std::filesystem::create_directory(m_storage.Folder() + "/maps");
  m_storage.Write("maps/brick.tga", Tga().Build());
  const std::string text =
      Header() +
      Materials(Lines({"MATERIAL 0", "TEXTURE_FILENAME maps/brick.tga", "MATERIAL 1",
                       "TEXTURE_FILENAME maps/missing.tga"})) +
      Hierarchy(2, Node(0, "a") + Node(0, "b")) + Square("a", "USES_MATERIAL 0\n") +
      Square("b", "USES_MATERIAL 1\n");
  struct Row {
    bool keepPaths;
    bool useImages;
  };
  // Paths only, images only, and both; both off is the loader's behaviour in the fixtures.
  for (const Row& row : {Row{true, false}, Row{false, true}, Row{true, true}}) {
    SCOPED_TRACE(std::to_string(row.keepPaths) + std::to_string(row.useImages));
    ZuvPtr<IZRtgLoader> loader = CreateHeld<IZRtgLoader, IZRtgLoader>(CLSID_ZRtgLoader,
                                                                      IID_IZRtgLoader);
    // Both options are set before Load, the call that reads them.
    EXPECT_EQ(loader->SetKeepTexturePaths(row.keepPaths), S_OK);
    EXPECT_EQ(loader->SetUseTextureImages(row.useImages), S_OK);
    ZuvPtr<IZGraphSet> out;
    ASSERT_EQ(loader->Load(StreamOver(BytesOf(text)), nullptr, &out), S_OK);
    ZNode* root = RootOf(out);
    ASSERT_NE(root, nullptr);
    const char* brick = row.keepPaths ? "maps/brick.tga" : "brick.tga";
    ZImage* cached = nullptr;
    // Without its folder the name finds no file: the image is missing.
    const bool found = Manager()->LoadImage(brick, &cached) == S_OK;
    // The image is found exactly when the row keeps paths.
    EXPECT_EQ(found, row.keepPaths);
    ZOglTextureMap* map = TextureMapOf(OnlyShape(Child(root, "a")));
    ASSERT_NE(map, nullptr);
    // Only with images on and the file found does the map hold the table's image itself; every
    // other case keeps a reference named as the file gave it or without its folder.
    if (row.useImages && found) {
      EXPECT_EQ(static_cast<ZContainer*>(map->GetTexture()), static_cast<ZContainer*>(cached));
    } else {
      EXPECT_EQ(TextureName(OnlyShape(Child(root, "a"))), brick);
    }
    if (cached) cached->Release();
    // The missing texture always stays a reference, named by the same path rule.
    EXPECT_EQ(TextureName(OnlyShape(Child(root, "b"))),
              row.keepPaths ? "maps/missing.tga" : "missing.tga");
  }
}

// The request handler alone: a fresh loader per file, the set handed out
// with the caller's one reference.
TEST_F(ZRtgLoaderTest, TheRequestHandlerHandsOutTheLoadersGraphSet) {
  // Made directly from its class id, apart from the manager.
  ZuvPtr<IZResourceRequestHandler> handler = CreateHeld<IZResourceRequestHandler,
                                                        IZResourceRequestHandler>(
      CLSID_ZResourceRequestHandler, IID_IZResourceRequestHandler);
  ASSERT_NE(handler, nullptr);
  m_storage.Write("direct.rtg", BytesOf(Box()));
  // A header with no hierarchy, which fails with "No hierarchy".
  m_storage.Write("broken.rtg", BytesOf(Header()));
  IZTypedObject* out = nullptr;
  ASSERT_EQ(handler->LoadGraph("direct.rtg", &out), S_OK);
  ZuvPtr<IZTypedObject> held;
  held.Attach(out);
  held->AddRef();
  // AddRef then Release returning 1: the caller holds the only reference to the set.
  EXPECT_EQ(held->Release(), 1u);
  EXPECT_NE(RootOf(held), nullptr);
  // A non-null marker, so the test can see the failed call clears the output.
  out = reinterpret_cast<IZTypedObject*>(1);
  EXPECT_EQ(handler->LoadGraph("broken.rtg", &out), E_FAIL);
  EXPECT_EQ(out, nullptr);
  // Neither the handler's success nor its failure enters the manager's table.
  EXPECT_EQ(Manager()->GetGraphCount(), m_graphsBefore);
}

// ---- End to end -------------------------------------------------------

// Two textured objects beside their TGA files: loaded by the singleton,
// resolved by the resolve-references action (which takes the same
// singleton), bounded, and cull-sorted with a camera looking at them: one
// draw item per shape, textures that are the manager's images, and after
// everything is released, Collect leaves nothing of it behind.
TEST_F(ZRtgLoaderTest, AScenesShapesReachTheDrawList) {
  // Instance counts taken first, so the end can check the objects were destroyed and not only
  // dropped from the tables.
  const uint32_t imageObjects = ZImage::c_class.GetInstanceCount();
  const uint32_t graphSets = ZGraphSet::c_class.GetInstanceCount();
  m_storage.Write("left.tga", Tga().Build());
  m_storage.Write("right.tga", Tga().Build());
  // Node a sits at x = −2 and node b at x = 2, each with its pivot equal to its translation, so
  // both get plain transforms. The backslash paths reduce to left.tga and right.tga, the files
  // just written. B's second triangle has alpha 128, so b yields two shapes and a one: three in
  // all.
  const std::string text =
      Header() +
      Materials(Lines({"MATERIAL 0", "NAME left", "TEXTURE_FILENAME art\\left.tga", "MATERIAL 1",
                       "NAME right", "TEXTURE_FILENAME art\\right.tga"})) +
      Hierarchy(2, Node(0, "a", Block("-2 0 0", "0 0 0", "1 1 1", "-2 0 0")) +
                       Node(0, "b", Block("2 0 0", "0 0 0", "1 1 1", "2 0 0"))) +
      Square("a", "USES_MATERIAL 0\n") +
      Square("b", "USES_MATERIAL 1\n" + Colors({"255 255 255 255", "255 255 255 255",
                                                "255 255 255 255", "255 255 255 128",
                                                "255 255 255 128", "255 255 255 128"}));
  {
    // The inner scope releases the graph and the actions before Collect runs.
    ZuvPtr<IZTypedObject> loaded = LoadFile("two.rtg", text);
    ZNode* root = RootOf(loaded);
    ASSERT_NE(root, nullptr);

    Held<ZResolveReferencesAction> resolve = MakeAction<ZResolveReferencesAction>();
    // Resolving goes through the same singleton, so each texture reference is bound to an image
    // the manager's table holds.
    ASSERT_EQ(resolve->Apply(root), S_OK);
    std::vector<ZShape*> shapes = Shapes(Child(root, "a"));
    for (ZShape* shape : Shapes(Child(root, "b"))) shapes.push_back(shape);
    ASSERT_EQ(shapes.size(), 3u);
    for (ZShape* shape : shapes) {
      auto* reference = As<ZExternalReference>(TextureMapOf(shape)->GetTexture());
      ASSERT_NE(reference, nullptr);
      ZImage* cached = nullptr;
      // The resolved target must be the very image the table holds under the reference's name.
      ASSERT_EQ(Manager()->LoadImage(reference->GetResourceName(), &cached), S_OK);
      EXPECT_EQ(reference->GetResolvedTarget(), static_cast<ZContainer*>(cached));
      cached->Release();
    }

    Held<ZBoundAction> bound = MakeAction<ZBoundAction>();
    ASSERT_EQ(bound->Apply(root), S_OK);
    ZuvPtr<ZCamera> camera = CreateHeld<ZCamera, IZCamera>(CLSID_ZCamera, IID_IZCamera);
    ASSERT_NE(camera, nullptr);
    // The camera stands 10 units in front of the z = 0 plane at the squares' mid-height 0.5 and
    // looks straight at them with y up; the squares span x −2 to −1 and 2 to 3.
    camera->SetPosition(ZVector3(0, 0.5f, 10));
    camera->SetTarget(ZVector3(0, 0.5f, 0));
    camera->SetUp(ZVector3(0, 1, 0));
    camera->SetProjectionParameters(ZFrustum(-1, 1, -1, 1, 1, 100, false));
    Held<ZCullSortAction> cull = MakeAction<ZCullSortAction>();
    ASSERT_EQ(cull->SetCamera(camera), S_OK);
    // Reset before Apply, so the draw list starts empty.
    cull->Reset();
    ASSERT_EQ(cull->Apply(root), S_OK);
    std::vector<ZShape*> drawn;
    // Draw list entries are untyped; only those of the shape class are counted.
    for (void* item : cull->GetDrawList()->m_Children) {
      auto* container = static_cast<ZContainer*>(item);
      if (container->GetClass()->IsKindOf(&ZShape::c_class))
        drawn.push_back(static_cast<ZShape*>(container));
    }
    // Same count and each shape present: every shape is drawn and no other shape is.
    EXPECT_EQ(drawn.size(), shapes.size());
    for (ZShape* shape : shapes)
      EXPECT_NE(std::find(drawn.begin(), drawn.end(), shape), drawn.end());
    // Reset again so the draw list no longer holds the shapes when the scope ends and Collect
    // runs.
    cull->Reset();
  }
  // Everything from the scene has been released by now, so Collect can drop the graph and both
  // images.
  ASSERT_EQ(Manager()->Collect(), S_OK);
  EXPECT_EQ(Manager()->GetImageCount(), m_imagesBefore);
  EXPECT_EQ(Manager()->GetGraphCount(), m_graphsBefore);
  // Back to the starting instance counts: the images and the graph set are gone, not only removed
  // from the tables.
  EXPECT_EQ(ZImage::c_class.GetInstanceCount(), imageObjects);
  EXPECT_EQ(ZGraphSet::c_class.GetInstanceCount(), graphSets);
}

}  // namespace
