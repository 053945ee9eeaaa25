// The camera: look-at view matrices, when the view is rebuilt, perspective
// and orthographic projections against reference values, the view volume's
// corners and planes through the projection, and the set-up from a scene
// camera gathered into a scene.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "ZCamera.h"
#include "ZEngineObjectSupport.h"
#include "ZMatrix.h"
#include "ZNode.h"
#include "ZScene.h"
#include "ZScnTestSupport.h"

namespace {

Held<ZCamera> NewCamera() { return CreateHeld<ZCamera, IZCamera>(CLSID_ZCamera, IID_IZCamera); }
Held<ZScene> NewScene() { return CreateHeld<ZScene, IZScene>(CLSID_ZScene, IID_IZScene); }

void ExpectMatrixNear(const ZMatrix4& actual, const ZMatrix4& expected, float tolerance,
                      const char* what) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(actual.m[r][c], expected.m[r][c], tolerance) << what << " m" << r << c;
}

// The point (x, y, z, 1) times m, divided by w.
ZVector3 Project(const ZVector3& p, const ZMatrix4& m) {
  float out[4];
  for (int c = 0; c < 4; ++c) out[c] = p.x * m.m[0][c] + p.y * m.m[1][c] + p.z * m.m[2][c] + m.m[3][c];
  return ZVector3(out[0] / out[3], out[1] / out[3], out[2] / out[3]);
}

const ZFrustum kGameWindow{-0.64f, 0.64f, -0.48f, 0.48f, 1.0f, 1000.0f, false};

}  // namespace

TEST(ZCamera, NewCameraDefaults) {
  Held<ZCamera> camera = NewCamera();
  ASSERT_TRUE(camera);
  EXPECT_STREQ(camera->GetClass()->GetClassName(), "ZCamera");
  EXPECT_EQ(camera->Reserved(), S_OK);
  EXPECT_EQ(*camera->GetProjectionMatrix(), ZMatrix4::Identity);
  const ZFrustum& p = *camera->GetProjectionParameters();
  EXPECT_EQ(p.left, -1.0f);
  EXPECT_EQ(p.right, -1.0f);
  EXPECT_EQ(p.bottom, -1.0f);
  EXPECT_EQ(p.top, -1.0f);
  EXPECT_EQ(p.near, 1.0f);
  EXPECT_EQ(p.far, 300.0f);
  EXPECT_FALSE(p.orthographic);
  // From (0, 0, 0) towards (0, 0, -1) with up (0, 1, 0): the identity.
  ExpectMatrixNear(*camera->GetViewMatrix(), ZMatrix4::Identity, 0.0f, "new view");
}

struct LookAtCase {
  const char* name;
  ZVector3 eye, target, up;
  ZMatrix4 view;
};

TEST(ZCamera, LookAtViews) {
  const LookAtCase cases[] = {
      {"along z", {0, 0, 5}, {0, 0, 0}, {0, 1, 0},
       ZMatrix4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1)},
      // Up along the view direction: the world z axis takes its place.
      {"down from above", {0, 5, 0}, {0, 0, 0}, {0, 1, 0},
       ZMatrix4(-1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, -5, 1)},
      // The game's camera.
      {"game camera", {7, 10, 4}, {0, 0, 0}, {0, 1, 0},
       ZMatrix4(0.49613894f, -0.67592637f, 0.54494926f, 0, 0, 0.62764591f, 0.77849894f, 0,
                -0.86824314f, -0.38624364f, 0.31139958f, 0, 0, 0, -12.845233f, 1)},
      // A tilted up vector only gives the plane of the up axis.
      {"tilted up", {0, 0, 5}, {0, 0, 0}, {0, 1, 3},
       ZMatrix4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1)},
      {"sideways", {3, 1, 2}, {3, 1, -8}, {1, 0, 0},
       ZMatrix4(0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, -3, -2, 1)},
  };
  for (const LookAtCase& c : cases) {
    Held<ZCamera> camera = NewCamera();
    camera->SetPosition(c.eye);
    camera->SetTarget(c.target);
    camera->SetUp(c.up);
    const ZMatrix4& view = *camera->GetViewMatrix();
    ExpectMatrixNear(view, c.view, 1e-5f, c.name);
    // The eye goes to the origin, the target onto the negative z axis.
    ZVector3 eye, target;
    eye.TransformAffine(c.eye, view);
    target.TransformAffine(c.target, view);
    EXPECT_NEAR(eye.Magnitude(), 0.0f, 1e-5f) << c.name;
    EXPECT_NEAR(target.x, 0.0f, 1e-5f) << c.name;
    EXPECT_NEAR(target.y, 0.0f, 1e-5f) << c.name;
    EXPECT_NEAR(target.z, -c.eye.Distance(c.target), 1e-5f) << c.name;
  }
}

