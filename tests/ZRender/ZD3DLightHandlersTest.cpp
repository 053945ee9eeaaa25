// Lights over the recording double: placed only while the scene's lights
// are drawn, numbered from 0 in each list, the indices of a longer earlier
// list switched off; positions under the whole world matrix and directions
// under its rotation only; the cone of each spot-light class. A light's
// index is its place in the scene's list, which the scene orders by node,
// not by the order the lights were added: the tests ask the scene.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "ZLight.h"
#include "ZMatrix.h"
#include "ZRenderDrawSupport.h"
#include "ZScene.h"

namespace rendertest {
namespace {

using ::testing::ElementsAre;

constexpr float kDegree = 3.14159265358979f / 180.0f;

class LightTest : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    scene = CreateHeld<ZScene, IZScene>(CLSID_ZScene, IID_IZScene);
    ASSERT_TRUE(scene);
    root = g.Add<ZGroup>();
  }
  void TearDown() override {
    scene.Release();
    DrawTest::TearDown();
  }

  // Adds the light to the scene under the matrices, outermost first.
  template <class T>
  T* Light(std::initializer_list<ZMatrix*> path = {}) {
    T* light = g.Add<T>();
    std::vector<ZMatrix*> matrices(path);
    EXPECT_EQ(scene->AddLight(light, root, matrices.data(), static_cast<uint32_t>(matrices.size())), S_OK);
    return light;
  }
  ZMatrix* Matrix(const ZMatrix43& m) {
    auto* matrix = g.Add<ZMatrix>();
    matrix->SetMatrix(m);
    return matrix;
  }
  void Place() {
    recorder.ClearCalls();
    ASSERT_EQ(draw->DrawGraph(static_cast<IZScene*>(scene.Get())), S_OK);
  }
  // The light's place in the scene's list: the index it is drawn with.
  DWORD IndexOf(ZContainer* light) {
    for (uint32_t i = 0; i < scene->GetLightCount(); ++i) {
      ZContainer* node = nullptr;
      ZContainer* at = nullptr;
      if (SUCCEEDED(scene->GetLight(i, &node, &at)) && node == light) return i;
    }
    ADD_FAILURE() << "the light is not in the scene";
    return 0;
  }
  // The light the device holds for the scene's light.
  D3DLIGHT8 DeviceLightOf(ZContainer* light) { return DeviceLight(IndexOf(light)); }
  // The light the device holds at the index.
  D3DLIGHT8 DeviceLight(DWORD index) {
    for (const ZwinD3D8LightSlot& slot : DeviceState().lights)
      if (slot.index == index) return slot.light;
    ADD_FAILURE() << "no light " << index;
    return D3DLIGHT8{};
  }

  ZuvPtr<ZScene> scene;
  ZGroup* root = nullptr;
};

