/*
 * Sets up a real graphical resource manager over a test catalogue, with bundles written into a
 * temporary folder. The constructor makes the root group and the attribute-sharing action, then
 * writes the mesh effects and the default bundles. A test may rewrite bundles and must then call
 * Start, which builds the manager over a table, makes it the global manager and runs Init. The
 * helpers read the manager's records and instances, and the destructor restores the previous
 * global before the manager is destroyed.
 */
#include "GraphicalResourceFixture.h"

#include "IZuvmo.h"
#include "ZBoundAction.h"

namespace grmtest {

// Clone rows carry their source resource id in the first size field. kOrphanClone comes before
// kLater, the resource it clones, and the table closes with a kResourceEnd row.
const ResourceDefinition kTestCatalogue[] = {
    {kResourceBitmap, kDot, 16, 16, "Images\\dot.tga"},
    {kResourceGraph, kModel, 0, 0, "Graphs\\ball.zuv"},
    {kResourceBitmap, kWhite, 32, 32, "Images\\white.tga"},
    {kResourceClone, kWhiteClone, static_cast<int32_t>(kWhite), 0, ""},
    {kResourceScreenFilter, kFilter, 0, 0, ""},
    {kResourceNode, kNode, 0, 0, ""},
    {kResourceWater, kWater, 720, 112, "Images\\back1ref.tga"},
    {kResourceWater, kWaterLeft, 360, 112, "Images\\back1ref.tga"},
    {kResourceDivider, kDivider, 16, 0, "ZEF\\divider.tga"},
    {kResourceGraph, kAnimated, 0, 0, "Graphs\\spin.zuv"},
    {kResourceGraph, kHollow, 0, 0, "Graphs\\hollow.zuv"},
    {kResourceFullScreen, kPicture, 640, 480, "Images\\map.tga"},
    {kResourceClone, kPictureClone, static_cast<int32_t>(kPicture), 0, ""},
    {kResourceBitmap, kSky, 32, 16, "Images\\sky.tga"},
    {kResourceClone, kOrphanClone, static_cast<int32_t>(kLater), 0, ""},
    {kResourceBitmap, kLater, 16, 16, "Images\\later.tga"},
    {kResourceBitmap, kGradient, 4, 64, "ZEF\\w_tropic.tga"},
    {kResourceEnd, 0, 0, 0, ""},
};

std::vector<std::string> FailureLines(const ZuvLogCapture& log) {
  std::vector<std::string> lines;
  for (const std::string& line : log.Lines())
    if (line.rfind("*** ", 0) == 0) lines.push_back(line);
  return lines;
}

bool Logged(const ZuvLogCapture& log, const std::string& text) {
  for (const std::string& line : log.Lines())
    if (line.find(text) != std::string::npos) return true;
  return false;
}

// The global is captured before any Start replaces it, so the destructor can put it back.
GraphicalResourceTest::GraphicalResourceTest() : m_previous(g_GraphicalResourceManager) {
  root = ZuvPtr<ZGroup>(ZuvCreateContainer<ZGroup>());
  root->SetName(ZString("Root Node"));
  IZOptimizeAttributesAction* made = nullptr;
  // made starts null, so sharing holds null unless CreateInstance writes a pointer.
  ZuvGetZuvmo()->CreateInstance(CLSID_ZOptimizeAttributesAction, IID_IZOptimizeAttributesAction,
                                reinterpret_cast<void**>(&made));
  sharing.Attach(made);
  folder.WriteMeshEffects();
  WriteBundles();
}

GraphicalResourceTest::~GraphicalResourceTest() {
  // The global is restored before the manager is reset, so it never points at a destroyed manager.
  g_GraphicalResourceManager = m_previous;
  manager.reset();
}

void GraphicalResourceTest::WriteBundles() {
  BundleBuilder one;
  one.AddBitmap("Images\\dot.tga", 64, 32);
  one.Save(folder, 1);

  // A null ball gives section 2 an empty group for "Graphs\ball.zuv".
  WriteModelBundles(nullptr, MakeAnimatedModel());

  BundleBuilder five;
  five.AddBitmap("Images\\later.tga", 16, 16);
  five.AddBitmap("ZEF\\w_tropic.tga", 4, 64);
  five.Save(folder, 5);
}

void GraphicalResourceTest::WriteModelBundles(ZContainer* ball, ZContainer* spin) {
  BundleBuilder two;
  two.AddModel("Graphs\\ball.zuv", ball);
  two.AddBitmap("Images\\white.tga", 64, 64);
  two.Save(folder, 2);

  BundleBuilder three;
  AddSectionThree(three, spin);
  three.Save(folder, 3);
}

void GraphicalResourceTest::AddSectionThree(BundleBuilder& three, ZContainer* spin) {
  three.AddModel("Graphs\\spin.zuv", spin, MakeSpinClips());
  // The hollow model is added with no geometry graph and no clips.
  three.AddModel("Graphs\\hollow.zuv", nullptr, nullptr, false);
  three.AddPicture("Images\\map.tga", 3);
  three.AddBitmap("Images\\sky.tga", 64, 64);
}

bool GraphicalResourceTest::Start(const ResourceDefinition* table) {
  manager = std::make_unique<GraphicalResourceManager>(table);
  g_GraphicalResourceManager = manager.get();
  return manager->Init(root, &render.services, sharing);
}

int32_t GraphicalResourceTest::Create(uint32_t resourceId) {
  int32_t handle = -1;
  // The handle stays -1 when creation fails, and the failure message prints the id in hex.
  EXPECT_TRUE(manager->CreateInstance(resourceId, &handle)) << std::hex << resourceId;
  return handle;
}

const GraphicalResourceManager::ResourceRecord& GraphicalResourceTest::RecordOf(
    uint32_t resourceId) const {
  const GraphicalResourceManager::ResourceRecord* record = manager->FindRecord(resourceId);
  EXPECT_NE(record, nullptr) << std::hex << resourceId;
  // The static empty record lets callers read fields of a missing resource without a null
  // reference, and the expectation above has already failed.
  static const GraphicalResourceManager::ResourceRecord c_none;
  return record ? *record : c_none;
}

std::vector<ZContainer*> GraphicalResourceTest::RootChildren() const {
  std::vector<ZContainer*> children;
  for (ZNode* child : root->m_Children) children.push_back(reinterpret_cast<ZContainer*>(child));
  return children;
}

ZSpriteSet* GraphicalResourceTest::SpritesOf(uint32_t bitmap) const {
  ZContainer* node = RecordOf(bitmap).spriteNode.Get();
  // A bin selector is unwrapped once to its chain. After that, only a ZShape whose geometry is a
  // ZSpriteSet yields a set, and any other step gives null.
  if (IsA<ZBinSelector>(node)) node = static_cast<ZBinSelector*>(node)->GetChain();
  ZGeometry* geometry = IsA<ZShape>(node) ? static_cast<ZShape*>(node)->GetGeometry() : nullptr;
  return IsA<ZSpriteSet>(geometry) ? static_cast<ZSpriteSet*>(geometry) : nullptr;
}

ZTransform* GraphicalResourceTest::TransformOf(int32_t handle) const {
  const GraphicalResourceManager::InstanceRecord* slot = manager->GetInstance(handle);
  // A missing slot or group gives a null core, and IsA then turns that into a null result.
  ZCore* core = slot && slot->group ? slot->group->GetCore() : nullptr;
  return IsA<ZTransform>(core) ? static_cast<ZTransform*>(core) : nullptr;
}

void GraphicalResourceTest::UpdateScene() {
  auto bound = CreateByClassId<IZBoundAction>(CLSID_ZBoundAction, IID_IZBoundAction);
  // In a void method, ASSERT_TRUE returns early, so Apply is never called on a null action.
  ASSERT_TRUE(bound);
  bound->Apply(root);
}

bool GraphicalResourceTest::UnderRoot(const ZContainer* container) const {
  for (ZContainer* child : RootChildren())
    if (child == container) return true;
  return false;
}

}  // namespace grmtest
