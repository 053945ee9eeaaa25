// The render-state manager: state ids and defaults given as attribute
// classes initialise, SetStates with its overrides, list order, dirty and
// ignore flags and defaults, the defaults a draw action sets, texture
// stages, Reset and ForceReset, and managers that hear of classes that
// initialise while they live.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "ZAction.h"
#include "ZAttribute.h"
#include "ZScnTestSupport.h"
#include "ZStateManager.h"
#include "ZTextureStage.h"
#include "ZuvLogCapture.h"

namespace {

inline constexpr CLSID CLSID_TStateAction = ZuvGuid("B2100000-0000-4000-8000-000000000001");
inline constexpr CLSID CLSID_TLateAttribute = ZuvGuid("B2100000-0000-4000-8000-000000000002");

// A draw action in miniature: every attribute and texture stage it is
// handed is recorded, and answers the result set for it (0 by default).
class TStateAction final : public ZAction {
  ZUV_DECLARE_ACTION_CLASS(TStateAction)

  std::vector<ZContainer*> applied;
  std::map<ZContainer*, HRESULT> results;

 private:
  TStateAction() = default;
  ~TStateAction() override = default;
};

HRESULT RecordState(ZActionBase* base, ZContainer* container) {
  auto* action = static_cast<TStateAction*>(base);
  action->applied.push_back(container);
  auto found = action->results.find(container);
  return found == action->results.end() ? S_OK : found->second;
}

}  // namespace

// An attribute class that only the test that watches a class initialise
// ever creates.
class TLateAttribute final : public ZAttribute {
  ZUV_DECLARE_CONTAINER(TLateAttribute)
  ZUV_VALUE_ACCESSORS(uint32_t, Level)

 private:
  explicit TLateAttribute(uint16_t classIndex) : ZAttribute(classIndex) {}
  uint32_t m_Level = 0;
};

ZUV_IMPLEMENT_ACTION_CLASS(TStateAction, ZAction, CLSID_TStateAction, g_ZScnUnit, nullptr)
ZUV_BEGIN_ACTION_METHODS(TStateAction, CLSID_TStateAction)
  ZUV_ACTION_METHOD(CLSID_ZAttribute, RecordState, 1)
  ZUV_ACTION_METHOD(CLSID_ZTextureStage, RecordState, 1)
ZUV_END_ACTION_METHODS(TStateAction)

ZSCN_BEGIN_ATTRIBUTE(TLateAttribute, ZAttribute, CLSID_TLateAttribute)
  ZUV_FIELD(0, Level, Uint32, m_Level, kScnField, 0u)
ZSCN_END_CONTAINER()

