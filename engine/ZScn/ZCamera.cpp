/*
 * Keeps a camera's view and projection matrices in step with its settings: the position, target
 * and up setters only mark the view stale and GetViewMatrix rebuilds it on demand, while
 * SetProjectionParameters recomputes the projection at once; SetFromSceneCamera fills both from a
 * scene-camera node.
 */
#include "ZCamera.h"

#include <cmath>

#include "ZNode.h"
#include "ZScene.h"
#include "ZScnUnit.h"

ZUV_IMPLEMENT_CLASS(ZCamera, ZCamera, CLSID_ZCamera, g_ZScnUnit, kComponentCategoryClass, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZCamera)
  ZUV_INTERFACE_ENTRY(IZCamera)
ZUV_END_INTERFACE_MAP()

namespace {

// Half the width of the window at distance 1 per unit of aperture over
// focal length.
constexpr float kApertureScale = 12.7f;
// A candidate up axis shorter than this counts as running along the view direction, and the next
// fallback is tried.
constexpr float kMinAxisLength = 1e-6f;

}  // namespace

const ZMatrix4* ZCamera::GetViewMatrix() {
  if (m_rebuildView) RebuildView();
  return &m_view;
}

HRESULT ZCamera::SetViewMatrix(const ZMatrix4& view) {
  m_view = view;
  return S_OK;
}

HRESULT ZCamera::SetProjectionParameters(const ZFrustum& parameters) {
  m_parameters = parameters;
  ComputeProjection();
  return S_OK;
}

HRESULT ZCamera::SetPosition(const ZVector3& position) {
  m_position = position;
  m_rebuildView = true;
  return S_OK;
}

HRESULT ZCamera::SetTarget(const ZVector3& target) {
  m_target = target;
  m_rebuildView = true;
  return S_OK;
}

HRESULT ZCamera::SetUp(const ZVector3& up) {
  m_up = up;
  m_rebuildView = true;
  return S_OK;
}

void ZCamera::RebuildView() {
  const ZVector3& e = m_position;
  // The backward axis, its length in extended precision.
  const long double bx = static_cast<long double>(e.x) - m_target.x;
  const long double by = static_cast<long double>(e.y) - m_target.y;
  const long double bz = static_cast<long double>(e.z) - m_target.z;
  const long double length = std::sqrt(bx * bx + by * by + bz * bz);
  const ZVector3 z(static_cast<float>(bx / length), static_cast<float>(by / length),
                   static_cast<float>(bz / length));
  // The up axis: the part of Up across the view direction, or of the world
  // Y axis, or of the world Z axis when the others run along it.
  ZVector3 y = m_up - m_up.Dot(z) * z;
  // Example: eye (0, 5, 0), target at the origin and up (0, 1, 0) give z = (0, 1, 0); both Up and
  // world Y then reduce to zero, and world Z yields y = (0, 0, 1).
  if (y.Magnitude() < kMinAxisLength) y = ZVector3(0, 1, 0) - z.y * z;
  if (y.Magnitude() < kMinAxisLength) y = ZVector3(0, 0, 1) - z.z * z;
  y.Normalize();
  ZVector3 x;
  x.Cross(y, z);
  // The axes go in as columns; the fourth column stays as it is.
  for (int row = 0; row < 3; ++row) {
    m_view.m[row][0] = x[row];
    m_view.m[row][1] = y[row];
    m_view.m[row][2] = z[row];
  }
  // With row vectors on the left these entries send the eye to the origin: each view coordinate of
  // a point p is that axis dotted with p minus e.
  m_view.m[3][0] = -x.Dot(e);
  m_view.m[3][1] = -y.Dot(e);
  m_view.m[3][2] = -z.Dot(e);
  m_rebuildView = false;
}

void ZCamera::ComputeProjection() {
  const ZFrustum& p = m_parameters;
  const float l = p.left, r = p.right, b = p.bottom, t = p.top, n = p.near, f = p.far;
  // Sums and the height and depth differences are taken as 32-bit floats.
  const float rightPlusLeft = r + l;
  const float topPlusBottom = t + b;
  const float farPlusNear = f + n;
  const float topMinusBottom = t - b;
  const float farMinusNear = f - n;
  const double inverseWidth = 1.0 / (static_cast<double>(r) - l);
  ZMatrix4& m = m_projection;
  m.Set(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  m.m[0][0] = static_cast<float>(2.0 * inverseWidth);
  m.m[1][1] = 2.0f / topMinusBottom;
  if (!p.orthographic) {
    m.m[2][0] = static_cast<float>(rightPlusLeft * inverseWidth);
    m.m[2][1] = topPlusBottom / topMinusBottom;
    // Depth example: a point at view z = -n gives clip z = -n with w = n, so -1 after the divide;
    // one at z = -f gives f over f, so 1.
    m.m[2][2] = -farPlusNear / farMinusNear;
    m.m[2][3] = -1.0f;
    m.m[3][2] = -2.0f * f * n / farMinusNear;
    m.m[3][3] = 0.0f;
  } else {
    // Orthographic depth keeps w = 1: view z = -n maps to (2n - f - n) / (f - n) = -1, and z = -f
    // maps to 1.
    m.m[2][2] = -2.0f / farMinusNear;
    m.m[3][0] = static_cast<float>(-(rightPlusLeft * inverseWidth));
    m.m[3][1] = -topPlusBottom / topMinusBottom;
    m.m[3][2] = -farPlusNear / farMinusNear;
    m.m[3][3] = 1.0f;
  }
}

HRESULT ZCamera::SetFromSceneCamera(ZSceneCamera* camera, ZContainer* root, IZScene* scene) {
  // Every check that can fail comes before the first member is written, so a failed call leaves
  // the camera unchanged.
  if (!camera || !scene) return E_POINTER;
  if (camera->GetFocalLength() == 0.0f) return E_INVALIDARG;
  const ZMatrix43* world = nullptr;
  if (FAILED(scene->GetCameraWorldMatrix(camera, root, &world)) || !world) return E_FAIL;
  ZMatrix4 view;
  HRESULT hr = view.InverseAffine(ZMatrix4(*world));
  if (FAILED(hr)) return hr;

  ZFrustum parameters;
  parameters.orthographic = false;
  parameters.near = camera->GetNearClip();
  parameters.far = camera->GetFarClip();
  // Example: an aperture x of 1 with a focal length of 12.7 gives right = 1, a window from -1 to 1
  // at distance 1.
  parameters.right = kApertureScale * camera->GetAperture().x / camera->GetFocalLength();
  parameters.left = -parameters.right;
  parameters.top = kApertureScale * camera->GetAperture().y / camera->GetFocalLength();
  parameters.bottom = -parameters.top;
  SetProjectionParameters(parameters);
  // The view is written directly; clearing the flag stops the stored position, target and up,
  // which keep their old values, from replacing it at the next GetViewMatrix.
  m_view = view;
  m_rebuildView = false;
  return S_OK;
}