// A set view lasts until position, target or up change; a view never built
// is built at the first request, replacing a set one.
TEST(ZCamera, SetViewMatrixAndRebuilds) {
  const ZMatrix4 set(2, 0, 0, 7, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1);
  Held<ZCamera> camera = NewCamera();
  EXPECT_EQ(camera->SetViewMatrix(set), S_OK);
  // The rebuild writes three columns; the fourth stays as set.
  ZMatrix4 expected = ZMatrix4::Identity;
  expected.m[0][3] = 7;
  ExpectMatrixNear(*camera->GetViewMatrix(), expected, 0.0f, "rebuilt over a set view");

  camera->SetViewMatrix(set);
  EXPECT_EQ(*camera->GetViewMatrix(), set);
  camera->SetPosition(ZVector3(0, 0, 5));
  const ZMatrix4& view = *camera->GetViewMatrix();
  EXPECT_EQ(view.m[0][3], 7.0f);
  EXPECT_EQ(view.m[3][2], -5.0f);
  EXPECT_EQ(view.m[0][0], 1.0f);
}

struct ProjectionCase {
  const char* name;
  ZFrustum window;
  ZMatrix4 expected;
};

TEST(ZCamera, Projections) {
  const ProjectionCase cases[] = {
      {"game window", kGameWindow,
       ZMatrix4(1 / 0.64f, 0, 0, 0, 0, 1 / 0.48f, 0, 0, 0, 0, -1001.0f / 999.0f, -1, 0, 0,
                -2000.0f / 999.0f, 0)},
      {"off centre", {-1, 3, -1, 2, 2, 10, false},
       ZMatrix4(0.5f, 0, 0, 0, 0, 2.0f / 3, 0, 0, 0.5f, 1.0f / 3, -1.5f, -1, 0, 0, -5, 0)},
      {"orthographic", {-2, 4, -1, 1, 1, 11, true},
       ZMatrix4(1.0f / 3, 0, 0, 0, 0, 1, 0, 0, 0, 0, -0.2f, 0, -1.0f / 3, 0, -1.2f, 1)},
  };
  for (const ProjectionCase& c : cases) {
    Held<ZCamera> camera = NewCamera();
    ASSERT_EQ(camera->SetProjectionParameters(c.window), S_OK);
    ExpectMatrixNear(*camera->GetProjectionMatrix(), c.expected, 1e-6f, c.name);
    EXPECT_EQ(std::memcmp(camera->GetProjectionParameters(), &c.window, sizeof(ZFrustum)), 0);
  }
}

