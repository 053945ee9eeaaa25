// ZCamera: turns a viewer description (eye position, target, up direction
// and a view window) into the view and projection matrices the draw action
// needs. Matrices are row-major with row vectors on the left; the
// projection maps depth to -1 .. 1 after the divide by w.
//
// The window (left, right, bottom, top) lies at distance 1 from the eye,
// not at the near plane. The view is rebuilt from position, target and up
// when one of them changed and the view matrix is asked for; the projection
// is computed when its parameters are set. A camera can also take its set-up
// from a scene-camera node gathered into a scene.
#pragma once

#include <cstdint>

#include "ZFrustum.h"
#include "ZMatrix4.h"
#include "ZScnApi.h"
#include "ZVector3.h"
#include "ZuvObject.h"

class ZContainer;
class ZSceneCamera;
struct IZScene;

inline constexpr CLSID CLSID_ZCamera = ZuvGuid("FFE4C5F7-607D-4DAC-9BCC-9538B409CFB7");
inline constexpr IID IID_IZCamera = ZuvGuid("7F2F5AFB-1BF2-4F92-ADEF-5864358C9768");

struct IZCamera : public IUnknown {
  // Does nothing; 0.
  virtual HRESULT Reserved() = 0;
  // The view matrix, rebuilt first when position, target or up changed.
  virtual const ZMatrix4* GetViewMatrix() = 0;
  // Copies the matrix into the view; a later change of position, target or
  // up (or one not yet used) replaces it at the next GetViewMatrix. 0.
  virtual HRESULT SetViewMatrix(const ZMatrix4& view) = 0;
  // The projection as last computed (the identity before the first).
  virtual const ZMatrix4* GetProjectionMatrix() = 0;
  // Left, right, bottom, top (at distance 1), near, far, orthographic.
  virtual const ZFrustum* GetProjectionParameters() = 0;
  // Copies the parameters and computes the projection. 0.
  virtual HRESULT SetProjectionParameters(const ZFrustum& parameters) = 0;
  virtual HRESULT SetPosition(const ZVector3& position) = 0;
  virtual HRESULT SetTarget(const ZVector3& target) = 0;
  virtual HRESULT SetUp(const ZVector3& up) = 0;
  // The projection from the node's focal length, aperture and clip
  // distances, the view from the inverse of its world matrix, which the
  // scene gives for the node gathered under root. 0; E_POINTER for a null
  // node or scene, E_INVALIDARG for a focal length of 0, E_FAIL when the
  // scene does not hold the node under root (the camera is not changed).
  virtual HRESULT SetFromSceneCamera(ZSceneCamera* camera, ZContainer* root, IZScene* scene) = 0;
  virtual ZuvClass* GetClass() = 0;

 protected:
  ~IZCamera() = default;
};

class ZSCN_API ZCamera final : public ZuvObjectRootBase, public IZCamera {
  ZUV_DECLARE_CLASS(ZCamera)

  HRESULT Reserved() override { return S_OK; }
  const ZMatrix4* GetViewMatrix() override;
  HRESULT SetViewMatrix(const ZMatrix4& view) override;
  const ZMatrix4* GetProjectionMatrix() override { return &m_projection; }
  const ZFrustum* GetProjectionParameters() override { return &m_parameters; }
  HRESULT SetProjectionParameters(const ZFrustum& parameters) override;
  HRESULT SetPosition(const ZVector3& position) override;
  HRESULT SetTarget(const ZVector3& target) override;
  HRESULT SetUp(const ZVector3& up) override;
  HRESULT SetFromSceneCamera(ZSceneCamera* camera, ZContainer* root, IZScene* scene) override;
  ZuvClass* GetClass() override { return &c_class; }

  const ZVector3& GetPosition() const { return m_position; }
  const ZVector3& GetTarget() const { return m_target; }
  const ZVector3& GetUp() const { return m_up; }

 private:
  ZCamera() = default;
  ~ZCamera() = default;

  void RebuildView();
  void ComputeProjection();

  ZMatrix4 m_view = ZMatrix4::Identity;
  ZMatrix4 m_projection = ZMatrix4::Identity;
  ZFrustum m_parameters{-1.0f, -1.0f, -1.0f, -1.0f, 1.0f, 300.0f, false};
  ZVector3 m_position{0, 0, 0};
  ZVector3 m_target{0, 0, -1};
  ZVector3 m_up{0, 1, 0};
  bool m_rebuildView = true;
};