TEST_F(LightTest, LightsArePlacedOnlyWithTheScenesListAndNumberedFromZero) {
  auto* sun = Light<ZDirectionalLight>();
  sun->SetDiffuseColor(ZColor3f(0.5f, 0.25f, 1));
  auto* lamp = Light<ZPointLight>();
  lamp->SetRange(3);
  lamp->SetLinearAttenuation(0.5f);
  ZSpotLight* spot = Light<ZSpotLight>();

  // A light met in a graph changes nothing on the device.
  ASSERT_EQ(draw->Apply(sun), S_OK);
  EXPECT_TRUE(CallsOf({"SetLight", "LightEnable"}).empty());

  Place();
  EXPECT_THAT(Calls("LightEnable"),
              ElementsAre("LightEnable(0, 1)", "LightEnable(1, 1)", "LightEnable(2, 1)"));
  const D3DLIGHT8 first = DeviceLightOf(sun);
  EXPECT_EQ(first.Type, D3DLIGHT_DIRECTIONAL);
  EXPECT_EQ(first.Diffuse.g, 0.25f);
  EXPECT_EQ(first.Diffuse.a, 1.0f);
  const D3DLIGHT8 second = DeviceLightOf(lamp);
  EXPECT_EQ(second.Type, D3DLIGHT_POINT);
  EXPECT_EQ(second.Range, 10000.0f);
  EXPECT_EQ(second.Attenuation0, 1.0f);
  EXPECT_EQ(second.Attenuation1, 0.5f);
  EXPECT_EQ(DeviceLightOf(spot).Type, D3DLIGHT_SPOT);

  // The next frame's list is shorter: its lights start again at 0 and the
  // index it no longer uses goes dark.
  ASSERT_EQ(scene->RemoveLight(lamp, root), S_OK);
  Place();
  EXPECT_THAT(Calls("LightEnable"),
              ElementsAre("LightEnable(0, 1)", "LightEnable(1, 1)", "LightEnable(2, 0)"));
  EXPECT_EQ(DeviceLightOf(spot).Type, D3DLIGHT_SPOT);
  EXPECT_EQ(DeviceLightOf(sun).Type, D3DLIGHT_DIRECTIONAL);
  ASSERT_EQ(scene->RemoveLight(spot, root), S_OK);
  ASSERT_EQ(scene->RemoveLight(sun, root), S_OK);
  Place();
  EXPECT_THAT(Calls("LightEnable"), ElementsAre("LightEnable(0, 0)", "LightEnable(1, 0)"));
  for (const ZwinD3D8LightSlot& slot : DeviceState().lights) EXPECT_FALSE(slot.enabled) << slot.index;
}

TEST_F(LightTest, PositionsFollowTheWholeMatrixAndDirectionsOnlyItsRotation) {
  ZMatrix43 moved;
  moved.SetTranslation(1, 2, 3);
  // A quarter turn about z (row vectors: x goes to y) and a move.
  ZMatrix43 turned;
  turned.SetTranslation(5, 0, 0);
  turned.rotation = ZMatrix3(0, 1, 0, -1, 0, 0, 0, 0, 1);
  auto* sun = Light<ZDirectionalLight>({Matrix(moved)});
  sun->SetDirection(ZVector3(0, 0, -1));
  auto* spot = Light<ZSpotLight>({Matrix(turned)});
  spot->SetDirection(ZVector3(1, 0, 0));
  spot->SetPosition(ZVector3(1, 0, 0));
  Place();
  EXPECT_TRUE(NearVector(DeviceLightOf(sun).Direction, 0, 0, -1, 1e-5f));
  EXPECT_TRUE(NearVector(DeviceLightOf(spot).Direction, 0, 1, 0, 1e-5f));
  EXPECT_TRUE(NearVector(DeviceLightOf(spot).Position, 5, 1, 0, 1e-5f));
}

TEST_F(LightTest, EachSpotClassGivesItsCone) {
  auto* direct = Light<ZD3dSpotLight>();
  direct->SetInner(20);
  direct->SetOuter(40);
  direct->SetFalloff(2);
  auto* open = Light<ZOglSpotLight>();
  open->SetCutoff(30);
  open->SetExponent(5);
  auto* plain = Light<ZSpotLight>();
  Place();
  struct Cone {
    ZContainer* light;
    float theta, phi, falloff;
  };
  const Cone kCones[] = {{direct, 20 * kDegree, 40 * kDegree, 2}, {open, 60 * kDegree, 60 * kDegree, 5},
                         {plain, 180 * kDegree, 180 * kDegree, 1}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const D3DLIGHT8 light = DeviceLightOf(kCones[i].light);
    EXPECT_EQ(light.Type, D3DLIGHT_SPOT);
    EXPECT_NEAR(light.Theta, kCones[i].theta, 1e-6f);
    EXPECT_NEAR(light.Phi, kCones[i].phi, 1e-6f);
    EXPECT_EQ(light.Falloff, kCones[i].falloff);
  }
}

}  // namespace
}  // namespace rendertest