namespace {

using Applied = std::vector<ZContainer*>;

// The fourteen attribute classes of the library, initialised (which gives
// them their ids and defaults) before a manager is bound.
void InitAttributeClasses() {
  for (ZContainerClass* record :
       {&ZMaterial::c_class, &ZAlphaTest::c_class, &ZStencilTest::c_class,
        &ZZBufferWriteEnable::c_class, &ZDepthTest::c_class, &ZShadeMode::c_class,
        &ZCullFace::c_class, &ZFillMode::c_class, &ZPointSize::c_class, &ZLineWidth::c_class,
        &ZLineStipple::c_class, &ZLightingEnable::c_class, &ZFog::c_class,
        &ZBlendModeGL::c_class, &ZTextureStage::c_class})
    ASSERT_EQ(ZuvClass::InitClass(record), S_OK);
}

Held<TStateAction> NewAction() {
  Held<TStateAction> action;
  action.Attach(static_cast<TStateAction*>(
      static_cast<ZAction*>(static_cast<IZAction*>(TStateAction::c_class._CreateInstance()))));
  action->AddRef();
  return action;
}

Held<ZStateManager> NewManager(TStateAction* action) {
  Held<ZStateManager> manager;
  manager.Attach(ZStateManager::Create());
  manager->AddRef();
  if (action) manager->Init(action, action);
  return manager;
}

ZAttribute* Default(uint32_t id) {
  return ZStateManagerSingleton::GetInstance()->GetDefaultAttribute(id);
}

// Every default from id 1 up, in order.
Applied AllDefaults() {
  Applied defaults;
  for (uint32_t id = 1; id < ZStateManagerSingleton::GetIdCount(); ++id)
    if (Default(id)) defaults.push_back(Default(id));
  return defaults;
}

// The attributes in ascending state-id order.
Applied ById(Applied attributes) {
  std::stable_sort(attributes.begin(), attributes.end(), [](ZContainer* a, ZContainer* b) {
    return static_cast<ZAttribute*>(a)->GetStateId() < static_cast<ZAttribute*>(b)->GetStateId();
  });
  return attributes;
}

// True when a captured log line ends with the text.
bool LogHasLine(const ZuvLogCapture& log, const std::string& text) {
  for (const std::string& line : log.Lines())
    if (line.size() >= text.size() && line.compare(line.size() - text.size(), text.size(), text) == 0)
      return true;
  return false;
}

class ZStateManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitAttributeClasses();
    action = NewAction();
    manager = NewManager(action.Get());
    // Bring the device to the defaults, as a draw action's first shape does.
    manager->SetStates(nullptr, 0, nullptr, 0);
    action->applied.clear();
  }

  HRESULT Set(std::vector<ZAttribute*> attributes, std::vector<ZAttribute*> overrides = {}) {
    return manager->SetStates(attributes.data(), static_cast<uint32_t>(attributes.size()),
                              overrides.data(), static_cast<uint32_t>(overrides.size()));
  }

  Held<TStateAction> action;
  Held<ZStateManager> manager;
};

}  // namespace

TEST_F(ZStateManagerTest, AttributeClassesHaveDistinctIdsAndADefaultEach) {
  std::vector<bool> seen(ZStateManagerSingleton::GetIdCount(), false);
  for (ZContainerClass* record :
       {&ZMaterial::c_class, &ZAlphaTest::c_class, &ZStencilTest::c_class,
        &ZZBufferWriteEnable::c_class, &ZDepthTest::c_class, &ZShadeMode::c_class,
        &ZCullFace::c_class, &ZFillMode::c_class, &ZPointSize::c_class, &ZLineWidth::c_class,
        &ZLineStipple::c_class, &ZLightingEnable::c_class, &ZFog::c_class,
        &ZBlendModeGL::c_class}) {
    SCOPED_TRACE(record->GetClassName());
    uint32_t id = ZStateManagerSingleton::GetAttributeId(record->GetClassIndex());
    ASSERT_GE(id, 1u);
    ASSERT_LT(id, seen.size());
    EXPECT_FALSE(seen[id]);
    seen[id] = true;
    ASSERT_NE(Default(id), nullptr);
    EXPECT_EQ(Default(id)->GetClass(), record);
    // Instances carry their class's id; two instances the same one.
    Held<ZAttribute> a(static_cast<ZAttribute*>(ZuvContainerOf(record->_CreateInstance())));
    Held<ZAttribute> b(static_cast<ZAttribute*>(ZuvContainerOf(record->_CreateInstance())));
    EXPECT_EQ(a->GetStateId(), id);
    EXPECT_EQ(b->GetStateId(), id);
  }
  // No state: the base class and classes that are not attributes.
  EXPECT_EQ(Make<ZAttribute>()->GetStateId(), 0);
  EXPECT_EQ(ZStateManagerSingleton::GetAttributeId(ZAttribute::c_class.GetClassIndex()), 0);
  EXPECT_EQ(ZStateManagerSingleton::GetAttributeId(ZTextureStage::c_class.GetClassIndex()), 0);
  EXPECT_EQ(ZStateManagerSingleton::GetAttributeId(0xFFFF), 0);
  ASSERT_NE(ZStateManagerSingleton::GetInstance()->GetDefaultTextureStage(), nullptr);
  EXPECT_EQ(ZStateManagerSingleton::GetInstance()->GetDefaultTextureStage()->GetClass(),
            &ZTextureStage::c_class);
}

