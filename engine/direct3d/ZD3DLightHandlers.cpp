/*
 * Places the scene's directional, point and spot lights on the current Direct3D device. Each
 * handler casts the container to its light class and hands PlaceLight a lambda that fills the
 * type-specific fields. PlaceLight sets the colours and a fixed range, runs the lambda with the
 * action's view matrix so positions and directions land in view space, and gives the light the
 * next index from the draw state's lightCount, enabling it. Nothing is placed unless the state's
 * drawingList is set and a device exists.
 */
#include "ZD3DLightHandlers.h"

#include "ZD3DDrawAction.h"
#include "ZLight.h"
#include "ZRenderInternal.h"

namespace {

// Converts the cone angles the spot lights give in degrees.
constexpr float kRadiansPerDegree = 3.14159265358979f / 180.0f;
// Every light gets this range, so in practice attenuation, not range, limits its reach.
constexpr float kLightRange = 10000.0f;

// Alpha is always 1.
D3DCOLORVALUE ColorValue(const ZColor3f& c) { return {c.r, c.g, c.b, 1.0f}; }

// A position under the matrix (row vectors, translation in the fourth row).
D3DVECTOR Point(const ZMatrix4& m, const ZVector3& p) {
  // p is treated as a row vector with w = 1, so the fourth row adds the translation.
  return {p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
          p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
          p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]};
}

// A direction under the matrix's first three rows.
D3DVECTOR Direction(const ZMatrix4& m, const ZVector3& d) {
  // Leaves out the fourth row, so directions are not moved, and does not normalise them.
  return {d.x * m.m[0][0] + d.y * m.m[1][0] + d.z * m.m[2][0],
          d.x * m.m[0][1] + d.y * m.m[1][1] + d.z * m.m[2][1],
          d.x * m.m[0][2] + d.y * m.m[1][2] + d.z * m.m[2][2]};
}

// Shared by point and spot lights: the view-space position and the three attenuation factors.
void PointPart(const ZMatrix4& view, const ZPointLight* light, D3DLIGHT8* out) {
  out->Position = Point(view, light->GetPosition());
  out->Attenuation0 = light->GetConstantAttenuation();
  out->Attenuation1 = light->GetLinearAttenuation();
  out->Attenuation2 = light->GetQuadraticAttenuation();
}

// Unless no scene's lights are being placed (or there is no device), the
// light of that type with its colours and range, the rest filled by
// fill(view matrix, light), takes the next index.
template <class Fill>
HRESULT PlaceLight(ZActionBase* base, const ZLight* light, D3DLIGHTTYPE type, Fill fill) {
  auto* action = static_cast<ZD3DDrawAction*>(base);
  IDirect3DDevice8* device = g_ZD3DCurrentDevice;
  // Returns S_OK in both skipped cases, so the traversal still goes on.
  if (!action->State().drawingList || !device) return S_OK;
  D3DLIGHT8 d3d{};
  d3d.Type = type;
  d3d.Diffuse = ColorValue(light->GetDiffuseColor());
  d3d.Specular = ColorValue(light->GetSpecularColor());
  d3d.Ambient = ColorValue(light->GetAmbientColor());
  d3d.Range = kLightRange;
  fill(*action->GetViewMatrix(), &d3d);
  // Post-increment: the light takes the index lightCount held, and the next light takes one more.
  const DWORD index = action->State().lightCount++;
  device->SetLight(index, &d3d);
  device->LightEnable(index, TRUE);
  return S_OK;
}

}  // namespace

HRESULT ZuvD3DDrawDirectionalLight(ZActionBase* base, ZContainer* container) {
  auto* light = static_cast<ZDirectionalLight*>(container);
  return PlaceLight(base, light, D3DLIGHT_DIRECTIONAL, [light](const ZMatrix4& view, D3DLIGHT8* out) {
    out->Direction = Direction(view, light->GetDirection());
  });
}

HRESULT ZuvD3DDrawPointLight(ZActionBase* base, ZContainer* container) {
  auto* light = static_cast<ZPointLight*>(container);
  return PlaceLight(base, light, D3DLIGHT_POINT,
                    [light](const ZMatrix4& view, D3DLIGHT8* out) { PointPart(view, light, out); });
}

HRESULT ZuvD3DDrawSpotLight(ZActionBase* base, ZContainer* container) {
  auto* light = static_cast<ZSpotLight*>(container);
  return PlaceLight(base, light, D3DLIGHT_SPOT, [light](const ZMatrix4& view, D3DLIGHT8* out) {
    PointPart(view, light, out);
    out->Direction = Direction(view, light->GetDirection());
    ZuvClass* lightClass = light->GetClass();
    // Inner and outer cone angles map straight to Theta and Phi after conversion to radians.
    if (lightClass->IsKindOf(&ZD3dSpotLight::c_class)) {
      auto* cone = static_cast<ZD3dSpotLight*>(light);
      out->Theta = cone->GetInner() * kRadiansPerDegree;
      out->Phi = cone->GetOuter() * kRadiansPerDegree;
      out->Falloff = cone->GetFalloff();
    } else if (lightClass->IsKindOf(&ZOglSpotLight::c_class)) {
      auto* cone = static_cast<ZOglSpotLight*>(light);
      // The cutoff is doubled into the full cone Phi; a cutoff of 30 degrees gives 60 degrees,
      // about 1.047 radians. Theta equals Phi, so the cone has no softened band and the exponent
      // becomes the falloff.
      out->Phi = 2.0f * cone->GetCutoff() * kRadiansPerDegree;
      out->Theta = out->Phi;
      out->Falloff = cone->GetExponent();
    } else {
      // Any other spot class gets a 180-degree cone, that is π radians.
      out->Theta = out->Phi = 180.0f * kRadiansPerDegree;
      out->Falloff = 1.0f;
    }
  });
}

// ZuvD3DDrawSpotLight's class check chooses the cutoff-and-exponent branch for these lights.
HRESULT ZuvD3DDrawOglSpotLight(ZActionBase* base, ZContainer* container) {
  return ZuvD3DDrawSpotLight(base, container);
}
