/*
 * Collects cameras, lights and proxies into a scene during one walk of a graph. The matrix handler
 * pushes each matrix onto the shared path before descending through ZuvActionCore and pops it
 * afterwards. At any reported node the path therefore holds the matrices between the root and that
 * node. PreApply must run first, to clear the path and record the root that every report passes
 * along.
 */
#include "ZGatherSceneAction.h"

#include "ZDefaultTraversal.h"
#include "ZLight.h"
#include "ZMatrix.h"
#include "ZNode.h"
#include "ZShape.h"

ZUV_IMPLEMENT_ACTION_RECORD(ZGatherSceneAction, ZAction, CLSID_ZGatherSceneAction, g_ZScnUnit,
                            nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZGatherSceneAction)
  ZUV_INTERFACE_ENTRY(IZGatherSceneAction)
  ZUV_CHAIN_INTERFACE_MAP(ZAction)
ZUV_END_INTERFACE_MAP()

ZUV_BEGIN_ACTION_METHODS(ZGatherSceneAction, CLSID_ZGatherSceneAction)
  ZUV_ACTION_METHOD(CLSID_ZMatrix, ZuvGatherSceneMatrix, 1)
  ZUV_ACTION_METHOD(CLSID_ZSceneCamera, ZuvGatherSceneCamera, 1)
  ZUV_ACTION_METHOD(CLSID_ZLight, ZuvGatherSceneLight, 1)
  ZUV_ACTION_METHOD(CLSID_ZProxy, ZuvGatherSceneProxy, 1)
  ZUV_ACTION_METHOD(CLSID_ZShape, ZuvActionContinue, 1)
ZUV_END_ACTION_METHODS(ZGatherSceneAction)

namespace {

ZGatherSceneAction* Self(ZActionBase* base) { return static_cast<ZGatherSceneAction*>(base); }

using AddFunc = HRESULT (IZScene::*)(ZContainer*, ZContainer*, ZMatrix* const*, uint32_t);

// Hands the node with the root and the current path to the scene; the
// scene's answer does not change the walk.
HRESULT Report(ZActionBase* action, ZContainer* node, AddFunc add) {
  ZGatherSceneAction* self = Self(action);
  IZScene* scene = self->GetScene();
  // Without a scene the node is skipped and the walk still gets S_OK.
  if (scene)
    (scene->*add)(node, self->GetRoot(), self->m_path.data(),
                  static_cast<uint32_t>(self->m_path.size()));
  return S_OK;
}

}  // namespace

ZGatherSceneAction::~ZGatherSceneAction() = default;

HRESULT ZGatherSceneAction::PreApply(ZContainer* container) {
  m_path.clear();
  m_root = container;
  return S_OK;
}

HRESULT ZGatherSceneAction::SetScene(IZScene* scene) {
  m_scene = scene;
  return S_OK;
}

HRESULT ZuvGatherSceneMatrix(ZActionBase* action, ZContainer* container) {
  ZGatherSceneAction* self = Self(action);
  self->m_path.push_back(static_cast<ZMatrix*>(container));
  const HRESULT hr = ZuvActionCore(action, container);
  // Popped even when the descent failed, so the path stays balanced. For example, root > M1 > M2 >
  // light reports the light with {M1, M2}, and once M2's subtree is done the path is back to {M1}.
  self->m_path.pop_back();
  return hr;
}

HRESULT ZuvGatherSceneCamera(ZActionBase* action, ZContainer* container) {
  // Unlike the matrix handler, the camera, light and proxy handlers do not call ZuvActionCore
  // themselves.
  return Report(action, container, &IZScene::AddCamera);
}

HRESULT ZuvGatherSceneLight(ZActionBase* action, ZContainer* container) {
  return Report(action, container, &IZScene::AddLight);
}

HRESULT ZuvGatherSceneProxy(ZActionBase* action, ZContainer* container) {
  return Report(action, container, &IZScene::AddProxy);
}