// A class that initialises while two managers live takes the next id, logs
// it, gets a default and is known to both managers at once.
TEST_F(ZStateManagerTest, AClassInitialisedLaterReachesEveryLiveManager) {
  ASSERT_FALSE(TLateAttribute::c_class.IsInitialized());
  Held<ZStateManager> second = NewManager(action.Get());
  uint32_t count = ZStateManagerSingleton::GetIdCount();
  ZuvLogCapture log;
  Held<TLateAttribute> late = Make<TLateAttribute>();
  uint32_t id = late->GetStateId();
  EXPECT_EQ(id, count);
  EXPECT_EQ(ZStateManagerSingleton::GetIdCount(), count + 1);
  EXPECT_TRUE(LogHasLine(log, "Attribute TLateAttribute assigned Id = " + std::to_string(id)));
  ZAttribute* lateDefault = Default(id);
  ASSERT_NE(lateDefault, nullptr);
  EXPECT_NE(lateDefault, late.Get());
  for (ZStateManager* m : {manager.Get(), second.Get()}) {
    uint32_t n = 0;
    ZAttribute* const* defaults = m->GetAllDefaultAttributes(n);
    ASSERT_EQ(n, count + 1);
    EXPECT_EQ(defaults[id], lateDefault);
  }
  // The next SetStates applies the new default once, in each manager.
  EXPECT_EQ(Set({}), S_OK);
  EXPECT_EQ(action->applied, Applied{lateDefault});
  action->applied.clear();
  second->SetStates(nullptr, 0, nullptr, 0);
  EXPECT_EQ(action->applied, AllDefaults());
}

TEST_F(ZStateManagerTest, ACurrentCleanAttributeIsNotAppliedAgainUntilItChanges) {
  Held<ZFog> fog = Make<ZFog>();
  ASSERT_EQ(Set({fog}), S_OK);
  EXPECT_EQ(action->applied, Applied{fog});
  EXPECT_FALSE(fog->IsDirty());
  EXPECT_EQ(manager->GetCurrentAttribute(fog->GetStateId()), fog.Get());
  action->applied.clear();
  Set({fog});
  EXPECT_TRUE(action->applied.empty());
  // A setter marks it dirty; a getter does not.
  fog->GetDensity();
  EXPECT_FALSE(fog->IsDirty());
  fog->SetDensity(0.5f);
  EXPECT_TRUE(fog->IsDirty());
  Set({fog});
  EXPECT_EQ(action->applied, Applied{fog});
  EXPECT_FALSE(fog->IsDirty());
  action->applied.clear();
  // SetDirty alone has the same effect.
  fog->SetDirty();
  Set({fog});
  EXPECT_EQ(action->applied, Applied{fog});
  action->applied.clear();
  // Leaving it out of the list brings its default back.
  Set({});
  EXPECT_EQ(action->applied, Applied{Default(fog->GetStateId())});
}

// Which attribute of an id wins: an override over the list, the first of
// the list, and every override in turn.
TEST_F(ZStateManagerTest, OverridesComeFirstAndTheListsFirstAttributeCounts) {
  Held<ZFog> shaderFog = Make<ZFog>();
  Held<ZFog> otherFog = Make<ZFog>();
  Held<ZFog> override1 = Make<ZFog>();
  Held<ZFog> override2 = Make<ZFog>();
  Held<ZMaterial> material = Make<ZMaterial>();

  Set({shaderFog, material}, {override1});
  EXPECT_EQ(action->applied, (Applied{override1, material}));
  action->applied.clear();

  Set({shaderFog, otherFog});
  EXPECT_EQ(action->applied, (Applied{shaderFog, Default(material->GetStateId())}));
  EXPECT_EQ(manager->GetCurrentAttribute(shaderFog->GetStateId()), shaderFog.Get());
  action->applied.clear();

  Set({}, {override1, override2});
  EXPECT_EQ(action->applied, (Applied{override1, override2}));
  EXPECT_EQ(manager->GetCurrentAttribute(shaderFog->GetStateId()), override2.Get());
}

