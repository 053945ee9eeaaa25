// ZGatherSceneAction: walks a graph and reports every camera, light and
// proxy node to a scene (IZScene, ZScene.h) together with the root the action was
// applied to and the chain of matrix cores above the node, outermost first.
// Shapes end the walk; transforms rebuild their matrices before they join
// the chain. The scene must be set before Apply; without one nothing is
// reported.
#pragma once

#include <vector>

#include "ZScene.h"
#include "ZScnActionOperations.h"
#include "ZScnApi.h"
#include "ZuvPtr.h"

inline constexpr CLSID CLSID_ZGatherSceneAction = ZuvGuid("5257C76E-E6E7-42F0-A18D-EFEDDEEB3ADF");
inline constexpr IID IID_IZGatherSceneAction = ZuvGuid("DC6529F5-A2C8-4C25-B08D-296EFEF32158");

struct IZGatherSceneAction : public IZAction {
  // Holds the scene (AddRef new, Release old); 0.
  virtual HRESULT SetScene(IZScene* scene) = 0;
  // The scene, no reference added.
  virtual IZScene* GetScene() = 0;

 protected:
  ~IZGatherSceneAction() = default;
};

class ZSCN_API ZGatherSceneAction : public ZAction, public IZGatherSceneAction {
  ZUV_DECLARE_ACTION_CLASS(ZGatherSceneAction)
  ZSCN_ACTION_OPERATIONS_OF_ZACTION()
  ZSCN_ACTION_APPLY_OF_ZACTION()
  // Empties the matrix path; the container becomes the root.
  HRESULT PreApply(ZContainer* container) override;
  HRESULT PostApply(ZContainer*) override { return S_OK; }

  HRESULT SetScene(IZScene* scene) override;
  IZScene* GetScene() override { return m_scene; }

  // What the handlers share.
  ZContainer* GetRoot() const { return m_root; }
  std::vector<ZMatrix*> m_path;

 protected:
  ZGatherSceneAction() = default;
  ~ZGatherSceneAction() override;

 private:
  ZContainer* m_root = nullptr;
  ZuvPtr<IZScene> m_scene;
};

ZSCN_API HRESULT ZuvGatherSceneMatrix(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvGatherSceneCamera(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvGatherSceneLight(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvGatherSceneProxy(ZActionBase* action, ZContainer* container);
