// Sharing while attribute classes initialise: the render-state manager
// offers each attribute class's default instance to the resource manager
// as the class initialises, and the first such offer creates the compare
// action, whose rows name attribute classes, one of which is initialising
// at that very moment. Each scenario starts the engine in a fresh child
// process, so that the attribute class it makes first is the first one the
// process ever initialises.
#include <gtest/gtest.h>

#include "StartupTestSupport.h"
#include "IZuvmo.h"
#include "ZAttribute.h"
#include "ZCompareGraphsAction.h"
#include "ZResourceManager.h"
#include "ZScnTestSupport.h"
#include "ZStateManager.h"
#include "ZuvConfig.h"
#include "ZuvEngine.h"
#include "ZuvPtr.h"

extern "C" ZUV_HOST_EXPORT const ZuvConfigVarEntry* ZuvClientExportConfigVars(void*) {
  static const ZuvConfigVarEntry c_table[] = {{"ZString.ArenaSize", "1048576"},
                                              {"ZContainer.ArenaSize", "2097152"},
                                              {"MField.ArenaSize", "2097152"},
                                              {nullptr, nullptr}};
  return c_table;
}

namespace {

// The object manager's resource manager (no reference added).
ZResourceManager* TheResourceManager() {
  IUnknown* unknown = ZuvGetZuvmo()->GetSingleton(CLSID_ZResourceManager);
  IZResourceManager* manager = nullptr;
  if (!unknown || FAILED(unknown->QueryInterface(IID_IZResourceManager,
                                                 reinterpret_cast<void**>(&manager))))
    return nullptr;
  manager->Release();
  return manager->GetClass() == &ZResourceManager::c_class ? static_cast<ZResourceManager*>(manager)
                                                           : nullptr;
}

// The default instance the state manager keeps for the class.
ZAttribute* DefaultOf(ZContainerClass& record) {
  const uint8_t id = ZStateManagerSingleton::GetAttributeId(record.GetClassIndex());
  EXPECT_NE(id, 0) << record.GetClassName() << " has a state id";
  return ZStateManagerSingleton::GetInstance()->GetDefaultAttribute(id);
}

// Makes an instance of T as the first attribute class of the process; its
// default enters the shared list, the compare action is made on the way,
// and an equal attribute offered afterwards comes back as the default.
template <class T>
void FirstAttributeClassScenario() {
  ASSERT_EQ(ZuvInitialize(0), S_OK);
  EXPECT_EQ(ZStateManagerSingleton::GetIdCount(), 0u) << "no attribute class has initialised";
  EXPECT_FALSE(T::c_class.IsInitialized());
  EXPECT_FALSE(ZCompareGraphsAction::c_class.IsInitialized());
  {
    ZuvPtr<T> made = Make<T>();
    EXPECT_EQ(ZStateManagerSingleton::GetIdCount(), 2u) << "one state id: 1";
    EXPECT_TRUE(ZCompareGraphsAction::c_class.IsInitialized());
    ZResourceManager* manager = TheResourceManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetSharedGraphCount(), 1u);
    ZAttribute* standard = DefaultOf(T::c_class);
    ASSERT_NE(standard, nullptr);
    EXPECT_EQ(manager->ShareGraph(standard), standard) << "the default is the shared one";
    EXPECT_EQ(manager->ShareGraph(made), standard) << "an equal attribute becomes the default";
    EXPECT_EQ(manager->GetSharedGraphCount(), 1u);

    // The alpha-test row is bound, whenever its class initialised: disabled
    // alpha tests that both carry the shared mark are equal.
    ZuvPtr<ZAlphaTest> less = Make<ZAlphaTest>();
    ZuvPtr<ZAlphaTest> greater = Make<ZAlphaTest>();
    less->SetCompareFunction(kCompareFunctionLess);
    greater->SetCompareFunction(kCompareFunctionGreater);
    less->SetFlags(less->GetFlags() | kContainerFlagShared);
    greater->SetFlags(greater->GetFlags() | kContainerFlagShared);
    EXPECT_EQ(manager->ShareGraph(less), less.Get());
    EXPECT_EQ(manager->ShareGraph(greater), less.Get());

    // So is the depth-test row: disabled depth tests are equal whatever
    // their ranges.
    ZuvPtr<ZDepthTest> near = Make<ZDepthTest>();
    ZuvPtr<ZDepthTest> far = Make<ZDepthTest>();
    near->SetEnable(false);
    far->SetEnable(false);
    far->SetFarZ(0.5f);
    EXPECT_EQ(manager->ShareGraph(near), near.Get());
    EXPECT_EQ(manager->ShareGraph(far), near.Get());
  }
  ZuvCleanup();
}

}  // namespace

TEST(ZScnSharingAtStartup, AlphaTestFirst) {
  RunInFreshProcess(&FirstAttributeClassScenario<ZAlphaTest>);
}

TEST(ZScnSharingAtStartup, DepthTestFirst) {
  RunInFreshProcess(&FirstAttributeClassScenario<ZDepthTest>);
}