TEST_F(ZStateManagerTest, AnIgnoredAttributeLeavesItsIdToTheNextOrTheDefault) {
  Held<ZFog> ignored = Make<ZFog>();
  Held<ZFog> fog = Make<ZFog>();
  ignored->SetFlags(kContainerFlagIgnore | kContainerFlagDirty);
  uint32_t id = fog->GetStateId();
  Set({fog});
  action->applied.clear();

  // Listed alone: the default takes over; as an override: the list's fog.
  Set({ignored});
  EXPECT_EQ(action->applied, Applied{Default(id)});
  action->applied.clear();
  Set({fog}, {ignored});
  EXPECT_EQ(action->applied, Applied{fog});
  action->applied.clear();
  Set({ignored, fog});
  EXPECT_TRUE(action->applied.empty());
  EXPECT_EQ(manager->GetCurrentAttribute(id), fog.Get());
  // Its dirty flag stays: it was never applied.
  EXPECT_TRUE(ignored->IsDirty());
}

TEST_F(ZStateManagerTest, DirtyAllAttributesAppliesEveryDefaultOnceInIdOrder) {
  manager->DirtyAllAttributes();
  Set({});
  EXPECT_EQ(action->applied, AllDefaults());
  action->applied.clear();
  Set({});
  EXPECT_TRUE(action->applied.empty());

  // A dirty default is applied again; InvalidateState forgets one id.
  ZAttribute* cullDefault = Default(Make<ZCullFace>()->GetStateId());
  ZAttribute* fogDefault = Default(Make<ZFog>()->GetStateId());
  cullDefault->SetDirty();
  manager->InvalidateState(&ZFog::c_class);
  Set({});
  EXPECT_EQ(action->applied, ById({cullDefault, fogDefault}));
  EXPECT_FALSE(cullDefault->IsDirty());
}

TEST_F(ZStateManagerTest, SetDefaultsKeepsTheLastOfAnIdAndRestoresTheLibrarysOnes) {
  Held<ZFog> first = Make<ZFog>();
  Held<ZFog> second = Make<ZFog>();
  uint32_t id = first->GetStateId();
  std::vector<ZAttribute*> defaults = {first.Get(), second.Get()};
  EXPECT_EQ(manager->SetDefaults(defaults.data(), 2), S_OK);
  uint32_t n = 0;
  EXPECT_EQ(manager->GetAllDefaultAttributes(n)[id], second.Get());
  EXPECT_EQ(n, ZStateManagerSingleton::GetIdCount());
  Set({});
  EXPECT_EQ(action->applied, Applied{second});
  action->applied.clear();

  EXPECT_EQ(manager->SetDefaults(nullptr, 0), S_OK);
  for (uint32_t i = 0; i < n; ++i) EXPECT_EQ(manager->GetAllDefaultAttributes(n)[i], Default(i));
  Set({});
  EXPECT_EQ(action->applied, Applied{Default(id)});
}

TEST_F(ZStateManagerTest, ResetAppliesChangedDefaultsAndStopsAtAFailure) {
  Held<ZFog> fog = Make<ZFog>();
  Held<ZMaterial> material = Make<ZMaterial>();
  Set({fog, material});
  action->applied.clear();
  // Reset looks at nothing but the current entries.
  ZAttribute* cullDefault = Default(Make<ZCullFace>()->GetStateId());
  cullDefault->SetDirty();
  ZAttribute* materialDefault = Default(material->GetStateId());
  ZAttribute* fogDefault = Default(fog->GetStateId());
  action->results[materialDefault] = E_FAIL;
  EXPECT_EQ(manager->Reset(), E_FAIL);
  // Whatever came before the failing default in id order was applied.
  Applied before = ById({materialDefault, fogDefault});
  before.resize(before[0] == materialDefault ? 1 : 2);
  EXPECT_EQ(action->applied, before);
  EXPECT_EQ(manager->GetCurrentAttribute(material->GetStateId()), material.Get());
  action->applied.clear();

  action->results.clear();
  EXPECT_EQ(manager->Reset(), S_OK);
  // The rest follows once the method succeeds.
  EXPECT_EQ(action->applied,
            before.size() == 1 ? ById({materialDefault, fogDefault}) : Applied{materialDefault});
  action->applied.clear();
  EXPECT_EQ(manager->Reset(), S_OK);
  EXPECT_TRUE(action->applied.empty());
  EXPECT_EQ(manager->ForceReset(), S_OK);
  EXPECT_EQ(action->applied, AllDefaults());
  EXPECT_TRUE(cullDefault->IsDirty());
  cullDefault->ClearDirty();
}