// The corners of the view volume land on the corners of the -1 .. 1 cube,
// and the frustum's planes hold the corners they join.
TEST(ZCamera, ViewVolumeCornersAndPlanes) {
  for (const ZFrustum& window : {kGameWindow, ZFrustum{-1, 3, -1, 2, 1, 10, false},
                                 ZFrustum{-2, 4, -1, 1, 1, 11, true}}) {
    Held<ZCamera> camera = NewCamera();
    camera->SetProjectionParameters(window);
    const ZMatrix4& projection = *camera->GetProjectionMatrix();
    // The window lies at distance 1, the near plane too: its corners are the
    // near corners, and the far corners are them moved out to far.
    ZVector3 corners[8];  // in the frustum's own space, which looks along +z
    for (int i = 0; i < 8; ++i) {
      const bool right = i & 1, top = i & 2, far = i & 4;
      const float depth = far ? window.far : window.near;
      const float scale = window.orthographic ? 1.0f : depth;
      corners[i] = ZVector3((right ? window.right : window.left) * scale,
                            (top ? window.top : window.bottom) * scale, depth);
      const ZVector3 ndc = Project(ZVector3(corners[i].x, corners[i].y, -depth), projection);
      EXPECT_NEAR(ndc.x, right ? 1.0f : -1.0f, 1e-4f) << i;
      EXPECT_NEAR(ndc.y, top ? 1.0f : -1.0f, 1e-4f) << i;
      EXPECT_NEAR(ndc.z, far ? 1.0f : -1.0f, 1e-4f) << i;
    }
    if (window.orthographic) continue;
    ZPlane planes[6];
    window.GetPlanes(&planes[0], &planes[1], &planes[2], &planes[3], &planes[4], &planes[5]);
    // Left, right, bottom, top, near, far: the corners each plane joins.
    const int members[6][4] = {{0, 2, 4, 6}, {1, 3, 5, 7}, {0, 1, 4, 5},
                               {2, 3, 6, 7}, {0, 1, 2, 3}, {4, 5, 6, 7}};
    for (int p = 0; p < 6; ++p)
      for (int corner : members[p])
        EXPECT_NEAR(planes[p].normal.Dot(corners[corner]) + planes[p].d, 0.0f,
                    1e-5f * window.far)
            << "plane " << p << " corner " << corner;
  }
}

// A scene camera's lens and clip distances give the window; its world
// matrix, through the scene, gives the view as its inverse.
TEST(ZCamera, FromSceneCamera) {
  Held<ZGroup> root = Make<ZGroup>();
  Held<ZSceneCamera> node = Make<ZSceneCamera>();
  node->SetFocalLength(12.7f);
  node->SetAperture(ZVector2(1.0f, 0.75f));
  node->SetNearClip(1.0f);
  node->SetFarClip(500.0f);
  Held<ZMatrix> core = Make<ZMatrix>();
  ZMatrix43 world = ZMatrix43::Identity;
  world.rotation = ZMatrix3(0, 0, -1, 0, 1, 0, 1, 0, 0);  // a quarter turn about y
  world.translation = ZVector3(4, 5, 6);
  core->SetMatrix(world);
  Held<ZScene> scene = NewScene();
  ZMatrix* path[] = {core};
  scene->AddCamera(node, root, path, 1);

  Held<ZCamera> camera = NewCamera();
  camera->SetPosition(ZVector3(1, 1, 1));
  ASSERT_EQ(camera->SetFromSceneCamera(node, root, scene), S_OK);
  const ZFrustum& p = *camera->GetProjectionParameters();
  EXPECT_FLOAT_EQ(p.left, -1.0f);
  EXPECT_FLOAT_EQ(p.right, 1.0f);
  EXPECT_FLOAT_EQ(p.bottom, -0.75f);
  EXPECT_FLOAT_EQ(p.top, 0.75f);
  EXPECT_EQ(p.near, 1.0f);
  EXPECT_EQ(p.far, 500.0f);
  EXPECT_FALSE(p.orthographic);
  EXPECT_NEAR(camera->GetProjectionMatrix()->m[3][2], -1000.0f / 499.0f, 1e-5f);
  // The view undoes the world matrix (and is not rebuilt from the position
  // set before).
  ZMatrix4 product;
  product.Multiply(ZMatrix4(world), *camera->GetViewMatrix());
  ExpectMatrixNear(product, ZMatrix4::Identity, 1e-5f, "world x view");

  // Refused: no node or scene, no focal length, a node the scene does not
  // hold under that root. The camera stays as it was.
  const ZMatrix4 view = *camera->GetViewMatrix();
  const ZMatrix4 projection = *camera->GetProjectionMatrix();
  Held<ZGroup> otherRoot = Make<ZGroup>();
  EXPECT_EQ(camera->SetFromSceneCamera(nullptr, root, scene), E_POINTER);
  EXPECT_EQ(camera->SetFromSceneCamera(node, root, nullptr), E_POINTER);
  EXPECT_EQ(camera->SetFromSceneCamera(node, otherRoot, scene), E_FAIL);
  node->SetFocalLength(0.0f);
  EXPECT_EQ(camera->SetFromSceneCamera(node, root, scene), E_INVALIDARG);
  EXPECT_EQ(*camera->GetViewMatrix(), view);
  EXPECT_EQ(*camera->GetProjectionMatrix(), projection);
}