TEST_F(ZStateManagerTest, TextureStagesAreAppliedWhenTheyChangeAtTheirIndex) {
  ZTextureStage* defaultStage = ZStateManagerSingleton::GetInstance()->GetDefaultTextureStage();
  Held<ZTextureStage> stage = Make<ZTextureStage>();
  EXPECT_EQ(manager->GetStageCount(), 1u);
  action->results[stage] = 7;
  EXPECT_EQ(manager->ApplyTextureStage(0, stage), 7);
  EXPECT_EQ(manager->ApplyTextureStage(0, stage), S_OK);
  EXPECT_EQ(action->applied, Applied{stage});
  action->applied.clear();
  // Texture stages are not attribute states.
  manager->DirtyAllAttributes();
  EXPECT_EQ(manager->ApplyTextureStage(0, stage), S_OK);
  EXPECT_TRUE(action->applied.empty());

  EXPECT_EQ(manager->ApplyDefaultTextureStage(0), S_OK);
  EXPECT_EQ(manager->ApplyDefaultTextureStage(0), S_OK);
  EXPECT_EQ(action->applied, Applied{defaultStage});
  action->applied.clear();
  manager->InvalidateTextureStage(0);
  manager->ApplyDefaultTextureStage(0);
  EXPECT_EQ(action->applied, Applied{defaultStage});
  action->applied.clear();

  // A further index grows the manager; one far beyond any device is refused.
  EXPECT_EQ(manager->ApplyTextureStage(3, stage), 7);
  EXPECT_EQ(manager->GetStageCount(), 4u);
  EXPECT_EQ(manager->GetCurrentTextureStage(3), stage.Get());
  EXPECT_EQ(manager->ApplyDefaultTextureStage(2), S_OK);
  EXPECT_EQ(action->applied, (Applied{stage, defaultStage}));
  EXPECT_EQ(manager->ApplyTextureStage(kZStateManagerMaxStages, stage), E_INVALIDARG);
  EXPECT_EQ(manager->InvalidateTextureStage(1000), S_OK);
  manager->SetStageCount(1);
  EXPECT_EQ(manager->GetStageCount(), 1u);
}

// A manager that is not bound yet applies nothing and does not fail.
TEST(ZStateManager, AnUnboundManagerIsHarmless) {
  InitAttributeClasses();
  Held<ZStateManager> manager = NewManager(nullptr);
  Held<ZFog> fog = Make<ZFog>();
  std::vector<ZAttribute*> list = {fog.Get()};
  EXPECT_EQ(manager->SetStates(list.data(), 1, list.data(), 1), S_OK);
  EXPECT_EQ(manager->Reset(), S_OK);
  EXPECT_EQ(manager->ApplyDefaultTextureStage(0), S_OK);
  uint32_t n = 5;
  manager->GetAllDefaultAttributes(n);
  EXPECT_EQ(n, 0u);
}

TEST(ZStateManager, ManagersAreListedNewestFirstUntilTheirLastRelease) {
  Held<ZStateManager> a = NewManager(nullptr);
  Held<ZStateManager> b = NewManager(nullptr);
  EXPECT_EQ(ZStateManager::GetFirstManager(), b.Get());
  EXPECT_EQ(b->GetNextManager(), a.Get());
  EXPECT_EQ(b->GetClass(), &ZStateManager::c_class);
  EXPECT_EQ(*ZStateManager::c_class.GetClsId(), ZuvGuid("94EE9F3E-30B5-4D3D-9B5F-4FAC866965AD"));
  IUnknown* unknown = nullptr;
  EXPECT_EQ(b->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
  EXPECT_EQ(unknown->Release(), 1u);
  EXPECT_EQ(b->QueryInterface(IID_IZuvClassObserver, reinterpret_cast<void**>(&unknown)),
            E_NOINTERFACE);
  b = nullptr;
  EXPECT_EQ(ZStateManager::GetFirstManager(), a.Get());
}
